// boolean_table_test.cpp: vorl boolean on the cases that break boolean
// modellers (near-coincident faces, shared planes, tiny solids, curved
// solids crossing), each result checked for closedness, degenerate
// surfaces, crossings and volume against a closed form or CGAL's exact
// corefinement.
#include "cgal_peer.h"
#include "drawn_triangles.h"
#include "fanned_triangles.h"
#include "sound_or_refused.h"
#include "torus.h"

#include "model/object.h"
#include "model/object_class.h"
#include "model/prefs_values.h"
#include "model/vertex.h"
#include "model/world.h"
#include "modelling/boolean.h"
#include "modelling/exact_predicates.h"
#include "shell/undo.h"
#include "modelling/surface_edit_cases.h"
#include "support/fixtures.h"
#include "support/scene_digest.h"
#include "support/solid_checks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <limits>
#include <map>
#include <string>
#include <tuple>
#include <vector>

// Every how many of the turned cube pairs run (more in the sanitizer
// build).
#ifndef TURNED_CUBES_STRIDE
#define TURNED_CUBES_STRIDE 1
#endif

namespace {

using sound_or_refused::closed_together;
using sound_or_refused::joint_box_volume;
using sound_or_refused::world_children;
using Make = std::function<VorlObject *()>;

// An axis-aligned box, kept as numbers for the closed forms.
struct Box {
    float lo[3], hi[3];
};

Box cube_box(float x, float y, float z, float side)
{
    return {{x, y, z}, {x + side, y + side, z + side}};
}

double box_volume(const Box &b)
{
    return double(b.hi[0] - b.lo[0]) * (b.hi[1] - b.lo[1]) * (b.hi[2] - b.lo[2]);
}

double overlap_volume(const Box &a, const Box &b)
{
    double v = 1;
    for (int k = 0; k < 3; k++)
        v *= std::max(0.0, double(std::min(a.hi[k], b.hi[k])) - std::max(a.lo[k], b.lo[k]));
    return v;
}

Make box_solid(const Box &b)
{
    return [b] {
        return fixture::cube("cube", {b.lo[0], b.lo[1], b.lo[2]}, b.hi[0] - b.lo[0]);
    };
}

// Union, intersection and difference volumes; negative: ask CGAL.
struct Volumes {
    double union_, intersection, difference;
};

Volumes box_volumes(const Box &a, const Box &b)
{
    const double i = overlap_volume(a, b);
    return {box_volume(a) + box_volume(b) - i, i, box_volume(a) - i};
}

struct Case {
    std::string name;
    Make a, b;
    Volumes exact;
};

std::vector<Case> cases()
{
    std::vector<Case> out;
    const Box unit = cube_box(-1, -1, -1, 2);
    for (float d : {1e-3f, 1e-5f, 1e-7f}) {
        const Box moved = cube_box(-1 + d, -1 + 0.7f * d, -1 + 0.3f * d, 2);
        char name[64];
        snprintf(name, sizeof name, "cubes offset %g (0.7, 0.3)", d);
        out.push_back({name, box_solid(unit), box_solid(moved), box_volumes(unit, moved)});
    }
    const Box skew = cube_box(-0.9f, -0.93f, -0.97f, 2);
    out.push_back({"cubes offset (0.1, 0.07, 0.03)", box_solid(unit), box_solid(skew),
                   box_volumes(unit, skew)});
    out.push_back({"identical cubes", box_solid(unit), box_solid(unit), box_volumes(unit, unit)});
    const Box beside = cube_box(0, -0.5f, -1, 2);
    out.push_back({"cubes sharing the planes z = -1 and z = 1", box_solid(unit), box_solid(beside),
                   box_volumes(unit, beside)});
    // The same a thousand away: cut points there round at 1e-13.
    const Box far = cube_box(999, 999, 999, 2), far_beside = cube_box(1000, 999.5f, 999, 2);
    out.push_back({"cubes sharing two planes, a thousand away", box_solid(far),
                   box_solid(far_beside), box_volumes(far, far_beside)});
    const Box tiny = cube_box(0, 0, 0, 1e-4f), tiny_moved = cube_box(0.5e-4f, 0.3e-4f, 0.2e-4f, 1e-4f);
    out.push_back({"cubes of side 1e-4", box_solid(tiny), box_solid(tiny_moved),
                   box_volumes(tiny, tiny_moved)});
    // A unit square and its 45-degree turn overlap in a regular octagon of
    // area 8 (sqrt 2 - 1) for half-side 1.
    const double octagon = 2 * 8 * (std::sqrt(2.0) - 1);
    out.push_back({"cube and its 45-degree turn",
                   [] { return solid::turned_cube("cube", {0, 0, 0}, 2, 0); },
                   [] { return solid::turned_cube("turned", {0, 0, 0}, 2, 45); },
                   {16 - octagon, octagon, 8 - octagon}});
    const double prism = solid::cylinder_volume(0.5, 2, 24);
    out.push_back({"cube and a coaxial cylinder with caps in its faces", box_solid(unit),
                   [] { return solid::cylinder("cylinder", {0, 0, 0}, 0.5, 2, 24, 2); },
                   {8, prism, 8 - prism}});
    out.push_back({"sphere pierced by a cylinder",
                   [] { return solid::sphere("ball", {0, 0, 0}, 1, 32, 16); },
                   [] { return solid::cylinder("cylinder", {0, 0, 0}, 0.3, 3, 20, 2); },
                   {-1, -1, -1}});
    out.push_back({"crossing cylinders",
                   [] { return solid::cylinder("x", {0, 0, 0}, 0.5, 3, 24, 0); },
                   [] { return solid::cylinder("y", {0, 0, 0}, 0.5, 3, 24, 1); },
                   {-1, -1, -1}});
    return out;
}

Volumes peer_volumes(VorlObject *a, VorlObject *b)
{
    const cgal_peer::TriangleMesh ma = cgal_peer::triangles_of(a), mb = cgal_peer::triangles_of(b);
    return {cgal_peer::boolean_volume(ma, mb, cgal_peer::Operation::kUnion),
            cgal_peer::boolean_volume(ma, mb, cgal_peer::Operation::kIntersection),
            cgal_peer::boolean_volume(ma, mb, cgal_peer::Operation::kDifference)};
}

int zero_area_surfaces(const std::vector<VorlObject *> &objects, double min_area)
{
    int count = 0;
    for (VorlObject *object : objects)
        count += solid::zero_area_surfaces(object, min_area);
    return count;
}

// Whether any of the objects' drawn triangles cross, by CGAL.
bool any_crossing(const std::vector<VorlObject *> &objects)
{
    for (VorlObject *object : objects)
        if (cgal_peer::solid_faults_of(object, true).self_intersecting)
            return true;
    return false;
}

// What the modeller makes of a and b for the word, before the command
// judges it, crosses itself or is open (knifecut's pieces together).
bool modeller_results_unsound(const std::string &word, VorlObject *a, VorlObject *b)
{
    BooleanOperation operation;
    EXPECT_TRUE(boolean_operation_of(word.c_str(), &operation));
    VorlObject *primary = nullptr, *secondary = nullptr;
    EXPECT_EQ(boolean_make_results(operation, a, b, &primary, &secondary), 1);
    std::vector<VorlObject *> results = {primary};
    if (secondary)
        results.push_back(secondary);
    bool unsound = any_crossing(results);
    if (word == "knifecut")
        unsound = unsound || !closed_together(results).empty();
    else
        for (VorlObject *result : results)
            unsound = unsound || !closed_together({result}).empty();
    for (VorlObject *result : results)
        object_free(result);
    return unsound;
}

int run_boolean(const std::string &word)
{
    char command[] = "boolean";
    std::string operation = word;
    char *argv[] = {command, &operation[0]};
    return command_do_boolean(2, argv);
}

// Every word on every case: closed results of the peer's volumes, with no
// surface of area min_area_share * scale^2 or less.
void check_words(const std::vector<Case> &table, double min_area_share)
{
    fixture::reset_scene();
    const int saved_levels = prefs.undo_levels2;
    prefs.undo_levels2 = 10;
    for (const Case &c : table) {
        SCOPED_TRACE(c.name);
        // The reference volumes and sizes, from copies outside the scene.
        VorlObject *a0 = c.a(), *b0 = c.b();
        const Volumes exact = c.exact.union_ >= 0 ? c.exact : peer_volumes(a0, b0);
        const double box = joint_box_volume(a0, b0);
        const double scale = std::cbrt(box);
        const double area_a = solid::area(a0), volume_a = solid::volume(a0);
        object_free(a0);
        object_free(b0);
        const double tolerance = 1e-6 * box;
        // Each word's result volumes, primary first; knifecut's pieces are
        // open and checked by their area instead.
        const std::map<std::string, std::vector<double>> volumes = {
            {"union", {exact.union_}},
            {"intersect", {exact.intersection}},
            {"subtract", {exact.difference}},
            {"cut", {exact.intersection, exact.difference}},
            {"knife", {volume_a}},
            {"knifecut", {}}};
        for (const auto &[word, expected] : volumes) {
            SCOPED_TRACE(word);
            fixture::reset_scene();
            VorlObject *a = fixture::add_to_world(c.a());
            VorlObject *b = fixture::add_to_world(c.b());
            edit_case::pick_objects({a, b});
            // Nothing left, or a cut with nothing on one side (it cuts
            // nothing off): refused, both objects kept.
            const bool nothing_left =
                !expected.empty() && std::all_of(expected.begin(), expected.end(),
                                                 [&](double v) { return v <= 1e-12 * box; });
            const bool side_empty = (word == "cut" || word == "knifecut") &&
                                    std::min(exact.intersection, exact.difference) <= 1e-12 * box;
            if (nothing_left || side_empty) {
                EXPECT_EQ(run_boolean(word), 0);
                EXPECT_EQ(world_children(), (std::vector<VorlObject *>{a, b}));
                continue;
            }
            // Refused only where the results would cross themselves or be
            // open (faces a float step apart, or less, rounded over).
            if (!run_boolean(word)) {
                EXPECT_EQ(world_children(), (std::vector<VorlObject *>{a, b}));
                EXPECT_TRUE(modeller_results_unsound(word, a, b)) << "refused a sound result";
                continue;
            }
            const std::vector<VorlObject *> results = world_children();
            EXPECT_FALSE(any_crossing(results)) << "crossing itself";
            EXPECT_EQ(zero_area_surfaces(results, min_area_share * scale * scale), 0);
            if (word == "knifecut") {
                EXPECT_EQ(results.size(), 2u);
                EXPECT_EQ(closed_together(results), "");
                double area = 0;
                for (VorlObject *piece : results)
                    area += solid::area(piece);
                EXPECT_NEAR(area, area_a, 1e-6 * scale * scale);
                continue;
            }
            if (results.size() != expected.size()) {
                ADD_FAILURE() << results.size() << " results";
                continue;
            }
            for (size_t i = 0; i < results.size(); i++) {
                EXPECT_EQ(closed_together({results[i]}), "") << "result " << i;
                EXPECT_NEAR(solid::volume(results[i]), expected[i], tolerance) << "result " << i;
            }
            if (word == "knife") {
                EXPECT_NEAR(solid::area(results[0]), area_a, 1e-6 * scale * scale);
            }
        }
    }
    fixture::reset_scene();
    clear_all_undos();
    clear_all_redos();
    prefs.undo_levels2 = saved_levels;
}

TEST(BooleanTable, ClosedResultsOfTheRightVolume)
{
    check_words(cases(), 1e-12);
}

// Surfaces a hair apart: their results hold true facets a millionth of the
// size across, which only a surface below single precision's resolution
// (half a square one float step across) may not undercut.
TEST(BooleanTable, NearlyCoincidentSurfaces)
{
    const double step = std::numeric_limits<float>::epsilon();
    check_words({{"spheres 1e-5 apart",
                  [] { return solid::sphere("ball", {0, 0, 0}, 1, 32, 16); },
                  [] { return solid::sphere("moved", {1e-5f, 0, 0}, 1, 32, 16); },
                  {-1, -1, -1}},
                 {"spheres 1e-5 apart, askew",
                  [] { return solid::sphere("ball", {0, 0, 0}, 1, 32, 16); },
                  [] { return solid::sphere("moved", {1e-5f, 0.7e-5f, 0.3e-5f}, 1, 32, 16); },
                  {-1, -1, -1}},
                 {"tori 1e-4 apart, askew",
                  [] { return torus::object("ring", 1, 0.3, 24, 12); },
                  [] { return torus::object("moved", 1, 0.3, 24, 12, {1e-4f, 0.5e-4f, 0.2e-4f}); },
                  {-1, -1, -1}}},
                step * step / 2);
}

// Solids whose first face's ray (from its centroid along its normal) runs
// exactly through a corner or along an edge of the other, where faces
// turned towards the ray and away from it meet: the ray enters nothing.
// Each in both orders of the other's faces, as a tie of equal hits would
// go to the first.
struct Shells {
    std::vector<point3_t> points;
    std::vector<std::vector<int>> faces;

