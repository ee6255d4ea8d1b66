// boolean_test.cpp: vorl boolean — its refusals, its undo record through
// undo, redo and destruction, and the results of each operation on solids
// whose answers are known in closed form.
#include "modelling/surface_edit_cases.h"

#include "modelling/boolean_closure.h"
#include "model/bounds.h"
#include "model/object.h"
#include "model/object_class.h"
#include "model/prefs_values.h"
#include "model/world.h"
#include "modelling/boolean.h"
#include "shell/selection.h"
#include "shell/undo.h"
#include "support/fixtures.h"
#include "support/gtest_helpers.h"
#include "support/scene_digest.h"
#include "support/solid_checks.h"
#include "support/ui_sink.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cinttypes>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <tuple>
#include <unordered_map>
#include <vector>

namespace {

using edit_case::Case;
using edit_case::pick_objects;

// Undo levels for one test; the lists are cleared on the way out.
class UndoLevels {
public:
    explicit UndoLevels(int levels) : saved_(prefs.undo_levels2) { prefs.undo_levels2 = levels; }
    ~UndoLevels()
    {
        clear_all_undos();
        clear_all_redos();
        prefs.undo_levels2 = saved_;
    }

private:
    int saved_;
};

// vorl boolean with the words given (none: no operation word).
int run_boolean(std::vector<std::string> words)
{
    std::vector<char *> argv{const_cast<char *>("boolean")};
    for (std::string &word : words)
        argv.push_back(&word[0]);
    return command_do_boolean((int)argv.size(), argv.data());
}

// The object of build("cube") as a, with b added to the world after it, both
// picked in that order.
std::function<void(VorlObject *)> pick_with(std::function<VorlObject *()> make_b)
{
    return [make_b](VorlObject *a) { pick_objects({a, fixture::add_to_world(make_b())}); };
}

VorlObject *offset_cube()
{
    return fixture::cube("b", {0.5f, 0.5f, 0.5f});
}

TEST(Boolean, RefusalsSayWhyAndChangeNothing)
{
    const char *kUsage = "(union, intersect, subtract, cut, knife or knifecut)";
    const char *kInsideOut = "Boolean: One of the objects is inside out (its surfaces face "
                             "inwards).  Flip its surface normals before using this function.";
    const char *kEmpty = "Boolean: the result would be empty, so the objects were left as they "
                         "were.";
    struct Refusal {
        const char *name;
        std::function<void(VorlObject *)> select;
        std::vector<std::string> words;
        std::string message;
    } refusals[] = {
        {"no word", pick_with(offset_cube), {}, std::string("Boolean: no operation given ") + kUsage},
        {"unknown word", pick_with(offset_cube), {"Union"},
         std::string("Boolean: unknown operation 'Union' ") + kUsage},
        {"word with a format", pick_with(offset_cube), {"%s%n"},
         std::string("Boolean: unknown operation '%s%n' ") + kUsage},
        {"one object", [](VorlObject *a) { pick_objects({a}); }, {"union"},
         "Boolean: select 2 objects"},
        {"three objects",
         [](VorlObject *a) {
             pick_objects({a, fixture::add_to_world(offset_cube()),
                           fixture::add_to_world(fixture::cube("c", {3, 0, 0}))});
         },
         {"union"}, "Boolean: select 2 objects"},
        {"a group",
         [](VorlObject *a) {
             VorlObject *group = fixture::add_to_world(fixture::group("g"));
             fixture::add(group, offset_cube());
             // Group mode: the group itself is picked.
             selectmode = kSelectGroup;
             clear_selection();
             vorl_select_object(a);
             vorl_select_object(group);
         },
         {"union"},
         "Boolean: One of the objects is a group.  Switch to Object mode before using this "
         "function."},
        {"a child below the first",
         [](VorlObject *a) {
             fixture::add(a, fixture::cube("child", {5, 0, 0}));
             pick_objects({a, fixture::add_to_world(offset_cube())});
         },
         {"subtract"},
         "Boolean: One of the objects has child objects.  Move them out of it before using this "
         "function."},
        {"no surfaces",
         pick_with([] { return fixture::mesh("points", {{0, 0, 0}, {1, 1, 1}}, {}); }),
         {"intersect"}, "Boolean: One or more of the objects selected has no surfaces"},
        {"a line surface",
         pick_with([] {
             VorlObject *b = offset_cube();
             static_cast<Surface *>(b->surfacelist->data)->type = SURFACE_LINE;
             return b;
         }),
         {"union"},
         "Boolean: non polygon surfaces detected (lines or polylines). Both objects must be made "
         "from polygons only."},
        {"an inside-out second object",
         pick_with([] {
             VorlObject *b = offset_cube();
             object_reverse_normals(b);
             return b;
         }),
         {"union"}, kInsideOut},
        {"an inside-out second object apart from the first",
         pick_with([] {
             VorlObject *b = fixture::cube("b", {3, 0, 0});
             object_reverse_normals(b);
             return b;
         }),
         {"intersect"}, kInsideOut},
        {"an inside-out first object",
         [](VorlObject *a) {
             object_reverse_normals(a);
             pick_objects({a, fixture::add_to_world(offset_cube())});
         },
         {"subtract"}, kInsideOut},
        // The one result would be an empty object in place of both.
        {"intersection of solids apart", pick_with([] { return fixture::cube("b", {40, 0, 0}); }),
         {"intersect"}, kEmpty},
        {"difference by a solid around the first",
         pick_with([] { return fixture::cube("b", {-1, -1, -1}, 3); }), {"subtract"}, kEmpty},
        {"knife through an open object", pick_with([] { return fixture::grid("g", 2, 2); }),
         {"knife"},
         "Knife: 2nd object has open edges - for knife operations, the second object must be a "
         "closed 3D object (no open edges)."},
        {"knifecut through an open object", pick_with([] { return fixture::grid("g", 2, 2); }),
         {"knifecut"},
         "Knife: 2nd object has open edges - for knife operations, the second object must be a "
         "closed 3D object (no open edges)."},
    };
    for (const Refusal &refusal : refusals) {
        std::vector<std::string> words = refusal.words;
        Case c{refusal.name, "cube", refusal.select, [words] { EXPECT_EQ(run_boolean(words), 0); },
               {}};
        edit_case::check_refused(c, refusal.message);
    }
}

TEST(Boolean, RefusalsAreMessageBoxes)
{
    fixture::reset_scene();
    UiSink ui;
    VorlObject *a = fixture::add_to_world(fixture::cube("a"));
    pick_objects({a});
    run_boolean({"union"});
    EXPECT_EQ(ui.calls("tk_messageBox"), std::vector<std::string>{"Boolean: select 2 objects"});
}

// The record alone, with results made by hand: what it moves in and out,
// what it selects, and what it frees in each state.
struct RecordScene {
    VorlObject *a, *b, *sibling, *group, *r1, *r2;
    RecordScene()
    {
        fixture::reset_scene();
        selectmode = kSelectObject;
        // a leads a group with a sibling behind it: undo puts it back in
        // front, where it was.
        group = fixture::add_to_world(fixture::group("group"));
        a = fixture::add(group, fixture::cube("a"));
        sibling = fixture::add(group, fixture::cube("sibling", {5, 0, 0}));
        b = fixture::add_to_world(fixture::cube("b", {0.5f, 0.5f, 0.5f}));
        r1 = fixture::cube("r1", {0, 0, 0}, 2);
        r2 = fixture::cube("r2", {0, 0, 7}, 2);
        pick_objects({a, b});
    }
    std::vector<VorlObject *> children(VorlObject *parent)
    {
        return list_items<VorlObject>(parent->childrenlist);
    }
    // The selected objects in the order they were selected.
    std::vector<VorlObject *> selected()
    {
        listitem *list = vorl_selection_get_objects_ordered();
        std::vector<VorlObject *> objects = list_items<VorlObject>(list);
        list_free(&list);
        return objects;
    }
};

TEST(Boolean, RecordSwapsInputsForResultsAndBack)
{
    UndoLevels undo_on(50);
    RecordScene s;
    ASSERT_TRUE(add_undoable("Boolean", new UndoableRemoveAddObjects(s.a, s.b, s.r1, s.r2)));
    EXPECT_EQ(s.children(world), (std::vector<VorlObject *>{s.group, s.r1, s.r2}));
    EXPECT_EQ(s.children(s.group), std::vector<VorlObject *>{s.sibling});
    EXPECT_EQ(s.a->parent, nullptr);
    EXPECT_EQ(s.b->parent, nullptr);
    EXPECT_EQ(s.selected(), std::vector<VorlObject *>{s.r1});
    EXPECT_EQ(validation_problems(world), 0);

    UNDO();
    EXPECT_EQ(s.children(world), (std::vector<VorlObject *>{s.group, s.b}));
    EXPECT_EQ(s.children(s.group), (std::vector<VorlObject *>{s.a, s.sibling}));
    EXPECT_EQ(s.r1->parent, nullptr);
    EXPECT_EQ(s.selected(), (std::vector<VorlObject *>{s.a, s.b}));
    EXPECT_EQ(validation_problems(world), 0);

    REDO();
    EXPECT_EQ(s.children(world), (std::vector<VorlObject *>{s.group, s.r1, s.r2}));
    EXPECT_EQ(s.children(s.group), std::vector<VorlObject *>{s.sibling});
    // Dropped while executed: the record frees a and b (ASan sees a leak or
    // a double free otherwise).
    clear_all_undos();
    EXPECT_EQ(validation_problems(world), 0);
}

TEST(Boolean, RecordFreesWhatItOwnsInEachState)
{
    const int live_before = [] {
        fixture::reset_scene();
        return fixture::live_entity_count();
    }();
    {
        // Undone, then dropped: it frees the results.
        UndoLevels undo_on(50);
        RecordScene s;
        add_undoable("Boolean", new UndoableRemoveAddObjects(s.a, s.b, s.r1, s.r2));
        UNDO();
        clear_all_redos();
        EXPECT_EQ(s.children(world), (std::vector<VorlObject *>{s.group, s.b}));
    }
    {
        // Undo off: executed and dropped at once, taking a and b.
        UndoLevels undo_off(0);
        RecordScene s;
        object_free(s.r2);
        add_undoable("Boolean", new UndoableRemoveAddObjects(s.a, s.b, s.r1, nullptr));
        EXPECT_EQ(undo_count, 0);
        EXPECT_EQ(s.children(world), (std::vector<VorlObject *>{s.group, s.r1}));
        EXPECT_EQ(validation_problems(world), 0);
    }
    fixture::reset_scene();
    EXPECT_EQ(fixture::live_entity_count(), live_before);
}

// A closed-form case: a and b (a picked first), the word, and the volume
// of each result expected (primary first).
struct Known {
    const char *name;
    std::function<VorlObject *()> a, b;
    const char *word;
    std::vector<double> volumes;
};

std::function<VorlObject *()> cube_at(float x, float y, float z, float size = 1)
{
    return [=] { return fixture::cube("cube", {x, y, z}, size); };
}

// The world's children from place on.
std::vector<VorlObject *> children_from(int place)
{
    std::vector<VorlObject *> all = list_items<VorlObject>(world->childrenlist);
    return std::vector<VorlObject *>(all.begin() + std::min(place, (int)all.size()), all.end());
}

// Runs the word on a and b in a fresh scene. Results: the result objects,
// primary first (empty when refused).
std::vector<VorlObject *> run_on(const std::function<VorlObject *()> &make_a,
                                 const std::function<VorlObject *()> &make_b, const char *word)
{
    fixture::reset_scene();
    VorlObject *a = fixture::add_to_world(make_a());
    object_set_name(a, "a");
    VorlObject *b = fixture::add_to_world(make_b());
    object_set_name(b, "b");
    pick_objects({a, b});
    clear_all_undos();
    if (!run_boolean({word}))
        return {};
    return children_from(0);
}

const double kOctagon = 2 * (std::sqrt(2.0) - 1); // two unit squares at 45 degrees overlap

// Runs the table; closedness is checked only when asked.
void check_known_cases(bool check_closed)
{
    UndoLevels undo_on(50);
    const double sphere = solid::sphere_volume(1, 32, 16);
    auto ball = [] { return solid::sphere("ball", {0, 0, 0}, 1, 32, 16); };
    auto turned = [](double degrees, float z) {
        return [=] { return solid::turned_cube("turned", {0, 0, z}, 1, degrees); };
    };
    const Known cases[] = {
        {"offset cubes", cube_at(0, 0, 0), cube_at(0.5f, 0.5f, 0.5f), "union", {1.875}},
        {"offset cubes", cube_at(0, 0, 0), cube_at(0.5f, 0.5f, 0.5f), "intersect", {0.125}},
        {"offset cubes", cube_at(0, 0, 0), cube_at(0.5f, 0.5f, 0.5f), "subtract", {0.875}},
        {"offset cubes", cube_at(0, 0, 0), cube_at(0.5f, 0.5f, 0.5f), "cut", {0.125, 0.875}},
        {"offset cubes", cube_at(0, 0, 0), cube_at(0.5f, 0.5f, 0.5f), "knife", {1}},
        // The half-space x >= 0 halves the sphere: its faces are
        // mirror-symmetric in x = 0.
        {"sphere and cube", ball, cube_at(0, -2, -2, 4), "intersect", {sphere / 2}},
        {"sphere and cube", ball, cube_at(0, -2, -2, 4), "subtract", {sphere / 2}},
        {"sphere and cube", ball, cube_at(0, -2, -2, 4), "union", {64 + sphere / 2}},
        {"sharing a face", cube_at(0, 0, 0), cube_at(1, 0, 0), "union", {2}},
        {"coplanar sides", cube_at(0, 0, 0), cube_at(0.5f, 0, 0), "union", {1.5}},
        {"coplanar sides", cube_at(0, 0, 0), cube_at(0.5f, 0, 0), "intersect", {0.5}},
        {"coplanar sides", cube_at(0, 0, 0), cube_at(0.5f, 0, 0), "subtract", {0.5}},
        {"one inside", cube_at(0, 0, 0, 4), cube_at(1, 1, 1), "subtract", {63}},
        {"one inside", cube_at(0, 0, 0, 4), cube_at(1, 1, 1), "union", {64}},
        {"one inside", cube_at(0, 0, 0, 4), cube_at(1, 1, 1), "intersect", {1}},
        {"disjoint", cube_at(0, 0, 0), cube_at(3, 0, 0), "union", {2}},
        {"disjoint", cube_at(0, 0, 0), cube_at(3, 0, 0), "subtract", {1}},
        {"turned 45", turned(0, 0), turned(45, 0.25f), "intersect", {0.75 * kOctagon}},
        {"turned 45", turned(0, 0), turned(45, 0.25f), "union", {2 - 0.75 * kOctagon}},
        {"turned 45", turned(0, 0), turned(45, 0.25f), "subtract", {1 - 0.75 * kOctagon}},
    };
    for (const Known &known : cases) {
        SCOPED_TRACE(std::string(known.name) + " " + known.word);
        fixture::reset_scene();
        VorlObject *a = fixture::add_to_world(known.a());
        VorlObject *b = fixture::add_to_world(known.b());
        pick_objects({a, b});
        clear_all_undos(); // the picking is a step of its own
        const std::string before = scene_digest_with_attributes();
        ASSERT_EQ(run_boolean({known.word}), 1);
        EXPECT_EQ(undo_count, 1);
        std::vector<VorlObject *> results = children_from(0);
        ASSERT_EQ(results.size(), known.volumes.size());
        for (size_t i = 0; i < results.size(); i++) {
            VorlObject *result = results[i];
            SCOPED_TRACE("result " + std::to_string(i));
            EXPECT_NEAR(solid::volume(result), known.volumes[i], 1e-4);
            if (check_closed) {
                EXPECT_EQ(solid::closedness_fault(result), "");
                EXPECT_TRUE(solid::closed_and_outward(result));
            }
            EXPECT_EQ(solid::zero_area_surfaces(result), 0);
            EXPECT_STREQ(result->name, a->name);
        }
        EXPECT_EQ(validation_problems(world), 0);
        const std::string after = scene_digest_with_attributes();
        UNDO();
        EXPECT_EQ(scene_digest_with_attributes(), before);
        REDO();
        EXPECT_EQ(scene_digest_with_attributes(), after);
    }
}

TEST(BooleanResults, VolumesNoZeroAreaThroughUndoAndRedo)
{
    check_known_cases(false);
}

TEST(BooleanResults, ResultsAreClosedAndFaceOutwards)
{
    check_known_cases(true);
}

// FNV-1a of the results: each vertex's exact position, in list order,
// then each surface's corners as places in the vertex list, in order from
// its lowest-placed corner on (the corner a merged polygon starts at
// follows the addresses of its edges, so it changes from run to run).
std::string results_hash(const std::vector<VorlObject *> &results)
{
    uint64_t hash = 0xcbf29ce484222325ull;
    auto add = [&hash](const std::string &text) {
        for (unsigned char c : text) {
            hash ^= c;
            hash *= 0x100000001b3ull;
        }
    };
    char text[128];
    for (VorlObject *result : results) {
        std::unordered_map<const Vertex *, int> place;
        for (listitem *v = result->vertexlist; v; v = v->next) {
            const point3_t &p = static_cast<Vertex *>(v->data)->position;
            place.emplace(static_cast<Vertex *>(v->data), int(place.size()));
            snprintf(text, sizeof text, "v %a %a %a\n", p.x, p.y, p.z);
            add(text);
        }
        for (listitem *s = result->surfacelist; s; s = s->next) {
            std::vector<int> corners;
            for (listitem *c = static_cast<Surface *>(s->data)->corners; c; c = c->next)
                corners.push_back(place.at(static_cast<svertex_t *>(c->data)->vertex));
            std::rotate(corners.begin(), std::min_element(corners.begin(), corners.end()),
                        corners.end());
            add("s");
            for (int corner : corners)
                add(" " + std::to_string(corner));
            add("\n");
        }
    }
    snprintf(text, sizeof text, "%016" PRIx64, hash);
    return text;
}

// The results bit for bit as the modeller gave them when these hashes were
// taken: making it faster must not move a vertex or reorder anything.
TEST(BooleanResults, SameResultsBitForBit)
{
    UndoLevels undo_on(50);
    auto ball = [] { return solid::sphere("ball", {0, 0, 0}, 1, 48, 25); };
    auto moved_ball = [] { return solid::sphere("moved", {0.5f, 0.1f, 0.05f}, 1, 48, 25); };
    auto small_ball = [] { return solid::sphere("small", {0, 0, 0}, 1, 32, 16); };
    auto rod = [] { return solid::cylinder("rod", {0, 0, 0}, 0.3, 3, 20, 2); };
    struct Expected {
        std::function<VorlObject *()> a, b;
        const char *word, *hash;
    };
    const Expected cases[] = {
        {ball, moved_ball, "union", "c5fa2ad728dad737"},
        {ball, moved_ball, "subtract", "1717a96293ba01a3"},
        {ball, moved_ball, "intersect", "6e2416f8731ff5a4"},
        {small_ball, rod, "cut", "c4560dbca23d420d"},
        {small_ball, rod, "knifecut", "5ee32c506b9db5a3"},
        {cube_at(0, 0, 0), cube_at(0.5f, 0.5f, 0.5f), "knife", "119a208fa2f5d2dd"},
        {cube_at(0, 0, 0), cube_at(0.5f, 0, 0), "union", "32e50fbbd7200dd5"},
    };
    for (const Expected &expected : cases) {
        SCOPED_TRACE(expected.word);
        EXPECT_EQ(results_hash(run_on(expected.a, expected.b, expected.word)), expected.hash);
    }
}

// A box [0,2]^3 whose corners carry texture coordinates of their own, and
// a wedge that crosses only its face x = 2, wide outside it: its box
// overlaps the box's faces y = 0 and y = 2, which it never cuts.
TEST(BooleanResults, SurfacesTheOtherNeverCutsKeepTheirTextureCoordinates)
{
    UndoLevels undo_on(50);
    auto textured_box = [] {
        VorlObject *box = fixture::cube("box", {0, 0, 0}, 2);
        int k = 0;
        for (listitem *s = box->surfacelist; s; s = s->next)
            for (listitem *c = static_cast<Surface *>(s->data)->corners; c; c = c->next, k++) {
                auto *corner = static_cast<svertex_t *>(c->data);
                corner->u = 0.03f * float(k + 1);
                corner->v = 1 - 0.02f * float(k + 1);
            }
        return box;
    };
    auto wedge = [] {
        return fixture::mesh("wedge",
                             {{1.5f, 1, 0.5f}, {3, -0.5f, 0.5f}, {3, 2.5f, 0.5f},
                              {1.5f, 1, 1.5f}, {3, -0.5f, 1.5f}, {3, 2.5f, 1.5f}},
                             {{0, 2, 1}, {3, 4, 5}, {0, 1, 4, 3}, {1, 2, 5, 4}, {2, 0, 3, 5}});
    };
    // Corners of a surface by position, with their u and v.
    using Corners = std::map<std::tuple<float, float, float>, std::pair<float, float>>;
    auto corners_of = [](const Surface *surface) {
        Corners out;
        for (listitem *c = surface->corners; c; c = c->next) {
            const auto *corner = static_cast<svertex_t *>(c->data);
            const point3_t &p = corner->vertex->position;
            out[{p.x, p.y, p.z}] = {corner->u, corner->v};
        }
        return out;
    };
    fixture::reset_scene();
    VorlObject *source = textured_box();
    std::vector<Corners> untouched;
    for (listitem *s = source->surfacelist; s; s = s->next)
        if (static_cast<Surface *>(s->data)->normal.x < 0.5f) // all but x = 2
            untouched.push_back(corners_of(static_cast<Surface *>(s->data)));
    object_free(source);
    for (const char *word : {"union", "subtract"}) {
        SCOPED_TRACE(word);
        std::vector<VorlObject *> results = run_on(textured_box, wedge, word);
        ASSERT_EQ(results.size(), 1u);
        EXPECT_TRUE(solid::closed_and_outward(results[0]));
        std::vector<Corners> found;
        for (listitem *s = results[0]->surfacelist; s; s = s->next)
            found.push_back(corners_of(static_cast<Surface *>(s->data)));
        for (const Corners &surface : untouched)
            EXPECT_EQ(std::count(found.begin(), found.end(), surface), 1)
                << "surface at (" << std::get<0>(surface.begin()->first) << " "
                << std::get<1>(surface.begin()->first) << " "
                << std::get<2>(surface.begin()->first) << ")";
    }
}

TEST(BooleanResults, KnifeCutPiecesAddUpToTheFirst)
{
    UndoLevels undo_on(50);
    std::vector<VorlObject *> pieces = run_on(cube_at(0, 0, 0), cube_at(0.5f, 0.5f, 0.5f), "knifecut");
    ASSERT_EQ(pieces.size(), 2u);
    // The inside piece first, named after the second object: three quarter
    // faces of the first cube.
    EXPECT_STREQ(pieces[0]->name, "b");
    EXPECT_STREQ(pieces[1]->name, "a");
    EXPECT_NEAR(solid::area(pieces[0]), 0.75, 1e-5);
    EXPECT_NEAR(solid::area(pieces[1]), 5.25, 1e-5);
    EXPECT_NE(solid::closedness_fault(pieces[0]), "");
    EXPECT_EQ(solid::zero_area_surfaces(pieces[0]) + solid::zero_area_surfaces(pieces[1]), 0);

    std::vector<VorlObject *> knifed = run_on(cube_at(0, 0, 0), cube_at(0.5f, 0.5f, 0.5f), "knife");
    ASSERT_EQ(knifed.size(), 1u);
    EXPECT_NEAR(solid::area(knifed[0]), 6, 1e-5);
    // Cut along b: the three faces inside b are their own polygons now.
    EXPECT_GT(knifed[0]->numsurface, 6);
}

// The unit cube's corners, and its six sides as fixture::cube winds them.
const std::vector<point3_t> kCubeCorners = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0},
                                            {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}};
