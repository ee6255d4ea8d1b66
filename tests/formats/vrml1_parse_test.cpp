// Tests of the VRML 1.0 reader: field values of every type, the database's
// defaults, node structure (DEF/USE, types described in the file, the top
// node) and hostile text.

#include "formats/vrml1_parse.h"
#include "formats/vrml1_reader.h"
#include "support/files.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace {

struct Parsed {
    std::unique_ptr<wrl_node> top;
    std::string out;
};

Parsed parse(const std::string &text)
{
    testing::internal::CaptureStdout();
    Parsed parsed;
    parsed.top = wrl_parse_string(text);
    parsed.out = testing::internal::GetCapturedStdout();
    return parsed;
}

size_t occurrences(const std::string &text, const std::string &part)
{
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        count++;
    return count;
}

// What the parse prints apart from the import's own start line.
std::string diagnostics(const std::string &out)
{
    // Drops the reader's start line only when the output begins with it; shorter or different
    // output is returned whole. For example, "VRML Parsing <text>\nX\n" gives "X\n", and an empty
    // capture gives "".
    const std::string start = "VRML Parsing <text>\n";
    return out.compare(0, start.size(), start) == 0 ? out.substr(start.size()) : out;
}

// Counts nodes on the longest path from this node down, so a leaf is 1 and a Separator holding one
// Cube is 2. The recursion goes as deep as the tree is high, so on the deepest tree these tests
// build it recurses 1000 times.
int tree_height(const wrl_node &node)
{
    int height = 0;
    for (const auto &child : node.children)
        height = std::max(height, tree_height(*child));
    return height + 1;
}

// Flattens points into consecutive x, y, z floats. A whole list can then be compared with one
// EXPECT_EQ, and gtest prints every coordinate when it fails.
std::vector<float> xyz(const std::vector<point3_t> &points)
{
    std::vector<float> flat;
    for (const point3_t &p : points)
        flat.insert(flat.end(), {p.x, p.y, p.z});
    return flat;
}

// Flattens colours into consecutive r, g, b floats, so lists of colours compare as plain float
// vectors.
std::vector<float> rgb(const std::vector<Vorlrgb_t> &colors)
{
    std::vector<float> flat;
    for (const Vorlrgb_t &c : colors)
        flat.insert(flat.end(), {c.r, c.g, c.b});
    return flat;
}

using FieldCheck = std::function<void(const wrl_field &)>;

}  // namespace

