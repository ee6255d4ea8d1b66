// greeble_test.cpp: the real greeble.p loaded into a host that exports the
// core, driven through its sub-commands as its dialog drives it.
#include "formats/format_table.h"
#include "model/count_bounds.h"
#include "model/object_class.h"
#include "model/vertex.h"
#include "model/world.h"
#include "shell/dispatcher.h"
#include "shell/file_registry.h"
#include "shell/plugin_host.h"
#include "shell/tcl_bridge.h"
#include "shell/undo.h"
#include "support/commands.h"
#include "support/files.h"
#include "support/fixtures.h"
#include "support/lowered_made_bounds.h"
#include "support/scene_digest.h"
#include "support/ui_sink.h"

#include <gtest/gtest.h>

#include <math.h>
#include <string.h>

#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

using testing::internal::CaptureStdout;
using testing::internal::GetCapturedStdout;

// Words of a run on the grid: final, bevelling and greebling every surface,
// two greebles each, seed 42, built-in prototypes, one object.
std::vector<std::string> run_words()
{
    return {"gbxgreeble_go", "0",  "0",  "1",  "100", "70", "100", "1",  "10", "1",
            "100",           "2",  "2",  "20", "100", "10", "45",  "90", "42", "1|0|1|0|0|90"};
}

std::vector<std::string> with(std::vector<std::string> words,
                              std::vector<std::pair<int, std::string>> changes)
{
    for (auto &change : changes)
        words[change.first] = change.second;
    return words;
}

VorlObject *child_named(VorlObject *parent, const char *name)
{
    for (listitem *l = vorl_object_get_childrenlist(parent); l; l = l->next) {
        const char *own = vorl_object_get_name(static_cast<VorlObject *>(l->data));
        if (own && std::string(own) == name)
            return static_cast<VorlObject *>(l->data);
    }
    return nullptr;
}

int children_named(VorlObject *parent, const char *name)
{
    int count = 0;
    for (listitem *l = vorl_object_get_childrenlist(parent); l; l = l->next) {
        const char *own = vorl_object_get_name(static_cast<VorlObject *>(l->data));
        count += own && std::string(own) == name;
    }
    return count;
}

// The object's vertices and surfaces, without its own line (which carries
// the selection a final run changes).
std::string geometry_of(VorlObject *object)
{
    std::string digest = object_digest(object);
    return digest.substr(digest.find('\n') + 1);
}

class Greeble : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        sink_ = new UiSink;
        // The dialog asks the core whether its fields hold numbers.
        register_vorl_command(interp);
        sink_->eval("proc add_tools_menu_item {args} {lappend ::menu_items $args}");
        sink_->eval("proc grab {args} {lappend ::grabs $args}");
        plugin_init_t record = {const_cast<char *>("greeble.p"),
                                const_cast<char *>(GREEBLE_PLUGIN_DIR),
                                const_cast<char *>(GREEBLE_PLUGIN_DIR "/greeble.p")};
        loaded_ = plugin_load(GREEBLE_PLUGIN_DIR "/greeble.p", &record);
    }
    static void TearDownTestSuite()
    {
        delete sink_;
        sink_ = nullptr;
    }
    void SetUp() override
    {
        ASSERT_TRUE(loaded_);
        fixture::reset_scene();
        grid_ = fixture::add_to_world(fixture::grid("grid"));
        answer({"select_all"});
        sink_->eval("set ::grabs {}");
        sink_->clear();
    }

    // Runs the command and answers the message boxes it showed.
    std::vector<std::string> run(const std::vector<std::string> &words)
    {
        sink_->clear();
        CaptureStdout();
        answer(words);
        stdout_ = GetCapturedStdout();
        return sink_->calls("tk_messageBox");
    }
    VorlObject *world() const { return vorl_get_world(); }

    static UiSink *sink_;
    static bool loaded_;
    VorlObject *grid_ = nullptr;
    std::string stdout_;
};
UiSink *Greeble::sink_ = nullptr;
bool Greeble::loaded_ = false;

