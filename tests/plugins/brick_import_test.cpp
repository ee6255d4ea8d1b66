// brick_import_test.cpp: the brickport plug-in's reader: the real brick,
// multi-part files, line types and options, vertex sharing, the dialogs
// around an import and the round trip through the exporter.
#include "brick_import_fixture.h"

#include "brick_export.h"
#include "brick_import.h"

#include <sys/wait.h>
#include <unistd.h>

#include <random>

namespace {

// ---- the real brick ----

// The 2 x 4 brick of the part library, placed in red by a model line: its
// sub-files are found under the library's lower-case folders through
// backslashed names, it measures 80 x 28 x 40 file units with its studs,
// and what it draws in the current colour takes red, its edges red's edge
// colour.
TEST_F(BrickImport, RealBrickPlacedInRed)
{
    load_notes_take();
    Summary brick = import_text("0 one red brick\n1 4 0 0 0 1 0 0 0 1 0 0 0 1 3001.dat\n");
    EXPECT_EQ(messages(), std::vector<std::string>());
    EXPECT_EQ(load_notes_take(), ""); // the part library's files are whole
    EXPECT_EQ(brick.triangles, 128);
    EXPECT_EQ(brick.quads, 286);
    EXPECT_EQ(brick.lines, 472);
    // x from -40 to 40, y from -4 (stud tops) to 24, z from -20 to 20, in
    // program units (times 0.04, y and z negated)
    const double expected[2][3] = {{-1.6, -0.96, -0.8}, {1.6, 0.16, 0.8}};
    const double got[2][3] = {{brick.low.x, brick.low.y, brick.low.z},
                              {brick.high.x, brick.high.y, brick.high.z}};
    for (int corner = 0; corner < 2; corner++)
        for (int axis = 0; axis < 3; axis++)
            EXPECT_NEAR(got[corner][axis], expected[corner][axis], 1e-5) << corner << axis;
    const std::vector<int> red = {204, 0, 0}, light_red = {255, 85, 85};
    for (Surface *s : brick.surfaces)
        ASSERT_EQ(diffuse_bytes(s->material), s->type == SURFACE_LINE ? light_red : red);
}

// The brick's parts place their primitives through mirrors (the tubes'
// walls) and turn the hollow's box inside out: every polygon faces outward.
// Neighbours run along their shared edges in opposite directions, and the
// volume enclosed is the brick's, from its file's measures: a box of 80 x
// 24 x 40 less its 72 x 20 x 32 hollow, eight studs of radius 6 and height
// 4 and three tubes between radii 6 and 8, 20 high, as 16-sided prisms. The
// tubes are open at their tops, against the hollow's ceiling 4 below the
// origin: that leaves 4/3 of each top's area to the volume measured from
// the origin (the studs' open bottoms lie in a plane through it).
TEST_F(BrickImport, RealBrickFacesOutward)
{
    VorlObject *top = import_model("1 4 0 0 0 1 0 0 0 1 0 0 0 1 3001.dat\n");
    ASSERT_TRUE(top);
    EXPECT_EQ(edges_run_the_same_way(top), 0);
    const double sixteen_gon = 8 * sin(M_PI / 8); // its area over its radius squared
    const double tube_top = sixteen_gon * (8 * 8 - 6 * 6);
    const double file_units = 80 * 24 * 40 - 72 * 20 * 32 + 8 * sixteen_gon * 6 * 6 * 4 +
                              3 * tube_top * 20 + 3 * tube_top * 4 / 3;
    const double scale = 0.04 * 0.04 * 0.04;
    EXPECT_NEAR(signed_volume(top), file_units * scale, 1e-3 * file_units * scale);
}

// The faces +x, +y and +z of the cube [-25, 25]^3, counter-clockwise seen
// from outside; the same clockwise in a file that says so; a cube of side
// 50 made of one half and the other through a mirror (-1 on every axis).
const char kHalfCube[] = "4 16 25 -25 -25 25 25 -25 25 25 25 25 -25 25\n"
                         "4 16 -25 25 -25 -25 25 25 25 25 25 25 25 -25\n"
                         "4 16 -25 -25 25 25 -25 25 25 25 25 -25 25 25\n";
const char kClockwiseHalfCube[] = "0 BFC CERTIFY CW\n"
                                  "4 16 25 -25 25 25 25 25 25 25 -25 25 -25 -25\n"
                                  "4 16 25 25 -25 25 25 25 -25 25 25 -25 25 -25\n"
                                  "4 16 -25 25 25 25 25 25 25 -25 25 -25 -25 25\n";

// Which way polygons face: a file lists them counter-clockwise seen from
// outside unless it says CW, and a mirroring placement and INVERTNEXT each
// turn what they place inside out, INVERTNEXT for the next line only. The
// volume the surfaces enclose tells: 8 for a cube of side 2 facing
// outward, -8 inside out, 7 with an inverted cube of side 1 in it.
TEST_F(BrickImport, PolygonsFaceOutwardUnderMirrorsAndInvertNext)
{
    file("half.dat", kHalfCube);
    file("cw_half.dat", kClockwiseHalfCube);
    file("cube.dat", "1 16 0 0 0 1 0 0 0 1 0 0 0 1 half.dat\n"
                     "1 16 0 0 0 -1 0 0 0 -1 0 0 0 -1 half.dat\n");
    file("cw_cube.dat", "1 16 0 0 0 -1 0 0 0 -1 0 0 0 -1 cw_half.dat\n"
                        "1 16 0 0 0 1 0 0 0 1 0 0 0 1 cw_half.dat\n");
    const std::string cube = "1 16 0 0 0 1 0 0 0 1 0 0 0 1 cube.dat\n";
    const std::string small = "1 16 0 0 0 0.5 0 0 0 0.5 0 0 0 0.5 cube.dat\n";
    const std::string invert = "0 BFC INVERTNEXT\n";
    struct Case {
        std::string model;
        double volume;
        bool closed; // every edge shared by two of its polygons
    } cases[] = {
        {cube, 8, true},
        {"1 16 0 0 0 1 0 0 0 1 0 0 0 1 cw_cube.dat\n", 8, true},
        {"1 16 0 0 0 -1 0 0 0 1 0 0 0 1 cube.dat\n", 8, true},      // mirrored in x
        {"1 16 0 0 0 0 0 1 0 1 0 1 0 0 cube.dat\n", 8, true},       // x and z swapped
        {"1 16 0 0 0 0 1 0 -1 0 0 0 0 1 cube.dat\n", 8, true},      // turned
        {invert + cube, -8, true},
        {invert + "1 16 0 0 0 -1 0 0 0 1 0 0 0 1 cube.dat\n", -8, true},
        {"0 BFC invertnext\n" + cube, -8, true},
        {cube + invert + small, 7, false},
        {invert + cube + small, -7, false},                         // the next line only
        {invert + "2 24 0 0 0 1 1 1\n" + cube, 8, true},            // spent on another line
        {"0 BFC CERTIFY CW\n" + cube, 8, true},                    // each file its own order
        {"0 BFC CW\n" + std::string(kHalfCube) + "0 BFC CCW\n" +
             "1 16 0 0 0 -1 0 0 0 -1 0 0 0 -1 half.dat\n",
         0, false}, // CW from there on: the counter-clockwise half taken inside out
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.model);
        VorlObject *top = import_model(c.model);
        ASSERT_TRUE(top);
        EXPECT_NEAR(signed_volume(top), c.volume, 1e-5);
        if (c.closed) {
            EXPECT_EQ(edges_run_the_same_way(top), 0);
        }
    }
}

