// DIVE, MASSIVE and DVS writers: the structure each writes of one fixed
// scene (nesting, counts, local or stored coordinates), small golden files,
// escaped strings, deep trees, failed saves and the registry rows.
#include "file_size_limit.h"
#include "formats/formats.h"
#include "import_fixture.h"
#include "formats/format_table.h"
#include "model/material.h"
#include "model/object.h"
#include "model/object_class.h"
#include "model/world.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

using Writer = int (*)(char *, VorlObject *);

const MaterialValues kGrey = {{0.5f, 0.5f, 0.5f}, {0.1f, 0.1f, 0.1f}, {0, 0, 0}, {0, 0, 0}, 0, 0};
const MaterialValues kGlass = {{0, 0.5f, 1}, {0, 0, 0}, {1, 1, 1}, {0.25f, 0, 0}, 64, 0.75f};
const MaterialValues kRust = {{0.75f, 0.25f, 0}, {0.2f, 0.1f, 0}, {0.5f, 0.5f, 0.5f}, {0, 0, 0}, 32, 0};
const MaterialValues kInk = {{0, 0, 0.25f}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, 128, 0};

// A quarter turn about z: (x, y, z) in the object's frame lies at (y, -x, z)
// from its origin.
const float kQuarterTurn[9] = {0, -1, 0, 1, 0, 0, 0, 0, 1};

size_t count_of(const std::string &text, const std::string &part)
{
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        count++;
    return count;
}

bool starts_with(const std::string &text, const std::string &prefix)
{
    return text.compare(0, prefix.size(), prefix) == 0;
}

// Whether every close matches an earlier open and none is left open.
bool balanced(const std::string &text, char open, char close)
{
    long depth = 0;
    for (char c : text) {
        depth += c == open ? 1 : c == close ? -1 : 0;
        if (depth < 0)
            return false;
    }
    return depth == 0;
}

// The text from the '{' at start to its matching '}'.
std::string braced(const std::string &text, size_t start)
{
    long depth = 0;
    for (size_t i = start; i < text.size(); i++) {
        depth += text[i] == '{' ? 1 : text[i] == '}' ? -1 : 0;
        if (depth == 0)
            return text.substr(start, i + 1 - start);
    }
    return "";
}

// The numbers after prefix on each line of text that starts with it.
std::vector<std::vector<double>> numbers_after(const std::string &text, const std::string &prefix)
{
    std::vector<std::vector<double>> rows;
    for (const std::string &line : lines_starting(text, prefix)) {
        std::vector<double> row;
        const char *at = line.c_str() + prefix.size();
        char *end;
        for (double value = strtod(at, &end); end != at; value = strtod(at, &end)) {
            row.push_back(value);
            at = end;
            while (*at == ',' || *at == ' ' || *at == '{' || *at == '}' || *at == 'n' ||
                   *at == 't')
                at++;
        }
        rows.push_back(row);
    }
    return rows;
}

bool near(double a, double b)
{
    return std::fabs(a - b) < 1e-5;
}