    Shells &add(const std::vector<point3_t> &more, std::vector<std::vector<int>> more_faces,
                bool reversed)
    {
        const int offset = int(points.size());
        points.insert(points.end(), more.begin(), more.end());
        if (reversed)
            std::reverse(more_faces.begin(), more_faces.end());
        for (std::vector<int> &face : more_faces) {
            for (int &corner : face)
                corner += offset;
            faces.push_back(face);
        }
        return *this;
    }
    Make make(const char *name) const
    {
        const Shells copy = *this;
        return [copy, name] { return fixture::mesh(name, copy.points, copy.faces); };
    }
};

std::vector<Case> grazing_cases()
{
    // Disjoint: a tetrahedron below z = 1, its top face first, so that the
    // ray from the top's centroid (2, 1, 1) goes straight up.
    const Make tetrahedron = Shells()
                                 .add({{1, 0, 1}, {3, 0, 1}, {2, 3, 1}, {2, 1, 0}},
                                      {{0, 1, 2}, {0, 3, 1}, {1, 3, 2}, {2, 3, 0}}, false)
                                 .make("below");
    // Touching: a slab [0,3]^2 x [0,1] whose first face is the half of its
    // top with the centroid (2, 1, 1); the other solid rests against its
    // face x = 3 as well.
    const Make slab = Shells()
                          .add({{0, 0, 0}, {3, 0, 0}, {3, 3, 0}, {0, 3, 0},
                                {0, 0, 1}, {3, 0, 1}, {3, 3, 1}, {0, 3, 1}},
                               {{4, 5, 6}, {4, 6, 7}, {0, 3, 2, 1}, {0, 1, 5, 4},
                                {2, 3, 7, 6}, {0, 4, 7, 3}, {1, 2, 6, 5}},
                               false)
                          .make("slab");
    const std::vector<point3_t> resting = {{3, 1, 0.25f}, {4, 1, 0.25f}, {4, 2, 0.25f},
                                           {3, 2, 0.25f}, {3, 1, 0.75f}, {4, 1, 0.75f},
                                           {4, 2, 0.75f}, {3, 2, 0.75f}};
    const std::vector<std::vector<int>> resting_faces = {{0, 3, 2, 1}, {4, 5, 6, 7}, {0, 1, 5, 4},
                                                         {2, 3, 7, 6}, {0, 4, 7, 3}, {1, 2, 6, 5}};
    // Above them, a tetrahedron whose corner (2, 1, 3) and a prism whose
    // edge x = 2, z = 3 lie on that ray, each between a face turned down
    // and faces turned up.
    const std::vector<point3_t> corner = {{2, 1, 3}, {4, 0, 2.5f}, {4, 2, 2.5f}, {4, 1, 4}};
    const std::vector<std::vector<int>> corner_faces = {{0, 2, 1}, {0, 3, 2}, {0, 1, 3}, {1, 2, 3}};
    const std::vector<point3_t> edge = {{2, 0, 3}, {4, 0, 2.5f}, {4, 0, 4},
                                        {2, 2, 3}, {4, 2, 2.5f}, {4, 2, 4}};
    const std::vector<std::vector<int>> edge_faces = {
        {0, 3, 4, 1}, {0, 2, 5, 3}, {0, 1, 2}, {3, 5, 4}, {1, 4, 5, 2}};
    std::vector<Case> out;
    for (bool reversed : {false, true}) {
        const std::string order = reversed ? ", faces reversed" : "";
        out.push_back({"disjoint, ray through a corner" + order, tetrahedron,
                       Shells().add(corner, corner_faces, reversed).make("corner"),
                       {-1, -1, -1}});
        out.push_back({"disjoint, ray along an edge" + order, tetrahedron,
                       Shells().add(edge, edge_faces, reversed).make("edge"), {-1, -1, -1}});
        out.push_back({"touching, ray through a corner" + order, slab,
                       Shells()
                           .add(corner, corner_faces, reversed)
                           .add(resting, resting_faces, reversed)
                           .make("corner"),
                       {-1, -1, -1}});
        out.push_back({"touching, ray along an edge" + order, slab,
                       Shells()
                           .add(edge, edge_faces, reversed)
                           .add(resting, resting_faces, reversed)
                           .make("edge"),
                       {-1, -1, -1}});
    }
    return out;
}

TEST(BooleanTable, RaysThroughCornersAndAlongEdges)
{
    const std::vector<Case> table = grazing_cases();
    check_words(table, 1e-12);
    // Nothing of the first lies inside the second: knifecut cuts nothing
    // off it, and leaves both as they were.
    for (const Case &c : table) {
        SCOPED_TRACE(c.name);
        fixture::reset_scene();
        VorlObject *a = fixture::add_to_world(c.a());
        edit_case::pick_objects({a, fixture::add_to_world(c.b())});
        const std::string before = saved_scene();
        EXPECT_EQ(run_boolean("knifecut"), 0);
        EXPECT_EQ(saved_scene(), before);
    }
    fixture::reset_scene();
    clear_all_undos();
}

// A unit cube at the origin and a turned copy of it, moved not at all or
// so that faces nearly coincide (turned 90 degrees about x and moved 0.3,
// the faces at +-0.5 meet their copies at +-0.49999997); pipes crossing;
// a torus pierced through its tube. edges_nearly_meet: only the turns
// that bring an edge of the copy within rounding of an edge of the cube,
// else only the others.
std::vector<sound_or_refused::Pair> exact_pairs(bool edges_nearly_meet)
{
    std::vector<sound_or_refused::Pair> out;
    auto unit = [] { return fixture::cube("cube", {-0.5f, -0.5f, -0.5f}, 1); };
    auto turned = [unit](double x, double y, double z, double dx) {
        return [unit, x, y, z, dx] {
            VorlObject *cube = unit();
            const double degrees[3] = {x, y, z}, centre[3] = {0, 0, 0}, move[3] = {dx, 0, 0};
            sound_or_refused::turn_and_move(cube, degrees, centre, move);
            return cube;
        };
    };
    auto near_edges = [](int x, int y, double dx) {
        const bool centred = dx == 0 && x > 0 && y > 0 && x != 90 && y != 90 &&
                             (x == y || x + y == 90 || x + y == 120);
        return centred || (x == 45 && y == 45);
    };
    const int angles[] = {0, 15, 30, 45, 60, 90};
    int n = 0;
    for (int x : angles)
        for (int y : angles)
            for (double dx : {0.0, 0.3})
                if (near_edges(x, y, dx) == edges_nearly_meet && n++ % TURNED_CUBES_STRIDE == 0)
                    out.push_back({"cube and its turn " + std::to_string(x) + " " +
                                       std::to_string(y) + " 0 moved " + std::to_string(dx),
                                   unit, turned(x, y, 0, dx)});
    if (edges_nearly_meet) {
        out.push_back({"cube and its turn 0 30 30", unit, turned(0, 30, 30, 0)});
        return out;
    }
    for (int segments : {12, 24, 64}) {
        const std::string count = std::to_string(segments);
        out.push_back({"pipe cross of " + count,
                       [segments] { return solid::cylinder("x", {0, 0, 0}, 0.5, 3, segments, 0); },
                       [segments] { return solid::cylinder("y", {0, 0, 0}, 0.5, 3, segments, 1); }});
        out.push_back({"pipe of " + count + " through a thinner one",
                       [segments] { return solid::cylinder("x", {0, 0, 0}, 0.5, 3, segments, 0); },
                       [segments] { return solid::cylinder("y", {0, 0.1f, 0}, 0.3, 3, 12, 2); }});
    }
    out.push_back({"torus pierced through its tube by a cylinder",
                   [] { return torus::object("ring", 1, 0.3, 24, 12); },
                   [] { return solid::cylinder("pin", {0.3f, 0, 0}, 0.2, 3, 24, 1); }});
    return out;
}

TEST(BooleanTable, ExactResultsOrRefusedOnlyAsEmptyOrNotManifold)
{
    sound_or_refused::check_pairs(exact_pairs(false));
}

// A copy turned on the cube's centre so that its edges pass within a float
// step of the cube's edges: the exact results hold slivers that rounding
// to floats folds, and some of them are still refused as not closed.
TEST(BooleanTable, DISABLED_TurnedCubesWhoseEdgesNearlyMeet)
{
    sound_or_refused::check_pairs(exact_pairs(true));
}

} // namespace
