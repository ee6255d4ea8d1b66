// The LightWave importer: real object and scene files, objects and scenes
// built here, and malformed ones.
#include "formats/import_fixture.h"
#include "formats/format_table.h"
#include "formats/mutate_bytes.h"
#include "formats/mutate_chunks.h"
#include "model/hierarchy.h"
#include "model/material.h"
#include "model/object_class.h"
#include "model/vertex.h"
#include "model/world.h"
#include "shell/file_registry.h"
#include "support/file_mutations.h"
#include "support/files.h"
#include "support/fixtures.h"
#include "support/gtest_helpers.h"
#include "support/ui_sink.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <map>
#include <string>
#include <vector>

namespace {

const std::string kFixtures = VORL_FIXTURES_DIR "/formats/lightwave/";

// ---- building object files ----

std::string be16(int value)
{
    return {char((value >> 8) & 0xff), char(value & 0xff)};
}

std::string be32(uint32_t value)
{
    return be16(value >> 16) + be16(value & 0xffff);
}

std::string chunk(const char *id, const std::string &data)
{
    return id + be32(data.size()) + data;
}

std::string lwob(const std::string &chunks)
{
    return "FORM" + be32(4 + chunks.size()) + "LWOB" + chunks;
}

std::string pnts(const std::vector<point3_t> &points)
{
    std::string data;
    for (const point3_t &p : points)
        for (float value : {p.x, p.y, p.z}) {
            uint32_t bits;
            memcpy(&bits, &value, 4);
            data += be32(bits);
        }
    return chunk("PNTS", data);
}

std::string polygon(const std::vector<int> &indices, int surface)
{
    std::string data = be16(indices.size());
    for (int index : indices)
        data += be16(index);
    return data + be16(surface);
}

// A name with its end zero, padded to an even length.
std::string name(const std::string &text)
{
    std::string data = text + '\0';
    return data.size() % 2 ? data + '\0' : data;
}

std::string sub_chunk(const char *id, const std::string &data)
{
    return id + be16(data.size()) + data;
}

// The unit square in the XY plane, facing +z.
const std::vector<point3_t> kSquare = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};

// ---- looking at what was read ----

std::vector<VorlObject *> children_of(VorlObject *object)
{
    return list_items<VorlObject>(object->childrenlist);
}

int object_count(VorlObject *root)
{
    int count = 0;
    for (VorlObject *child : children_of(root))
        count += 1 + object_count(child);
    return count;
}

VorlObject *child_named(VorlObject *root, const std::string &wanted)
{
    for (VorlObject *child : children_of(root)) {
        if (child->name && wanted == child->name)
            return child;
        if (VorlObject *found = child_named(child, wanted))
            return found;
    }
    return nullptr;
}

// The diffuse colour of a surface's material as bytes.
std::vector<int> colour_of(Surface *surface)
{
    float rgb[3] = {-1, -1, -1};
    index_to_3f(surface->material, &rgb[0], &rgb[1], &rgb[2]);
    return {int(std::lround(rgb[0] * 255)), int(std::lround(rgb[1] * 255)),
            int(std::lround(rgb[2] * 255))};
}

std::vector<point3_t> corner_points(Surface *surface)
{
    std::vector<point3_t> points;
    for (listitem *link = surface->corners; link; link = link->next)
        points.push_back(((svertex_t *)link->data)->vertex->position);
    return points;
}

class LightwaveImport : public ImportTest {
protected:
    std::string write(const std::string &name, const std::string &bytes)
    {
        return file(bytes, name);
    }
    VorlObject *import(const std::string &path)
    {
        return import_with(vorl_import_lightwave, path);
    }
    VorlObject *read_object(const std::string &path)
    {
        return import_with([](char *name) { return load_lightwave_object(name); }, path);
    }
};

// Counts and surfaces worked out from the files' chunks: ConcavePolygon
// has 64 points and one polygon of 66 corners on surface "test_Smoothing"
// (COLR 36 47 105, FLAG 4); the sphere 266 points and 288 polygons (240
// quads, 48 triangles) on surface "Default" (COLR 255 128 192, FLAG 4). No
// two points of either file coincide.
TEST_F(LightwaveImport, RealObjectFiles)
{
    struct Case {
        const char *file;
        int vertices;
        std::map<int, int> polygons_by_corners;
        std::vector<int> colour;
        point3_t first_point;
    };
    const Case cases[] = {
        {"ConcavePolygon.lwo", 64, {{66, 1}}, {36, 47, 105}, {-1.146f, 1.6575f, -2.348f}},
        {"sphere_with_mat_gloss_10pc.lwo",
         266,
         {{3, 48}, {4, 240}},
         {255, 128, 192},
         {0.0f, -2.1f, -0.05f}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.file);
        VorlObject *object = import(kFixtures + c.file);
        ASSERT_NE(object, nullptr) << out_;
        EXPECT_EQ(object->type, OBJECT_NORMAL);
        EXPECT_EQ(object->numvert, c.vertices);
        EXPECT_EQ(list_count(object->vertexlist), c.vertices);
        std::map<int, int> polygons;
        for (Surface *surface : surfaces_of(object)) {
            polygons[surface->corner_count]++;
            EXPECT_EQ(colour_of(surface), c.colour);
            EXPECT_EQ(surface->smooth, 1);
            EXPECT_EQ(surface->twosided, 0);
            EXPECT_EQ(surface->owner, object);
        }
        EXPECT_EQ(polygons, c.polygons_by_corners);
        // Vertices keep the order of the file.
        const point3_t first = ((Vertex *)object->vertexlist->data)->position;
        EXPECT_FLOAT_EQ(first.x, c.first_point.x);
        EXPECT_FLOAT_EQ(first.y, c.first_point.y);
        EXPECT_FLOAT_EQ(first.z, c.first_point.z);
        EXPECT_EQ(out_.find("was not in SRFS chunk"), std::string::npos) << out_;
        EXPECT_EQ(notes_, "");
    }
}

