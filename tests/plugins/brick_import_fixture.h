// brick_import_fixture.h: what the tests of the brickport plug-in's reader
// share: the reader compiled from the plug-in's sources against the core,
// in a Tcl interpreter without Tk whose stub procedures stand in for the
// plug-in's dialogs, and the look at what an import made.
#pragma once

#include "brickport.h"

#include "support/files.h"
#include "support/ui_sink.h"

#include <gtest/gtest.h>

#include <math.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <algorithm>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

// The core's start-up steps the reader depends on.
void init_classes();
void create_palette();
// The notes kept for the load's message box, taken.
std::string load_notes_take();

using namespace brickport;

// Stubs of the plug-in's script: the settings dialog answers
// ::settings_answer, the stop button answers "1" from its ::abort_from-th
// test on (never when 0), and the progress window records its calls.
inline const char kScriptStubs[] = R"tcl(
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

inline std::string fixture_library()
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

inline void summarise(VorlObject *object, Summary &summary)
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

inline Summary summary_of(VorlObject *top)
{
    Summary summary;
    if (top)
        summarise(top, summary);
    return summary;
}

// Every corner of every surface below top stands on a vertex of the
// surface's own object, and every number is finite.
inline void expect_sound(VorlObject *object)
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

inline std::vector<std::string> child_names(VorlObject *object)
{
    std::vector<std::string> names;
    for (listitem *l = vorl_object_get_childrenlist(object); l; l = l->next) {
        const char *name = vorl_object_get_name(static_cast<VorlObject *>(l->data));
        names.push_back(name ? name : "");
    }
    return names;
}

inline std::vector<Point> corners_of(Surface *surface)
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
inline double signed_volume(VorlObject *object)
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
inline int edges_run_the_same_way(VorlObject *object)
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
inline std::vector<int> diffuse_bytes(int material)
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