class SceneWrite : public ImportTest
{
  protected:
    // The fixed scene:
    //   light "lamp" at (1, 2, 3);
    //   group "rig" at (10, 0, 0) > cube "box" of material 2, turned a
    //     quarter about z and standing at (10, 1, 0);
    //   "wire" (textured, repeat 2 x 3): a closed and an open line of four
    //     corners over the unit square, materials 0 and 1;
    //   "sheet": a smooth textured quad of material 1, repeat 2 x 3, offset
    //     0.5 x 0.25, corner u, v = x / 4, y / 2, turned a quarter about z
    //     after its corner normals were set to (0, 0.6, 0.8);
    //   "pair": triangles of materials 3 and then 1.
    // Only the sheet is smooth.
    void build_scene()
    {
        set_palette({kGrey, kGlass, kRust, kInk});
        fixture::add_to_world(fixture::light("lamp", {1, 2, 3}));
        VorlObject *rig = fixture::add_to_world(fixture::group("rig"));
        rig->loc = {10, 0, 0};
        VorlObject *box = fixture::add(rig, fixture::cube("box"));
        for (Surface *surface : surfaces_of(box))
            surface_set_col(surface, 2);
        fixture::place(box, kQuarterTurn, {10, 1, 0});

        VorlObject *wire = fixture::add_to_world(square("wire"));
        add_surface(wire, {0, 1, 2, 3}, SURFACE_CLOSEDLINE, 0);
        add_surface(wire, {0, 1, 2, 3}, SURFACE_LINE, 1);
        set_uv(wire);
        textured(wire);

        VorlObject *sheet = fixture::add_to_world(square("sheet"));
        Surface *quad = add_surface(sheet, {0, 1, 2, 3}, SURFACE_POLYGON, 1);
        quad->smooth = 1;
        for (svertex_t *corner : corners_of(quad))
            corner->normal = {0, 0.6f, 0.8f};
        set_uv(sheet);
        textured(sheet);
        sheet->texture_offset_x = 0.5f;
        sheet->texture_offset_y = 0.25f;
        fixture::place(sheet, kQuarterTurn, {0, 0, 0});

        VorlObject *pair = fixture::add_to_world(square("pair"));
        add_surface(pair, {0, 1, 2}, SURFACE_POLYGON, 3);
        add_surface(pair, {0, 2, 3}, SURFACE_POLYGON, 1);
        for (VorlObject *flat : {box, wire, pair})
            for (Surface *surface : surfaces_of(flat))
                surface->smooth = 0;
    }

    // The unit square's corners 0 (0,0,0) 1 (1,0,0) 2 (1,1,0) 3 (0,1,0).
    static VorlObject *square(const char *name)
    {
        return fixture::mesh(name, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {});
    }
    static void set_uv(VorlObject *object)
    {
        for (Surface *surface : surfaces_of(object))
            for (svertex_t *corner : corners_of(surface)) {
                corner->u = corner->vertex->position.x / 4;
                corner->v = corner->vertex->position.y / 2;
            }
    }
    void textured(VorlObject *object)
    {
        set_blank_texture(object, dir_.path() + "/wood.png");
        object->texture_repeat_x = 2;
        object->texture_repeat_y = 3;
    }

    // Writes the world into name in the test's directory; out_ gets
    // stdout. Results: the file's text ("" when the writer failed).
    std::string write(Writer writer, const std::string &name)
    {
        path_ = dir_.path() + "/" + name;
        scan_lights();
        const int result = export_captured(writer, path_, 0, world, &out_);
        return result ? read_file(path_) : "";
    }

    std::string path_;
};

// The DIVE block of the object of that name, "" when there is none.
std::string dive_block(const std::string &text, const std::string &name)
{
    const size_t at = text.find("    name \"" + name + "\"\n");
    if (at == std::string::npos)
        return "";
    return braced(text, text.rfind("object\n{\n", at) + strlen("object\n"));
}

