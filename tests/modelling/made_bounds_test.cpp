// made_bounds_test.cpp: edits whose output is a product of counts and the
// user's geometry refuse, before making anything, a request past what one
// step makes.
#include "modelling/surface_edit_cases.h"

#include "model/count_bounds.h"
#include "model/prefs_values.h"
#include "model/primitives.h"
#include "modelling/bevel.h"
#include "modelling/delaunay.h"
#include "modelling/divide.h"
#include "modelling/extrude.h"
#include "modelling/mesh_cleanup.h"
#include "modelling/mirror.h"
#include "modelling/polygon_reduction.h"
#include "modelling/restructure.h"
#include "shell/selection.h"
#include "shell/undo.h"
#include "support/fixtures.h"
#include "support/lowered_made_bounds.h"
#include "support/memory_room_for_test.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

using edit_case::Case;

// A grid of n x n quads in the world, made with the mesh preferences.
VorlObject *grid_in_world(int n)
{
    const VorlPrefs saved = prefs;
    prefs.meshx = prefs.meshy = n;
    prefs.mesh_triangles = 0;
    VorlObject *grid = fixture::add_to_world(create_regular_mesh(0));
    prefs = saved;
    return grid;
}

// A disk of n rim points in the world: one boundary edge a rim point.
VorlObject *disk_in_world(int n)
{
    const VorlPrefs saved = prefs;
    prefs.disk_segments = n;
    VorlObject *disk = fixture::add_to_world(create_regular_disk(0));
    prefs = saved;
    return disk;
}

// Two objects of one surface each, the profile selected first.
void select_profile_and_path(int corners)
{
    std::vector<point3_t> ring, line;
    std::vector<int> ring_corners, line_corners;
    for (int i = 0; i < corners; i++) {
        const float a = 6.2831853f * float(i) / float(corners);
        ring.push_back({std::cos(a), std::sin(a), 0});
        ring_corners.push_back(i);
        line.push_back({0, 0, float(i)});
        line_corners.push_back(i);
    }
    VorlObject *profile = fixture::add_to_world(fixture::mesh("profile", ring, {ring_corners}));
    VorlObject *path = fixture::add_to_world(fixture::mesh("path", line, {line_corners}));
    edit_case::select_object(profile);
    vorl_select_object(path);
}

// One pick of prefs for the length of a case's run.
template <class Set> void with_prefs(Set set, void (*run)())
{
    const VorlPrefs saved = prefs;
    set();
    run();
    prefs = saved;
}

TEST(MadeBounds, EditsPastWhatFitsInMemoryAreRefusedBeforeMaking)
{
    MemoryRoomForTest room(256.0 * 1024 * 1024);
    const char *advice = "Lower the counts and try again.";
    const struct {
        Case c;
        std::string message;
    } refusals[] = {
        // 40 x 40 quads: 6400 edges linked in each of 1024 segments and an
        // end cap of 1600, over 41 x 41 vertices a segment
        {{"revolve a grid in 1024 segments",
          "square",
          [](VorlObject *) { edit_case::select_object(grid_in_world(40)); },
          [] { rotate_form_selected_objects_param(1, 360, 1024, 0); },
          {}},
         memory_refusal("revolve", bytes_to_make(6400.0 * 1024 + 1600, 41.0 * 41 * 1024), advice)},
        // 2000 rim edges x 1024 sections, and a cap on each of the 2000 triangles
        {{"extrude a disk in 1024 sections",
          "square",
          [](VorlObject *) { edit_case::select_all_surfaces(disk_in_world(2000)); },
          [] { selected_extrude_dist(0, 0, 1, 1024); },
          {}},
         memory_refusal("extrude", bytes_to_make(2050000, 2000.0 * 1024), advice)},
        // 1001 profile corners at each of 1001 path corners
        {{"sweep 1001 corners along 1001",
          "square",
          [](VorlObject *) { select_profile_and_path(1001); },
          [] { vorl_extrude_along_path(); },
          {}},
         memory_refusal("extrude path", bytes_to_make(1002001, 1002001), advice)},
        // 30 x 30 quads of 4 corners, each corner 1024 steps
        {{"spline a grid in 1024 steps",
          "square",
          [](VorlObject *) { edit_case::select_all_surfaces(grid_in_world(30)); },
          [] { with_prefs([] { prefs.spline_steps = 1024; }, [] { spline_selected(); }); },
          {}},
         memory_refusal("spline", bytes_to_make(0, 3686400), advice)},
    };
    for (const auto &r : refusals)
        edit_case::check_refused_keeps_older_step(r.c, r.message);
}