// Codes outside the table, -1 and direct colours among them, are drawn in
// the colour of the line that placed their file, and told once per kind.
TEST_F(BrickImport, CodesOutsideTheTableTakeTheCurrentColour)
{
    file("odd.dat", "3 512 0 0 0 1 0 0 0 1 0\n3 -1 0 0 0 2 0 0 0 2 0\n"
                    "3 -7 0 0 0 3 0 0 0 3 0\n3 33554432 0 0 0 4 0 0 0 4 0\n"
                    "2 2147483647 0 0 0 5 0 0\n3 0x2FF0000 0 0 0 6 0 0 0 6 0\n"
                    "4 0X2ff0000 0 0 0 7 0 0 7 7 0 0 7 0\n");
    load_notes_take();
    Summary made = import_text("1 4 0 0 0 1 0 0 0 1 0 0 0 1 odd.dat\n"
                               "1 9999 0 0 0 1 0 0 0 1 0 0 0 1 odd.dat\n");
    const std::string notes = load_notes_take();
    ASSERT_EQ(made.surfaces.size(), 14u);
    // Placed in 9999, a code the table lacks, they keep the model's colour.
    int red = 0;
    for (Surface *s : made.surfaces)
        red += diffuse_bytes(s->material) == std::vector<int>{204, 0, 0};
    EXPECT_EQ(red, 7);
    EXPECT_NE(notes.find("odd.dat line 1: the colour code 512 is not in the colour table: drawn "
                         "in the current colour (and 10 more like it)"),
              std::string::npos)
        << notes;
    EXPECT_NE(notes.find("odd.dat line 6: the direct colour 0x2FF0000 is not used: drawn in the "
                         "current colour (and 3 more like it)"),
              std::string::npos)
        << notes;
}