TEST_F(LightwaveImport, SecondGenerationObjectIsRefusedWithADialog)
{
    UiSink ui;
    EXPECT_EQ(import(kFixtures + "simple_cube_lwo2.lwo"), nullptr);
    EXPECT_TRUE(said("Cannot import LightWave 6 object file")) << out_;
    const std::vector<std::string> dialogs = ui.calls("tk_messageBox");
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_EQ(dialogs[0].rfind("This Lightwave importer does not support Lightwave 6 objects\n", 0),
              0u)
        << dialogs[0];
}

// Every surface takes the record its number names; SURF chunks colour and
// side them; detail polygons are read as ordinary ones; a repeated point
// is a vertex of its own; an index past the points adds no corner.
TEST_F(LightwaveImport, SurfacesTakeTheirRecords)
{
    std::vector<point3_t> points = kSquare;
    points.push_back({0, 0, 0}); // point 4 repeats point 0
    const std::string surf_red = chunk(
        "SURF", name("red") + sub_chunk("COLR", {char(255), 0, 0, 0}) +
                    sub_chunk("FLAG", be16(0x104)) + sub_chunk("SPEC", be16(7)));
    const std::string file =
        lwob(chunk("SRFS", name("red") + name("plain")) + pnts(points) +
             chunk("POLS", polygon({0, 1, 2, 3}, 1) + polygon({4, 1, 2}, 2) +
                               polygon({0, 2, 99, 3}, 7) +
                               // a polygon with one detail polygon
                               polygon({0, 1, 3}, -2) + be16(1) + polygon({1, 2, 3}, 1)) +
             surf_red + chunk("SURF", name("unlisted") + sub_chunk("FLAG", be16(0x104))));
    VorlObject *object = import(write("surfaces.lwo", file));
    ASSERT_NE(object, nullptr) << out_;
    EXPECT_EQ(object->numvert, 5);
    EXPECT_TRUE(said("Surface name 'unlisted' was not in SRFS chunk!")) << out_;
    // What was left out is told: the corner past the points, the polygon
    // naming no record, the SURF chunk of a surface not listed.
    for (const char *told :
         {"1 polygon corners of the POLS chunk at offset 98 name points the file does not have "
          "(it has 5)",
          "1 polygons name surfaces the SRFS chunk does not list (it lists 2)",
          "the SURF chunk at offset 200 describes surface 'unlisted'"})
        EXPECT_NE(notes_.find(told), std::string::npos) << told << "\n" << notes_;

    // Surfaces are prepended: the last polygon comes first.
    std::vector<Surface *> surfaces = surfaces_of(object);
    ASSERT_EQ(surfaces.size(), 5u);
    struct Expected {
        int corners;
        std::vector<int> colour;
        int smooth, twosided;
    };
    const std::vector<int> red = {255, 0, 0}, white = {255, 255, 255};
    const Expected expected[] = {
        {3, red, 1, 1},   // detail polygon, surface 1
        {3, white, 0, 0}, // surface -2: "plain"
        {3, {}, 1, 1},    // surface 7 names no record: material 1, as made
        {3, white, 0, 0}, // "plain"
        {4, red, 1, 1},   // "red"
    };
    for (size_t i = 0; i < surfaces.size(); i++) {
        SCOPED_TRACE(i);
        EXPECT_EQ(surfaces[i]->corner_count, expected[i].corners);
        if (expected[i].colour.empty())
            EXPECT_EQ(surfaces[i]->material, 1);
        else
            EXPECT_EQ(colour_of(surfaces[i]), expected[i].colour);
        EXPECT_EQ(surfaces[i]->smooth, expected[i].smooth);
        EXPECT_EQ(surfaces[i]->twosided, expected[i].twosided);
    }
    // Point 4 lies on point 0 but is not its vertex.
    EXPECT_NE(((svertex_t *)surfaces[3]->corners->data)->vertex,
              ((svertex_t *)surfaces[4]->corners->data)->vertex);
    // The square faces +z.
    EXPECT_FLOAT_EQ(surfaces[4]->normal.z, 1.0f);
}