// Each edit's estimate against what it makes on a 10 x 10 grid of quads
// (100 surfaces, 121 vertices, 220 edges, 400 corners): with the bound at
// the estimate the edit runs and makes no more, and the count it binds is
// met exactly (the estimate is no looser than the edit); one below, it is
// refused before making anything, and says the estimate.
TEST(MadeBounds, SelectionEditsMakeWhatTheirBoundCounts)
{
    const struct {
        const char *name;
        bool on_object;
        std::function<void()> run;
        long surfaces, vertices;
        bool binds_surfaces;
        const char *what;
        bool exact = true; // the estimate is what is made, not only a bound on it
    } edits[] = {
        // a quad around the centre on each corner; a middle on each edge and
        // a centre in each quad
        {"divide surfaces", false, [] { selected_subdivide_surfaces(); }, 400, 320, true,
         "divide surfaces"},
        // a cap and a side on each corner, on a ring of new corners
        {"bevel", false, [] { selected_surfaces_bevel(); }, 500, 400, true, "surface bevel"},
        {"indent", false, [] { selected_surfaces_indent(); }, 500, 400, true, "surface indent"},
        // a triangle on each corner, around a tip
        {"spike", false, [] { selected_spike_surfaces(); }, 400, 100, true, "spike"},
        {"make hole", false, [] { selected_surfaces_make_hole(); }, 400, 400, true, "make hole"},
        {"triangulate", false, [] { selected_surface_triangulate(); }, 200, 0, true, "triangulate"},
        // every corner of a vertex but one gets a copy: 400 - 121
        {"unweld", false, [] { selected_unshare_vertices(); }, 0, 279, false, "unweld vertices"},
        {"insert vertex", false, [] { selected_insert_vertex(); }, 0, 220, false, "insert vertex"},
        {"fragment", true, [] { selected_object_fragment(); }, 100, 400, false, "Fragment"},
        // the quads cut into triangles, and a result over half the vertices
        // of at most twice as many triangles
        {"reduce", true, [] { selected_objects_reduce(50); }, 322, 61, true, "reduce", false},
    };
    for (const auto &e : edits) {
        SCOPED_TRACE(e.name);
        auto select = [&e](VorlObject *) {
            VorlObject *grid = fixture::add_to_world(fixture::grid("grid", 10, 10));
            if (e.on_object)
                edit_case::select_object(grid);
            else
                edit_case::select_all_surfaces(grid);
        };
        {
            LoweredMadeBounds at_estimate({e.surfaces, e.vertices});
            fixture::reset_scene();
            select(nullptr);
            const RecordsMade before = records_made();
            testing::internal::CaptureStdout();
            e.run();
            testing::internal::GetCapturedStdout();
            const RecordsMade after = records_made();
            EXPECT_EQ(undo_count, 1);
            const unsigned long surfaces = after.surfaces - before.surfaces;
            const unsigned long vertices = after.vertices - before.vertices;
            EXPECT_LE(surfaces, (unsigned long)e.surfaces);
            EXPECT_LE(vertices, (unsigned long)e.vertices);
            if (e.exact) {
                EXPECT_EQ(e.binds_surfaces ? surfaces : vertices,
                          (unsigned long)(e.binds_surfaces ? e.surfaces : e.vertices));
            }
            clear_all_undos();
        }
        LoweredMadeBounds below({e.surfaces - (e.binds_surfaces ? 1 : 0),
                             e.vertices - (e.binds_surfaces ? 0 : 1)});
        const long estimate = e.binds_surfaces ? e.surfaces : e.vertices;
        edit_case::check_refused_keeps_older_step(
            {e.name, "square", [&](VorlObject *) {
                 fixture::reset_scene();
                 select(nullptr);
             },
             e.run, {}},
            std::string(e.what) + ": these counts would make " + std::to_string(estimate) +
                (e.binds_surfaces ? " surfaces" : " vertices") + ", more than the " +
                std::to_string(estimate - 1) + " one step makes.");
    }
    fixture::reset_scene();
}

// Dividing a million triangles into quads would make three million (it took
// 13 s): refused before an edge is found or a record made.
TEST(MadeBounds, DividingAMillionTrianglesIsRefusedAtOnce)
{
    MemoryRoomForTest room(1024.0 * 1024 * 1024);
    fixture::reset_scene();
    const VorlPrefs saved = prefs;
    prefs.meshx = prefs.meshy = 707; // 2 x 707 x 707 = 999,698 triangles
    prefs.mesh_triangles = 1;
    VorlObject *mesh = fixture::add_to_world(create_regular_mesh(0));
    prefs = saved;
    ASSERT_TRUE(mesh);
    edit_case::select_all_surfaces(mesh);
    const RecordsMade before = records_made();
    testing::internal::CaptureStdout();
    selected_subdivide_surfaces();
    const std::string said = testing::internal::GetCapturedStdout();
    EXPECT_NE(said.find(memory_refusal("divide surfaces", bytes_to_make(2999094, 0),
                                       "Select less and try again.")),
              std::string::npos)
        << said;
    EXPECT_EQ(records_made().surfaces, before.surfaces);
    EXPECT_EQ(records_made().vertices, before.vertices);
    EXPECT_EQ(undo_count, 0);
    fixture::reset_scene();
}

} // namespace