// The multi-part model: its sections are split off, the sub-model is found
// in the temporary directory, and its rotation turns the upper pair across
// the lower bricks.
TEST_F(BrickImport, MultiPartTowerWithRotatedPair)
{
    set_options("01");
    load_notes_take();
    VorlObject *top = import(fixture_library() + "/tower.mpd");
    ASSERT_TRUE(top);
    EXPECT_EQ(messages(), std::vector<std::string>());
    EXPECT_EQ(load_notes_take(), "");
    EXPECT_EQ(child_names(top), std::vector<std::string>{"tower"});
    VorlObject *group = static_cast<VorlObject *>(vorl_object_get_childrenlist(top)->data);
    EXPECT_EQ(child_names(group), std::vector<std::string>{"tower"});
    Summary tower = summary_of(top);
    EXPECT_EQ(tower.triangles, 4 * 128);
    EXPECT_EQ(tower.quads, 4 * 286);
    // two bricks along x, two above them along z, the top stud at y -76
    EXPECT_NEAR(tower.low.x, -1.6, 1e-5);
    EXPECT_NEAR(tower.high.x, 1.6, 1e-5);
    EXPECT_NEAR(tower.low.z, -1.6, 1e-5);
    EXPECT_NEAR(tower.high.z, 1.6, 1e-5);
    EXPECT_NEAR(tower.low.y, -0.96, 1e-5);
    EXPECT_NEAR(tower.high.y, 3.04, 1e-5);
    EXPECT_EQ(sections_left(), std::vector<std::string>()) << "the sections are removed afterwards";
}

// Sections named with folders, as a part library names sub-parts, are
// found by references that spell the folder either way and in any case,
// the first section among them; a byte order mark before the first line
// changes nothing. The combined file keeps their names, so that it reads
// back whole.
TEST_F(BrickImport, MultiPartSectionsNamedWithFolders)
{
    const std::string mpd = "0 FILE s/main.ldr\n"
                            "1 16 0 0 0 1 0 0 0 1 0 0 0 1 s\\sub.dat\n"
                            "1 16 5 0 0 1 0 0 0 1 0 0 0 1 S/SUB.DAT\n"
                            "0 FILE s/sub.dat\n"
                            "3 16 0 0 0 1 0 0 0 1 0\n";
    for (const std::string &text : {mpd, "\xEF\xBB\xBF" + mpd}) {
        SCOPED_TRACE(text.size());
        set_options("0000000000000000000001");
        load_notes_take();
        EXPECT_EQ(summary_of(import(file("folders.mpd", text))).triangles, 2);
        EXPECT_EQ(load_notes_take(), "");
        EXPECT_EQ(messages(), std::vector<std::string>());
        const std::string combined = dir_.path() + "/folders-complete.mpd";
        EXPECT_NE(read_file(combined).find("0 FILE s/sub.dat\n"), std::string::npos);
        EXPECT_EQ(summary_of(import(combined)).triangles, 2);
        EXPECT_EQ(load_notes_take(), "");
    }
}

// Two processes importing the same multi-part model at once each get the
// whole model: every import splits into a directory of its own.
TEST_F(BrickImport, ConcurrentMultiPartImportsAreWhole)
{
    const int rounds = 40;
    auto whole_imports = [&] {
        int whole = 0;
        for (int i = 0; i < rounds; i++) {
            VorlObject *top = brickport_import((fixture_library() + "/tower.mpd").c_str());
            whole += summary_of(top).triangles == 4 * 128;
            object_delete(top);
        }
        return whole;
    };
    fflush(nullptr);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0)
        _exit(whole_imports() == rounds && messages().empty() ? 0 : 1);
    EXPECT_EQ(whole_imports(), rounds);
    EXPECT_EQ(messages(), std::vector<std::string>());
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the other process's imports";
    EXPECT_EQ(sections_left(), std::vector<std::string>());
}