TEST_F(Greeble, LoadsWithItsMenuItemDialogAndSubCommands)
{
    EXPECT_EQ(sink_->eval("set ::menu_items"),
              "{Greeble... gbxgreeble_dialog {Apply greebles to selected surfaces}}");
    // the dialog script came from the plug-in directory
    EXPECT_EQ(sink_->eval("info procs gbxgreeble_dialog"), "gbxgreeble_dialog");
    for (const char *word :
         {"gbxgreeble_go", "gbxgreeble_sync_realtime", "gbxgreeble_set_save_options"})
        EXPECT_NE(find_command(word), nullptr) << word;
}

// The dialog builds the words the command reads: its default settings make
// a run that the command accepts; indents beyond 100 % are cut to 100.
TEST_F(Greeble, DialogWordsAreAcceptedAndIndentsStayWithinTheirLimit)
{
    sink_->eval("set ::gbxgreeble(bevel_imax) 250");
    std::string text = sink_->eval("join [gbxgreeble_words 0] \\n");
    std::vector<std::string> words = {"gbxgreeble_go"};
    for (size_t start = 0, end; start <= text.size(); start = end + 1) {
        end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        words.push_back(text.substr(start, end - start));
    }
    ASSERT_EQ(words.size(), 20u) << text;
    EXPECT_EQ(words[8], "100");
    EXPECT_EQ(words[19], "1|0|1|0|1|90");
    sink_->eval("set ::gbxgreeble(bevel_imax) 10");
    EXPECT_EQ(run(words), std::vector<std::string>{});
    EXPECT_NE(child_named(world(), "greeble"), nullptr);
}

// Apply sends nothing the run would refuse or read otherwise than typed:
// the field is named in a box and nothing is made; counts are whole
// numbers, the other fields real ones, by the core's rule.
TEST_F(Greeble, ApplyRefusesAFieldThatHoldsNoNumberItTakes)
{
    const struct {
        const char *key;
        const char *typed;
    } kRefused[] = {
        {"bevel_freq", "37,5"}, {"greeble_freq", "37%"}, {"seed", "1e39"},
        {"greeble_hmin", "0x10"}, {"rotation", ""},      {"count_max", "2.5"},
        {"count_min", "1e2"},    {"count_max", "65536"},
    };
    for (const auto &c : kRefused) {
        SCOPED_TRACE(std::string(c.key) + " '" + c.typed + "'");
        sink_->clear();
        const std::string before = scene_digest();
        const std::string kept = sink_->eval((std::string("set ::gbxgreeble(") + c.key + ")").c_str());
        sink_->eval((std::string("set ::gbxgreeble(") + c.key + ") {" + c.typed + "}").c_str());
        EXPECT_EQ(sink_->eval("gbxgreeble_fields_read"), "0");
        sink_->eval("gbxgreeble_apply");
        EXPECT_EQ(sink_->calls("tk_messageBox").size(), 1u);
        EXPECT_EQ(scene_digest(), before);
        sink_->eval((std::string("set ::gbxgreeble(") + c.key + ") " + kept).c_str());
    }
    EXPECT_EQ(sink_->eval("gbxgreeble_fields_read"), "1");
}

