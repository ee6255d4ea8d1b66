// brick_import_test.cpp: the brickport plug-in's reader, compiled from the
// plug-in's sources against the core, in a Tcl interpreter without Tk whose
// stub procedures stand in for the plug-in's dialogs.
#include "brick_count.h"
#include "brick_export.h"
#include "brick_import.h"
#include "brickport.h"

#include "formats/mutate_bytes.h"
#include "formats/mutate_lines.h"
#include "support/files.h"
#include "support/time_scale.h"
#include "support/ui_sink.h"

#include <gtest/gtest.h>

#include <math.h>
#include <stdio.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

// The core's start-up steps the reader depends on.
void init_classes();
void create_palette();
// The notes kept for the load's message box, taken.
std::string load_notes_take();

using namespace brickport;

namespace {

// Stubs of the plug-in's script: the settings dialog answers
// ::settings_answer, the stop button answers "1" from its ::abort_from-th
// test on (never when 0), and the progress window records its calls.
const char kScriptStubs[] = R"tcl(
    set ::settings_answer 1
    set ::abort_from 0
    set ::abort_tests 0
    proc brk_settings {} { lappend ::ui_calls brk_settings; return $::settings_answer }
    proc brk_abort_start {} { lappend ::ui_calls brk_abort_start }
    proc brk_abort_end {} { lappend ::ui_calls brk_abort_end }
    proc brk_abort_test {} {
        incr ::abort_tests
        expr {$::abort_from > 0 && $::abort_tests >= $::abort_from}
    }
    proc .brickport_abort.status {args} {
        lappend ::ui_calls [linsert $args 0 .brickport_abort.status]
    }
    proc centre_window_on_screen {args} {
        lappend ::ui_calls [linsert $args 0 centre_window_on_screen]
    }
)tcl";

std::string fixture_library()
{
    return std::string(VORL_FIXTURES_DIR) + "/plugins/brickport";
}

struct Point {
    double x, y, z;
};

// What an import made, read back through the plug-in interface.
struct Summary {
    int triangles = 0, quads = 0, lines = 0, one_sided = 0;
    long vertices = 0;
    Point low = {1e30, 1e30, 1e30}, high = {-1e30, -1e30, -1e30};
    std::vector<Surface *> surfaces; // every surface, object by object
};

void summarise(VorlObject *object, Summary &summary)
{
    summary.vertices += vorl_object_get_num_vertices(object);
    for (listitem *l = vorl_object_get_vertexlist(object); l; l = l->next) {
        const point3_t &p = static_cast<Vertex *>(l->data)->position;
        summary.low = {std::min<double>(summary.low.x, p.x), std::min<double>(summary.low.y, p.y),
                       std::min<double>(summary.low.z, p.z)};
        summary.high = {std::max<double>(summary.high.x, p.x),
                        std::max<double>(summary.high.y, p.y),
                        std::max<double>(summary.high.z, p.z)};
    }
    for (listitem *l = vorl_object_get_surfacelist(object); l; l = l->next) {
        Surface *s = static_cast<Surface *>(l->data);
        summary.surfaces.push_back(s);
        if (s->type == SURFACE_LINE)
            summary.lines++;
        else if (s->corner_count == 3)
            summary.triangles++;
        else if (s->corner_count == 4)
            summary.quads++;
        summary.one_sided += s->type == SURFACE_POLYGON && !s->twosided;
    }
    for (listitem *l = vorl_object_get_childrenlist(object); l; l = l->next)
        summarise(static_cast<VorlObject *>(l->data), summary);
}

Summary summary_of(VorlObject *top)
{
    Summary summary;
    if (top)
        summarise(top, summary);
    return summary;
}

// Every corner of every surface below top stands on a vertex of the
// surface's own object, and every number is finite.
void expect_sound(VorlObject *object)
{
    std::set<Vertex *> own;
    for (listitem *l = vorl_object_get_vertexlist(object); l; l = l->next) {
        Vertex *v = static_cast<Vertex *>(l->data);
        own.insert(v);
        EXPECT_TRUE(isfinite(v->position.x) && isfinite(v->position.y) && isfinite(v->position.z));
    }
    for (listitem *l = vorl_object_get_surfacelist(object); l; l = l->next)
        for (listitem *c = static_cast<Surface *>(l->data)->corners; c; c = c->next)
            EXPECT_TRUE(own.count(static_cast<svertex_t *>(c->data)->vertex))
                << "a corner of '" << vorl_object_get_name(object) << "' on another's vertex";
    for (listitem *l = vorl_object_get_childrenlist(object); l; l = l->next)
        expect_sound(static_cast<VorlObject *>(l->data));
}