// Each row is one node inside a Separator, the field looked at, the message
// expected (empty: none) and the value the field must hold afterwards.
TEST(VrmlFields, EveryTypeReadsItsValueOrKeepsItsDefault)
{
    // A null check means only the message matters for that row. The field must still exist on the
    // node, because the loop asserts the lookup before anything else.
    const struct {
        const char *node;
        const char *field;
        const char *message;
        FieldCheck check;
    } rows[] = {
        // SFBitMask
        {"Cone { parts ( SIDES | BOTTOM ) }", "parts", "",
         [](const wrl_field &f) {
             // The flags are kept in the order they appear between the parentheses, without the
             // separating bars.
             EXPECT_EQ(f.words, (std::vector<std::string>{"SIDES", "BOTTOM"}));
         }},
        {"Cone { parts SIDES }", "parts", "",
         [](const wrl_field &f) { EXPECT_EQ(f.words, std::vector<std::string>{"SIDES"}); }},
        {"Cone { parts TOP }", "parts", "'TOP' (line 1) is not a valid BitMask flag for parts",
         [](const wrl_field &f) { EXPECT_EQ(f.words, std::vector<std::string>{"ALL"}); }},
        {"Cone { parts ( SIDES BOTTOM ) }", "parts",
         "Unexpected word 'BOTTOM' while parsing bitmask parts (line 1)", nullptr},
        // SFBool
        {"PointLight { on FALSE }", "on", "", [](const wrl_field &f) { EXPECT_EQ(f.integer, 0); }},
        {"PointLight { on yes }", "on",
         "yes is not a valid value for SFBool fields, keeping default (line 1)",
         [](const wrl_field &f) { EXPECT_EQ(f.integer, 1); }},
        // SFColor
        {"PointLight { color 0.5 0.25 1 }", "color", "",
         [](const wrl_field &f) {
             // A single colour is wrapped in a braced list so that the same flattening helper
             // serves SF and MF colours.
             EXPECT_EQ(rgb({f.color}), (std::vector<float>{0.5f, 0.25f, 1}));
         }},
        {"PointLight { color 1.5 0 0 }", "color", "Red value 1.5 is not between 0 and 1 (line 1)",
         nullptr},
        {"PointLight { color 0 2 0 }", "color", "Green value 2 is not between 0 and 1 (line 1)",
         nullptr},
        {"PointLight { color 0 0 -0.5 }", "color",
         "Blue value -0.5 is not between 0 and 1 (line 1)", nullptr},
        // SFEnum
        {"MaterialBinding { value PER_FACE }", "value", "",
         [](const wrl_field &f) { EXPECT_EQ(f.text, "PER_FACE"); }},
        {"MaterialBinding { value SIDEWAYS }", "value",
         "SIDEWAYS (line 1) is not a valid enum flag for value",
         [](const wrl_field &f) { EXPECT_EQ(f.text, "OVERALL"); }},
        {"ShapeHints { vertexOrdering CLOCKWISE }", "vertexOrdering", "",
         [](const wrl_field &f) { EXPECT_EQ(f.text, "CLOCKWISE"); }},
        // SFFloat
        {"Sphere { radius 2.5e1 }", "radius", "",
         [](const wrl_field &f) { EXPECT_EQ(f.number, 25.0f); }},
        {"Sphere { radius abc }", "radius",
         "Could not understand abc as float, keeping default (line 1)",
         [](const wrl_field &f) { EXPECT_EQ(f.number, 1.0f); }},
        // SFImage: pixels most significant byte first
        {"Texture2 { image 1 1 2 0x1234 }", "image", "",
         [](const wrl_field &f) {
             // Two components per pixel mean one pixel word gives two bytes.
             EXPECT_EQ(f.image.components, 2);
             // The value 0x1234 splits into bytes 0x12 then 0x34, highest byte first.
             EXPECT_EQ(f.image.pixels, (std::vector<unsigned char>{0x12, 0x34}));
         }},
        {"Texture2 { image 2 1 1 10 20 }", "image", "",
         [](const wrl_field &f) {
             EXPECT_EQ(f.image.pixels, (std::vector<unsigned char>{0x10, 0x20}));
         }},
        {"Texture2 { image 1 2 3 0xFF8000 -1 }", "image", "",
         [](const wrl_field &f) {
             // The image is 1 wide and 2 high with three components, so two pixel words give six
             // bytes in total.
             EXPECT_EQ(f.image.height, 2);
             // The word 0xFF8000 splits into FF, 80, 00. The word -1 fills all three bytes of its
             // pixel with 0xFF.
             EXPECT_EQ(f.image.pixels,
                       (std::vector<unsigned char>{0xFF, 0x80, 0x00, 0xFF, 0xFF, 0xFF}));
         }},
        {"Texture2 { image 1 1 5 0 }", "image", "Number of components must be in [1, 4] (line 1)",
         nullptr},
        {"Texture2 { image 1 1 1 zz }", "image",
         "zz was neither hexadecimal, neither decimal (line 1)",
         [](const wrl_field &f) { EXPECT_TRUE(f.image.pixels.empty()); }},
        {"Texture2 { image 2 -3 1 }", "image", "Image size 2 x -3 x 1 is out of range (line 1)",
         nullptr},
        // SFLong
        {"PointSet { numPoints 7 }", "numPoints", "",
         [](const wrl_field &f) { EXPECT_EQ(f.integer, 7); }},
        {"PointSet { numPoints 4294967296 }", "numPoints",
         "4294967296 is out of range for a long, keeping default (line 1)",
         [](const wrl_field &f) { EXPECT_EQ(f.integer, -1); }},
        {"PointSet { numPoints x7 }", "numPoints",
         "Could not understand x7 as long, keeping default (line 1)", nullptr},
        // SFMatrix: rows m11..m14, …, m41..m44
        {"MatrixTransform { matrix 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 }", "matrix", "",
         [](const wrl_field &f) {
             // The sixteen numbers are read row by row. The top-left 3×3 goes to rotation, as 1 2
             // 3, 5 6 7, 9 10 11. The first three numbers of the fourth row (13 14 15) go to
             // translation, and the fourth number of every row (4, 8, 12, 16) goes to column4.
             const wrl_matrix &m = f.matrix;
             EXPECT_EQ(std::vector<float>(m.rotation, m.rotation + 9),
                       (std::vector<float>{1, 2, 3, 5, 6, 7, 9, 10, 11}));
             EXPECT_EQ(std::vector<float>(m.translation, m.translation + 3),
                       (std::vector<float>{13, 14, 15}));
             EXPECT_EQ(std::vector<float>(m.column4, m.column4 + 4),
                       (std::vector<float>{4, 8, 12, 16}));
         }},
        // SFRotation
        {"Rotation { rotation 0 1 0 1.5 }", "rotation", "",
         [](const wrl_field &f) {
             // The axis comes first, then the angle, stored as four floats in file order.
             EXPECT_EQ(std::vector<float>(f.rotation, f.rotation + 4),
                       (std::vector<float>{0, 1, 0, 1.5f}));
         }},
        // SFString
        {"Info { string \"say \\\"hi\\\" and \\\"bye\\\"\" }", "string", "",
         [](const wrl_field &f) { EXPECT_EQ(f.text, "say \"hi\" and \"bye\""); }},
        {"Info { string \"two\nlines\" }", "string", "",
         [](const wrl_field &f) { EXPECT_EQ(f.text, "two\nlines"); }},
        {"Info { string a#b }", "string", "", [](const wrl_field &f) { EXPECT_EQ(f.text, "a#b"); }},
        {"Info { string [$x] }", "string", "",
         [](const wrl_field &f) { EXPECT_EQ(f.text, "[$x]"); }},
        // SFVec2f, SFVec3f
        {"Texture2Transform { translation 0.5 -1 }", "translation", "",
         [](const wrl_field &f) {
             // An SFVec2f fills only x and y. The z coordinate stays 0, which is why three floats
             // are compared.
             EXPECT_EQ(xyz({f.vec}), (std::vector<float>{0.5f, -1, 0}));
         }},
        {"Translation { translation 1 2 3 }", "translation", "",
         [](const wrl_field &f) {
             EXPECT_EQ(xyz({f.vec}), (std::vector<float>{1, 2, 3}));
         }},
        // MFColor, MFFloat
        {"Material { diffuseColor [ 1 0 0, 0 1 0 ] }", "diffuseColor", "",
         [](const wrl_field &f) {
             // Two colours separated by a comma give six floats, one triple per colour in file
             // order.
             EXPECT_EQ(rgb(f.colors), (std::vector<float>{1, 0, 0, 0, 1, 0}));
         }},
        {"Material { diffuseColor [ 1 0 0, 0 1.5 0 ] }", "diffuseColor",
         "Green value 1.5 is not between 0 and 1 (line 1)",
         [](const wrl_field &f) { EXPECT_EQ(f.count(), 0u); }},
        {"Material { shininess [ 0.1, 0.2, ] }", "shininess", "",
         [](const wrl_field &f) {
             // A comma before the closing bracket is accepted and adds no element, so exactly two
             // values are read.
             EXPECT_EQ(f.floats, (std::vector<float>{0.1f, 0.2f}));
         }},
        {"Material { transparency ~ }", "transparency", "",
         [](const wrl_field &f) { EXPECT_EQ(f.count(), 0u); }},
        // MFLong
        {"IndexedFaceSet { coordIndex [ 0, 1, 2, -1, ] }", "coordIndex", "",
         [](const wrl_field &f) {
             // The trailing comma is also accepted for longs, and -1 is kept as an ordinary
             // element.
             EXPECT_EQ(f.longs, (std::vector<int32_t>{0, 1, 2, -1}));
         }},
        // Commas between elements are optional, as Coin reads them.
        {"IndexedFaceSet { coordIndex [ 0 1 2 -1 ] }", "coordIndex", "",
         [](const wrl_field &f) {
             // Without any commas the four numbers still give the same list as the comma-separated
             // form.
             EXPECT_EQ(f.longs, (std::vector<int32_t>{0, 1, 2, -1}));
         }},
        {"IndexedFaceSet { coordIndex [ 0 1, 2\n-1 ] }", "coordIndex", "",
         [](const wrl_field &f) {
             // Commas, spaces and a newline mixed between elements give the same four-element
             // list.
             EXPECT_EQ(f.longs, (std::vector<int32_t>{0, 1, 2, -1}));
         }},
        {"IndexedFaceSet { coordIndex [ 0, 1, 2\" ] }", "coordIndex",
         "Could not understand 2\" as long, keeping default (line 1)\n"
         "The list of coordIndex is left empty (line 1)",
         [](const wrl_field &f) { EXPECT_EQ(f.count(), 0u); }},
        {"IndexedFaceSet { coordIndex [ 0, 1.0 ] }", "coordIndex",
         "Could not understand 1.0 as long, keeping default (line 1)", nullptr},
        {"IndexedFaceSet { coordIndex 5 }", "coordIndex", "",
         [](const wrl_field &f) { EXPECT_EQ(f.longs, std::vector<int32_t>{5}); }},
        {"IndexedFaceSet { coordIndex [ ] }", "coordIndex", "",
         [](const wrl_field &f) { EXPECT_EQ(f.count(), 0u); }},
        {"IndexedFaceSet { coordIndex [ 3, # four\n 4 ] }", "coordIndex", "",
         [](const wrl_field &f) {
             // Inside the brackets, # starts a comment that runs to the end of the line, so "four"
             // is skipped and 4 is read on the next line.
             EXPECT_EQ(f.longs, (std::vector<int32_t>{3, 4}));
         }},
        // MFString
        {"AsciiText { string [ \"a b\", c ] }", "string", "",
         [](const wrl_field &f) {
             // Quoted and bare elements may be mixed. The quoted one keeps its inner space as part
             // of a single string.
             EXPECT_EQ(f.words, (std::vector<std::string>{"a b", "c"}));
         }},
        // MFVec2f, MFVec3f
        {"TextureCoordinate2 { point [ 0 0, 1 0.5 ] }", "point", "",
         [](const wrl_field &f) {
             // Each 2D point is padded with z = 0, so two points flatten to six floats.
             EXPECT_EQ(xyz(f.points), (std::vector<float>{0, 0, 0, 1, 0.5f, 0}));
         }},
        {"Coordinate3 { point [ 0 0 0, 1 2 3 ] }", "point", "",
         [](const wrl_field &f) {
             EXPECT_EQ(xyz(f.points), (std::vector<float>{0, 0, 0, 1, 2, 3}));
         }},
        {"Coordinate3 { point [ 0 0 0, 1 2 x ] }", "point",
         "Could not understand x as float, keeping default (line 1)",
         [](const wrl_field &f) { EXPECT_EQ(f.count(), 0u); }},
        {"Coordinate3 { point [ 0 0 0 1 2 3 ] }", "point", "",
         [](const wrl_field &f) {
             // Six numbers with no comma between them are still grouped into two points of three
             // coordinates.
             EXPECT_EQ(xyz(f.points), (std::vector<float>{0, 0, 0, 1, 2, 3}));
         }},

    };
    // Every node is wrapped in a Separator, because a bare node such as Material is refused as the
    // top node.
    for (const auto &row : rows) {
        SCOPED_TRACE(row.node);
        Parsed parsed = parse(std::string("Separator { ") + row.node + " }");
        ASSERT_TRUE(parsed.top);
        ASSERT_EQ(parsed.top->children.size(), 1u);
        // The field is looked up on the only child, which is the node under test.
        const wrl_field *field = parsed.top->children[0]->field(row.field);
        ASSERT_TRUE(field);
        // A non-empty message means that exact diagnostic is expected. An empty one means nothing
        // may be printed beyond the start line.
        if (*row.message) {
            // Exactly one occurrence is required, so a message printed twice fails the row.
            EXPECT_EQ(occurrences(parsed.out, row.message), 1u) << parsed.out;
            // Ended, so that the next one starts a line of its own.
            EXPECT_EQ(parsed.out.back(), '\n');
        } else {
            // Any text left after stripping the start line is an unexpected diagnostic.
            EXPECT_EQ(diagnostics(parsed.out), "");
        }
        if (row.check)
            row.check(*field);
    }
}