TEST_F(SceneWrite, DiveNestsObjectsViewsAndLinesInTheirFrames)
{
    build_scene();
    const std::string text = write(write_dive, "scene.vr");
    ASSERT_FALSE(text.empty()) << out_;
    EXPECT_EQ(out_, "written file " + path_ + "\n");
    EXPECT_TRUE(balanced(text, '{', '}'));
    EXPECT_EQ(text.substr(0, text.find("*/")),
              std::string("/* Dive file generated by ") + get_version_string());
    // The light comes first, as a light object of its own and nothing else.
    EXPECT_EQ(text.substr(text.find("*/")),
              "*/\n#include \"dive.vh\"\n\n\nobject\n{\ntranslation v 1 2 3\n"
              "light\n  {\n  PLIGHT\n  color 1 1 1\n  }\n}\n\n"
              "object\n{\n    name \"rig\"\n" +
                  text.substr(text.find("    translation v 10 0 0\n")));
    EXPECT_EQ(count_of(text, "lamp"), 0u);
    EXPECT_EQ(count_of(text, "object\n{\n"), 6u);

    const struct {
        const char *name;
        const char *head; // frame, flags and material lines, in order
        std::vector<std::string> polygon_views; // "N_M_POLY" lines, in order
        std::vector<int> line_counts;           // "N_LINE" counts, in order
        std::vector<std::string> indices;       // "material_index" values, in order
    } kObjects[] = {
        {"rig",
         "    translation v 10 0 0\n    rotation v 1 0 0  v 0 1 0  v 0 0 1\n"
         "    nobackface on\n    gouraud off\n}",
         {}, {}, {}},
        // Local to the group: the group's origin is subtracted.
        {"box",
         "    translation v 0 1 0\n    rotation v 0 -1 0  v 1 0 0  v 0 0 1\n"
         "    nobackface on\n    gouraud off\n"
         "    material { ambient 0.2 0.1 0  diffuse 0.75 0.25 0  emission 0 0 0  "
         "specular 0.5 0.5 0.5  spec_power 0.25 }\n",
         {"N_M_POLY 6 24 (0)"}, {}, {"0"}},
        // A closed line repeats its first corner.
        {"wire",
         "    translation v 0 0 0\n    rotation v 1 0 0  v 0 1 0  v 0 0 1\n    nobackface on\n"
         "    texture \"" ,
         {}, {5, 4}, {"0", "1"}},
        {"sheet", "", {"N_M_POLY 1 4 (0+T_PER_VERTEX+N_PER_VERTEX)"}, {}, {"0"}},
        // Materials in order of first use: 3, then 1.
        {"pair",
         "    nobackface on\n    gouraud off\n"
         "    material { ambient 0 0 0  diffuse 0 0 0.25  emission 0 0 0  specular 0 0 0  "
         "spec_power 1 }\n"
         "    material { ambient 0 0 0  diffuse 0 0.5 1  emission 0.25 0 0  specular 1 1 1  "
         "spec_power 0.5 transparency 0.750000 }\n",
         {"N_M_POLY 1 3 (0)", "N_M_POLY 1 3 (0)"}, {}, {"0", "1"}},
    };
    for (const auto &object : kObjects) {
        SCOPED_TRACE(object.name);
        const std::string block = dive_block(text, object.name);
        ASSERT_FALSE(block.empty());
        // Nested blocks belong to their own rows.
        std::string own = block;
        const size_t subs = own.find("subs object");
        if (subs != std::string::npos)
            own.erase(subs, strlen("subs object\n") + braced(own, own.find('{', subs)).size() + 1);
        EXPECT_NE(own.find(object.head), std::string::npos) << own;
        std::vector<std::string> views;
        for (const std::string &line : lines_starting(own, "        N_M_POLY "))
            views.push_back(line.substr(8));
        EXPECT_EQ(views, object.polygon_views);
        std::vector<int> counts;
        for (const std::string &line : lines_starting(own, "        N_LINE "))
            counts.push_back(atoi(line.c_str() + 15));
        EXPECT_EQ(counts, object.line_counts);
        std::vector<std::string> indices;
        for (const std::string &line : lines_starting(own, "        material_index "))
            indices.push_back(line.substr(23));
        EXPECT_EQ(indices, object.indices);
        // Each view holds exactly the corners its counts announce.
        size_t corners = 0;
        for (const std::string &view : views)
            corners += (size_t)atoi(view.c_str() + view.find(' ', 9) + 1);
        for (int count : counts)
            corners += (size_t)count;
        EXPECT_EQ(lines_starting(own, "        v ").size(), corners);
    }

    const std::string rig = dive_block(text, "rig");
    EXPECT_NE(rig.find("    gouraud off\nsubs object\n{\n    name \"box\""), std::string::npos);
    // The box's corners in its own frame: the unit cube's.
    for (const std::vector<double> &v : numbers_after(dive_block(text, "box"), "        v ")) {
        ASSERT_EQ(v.size(), 3u);
        for (double c : v)
            EXPECT_TRUE(near(c, 0) || near(c, 1)) << c;
    }
    // Smooth and textured: the corner's normal in the object's frame (where
    // its corners are), then u, v through repeat and offset. Lines: u, v
    // through repeat only.
    const std::string sheet = dive_block(text, "sheet");
    EXPECT_NE(sheet.find("    gouraud on\n"), std::string::npos);
    EXPECT_NE(sheet.find("\n        N_POLY 4\n        v 0 0 0  n -0.6 0 0.8  t 0.5 0.25\n"
                         "        v 1 0 0  n -0.6 0 0.8  t 1 0.25\n"
                         "        v 1 1 0  n -0.6 0 0.8  t 1 1.75\n"
                         "        v 0 1 0  n -0.6 0 0.8  t 0.5 1.75\n        }\n"),
              std::string::npos);
    EXPECT_NE(text.find("\n\n        N_LINE 5\n"
                        "        v 0 0 0  t 0 0\n\n        v 1 0 0  t 0.5 0\n\n"
                        "        v 1 1 0  t 0.5 1.5\n\n        v 0 1 0  t 0 1.5\n\n"
                        "        v 0 0 0  t 0 0\n    }\n"),
              std::string::npos);
}