std::vector<std::string> child_names(VorlObject *object)
{
    std::vector<std::string> names;
    for (listitem *l = vorl_object_get_childrenlist(object); l; l = l->next) {
        const char *name = vorl_object_get_name(static_cast<VorlObject *>(l->data));
        names.push_back(name ? name : "");
    }
    return names;
}

std::vector<Point> corners_of(Surface *surface)
{
    std::vector<Point> points;
    for (listitem *c = surface->corners; c; c = c->next) {
        const point3_t &p = static_cast<svertex_t *>(c->data)->vertex->position;
        points.push_back({p.x, p.y, p.z});
    }
    return points;
}

// The volume the polygons below object enclose (each a fan from its first
// corner): positive when they face outward, counter-clockwise seen from
// outside.
double signed_volume(VorlObject *object)
{
    double volume = 0;
    for (listitem *l = vorl_object_get_surfacelist(object); l; l = l->next) {
        Surface *s = static_cast<Surface *>(l->data);
        if (s->type != SURFACE_POLYGON)
            continue;
        std::vector<Point> p = corners_of(s);
        for (size_t i = 1; i + 1 < p.size(); i++)
            volume += (p[0].x * (p[i].y * p[i + 1].z - p[i].z * p[i + 1].y) -
                       p[0].y * (p[i].x * p[i + 1].z - p[i].z * p[i + 1].x) +
                       p[0].z * (p[i].x * p[i + 1].y - p[i].y * p[i + 1].x)) /
                      6;
    }
    for (listitem *l = vorl_object_get_childrenlist(object); l; l = l->next)
        volume += signed_volume(static_cast<VorlObject *>(l->data));
    return volume;
}

// Edges that two polygons of one object run along the same way: where
// neighbours face alike, each shared edge runs once each way.
int edges_run_the_same_way(VorlObject *object)
{
    std::map<std::pair<Vertex *, Vertex *>, int> runs;
    for (listitem *l = vorl_object_get_surfacelist(object); l; l = l->next) {
        Surface *s = static_cast<Surface *>(l->data);
        if (s->type != SURFACE_POLYGON)
            continue;
        for (listitem *c = s->corners; c; c = c->next) {
            listitem *next = c->next ? c->next : s->corners;
            runs[{static_cast<svertex_t *>(c->data)->vertex,
                  static_cast<svertex_t *>(next->data)->vertex}]++;
        }
    }
    int same = 0;
    for (const auto &run : runs)
        same += run.second > 1;
    for (listitem *l = vorl_object_get_childrenlist(object); l; l = l->next)
        same += edges_run_the_same_way(static_cast<VorlObject *>(l->data));
    return same;
}

// The diffuse colour of a palette material, in bytes.
std::vector<int> diffuse_bytes(int material)
{
    float rgb[3] = {-1, -1, -1};
    vorl_entity_get_rgb_value(reinterpret_cast<VorlEntity *>(vorl_palette_get_material(material)),
                              "diffuse", rgb);
    return {int(lround(rgb[0] * 255)), int(lround(rgb[1] * 255)), int(lround(rgb[2] * 255))};
}