// A number that is not finite, in a field of any numeric type, refuses the
// whole file with one line that names it: kept, it would reach the scene;
// left out, it would take its whole list (every point, every face) with it.
TEST(VrmlFields, NumbersThatAreNotFiniteRefuseTheFile)
{
    static const struct {
        const char *node;
        const char *message;
    } rows[] = {
        {"Sphere { radius 1e999 }", "1e999 is not a finite number (line 2)"},
        {"Sphere { radius nan }", "nan is not a finite number (line 2)"},
        {"Coordinate3 { point [ 0 0 0, 1 nan 0, 1 1 0 ] }", "nan is not a finite number (line 2)"},
        {"Coordinate3 { point [ 0 0 0,\n 1 0 inf ] }", "inf is not a finite number (line 3)"},
        {"Coordinate3 { point [ 1e39 0 0 ] }", "1e39 is not a finite number (line 2)"},
        {"TextureCoordinate2 { point [ 0 -1e39 ] }", "-1e39 is not a finite number (line 2)"},
        {"Material { diffuseColor [ 1 0 0, nan 0 0 ] }", "nan is not a finite number (line 2)"},
        {"MatrixTransform { matrix 1 0 0 0 0 1 0 0 0 0 1 0 0 0 INF 1 }",
         "INF is not a finite number (line 2)"},
        {"Transform { rotation 0 0 1 nan }", "nan is not a finite number (line 2)"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.node);
        Parsed parsed =
            parse(std::string("Separator {\n") + row.node + "\nCube { } }\nSeparator { }");
        // No tree at all may come back, even though later nodes are well formed.
        EXPECT_FALSE(parsed.top);
        // The newline is part of the searched text, so the message must end its line and appear
        // exactly once.
        EXPECT_EQ(occurrences(parsed.out, std::string(row.message) + "\n"), 1u) << parsed.out;
    }
}