// A light has no block: its children take its place, nested where it is
// and placed in the frame of the block around it.
TEST_F(SceneWrite, DiveWritesLightsChildrenInItsPlace)
{
    set_palette({kGrey, kGlass});
    const float identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    VorlObject *rig = fixture::add_to_world(fixture::group("rig"));
    rig->loc = {10, 0, 0};
    VorlObject *spot = fixture::add(rig, fixture::light("spot", {5, 5, 5}));
    fixture::place(fixture::add(spot, fixture::triangle("shade")), kQuarterTurn, {10, 3, 0});
    VorlObject *lamp = fixture::add_to_world(fixture::light("lamp", {0, 0, 9}));
    fixture::place(fixture::add(lamp, fixture::triangle("top")), identity, {1, 0, 0});

    const std::string text = write(write_dive, "lights.vr");
    ASSERT_FALSE(text.empty()) << out_;
    EXPECT_TRUE(balanced(text, '{', '}'));
    EXPECT_EQ(count_of(text, "\n  PLIGHT\n"), 2u);
    EXPECT_EQ(count_of(text, "spot"), 0u);
    EXPECT_EQ(count_of(text, "lamp"), 0u);
    EXPECT_NE(dive_block(text, "rig").find("    gouraud off\nsubs object\n{\n    name \"shade\"\n"
                                           "    translation v 0 3 0\n"
                                           "    rotation v 0 -1 0  v 1 0 0  v 0 0 1\n"),
              std::string::npos);
    EXPECT_NE(text.find("}\nobject\n{\n    name \"top\"\n    translation v 1 0 0\n"),
              std::string::npos);
    EXPECT_EQ(count_of(text, "subs "), 1u);
}

// A shape's colour, then its corners.
struct Shape {
    std::string colour;
    std::vector<std::vector<double>> corners;
};

std::vector<Shape> massive_shapes(const std::string &text)
{
    std::vector<Shape> shapes;
    const std::string head = "{ { shape :\n                            { { \"";
    for (size_t at = text.find(head); at != std::string::npos; at = text.find(head, at + 1)) {
        Shape shape;
        const size_t colour = at + head.size();
        shape.colour = text.substr(colour, text.find('\\', colour) - colour);
        const size_t start = text.find("polygon:  {{ \n", at);
        const size_t end = text.find(" }}\n", start);
        shape.corners = numbers_after(text.substr(start, end - start) + "\n",
                                      "                                  {");
        shapes.push_back(shape);
    }
    return shapes;
}