TEST_F(Greeble, BadWordsAnswerWithTheirMessageAndChangeNothing)
{
    struct Case {
        int word;
        const char *value;
        const char *message;
    } cases[] = {
        {4, "x", "Error parsing random bevel percent (x)"},
        {5, "nan", "Error parsing bevel height minimum percent (nan)"},
        {8, "", "Error parsing bevel maximum indent percent ()"},
        {11, "-1", "Error parsing minimum greebles per surface (-1)"},
        {12, "65536", "Error parsing maximum greebles per surface (65536)"},
        // Counts only partly written were read as their start: 1 and 2.
        {11, "1e2", "Error parsing minimum greebles per surface (1e2)"},
        {12, "2.5", "Error parsing maximum greebles per surface (2.5)"},
        {16, "inf", "Error parsing maximum greeble size percent (inf)"},
        {17, "deg", "Error parsing greeble rotation increment degrees (deg)"},
        // Read in part, these were 37 and 16.
        {4, "37,5", "Error parsing random bevel percent (37,5)"},
        {10, "37%", "Error parsing random greeble percent (37%)"},
        {13, "0x10", "Error parsing minimum greeble height percent (0x10)"},
        {18, "1e39", "Error parsing random seed (1e39)"},
        {18, "seed", "Error parsing random seed (seed)"},
        {19, "1|0|1|0|0", "Error parsing divided bevel frequency ()"},
        {19, "1|0|1|0|0|x9", "Error parsing divided bevel frequency (x9)"},
    };
    std::string before = scene_digest();
    int undo_before = undo_count;
    for (const Case &c : cases) {
        auto shown = run(with(run_words(), {{c.word, c.value}}));
        ASSERT_EQ(shown.size(), 1u) << c.word << " " << c.value;
        EXPECT_EQ(shown[0], c.message);
    }
    std::vector<std::string> short_words = run_words();
    short_words.pop_back();
    EXPECT_EQ(run(short_words),
              std::vector<std::string>{"Insufficient parameters passed to greeble plugin"});
    EXPECT_EQ(scene_digest(), before);
    EXPECT_EQ(undo_count, undo_before);
}

// A run that makes more than one run may is taken back once it passes the
// bound (lowered here, so that passing it is quick), leaving nothing: told
// with a box for a run asked for, in the status line for a realtime
// preview, which runs again at every keystroke; as separate objects too.
TEST_F(Greeble, RunsPastWhatOneRunMakesAreTakenBack)
{
    LoweredMadeBounds bound({20000, 40000});
    const std::string before = scene_digest();
    const int undo_before = undo_count;
    const std::string refusal =
        "greeble : this run made more than the 20000 surfaces one run makes now on the 16 "
        "selected surfaces, and was taken back. Lower Maximum per surface or select fewer "
        "surfaces.";
    auto shown = run(with(run_words(), {{12, "65535"}}));
    EXPECT_EQ(shown, std::vector<std::string>{refusal});

    shown = run(with(run_words(), {{1, "1"}, {2, "1"}, {12, "65535"}}));
    EXPECT_TRUE(shown.empty());
    const std::vector<std::string> said = sink_->messages();
    ASSERT_FALSE(said.empty());
    EXPECT_EQ(said.back(), refusal);

    shown = run(with(run_words(), {{12, "65535"}, {19, "1|0|1|1|0|90"}}));
    EXPECT_EQ(shown, std::vector<std::string>{refusal});
    EXPECT_EQ(scene_digest(), before);
    EXPECT_EQ(undo_count, undo_before);

    // No greebles at all: the plinths alone pass the bound, and the advice
    // names their settings, not the greeble counts.
    LoweredMadeBounds plinths({20, 40});
    shown = run(with(run_words(), {{11, "0"}, {12, "0"}}));
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_NE(shown[0].find("Bevel surfaces off"), std::string::npos) << shown[0];
    EXPECT_EQ(shown[0].find("Maximum per surface"), std::string::npos) << shown[0];
}