TEST(VrmlFields, DatabaseDefaultsParseWithoutComplaint)
{
    // The database has a fixed order: exactly 40 descriptions, starting with AsciiText and ending
    // with DiveAngularVelocity.
    const std::vector<wrl_node_description> &db = wrl_build_description_db();
    ASSERT_EQ(db.size(), 40u);
    EXPECT_EQ(db.front().name, "AsciiText");
    EXPECT_EQ(db.back().name, "DiveAngularVelocity");
    for (const wrl_node_description &description : db) {
        SCOPED_TRACE(description.name);
        // Stdout is captured around each initialisation, so any complaint about a default text
        // shows up as non-empty output.
        testing::internal::CaptureStdout();
        std::vector<wrl_field> fields = wrl_node_init_fields(description);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
        // Each described field must produce exactly one initialised field.
        ASSERT_EQ(fields.size(), description.fields.size());
        // Every field description must carry a default text to be parsed from.
        for (const wrl_field_description &field : description.fields)
            EXPECT_FALSE(field.default_text.empty()) << field.name;
    }
    // A few defaults worked out from their texts.
    auto material = wrl_new_standard_node("Material");
    // The default diffuse colour is a list holding one colour, not an empty list.
    EXPECT_EQ(rgb(material->field("diffuseColor")->colors),
              (std::vector<float>{0.8f, 0.8f, 0.8f}));
    // The default material index is a one-element list holding -1.
    EXPECT_EQ(wrl_new_standard_node("IndexedFaceSet")->field("materialIndex")->longs,
              std::vector<int32_t>{-1});
    // The default LOD range is an empty list.
    EXPECT_EQ(wrl_new_standard_node("LOD")->field("range")->count(), 0u);
    EXPECT_EQ(wrl_new_standard_node("Info")->field("string")->text, "<Undefined Info>");
    // The default AsciiText string is a list of one empty word, which differs from an empty list.
    EXPECT_EQ(wrl_new_standard_node("AsciiText")->field("string")->words,
              std::vector<std::string>{""});
    // The default matrix is the identity: its 3×3 part is the unit matrix, and column4 ends in 1.
    auto transform = wrl_new_standard_node("MatrixTransform");
    const wrl_matrix &m = transform->field("matrix")->matrix;
    EXPECT_EQ(std::vector<float>(m.rotation, m.rotation + 9),
              (std::vector<float>{1, 0, 0, 0, 1, 0, 0, 0, 1}));
    EXPECT_EQ(m.column4[3], 1.0f);
    EXPECT_EQ(wrl_find_description("Separator")->flags, 0);
    EXPECT_EQ(wrl_find_description("Cube")->flags, 1);
    EXPECT_EQ(wrl_find_description("DiveScript")->flags, 3);
    // A name missing from the database gives a null node instead of a default one.
    EXPECT_EQ(wrl_new_standard_node("Sphere2"), nullptr);
}