TEST_F(SceneWrite, MassiveNestsBlocksAndShapesInLocalCoordinates)
{
    build_scene();
    const std::string text = write(write_massive, "scene.massive");
    ASSERT_FALSE(text.empty()) << out_;
    EXPECT_EQ(out_, "written Massive file " + path_ + "\n");
    EXPECT_TRUE(balanced(text, '{', '}'));
    // One block per top-level object, the light's included.
    EXPECT_EQ(count_of(text, "\n};\n"), 5u);
    EXPECT_EQ(text.substr(0, 2), "{\n");
    EXPECT_EQ(count_of(text, "            {\"\\0\" },\n"), 15u);
    EXPECT_EQ(count_of(text, "                { \"normal\\0\" },\n"), 5u);

    const std::vector<Shape> shapes = massive_shapes(text);
    ASSERT_EQ(shapes.size(), 11u);
    std::map<std::string, std::vector<size_t>> corners_by_colour;
    for (const Shape &shape : shapes) {
        corners_by_colour[shape.colour].push_back(shape.corners.size());
        for (const std::vector<double> &corner : shape.corners) {
            ASSERT_EQ(corner.size(), 3u);
            // Every object's corners in its own frame lie in the unit cube
            // (the box's world positions reach x = 10).
            for (double c : corner)
                EXPECT_TRUE(near(c, 0) || near(c, 1)) << shape.colour << " " << c;
        }
    }
    const std::map<std::string, std::vector<size_t>> kCorners = {
        {index_to_string(0), {4}},
        {index_to_string(1), {4, 4, 3}},
        {index_to_string(2), {4, 4, 4, 4, 4, 4}},
        {index_to_string(3), {3}},
    };
    EXPECT_EQ(corners_by_colour, kCorners);

    // The box nested in the group's body, its frame local to the group's;
    // the group's own frame after its block.
    EXPECT_NE(text.find("                { { 0.000000,1.000000,0.000000 }, "
                        "{ {0,-1,0},{1,0,0},{0,0,1} } }\n            }\n\n                    }\n"
                        "                },\n                0.2\n"),
              std::string::npos);
    EXPECT_NE(text.find("    },\n                { { 10.000000,0.000000,0.000000 }, "
                        "{ {1,0,0},{0,1,0},{0,0,1} } },\n    {\n    }\n\n};\n"),
              std::string::npos);
}

TEST_F(SceneWrite, DvsWritesPaletteAndStoredGeometryThatNamesIt)
{
    build_scene();
    const std::string base = dir_.path() + "/scene.dvs";
    std::string out;
    ASSERT_EQ(export_captured(write_dvs, base, 0, world, &out), 1) << out;
    EXPECT_EQ(out, "written material file " + base + ".vmf\nwritten geometry file " + base +
                       ".vgf\n");
    EXPECT_EQ(directory_entries(dir_.path()),
              (std::vector<std::string>{"scene.dvs.vgf", "scene.dvs.vmf", "wood.png"}));

    const std::string materials = read_file(base + ".vmf");
    EXPECT_TRUE(starts_with(materials,
                            "DIV-VIZ2\n\nHEADER\n(\n\tFILETYPE=MATERIAL\n)\n\n{\n}\n\n\tMATERIAL"));
    EXPECT_NE(materials.find("\tMATERIAL (NAME=\"VORLMAT1\")\n\t{\n"
                             "\t\tAMBIENT { 0, 0, 0 }\n\t\tDIFFUSE { 0, 0.5, 1 }\n"
                             "\t\tSPECULAR { 1, 1, 1, 64}\n\t\tEMISSIVE { 0.25, 0, 0 }\n"
                             "\t\tOPACITY { 0.25, 0.25, 0.25 }\n\t}\n\tMATERIAL (NAME=\"VORLMAT2\")"),
              std::string::npos);
    EXPECT_EQ(count_of(materials, "\tMATERIAL (NAME=\"VORLMAT"), 4u);
    EXPECT_EQ(materials.substr(materials.size() - 4), "\t}\n\n");

    const std::string text = read_file(base + ".vgf");
    EXPECT_TRUE(balanced(text, '{', '}'));
    EXPECT_TRUE(balanced(text, '(', ')'));
    EXPECT_TRUE(starts_with(text, "DIV-VIZ2\nHEADER\n(\tFILETYPE=GEOMETRY;\n\tUNIT=m;\n)\n{\n}\n"
                                  "OBJECT\n(\n)\n{\nGEOGROUP"));
    // One group per object and material, in tree order and order of use.
    std::vector<std::string> groups;
    for (const std::string &line : lines_starting(text, "\tF_MATERIAL=\"" + base + ":"))
        groups.push_back(line.substr(line.rfind(':') + 1));
    EXPECT_EQ(groups, (std::vector<std::string>{"VORLMAT2\";", "VORLMAT0\";", "VORLMAT1\";",
                                                "VORLMAT1\";", "VORLMAT3\";", "VORLMAT1\";"}));
    std::vector<std::string> names;
    for (const std::string &line : lines_starting(text, "\tNAME="))
        names.push_back(line.substr(6));
    EXPECT_EQ(names, (std::vector<std::string>{"box", "wire", "wire", "sheet", "pair", "pair"}));
    EXPECT_EQ(count_of(text, "\tVERTEX=NORMALS , 2D_TEXTURE ;\n\t)\n\t{\n"), 6u);
    EXPECT_EQ(count_of(text, "POLYGON\n\t{\n"), 9u);
    EXPECT_EQ(count_of(text, "LINE\n\t{\n"), 2u);

    // Positions as stored: the box's corners where the scene has them.
    std::set<std::vector<double>> box_written, box_stored;
    const std::string box = text.substr(0, text.find("\tNAME=wire"));
    for (const std::vector<double> &corner : numbers_after(box, "\t\t{ ")) {
        ASSERT_EQ(corner.size(), 8u);
        box_written.insert({corner[0], corner[1], corner[2]});
    }
    for (const point3_t &p : positions_of(fixture::find("box")))
        box_stored.insert({p.x, p.y, p.z});
    EXPECT_EQ(box_written, box_stored);
    // A closed line of four corners writes five, the first again; then the
    // open line its four. Stored u, v (no repeat).
    EXPECT_NE(text.find("LINE\n\t{\n\t\t{ 0, 0, 0,  0, 1, 0,  0, 0 }\n"
                        "\t\t{ 1, 0, 0,  0, 1, 0,  0.25, 0 }\n\t\t{ 1, 1, 0,  0, 1, 0,  0.25, 0.5 }\n"
                        "\t\t{ 0, 1, 0,  0, 1, 0,  0, 0.5 }\n\t\t{ 0, 0, 0,  0, 1, 0,  0, 0 }\n\t}\n"
                        "\t}\nGEOGROUP"),
              std::string::npos);
    EXPECT_EQ(text.substr(text.size() - 8), "\t}\n\t}\n}\n");
}