class BrickImport : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        init_classes();
        create_palette();
    }

    void SetUp() override
    {
        sink_.eval(kScriptStubs);
        temporary_ = dir_.path() + "/tmp";
        ASSERT_EQ(mkdir(temporary_.c_str(), 0700), 0);
        const char *old = getenv("TMPDIR");
        saved_tmpdir_ = old ? std::make_unique<std::string>(old) : nullptr;
        setenv("TMPDIR", temporary_.c_str(), 1);
        set_options("");
        set_base_path(fixture_library());
    }
    void TearDown() override
    {
        for (VorlObject *made : made_)
            object_delete(made);
        brickport_settings = nullptr;
        brickport_base_path = nullptr;
        saved_tmpdir_ ? setenv("TMPDIR", saved_tmpdir_->c_str(), 1) : unsetenv("TMPDIR");
    }

    void set_options(const std::string &options)
    {
        options_.assign(options.begin(), options.end());
        options_.push_back('\0');
        brickport_settings = options_.data();
    }
    void set_base_path(const std::string &path)
    {
        base_path_.assign(path.begin(), path.end());
        base_path_.push_back('\0');
        brickport_base_path = base_path_.data();
    }

    // Writes a file of the test's directory. Results: its path.
    std::string file(const std::string &name, const std::string &text)
    {
        const std::string path = dir_.path() + "/" + name;
        EXPECT_TRUE(write_file(path, text)) << path;
        return path;
    }

    // Imports the file; the tree is deleted after the test.
    VorlObject *import(const std::string &path)
    {
        VorlObject *top = brickport_import(path.c_str());
        if (top)
            made_.push_back(top);
        return top;
    }
    // Imports text as the file model.brk and checks the result is sound.
    VorlObject *import_model(const std::string &text)
    {
        VorlObject *top = import(file("model.brk", text));
        EXPECT_TRUE(top);
        if (top)
            expect_sound(top);
        return top;
    }
    Summary import_text(const std::string &text) { return summary_of(import_model(text)); }
    // Files f1.dat to f<depth>.dat, each placing the one before twice, side
    // by side; f0.dat holds leaf.
    void fan_out(const std::string &leaf, int depth)
    {
        file("f0.dat", leaf);
        for (int i = 1; i <= depth; i++) {
            const std::string before = "f" + std::to_string(i - 1) + ".dat\n";
            file("f" + std::to_string(i) + ".dat", "1 16 1 0 0 1 0 0 0 1 0 0 0 1 " + before +
                                                       "1 16 0 1 0 1 0 0 0 1 0 0 0 1 " + before);
        }
    }

    std::vector<std::string> messages() { return sink_.calls("tk_messageBox"); }

    // What the model text, read as model.brk (the settings not asked,
    // which would cost a round of the event loop each), draws: each
    // surface as its type, colour and corners, told apart (a line written
    // twice draws its surface twice over the same vertices).
    std::set<std::string> distinct_surfaces(const std::string &text)
    {
        std::set<std::string> distinct;
        VorlObject *top = brickport_read(file("model.brk", text).c_str());
        if (top)
            made_.push_back(top);
        for (Surface *s : summary_of(top).surfaces) {
            std::string line = std::to_string(s->type);
            for (int byte : diffuse_bytes(s->material))
                line += " " + std::to_string(byte);
            for (listitem *c = s->corners; c; c = c->next) {
                const point3_t &p = static_cast<svertex_t *>(c->data)->vertex->position;
                line += " (" + std::to_string(p.x) + " " + std::to_string(p.y) + " " +
                        std::to_string(p.z) + ")";
            }
            distinct.insert(line);
        }
        return distinct;
    }

    // The temporary directories of multi-part files, none once an import
    // has ended.
    std::vector<std::string> sections_left() { return directory_entries(temporary_); }

    UiSink sink_;
    TempDir dir_{"brick_import_"};
    std::string temporary_; // TMPDIR during the test
    std::unique_ptr<std::string> saved_tmpdir_;
    std::vector<char> options_, base_path_;
    std::vector<VorlObject *> made_;
};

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

// Each kind of loss is told with its first line, however many lines of
// another kind come before it; lines may end in CR LF or in a lone CR, as
// files from other systems do.
TEST_F(BrickImport, EveryKindOfLossIsToldAndEveryLineEndRead)
{
    const std::string triangle = "3 16 0 0 0 1 0 0 0 1 0";
    std::string text;
    for (int i = 0; i < 10; i++)
        text += triangle + " junk\n";
    text += "0 BUFEXCHG A STORE\n";
    for (int i = 0; i < 20; i++)
        text += triangle + "\n";
    load_notes_take();
    Summary made = import_text(text);
    const std::string notes = load_notes_take();
    EXPECT_EQ(made.triangles, 10);
    EXPECT_NE(notes.find("model.brk line 1: text after the triangle's 9 numbers: the triangle is "
                         "read, the text left out (and 9 more like it)"),
              std::string::npos)
        << notes;
    EXPECT_NE(notes.find("model.brk line 11: a stored block that no RETRIEVE line ends: the rest "
                         "of the file is left out"),
              std::string::npos)
        << notes;

    for (const char *end : {"\r", "\r\n", "\n"}) {
        SCOPED_TRACE(testing::PrintToString(std::string(end)));
        load_notes_take();
        made = import_text("0 a comment" + std::string(end) + triangle + end + triangle + " " +
                           end + "2 24 0 0 0 1 1 0" + end);
        EXPECT_EQ(made.triangles, 2);
        EXPECT_EQ(made.lines, 1);
        EXPECT_EQ(load_notes_take(), "");
        // A multi-part file of lone CRs: its sections are found.
        const std::string mpd = file("lone.mpd", "0 FILE main.ldr" + std::string(end) +
                                                     "1 16 0 0 0 1 0 0 0 1 0 0 0 1 part.ldr" + end +
                                                     "0 FILE part.ldr" + end + triangle + end);
        EXPECT_EQ(summary_of(import(mpd)).triangles, 1);
        EXPECT_EQ(messages(), std::vector<std::string>());
    }
}