// Whole files: the message expected (empty: no diagnostics at all) and the
// tree that results (null check: the import fails).
TEST(VrmlNodes, StructureOfFiles)
{
    using TreeCheck = std::function<void(const wrl_node &)>;
    const struct {
        const char *text;
        const char *message;
        TreeCheck check;
    } rows[] = {
        {"#VRML V1.0 ascii\nSeparator { }", "", [](const wrl_node &top) {
             EXPECT_EQ(top.type, "Separator");
         }},
        {"#Inventor V2.1 ascii\r\nGroup { }", "", [](const wrl_node &top) {
             // An Inventor heading ending in CR LF is accepted without any message.
             EXPECT_EQ(top.type, "Group");
         }},
        {"#VRML V1.0 ascii utf8\nSeparator { }",
         "File does not starts with a valid VRML heading line,\ntrying to continue as VRML 1.0 "
         "anyhow...",
         [](const wrl_node &top) { EXPECT_EQ(top.type, "Separator"); }},
        {"WWWAnchor { name \"x\" Cube { } }", "", [](const wrl_node &top) {
             // A WWWAnchor may be the top node, and its nested Cube becomes its only child.
             EXPECT_EQ(top.children.size(), 1u);
         }},
        {"", "Unexpected end of file when parsing '#' (line 1)", nullptr},
        {" \n}\n} ", "Unexpected end of file when parsing '#' (line 3)", nullptr},
        {"#VRML V1.0 ascii\xff\n", "A byte 0xFF in the heading line (line 1)", nullptr},
        {"Material { }", "wrl_parse: Top node is not of an allowed type!", nullptr},
        {"Separator { } Separator { Cube { } }", "Adding additional topmost node",
         [](const wrl_node &top) {
             // Two top-level nodes are placed under an added top node, in file order.
             ASSERT_EQ(top.children.size(), 2u);
             EXPECT_EQ(top.children[1]->children[0]->type, "Cube");
             // The children's parent pointers are set to the added top node.
             EXPECT_EQ(top.children[0]->parent, &top);
         }},
        {"Separator { } } }\n",
         "A closing brace that closes no node (line 1), the nodes before it may end early",
         [](const wrl_node &top) { EXPECT_TRUE(top.children.empty()); }},
        {"Separator { USE A DEF A Cube { } }",
         "Can not USE 'A', it has never been DEF'ined (line 1)",
         [](const wrl_node &top) { EXPECT_EQ(top.children.size(), 1u); }},
        {"Separator { DEF A Separator { Cube { width 3 } } USE A }", "",
         [](const wrl_node &top) {
             // USE adds a second child in place of the reference.
             ASSERT_EQ(top.children.size(), 2u);
             const wrl_node &copy = *top.children[1];
             // The USE result is a distinct object: a deep copy, not the DEF'd node shared again.
             EXPECT_NE(&copy, top.children[0].get());
             EXPECT_EQ(copy.def_name, "A");
             // The copy keeps the DEF name and is re-parented to the Separator that used it.
             EXPECT_EQ(copy.parent, &top);
             ASSERT_EQ(copy.children.size(), 1u);
             // Inside the copy, each child points back to the copy, not to the original, and keeps
             // the original's field values.
             EXPECT_EQ(copy.children[0]->parent, &copy);
             EXPECT_EQ(copy.children[0]->field("width")->number, 3.0f);
         }},
        {"Separator { DEF A Cube { width 3 } DEF A Sphere { radius 4 } USE A }", "",
         [](const wrl_node &top) {
             // A repeated DEF name is silent, and a later USE takes the most recent definition, so
             // the third child is the Sphere with radius 4.
             ASSERT_EQ(top.children.size(), 3u);
             EXPECT_EQ(top.children[2]->type, "Sphere");
             EXPECT_EQ(top.children[2]->field("radius")->number, 4.0f);
         }},
        {"DEF A Separator { USE A }", "Can not USE 'A', it has never been DEF'ined",
         [](const wrl_node &top) { EXPECT_TRUE(top.children.empty()); }},
        {"Separator { NULL Cube { } }", "", [](const wrl_node &top) {
             // NULL adds no child, so only the Cube is kept.
             EXPECT_EQ(top.children.size(), 1u);
         }},
        {"Separator { Cube { width 3 bogus { depth 9 } height 7 } Sphere { } }",
         "Unknown field bogus in Cube (line 1), the rest of the node left out",
         [](const wrl_node &top) {
             // After the unknown field, the rest of the Cube is skipped with its braces balanced,
             // and the following Sphere is still read.
             ASSERT_EQ(top.children.size(), 2u);
             const wrl_node &cube = *top.children[0];
             // width was read before the unknown field and keeps 3. depth and height keep their
             // default of 2, because everything after bogus is left out, including their values.
             EXPECT_EQ(cube.field("width")->number, 3.0f);
             EXPECT_EQ(cube.field("depth")->number, 2.0f);
             EXPECT_EQ(cube.field("height")->number, 2.0f);
         }},
        {"Separator { Ball { fields [ SFFloat radius, MFString isA ] radius 2 isA \"Sphere\" } }",
         "", [](const wrl_node &top) {
             // A node described in the file gets its declared fields, filled from the values that
             // follow the description.
             const wrl_node &ball = *top.children[0];
             EXPECT_EQ(ball.type, "Ball");
             EXPECT_EQ(ball.field("radius")->number, 2.0f);
             // The isA list lets a self-described node match the standard type it names, and only
             // that type.
             EXPECT_STREQ(wrl_node_type(&ball, "Sphere"), "Sphere");
             EXPECT_EQ(wrl_node_type(&ball, "Cube"), nullptr);
             const char *const kinds[] = {"Cube", "Sphere", nullptr};
             // When given a null-terminated list of types, the lookup returns the one the node
             // matches, here Sphere.
             EXPECT_STREQ(wrl_node_types(&ball, kinds), "Sphere");
         }},
        {"Separator { Ball { fields [ ] Cube { } } Cube { } }",
         "Found Cube inside Ball, which holds no nodes (line 1), the rest of the node left out",
         [](const wrl_node &top) { EXPECT_EQ(top.children.size(), 2u); }},
        {"Top { fields [ MFString isA ] isA [ \"Group\" ] }", "", [](const wrl_node &top) {
             // A self-described node may be the top node when its isA names an allowed type.
             EXPECT_EQ(top.type, "Top");
         }},
        {"Separator { Foo { bar { } 1 } Cube { } }",
         "Unknown node type Foo (line 1), left out with all it holds",
         [](const wrl_node &top) {
             // An unknown node is skipped together with its nested braces and values, and the
             // parent goes on with the next node.
             ASSERT_EQ(top.children.size(), 1u);
             EXPECT_EQ(top.children[0]->type, "Cube");
         }},
        {"Separator { Foo { fields [ SFWhat x ] } Cube { } }",
         "'SFWhat' is an unknown field type (line 1)\nUnrecognized node type - Foo (line 1)",
         nullptr},
        {"Separator { Foo { fields [ SFFloat a SFFloat b ] } }",
         "Missing coma after field description (line 1)", nullptr},
        {"Separator { Foo { fields SFFloat a } }", "Node description must start with a '['",
         nullptr},
        {"Separator { Cube { fields [ SFFloat width ] width 5 } }",
         "Self-description of a standard node does not match the specification, keeping the one "
         "from the specification (line 1)",
         [](const wrl_node &top) {
             // Even though the self-description is ignored, the value after it is still read into
             // the standard field.
             EXPECT_EQ(top.children[0]->field("width")->number, 5.0f);
         }},
        {"Separator { Sphere { fields [ SFFloat radius ] } }", "", [](const wrl_node &top) {
             // A self-description that agrees with the specification is accepted silently.
             EXPECT_EQ(top.children.size(), 1u);
         }},
        {"Separator { DEF 1a Cube { } }", "Wrong syntax for node name '1a' (line 1)", nullptr},
        {"Separator { cube { } }", "Wrong syntax for node type - cube (line 1)", nullptr},
        {"Separator { Cube [ ] }", "No opening brace after node type - Cube (line 1)", nullptr},
        {"Separator {\n\n Cube { width x }\n}",
         "Could not understand x as float, keeping default (line 3)", nullptr},
        {"Separator { Cube { }", "Unexpected end of file when parsing field (line 1)\nCould not parse any top node",
         nullptr},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.text);
        Parsed parsed = parse(row.text);
        if (*row.message) {
            EXPECT_EQ(occurrences(parsed.out, row.message), 1u) << parsed.out;
            // Ended, so that the next one starts a line of its own.
            EXPECT_EQ(parsed.out.back(), '\n');
        } else {
            EXPECT_EQ(diagnostics(parsed.out), "");
        }
        // A check function implies the parse must succeed, so a null tree fails here before the
        // check runs.
        if (row.check) {
            ASSERT_TRUE(parsed.top) << parsed.out;
            row.check(*parsed.top);
        }
    }
}

