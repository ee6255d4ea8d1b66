// VRML 1.0, Inventor and VRML 2.0 writers: exact text of small scenes, a
// grammar check of the VRML 2.0 forms with their geometry read back,
// escaped strings, failed saves and the registry rows.
#include "file_size_limit.h"
#include "formats/format_table.h"
#include "formats/formats.h"
#include "formats/vrml1_parse.h"
#include "import_fixture.h"
#include "model/entity.h"
#include "model/hierarchy.h"
#include "model/object.h"
#include "model/object_class.h"
#include "model/prefs_values.h"
#include "model/texture.h"
#include "model/world.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

const MaterialValues kRed = {{1, 0, 0}, {0.1f, 0.1f, 0.1f}, {0.5f, 0.5f, 0.5f}, {0, 0, 0}, 64, 0};
// kBlue's emissive 0 0 0.5 and transparency 0.5 let the expected texts tell its values from
// kRed's. In VRML 2.0 its shininess 32 is written 0.250000.
const MaterialValues kBlue = {{0, 0, 1}, {0.2f, 0.2f, 0.2f}, {0, 0, 0}, {0, 0, 0.5f}, 32, 0.5f};
// In the first VRML 1.0 scene kGreen is the unused third material. In the VRML 2.0 line case its
// diffuse 0 1 0 comes out as emissiveColor.
const MaterialValues kGreen = {{0, 1, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, 0, 0};

// The unit square's corners 0 (0,0,0) 1 (1,0,0) 2 (1,1,0) 3 (0,1,0), no
// surfaces yet.
VorlObject *square_points(const char *name)
{
    return fixture::mesh(name, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {});
}

using Writer = int (*)(char *, VorlObject *);

// Each test builds a scene in the ImportTest fixture's world, writes it with write() and compares
// the text. SetUp fixes the VRML preferences, so the expected texts do not depend on values left
// by earlier runs.
class VrmlWrite : public ImportTest
{
  protected:
    void SetUp() override
    {
        ImportTest::SetUp();
        // Normals off and texture support on match the stdout line "Generating VRML (no normals,
        // with texture support)" expected in the first test. The normals case turns normals on and
        // then back off itself.
        prefs.output_vrml_normals = 0;
        prefs.output_vrml_textures = 1;
        // Flexsim ordering and the option to use the object name as the Anchor description stay
        // off unless a test sets them.
        prefs.vrml1_flexsim_mode = 0;
        prefs.vrml2_use_object_name_as_desc = 0;
    }
    // Writes the world with the writer into name in the test's directory;
    // out_ gets stdout. Results: the file's text ("" when the writer failed).
    std::string write(Writer writer, const std::string &name = "out.wrl")
    {
        // path_ keeps the last written file, so tests can compare it with the "written file" line
        // on stdout and put it in place of '@' in the expected PROTO texts.
        path_ = dir_.path() + "/" + name;
        scan_lights();
        // The size limit passed here is 0. The failure test instead calls export_captured with
        // each case's own limit.
        const int result = export_captured(writer, path_, 0, world, &out_);
        // The file is read only after a success. A zero result gives "", which the tests'
        // ASSERT_FALSE(text.empty()) checks catch.
        return result ? read_file(path_) : "";
    }

  public:
    std::string path_;
};

// ---- VRML 1.0 and Inventor ----

// Two triangles of two materials and a closed line over four points, and a
// light; the palette's third material is unused, so a comma follows the
// last written colour. Every number worked out by hand.
TEST_F(VrmlWrite, Vrml1SceneTextAsWorkedOut)
{
    set_palette({kRed, kBlue, kGreen});
    VorlObject *pair = fixture::add_to_world(square_points("pair"));
    // Materials 0 and 1 are used. The surfaces are written in reverse, so materialIndex reads [ 1,
    // 0].
    add_surface(pair, {0, 1, 2}, SURFACE_POLYGON, 0);
    add_surface(pair, {0, 2, 3}, SURFACE_POLYGON, 1);
    // The closed line over points 0, 1, 3 is written as 0, 1, 3, 0, -1: its first point is
    // repeated to close it.
    add_surface(pair, {0, 1, 3}, SURFACE_CLOSEDLINE, 0);
    // The light gives the top-level PointLight with location 1 2 3, and also an empty "# Object
    // lamp" Separator at the end.
    fixture::add_to_world(fixture::light("lamp", {1, 2, 3}));

    const std::string text = write(write_vrml1);
    // creaseAngle 0.7853982 is 45 degrees in radians. The web case below, with crease 90, gets
    // 1.57079633.
    EXPECT_EQ(text, "#VRML V1.0 ascii\n\n"
                    "Separator {\n"
                    "ShapeHints {\nvertexOrdering  COUNTERCLOCKWISE\n}\n\n\n"
                    "PointLight\n{\non TRUE\nintensity 1\ncolor 1 1 1\nlocation 1 2 3\n}\n\n"
                    "Material {\n"
                    "diffuseColor [1 0 0,0 0 1,]\n"
                    "ambientColor [0.1 0.1 0.1,0.2 0.2 0.2,]\n"
                    "specularColor [0.5 0.5 0.5,0 0 0,]\n"
                    "emissiveColor [0 0 0,0 0 0.5,]\n"
                    "shininess [0.5,0.25,]\n"
                    "transparency [0,0.5,]\n"
                    "}\n"
                    "MaterialBinding {value PER_FACE_INDEXED }\n"
                    "\n# Object pair\n"
                    "ShapeHints {\nshapeType SOLID\ncreaseAngle 0.7853982\n}\n"
                    "Separator {\n"
                    "Coordinate3 { \npoint [\n0 0 0,\n1 0 0,\n1 1 0,\n0 1 0]\n}\n"
                    // Polygons in the reverse of the surface order.
                    "IndexedFaceSet {\n \n    coordIndex [ 0, 2, 3, -1,\n0, 1, 2, -1]"
                    "\n    materialIndex [ 1, 0]\n"
                    "}\n"
                    "IndexedLineSet {\n \n    coordIndex [ 0, 1, 3, 0, -1]"
                    "\n    materialIndex [ 0]\n"
                    "}\n"
                    "}\n"
                    "\n# Object lamp\nSeparator {\n}\n"
                    "}\n");
    // stdout names the file by the same path that write() stored.
    EXPECT_EQ(out_,
              "Generating VRML (no normals, with texture support)\nwritten file " + path_ + "\n");
}

// Each case builds its scene from scratch and checks fragments rather than whole files. Present
// fragments may come from the file or from stdout; absent ones are looked for in the file only.
TEST_F(VrmlWrite, Vrml1Fragments)
{
    // name feeds SCOPED_TRACE. build receives the test, so a lambda can call the fixture's texture
    // member.
    struct Case {
        const char *name;
        std::function<void(VrmlWrite *)> build;
        std::vector<std::string> present;
        std::vector<std::string> absent;
    };
    const std::vector<Case> cases = {
        {"empty scene, two unused materials",
         [](VrmlWrite *) {
             // There is no object at all. The Material lists are empty, and neither a PointLight
             // nor an object Separator may appear.
             set_palette({kRed, kBlue});
         },
         {"#VRML V1.0 ascii\n\nSeparator {\nShapeHints {\nvertexOrdering  COUNTERCLOCKWISE\n}\n\n\n"
          "Material {\ndiffuseColor []\nambientColor []\nspecularColor []\nemissiveColor []\n"
          "shininess []\ntransparency []\n}\nMaterialBinding {value PER_FACE_INDEXED }\n}\n"},
         {"PointLight", "Separator {\n}"}},
        {"textured, repeat 2 in u, 3 in v",
         [](VrmlWrite *test) {
             set_palette({kRed});
             VorlObject *tex = fixture::add_to_world(square_points("tex"));
             Surface *s = add_surface(tex, {0, 1, 2}, SURFACE_POLYGON, 0);
             // Worked: the first surface's corners get these u v values. With repeat 2 in u and 3
             // in v, TextureCoordinate2 shows 0.25*2=0.5 and 0.5*3=1.5, then 1 0.75, then 2 0.3.
             // The second surface is written first and has its corners at 0 0.
             const float uv[3][2] = {{0.25f, 0.5f}, {0.5f, 0.25f}, {1, 0.1f}};
             int k = 0;
             // corners_of gives the corners in the surface's order, and k matches them to the rows
             // of uv.
             for (svertex_t *corner : corners_of(s)) {
                 corner->u = uv[k][0];
                 corner->v = uv[k][1];
                 k++;
             }
             add_surface(tex, {0, 2, 3}, SURFACE_POLYGON, 0);
             // texture is a fixture member, which is why build is passed the test pointer.
             test->texture(tex, "wood.png");
             tex->texture_repeat_x = 2;
             tex->texture_repeat_y = 3;
         },
         {"0 1 0]\n}\nTexture2 { filename \"wood.png\" }\n\n"
          "\nTextureCoordinate2 {\n    point [ \n0 0, 0 0, 0 0, \n0.5 1.5, 1 0.75, 2 0.3\n\n]\n}\n"
          "IndexedFaceSet {\n \n    coordIndex [ 0, 2, 3, -1,\n0, 1, 2, -1]"
          "\n    textureCoordIndex [ 0, 1, 2, -1,\n3, 4, 5, -1]\n"
          "\n    materialIndex [ 0, 0]\n}\n}\n"},
         {"Normal"}},
        {"normals: flat polygon its surface normal, smooth one its corners'",
         [](VrmlWrite *) {
             set_palette({kRed});
             // This is reset at the end of each loop pass, so later cases write without normals.
             prefs.output_vrml_normals = 1;
             VorlObject *lit = fixture::add_to_world(square_points("lit"));
             Surface *smooth = add_surface(lit, {0, 1, 2}, SURFACE_POLYGON, 0);
             Surface *flat = add_surface(lit, {0, 2, 3}, SURFACE_POLYGON, 0);
             smooth->smooth = 1;
             // The smooth face's three corner normals are written as set: 1 0 0, 0 1 0, 0 0 -1.
             const point3_t normals[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, -1}};
             int k = 0;
             for (svertex_t *corner : corners_of(smooth))
                 corner->normal = normals[k++];
             flat->smooth = 0;
             // The flat face's own normal is repeated for each of its three corners, and the 9 9 9
             // given to those corners must not appear. Faces are written in reverse, so the flat
             // face's three vectors come first and normalIndex runs from 0 to 5.
             flat->normal = {0, 0.6f, 0.8f};
             for (svertex_t *corner : corners_of(flat))
                 corner->normal = {9, 9, 9};
         },
         {"\nNormalBinding { value PER_VERTEX_INDEXED }\n\nNormal {\n    vector [ \n"
          "0 0.6 0.8, 0 0.6 0.8, 0 0.6 0.8,\n1 0 0, 0 1 0, 0 0 -1\n]\n}\n"
          "IndexedFaceSet {\n \n    coordIndex [ 0, 2, 3, -1,\n0, 1, 2, -1]"
          "\n    normalIndex [ 0, 1, 2, -1,\n3, 4, 5, -1]\n"
          "\n    materialIndex [ 0, 0]\n}\n",
          "Generating VRML (with normals, with texture support)"},
         {"9 9 9", "TextureCoordinate2"}},
        {"mostly two-sided, URL anchor closed after the Separator, open line",
         [](VrmlWrite *) {
             set_palette({kRed});
             VorlObject *web = fixture::add_to_world(square_points("web"));
             // The URL wraps the object in a WWWAnchor. Its closing brace is the third of the four
             // at the end, after the line set's and the object Separator's.
             object_set_url(web, "http://example.com/web");
             // crease 90 is written as creaseAngle 1.57079633, which is 90 degrees in radians.
             web->crease = 90;
             // The only polygon is two-sided, so shapeType is UNKNOWN_SHAPE_TYPE rather than
             // SOLID.
             add_surface(web, {0, 1, 2}, SURFACE_POLYGON, 0)->twosided = 1;
             // An open line keeps its three indices and does not repeat the first, unlike the
             // closed line of the first test.
             add_surface(web, {1, 2, 3}, SURFACE_LINE, 0);
         },
         {"\n# Object web\nWWWAnchor { name \"http://example.com/web\" description \"\"  map NONE\n"
          "ShapeHints {\nshapeType UNKNOWN_SHAPE_TYPE\ncreaseAngle 1.57079633\n}\nSeparator {\n",
          "IndexedLineSet {\n \n    coordIndex [ 1, 2, 3, -1]\n    materialIndex [ "
          "0]\n}\n}\n}\n}\n"},
         {}},
        {"children nested inside their parent's Separator",
         [](VrmlWrite *) {
             set_palette({kRed});
             // Groups have no surfaces, so each is written as an empty Separator. The child's
             // Separator sits inside its parent's, before "next".
             VorlObject *parent = fixture::add_to_world(fixture::group("parent"));
             fixture::add(parent, fixture::group("child"));
             fixture::add_to_world(fixture::group("next"));
         },
         {"\n# Object parent\nSeparator {\n\n# Object child\nSeparator {\n}\n}\n"
          "\n# Object next\nSeparator {\n}\n}\n"},
         {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from an empty scene, so objects from earlier cases do not reach the
        // text.
        fixture::reset_scene();
        c.build(this);
        const std::string text = write(write_vrml1);
        // When the write fails, out_ shows the writer's message.
        ASSERT_FALSE(text.empty()) << out_;
        for (const std::string &part : c.present)
            EXPECT_NE((text + out_).find(part), std::string::npos) << part << "\nin\n" << text;
        for (const std::string &part : c.absent)
            EXPECT_EQ(text.find(part), std::string::npos) << part;
        // Undoes the normals case's preference, because the texture case expects no Normal node.
        prefs.output_vrml_normals = 0;
    }
}

// Objects mostly of material 0 come first, before the Material node, with
// neither materialIndex nor Texture2; the others follow it.
TEST_F(VrmlWrite, Vrml1FlexsimModeWritesMaterialZeroObjectsFirst)
{
    set_palette({kRed, kBlue});
    prefs.vrml1_flexsim_mode = 1;
    VorlObject *other = fixture::add_to_world(square_points("other"));
    // "other" has surfaces of materials 1, 0, 1, mostly material 1, so it is expected after the
    // Material node.
    add_surface(other, {0, 1, 2}, SURFACE_POLYGON, 1);
    add_surface(other, {0, 2, 3}, SURFACE_POLYGON, 0);
    add_surface(other, {0, 1, 3}, SURFACE_POLYGON, 1);
    // Nested below "other": the walk takes it out of the tree.
    VorlObject *zero = fixture::add(other, square_points("zero"));
    add_surface(zero, {0, 1, 2}, SURFACE_POLYGON, 0);
    add_surface(zero, {0, 2, 3}, SURFACE_POLYGON, 1);
    // Although "zero" is textured, the checks below expect its block to carry texture coordinates
    // but no Texture2.
    texture(zero, "zero.png");

    const std::string text = write(write_vrml1);
    EXPECT_NE(out_.find("Flexsim mode - outputing all obejcts with material 0 first\n"),
              std::string::npos);
    // The positions of the three landmarks; their order is what the test checks.
    const size_t zero_at = text.find("# Object zero"), material_at = text.find("Material {"),
                 other_at = text.find("# Object other");
    ASSERT_NE(zero_at, std::string::npos);
    EXPECT_LT(zero_at, material_at);
    EXPECT_LT(material_at, other_at);
    // This is the text from zero's header up to the Material node, the whole first-written block.
    const std::string zero_block = text.substr(zero_at, material_at - zero_at);
    EXPECT_EQ(zero_block.find("materialIndex"), std::string::npos);
    EXPECT_EQ(zero_block.find("Texture2"), std::string::npos);
    EXPECT_NE(zero_block.find("textureCoordIndex [ 0, 1, 2, -1,\n3, 4, 5, -1]\n}\n}\n"),
              std::string::npos);
    const std::string other_block = text.substr(other_at);
    // "other" is given no texture, yet its block is expected to hold a Texture2 with an empty
    // filename.
    EXPECT_NE(other_block.find("Texture2 { filename \"\" }\n\n"), std::string::npos);
    // The materials 1, 0, 1 read the same when reversed.
    EXPECT_NE(other_block.find("materialIndex [ 1, 0, 1]\n}\n}\n}\n"), std::string::npos);
    // Blocks without children: "zero" is not written again inside "other".
    EXPECT_EQ(other_block.find("# Object zero"), std::string::npos);
}

TEST_F(VrmlWrite, InventorDiffersOnlyInTheFirstLine)
{
    // The "all" scene gets a URL, a texture and normals, so the anchor, texture and normal output
    // of both writers is compared.
    fixture::build_scene("all");
    VorlObject *body = fixture::find("body");
    object_set_url(body, "http://example.com/body");
    texture(body, "skin.png");
    prefs.output_vrml_normals = 1;
    // Both writers write a.wrl. The second overwrites the first only after the first text has been
    // read.
    const std::string vrml = write(write_vrml1, "a.wrl");
    const std::string inventor = write(write_inventor, "a.wrl");
    // rfind starting at 0 is a prefix test.
    ASSERT_EQ(vrml.rfind("#VRML V1.0 ascii\n", 0), 0u);
    ASSERT_EQ(inventor.rfind("#Inventor V2.1 ascii\n", 0), 0u);
    // Everything from the first line end on must match byte for byte.
    EXPECT_EQ(vrml.substr(vrml.find('\n')), inventor.substr(inventor.find('\n')));
    EXPECT_NE(vrml.find("Texture2 { filename \"skin.png\" }"), std::string::npos);
}

// ---- a small VRML 2.0 reader for the checks ----

struct Token {
    // Word covers numbers, keywords, field names and node names. String holds the unescaped
    // contents without the quotes.
    enum Kind { Word, String, Punct } kind;
    std::string text;
};

// Commas are blanks and comments run to the line end. A string holds \"
// and \\ only as escapes: any other backslash is a fault of the writer.
bool tokenize(const std::string &text, std::vector<Token> *tokens, std::string *error)
{
    size_t i = 0;
    while (i < text.size()) {
        const char c = text[i];
        // VRML treats commas as white space, so "1 0 0," yields the same tokens as "1 0 0".
        if (isspace((unsigned char)c) || c == ',') {
            i++;
        } else if (c == '#') {
            while (i < text.size() && text[i] != '\n')
                i++;
        } else if (strchr("{}[]", c)) {
            tokens->push_back({Token::Punct, std::string(1, c)});
            i++;
        } else if (c == '"') {
            std::string value;
            for (i++;; i++) {
                if (i >= text.size()) {
                    *error = "unterminated string";
                    return false;
                }
                if (text[i] == '"')
                    break;
                if (text[i] == '\\') {
                    // Worked: the text "a\"b" yields a"b. The text "a\c" fails with "bad escape in
                    // string", and so does a backslash as the last character.
                    if (i + 1 >= text.size() || (text[i + 1] != '"' && text[i + 1] != '\\')) {
                        *error = "bad escape in string";
                        return false;
                    }
                    // This skips the backslash; the escaped character is appended by the next
                    // line.
                    i++;
                }
                value += text[i];
            }
            // Steps past the closing quote.
            i++;
            tokens->push_back({Token::String, value});
        } else {
            const size_t start = i;
            // A word ends at a blank or at any character that starts another token. So "0 0 1]"
            // gives the words 0, 0 and 1, then a ']'.
            while (i < text.size() && !isspace((unsigned char)text[i]) &&
                   !strchr(",{}[]\"#", text[i]))
                i++;
            tokens->push_back({Token::Word, text.substr(start, i - start)});
        }
    }
    return true;
}

// Booleans are checked but not stored. A field given more than once appends to that field's
// vector.
struct Node {
    std::string type;
    std::map<std::string, std::vector<double>> numbers;
    std::map<std::string, std::vector<std::string>> strings;
    std::map<std::string, std::vector<Node>> nodes;
};

// The fields of the node types the writer uses: N a node, M a list of
// nodes, F numbers, S strings, B a boolean.
const std::map<std::string, std::map<std::string, char>> kNodeFields = {
    {"Group", {{"children", 'M'}}},
    {"Transform", {{"translation", 'F'}, {"children", 'M'}}},
    {"PointLight", {{"on", 'B'}, {"intensity", 'F'}, {"color", 'F'}}},
    {"Anchor", {{"url", 'S'}, {"description", 'S'}, {"children", 'M'}}},
    {"Shape", {{"appearance", 'N'}, {"geometry", 'N'}}},
    {"Appearance", {{"material", 'N'}, {"texture", 'N'}, {"textureTransform", 'N'}}},
    {"Material",
     {{"diffuseColor", 'F'},
      {"specularColor", 'F'},
      {"emissiveColor", 'F'},
      {"shininess", 'F'},
      {"transparency", 'F'}}},
    {"ImageTexture", {{"url", 'S'}}},
    {"TextureTransform", {{"scale", 'F'}, {"translation", 'F'}}},
    {"IndexedFaceSet",
     {{"solid", 'B'},
      {"creaseAngle", 'F'},
      {"normalPerVertex", 'B'},
      {"coord", 'N'},
      {"coordIndex", 'F'},
      {"normal", 'N'},
      {"normalIndex", 'F'},
      {"texCoord", 'N'},
      {"texCoordIndex", 'F'},
      {"color", 'N'},
      {"colorPerVertex", 'B'}}},
    {"IndexedLineSet",
     {{"coord", 'N'}, {"coordIndex", 'F'}, {"color", 'N'}, {"colorPerVertex", 'B'}}},
    {"Coordinate", {{"point", 'F'}}},
    {"Normal", {{"vector", 'F'}}},
    {"TextureCoordinate", {{"point", 'F'}}},
    {"Color", {{"color", 'F'}}},
};

// Accepts only a Word whose whole text strtod reads. "TRUE", "1a" and strings are rejected.
bool is_number(const Token &token, double *value)
{
    // The empty check matters: strtod on "" leaves end at the terminator, which would pass as the
    // number 0.
    if (token.kind != Token::Word || token.text.empty())
        return false;
    char *end = nullptr;
    *value = strtod(token.text.c_str(), &end);
    // value is written even when the result is false. Callers use it only after true.
    return *end == '\0';
}

// A VRML 2.0 identifier: no blank, control character or "#',.[\]{} and no
// digit, '+' or '-' first.
bool is_identifier(const std::string &name)
{
    if (name.empty())
        return false;
    for (size_t i = 0; i < name.size(); i++) {
        const unsigned char c = (unsigned char)name[i];
        // Every control character and the space are at or below 0x20, and 0x7f is DEL.
        if (c <= 0x20 || c == 0x7f || strchr("\"#',.[\\]{}", c))
            return false;
        // "3d" fails here, which is why the writer's PROTO name for "3d part" is expected as
        // "_d_part".
        if (i == 0 && ((c >= '0' && c <= '9') || c == '+' || c == '-'))
            return false;
    }
    return true;
}

// A recursive-descent reader over the tokens. read loops over top-level nodes, node reads a type
// and its fields, and value reads one field's value by its kind letter. pos_ is the single cursor
// all of them advance. Only the node types and fields listed in kNodeFields are accepted, so any
// other word fails the check.
class Vrml2Reader
{
  public:
    explicit Vrml2Reader(std::vector<Token> tokens) : tokens_(std::move(tokens)) {}
    // The top-level nodes (in the proto form also PROTOs, their bodies'
    // nodes included); false with error set at
    // the first fault.
    bool read(bool protos, std::vector<Node> *top, std::vector<std::string> *proto_names)
    {
        while (pos_ < tokens_.size()) {
            // Only the proto form may hold PROTO definitions. In the plain form "PROTO" fails as
            // an unknown node type.
            if (protos && word("PROTO")) {
                if (pos_ >= tokens_.size() || !is_identifier(tokens_[pos_].text))
                    return fail("PROTO name expected");
                // VRML 97 defines each PROTO name once in a file.
                if (std::count(proto_names->begin(), proto_names->end(), tokens_[pos_].text))
                    return fail("PROTO name defined twice");
                proto_names->push_back(tokens_[pos_++].text);
                // The interface must be empty: "[ ]", then the body's "{".
                if (!punct("[") || !punct("]") || !punct("{"))
                    return fail("PROTO interface expected");
                // The body's nodes join top, so collect_shapes sees them in file order next to
                // ordinary top-level nodes.
                while (!punct("}")) {
                    top->emplace_back();
                    if (!node(&top->back()))
                        return false;
                }
            } else {
                // Outside PROTOs, each top-level item must be a single node.
                top->emplace_back();
                if (!node(&top->back()))
                    return false;
            }
        }
        return true;
    }
    std::string error;

  private:
    // Worked: failing at token 12 whose text is Foo gives "... at token 12 'Foo'". Failing past
    // the last token gives " (end)".
    bool fail(const std::string &what)
    {
        error = what + " at token " + std::to_string(pos_) +
                (pos_ < tokens_.size() ? " '" + tokens_[pos_].text + "'" : " (end)");
        return false;
    }
    // punct and word advance pos_ only on a match, so callers can try alternatives in turn, as
    // with TRUE and then FALSE.
    bool punct(const char *p)
    {
        if (pos_ < tokens_.size() && tokens_[pos_].kind == Token::Punct &&
            tokens_[pos_].text == p) {
            pos_++;
            return true;
        }
        return false;
    }
    bool word(const char *w)
    {
        if (pos_ < tokens_.size() && tokens_[pos_].kind == Token::Word && tokens_[pos_].text == w) {
            pos_++;
            return true;
        }
        return false;
    }
    bool node(Node *out)
    {
        // The type must be a key of kNodeFields, so DEF, USE or ROUTE also fail here.
        if (pos_ >= tokens_.size() || !kNodeFields.count(tokens_[pos_].text))
            return fail("node type expected");
        out->type = tokens_[pos_++].text;
        const std::map<std::string, char> &fields = kNodeFields.at(out->type);
        if (!punct("{"))
            return fail("'{' expected");
        // Fields may come in any order, any number of times, until the closing brace.
        while (!punct("}")) {
            if (pos_ >= tokens_.size() || !fields.count(tokens_[pos_].text))
                return fail("field of " + out->type + " expected");
            const std::string field = tokens_[pos_++].text;
            if (!value(fields.at(field), field, out))
                return false;
        }
        return true;
    }
    bool value(char kind, const std::string &field, Node *out)
    {
        double number;
        switch (kind) {
        case 'N':
            // A repeated node field appends a second node, which only() then rejects as not
            // single.
            out->nodes[field].emplace_back();
            return node(&out->nodes[field].back());
        case 'M':
            if (!punct("["))
                return fail("'[' expected");
            // An empty "[ ]" adds no entry for the field.
            while (!punct("]")) {
                out->nodes[field].emplace_back();
                if (!node(&out->nodes[field].back()))
                    return false;
            }
            return true;
        case 'S':
            // Exactly one string is read; a bracketed list of strings fails.
            if (pos_ < tokens_.size() && tokens_[pos_].kind == Token::String) {
                out->strings[field].push_back(tokens_[pos_++].text);
                return true;
            }
            return fail("string expected");
        case 'B':
            // The boolean's value is not kept.
            if (word("TRUE") || word("FALSE"))
                return true;
            return fail("boolean expected");
        default:
            // A bracketed list: every token up to ']' must be a number. An empty list still
            // records the field, with no values.
            if (punct("[")) {
                std::vector<double> &list = out->numbers[field];
                while (!punct("]")) {
                    if (pos_ >= tokens_.size() || !is_number(tokens_[pos_], &number))
                        return fail("number expected");
                    list.push_back(number);
                    pos_++;
                }
                return true;
            }
            // The bare form needs at least one number and then takes numbers greedily. "color 1 1
            // 1" gives three values and stops at the next field name or '}'.
            if (pos_ >= tokens_.size() || !is_number(tokens_[pos_], &number))
                return fail("number expected");
            while (pos_ < tokens_.size() && is_number(tokens_[pos_], &number)) {
                out->numbers[field].push_back(number);
                pos_++;
            }
            return true;
        }
    }

    std::vector<Token> tokens_;
    // This is the index of the next unread token; it equals tokens_.size() at the end.
    size_t pos_ = 0;
};

// Every Shape below the nodes, in document order.
void collect_shapes(const std::vector<Node> &nodes, std::vector<const Node *> *shapes)
{
    // The recursion follows only "children" lists. A Shape's geometry and appearance are not
    // searched.
    for (const Node &node : nodes) {
        if (node.type == "Shape")
            shapes->push_back(&node);
        auto children = node.nodes.find("children");
        if (children != node.nodes.end())
            collect_shapes(children->second, shapes);
    }
}

// An index list split at its -1s; false when it does not end in -1.
bool faces_of(const std::vector<double> &indices, std::vector<std::vector<int>> *faces)
{
    // Worked: [0, 1, 2, -1, 3, 4, 5, -1] gives {0,1,2} and {3,4,5} and returns true. [0, 1, 2]
    // gives no face and returns false, as does []. [-1] gives one empty face and returns true.
    faces->clear();
    std::vector<int> face;
    for (double index : indices) {
        // strtod reads "-1" exactly, so this comparison is exact.
        if (index == -1) {
            faces->push_back(face);
            face.clear();
        } else {
            face.push_back((int)index);
        }
    }
    return face.empty() && !indices.empty();
}

const Node *only(const Node &node, const char *field)
{
    auto found = node.nodes.find(field);
    // The result is nullptr unless the field holds exactly one node, so a repeated field also
    // fails the callers' ASSERT_NE checks.
    return found != node.nodes.end() && found->second.size() == 1 ? &found->second[0] : nullptr;
}

// The file passes the grammar check and its shapes describe the scene's
// objects: per object (top-level non-lights, each with its descendants
// after it) a line shape and a polygon shape where it has such surfaces,
// with its coordinates, its faces' corners in the reverse of the surface
// order, and as many colours, normal and texture index lists as faces.
void expect_scene_geometry(const std::string &text, bool protos, bool normals)
{
    // The text must start with the VRML 2.0 header and a blank line.
    ASSERT_EQ(text.rfind("#VRML V2.0 utf8\n\n", 0), 0u);
    std::vector<Token> tokens;
    std::string error;
    ASSERT_TRUE(tokenize(text, &tokens, &error)) << error;
    Vrml2Reader reader(tokens);
    std::vector<Node> top;
    std::vector<std::string> proto_names;
    ASSERT_TRUE(reader.read(protos, &top, &proto_names)) << reader.error << "\n" << text;
    // The plain form wraps everything in one Group.
    if (!protos) {
        ASSERT_EQ(top.size(), 1u);
        EXPECT_EQ(top[0].type, "Group");
    }
    std::vector<const Node *> shapes;
    collect_shapes(top, &shapes);

    std::vector<VorlObject *> objects, tops;
    // Lights give no Shape and are skipped. Each remaining top-level object is followed by its
    // descendants in preorder, the order in which shapes are expected.
    for (listitem *link = world->childrenlist; link; link = link->next)
        if (!object_is_light((VorlEntity *)link->data)) {
            tops.push_back((VorlObject *)link->data);
            for (VorlObject *object : object_tree_preorder((VorlObject *)link->data))
                objects.push_back(object);
        }
    if (protos) {
        // Each top-level non-light object must get one PROTO; its descendants share that PROTO.
        EXPECT_EQ(proto_names.size(), tops.size());
    }
    size_t next = 0;
    for (VorlObject *object : objects) {
        SCOPED_TRACE(object->name);
        std::vector<Surface *> lines, polygons;
        // Inserting at the front reverses the order: surfaces A, B, C become C, B, A, the order in
        // which the writer writes them. Open and closed lines both go into lines.
        for (Surface *surface : surfaces_of(object))
            (surface->type == SURFACE_POLYGON ? polygons : lines)
                .insert((surface->type == SURFACE_POLYGON ? polygons : lines).begin(), surface);
        // An object's line shape, if it has one, comes before its polygon shape.
        for (const std::vector<Surface *> *list : {&lines, &polygons}) {
            if (list->empty())
                continue;
            ASSERT_LT(next, shapes.size());
            const Node &shape = *shapes[next++];
            const Node *geometry = only(shape, "geometry");
            ASSERT_NE(geometry, nullptr);
            EXPECT_EQ(geometry->type, list == &lines ? "IndexedLineSet" : "IndexedFaceSet");
            const Node *coord = only(*geometry, "coord");
            ASSERT_NE(coord, nullptr);
            const std::vector<double> &points = coord->numbers.at("point");
            // Each shape carries all of the object's points, three numbers per vertex, not only
            // those its faces use.
            ASSERT_EQ(points.size(), 3u * object->numvert);
            std::vector<std::vector<int>> faces;
            ASSERT_TRUE(faces_of(geometry->numbers.at("coordIndex"), &faces));
            ASSERT_EQ(faces.size(), list->size());
            for (size_t f = 0; f < faces.size(); f++) {
                std::vector<svertex_t *> corners = corners_of((*list)[f]);
                // A closed line's index list repeats its first corner: corners 1, 2, 3 become 1,
                // 2, 3, 1.
                if ((*list)[f]->type == SURFACE_CLOSEDLINE)
                    corners.push_back(corners.front());
                ASSERT_EQ(faces[f].size(), corners.size());
                for (size_t k = 0; k < corners.size(); k++) {
                    const point3_t &p = corners[k]->vertex->position;
                    // Each index must name the point that holds that corner's own vertex position.
                    const int i = faces[f][k];
                    ASSERT_GE(i, 0);
                    ASSERT_LT(i, object->numvert);
                    EXPECT_FLOAT_EQ(points[3 * i], p.x);
                    EXPECT_FLOAT_EQ(points[3 * i + 1], p.y);
                    EXPECT_FLOAT_EQ(points[3 * i + 2], p.z);
                }
            }
            // One colour per face without a common material, none with one.
            const Node *color = only(*geometry, "color");
            // The material test is made per object, so a line shape and a polygon shape of the
            // same object agree. A negative result means the object has no common material.
            if (object_surfaces_find_same_material(object) < 0) {
                ASSERT_NE(color, nullptr);
                EXPECT_EQ(color->numbers.at("color").size(), 3 * faces.size());
            } else {
                EXPECT_EQ(color, nullptr);
            }
            if (list == &polygons) {
                std::vector<std::vector<int>> per_corner;
                for (const char *index : {"normalIndex", "texCoordIndex"}) {
                    // normalIndex is expected exactly when normals are on, and texCoordIndex
                    // exactly when the object is textured. Only polygon shapes are checked for
                    // either.
                    const bool wanted = index[0] == 'n' ? normals : object->has_texture != 0;
                    ASSERT_EQ(geometry->numbers.count(index), wanted ? 1u : 0u) << index;
                    if (!wanted)
                        continue;
                    ASSERT_TRUE(faces_of(geometry->numbers.at(index), &per_corner));
                    ASSERT_EQ(per_corner.size(), faces.size());
                    for (size_t f = 0; f < faces.size(); f++)
                        EXPECT_EQ(per_corner[f].size(), faces[f].size());
                }
            }
        }
    }
    // No shape may be left unmatched.
    EXPECT_EQ(next, shapes.size());
}

// ---- VRML 2.0 ----

TEST_F(VrmlWrite, Vrml2FormsPassTheGrammarCheckAndDescribeTheScene)
{
    const std::vector<MaterialValues> palette = {kRed, kBlue, kGreen};
    // All four combinations of the plain or proto form with normals off or on.
    for (bool protos : {false, true})
        for (bool normals : {false, true}) {
            SCOPED_TRACE(std::string(protos ? "proto" : "plain") + (normals ? ", normals" : ""));
            fixture::reset_scene();
            set_palette(palette);
            prefs.output_vrml_normals = normals;
            // With this option the Anchor gets a description string, so the grammar check also
            // covers that field.
            prefs.vrml2_use_object_name_as_desc = 1;
            VorlObject *body = fixture::add_to_world(fixture::cube("body"));
            VorlObject *arm = fixture::add(body, fixture::cube("arm", {2, 0, 0}));
            // The arm's second surface gets material 2, so the arm needs a Color node while the
            // body, whose surfaces come with the fixture's cube, is checked against its own
            // result.
            surface_set_col((Surface *)arm->surfacelist->next->data, 2);
            // The URL puts an Anchor into a children list, so collect_shapes must find the arm's
            // shapes through it.
            object_set_url(arm, "http://example.com/arm");
            // "wire" gets two lines of material 1 and one polygon of material 0. That makes a line
            // shape and a polygon shape, both coloured per face, with 2 and 1 colours.
            VorlObject *wire = fixture::add_to_world(square_points("wire"));
            add_surface(wire, {0, 1, 2}, SURFACE_LINE, 1);
            add_surface(wire, {1, 2, 3}, SURFACE_CLOSEDLINE, 1);
            add_surface(wire, {0, 2, 3}, SURFACE_POLYGON, 0);
            // The uv_sheet scene adds "sheet", which gets a texture and so a texCoordIndex.
            fixture::build_scene("uv_sheet");
            texture(fixture::find("sheet"), "sheet.png");
            // The lamp yields no Shape, and expect_scene_geometry skips it.
            fixture::add_to_world(fixture::light("lamp", {1, 2, 3}));
            const std::string text = write(protos ? write_vrml2_proto : write_vrml2);
            expect_scene_geometry(text, protos, normals);
        }
}

TEST_F(VrmlWrite, Vrml2Fragments)
{
    struct Case {
        const char *name;
        bool protos;
        std::function<void(VrmlWrite *)> build;
        std::vector<std::string> present;
        std::vector<std::string> absent;
    };
    const std::vector<Case> cases = {
        {"one cube of one material",
         false,
         [](VrmlWrite *) {
             set_palette({kRed, kBlue});
             // All six faces use material 1 (kBlue), so the Material node carries its values:
             // shininess 32 as 0.250000 and transparency 0.500000. There is no Color node.
             VorlObject *cube = fixture::add_to_world(fixture::cube("cube"));
             for (Surface *s : surfaces_of(cube))
                 surface_set_col(s, 1);
         },
         {"#VRML V2.0 utf8\n\nGroup {\nchildren [\n\n# Object \"cube\" \n"
          "Shape {\nappearance Appearance { \n material Material {\n"
          "  diffuseColor 0 0 1\n  specularColor 0 0 0\n  emissiveColor 0 0 0.5\n"
          "  shininess 0.250000\n  transparency 0.500000\n }\n}\n"
          "geometry IndexedFaceSet {\nsolid FALSE\ncreaseAngle 0.7853982\n"
          "coord Coordinate { \npoint [\n0 0 0,\n1 0 0,\n1 1 0,\n0 1 0,\n"
          "0 0 1,\n1 0 1,\n1 1 1,\n0 1 1]\n}\n",
          // The cube's faces bottom, top, front, back, left, right, reversed.
          "\ncoordIndex [\n 1, 2, 6, 5, -1,\n 0, 4, 7, 3, -1,\n 2, 3, 7, 6, -1,\n"
          " 0, 1, 5, 4, -1,\n 4, 5, 6, 7, -1,\n 0, 3, 2, 1, -1]}\n}\n]\n}\n"},
         {"color Color", "texture"}},
        {"a cube of two materials colours its faces",
         false,
         [](VrmlWrite *) {
             set_palette({kRed, kBlue});
             VorlObject *cube = fixture::add_to_world(fixture::cube("cube"));
             for (Surface *s : surfaces_of(cube))
                 surface_set_col(s, 0);
             // surfacelist->data is the cube's first surface. Written in reverse, the colours are
             // five reds and then this face's blue, last.
             surface_set_col((Surface *)cube->surfacelist->data, 1);
         },
         {" material Material {  }\n",
          "-1]\n    color Color { \n    color [ 1 0 0,\n1 0 0,\n1 0 0,\n1 0 0,\n1 0 0,\n"
          "0 0 1]\n}\ncolorPerVertex FALSE\n}\n}\n"},
         {"diffuseColor"}},
        {"lines only show their colour as emissive",
         false,
         [](VrmlWrite *) {
             set_palette({kRed, kGreen});
             VorlObject *wire = fixture::add_to_world(square_points("wire"));
             // A closed line of material 1 (kGreen): the colour appears only as emissiveColor, and
             // the index list repeats point 0.
             add_surface(wire, {0, 1, 2}, SURFACE_CLOSEDLINE, 1);
         },
         {"Shape {\nappearance Appearance { \n material Material {\n  emissiveColor 0 1 0\n }\n}\n"
          "geometry IndexedLineSet {\ncoord Coordinate { \npoint [\n",
          "\ncoordIndex [\n 0, 1, 2, 0, -1]}\n}\n"},
         {"IndexedFaceSet", "diffuseColor"}},
        {"texture repeat 1 1 and offset 0 0 give an empty transform",
         false,
         [](VrmlWrite *test) {
             set_palette({kRed});
             fixture::build_scene("uv_sheet");
             VorlObject *sheet = fixture::find("sheet");
             // Every surface gets material 0, so the Material node keeps diffuseColor and no Color
             // node is expected.
             for (Surface *s : surfaces_of(sheet))
                 surface_set_col(s, 0);
             // With repeat 1 1 and offset 0 0 from the fixture, the TextureTransform is written
             // with no fields.
             test->texture(sheet, "plain.png");
         },
         {"texture ImageTexture { url \"plain.png\" }\ntextureTransform TextureTransform {\n}\n"
          " material Material {\n",
          // Right quad then left quad, u and v as stored.
          "\n texCoord TextureCoordinate {\n    point [ \n0.5 0.1, 0.7 0.1, 0.7 0.3, 0.5 0.3, \n"
          "0.2 0.5, 0.4 0.5, 0.4 0.9, 0.2 0.9\n\n]\n}\n"
          "\n    texCoordIndex [ 0, 1, 2, 3, -1,\n4, 5, 6, 7, -1]\n}\n}\n"},
         {"scale", "translation"}},
        {"texture repeat and offset",
         false,
         [](VrmlWrite *test) {
             set_palette({kRed});
             fixture::build_scene("uv_sheet");
             VorlObject *sheet = fixture::find("sheet");
             test->texture(sheet, "moved.png");
             // Expected as scale 2.000000 3.000000 and translation 0.500000 0.000000, with six
             // decimals each.
             sheet->texture_repeat_x = 2;
             sheet->texture_repeat_y = 3;
             sheet->texture_offset_x = 0.5f;
         },
         {"textureTransform TextureTransform {\n  scale 2.000000 3.000000\n"
          "  translation 0.500000 0.000000\n}\n"},
         {}},
        {"proto library of a and b, the light a Transform",
         true,
         [](VrmlWrite *) {
             set_palette({kRed});
             VorlObject *a = fixture::add_to_world(fixture::triangle("a"));
             // The child goes into its parent's PROTO a, right after a's Shape.
             fixture::add(a, fixture::triangle("a_child", {5, 0, 0}));
             // The light is written as a Transform outside any PROTO, between the commented Group
             // and the first PROTO.
             fixture::add_to_world(fixture::light("lamp", {1, 2, 3}));
             fixture::add_to_world(fixture::triangle("b"));
         },
         {"#VRML V2.0 utf8\n\n#EXTERNPROTO a [] \"@#a\"\n#EXTERNPROTO b [] \"@#b\"\n"
          "#Group { children [ a {} b {} ]}\n\n"
          "# Light lamp\nTransform {\n\ttranslation 1 2 3\n\tchildren [\n\t\tPointLight\n"
          "\t\t{\n\t\ton TRUE\n\t\tintensity 1\n\t\tcolor 1 1 1\n\t\t}\n\t\t]\n}\n\n"
          "PROTO a [] {\n\n# Object \"a\" \n",
          // The child follows its parent's shape inside the same PROTO.
          "}\n}\n\n# Object \"a_child\" \nShape {\n", "}\n\nPROTO b [] {\n\n# Object \"b\" \n"},
         {"PROTO lamp", "Group {\n"}},
        {"URL with the name as description",
         false,
         [](VrmlWrite *) {
             set_palette({kRed});
             prefs.vrml2_use_object_name_as_desc = 1;
             VorlObject *named = fixture::add_to_world(fixture::triangle("named"));
             object_set_url(named, "http://example.com/n");
         },
         {"\nAnchor { url \"http://example.com/n\" description \"named\"  children [\n"
          "# Object \"named\" \nShape {\n",
          "}\n}\n]}\n]\n}\n"},
         {"colorPerVertex"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        fixture::reset_scene();
        // Reset for each case, because two cases set this option.
        prefs.vrml2_use_object_name_as_desc = 0;
        c.build(this);
        std::string text = write(c.protos ? write_vrml2_proto : write_vrml2);
        ASSERT_FALSE(text.empty()) << out_;
        for (std::string part : c.present) {
            // Each '@' becomes the written file's path, so "@#a" stands for the EXTERNPROTO URL
            // path#a.
            const size_t at = part.find('@');
            if (at != std::string::npos)
                for (size_t p = at; p != std::string::npos; p = part.find('@', p))
                    part.replace(p, 1, path_);
            EXPECT_NE(text.find(part), std::string::npos) << part << "\nin\n" << text;
        }
        for (const std::string &part : c.absent)
            EXPECT_EQ(text.find(part), std::string::npos) << part;
    }
}

// ---- strings, names, deep trees ----

// Quotes, backslashes, line ends and printf directives in names, URLs and
// texture names give well-formed files that carry the text literally.
TEST_F(VrmlWrite, HostileNamesGiveWellFormedFiles)
{
    // The name holds a quote, a backslash, a newline, two printf directives and a carriage return.
    const char *kName = "a\"b\\c\nd%s%n\re";
    set_palette({kRed});
    VorlObject *odd = fixture::add_to_world(fixture::triangle(kName));
    object_set_url(odd, kName);
    texture(odd, "we\"ird.png");
    fixture::add(odd, fixture::triangle("kid"));
    VorlObject *lamp = fixture::add_to_world(fixture::light("lamp"));
    // The light gets the same text as its name. In VRML 2.0 it is expected in a comment line and
    // in no string.
    object_set_name(lamp, kName);
    // The empty name gets an "unnamed" PROTO name. Here it is expected as unnamed1 and in
    // ProtoNamesAreUnique as unnamed6; both fit its zero-based place among the non-light top-level
    // objects.
    VorlObject *unnamed = fixture::add_to_world(fixture::triangle(""));
    VorlObject *digit = fixture::add_to_world(fixture::triangle("3d part"));
    (void)unnamed;
    (void)digit;

    const std::string v1 = write(write_vrml1);
    // In VRML 1.0 comment lines the newline and carriage return become blanks, while the quote and
    // backslash stay.
    EXPECT_NE(v1.find("\n# Object a\"b\\c d%s%n e\n"), std::string::npos);
    // Inside the VRML 1.0 string only the quote is escaped. The backslash, newline and carriage
    // return stay literal.
    EXPECT_NE(v1.find("WWWAnchor { name \"a\\\"b\\c\nd%s%n\re\" description"), std::string::npos);
    EXPECT_NE(v1.find("Texture2 { filename \"we\\\"ird.png\" }"), std::string::npos);

    prefs.vrml2_use_object_name_as_desc = 1;
    for (Writer writer : {write_vrml2, write_vrml2_proto}) {
        const bool protos = writer == write_vrml2_proto;
        SCOPED_TRACE(protos ? "proto" : "plain");
        const std::string text = write(writer);
        expect_scene_geometry(text, protos, false);
        std::vector<Token> tokens;
        std::string error;
        ASSERT_TRUE(tokenize(text, &tokens, &error));
        std::vector<std::string> strings;
        for (const Token &token : tokens)
            if (token.kind == Token::String)
                strings.push_back(token.text);
        // Exactly three strings, in this order: the Anchor's url, its description (the name), then
        // the texture's url. The tokenizer has already rejected any backslash that is not an
        // escape.
        EXPECT_EQ(strings, (std::vector<std::string>{kName, kName, "we\"ird.png"}));
        EXPECT_NE(text.find("# Light a\"b\\c d%s%n e\n"), std::string::npos);
        if (protos) {
            // Quote, backslash, newline and carriage return each become '_', while '%' stays.
            // "a\"b\\c\nd%s%n\re" gives a_b_c_d%s%n_e.
            EXPECT_NE(text.find("PROTO a_b_c_d%s%n_e [] {"), std::string::npos);
            EXPECT_NE(text.find("PROTO unnamed1 [] {"), std::string::npos);
            // For "3d part" the leading digit and the blank both become '_'.
            EXPECT_NE(text.find("PROTO _d_part [] {"), std::string::npos);
        }
    }
}

// The strings of the WWWAnchor nodes of a VRML 1.0 tree, in file order.
void anchor_names(const wrl_node &node, std::vector<std::string> *names)
{
    if (node.type == "WWWAnchor")
        names->push_back(node.field("name")->text);
    // Children are visited in order, so the names come out in file order.
    for (const auto &child : node.children)
        anchor_names(*child, names);
}

// URLs of backslashes and quotes: our reader and Coin, which take a
// backslash as an escape only before a quote, read each string back as it
// was. A text that ends in a backslash, which no quoted string can hold,
// is written bare; with a blank in it, it comes back with one more blank.
TEST_F(VrmlWrite, Vrml1StringsOfBackslashesAndQuotesReadBack)
{
    // url is set on an object; read is what each reader must return for it.
    static const struct {
        const char *url;
        const char *read;
    } kUrls[] = {
        {"C:\\dir\\", "C:\\dir\\"},
        {"\\\\server\\share\\x", "\\\\server\\share\\x"},
        {"a \"quoted\" \\dir\\x", "a \"quoted\" \\dir\\x"},
        {"say \"hi\\\"", "say \"hi\\\""},
        {"tail\"\\", "tail\"\\"},
        {"\"lead\\", "\"lead\\ "},
        {"my dir\\", "my dir\\ "},
    };
    set_palette({kRed});
    std::string expected;
    for (const auto &c : kUrls) {
        // Each URL goes on its own triangle, so the anchors come out in the order the URLs were
        // added.
        object_set_url(fixture::add_to_world(fixture::triangle("t")), c.url);
        // The brackets make trailing blanks visible in the comparison.
        expected += std::string("[") + c.read + "]\n";
    }
    for (Writer writer : {write_vrml1, write_inventor}) {
        SCOPED_TRACE(writer == write_vrml1 ? "VRML 1.0" : "Inventor");
        ASSERT_FALSE(write(writer).empty());
        // The parser's stdout is captured and thrown away, keeping it out of the test log.
        testing::internal::CaptureStdout();
        std::unique_ptr<wrl_node> top = wrl_parse_file(path_.c_str());
        testing::internal::GetCapturedStdout();
        ASSERT_TRUE(top);
        std::vector<std::string> names;
        anchor_names(*top, &names);
        std::string ours;
        for (const std::string &name : names)
            ours += "[" + name + "]\n";
        EXPECT_EQ(ours, expected);
#ifdef VORL_INVENTOR_PEER
        // Built only when an Inventor reader program is configured. It must print the same
        // bracketed lines and exit with 0. The path is single-quoted for the shell, and stderr is
        // merged so a failure message is shown.
        FILE *peer =
            popen((std::string(VORL_INVENTOR_PEER) + " '" + path_ + "' 2>&1").c_str(), "r");
        ASSERT_NE(peer, nullptr);
        const std::string coin = stream_text(peer);
        EXPECT_EQ(pclose(peer), 0) << coin;
        EXPECT_EQ(coin, expected);
#endif
    }
}

// Objects whose names are equal, or become equal as PROTO names, still give
// each PROTO a name of its own, used alike in the commented lines.
TEST_F(VrmlWrite, ProtoNamesAreUnique)
{
    set_palette({kRed});
    // Worked: "a b" gives a_b, so "a_b" gets a_b_2. The second "Mesh" gets Mesh_2, so the literal
    // "Mesh_2" gets Mesh_2_2 and the third "Mesh" gets Mesh_3. "" gives unnamed6, so the literal
    // "unnamed6" gets unnamed6_2.
    for (const char *name : {"a b", "a_b", "Mesh", "Mesh", "Mesh_2", "Mesh", "", "unnamed6"})
        fixture::add_to_world(fixture::triangle(name));
    const std::string text = write(write_vrml2_proto);
    expect_scene_geometry(text, true, false);
    const std::vector<std::string> names = {"a_b",    "a_b_2",    "Mesh",     "Mesh_2",
                                            "Mesh_2_2", "Mesh_3", "unnamed6", "unnamed6_2"};
    // The commented Group lists one instance per PROTO, in object order.
    std::string group = "#Group { children [ ";
    for (const std::string &name : names) {
        SCOPED_TRACE(name);
        EXPECT_NE(text.find("\nPROTO " + name + " [] {\n"), std::string::npos);
        EXPECT_NE(text.find("#EXTERNPROTO " + name + " [] \""), std::string::npos);
        group += name + " {} ";
    }
    EXPECT_NE(text.find(group + "]}\n"), std::string::npos) << text;
}

// Coin, an independent VRML 97 reader, reads the PROTO library of objects
// whose names clash, with an instance of each PROTO added: each instance
// holds the points of its own object.
TEST_F(VrmlWrite, ProtoLibraryReadsInCoinWithEveryObjectItsOwnProto)
{
#ifndef VORL_VRML97_PEER
    GTEST_SKIP() << "Coin (libcoin-dev) is not installed";
#else
    set_palette({kRed});
    const struct {
        const char *name;
        bool cube;
        const char *proto;
    } objects[] = {{"a b", false, "a_b"},      {"a_b", true, "a_b_2"},
                   {"Mesh", true, "Mesh"},     {"Mesh", false, "Mesh_2"},
                   {"Mesh", true, "Mesh_3"}};
    // One instance per PROTO is appended after the file. The peer program is expected to print
    // each instance's point count, one per line, in that order.
    std::string instances = "\n", counts;
    for (const auto &object : objects) {
        VorlObject *added = fixture::add_to_world(object.cube ? fixture::cube(object.name)
                                                              : fixture::triangle(object.name));
        instances += std::string(object.proto) + " {}\n";
        // The expected count is the object's own numvert, so an instance reading another object's
        // PROTO would show up as a mismatch.
        counts += std::to_string(added->numvert) + "\n";
    }
    const std::string text = write(write_vrml2_proto);
    ASSERT_FALSE(text.empty());
    // The file is overwritten with the writer's text plus the instances.
    ASSERT_TRUE(write_file(path_, text + instances));
    FILE *peer = popen((std::string(VORL_VRML97_PEER) + " '" + path_ + "' 2>&1").c_str(), "r");
    ASSERT_NE(peer, nullptr);
    const std::string said = stream_text(peer);
    EXPECT_EQ(pclose(peer), 0) << said;
    EXPECT_EQ(said, counts);
#endif
}

TEST_F(VrmlWrite, DeepObjectTreesAreWrittenWithoutRecursion)
{
    // A chain of 100000 nested objects: the top triangle, then 99999 groups, each inside the
    // previous one.
    const int kDepth = 100000;
    set_palette({kRed});
    VorlObject *parent = fixture::add_to_world(fixture::triangle("top"));
    for (int i = 1; i < kDepth; i++)
        parent = fixture::add(parent, fixture::group("g"));
    for (Writer writer : {write_vrml1, write_vrml2}) {
        const std::string text = write(writer);
        ASSERT_FALSE(text.empty()) << out_;
        long depth = 0, deepest = 0;
        // Counts braces and brackets over the whole text; the names here contain none. The depth
        // must never go negative and must end at 0.
        for (char c : text) {
            depth += c == '{' || c == '[' ? 1 : c == '}' || c == ']' ? -1 : 0;
            deepest = std::max(deepest, depth);
            ASSERT_GE(depth, 0);
        }
        EXPECT_EQ(depth, 0);
        if (writer == write_vrml1) {
            // VRML 1.0 nests each child's Separator inside its parent's, so the depth reaches at
            // least the chain length. For VRML 2.0 only the balance is checked.
            EXPECT_GE(deepest, kDepth);
        }
    }
}

// ---- failures and the registry ----

TEST_F(VrmlWrite, FailedWriteReturnsZeroAndKeepsTheOldFile)
{
    fixture::build_scene("two_cubes");
    // file() writes the old contents into the test directory and returns the path.
    const std::string old_path = file("old contents\n", "old.wrl");
    for (Writer writer : {write_vrml1, write_inventor, write_vrml2, write_vrml2_proto})
        for (const FailingSave &c : failing_saves(dir_.path(), old_path, ".wrl")) {
            SCOPED_TRACE(c.name);
            // In a message box, which headless prints with a line end of its own.
            const std::string message = c.created
                                            ? "can't write file " + c.path + "\n\n"
                                            : "can't open file for writing: " + c.path + "\n\n";
            std::string out;
            EXPECT_EQ(export_captured(writer, c.path, c.limit, world, &out), 0);
            // Compares the last message.size() characters. std::min keeps substr's start at 0 when
            // out is shorter than the message.
            EXPECT_EQ(out.substr(out.size() - std::min(out.size(), message.size())), message);
            EXPECT_EQ(out.find("written file"), std::string::npos);
        }
    // No failing case touched the existing file.
    EXPECT_EQ(read_file(old_path), "old contents\n");
    // No failed write left a file or temporary behind.
    EXPECT_EQ(directory_entries(dir_.path()), std::vector<std::string>{"old.wrl"});
}

TEST_F(VrmlWrite, RegistryRowsReachTheWriters)
{
    // The writers can be reached by name only after they are registered.
    vorl_register_internal_file_exporters();
    const struct {
        const char *name, *description, *version, *first_line;
    } kRows[] = {
        {"INVENTOR", "Inventor", "version 1.3", "#Inventor V2.1 ascii"},
        {"VRML1", "VRML 1", "version 1.3", "#VRML V1.0 ascii"},
        {"VRML2", "VRML 2", "version 1.22", "#VRML V2.0 utf8"},
        {"VRML2PROTO", "VRML 2 Proto", "version 1.22", "#VRML V2.0 utf8"},
    };
    fixture::build_scene("cube");
    for (const auto &row : kRows) {
        SCOPED_TRACE(row.name);
        // The row must carry the name, the .wrl extension, the description and the version.
        ASSERT_TRUE(exporter_row(row.name, ".wrl", row.description, row.version));
        const std::string path = dir_.path() + "/" + row.name + ".wrl";
        // 1 means the write succeeded.
        EXPECT_EQ(write_through_registry(row.name, path), 1);
        // Each row reaches its own writer, shown by the first line of the written file.
        EXPECT_EQ(lines_of(read_file(path)).at(0), row.first_line);
    }
}

} // namespace