// Every line of a small model cut, doubled, garbled word by word and put in
// another case: each mutant is read with a note or a message, or read
// whole: the same distinct surfaces as the model (a line written twice
// draws its surface twice over the same vertices).
TEST_F(BrickImport, MutantsAreToldOrReadWhole)
{
    file("part.dat", "0 a part\n3 16 0 0 0 2 0 0 0 2 0\n2 24 0 0 0 0 2 0\n");
    const std::string model = "0 a model\n"
                              "1 4 5 0 0 1 0 0 0 1 0 0 0 1 part.dat\n"
                              "3 2 0 0 0 1 0 0 0 1 0\n"
                              "4 14 0 0 1 1 0 1 1 1 1 0 1 1\n"
                              "2 24 0 0 0 0 0 1\n"
                              "5 24 0 0 0 1 1 0 0 1 0 1 0 0\n";
    auto surfaces = [this](const std::string &text) { return distinct_surfaces(text); };
    load_notes_take();
    const std::set<std::string> expected = surfaces(model);
    ASSERT_EQ(expected.size(), 5u);
    ASSERT_EQ(load_notes_take(), "");
    for (const LineMutant &mutant : line_mutants(model)) {
        sink_.clear();
        const std::set<std::string> got = surfaces(mutant.text);
        const std::string notes = load_notes_take();
        if (notes.empty() && messages().empty()) {
            EXPECT_EQ(got, expected) << mutant.what << "\n" << mutant.text;
        }
    }
}