TEST(VrmlNodes, FileAndTextReadAlike)
{
    const std::string text = "#VRML V1.0 ascii\n# comment\nSeparator {\n"
                             "  DEF Box Cube { width 3 }\n  USE Box\n"
                             "  Coordinate3 { point [ 0 0 0, 1 2 3 ] }\n"
                             "  Info { string \"a \\\"b\\\"\" }\n  Cube { depth q }\n}\n";
    TempDir dir("vrml1_");
    std::string path = dir.path() + "/scene.wrl";
    write_file(path, text);
    testing::internal::CaptureStdout();
    std::unique_ptr<wrl_node> top = wrl_parse_file(path.c_str());
    std::string out = testing::internal::GetCapturedStdout();
    ASSERT_TRUE(top);
    // Reading a file stores its path in current_filename.
    EXPECT_EQ(current_filename, path);
    EXPECT_NE(out.find("Could not understand q as float, keeping default (line 8)"),
              std::string::npos)
        << out;
    ASSERT_EQ(top->children.size(), 5u);
    // The second child is the USE copy and carries the DEF'd width of 3.
    EXPECT_EQ(top->children[1]->field("width")->number, 3.0f);
    EXPECT_EQ(xyz(top->children[2]->field("point")->points),
              (std::vector<float>{0, 0, 0, 1, 2, 3}));
    EXPECT_EQ(top->children[3]->field("string")->text, "a \"b\"");

    testing::internal::CaptureStdout();
    // An unopenable path gives a null tree and prints a message instead of failing silently.
    EXPECT_EQ(wrl_parse_file((dir.path() + "/missing.wrl").c_str()), nullptr);
    EXPECT_NE(testing::internal::GetCapturedStdout().find("Could not open file"),
              std::string::npos);
}