// What runs at the dialog's defaults make against the bound: a bound on the
// worst case (four plinths a quad, four greebles of the largest prototype on
// every plinth: 260 surfaces a quad) refused 6,400 quads ("could make
// 1664000 surfaces") that make 418,413 (65 a quad); here 1,600 quads under a
// bound of 200,000, which that estimate (416,000) passed, are made. What is
// made stays within the bound, and a run is refused only once it passes it.
TEST_F(Greeble, WhatRunsMakeStaysWithinTheBoundAndIsRefusedOnlyPastIt)
{
    const std::vector<std::string> defaults = {
        "gbxgreeble_go", "0",  "0",  "1",   "80", "70", "100", "1", "10", "1",
        "80",            "1",  "4",  "20",  "100", "10", "45",  "90", "1", "1|0|1|0|1|90"};
    const struct {
        int side;          // a side x side grid, all selected
        const char *most;  // greebles per surface at most
        long bound;        // surfaces one run makes (lowered so that passing it is quick)
        bool refused;
    } runs[] = {
        {4, "4", VORL_MOST_SURFACES_MADE, false},
        {40, "4", 200000, false},
        {4, "65535", 20000, true},
    };
    for (const auto &r : runs) {
        SCOPED_TRACE(std::to_string(r.side) + " x " + std::to_string(r.side) + " quads, " + r.most + " each");
        fixture::reset_scene();
        fixture::add_to_world(fixture::grid("grid", r.side, r.side));
        answer({"select_all"});
        const std::string before = scene_digest();
        const int undo_before = undo_count;
        const RecordsMade start = records_made();
        LoweredMadeBounds bound({r.bound, 2 * r.bound});
        const auto shown = run(with(defaults, {{12, r.most}}));
        const unsigned long surfaces = records_made().surfaces - start.surfaces;
        const unsigned long vertices = records_made().vertices - start.vertices;
        EXPECT_EQ(shown.size(), r.refused ? 1u : 0u);
        EXPECT_EQ(undo_count, undo_before + (r.refused ? 0 : 1));
        if (r.refused) {
            EXPECT_EQ(scene_digest(), before);
            continue;
        }
        const unsigned long quads = (unsigned long)(r.side * r.side);
        EXPECT_LE(surfaces, (unsigned long)r.bound);
        EXPECT_LE(vertices, (unsigned long)(2 * r.bound));
        // more than a plinth on most quads, far less than the worst case
        EXPECT_GE(surfaces, quads * 5);
        EXPECT_LT(surfaces, quads * 100);
    }
}

// Settings text of a final run: the words as given, the divided-bevel
// frequency after scaling; corrections are printed and the run goes on.
TEST_F(Greeble, FinalRunRecordsItsSettingsAndCorrectsMinimaAboveMaxima)
{
    struct Case {
        const char *options;
        const char *divided;
    } cases[] = {{"1|0|1|0|0|75", "0.75"}, {"1|0|1|0|075", "0.75"}, {"1|0", "0.9"}};
    for (const Case &c : cases) {
        fixture::reset_scene();
        fixture::add_to_world(fixture::grid("grid"));
        answer({"select_all"});
        run(with(run_words(), {{5, "80"}, {6, "70"}, {11, "5"}, {12, "2"}, {19, c.options}}));
        VorlObject *result = child_named(world(), "greeble");
        ASSERT_NE(result, nullptr) << c.options;
        const char *data = vorl_object_get_data(result);
        ASSERT_NE(data, nullptr);
        std::string text = data;
        EXPECT_EQ(text.rfind("// Greeble settings (1.0)\n// Beveling on: 1\n", 0), 0u);
        EXPECT_NE(text.find("\n// Bevel min height: 80\n// Bevel max height: 70\n"),
                  std::string::npos);
        EXPECT_NE(text.find("\n// Random seed: 42\n// Divided bevel: " + std::string(c.divided)),
                  std::string::npos)
            << text;
        EXPECT_EQ(text.back(), c.divided[strlen(c.divided) - 1]);
        EXPECT_NE(stdout_.find("greeble : minimum bevel height must be less than or equal to "
                               "maximum bevel height.\n"),
                  std::string::npos);
        EXPECT_NE(stdout_.find("greeble : minimum number of greebles per surface must be less "
                               "than or equal to maximum number of greebles per surface.\n"),
                  std::string::npos);
    }
    // with the s letter off the Data stays empty
    fixture::reset_scene();
    fixture::add_to_world(fixture::grid("grid"));
    answer({"select_all"});
    run(with(run_words(), {{19, "0|0|1|0|0|90"}}));
    ASSERT_NE(child_named(world(), "greeble"), nullptr);
    EXPECT_EQ(vorl_object_get_data(child_named(world(), "greeble")), nullptr);
}