// The bytes of a small model and of its sub-file flipped, inserted and
// deleted, each file cut at every offset, in other line ends and
// encodings, its numbers in hexadecimal and beyond any range: no crash, no
// hang; each is told or read whole. Every number is one digit, so that no
// lost digit makes another valid number; a cut file may only lose
// surfaces. The comment comes last: a comment line that loses its line end
// takes the next line in with it, which no reader can tell.
TEST_F(BrickImport, ByteMutantsAreToldOrReadWhole)
{
    const std::string part = "3 6 0 0 0 2 0 0 0 2 0\n0 a part\n";
    const std::string model = "1 4 5 0 0 1 0 0 0 1 0 0 0 1 p.dat\n"
                              "3 2 0 0 0 1 0 0 0 1 0\n"
                              "4 1 0 0 1 1 0 1 1 1 1 0 1 1\n"
                              "2 8 0 0 0 0 0 1\n";
    file("p.dat", part);
    load_notes_take();
    const std::set<std::string> expected = distinct_surfaces(model);
    ASSERT_EQ(expected.size(), 4u);
    ASSERT_EQ(load_notes_take(), "");
    for (const bool in_part : {false, true})
        for (const ByteMutant &mutant : byte_mutants(in_part ? part : model)) {
            SCOPED_TRACE(std::string(in_part ? "p.dat: " : "model.brk: ") + mutant.what);
            sink_.clear();
            if (in_part)
                file("p.dat", mutant.text);
            const std::set<std::string> got = distinct_surfaces(in_part ? model : mutant.text);
            if (!load_notes_take().empty() || !messages().empty())
                continue;
            if (mutant.cut)
                EXPECT_TRUE(std::includes(expected.begin(), expected.end(), got.begin(),
                                          got.end()));
            else
                EXPECT_EQ(got, expected);
        }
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

// Malformed lines make nothing, and the load's notes name the line and
// what was left out; numbers that cannot give a finite point (NaN,
// infinities, beyond single precision) leave their line out, while a
// singular placement (a flattened part) is legal. Text after a line's
// numbers is told, the line read.
TEST_F(BrickImport, MalformedAndNonFiniteLinesAreToldAndSkipped)
{
    file("sub.dat", "3 16 0 0 0 10 0 0 0 10 0\n");
    const char *const kSubFile =
        "model.brk line 1: a sub-file line without its colour, 12 numbers and file name";
    const char *const kNoType = "model.brk line 1: a line that does not begin with a line type";
    const char *const kPlacement = "a placement that is not finite";
    const char *const kTriangle = "a triangle whose corners are not finite";
    const char *const kSubTriangle = "sub.dat line 1: a triangle whose corners are not finite";
    struct Case {
        const char *line;
        int triangles;
        const char *note; // "": none
    } cases[] = {
        {"1 16 0 0 0 1 0 0 0 1 0 0 0 1", 0, kSubFile}, // no file name
        {"1 16 0 0 0 1 0 0 0 1 0 0 sub.dat", 0, kSubFile},
        {"2 24 0 0 0 1 1", 0, "a line without its colour and 6 numbers"},
        {"3 16 0 0 0 1 0 0 0 1", 0, "a triangle without its colour and 9 numbers"},
        {"4 16 0 0 0 1 0 0 1 1 0 0 1", 0, "a quadrilateral without its colour and 12 numbers"},
        {"3", 0, "a triangle without"},
        {"3 16 0 0 0 1x 0 0 0 1 0", 0, "a triangle without"},
        {"33 16 0 0 0 1 0 0 0 1 0", 0, kNoType}, // not one digit
        {"x 16 0 0 0 1 0 0 0 1 0", 0, kNoType},
        {"7 16 0 0 0 1 0 0 0 1 0", 0, "a line of a type other than 0 to 5"},
        {"3 16 nan 0 0 1 0 0 0 1 0", 0, kTriangle},
        {"3 16 0 0 0 inf 0 0 0 1 0", 0, kTriangle},
        {"3 16 0 0 0 1e300 0 0 0 1 0", 0, kTriangle}, // no single-precision number
        {"4 16 0 0 0 1 0 0 1 1 0 0 -inf 0", 0, "a quadrilateral whose corners are not finite"},
        {"2 24 0 0 0 nan 1 0", 0, "a line whose points are not finite"},
        {"1 16 0 0 0 nan 0 0 0 1 0 0 0 1 sub.dat", 0, kPlacement},
        {"1 16 inf 0 0 1 0 0 0 1 0 0 0 1 sub.dat", 0, kPlacement},
        // Placements beyond any number and beyond a float: the points they
        // place are not finite.
        {"1 16 0 0 0 1e200 0 0 0 1e200 0 0 0 1e200 sub.dat", 0, kSubTriangle},
        {"1 16 0 0 0 1e40 0 0 0 1e40 0 0 0 1e40 sub.dat", 0, kSubTriangle},
        {"0 BUFEXCHG A STORE", 0, "a stored block that no RETRIEVE line ends"},
        {"3 16 0 0 0 1 0 0 0 1 0 0 1 0", 1, "text after the triangle's 9 numbers"},
        {"3 16 0 0 0 1 0 0 0 1 0x", 1, "text after the triangle's 9 numbers"},
        {"2 24 0 0 0 1 1 0 junk", 0, "text after the line's 6 numbers"},
        {"1 16 0 0 0 0 0 0 0 0 0 0 0 0 sub.dat", 1, "an all-zero matrix: it is read, folded "
                                                    "to a point"},
        {"1 16 0 0 0 1 0 0 0 0 0 0 0 1 sub.dat", 1, ""}, // flattened
        {"  \t 3 16 0 0 0 1 0 0 0 1 0", 1, ""},
        {"3\t16 0 0 0 1 0 0 0 1 0", 1, ""},
        {"5 24 0 0 0 1 1 0 0 1 0 1 0 0", 0, ""}, // an optional line, never drawn
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.line);
        load_notes_take();
        Summary made = import_text(std::string(c.line) + "\n");
        const std::string notes = load_notes_take();
        EXPECT_EQ(made.triangles, c.triangles);
        EXPECT_EQ(made.quads, 0);
        EXPECT_EQ(messages(), std::vector<std::string>());
        if (*c.note)
            EXPECT_NE(notes.find(c.note), std::string::npos) << notes;
        else
            EXPECT_EQ(notes, "");
    }
}