// Hostile text: each is refused with one message, in bounded memory.
TEST(VrmlHostile, BoundsHoldWithOneMessage)
{
    std::string nested;
    for (int i = 0; i < 100000; i++)
        nested += "Separator {\n";
    nested += std::string(100000, '}');

    // Each Separator uses the one before it twice, so level i expands to 2^i Cubes. Level 40 would
    // need about 2^40 copies, far past the node limit.
    std::string chain = "Separator { DEF A0 Cube { }\n";
    for (int i = 1; i <= 40; i++)
        chain += "DEF A" + std::to_string(i) + " Separator { USE A" + std::to_string(i - 1) +
                 " USE A" + std::to_string(i - 1) + " }\n";
    chain += "}";

    std::string crowd = "Separator {\n";
    for (int i = 0; i < 1000000; i++)
        crowd += "Group{}";
    crowd += "\n}";

    const struct {
        std::string text;
        const char *message;
        // parsed tells whether a tree still comes back after the message. Depth, image and word
        // limits leave a tree, while node-count limits refuse the file.
        bool parsed;
    } rows[] = {
        {crowd, "More than 1000000 nodes in the file (line 2)", false},
        {nested, "Nodes nested deeper than 1000 levels (line 1001)", true},
        {chain, "the copies would pass the limit of 1000000 nodes or 256 MiB per file", false},
        {"Separator { Texture2 { image 100000 100000 4 0 } }",
         "Image size 100000 x 100000 x 4 is out of range (line 1)", true},
        {"Separator { Info { string " + std::string(5000, 'x') + " } }",
         "Word longer than 1023 characters (line 1)", true},
        {"Separator { " + std::string(5000, 'C') + " { } }",
         "Word longer than 1023 characters (line 1)", true},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.message);
        Parsed parsed = parse(row.text);
        // Only a prefix of the output is printed on failure, so a flood of repeated messages stays
        // readable.
        EXPECT_EQ(occurrences(parsed.out, row.message), 1u) << parsed.out.substr(0, 500);
        EXPECT_EQ(parsed.top != nullptr, row.parsed);
        // Less than 400 bytes of output shows that the limit is reported once, not once per node
        // or per level.
        EXPECT_LT(parsed.out.size(), 400u) << parsed.out.substr(0, 500);
    }
    // The nested text is parsed again to measure the tree it keeps: deeper levels are cut off,
    // leaving exactly 1000 levels counting the top node.
    Parsed deep = parse(nested);
    ASSERT_TRUE(deep.top);
    EXPECT_EQ(tree_height(*deep.top), 1000);
}