// Every vertex of the result is finite and none lies behind the grid; with
// greebles only, every greeble's base stands on the grid's plane inside
// one cell of it.
TEST_F(Greeble, SameSeedSameResultAndGreeblesStandOnTheirSurface)
{
    std::string grid_before = geometry_of(grid_);
    run(run_words());
    std::string first = scene_digest();
    answer({"undo"});
    answer({"select_all"});
    run(run_words());
    EXPECT_EQ(scene_digest(), first);
    EXPECT_EQ(geometry_of(grid_), grid_before);

    // greebles only, one object each: 2 per cell
    answer({"undo"});
    answer({"select_all"});
    run(with(run_words(), {{3, "0"}, {19, "1|0|1|1|0|90"}}));
    VorlObject *group = child_named(world(), "greebles");
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(children_named(group, "greeble"), 2 * 16);
    for (listitem *g = vorl_object_get_childrenlist(group); g; g = g->next) {
        VorlObject *greeble = static_cast<VorlObject *>(g->data);
        float low_x = 1e9f, high_x = -1e9f, low_y = 1e9f, high_y = -1e9f;
        int base = 0;
        for (listitem *l = vorl_object_get_vertexlist(greeble); l; l = l->next) {
            const point3_t &p = static_cast<Vertex *>(l->data)->position;
            ASSERT_TRUE(isfinite(p.x) && isfinite(p.y) && isfinite(p.z));
            EXPECT_GE(p.z, -1e-5f);
            if (fabsf(p.z) > 1e-5f)
                continue;
            base++;
            low_x = fminf(low_x, p.x), high_x = fmaxf(high_x, p.x);
            low_y = fminf(low_y, p.y), high_y = fmaxf(high_y, p.y);
        }
        ASSERT_GT(base, 0);
        EXPECT_EQ(floorf(low_x + 1e-5f), floorf(high_x - 1e-5f));
        EXPECT_EQ(floorf(low_y + 1e-5f), floorf(high_y - 1e-5f));
    }
}

TEST_F(Greeble, BevelOnlyMakesOnePlinthObjectPerPart)
{
    struct Case {
        const char *divided;
        int min_plinths, max_plinths;
    } cases[] = {{"0", 16, 16}, {"100", 32, 64}};
    for (const Case &c : cases) {
        fixture::reset_scene();
        fixture::add_to_world(fixture::grid("grid"));
        answer({"select_all"});
        run(with(run_words(), {{9, "0"}, {19, std::string("1|0|1|1|0|") + c.divided}}));
        VorlObject *group = child_named(world(), "greebles");
        ASSERT_NE(group, nullptr);
        int plinths = children_named(group, "bevel");
        EXPECT_EQ(plinths, list_count(vorl_object_get_childrenlist(group)));
        EXPECT_GE(plinths, c.min_plinths) << c.divided;
        EXPECT_LE(plinths, c.max_plinths) << c.divided;
    }
}

struct Extent {
    point3_t low{1e9f, 1e9f, 1e9f}, high{-1e9f, -1e9f, -1e9f};
    void add(const point3_t &p)
    {
        low = {fminf(low.x, p.x), fminf(low.y, p.y), fminf(low.z, p.z)};
        high = {fmaxf(high.x, p.x), fmaxf(high.y, p.y), fmaxf(high.z, p.z)};
    }
};

Extent extent_of(VorlObject *object)
{
    Extent extent;
    for (listitem *l = vorl_object_get_vertexlist(object); l; l = l->next)
        extent.add(static_cast<Vertex *>(l->data)->position);
    return extent;
}