// With no part library set, the folder of the model the user named stands
// for it (a multi-part file's own folder, not its sections'); an import
// that reads nothing says so in the status line instead of "Done.".
TEST_F(BrickImport, NoLibraryMeansTheModelsOwnFolder)
{
    set_base_path("");
    for (const char *folder : {"/shipped", "/shipped/parts", "/shipped/p"})
        ASSERT_EQ(mkdir((dir_.path() + folder).c_str(), 0700), 0);
    file("shipped/parts/part.dat", "3 16 0 0 0 1 0 0 0 1 0\n1 16 0 0 0 1 0 0 0 1 0 0 0 1 prim.dat\n");
    file("shipped/p/prim.dat", "3 16 0 0 0 2 0 0 0 2 0\n");
    struct Case {
        const char *name, *text;
        int triangles;
    } cases[] = {
        {"shipped/model.mpd", "0 FILE main.ldr\n1 16 0 0 0 1 0 0 0 1 0 0 0 1 part.dat\n", 2},
        {"shipped/model.ldr", "1 16 0 0 0 1 0 0 0 1 0 0 0 1 part.dat\n", 2},
        {"shipped/none.ldr", "1 16 0 0 0 1 0 0 0 1 0 0 0 1 missing.dat\n", 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        sink_.clear();
        const std::string path = file(c.name, c.text);
        EXPECT_EQ(summary_of(import(path)).triangles, c.triangles);
        const std::vector<std::string> status = sink_.messages();
        ASSERT_FALSE(status.empty());
        EXPECT_EQ(status.back(), c.triangles ? "Done."
                                             : "Nothing was read from the file '" + path + "'.");
    }
}

// ---- line types and options ----

TEST_F(BrickImport, LineTypesUnderOptions)
{
    const std::string model = "2 24 0 0 0 10 0 0\n"
                              "3 16 0 0 0 10 0 0 0 10 0\n"
                              "4 16 0 0 0 10 0 0 10 10 0 0 10 0\n"
                              "5 24 0 0 0 10 0 0 0 10 0 0 -10 0\n";
    struct Case {
        const char *options;
        int lines, triangles, quads, one_sided;
    } cases[] = {
        {"", 1, 1, 1, 0},
        {"000001", 0, 1, 1, 0},           // no lines
        {"000000000000000100", 1, 0, 0, 0}, // no polygons
        {"000000000000000010", 1, 2, 2, 4}, // front and back, one-sided
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.options);
        set_options(c.options);
        Summary made = import_text(model);
        EXPECT_EQ(made.lines, c.lines);
        EXPECT_EQ(made.triangles, c.triangles);
        EXPECT_EQ(made.quads, c.quads);
        EXPECT_EQ(made.one_sided, c.one_sided);
        for (Surface *s : made.surfaces) {
            EXPECT_EQ(s->smooth, s->type == SURFACE_POLYGON);
            EXPECT_EQ(s->twosided, s->type == SURFACE_POLYGON && c.one_sided == 0);
        }
    }
}

// Option 16's back surface runs through the front's corners backwards.
TEST_F(BrickImport, BackSurfaceReversesTheFront)
{
    set_options("000000000000000010");
    Summary made = import_text("3 16 0 0 0 25 0 0 0 25 0\n");
    ASSERT_EQ(made.surfaces.size(), 2u);
    std::vector<Point> front = corners_of(made.surfaces[0]), back = corners_of(made.surfaces[1]);
    std::reverse(back.begin(), back.end());
    for (int i = 0; i < 3; i++)
        EXPECT_TRUE(front[i].x == back[i].x && front[i].y == back[i].y) << i;
}