// The text cut at every byte, and each byte replaced by a bracket or a
// quote: the parse ends with a tree or a message, never a crash.
TEST(VrmlHostile, CutAndBrokenTextIsRefusedOrRead)
{
    // Each feature is tested once in a single file: DEF/USE, an MF colour, an enum, a bitmask, a
    // self-described node, a comment, an image with escaped quotes, an MF long and a matrix.
    const std::string text =
        "#VRML V1.0 ascii\nSeparator { DEF M Material { diffuseColor [ 1 0 0, 0 1 0 ] }\n"
        "MaterialBinding { value PER_FACE } Cone { parts ( SIDES | BOTTOM ) }\n"
        "Ball { fields [ SFFloat r, MFString isA ] r 2 isA \"Sphere\" } # note\n"
        "Texture2 { image 1 1 2 0x1234 filename \"t \\\"x\\\".gif\" } USE M\n"
        "IndexedFaceSet { coordIndex [ 0, 1, 2, -1 ] } MatrixTransform { matrix "
        "1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1 } }\n";
    // The intact text must give a tree with no diagnostics, so any message in the loops below
    // comes from the damage alone.
    Parsed whole = parse(text);
    ASSERT_TRUE(whole.top);
    EXPECT_EQ(diagnostics(whole.out), "");
    // Each prefix stops at least two bytes short of the end, so the final closing brace is always
    // missing. Every cut must therefore either fail or print something.
    for (size_t cut = 0; cut + 1 < text.size(); cut++) {
        Parsed parsed = parse(text.substr(0, cut));
        EXPECT_TRUE(parsed.top == nullptr || !diagnostics(parsed.out).empty())
            << "cut at " << cut;
    }
    // Each byte is replaced in turn by each of seven characters, including an embedded NUL. Only a
    // normal return is checked, not the result.
    for (size_t at = 0; at < text.size(); at++)
        for (char c : {'{', '}', '[', ']', '"', '#', '\0'}) {
            std::string broken = text;
            broken[at] = c;
            parse(broken);
        }
}