// ---- golden files ----

// A light, a triangle of material 1 at (1, 2, 3) and its child, a closed
// line of material 3 over a triangle, each in its own frame.
void build_small_scene()
{
    set_palette({kGrey, kGlass, kRust, kInk});
    fixture::add_to_world(fixture::light("lamp", {0, 0, 5}));
    const float identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    VorlObject *tri = fixture::add_to_world(fixture::triangle("tri"));
    for (Surface *surface : surfaces_of(tri))
        surface_set_col(surface, 1);
    fixture::place(tri, identity, {1, 2, 3});
    VorlObject *loop = fixture::add(tri, fixture::mesh("loop", {{0, 0, 0}, {2, 0, 0}, {0, 2, 0}}, {}));
    add_surface(loop, {0, 1, 2}, SURFACE_CLOSEDLINE, 3);
    fixture::place(loop, kQuarterTurn, {1, 2, 4});
}

// The fixture file with "@VERSION@" for the program's version text.
std::string golden(const std::string &name)
{
    std::string text = read_file(std::string(VORL_FIXTURES_DIR) + "/formats/dive/" + name);
    const std::string mark = "@VERSION@";
    const size_t at = text.find(mark);
    if (at != std::string::npos)
        text.replace(at, mark.size(), get_version_string());
    return text;
}