// A quad whose corners cross is put in order before it is made.
TEST_F(BrickImport, SelfCrossingQuadIsRepaired)
{
    struct Case {
        const char *corners;
    } cases[] = {
        {"0 0 0 25 0 0 0 25 0 25 25 0"}, // first and fourth exchanged, then third and fourth
        {"0 0 0 25 25 0 25 0 0 0 25 0"}, // the second and third cross
        {"0 0 0 25 0 0 25 25 0 0 25 0"}, // in order already
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.corners);
        Summary made = import_text(std::string("4 16 ") + c.corners + "\n");
        ASSERT_EQ(made.quads, 1);
        std::vector<vector_t> points;
        for (const Point &p : corners_of(made.surfaces[0]))
            points.push_back(vector_t{p.x, p.y, p.z});
        EXPECT_TRUE(is_convex(4, points.data(), 1.5707963705062866));
    }
}

// The stored block between STORE and RETRIEVE of one buffer is left out;
// a block never taken back runs to the file's end.
TEST_F(BrickImport, StoredBlocksAreSkipped)
{
    struct Case {
        const char *text;
        int triangles;
    } cases[] = {
        {"0 BUFEXCHG A STORE\n3 16 0 0 0 1 0 0 0 1 0\n0 bufexchg a retrieve\n"
         "3 16 0 0 0 2 0 0 0 2 0\n",
         1},
        {"0 BUFEXCHG A STORE\n0 BUFEXCHG B RETRIEVE\n3 16 0 0 0 1 0 0 0 1 0\n", 0},
        {"0 BUFEXCHG A RETRIEVE\n3 16 0 0 0 1 0 0 0 1 0\n", 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(import_text(c.text).triangles, c.triangles);
    }
}

// Sub-files named stud...: left out with option 10, read in their
// low-resolution form (fourth letter '2', no directory) with option 11.
TEST_F(BrickImport, StudOptions)
{
    file("stud.dat", "3 16 0 0 0 1 0 0 0 1 0\n");
    mkdir((dir_.path() + "/p").c_str(), 0700);
    file("p/stud.dat", "3 16 0 0 0 1 0 0 0 1 0\n");
    file("stu2.dat", "3 16 0 0 0 1 0 0 0 1 0\n3 16 0 0 0 2 0 0 0 2 0\n");
    struct Case {
        const char *options;
        int triangles;
    } cases[] = {{"", 2}, {"0000000000100", 0}, {"0000000000010", 4}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.options);
        set_options(c.options);
        Summary made = import_text("1 16 0 0 0 1 0 0 0 1 0 0 0 1 stud.dat\n"
                                   "1 16 0 0 0 1 0 0 0 1 0 0 0 1 p\\STUD.dat\n");
        EXPECT_EQ(made.triangles, c.triangles);
    }
}

// ---- vertex sharing ----

// Below 500 vertices an object shares only exactly equal points; from the
// 500th vertex on, points that "%f" prints the same.
TEST_F(BrickImport, SharingByPrintedPositionFromThe500thVertex)
{
    // 25 and 25.000006 file units: 1.0 and 1.00000024, two floats that
    // print as 1.000000
    std::string model = "3 16 25 0 0 25.000006 0 0 0 1000 0\n";
    for (int i = 0; i < 166; i++) {
        const std::string x = std::to_string(i + 1);
        model += "3 16 " + x + " 2000 0 " + x + " 2001 0 " + x + " 2002 0\n";
    }
    model += "3 16 50 0 0 50.00001 0 0 0 3000 0\n";
    Summary made = import_text(model);
    EXPECT_EQ(made.triangles, 168);
    EXPECT_EQ(made.vertices, 3 + 3 * 166 + 2);
}

// The key of a printed position matches the "%f" texts exactly: equal keys
// for equal texts, different ones otherwise, around rounding ties, signs of
// zero and the largest keyed values.
TEST(BrickPrintedKey, EqualExactlyWhenPrintedTheSame)
{
    std::vector<double> values = {0.0,        -0.0,          1e-9,        -1e-9,
                                  0.0078125,  0.0078135,     0.0000005,   -0.0000005,
                                  1.0000005,  1.00000049999, 0.4999995,   2.5e-7,
                                  999999.9999995, 999999.999999, 1000000.0000004, 1000000.4,
                                  1e7,        -1e300,        123.4567895, 1.0 / 3};
    std::mt19937_64 random(7);
    std::uniform_int_distribution<int> micro(-2000000, 2000000);
    std::uniform_real_distribution<double> offset(-1e-12, 1e-12);
    for (int i = 0; i < 2000; i++) {
        const double tie = (micro(random) + 0.5) / 1e6;
        values.push_back(tie);
        values.push_back(tie + offset(random));
        values.push_back(nextafter(tie, 1e9));
        values.push_back(nextafter(tie, -1e9));
    }
    auto canonical = [](double v) {
        PrintedKey key;
        std::string text;
        return printed_key(v, 0.5, -0.5, &key, &text) ? "k" + std::to_string(key.code[0])
                                                       : "t" + text.substr(0, text.find(','));
    };
    std::map<std::string, std::string> key_of_text;
    std::map<std::string, std::string> text_of_key;
    for (double v : values) {
        char text[400];
        snprintf(text, sizeof text, "%f", v);
        const std::string key = canonical(v);
        auto a = key_of_text.emplace(text, key);
        EXPECT_EQ(a.first->second, key) << text;
        auto b = text_of_key.emplace(key, text);
        EXPECT_EQ(b.first->second, text) << key;
    }
}