// Lines are read whole, however long, in time that grows with their length
// (a meta command of many words included).
TEST_F(BrickImport, LongLinesAreReadWhole)
{
    const std::string blanks(100000, ' ');
    const std::string letters(100000, 'x');
    std::string words;
    for (int i = 0; i < 100000; i++)
        words += "CLIP ";
    Summary made = import_text("0 " + letters + "\n0 BFC " + words + "\n3 16 0 0 0" + blanks +
                               "1 0 0 0 1 0\n1 16 0 0 0 1 0 0 0 1 0 0 0 1 " + letters + ".dat\n");
    EXPECT_EQ(made.triangles, 1);
    EXPECT_NE(load_notes_take().find("1 part was not found and is left out (1 placement): '" +
                                     letters.substr(0, 200) + "'."),
              std::string::npos);
    EXPECT_EQ(messages(), std::vector<std::string>());
}

// ---- sub-files that are missing, circular or too deep ----

// Parts not found are named in one note, however many and however often
// placed (here 25, one of them also inside a sub-file placed twice), with
// their count and where they were looked for; the import goes on.
TEST_F(BrickImport, MissingPartsAreNamedInOneNote)
{
    std::string model = "3 16 0 0 0 1 0 0 0 1 0\n1 16 0 0 0 1 0 0 0 1 0 0 0 1 sub.dat\n";
    for (int i = 0; i < 25; i++)
        model += "1 16 0 0 0 1 0 0 0 1 0 0 0 1 p" + std::to_string(i) + ".dat\n";
    model += "1 16 0 0 0 1 0 0 0 1 0 0 0 1 sub.dat\n";
    file("sub.dat", "1 16 0 0 0 1 0 0 0 1 0 0 0 1 p0.dat\n");
    std::string named = "'p0.dat'";
    for (int i = 1; i < 20; i++)
        named += ", 'p" + std::to_string(i) + ".dat'";
    const struct {
        std::string library;
        std::string where;
    } cases[] = {
        {fixture_library(), "They were looked for in the part library '" + fixture_library() +
                                "' (the preference brickport_base_path) and beside the model."},
        {"", "The part library (the preference brickport_base_path) is not set: they were "
             "looked for beside the model only."},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.library);
        set_base_path(c.library);
        sink_.clear();
        load_notes_take();
        EXPECT_EQ(import_text(model).triangles, 1);
        EXPECT_EQ(load_notes_take(), "25 parts were not found and are left out (27 placements): " +
                                         named + " and 5 more.\n" + c.where);
        EXPECT_EQ(messages(), std::vector<std::string>());
    }
}

// A file that places itself, at once or through another, and a chain of
// 10,000 files each placing the next: each is told in one note, and what
// lies above the loop or the depth limit is read.
TEST_F(BrickImport, LoopsAndDeepChainsAreToldOnceAndTheRestRead)
{
    file("a.dat", "3 16 0 0 0 1 0 0 0 1 0\n1 16 0 0 0 1 0 0 0 1 0 0 0 1 b.dat\n");
    file("b.dat", "3 16 0 0 0 2 0 0 0 2 0\n1 16 0 0 0 1 0 0 0 1 0 0 0 1 a.dat\n");
    file("self.dat", "3 16 0 0 0 3 0 0 0 3 0\n1 16 5 0 0 1 0 0 0 1 0 0 0 1 self.dat\n");
    const int depth = 10000;
    for (int i = 0; i < depth; i++)
        file("c" + std::to_string(i) + ".dat",
             "3 16 0 0 0 1 0 0 0 1 0\n1 16 0 0 1 1 0 0 0 1 0 0 0 1 c" + std::to_string(i + 1) +
                 ".dat\n");
    struct Case {
        const char *main;
        int triangles;
        std::string note;
    } cases[] = {
        {"a.dat", 2, "The file 'a.dat' refers to itself; that reference is left out"},
        {"self.dat", 1, "The file 'self.dat' refers to itself; that reference is left out"},
        {"c0.dat", 64, "Sub-files are nested more than 64 deep; 'c64.dat' and the files below it "
                       "are left out"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.main);
        sink_.clear();
        load_notes_take();
        VorlObject *top = import(dir_.path() + "/" + c.main);
        ASSERT_TRUE(top);
        EXPECT_EQ(summary_of(top).triangles, c.triangles);
        EXPECT_EQ(load_notes_take(), c.note);
        EXPECT_EQ(messages(), std::vector<std::string>());
    }
}