const std::vector<std::vector<int>> kCubeSides = {{0, 3, 2, 1}, {4, 5, 6, 7}, {0, 1, 5, 4},
                                                  {2, 3, 7, 6}, {0, 4, 7, 3}, {1, 2, 6, 5}};

TEST(BooleanClosure, OnlyClosedSlitFreeNonFlatPolygonsBoundASolid)
{
    fixture::reset_scene();
    auto bounds = [](std::vector<std::vector<int>> sides, std::vector<point3_t> corners =
                                                                kCubeCorners) {
        VorlObject *object = fixture::mesh("m", corners, sides);
        const bool result = polygons_bound_a_solid({object}, 1e-12);
        object_free(object);
        return result;
    };
    EXPECT_TRUE(bounds(kCubeSides));
    std::vector<std::vector<int>> open = kCubeSides;
    open.pop_back();
    EXPECT_FALSE(bounds(open));
    // The top walked out to its centre (8) and back: each edge is used
    // once each way, the one to the centre by the top alone.
    std::vector<point3_t> with_centre = kCubeCorners;
    with_centre.push_back({0.5f, 0.5f, 1});
    std::vector<std::vector<int>> slit = kCubeSides;
    slit[1] = {4, 5, 6, 7, 8, 7};
    EXPECT_FALSE(bounds(slit, with_centre));
    // A flat P-Q-P surface and its reverse close each other's edges.
    std::vector<std::vector<int>> flat = kCubeSides;
    flat.push_back({0, 1, 0});
    flat.push_back({1, 0, 1});
    EXPECT_FALSE(bounds(flat));
    // Two halves of the cube on vertices of their own close up together.
    VorlObject *low = fixture::mesh("low", kCubeCorners, {kCubeSides[0], kCubeSides[2],
                                                          kCubeSides[4]});
    VorlObject *high = fixture::mesh("high", kCubeCorners, {kCubeSides[1], kCubeSides[3],
                                                            kCubeSides[5]});
    EXPECT_FALSE(polygons_bound_a_solid({low}, 1e-12));
    EXPECT_TRUE(polygons_bound_a_solid({low, high}, 1e-12));
    object_free(low);
    object_free(high);
}

TEST(BooleanResults, SelectionOrderDecidesWhichIsFirst)
{
    UndoLevels undo_on(50);
    std::vector<VorlObject *> big_minus_small =
        run_on(cube_at(0, 0, 0, 4), cube_at(1, 1, 1), "subtract");
    ASSERT_EQ(big_minus_small.size(), 1u);
    EXPECT_NEAR(solid::volume(big_minus_small[0]), 63, 1e-4);
    // Nothing of the small one is left: refused, both kept.
    EXPECT_TRUE(run_on(cube_at(1, 1, 1), cube_at(0, 0, 0, 4), "subtract").empty());
}

TEST(BooleanResults, UndoOffKeepsTheResultAndPushesNothing)
{
    UndoLevels undo_off(0);
    std::vector<VorlObject *> results = run_on(cube_at(0, 0, 0), cube_at(0.5f, 0.5f, 0.5f), "cut");
    ASSERT_EQ(results.size(), 2u);
    EXPECT_EQ(undo_count, 0);
    EXPECT_NEAR(solid::volume(results[0]) + solid::volume(results[1]), 1, 1e-4);
}

} // namespace
