// RenderMan RIB writer: the file read back by a small interpreter of the
// commands it writes (transform and attribute blocks, polygons), so that
// positions, normals and attributes are checked where RenderMan would put
// them; the text of a small scene; preferences; failed saves; the registry.
#include "file_size_limit.h"
#include "formats/formats.h"
#include "import_fixture.h"
#include "app/command_table.h"
#include "formats/format_table.h"
#include "model/object_class.h"
#include "model/prefs_values.h"
#include "model/texture.h"
#include "model/world.h"
#include "support/gtest_helpers.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

// ---- a reader of the written commands ----

// Row-vector matrices as RenderMan composes them: p' = [p 1] M.
using Matrix4 = std::array<double, 16>;

// Row-major 4×4 identity: the starting transform of every block state and the base that Translate
// fills in.
Matrix4 identity4()
{
    return {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
}

// Row-major product a·b. With row vectors, p·(a·b) applies a first and then b, so product(t, ctm)
// puts a new transform in front of everything already in effect.
Matrix4 product(const Matrix4 &a, const Matrix4 &b)
{
    Matrix4 out{};
    for (int i = 0; i < 4; i++)
        for (int j = 0; j < 4; j++)
            for (int k = 0; k < 4; k++)
                out[i * 4 + j] += a[i * 4 + k] * b[k * 4 + j];
    return out;
}

// Multiplies the row vector [p w] by m and keeps the first three columns, with no divide by the
// fourth. w = 1 takes in the translation row (12 to 14), as a position needs; w = 0 leaves it out,
// as a normal needs.
point3_t apply(const Matrix4 &m, point3_t p, double w)
{
    double out[3];
    for (int j = 0; j < 3; j++)
        out[j] = p.x * m[j] + p.y * m[4 + j] + p.z * m[8 + j] + w * m[12 + j];
    return {(float)out[0], (float)out[1], (float)out[2]};
}

// The attribute state a polygon inherits. color and surface hold the rest of the Color or Surface
// line after the command word. Each ReverseOrientation flips reversed, so two in the same state
// cancel out.
struct Attributes {
    std::string color, surface;
    bool reversed = false;
};

// One Polygon line, read back.
struct RibPolygon {
    std::string object;          // the innermost "# Object" block's name
    std::vector<point3_t> P, N;  // as written
    std::vector<point3_t> world_P, world_N; // through the blocks' transforms
    int st = 0;                  // numbers in the "st" list
    Attributes attributes;
};

// What interpret found. commands counts every line's first word, unknown ones too, and all comment
// lines count under "#". An empty problems list means every block was closed in order.
struct RibFile {
    std::vector<RibPolygon> polygons;
    std::map<std::string, int> commands; // first word of each line: count
    std::vector<std::string> problems;   // nesting faults
    // Polygons in file order whose innermost "# Object" block has this name. Polygons outside any
    // such block carry the name "".
    std::vector<RibPolygon> of(const std::string &object) const
    {
        std::vector<RibPolygon> found;
        for (const RibPolygon &polygon : polygons)
            if (polygon.object == object)
                found.push_back(polygon);
        return found;
    }
};

// Reads numbers three at a time. It stops at the first non-number, and a last group of one or two
// numbers is dropped. An empty list gives no points.
std::vector<point3_t> triples(const std::string &list)
{
    std::istringstream in(list);
    std::vector<point3_t> points;
    point3_t p;
    while (in >> p.x >> p.y >> p.z)
        points.push_back(p);
    return points;
}

// The text between "<name>" [ and the next ].
std::string bracketed(const std::string &line, const std::string &name)
{
    // Returns "" when the line has no such list, so the callers then read no points and no st
    // numbers.
    const size_t at = line.find("\"" + name + "\" [");
    if (at == std::string::npos)
        return "";
    const size_t open = line.find('[', at), close = line.find(']', open);
    return line.substr(open + 1, close - open - 1);
}

// Replays the file line by line. A stack of states follows the Transform and Attribute blocks, and
// a stack of names follows the "# Object" comments. Each Polygon gets the state in effect at its
// line.
RibFile interpret(const std::string &text)
{
    RibFile rib;
    // attribute_block records which Begin opened the state, so an End of the other kind is
    // reported rather than matched.
    struct State {
        Matrix4 ctm = identity4();
        Attributes attributes;
        bool attribute_block = false;
    };
    // The outermost state is never popped, because the check on End needs at least two entries.
    std::vector<State> stack(1);
    std::vector<std::string> names;
    for (const std::string &line : lines_of(text)) {
        // Taken again on each line, since push_back and pop_back invalidate references into the
        // stack. After a push the loop goes straight to the next line.
        State &now = stack.back();
        std::istringstream in(line);
        std::string word;
        in >> word;
        if (word.empty())
            continue;
        rib.commands[word]++;
        // Tested before the plain "# Object " prefix, which also matches end lines. 13 is the
        // length of "# Object End ", so "# Object End body" yields "body".
        if (line.rfind("# Object End ", 0) == 0) {
            if (names.empty() || names.back() != line.substr(13))
                rib.problems.push_back("unmatched " + line);
            else
                names.pop_back();
        } else if (line.rfind("# Object ", 0) == 0) {
            // 9 is the length of "# Object ".
            names.push_back(line.substr(9));
        } else if (word == "WorldBegin") {
            // Starts world coordinates afresh, so the camera transforms written before WorldBegin
            // do not reach the polygons.
            now.ctm = identity4();
        } else if (word == "TransformBegin" || word == "AttributeBegin") {
            // The inner state starts as a copy of the outer one, so nested blocks inherit its
            // transform and attributes.
            State inner = now;
            inner.attribute_block = word == "AttributeBegin";
            stack.push_back(inner);
        } else if (word == "TransformEnd" || word == "AttributeEnd") {
            // An End with no open block, or of the wrong kind, is recorded and otherwise ignored,
            // leaving the stack as it was.
            if (stack.size() < 2 || now.attribute_block != (word == "AttributeEnd")) {
                rib.problems.push_back("unmatched " + word);
                continue;
            }
            // TransformEnd restores the transform only.
            const Attributes kept = now.attributes;
            // AttributeEnd restores both transform and attributes. TransformEnd copies the inner
            // attributes back out to the outer state.
            stack.pop_back();
            if (word == "TransformEnd")
                stack.back().attributes = kept;
        } else if (word == "Translate") {
            // The translation goes in the bottom row, as row vectors need.
            Matrix4 t = identity4();
            in >> t[12] >> t[13] >> t[14];
            // New transforms act on object coordinates before the current ones. For example, with
            // ctm translating by (1, 2, 3), "Translate 0 0 1" maps (0, 0, 0) to (0, 0, 1) and then
            // to (1, 2, 4).
            now.ctm = product(t, now.ctm);
        } else if (word == "ConcatTransform") {
            // The first token read is the opening bracket. Then come sixteen numbers, row by row.
            Matrix4 m;
            std::string bracket;
            in >> bracket;
            for (double &value : m)
                in >> value;
            now.ctm = product(m, now.ctm);
        } else if (word == "ReverseOrientation") {
            now.attributes.reversed = !now.attributes.reversed;
        } else if (word == "Color") {
            // 6 and 8 are the lengths of "Color " and "Surface ".
            now.attributes.color = line.substr(6);
        } else if (word == "Surface") {
            now.attributes.surface = line.substr(8);
        } else if (word == "Polygon") {
            RibPolygon polygon;
            polygon.object = names.empty() ? "" : names.back();
            polygon.P = triples(bracketed(line, "P"));
            polygon.N = triples(bracketed(line, "N"));
            // Only counted: a textured polygon should have two numbers per corner.
            std::istringstream st(bracketed(line, "st"));
            for (float value; st >> value;)
                polygon.st++;
            for (const point3_t &p : polygon.P)
                polygon.world_P.push_back(apply(now.ctm, p, 1));
            for (const point3_t &n : polygon.N)
                polygon.world_N.push_back(apply(now.ctm, n, 0));
            polygon.attributes = now.attributes;
            rib.polygons.push_back(polygon);
        }
    }
    // Any block or "# Object" left open, or unequal WorldBegin and WorldEnd counts, is a nesting
    // fault.
    if (stack.size() != 1 || !names.empty())
        rib.problems.push_back("blocks left open at the end");
    if (rib.commands["WorldBegin"] != rib.commands["WorldEnd"])
        rib.problems.push_back("WorldBegin and WorldEnd differ");
    return rib;
}

// The writer's frame has x negated, so expected world positions and normals are compared through
// this.
point3_t mirrored(point3_t p)
{
    return {-p.x, p.y, p.z};
}

// Its direction gives a polygon's winding for the test against the written normals.
point3_t cross(point3_t a, point3_t b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

point3_t minus(point3_t a, point3_t b)
{
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}

float dot(point3_t a, point3_t b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

// Absolute tolerance of 1e-4 on each component.
void expect_near(point3_t got, point3_t want, const std::string &what)
{
    EXPECT_NEAR(got.x, want.x, 1e-4) << what;
    EXPECT_NEAR(got.y, want.y, 1e-4) << what;
    EXPECT_NEAR(got.z, want.z, 1e-4) << what;
}

// ---- the scene ----

// A rotation about a unit axis by degrees, as the model stores it (column
// by column).
std::array<float, 9> rotation(point3_t axis, float degrees)
{
    // The axis-angle rotation matrix, written as rows and then stored column by column. Example: z
    // by 90° has rows {0,-1,0}, {1,0,0}, {0,0,1} and is stored as {0,1,0, -1,0,0, 0,0,1}.
    const float a = degrees * (float)M_PI / 180, c = std::cos(a), s = std::sin(a), t = 1 - c;
    const float x = axis.x, y = axis.y, z = axis.z;
    const float rows[3][3] = {{t * x * x + c, t * x * y - s * z, t * x * z + s * y},
                              {t * x * y + s * z, t * y * y + c, t * y * z - s * x},
                              {t * x * z - s * y, t * y * z + s * x, t * z * z + c}};
    std::array<float, 9> m;
    for (int row = 0; row < 3; row++)
        for (int col = 0; col < 3; col++)
            m[col * 3 + row] = rows[row][col];
    return m;
}

// Product a·b of two column-major matrices. Applied to a column vector, b acts first, so body_rot
// below applies the z turn, then the x turn, then the group's.
std::array<float, 9> times(const std::array<float, 9> &a, const std::array<float, 9> &b)
{
    std::array<float, 9> out{};
    for (int row = 0; row < 3; row++)
        for (int col = 0; col < 3; col++)
            for (int k = 0; k < 3; k++)
                out[col * 3 + row] += a[k * 3 + row] * b[col * 3 + k];
    return out;
}

// Each test starts with the header, textures and headlight on, object data off, and fov 50. Tests
// change prefs from there.
class RibWrite : public ImportTest
{
  protected:
    void SetUp() override
    {
        ImportTest::SetUp();
        // Needed for the WorldBegin, WorldEnd and ambientlight lines that the counts expect.
        prefs.output_rib_header = 1;
        prefs.rib_textures = 1;
        prefs.rib_use_object_data = 0;
        prefs.headlight = 1;
        prefs.fov = 50;
    }

    // Writes the world; out_ gets stdout. Results: the file's text ("" when
    // the writer failed).
    std::string write()
    {
        path_ = dir_.path() + "/scene.rib";
        scan_lights();
        const int result = export_captured(write_renderman, path_, 0, world, &out_);
        // On failure the text is "". interpret reads that as no polygons and no problems, so
        // callers that need text assert it is not empty.
        return result ? read_file(path_) : "";
    }

    // group "group" (rotated, moved) > cube "body" (rotated again, its
    // surfaces of materials 2 2 5 5 2 2, one smooth); light "lamp" > triangle
    // "bulb"; "wire": a line, a closed line, one- and two-corner polygons,
    // one of no corners; textured "sheet"; "penta", a pentagon; "plain", a
    // quad of material 3 at rest.
    void build_fixed_scene()
    {
        VorlObject *group = fixture::add_to_world(fixture::group("group"));
        const auto group_rot = rotation({0, 1, 0}, 40);
        fixture::place(group, group_rot.data(), {1, 2, 3});

        VorlObject *body = fixture::add(group, fixture::cube("body"));
        // The body gets a rotation of its own composed after the group's 40° about y.
        const auto body_rot =
            times(group_rot, times(rotation({1, 0, 0}, 25), rotation({0, 0, 1}, 30)));
        fixture::place(body, body_rot.data(), {-2, 0.5f, 4});
        // One material per surface, in surfaces_of order. The Color count expects only changes
        // between neighbours, 2 5 2, to be written.
        const int materials[] = {2, 2, 5, 5, 2, 2};
        int k = 0;
        for (Surface *surface : surfaces_of(body))
            surface_set_col(surface, materials[k++]);
        // The fourth surface is smooth, so its per-corner normals are the ones checked against the
        // written N.
        surfaces_of(body)[3]->smooth = 1;
        body->calc_all_normals_force();

        VorlObject *lamp = fixture::add_to_world(fixture::light("lamp", {1, 2, 3}));
        VorlObject *bulb = fixture::add(lamp, fixture::triangle("bulb"));
        const auto bulb_rot = rotation({0, 0, 1}, 90);
        fixture::place(bulb, bulb_rot.data(), {0, -1, 2});
        bulb->calc_all_normals_force();

        VorlObject *wire = fixture::add_to_world(fixture::mesh(
            "wire", {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {}));
        // None of the wire's five surfaces becomes a Polygon. The counts and messages below check
        // each one is left out.
        add_surface(wire, {0, 1, 2}, SURFACE_LINE, 1);
        add_surface(wire, {0, 1, 2, 3}, SURFACE_CLOSEDLINE, 1);
        add_surface(wire, {0}, SURFACE_POLYGON, 1);
        add_surface(wire, {0, 1}, SURFACE_POLYGON, 1);
        add_surface(wire, {}, SURFACE_POLYGON, 1);

        VorlObject *sheet = fixture::build_scene("uv_sheet");
        // The failed-save test later finds wood.png among the test directory's entries.
        texture(sheet, "wood.png");

        fixture::add_to_world(fixture::mesh(
            "penta", {{0, 0, 0}, {2, 0, 0}, {3, 1, 0}, {1, 2, 0}, {-1, 1, 0}}, {{0, 1, 2, 3, 4}}));
        VorlObject *plain = fixture::add_to_world(
            fixture::mesh("plain", {{1, 2, 3}, {2, 2, 3}, {2, 3, 3}, {1, 3, 3}}, {{0, 1, 2, 3}}));
        // The single quad's material is 3.
        surface_set_col(surfaces_of(plain)[0], 3);
        for (VorlObject *object : {sheet, fixture::find("penta"), plain})
            object->calc_all_normals_force();
    }

    std::string path_;
};

// ---- tests ----

TEST_F(RibWrite, FixedSceneHasTheBlocksCountsAndMessages)
{
    build_fixed_scene();
    const RibFile rib = interpret(write());
    // Every block is closed and in order.
    EXPECT_EQ(rib.problems, std::vector<std::string>{});

    const struct {
        const char *command;
        int count;
    } kCounts[] = {
        {"WorldBegin", 1},     {"WorldEnd", 1},
        // group, body, bulb, wire, sheet, penta, plain: the lamp has none.
        {"TransformBegin", 7}, {"AttributeBegin", 7}, {"ReverseOrientation", 6},
        // 6 quads of body, bulb, 2 of sheet, 3 triangles of penta, plain.
        {"Polygon", 13},
        // body 2 5 2, bulb, sheet, penta, plain: never for the wire.
        {"Color", 7},          {"Surface", 1},
        {"LightSource", 3},
    };
    // rib is const, so count() and at() are used; operator[] would need to insert.
    for (const auto &c : kCounts)
        EXPECT_EQ(rib.commands.count(c.command) ? rib.commands.at(c.command) : 0, c.count)
            << c.command;

    // The one point light is the lamp, with x negated from (1, 2, 3). The other two LightSource
    // lines are the ambient light and the headlight's distant light, which the preferences test
    // turns off one by one.
    const std::vector<std::string> lights = lines_starting(read_file(path_), "LightSource \"point");
    ASSERT_EQ(lights.size(), 1u);
    EXPECT_EQ(lights[0], "LightSource \"pointlight\" 2 \"from\" [ -1 2 3 ] \"intensity\" 1.0  "
                         "\"lightcolor\" [ 1 1 1 ]");

    for (const char *line : {"ignoring line", "ignoring surface with one vertex",
                             "ignoring polygon with two vertices",
                             "poly with 5 vertices triangulated"})
        EXPECT_TRUE(said(line)) << line;
    // Two line messages: one for the open line and one for the closed line.
    EXPECT_EQ(lines_starting(out_, "ignoring line").size(), 2u);
    EXPECT_EQ(lines_starting(out_, "has_textures 1").size(), 1u);

    // Corner counts per object: quads whole, the pentagon as triangles.
    const std::map<std::string, std::vector<size_t>> kCorners = {
        {"body", {4, 4, 4, 4, 4, 4}}, {"bulb", {3}},   {"sheet", {4, 4}},
        {"penta", {3, 3, 3}},         {"plain", {4}}, {"wire", {}}};
    // of() keeps file order, so each object's corner counts line up with its surfaces.
    for (const auto &[name, counts] : kCorners) {
        std::vector<size_t> got;
        for (const RibPolygon &polygon : rib.of(name))
            got.push_back(polygon.P.size());
        EXPECT_EQ(got, counts) << name;
    }

    // The texture and its coordinates stay with the textured object, and
    // every polygon is drawn with the winding reversed once.
    for (const RibPolygon &polygon : rib.polygons) {
        // Only the sheet carries a Surface and st lists. Every polygon has one net reversal and
        // some colour.
        const bool textured = polygon.object == "sheet";
        EXPECT_EQ(polygon.attributes.surface.empty(), !textured) << polygon.object;
        EXPECT_EQ(polygon.st, textured ? 2 * (int)polygon.P.size() : 0) << polygon.object;
        EXPECT_TRUE(polygon.attributes.reversed) << polygon.object;
        EXPECT_FALSE(polygon.attributes.color.empty()) << polygon.object;
    }
    EXPECT_NE(rib.of("sheet").at(0).attributes.surface.find("wood.png\""), std::string::npos);
}

// The blocks' transforms applied to the written positions and normals give
// the scene with x negated, for rotated objects inside rotated groups and
// for a light's child as well.
TEST_F(RibWrite, ComposedBlocksPlaceEveryCornerAtItsMirroredWorldPosition)
{
    // Surfaces and written polygons are paired by index, which needs the writer to keep each
    // object's surface order.
    build_fixed_scene();
    const RibFile rib = interpret(write());
    for (const char *name : {"body", "bulb", "sheet", "plain"}) {
        VorlObject *object = fixture::find(name);
        const std::vector<Surface *> surfaces = surfaces_of(object);
        const std::vector<RibPolygon> polygons = rib.of(name);
        ASSERT_EQ(polygons.size(), surfaces.size()) << name;
        for (size_t i = 0; i < surfaces.size(); i++) {
            const std::vector<svertex_t *> corners = corners_of(surfaces[i]);
            ASSERT_EQ(polygons[i].world_P.size(), corners.size());
            ASSERT_EQ(polygons[i].world_N.size(), corners.size());
            for (size_t k = 0; k < corners.size(); k++) {
                const std::string what = std::string(name) + " surface " + std::to_string(i) +
                                         " corner " + std::to_string(k);
                expect_near(polygons[i].world_P[k], mirrored(corners[k]->vertex->position),
                            what);
                // Smooth surfaces are written with per-corner normals, flat ones with the surface
                // normal at every corner.
                const point3_t &normal =
                    surfaces[i]->smooth ? corners[k]->normal : surfaces[i]->normal;
                expect_near(polygons[i].world_N[k], mirrored(normal), what + " normal");
            }
        }
    }
}

// Mirrored positions wind the other way round their normal; the written
// normals keep that one relation in every object's frame, rotated or not.
TEST_F(RibWrite, WrittenNormalsAgreeWithTheWrittenWinding)
{
    build_fixed_scene();
    const RibFile rib = interpret(write());
    ASSERT_FALSE(rib.polygons.empty());
    // Written polygons all have at least three corners, so P[2] exists. The check uses the first
    // three corners only.
    for (const RibPolygon &polygon : rib.polygons) {
        const point3_t winding = cross(minus(polygon.P[1], polygon.P[0]),
                                       minus(polygon.P[2], polygon.P[0]));
        for (const point3_t &normal : polygon.N)
            EXPECT_LT(dot(normal, winding), -1e-3) << polygon.object;
    }
}

// Every digit of a small scene, header and defaults included: a vertex at
// (1, 2, 3) in an object without parent or rotation is written "-1 2 3  ".
TEST_F(RibWrite, SmallSceneMatchesTheGoldenFile)
{
    VorlObject *plain = fixture::add_to_world(
        fixture::mesh("plain", {{1, 2, 3}, {2, 2, 3}, {2, 3, 3}, {1, 3, 3}}, {{0, 1, 2, 3}}));
    surface_set_col(surfaces_of(plain)[0], 3);
    plain->calc_all_normals_force();
    fixture::add_to_world(fixture::light("lamp", {0.5f, -1, 2}));
    const std::string text = write();
    // The first line holds the program version and is checked apart, so the golden file stays the
    // same across versions.
    const std::string first = "# RenderMan RIB file generated by " +
                              std::string(get_version_string()) + "\n";
    ASSERT_EQ(text.substr(0, first.size()), first);
    EXPECT_EQ(text.substr(first.size()),
              read_file(VORL_FIXTURES_DIR "/formats/rib/plain.rib"));
    // The messages are checked exactly as printed, including the missing line ends after
    // "default".
    EXPECT_EQ(out_, "no 3d window is available to get a size from\n"
                    "no camera found (probably no 3d view available) - camera location is "
                    "defaultrib_textures 1\nhas_textures 0\nwritten file " +
                        path_ + "\n");
}

TEST_F(RibWrite, PreferencesChooseTheOptionalParts)
{
    struct Case {
        const char *name;
        // Changes one preference from SetUp's values.
        std::function<void()> set;
        std::vector<std::string> present, absent;
    };
    const std::vector<Case> cases = {
        {"no header", [] { prefs.output_rib_header = 0; }, {"\nLightSource \"pointlight\" 2"},
         {"WorldBegin", "WorldEnd", "Format", "Projection", "ambientlight"}},
        {"no headlight", [] { prefs.headlight = 0; }, {"ambientlight", "WorldBegin"},
         {"distantlight"}},
        {"fov 35", [] { prefs.fov = 35; }, {"Projection \"perspective\" \"fov\" 35\n"}, {}},
        {"no textures", [] { prefs.rib_textures = 0; }, {"Polygon"}, {"Surface", "\"st\""}},
        {"object data", [] { prefs.rib_use_object_data = 1; },
         {"ReverseOrientation\nSurface \"paintedplastic\" \"Kd\" 1.0 \"texturename\" \"",
          "wood.png\"\nDisplacement \"bumpy\"\nColor"},
         {}},
        {"no object data", [] {}, {}, {"bumpy"}},
    };
    build_fixed_scene();
    VorlObject *sheet = fixture::find("sheet");
    // Set once for all cases. Only "object data" turns its use on, and "no object data" checks
    // that it then stays out.
    sheet->data = strdup("Displacement \"bumpy\"");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // prefs is restored before any assertion can end the test, so a failing case does not
        // leave its preference set for the next.
        const VorlPrefs before = prefs;
        c.set();
        const std::string text = write();
        prefs = before;
        ASSERT_FALSE(text.empty()) << out_;
        for (const std::string &part : c.present)
            EXPECT_NE(text.find(part), std::string::npos) << part;
        for (const std::string &part : c.absent)
            EXPECT_EQ(text.find(part), std::string::npos) << part;
        // Each variant must still be well nested.
        EXPECT_EQ(interpret(text).problems, std::vector<std::string>{});
    }
}

TEST_F(RibWrite, DeepTreesAreWrittenWithoutRecursion)
{
    // A chain of 50000 groups below the triangle. interpret itself uses no recursion, so every
    // level is checked.
    const int kDepth = 50000;
    VorlObject *parent = fixture::add_to_world(fixture::triangle("top"));
    for (int i = 1; i < kDepth; i++)
        parent = fixture::add(parent, fixture::group("g"));
    const RibFile rib = interpret(write());
    EXPECT_EQ(rib.problems, std::vector<std::string>{});
    // One TransformBegin per object. ReverseOrientation only comes with the one object that has
    // polygons.
    EXPECT_EQ(rib.commands.at("TransformBegin"), kDepth);
    EXPECT_EQ(rib.commands.at("ReverseOrientation"), 1);
}

TEST_F(RibWrite, FailedWriteReturnsZeroAndKeepsTheOldFile)
{
    build_fixed_scene();
    // The export is called directly here, not through write(), so the lights are scanned once
    // first.
    scan_lights();
    const std::string old_path = file("old contents\n", "old.rib");
    for (const FailingSave &c : failing_saves(dir_.path(), old_path, ".rib")) {
        SCOPED_TRACE(c.name);
        // In a message box, which headless prints with a line end of its own.
        const std::string message = c.created ? "can't write file " + c.path + "\n\n"
                                              : "can't open file for writing: " + c.path + "\n\n";
        std::string out;
        EXPECT_EQ(export_captured(write_renderman, c.path, c.limit, world, &out), 0);
        // Only the tail of the output is compared, since earlier lines come before the failure.
        EXPECT_EQ(out.substr(out.size() - std::min(out.size(), message.size())), message);
        EXPECT_EQ(out.find("written file"), std::string::npos);
    }
    EXPECT_EQ(read_file(old_path), "old contents\n");
    // No partial or temporary file is left behind, only the old file and the texture image.
    EXPECT_EQ(directory_entries(dir_.path()), (std::vector<std::string>{"old.rib", "wood.png"}));
}

TEST_F(RibWrite, RegistryRowReachesTheWriter)
{
    vorl_register_internal_file_exporters();
    ASSERT_TRUE(
        exporter_row("RENDERMAN", ".rib", "Renderman", "internal, version 1.1, by Talbrook"));
    fixture::build_scene("cube");
    const std::string path = dir_.path() + "/cube.rib";
    EXPECT_EQ(write_through_registry("RENDERMAN", path), 1);
    // The cube's six faces come back as six polygons.
    EXPECT_EQ(interpret(read_file(path)).commands["Polygon"], 6);
}

} // namespace
