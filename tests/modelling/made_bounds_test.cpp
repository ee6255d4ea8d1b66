// made_bounds_test.cpp: edits whose output is a product of counts and the
// user's geometry refuse, before making anything, a request past what one
// step makes.
#include "modelling/surface_edit_cases.h"

#include "model/prefs_values.h"
#include "model/primitives.h"
#include "modelling/extrude.h"
#include "modelling/mirror.h"
#include "shell/selection.h"
#include "support/fixtures.h"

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

TEST(MadeBounds, EditsPastWhatOneStepMakesAreRefusedBeforeMaking)
{
    const char *tail = ", more than the 1000000 one step makes. Lower the counts and try again.";
    const struct {
        Case c;
        std::string message;
    } refusals[] = {
        // (40 x 40 quads + their 6400 corners) x 1024 segments
        {{"revolve a grid in 1024 segments", "square",
          [](VorlObject *) { edit_case::select_object(grid_in_world(40)); },
          [] { rotate_form_selected_objects_param(1, 360, 1024, 0); }, {}},
         std::string("revolve: these counts would make 8192000 surfaces") + tail},
        // 2000 rim edges x 1024 sections
        {{"extrude a disk in 1024 sections", "square",
          [](VorlObject *) { edit_case::select_all_surfaces(disk_in_world(2000)); },
          [] { selected_extrude_dist(0, 0, 1, 1024); }, {}},
         std::string("extrude: these counts would make 2048000 surfaces") + tail},
        // 1001 profile corners at each of 1001 path corners
        {{"sweep 1001 corners along 1001", "square",
          [](VorlObject *) { select_profile_and_path(1001); },
          [] { vorl_extrude_along_path(); }, {}},
         std::string("extrude path: these counts would make 1002001 surfaces") + tail},
        // 30 x 30 quads of 4 corners, each corner 1024 steps
        {{"spline a grid in 1024 steps", "square",
          [](VorlObject *) { edit_case::select_all_surfaces(grid_in_world(30)); },
          [] { with_prefs([] { prefs.spline_steps = 1024; }, [] { spline_selected(); }); }, {}},
         std::string("spline: these counts would make 3686400 vertices, more than the 2000000 "
                     "one step makes. Lower the counts and try again.")},
    };
    for (const auto &r : refusals)
        edit_case::check_refused_keeps_older_step(r.c, r.message);
}

} // namespace