// Files that each place the one before twice, 30 deep, would make 2^30
// triangles from 31 small files: the import counts before it makes, and
// refuses the model with a message at once, having made nothing.
TEST_F(BrickImport, SubFilesThatFanOutAreRefusedBeforeAnythingIsMade)
{
    fan_out("3 16 0 0 0 1 0 0 0 1 0\n", 30);
    const auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(import(dir_.path() + "/f30.dat"), nullptr);
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    EXPECT_LT(seconds, scaled_seconds(5));
    struct rusage usage;
    ASSERT_EQ(getrusage(RUSAGE_SELF, &usage), 0);
    EXPECT_LT(usage.ru_maxrss, 1L << 20) << "KiB at the peak";
    EXPECT_EQ(messages(),
              std::vector<std::string>{"The model '" + dir_.path() +
                                       "/f30.dat' would make more than 4000000 surfaces, lines "
                                       "and sub-file placements (its sub-files place one another "
                                       "over and over); it is not read."});
    EXPECT_TRUE(sink_.calls("brk_abort_start").empty());
    EXPECT_EQ(sections_left(), std::vector<std::string>());
}

// The count before an import: every surface and line the files' lines
// make and every placement followed, as the import reads them.
TEST_F(BrickImport, CountOfWhatAnImportWouldMake)
{
    fan_out("3 16 0 0 0 1 0 0 0 1 0\n2 24 0 0 0 1 1 1\n5 24 0 0 0 1 1 1 0 0 1 0 0 2\n", 5);
    file("self.dat", "3 16 0 0 0 1 0 0 0 1 0\n1 16 0 0 0 1 0 0 0 1 0 0 0 1 self.dat\n");
    file("a.dat", "3 16 0 0 0 1 0 0 0 1 0\n1 16 0 0 0 1 0 0 0 1 0 0 0 1 b.dat\n");
    file("b.dat", "4 16 0 0 0 1 0 0 1 1 0 0 1 0\n1 16 0 0 0 1 0 0 0 1 0 0 0 1 a.dat\n");
    file("x.dat", "1 16 0 0 0 1 0 0 0 1 0 0 0 1 a.dat\n1 16 0 0 0 1 0 0 0 1 0 0 0 1 a.dat\n");
    file("y.dat", "1 16 0 0 0 1 0 0 0 1 0 0 0 1 b.dat\n1 16 0 0 0 1 0 0 0 1 0 0 0 1 x.dat\n");
    file("studs.dat", "1 16 0 0 0 1 0 0 0 1 0 0 0 1 stud.dat\n3 16 0 0 0 1 0 0 0 1 0\n");
    file("stud.dat", "3 16 0 0 0 1 0 0 0 1 0\n");
    struct Case {
        const char *file, *options;
        uint64_t made;
    } cases[] = {
        {"f5.dat", "", 32 * 2 + 62}, // a triangle and a line at each of 32 leaves
        {"f5.dat", "000001", 32 + 62},                 // no lines
        {"f5.dat", "000000000000000100", 32 + 62},     // no polygons
        {"f5.dat", "000000000000000010", 32 * 3 + 62}, // polygons twice
        {"self.dat", "", 2},  // its triangle and the placement of itself, left out
        {"a.dat", "", 4},
        {"x.dat", "", 2 * (1 + 4)},
        // b is counted whole, as where it began its loop, also where a places
        // it: the count may run over, never short
        {"y.dat", "", (1 + 4) + 1 + 2 * (1 + 1 + 1 + 4)},
        {"studs.dat", "", 3},
        {"studs.dat", "0000000000100", 1},
        {"missing.dat", "", 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.file) + " " + c.options);
        set_options(c.options);
        std::unordered_map<std::string, std::string> identities;
        MadeCounter counter(1000, identities);
        main_file.set(dir_.path() + "/" + c.file);
        EXPECT_EQ(counter.count(dir_.path() + "/" + c.file), c.made);
        file_list.free_list();
    }
    // past the limit the count stops
    std::unordered_map<std::string, std::string> identities;
    EXPECT_GT(MadeCounter(100, identities).count(dir_.path() + "/f5.dat"), 100u);
    file_list.free_list();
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