// Each plinth is a shell open only at its base on the grid: every edge
// above the grid is shared by two of its faces in opposite directions,
// every base edge belongs to one wall, and every face points away from
// the plinth's middle.
TEST_F(Greeble, PlinthsAreClosedAboveTheirBaseAndFaceOutwards)
{
    run(with(run_words(), {{9, "0"}, {19, "1|0|1|1|0|50"}}));
    VorlObject *group = child_named(world(), "greebles");
    ASSERT_NE(group, nullptr);
    int plinths = 0;
    for (listitem *g = vorl_object_get_childrenlist(group); g; g = g->next, plinths++) {
        VorlObject *plinth = static_cast<VorlObject *>(g->data);
        point3_t middle{0, 0, 0};
        int vertices = 0;
        for (listitem *l = vorl_object_get_vertexlist(plinth); l; l = l->next, vertices++) {
            const point3_t &p = static_cast<Vertex *>(l->data)->position;
            middle = {middle.x + p.x, middle.y + p.y, middle.z + p.z};
        }
        ASSERT_GT(vertices, 0);
        middle = {middle.x / vertices, middle.y / vertices, middle.z / vertices};

        std::map<std::pair<Vertex *, Vertex *>, int> directed;
        for (listitem *l = vorl_object_get_surfacelist(plinth); l; l = l->next) {
            Surface *face = static_cast<Surface *>(l->data);
            std::vector<Vertex *> corners;
            point3_t centre{0, 0, 0};
            for (listitem *c = face->corners; c; c = c->next) {
                Vertex *v = static_cast<svertex_t *>(c->data)->vertex;
                corners.push_back(v);
                centre = {centre.x + v->position.x, centre.y + v->position.y,
                          centre.z + v->position.z};
            }
            float n = (float)corners.size();
            point3_t out{centre.x / n - middle.x, centre.y / n - middle.y, centre.z / n - middle.z};
            EXPECT_GT(out.x * face->normal.x + out.y * face->normal.y + out.z * face->normal.z, 0)
                << "a face of plinth " << plinths << " points inwards";
            for (size_t i = 0; i < corners.size(); i++)
                directed[{corners[i], corners[(i + 1) % corners.size()]}]++;
        }
        for (const auto &edge : directed) {
            EXPECT_EQ(edge.second, 1) << "an edge used twice in one direction";
            bool base = fabsf(edge.first.first->position.z) < 1e-6f &&
                        fabsf(edge.first.second->position.z) < 1e-6f;
            bool paired = directed.count({edge.first.second, edge.first.first}) != 0;
            EXPECT_EQ(paired, !base) << "plinth " << plinths;
        }
    }
    EXPECT_GE(plinths, 16);
}

// Greebles only, with sizes from 10 to 45 % of their surface's width and
// depth and heights from 20 to 30 % of its area: no greeble leaves those
// bounds. The grid's cells are unit squares; the dart, a concave quad 2
// wide and 1.5 deep fanned from a corner across its notch, has area 1 too
// (it was once taken as 2).
TEST_F(Greeble, GreeblesStayWithinTheSizeAndHeightAllowed)
{
    struct Case {
        const char *what;
        std::vector<point3_t> dart; // none: the grid
        float width, depth;         // of each surface
        int greebles;
    };
    const Case cases[] = {
        {"grid", {}, 1, 1, 5 * 16},
        {"concave quad", {{1, 0.5f, 0}, {2, 0, 0}, {1, 1.5f, 0}, {0, 0, 0}}, 2, 1.5f, 5},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        if (!c.dart.empty()) {
            fixture::reset_scene();
            fixture::add_to_world(fixture::mesh("dart", c.dart, {{0, 1, 2, 3}}));
            answer({"select_all"});
        }
        run(with(run_words(), {{3, "0"}, {11, "5"}, {12, "5"}, {13, "20"}, {14, "30"},
                               {19, "1|0|1|1|0|90"}}));
        VorlObject *group = child_named(world(), "greebles");
        ASSERT_NE(group, nullptr);
        int greebles = 0;
        for (listitem *g = vorl_object_get_childrenlist(group); g; g = g->next, greebles++) {
            Extent e = extent_of(static_cast<VorlObject *>(g->data));
            EXPECT_LE(e.high.x - e.low.x, 0.45f * c.width + 1e-5f);
            EXPECT_LE(e.high.y - e.low.y, 0.45f * c.depth + 1e-5f);
            EXPECT_GE(e.high.z - e.low.z, 0.2f - 1e-5f);
            EXPECT_LE(e.high.z - e.low.z, 0.3f + 1e-5f);
        }
        EXPECT_EQ(greebles, c.greebles);
    }
}