TEST_F(SceneWrite, SmallSceneMatchesTheGoldenFiles)
{
    build_small_scene();
    scan_lights();
    // Relative to the working directory, as the material names show the
    // path they were exported to.
    char *old_dir = getcwd(nullptr, 0);
    ASSERT_NE(old_dir, nullptr);
    ASSERT_EQ(chdir(dir_.path().c_str()), 0);
    std::string out;
    const int written = export_captured(write_dvs, "scene.dvs", 0, world, &out) +
                        export_captured(write_dive, "scene.vr", 0, world, &out) +
                        export_captured(write_massive, "scene.massive", 0, world, &out);
    ASSERT_EQ(chdir(old_dir), 0);
    free(old_dir);
    EXPECT_EQ(written, 3);
    for (const char *name : {"scene.vr", "scene.massive", "scene.dvs.vmf", "scene.dvs.vgf"}) {
        SCOPED_TRACE(name);
        const std::string expected = golden(name);
        ASSERT_FALSE(expected.empty());
        EXPECT_EQ(read_file(dir_.path() + "/" + name), expected);
    }
    EXPECT_NE(read_file(dir_.path() + "/scene.dvs.vgf").find("\"scene.dvs:VORLMAT3\";"),
              std::string::npos);
}

// ---- strings, deep trees ----

// Quotes, backslashes and line ends in names, URLs, texture names and the
// export path stay inside their quotes or on their line; an object's data
// text is the file's own text and is written as it is.
TEST_F(SceneWrite, HostileNamesStayInsideTheirQuotes)
{
    const char *kName = "a\"b\\c\nd%s\re";
    set_palette({kGrey, kGlass});
    VorlObject *odd = fixture::add_to_world(fixture::triangle(kName));
    object_set_url(odd, kName);
    vorl_object_set_data(odd, "    gouraud on");
    set_blank_texture(odd, dir_.path() + "/we\"ird.png");

    const std::string dive = write(write_dive, "odd.vr");
    EXPECT_NE(dive.find("    name \"a\\\"b\\\\c\\nd%s\\re\"\n"), std::string::npos) << dive;
    EXPECT_NE(dive.find("\ngateway \"a\\\"b\\\\c\\nd%s\\re\" v 0 0 0\n"), std::string::npos);
    EXPECT_NE(dive.find("/we\\\"ird.png\"\n"), std::string::npos);
    EXPECT_NE(dive.find("\n    gouraud on\n"), std::string::npos);
    // Every quote the writer opens it closes on the same line.
    for (const std::string &line : lines_of(dive)) {
        int quotes = 0;
        for (size_t i = 0; i < line.size(); i++) {
            if (line[i] == '\\')
                i++;
            else
                quotes += line[i] == '"';
        }
        EXPECT_EQ(quotes % 2, 0) << line;
    }

    const std::string base = dir_.path() + "/sc\"ene.dvs";
    std::string out;
    ASSERT_EQ(export_captured(write_dvs, base, 0, world, &out), 1) << out;
    const std::string text = read_file(base + ".vgf");
    EXPECT_NE(text.find("\n\tNAME=a\"b\\c d%s e\n"), std::string::npos);
    EXPECT_NE(text.find("\tF_MATERIAL=\"" + dir_.path() + "/sc\\\"ene.dvs:VORLMAT1\";\n"),
              std::string::npos);
}

TEST_F(SceneWrite, DeepObjectTreesAreWrittenWithoutRecursion)
{
    const int kDepth = 100000;
    set_palette({kGrey, kGlass});
    VorlObject *parent = fixture::add_to_world(fixture::triangle("top"));
    for (int i = 1; i < kDepth; i++)
        parent = fixture::add(parent, fixture::group("g"));
    fixture::add(parent, fixture::triangle("leaf"));
    for (Writer writer : {write_dive, write_massive}) {
        const std::string text = write(writer, "deep");
        ASSERT_FALSE(text.empty()) << out_;
        EXPECT_TRUE(balanced(text, '{', '}'));
    }
    EXPECT_EQ(count_of(read_file(path_), "{ { shape :"), 2u);
    const std::string base = dir_.path() + "/deep.dvs";
    std::string out;
    ASSERT_EQ(export_captured(write_dvs, base, 0, world, &out), 1);
    EXPECT_EQ(count_of(read_file(base + ".vgf"), "GEOGROUP"), 2u);
}

// ---- failures and the registry ----