// With option 2 each directly placed sub-file is an object of its own (none
// for one that draws nothing), and the main file's later lines share only
// the main object's vertices, though the sub-file object (601 vertices)
// already shares by printed position.
TEST_F(BrickImport, SubFileObjectsKeepTheirOwnVertices)
{
    std::string many;
    for (int i = 1; i <= 300; i++)
        many += "3 16 " + std::to_string(i) + " 0 0 0 " + std::to_string(i) + " 0 0 0 7\n";
    file("part.dat", many);
    file("empty.dat", "0 nothing drawn\n");
    set_options("001");
    VorlObject *top = import_model("3 16 0 0 0 1 0 0 0 1 0\n"
                                      "1 16 0 0 0 1 0 0 0 1 0 0 0 1 part.dat\n"
                                      "1 16 0 0 0 1 0 0 0 1 0 0 0 1 empty.dat\n"
                                      "3 16 0 0 0 1 0 0 0 1 0\n"
                                      "3 16 5 0 0 6 0 0 0 0 7\n");
    EXPECT_EQ(child_names(top), (std::vector<std::string>{"model", "part"}));
    EXPECT_EQ(summary_of(top).triangles, 303);
}

// ---- the dialogs around an import ----

// An import cancelled in the settings dialog returns nothing and leaves
// everything as it was: no palette material, no temporary directory, no
// progress window.
TEST_F(BrickImport, CancelChangesNothing)
{
    sink_.eval("set ::settings_answer 0");
    const int palette = vorl_get_num_palette();
    EXPECT_EQ(import(fixture_library() + "/tower.mpd"), nullptr);
    EXPECT_EQ(vorl_get_num_palette(), palette);
    EXPECT_EQ(sink_.calls("brk_settings").size(), 1u);
    EXPECT_TRUE(sink_.calls("brk_abort_start").empty());
    EXPECT_TRUE(sink_.messages().empty());
    EXPECT_EQ(sections_left(), std::vector<std::string>());
}

// The stop button ends a long read; what was read before is kept, and the
// import ends as usual. The progress window shows the main file's share.
TEST_F(BrickImport, StopButtonKeepsWhatWasRead)
{
    std::string model;
    for (int i = 0; i < 5000; i++)
        model += "3 16 " + std::to_string(i) + " 0 0 0 1 0 0 0 1\n";
    sink_.eval("set ::abort_from 3"); // after lines 1, 1000 and 2000
    Summary made = import_text(model);
    EXPECT_EQ(made.triangles, 2000);
    EXPECT_EQ(sink_.calls("brk_abort_end").size(), 1u);
    const std::vector<std::string> status = sink_.calls(".brickport_abort.status");
    ASSERT_EQ(status.size(), 3u);
    EXPECT_EQ(status[0], "configure -width 13");
    EXPECT_EQ(status[1].rfind("configure -text Loading : ", 0), 0u) << status[1];
    EXPECT_EQ(sink_.calls("centre_window_on_screen"),
              std::vector<std::string>{".brickport_abort"});
}

// Stopped inside a sub-file, the files that placed it stop too: the line
// after the reference is not read.
TEST_F(BrickImport, StopInsideASubFileStopsTheModel)
{
    std::string part;
    for (int i = 0; i < 5000; i++)
        part += "3 16 " + std::to_string(i) + " 0 0 0 1 0 0 0 1\n";
    file("long.dat", part);
    // the test due at the start comes after the sub-file's first line; the
    // second, after the import's 1000th line, stops
    sink_.eval("set ::abort_from 2");
    Summary made = import_text("1 16 0 0 0 1 0 0 0 1 0 0 0 1 long.dat\n3 16 9 9 9 1 0 0 0 1 0\n");
    EXPECT_EQ(made.triangles, 999);
    EXPECT_EQ(sink_.eval("set ::abort_tests"), "3");
}