// A marked object lends its shape by copy: the greebles have its five
// vertices but none of its records, and stay whole once it is deleted.
TEST_F(Greeble, CustomPrototypeShapesTheGreeblesByCopy)
{
    VorlObject *pyramid = fixture::add_to_world(
        fixture::mesh("pyramid", {{20, 0, 0}, {21, 0, 0}, {21, 1, 0}, {20, 1, 0}, {20.5f, 0.5f, 2}},
                      {{0, 1, 2, 3}, {0, 4, 1}, {1, 4, 2}, {2, 4, 3}, {3, 4, 0}}));
    vorl_object_set_data(pyramid, "//CUSTOM_GREEBLE");
    std::set<Vertex *> borrowed;
    for (listitem *l = vorl_object_get_vertexlist(pyramid); l; l = l->next)
        borrowed.insert(static_cast<Vertex *>(l->data));

    run(with(run_words(), {{3, "0"}, {19, "1|1|0|1|0|90"}}));
    VorlObject *group = child_named(world(), "greebles");
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(children_named(group, "greeble"), 2 * 16);
    for (listitem *g = vorl_object_get_childrenlist(group); g; g = g->next) {
        VorlObject *greeble = static_cast<VorlObject *>(g->data);
        EXPECT_EQ(list_count(vorl_object_get_vertexlist(greeble)), 5);
        EXPECT_EQ(list_count(vorl_object_get_surfacelist(greeble)), 5);
        for (listitem *l = vorl_object_get_vertexlist(greeble); l; l = l->next)
            EXPECT_EQ(borrowed.count(static_cast<Vertex *>(l->data)), 0u);
    }
    std::string made = object_digest(group);
    object_delete(pyramid);
    EXPECT_EQ(object_digest(group), made);
}

// Realtime previews replace each other without undo records; the final
// run in realtime mode removes the preview, releases the grab and is one
// step that undo takes back whole.
TEST_F(Greeble, PreviewsPushNothingAndTheFinalRunIsOneUndoStep)
{
    std::string before = scene_digest();
    int undo_before = undo_count;
    run(with(run_words(), {{1, "1"}, {2, "1"}}));
    run(with(run_words(), {{1, "1"}, {2, "1"}, {18, "7"}}));
    EXPECT_EQ(undo_count, undo_before);
    EXPECT_EQ(children_named(world(), "greeble"), 1);

    run(with(run_words(), {{1, "1"}}));
    EXPECT_EQ(undo_count, undo_before + 1);
    ASSERT_EQ(children_named(world(), "greeble"), 1);
    const char *data = vorl_object_get_data(child_named(world(), "greeble"));
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(std::string(data).rfind("// Greeble settings (1.0)", 0), 0u);
    EXPECT_EQ(sink_->eval("set ::grabs"), "{release .gbxgreeble}");

    answer({"undo"});
    EXPECT_EQ(scene_digest(), before);
}