TEST_F(SceneWrite, FailedSingleFileSaveReturnsZeroAndKeepsTheOldFile)
{
    build_scene();
    const std::string old_path = file("old contents\n", "old.vr");
    for (Writer writer : {write_dive, write_massive})
        for (const FailingSave &c : failing_saves(dir_.path(), old_path, ".vr")) {
            SCOPED_TRACE(c.name);
            // In a message box, which headless prints with a line end of its own.
            const std::string message = c.created
                                            ? "can't write file " + c.path + "\n\n"
                                            : "can't open file for writing: " + c.path + "\n\n";
            std::string out;
            EXPECT_EQ(export_captured(writer, c.path, c.limit, world, &out), 0);
            EXPECT_EQ(out, message);
        }
    EXPECT_EQ(read_file(old_path), "old contents\n");
    EXPECT_EQ(directory_entries(dir_.path()), (std::vector<std::string>{"old.vr", "wood.png"}));
}

// Neither DVS file replaces its old one unless both are written: a geometry
// file that cannot be made or written leaves the old material file too.
TEST_F(SceneWrite, FailedDvsSaveKeepsBothOldFiles)
{
    build_scene();
    const std::string base = dir_.path() + "/scene.dvs";
    const std::string missing = dir_.path() + "/missing/scene.dvs";
    file("old materials\n", "scene.dvs.vmf");
    file("old geometry\n", "scene.dvs.vgf");
    const struct {
        const char *name;
        std::string path;
        rlim_t limit;
        std::string message;
    } kCases[] = {
        {"material file cannot be made", missing, 0,
         "File error: can't open file '" + missing + ".vmf' writing palette\n\n"},
        // The material file (about 700 bytes) fits, the geometry does not.
        {"geometry file cut short", base, 1000,
         "File error: can't write file '" + base + ".vgf'\n\n"},
        {"material file cut short", base, 100,
         "File error: can't write file '" + base + ".vmf'\n\n"},
    };
    for (const auto &c : kCases) {
        SCOPED_TRACE(c.name);
        std::string out;
        EXPECT_EQ(export_captured(write_dvs, c.path, c.limit, world, &out), 0);
        EXPECT_EQ(out, c.message);
        EXPECT_EQ(read_file(base + ".vmf"), "old materials\n");
        EXPECT_EQ(read_file(base + ".vgf"), "old geometry\n");
        EXPECT_EQ(directory_entries(dir_.path()),
                  (std::vector<std::string>{"scene.dvs.vgf", "scene.dvs.vmf", "wood.png"}));
    }
    // A geometry file that cannot be made at all: its name is a directory.
    remove((base + ".vgf").c_str());
    ASSERT_EQ(mkdir((base + ".vgf").c_str(), 0700), 0);
    std::string out;
    EXPECT_EQ(export_captured(write_dvs, base, 0, world, &out), 0);
    EXPECT_EQ(out, "File error: can't open file '" + base + ".vgf' writing\n\n");
    EXPECT_EQ(read_file(base + ".vmf"), "old materials\n");
    EXPECT_EQ(directory_entries(dir_.path()),
              (std::vector<std::string>{"scene.dvs.vgf", "scene.dvs.vmf", "wood.png"}));
}

TEST_F(SceneWrite, RegistryRowsReachTheWriters)
{
    vorl_register_internal_file_exporters();
    const struct {
        const char *name, *suffix, *description, *info, *file, *first_line;
    } kRows[] = {
        {"DIVE", ".vr", "Dive", "internal, V1.1, by Talbrook", "s.vr", "/* Dive file generated by"},
        {"MASSIVE", ".massive", "Massive", "internal, version 1.1, by Talbrook", "s.massive", "{"},
        {"DVS", ".dvs", "DVS", "internal, Version 1.1, by Talbrook", "s.dvs.vgf", "DIV-VIZ2"},
    };
    fixture::build_scene("cube");
    for (const auto &row : kRows) {
        SCOPED_TRACE(row.name);
        ASSERT_TRUE(exporter_row(row.name, row.suffix, row.description, row.info));
        EXPECT_EQ(write_through_registry(row.name, dir_.path() + "/s" + row.suffix), 1);
        EXPECT_TRUE(starts_with(read_file(dir_.path() + "/" + row.file), row.first_line));
    }
}

} // namespace