// Where the model goes: into the container itself, or with option 1 into a
// group named after the file; a model that makes no surface leaves the
// container empty, never freed.
TEST_F(BrickImport, ContainerChildren)
{
    struct Case {
        const char *options;
        const char *text;
        std::vector<std::string> children, grandchildren;
    } cases[] = {
        {"", "3 16 0 0 0 1 0 0 0 1 0\n", {"model"}, {}},
        {"01", "3 16 0 0 0 1 0 0 0 1 0\n", {"model"}, {"model"}},
        {"", "0 comments only\n5 24 0 0 0 1 0 0 0 1 0 0 1 0\n", {}, {}},
        {"01", "0 comments only\n", {}, {}},
        {"01", "", {}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.options) + " " + c.text);
        set_options(c.options);
        VorlObject *top = import_model(c.text);
        ASSERT_TRUE(top);
        EXPECT_EQ(child_names(top), c.children);
        listitem *first = vorl_object_get_childrenlist(top);
        if (first) {
            EXPECT_EQ(child_names(static_cast<VorlObject *>(first->data)), c.grandchildren);
        }
    }
}

// Option 21 writes every file read into one multi-part file beside the
// model, once: the option is cleared afterwards.
TEST_F(BrickImport, CombinedFileIsAOneShotRequest)
{
    file("part.dat", "3 16 0 0 0 1 0 0 0 1 0\n");
    set_options("0000000000000000000001");
    import_model("1 16 0 0 0 1 0 0 0 1 0 0 0 1 part.dat\n");
    EXPECT_EQ(std::string(brickport_settings), "0000000000000000000000");
    const std::string combined = read_file(dir_.path() + "/model-complete.mpd");
    EXPECT_NE(combined.find("0 FILE model.brk"), std::string::npos) << combined;
    EXPECT_NE(combined.find("0 FILE part.dat"), std::string::npos) << combined;
}

// ---- round trip ----

// The red brick written out and read back: every triangle of the first
// import comes back in order, within the file's six digits, on the same
// material, and every edge line with it.
TEST_F(BrickImport, ExportedBrickReadsBackTheSame)
{
    VorlObject *first = import_model("1 4 0 0 0 1 0 0 0 1 0 0 0 1 3001.dat\n");
    ASSERT_TRUE(first);
    std::vector<std::vector<Point>> triangles;
    std::vector<int> materials;
    for (listitem *o = vorl_object_get_childrenlist(first); o; o = o->next) {
        listitem *made = vorl_object_get_triangle_surfaces(static_cast<VorlObject *>(o->data));
        for (listitem *l = made; l; l = l->next) {
            triangles.push_back(corners_of(static_cast<Surface *>(l->data)));
            materials.push_back(static_cast<Surface *>(l->data)->material);
        }
        vorl_surfacelist_free(&made);
    }
    std::string path = dir_.path() + "/written.brk";
    ASSERT_EQ(brickport::brickport_export(&path[0], first), 1);

    load_notes_take();
    Summary again = summary_of(import(path));
    EXPECT_EQ(messages(), std::vector<std::string>());
    EXPECT_EQ(load_notes_take(), "");
    EXPECT_EQ(again.lines, 472);
    EXPECT_EQ(again.quads, 0);
    ASSERT_EQ(again.triangles, 128 + 2 * 286);
    ASSERT_EQ(triangles.size(), size_t(again.triangles));
    size_t t = 0;
    for (Surface *s : again.surfaces) {
        if (s->type == SURFACE_LINE)
            continue;
        SCOPED_TRACE("triangle " + std::to_string(t));
        std::vector<Point> back = corners_of(s);
        for (int i = 0; i < 3; i++) {
            EXPECT_NEAR(back[i].x, triangles[t][i].x, 1e-5);
            EXPECT_NEAR(back[i].y, triangles[t][i].y, 1e-5);
            EXPECT_NEAR(back[i].z, triangles[t][i].z, 1e-5);
        }
        EXPECT_EQ(s->material, materials[t]);
        t++;
    }
}

} // namespace