// A save while a preview shows writes the scene without it (a single
// object or a group of them), so that the file is the scene the user keeps
// once the preview is gone; the final run's result is written.
TEST_F(Greeble, APreviewIsNeverWritten)
{
    TempDir dir("greeble_save");
    ASSERT_FALSE(dir.path().empty());
    const std::string plain = dir.path() + "/plain.vorl";
    const std::string shown = dir.path() + "/shown.vorl";
    answer({"save_vorl", plain});
    const std::string scene = read_file(plain);
    ASSERT_FALSE(scene.empty());
    // Nor does an exporter see it.
    if (!vorl_exporter_get_by_name("STLASC"))
        vorl_register_internal_file_exporters();
    const std::string stl = dir.path() + "/scene.stl";
    CaptureStdout();
    answer({"exporter_write_file", "STLASC", stl});
    GetCapturedStdout();
    const std::string exported = read_file(stl);
    ASSERT_FALSE(exported.empty());
    for (const char *options : {"1|0|1|0|0|90", "1|0|1|1|0|90"}) {
        SCOPED_TRACE(options);
        run(with(run_words(), {{1, "1"}, {2, "1"}, {19, options}}));
        ASSERT_NE(list_count(vorl_object_get_childrenlist(world())), 1);
        answer({"save_vorl", shown});
        EXPECT_EQ(read_file(shown), scene);
        CaptureStdout();
        answer({"exporter_write_file", "STLASC", stl});
        GetCapturedStdout();
        EXPECT_EQ(read_file(stl), exported);
        answer({"gbxgreeble_sync_realtime", "0"});
    }
    run(with(run_words(), {{1, "1"}, {2, "1"}}));
    run(with(run_words(), {{1, "1"}}));
    answer({"save_vorl", shown});
    EXPECT_NE(read_file(shown).find("greeble"), std::string::npos);
}

// A preview the user deleted is never looked for again: a new object in
// its place (the allocator hands the same block back) survives the next
// run.
TEST_F(Greeble, DeletedPreviewIsNotMistakenForANewObject)
{
    auto preview = with(run_words(), {{1, "1"}, {2, "1"}});
    run(preview);
    VorlObject *old = child_named(world(), "greeble");
    ASSERT_NE(old, nullptr);
    object_delete(old);
    VorlObject *user = fixture::add_to_world(fixture::cube("greeble"));
    answer({"select_all"});
    run(preview);
    EXPECT_EQ(object_exists(user), 1);
    EXPECT_EQ(child_named(world(), "greeble"), user);
    answer({"gbxgreeble_sync_realtime", "0"});
    EXPECT_EQ(object_exists(user), 1);
}

// Surfaces that cannot carry a plinth are reported and left out: other
// corner counts, thin ones and those without a usable normal; in a box for
// a run asked for, in the status line for a realtime preview.
TEST_F(Greeble, SkippedThinAndDegenerateSurfacesAreReported)
{
    fixture::reset_scene();
    VorlObject *piece = fixture::mesh(
        "piece", {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0.5f, 1.5f, 0}, {3, 0, 0},
                  {4, 0, 0}, {4, 0.0001f, 0}, {3, 0.0001f, 0}, {6, 0, 0}, {7, 0, 0}, {7, 1, 0}},
        {{0, 1, 2, 4, 3}, {5, 6, 7, 8}, {9, 10, 11}});
    fixture::add_to_world(piece);
    // the triangle's normal is lost: no plinth may grow along it
    Surface *triangle = static_cast<Surface *>(vorl_object_get_surfacelist(piece)->data);
    if (triangle->corner_count != 3)
        triangle = static_cast<Surface *>(vorl_object_get_surfacelist(piece)->next->next->data);
    ASSERT_EQ(triangle->corner_count, 3);
    triangle->normal = {0, 0, 0};
    answer({"select_all"});
    const std::vector<std::string> boxes = {
        "greeble : 1 polygons with less than 3 sides or more than 4 sides were skipped.",
        "greeble : 2 polygons considered too small/thin (less than 0.0005 wide) were skipped."};
    EXPECT_EQ(run(run_words()), boxes);
    EXPECT_EQ(child_named(world(), "greeble"), nullptr);

    // A realtime preview runs at the toggle and at every value typed: no box
    // stops the typing, the status line says what was left out. A run asked
    // for afterwards still shows the boxes.
    for (const char *seed : {"1", "2", "3"}) {
        SCOPED_TRACE(seed);
        EXPECT_EQ(run(with(run_words(), {{1, "1"}, {2, "1"}, {18, seed}})),
                  std::vector<std::string>());
        ASSERT_FALSE(sink_->messages().empty());
        EXPECT_EQ(sink_->messages().back(), boxes[0] + " " + boxes[1]);
    }
    answer({"gbxgreeble_sync_realtime", "0"});
    EXPECT_EQ(run(run_words()), boxes);
}

} // namespace