// A small whole object and its mutations: each is refused, or read with a
// note that names what was left out, or read whole; none is changed in
// silence.
TEST_F(LightwaveImport, DamagedObjectsAreRefusedOrTold)
{
    const std::string srfs = chunk("SRFS", name("a"));
    const std::string pols = chunk("POLS", polygon({0, 1, 2, 3}, 1) + polygon({0, 2, 3}, 1));
    const std::string points = pnts(kSquare);
    std::string flipped = points;
    flipped[3] ^= 0x20; // "PNTs": a chunk of a kind the reader skips
    std::string short_points = points.substr(0, points.size() - 4);
    short_points[7] = char(44);
    // The square's corner count one too low: its fourth corner reads as
    // its surface number, and what follows is out of step.
    const std::string low = chunk("POLS", be16(3) + be16(0) + be16(1) + be16(2) + be16(3) +
                                              be16(1) + polygon({0, 1, 2}, 1));
    struct Case {
        const char *what;
        std::string bytes;
        int surfaces;     // -1: refused
        const char *note; // "": none
    };
    const Case cases[] = {
        {"whole", lwob(srfs + points + pols), 2, ""},
        {"an odd-sized chunk of another kind, padded",
         lwob(srfs + points + chunk("TAGS", "abc") + std::string(1, '\0') + pols), 2,
         "LightWave object: the TAGS chunk at offset 78 is not read - left out"},
        {"a PNTS id with a flipped bit", lwob(srfs + flipped + pols), 0,
         "7 polygon corners of the POLS chunk at offset 78 name points the file does not have "
         "(it has 0)"},
        {"a PNTS chunk short of its last point", lwob(srfs + short_points + pols), 2,
         "the PNTS chunk at offset 22 ends in 8 bytes that are not a whole point"},
        {"a corner count one too low", lwob(srfs + points + low), 3,
         "2 polygons name surfaces the SRFS chunk does not list (it lists 1)"},
        {"polygons before the points", lwob(srfs + pols + points), 0,
         "7 polygon corners of the POLS chunk at offset 22 name points"},
        {"a polygon of no corners", lwob(srfs + points + chunk("POLS", polygon({}, 1))), 0,
         "1 polygons of the POLS chunk at offset 78 have no corners"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        VorlObject *object = read_object(write("damaged.lwo", c.bytes));
        if (c.surfaces < 0) {
            EXPECT_EQ(object, nullptr);
            continue;
        }
        ASSERT_NE(object, nullptr) << out_;
        EXPECT_EQ(object->numsurface, c.surfaces);
        if (*c.note)
            EXPECT_NE(notes_.find(c.note), std::string::npos) << notes_;
        else
            EXPECT_EQ(notes_, "");
    }
}

// What the form's size leaves outside it, and a second surface of one
// name, are read as stored and told.
TEST_F(LightwaveImport, WhatLiesPastTheFormAndRepeatedSurfacesAreTold)
{
    const std::string srfs = chunk("SRFS", name("a"));
    const std::string pols = chunk("POLS", polygon({0, 1, 2, 3}, 1) + polygon({0, 2, 3}, 2));
    const std::string points = pnts(kSquare);
    const std::string head_only = "FORM" + be32(4 + points.size() + srfs.size()) + "LWOB";
    struct Case {
        const char *what;
        std::string bytes;
        int points, surfaces;
        const char *note; // "": none
    };
    const Case cases[] = {
        {"a form size covering the points and names only", head_only + points + srfs + pols, 4, 0,
         "LightWave object: the form's size ends it at offset 78, before 1 chunks of the file "
         "(the first POLS) - left out"},
        {"bytes after the form", lwob(points + srfs + pols) + "junk", 4, 2,
         "LightWave object: 4 bytes follow the form's end at offset 108 - left out"},
        {"a pad byte after an odd form",
         lwob(points + chunk("SRFS", std::string("ab\0", 3))) + std::string(1, '\0'), 4, 0, ""},
        {"two surfaces of one name", lwob(points + chunk("SRFS", name("a") + name("a")) + pols), 4,
         2,
         "LightWave object: the SRFS chunk at offset 68 names surface 'a' twice - SURF chunks "
         "describe only the first"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        VorlObject *object = read_object(write("past.lwo", c.bytes));
        ASSERT_NE(object, nullptr) << out_;
        EXPECT_EQ(object->numvert, c.points);
        EXPECT_EQ(object->numsurface, c.surfaces);
        if (*c.note)
            EXPECT_NE(notes_.find(c.note), std::string::npos) << notes_;
        else
            EXPECT_EQ(notes_, "");
    }
}

// Every chunk and SURF sub-chunk of a small object and of a real one
// shortened, lengthened, zeroed, doubled and renamed: each mutant is
// refused with a reason, read with a note, or read whole.
TEST_F(LightwaveImport, ObjectMutantsAreRefusedToldOrReadWhole)
{
    UiSink ui;
    const std::string surf =
        chunk("SURF", name("a") + sub_chunk("COLR", std::string("\xff\0\0\0", 4)) +
                          sub_chunk("FLAG", be16(0x104)));
    const std::string small =
        lwob(pnts(kSquare) + chunk("SRFS", name("a")) +
             chunk("POLS", polygon({0, 1, 2, 3}, 1) + polygon({0, 2, 3}, 1)) + surf);
    for (const std::string &whole : {small, read_file(kFixtures + "ConcavePolygon.lwo")}) {
        ASSERT_GT(whole.size(), 12u);
        fixture::reset_scene();
        create_palette();
        VorlObject *original = read_object(write("whole.lwo", whole));
        ASSERT_NE(original, nullptr);
        ASSERT_EQ(notes_, "");
        const std::string expected = built_digest(original);
        const std::vector<ChunkPlace> places = chunks_iff(whole, {"SURF"});
        ASSERT_GT(places.size(), 4u);
        for (const ChunkMutant &mutant : chunk_mutants(whole, places)) {
            fixture::reset_scene();
            create_palette();
            ui.clear();
            VorlObject *read = read_object(write("mutant.lwo", mutant.bytes));
            if (!read) {
                EXPECT_TRUE(notes_ != "" || !ui.calls("tk_messageBox").empty()) << mutant.what;
            } else if (notes_.empty()) {
                EXPECT_EQ(built_digest(read), expected) << mutant.what;
            }
        }
    }
}

// Where to cut an IFF file: every byte of the form header, and at, inside
// the header of, in the middle of and one byte short of the end of each
// chunk.
std::vector<size_t> cuts_of(const std::string &file)
{
    std::vector<size_t> cuts;
    for (size_t at = 0; at < 12; at++)
        cuts.push_back(at);
    for (size_t at = 12; at + 8 <= file.size();) {
        const size_t size = (unsigned char)file[at + 4] << 24 | (unsigned char)file[at + 5] << 16 |
                            (unsigned char)file[at + 6] << 8 | (unsigned char)file[at + 7];
        for (size_t cut : {at, at + 3, at + 8, at + 8 + size / 2, at + 8 + size - 1})
            cuts.push_back(cut);
        at += 8 + size;
    }
    return cuts;
}

// Whatever the cut, a truncated file is refused with a line or a dialog,
// and nothing is left behind.
TEST_F(LightwaveImport, EveryTruncationIsRefused)
{
    UiSink ui;
    const int entities_before = fixture::live_entity_count();
    for (const char *file :
         {"ConcavePolygon.lwo", "sphere_with_mat_gloss_10pc.lwo", "simple_cube_lwo2.lwo"}) {
        const std::string whole = read_file(kFixtures + file);
        ASSERT_FALSE(whole.empty());
        const std::vector<size_t> cuts = cuts_of(whole);
        // Four chunks or more in each.
        EXPECT_GE(cuts.size(), 12u + 4 * 5);
        for (size_t length : cuts) {
            SCOPED_TRACE(std::string(file) + " cut at " + std::to_string(length));
            ui.clear();
            EXPECT_EQ(import(write("cut.lwo", whole.substr(0, length))), nullptr);
            EXPECT_TRUE(!out_.empty() || !ui.calls("tk_messageBox").empty());
        }
    }
    EXPECT_EQ(fixture::live_entity_count(), entities_before);
}

TEST_F(LightwaveImport, MalformedObjectsAreRefused)
{
    const std::string square = pnts(kSquare);
    const std::string srfs = chunk("SRFS", name("a"));
    struct Case {
        const char *what;
        std::string bytes;
        const char *line;
    };
    const Case cases[] = {
        {"too short for a header", "FORM", "error reading start of file '%s'"},
        {"not an IFF", "RIFF" + be32(4) + "LWOB", "file '%s' is not an IFF "},
        {"no form type", "FORM" + be32(4), "error reading IFF file type"},
        {"another form type", "FORM" + be32(4) + "ILBM", "File is not a lightwave object IFF"},
        {"form longer than the file", lwob(square).substr(0, 12),
         "error reading Lightave IFF file chunk header"},
        {"chunk past the form, within the file",
         "FORM" + be32(4 + 8 + 24) + "LWOB" + square,
         "error reading Lightave IFF file chunk contents (size 48 bytes)"},
        {"chunk size near 2^32", lwob("PNTS" + be32(0xfffffff8u) + square),
         "error reading Lightave IFF file chunk contents (size 4294967288 bytes)"},
        {"bytes after the last chunk too few for a header", lwob(square + "PN"),
         "error reading Lightave IFF file chunk header"},
        {"corner count past the chunk", lwob(square + chunk("POLS", be16(40) + be16(0))),
         "malformed POLS chunk in '%s'"},
        {"no surface number", lwob(square + chunk("POLS", be16(1) + be16(0))),
         "malformed POLS chunk in '%s'"},
        {"detail count missing", lwob(square + chunk("POLS", polygon({0, 1, 2}, -1))),
         "malformed POLS chunk in '%s'"},
        {"sub-chunk past the SURF chunk",
         lwob(srfs + chunk("SURF", name("a") + "COLR" + be16(400) + "xxxx")),
         "malformed SURF chunk in '%s'"},
        {"short COLR", lwob(srfs + chunk("SURF", name("a") + sub_chunk("COLR", "xy"))),
         "malformed SURF chunk in '%s'"},
        {"short FLAG", lwob(srfs + chunk("SURF", name("a") + sub_chunk("FLAG", "x"))),
         "malformed SURF chunk in '%s'"},
        {"a point that is not finite",
         lwob(pnts({{0, 0, 0}, {1, std::numeric_limits<float>::quiet_NaN(), 0}})),
         "LightWave object '%s': a position lies beyond the range of numbers"},
    };
    const int entities_before = fixture::live_entity_count();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = write("bad.lwo", c.bytes);
        EXPECT_EQ(read_object(path), nullptr);
        char line[512];
        snprintf(line, sizeof line, c.line, path.c_str());
        EXPECT_TRUE(said(line)) << out_;
    }
    EXPECT_EQ(fixture::live_entity_count(), entities_before);
}

TEST_F(LightwaveImport, FilesOfNeitherKind)
{
    UiSink ui;
    EXPECT_EQ(import(write("short.lwo", "LW")), nullptr);
    EXPECT_TRUE(said("error whilst reading file type")) << out_;
    EXPECT_EQ(import(dir_.path() + "/missing.lwo"), nullptr);
    ui.clear();
    const std::string other = write("other.lws", "LWS0 1\n");
    EXPECT_EQ(import(other), nullptr);
    EXPECT_EQ(ui.messages(), std::vector<std::string>{"'" + other + "' is not a Lightwave file"});
}

// The scene loads simple_cube.lwo, which is not beside it: the object is
// there, empty, placed by the first keys of its channels (x 0, y -0.04,
// z 0; no turn).
TEST_F(LightwaveImport, RealSceneFile)
{
    VorlObject *scene = import(kFixtures + "move_x_oldformat_56.lws");
    ASSERT_NE(scene, nullptr) << out_;
    EXPECT_EQ(scene->type, OBJECT_WORLD);
    ASSERT_EQ(object_count(scene), 1);
    VorlObject *cube = children_of(scene)[0];
    EXPECT_STREQ(cube->name, "simple_cube.lwo");
    EXPECT_EQ(cube->numvert, 0);
    EXPECT_FLOAT_EQ(cube->loc.x, 0.0f);
    EXPECT_FLOAT_EQ(cube->loc.y, -0.04f);
    EXPECT_FLOAT_EQ(cube->loc.z, 0.0f);
    EXPECT_TRUE(said("loading scene object: " + kFixtures + "simple_cube.lwo")) << out_;
    EXPECT_TRUE(said("*filtering toplevel simple_cube.lwo")) << out_;
    // Its motions, lights and options hold nothing the reader takes for a
    // fault: only the missing object is told.
    EXPECT_EQ(notes_, "can't open file '" + kFixtures +
                          "simple_cube.lwo'\nLightWave scene '" + kFixtures +
                          "move_x_oldformat_56.lws': 1 object could not be read; empty objects "
                          "stand for them: 'simple_cube.lwo'");
}

// A version 1 motion key: channel and key counts, then x y z h p b and the
// scale, then the key's frame and spline values.
std::string motion(float x, float y, float z, float heading = 0)
{
    char text[200];
    snprintf(text, sizeof text, "ObjectMotion (unnamed)\n  9\n  1\n  %g %g %g %g 0 0 1 1 1\n"
                                "  0 0 0 0 0\n",
             x, y, z, heading);
    return text;
}

TEST_F(LightwaveImport, SceneMovesChildrenByTheirAncestors)
{
    write("square.lwo", lwob(chunk("SRFS", name("s")) + pnts(kSquare) +
                             chunk("POLS", polygon({0, 1, 2, 3}, 1))));
    const std::string scene_text = "LWSC\n1\n\nAddNullObject base\n" + motion(0, 2, 0) +
                                   "LoadObject square.lwo\nParentObject 1\n" + motion(1, 0, 0) +
                                   "LoadObject square.lwo\n" + motion(0, 0, 0, 90) +
                                   // no current record: changes nothing
                                   "ShadowOptions 7\nParentObject 5\n" + motion(9, 9, 9);
    VorlObject *scene = import(write("scene.lws", scene_text));
    ASSERT_NE(scene, nullptr) << out_;
    ASSERT_EQ(children_of(scene).size(), 2u);
    VorlObject *base = children_of(scene)[0];
    EXPECT_STREQ(base->name, "base");
    ASSERT_EQ(children_of(base).size(), 1u);
    VorlObject *moved = children_of(base)[0];
    EXPECT_STREQ(moved->name, "square.lwo");
    ASSERT_EQ(moved->numvert, 4);
    int i = 0;
    for (listitem *link = moved->vertexlist; link; link = link->next, i++) {
        const point3_t p = ((Vertex *)link->data)->position;
        EXPECT_FLOAT_EQ(p.x, kSquare[i].x + 1);
        EXPECT_FLOAT_EQ(p.y, kSquare[i].y + 2);
        EXPECT_FLOAT_EQ(p.z, kSquare[i].z);
    }

    // The turned square's normal is worked out again: at right angles to
    // its sides, of unit length.
    VorlObject *turned = children_of(scene)[1];
    Surface *surface = surfaces_of(turned).at(0);
    const std::vector<point3_t> corners = corner_points(surface);
    const point3_t n = surface->normal;
    EXPECT_NEAR(n.x * n.x + n.y * n.y + n.z * n.z, 1.0, 1e-5);
    for (int side = 0; side < 2; side++) {
        const point3_t a = corners[side], b = corners[side + 1];
        EXPECT_NEAR(n.x * (b.x - a.x) + n.y * (b.y - a.y) + n.z * (b.z - a.z), 0.0, 1e-5);
    }
    EXPECT_GT(std::fabs(corners[2].z - corners[0].z), 0.5f);
}

// Parents that name no record, cycles and nesting too deep put objects at
// the top level with a line; no object is lost.
TEST_F(LightwaveImport, HostileParentsArePlacedAtTheTop)
{
    std::string text = "LWSC\n1\n";
    const char *parents[] = {"2", "3", "1", "4", "400", "-2", "99999999999999999999"};
    for (int i = 0; i < 7; i++)
        text += "AddNullObject n" + std::to_string(i + 1) + "\nParentObject " + parents[i] + "\n";
    // A motion cut short leaves the next object readable.
    text += "AddNullObject cut\nObjectMotion (unnamed)\n 9\n 1\n 0 2\n";
    // A chain deeper than the nesting bound.
    for (int i = 0; i < 300; i++)
        text += "AddNullObject chain" + std::to_string(i) +
                (i ? "\nParentObject " + std::to_string(8 + i) : std::string()) + "\n";
    VorlObject *scene = import(write("hostile.lws", text));
    ASSERT_NE(scene, nullptr) << out_;
    EXPECT_EQ(object_count(scene), 7 + 1 + 300);

    std::vector<std::string> top;
    for (VorlObject *child : children_of(scene))
        top.push_back(child->name);
    EXPECT_EQ(top, (std::vector<std::string>{"n3", "n4", "n5", "n6", "n7", "cut", "chain0",
                                             "chain257"}));
    EXPECT_EQ(children_of(child_named(scene, "n3")).at(0), child_named(scene, "n2"));
    EXPECT_EQ(children_of(child_named(scene, "n2")).at(0), child_named(scene, "n1"));
    for (const char *line : {
             "ParentObject of 'n3' makes a cycle: it is placed at the top level",
             "ParentObject of 'n4' makes a cycle: it is placed at the top level",
             "ParentObject 400 of 'n5' names no object: it is placed at the top level",
             "ParentObject -2 of 'n6' names no object: it is placed at the top level",
             "ParentObject 9223372036854775807 of 'n7' names no object: it is placed at the top level",
             "ObjectMotion of 'cut' could not be read",
             "'chain257' is nested more than 256 deep: it is placed at the top level",
         })
        EXPECT_NE(out_.find(line), std::string::npos) << line << "\n" << out_;
    // The box tells each kind once, with the count of the others.
    for (const char *kind : {"of 'n5' names no object: it is placed at the top level (line 12) "
                             "(and 2 more like it)",
                             "ParentObject of 'n3' makes a cycle: it is placed at the top level "
                             "(and 1 more like it)"})
        EXPECT_NE(notes_.find(kind), std::string::npos) << kind << "\n" << notes_;
}

// A small whole scene and its mutations: each object is read, or the note
// says what was left out or placed otherwise, and where.
TEST_F(LightwaveImport, DamagedScenesAreTold)
{
    write("square.lwo", lwob(chunk("SRFS", name("s")) + pnts(kSquare) +
                             chunk("POLS", polygon({0, 1, 2, 3}, 1))));
    const std::string base = "LWSC\n1\n\nAddNullObject base\n" + motion(0, 2, 0);
    struct Case {
        const char *what;
        std::string child; // the lines of the second object
        int top_level;     // objects at the top level
        const char *note;  // "": none
    };
    const Case cases[] = {
        {"whole", "LoadObject square.lwo\nParentObject 1\n" + motion(1, 0, 0), 1, ""},
        {"a misspelt LoadObject", "LoadObjekt square.lwo\nParentObject 1\n" + motion(1, 0, 0),
         1, "ObjectMotion at line 12 follows no LoadObject or AddNullObject line"},
        {"a parent number naming no object",
         "LoadObject square.lwo\nParentObject 7\n" + motion(1, 0, 0), 2,
         "ParentObject 7 of 'square.lwo' names no object: it is placed at the top level "
         "(line 11)"},
        {"a parent that is no number",
         "LoadObject square.lwo\nParentObject one\n" + motion(1, 0, 0), 2,
         "ParentObject one of 'square.lwo' is not an object number"},
        {"a parent number with trailing garbage",
         "LoadObject square.lwo\nParentObject 1x\n" + motion(1, 0, 0), 2,
         "ParentObject 1x of 'square.lwo' is not an object number"},
        {"a motion of words",
         "LoadObject square.lwo\nParentObject 1\nObjectMotion (unnamed)\n 9\n one\n", 1,
         "ObjectMotion of 'square.lwo' could not be read (line 12)"},
        {"a file ending after its keyword", "LoadObject", 1, "the scene ends after LoadObject"},
        // A damaged keyword would drop what it says in silence.
        {"a keyword with a comma in it",
         "LoadObject square.lwo\nPare,ntObject 1\n" + motion(1, 0, 0), 2,
         "'Pare,ntObject' at line 11 is no word of a scene, though it looks like ParentObject: "
         "it is left out"},
        {"a keyword with a letter changed",
         "LoadObject square.lwo\nParentObjekt 1\n" + motion(1, 0, 0), 2,
         "'ParentObjekt' at line 11 is no word of a scene, though it looks like ParentObject"},
        {"a keyword with a letter lost", "LoadObject square.lwo\nParentObject 1\nObjectMotio",
         1, "'ObjectMotio' at line 12 is no word of a scene, though it looks like ObjectMotion"},
        {"half a scene and then binary bytes",
         "LoadObject square.lwo\nParentObject 1\nObjectMot" + std::string("\0\x01\xff\x7f", 4) +
             "ion 9 1 5 5 5 0 0 0 1 1 1\n",
         1, "line 12 holds bytes that are no text (at offset "},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        VorlObject *scene = import(write("damaged.lws", base + c.child));
        ASSERT_NE(scene, nullptr) << out_;
        EXPECT_EQ((int)children_of(scene).size(), c.top_level);
        if (*c.note)
            EXPECT_NE(notes_.find(c.note), std::string::npos) << notes_;
        else
            EXPECT_EQ(notes_, "");
    }
}

// The bytes of a small scene flipped, inserted and deleted, the scene cut
// at every offset, in other line ends and encodings, its numbers in
// hexadecimal and beyond any range, its counts one more and one less: no
// crash, no hang; each is refused with a reason, told, or read whole. A
// cut scene may be a shorter valid one: it is only read without a fault.
// Every number is one digit, so that no lost digit makes another number.
TEST_F(LightwaveImport, ByteMutantsAreRefusedToldOrReadWhole)
{
    write("square.lwo", lwob(chunk("SRFS", name("s")) + pnts(kSquare) +
                             chunk("POLS", polygon({0, 1, 2, 3}, 1))));
    const std::string version1 = "LWSC\n1\n\nAddNullObject base\n" + motion(0, 2, 0) +
                                 "LoadObject square.lwo\nParentObject 1\n" + motion(1, 0, 0, 9);
    const std::string version2 = "LWSC\n2\nLoadObject square.lwo\nObjectMotion (unnamed)\n"
                                 " 3\n 1\n 1 0 0 0 0 0\n 2\n 2 0 0 0 0 0\n 3 1 0 0 0 0\n"
                                 " 1\n 3 0 0 0 0 0\n";
    // A null object's name is only a name: another one is another valid
    // scene.
    auto digest = [](VorlObject *top) {
        for (VorlObject *object : object_tree_preorder(top))
            if (object != top && !object->vertexlist)
                vorl_object_set_name(object, "null");
        return model_digest(top);
    };
    for (const std::string &scene : {version1, version2}) {
        SCOPED_TRACE(scene);
        std::vector<ByteMutant> mutants = byte_mutants(scene);
        // The counts of each motion (channels and keys) made 0, 4 and 8,
        // one at a time.
        for (size_t at = scene.find("\n "); at != std::string::npos;
             at = scene.find("\n ", at + 1))
            if (isdigit((unsigned char)scene[at + 2]) && scene[at + 3] == '\n')
                for (const char *other : {"0", "4", "8"})
                    mutants.push_back({"count at " + std::to_string(at + 2) + " made " + other,
                                       std::string(scene).replace(at + 2, 1, other), false});
        const std::string expected = digest(import(write("scene.lws", scene)));
        ASSERT_EQ(notes_, "");
        for (const ByteMutant &mutant : mutants) {
            SCOPED_TRACE(mutant.what);
            VorlObject *top = import(write("scene.lws", mutant.text));
            if (!top)
                EXPECT_NE(notes_, "") << "refused without a reason";
            else if (notes_.empty() && !mutant.cut)
                EXPECT_EQ(digest(top), expected) << mutant.text;
        }
    }
}

// A scene written with a byte order mark reads as one without it.
TEST_F(LightwaveImport, SceneWithAByteOrderMarkIsReadWhole)
{
    write("square.lwo", lwob(chunk("SRFS", name("s")) + pnts(kSquare) +
                             chunk("POLS", polygon({0, 1, 2, 3}, 1))));
    const std::string scene = "LWSC\n1\n\nLoadObject square.lwo\n" + motion(3, 0, 0);
    std::vector<std::string> read;
    for (const std::string &text : {scene, "\xEF\xBB\xBF" + scene}) {
        VorlObject *top = import(write("scene.lws", text));
        ASSERT_NE(top, nullptr) << out_;
        EXPECT_EQ(notes_, "");
        read.push_back(model_digest(top));
    }
    EXPECT_EQ(read[0], read[1]);
}

// Objects of a scene that cannot be read are named in one note of each
// kind, the LightWave 6 ones among them: no dialog per object.
TEST_F(LightwaveImport, SceneObjectsNotReadAreNamedInOneNote)
{
    UiSink ui;
    const std::string lwo2 = read_file(kFixtures + "simple_cube_lwo2.lwo");
    std::string scene = "LWSC\n1\n";
    for (const char *object : {"new1.lwo", "new2.lwo", "new3.lwo"}) {
        write(object, lwo2);
        scene += std::string("LoadObject ") + object + "\n";
    }
    scene += "LoadObject gone.lwo\n";
    VorlObject *top = import(write("newer.lws", scene));
    ASSERT_NE(top, nullptr) << out_;
    EXPECT_EQ(object_count(top), 4);
    EXPECT_EQ(ui.calls("tk_messageBox"), std::vector<std::string>());
    EXPECT_NE(notes_.find("newer.lws': 3 objects are LightWave 6 objects, which this importer "
                          "does not read"),
              std::string::npos)
        << notes_;
    EXPECT_NE(notes_.find("empty objects stand for them: 'new1.lwo', 'new2.lwo', 'new3.lwo'"),
              std::string::npos)
        << notes_;
    EXPECT_NE(notes_.find("newer.lws': 1 object could not be read; empty objects stand for "
                          "them: 'gone.lwo'"),
              std::string::npos)
        << notes_;
}

// A pipe named by a scene would block the read for ever.
TEST_F(LightwaveImport, SceneObjectsAreReadFromRegularFilesOnly)
{
    ASSERT_EQ(mkfifo((dir_.path() + "/pipe.lwo").c_str(), 0600), 0);
    ASSERT_EQ(mkdir((dir_.path() + "/folder.lwo").c_str(), 0700), 0);
    VorlObject *scene =
        import(write("pipe.lws", "LWSC 1 LoadObject pipe.lwo LoadObject folder.lwo\n"));
    ASSERT_NE(scene, nullptr) << out_;
    ASSERT_EQ(object_count(scene), 2);
    for (const char *name : {"pipe.lwo", "folder.lwo"}) {
        const std::string told = "'" + dir_.path() + "/" + name +
                                 "' is not a regular file: an empty object stands for it";
        EXPECT_NE(out_.find(told), std::string::npos) << out_;
    }
    EXPECT_NE(notes_.find("pipe.lwo' is not a regular file: an empty object stands for it "
                          "(and 1 more like it)"),
              std::string::npos)
        << notes_;
}

TEST_F(LightwaveImport, SceneWithoutItsHeadingIsRefused)
{
    UiSink ui;
    const std::string path = write("plain.lws", "LWSCX\nLoadObject a.lwo\n");
    // Only the first four bytes choose the reader; the first word decides.
    EXPECT_EQ(import(path), nullptr);
    EXPECT_EQ(ui.messages(),
              std::vector<std::string>{"'" + path + "' is not a valid Lightwave Scene file"});
}

// Positions and angles that are not finite as floats (nan, inf, or held by
// a double and not by a float), or that move the objects' points beyond a
// float's range, refuse the scene alike, and say only that.
TEST_F(LightwaveImport, SceneBeyondTheRangeOfNumbersIsRefused)
{
    write("square.lwo", lwob(chunk("SRFS", name("s")) + pnts(kSquare) +
                             chunk("POLS", polygon({0, 1, 2, 3}, 1))));
    auto motion = [](const std::string &key) {
        return "ObjectMotion (unnamed)\n  9\n  1\n  " + key + "\n  0 0 0 0 0\n";
    };
    const struct {
        std::string scene;
        const char *reason;
    } kScenes[] = {
        {motion("1e39 0 0 0 0 0 1 1 1"), "1e39 is not a finite number"},
        {motion("0 -1e39 0 0 0 0 1 1 1"), "-1e39 is not a finite number"},
        {motion("0 0 0 1e39 0 0 1 1 1"), "1e39 is not a finite number"},
        {motion("nan 0 0 0 0 0 1 1 1"), "nan is not a finite number"},
        {motion("0 0 0 0 -inf 0 1 1 1"), "-inf is not a finite number"},
        // Each finite; the child's place is the sum of both.
        {motion("3e38 0 0 0 0 0 1 1 1") + "LoadObject square.lwo\nParentObject 1\n" +
             motion("3e38 0 0 0 0 0 1 1 1"),
         "a position lies beyond the range of numbers"},
    };
    for (const auto &c : kScenes) {
        SCOPED_TRACE(c.scene);
        const std::string path = write("far.lws", "LWSC\n1\n\nLoadObject square.lwo\n" + c.scene);
        EXPECT_EQ(import(path), nullptr);
        EXPECT_TRUE(said("LightWave scene '" + path + "': " + c.reason)) << out_;
        // Refused, the scene places nothing: no note says where.
        EXPECT_EQ(notes_.find("placed at"), std::string::npos) << notes_;
    }
}

// Both suffixes reach the importer through the registry, as the command
// line, load_file and the File menu do.
TEST_F(LightwaveImport, LoadedThroughTheRegistry)
{
    UiSink ui;
    vorl_register_internal_file_importers();
    testing::internal::CaptureStdout();
    EXPECT_EQ(vorl_world_import_file((kFixtures + "sphere_with_mat_gloss_10pc.lwo").c_str()), 1);
    EXPECT_EQ(vorl_world_import_file((kFixtures + "move_x_oldformat_56.lws").c_str()), 1);
    testing::internal::GetCapturedStdout();
    ASSERT_EQ(children_of(world).size(), 2u);
    VorlObject *cube = child_named(world, "simple_cube.lwo");
    ASSERT_NE(cube, nullptr);
    for (VorlObject *loaded : children_of(world)) {
        if (loaded != cube) {
            EXPECT_EQ(loaded->numsurface, 288);
        }
    }
}

} // namespace
