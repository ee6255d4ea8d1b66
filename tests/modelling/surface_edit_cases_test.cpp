// Checks of the edit scenes and of the round-trip harness, on an edit that
// exists: extrusion, done, undone, redone and refused.
#include "modelling/surface_edit_cases.h"

#include "model/matrix.h"
#include "model/object_class.h"
#include "model/prefs_values.h"
#include "modelling/extrude.h"
#include "support/fixtures.h"

#include <gtest/gtest.h>

namespace {

TEST(SurfaceEditCases, EverySceneBuilds)
{
    const struct {
        const char *scene;
        edit_case::Counts counts;
    } scenes[] = {
        {"cube", {1, 8, 6}},      {"grid", {1, 16, 9}},     {"two_triangles", {1, 4, 2}},
        {"l_shape", {1, 6, 1}},   {"open_box", {1, 8, 5}},  {"textured_quad", {1, 4, 1}},
    };
    for (const auto &s : scenes) {
        SCOPED_TRACE(s.scene);
        VorlObject *object = edit_case::build(s.scene);
        ASSERT_NE(object, nullptr);
        EXPECT_EQ(edit_case::scene_counts(), s.counts);
    }
    EXPECT_EQ(edit_case::build("no such scene"), nullptr);
    fixture::reset_scene();
}

} // namespace

namespace {

// The cube's top lifted by one: four new vertices, four walls and the cap
// in place of the top.
TEST(SurfaceEditCases, RoundTripAndRefusalOfAnExistingEdit)
{
    const int saved[3] = {prefs.extrude_cap_end, prefs.extrude_delete_original,
                          prefs.extrude_flip_cap};
    prefs.extrude_cap_end = 1;
    prefs.extrude_delete_original = 1;
    prefs.extrude_flip_cap = 0;
    auto top = [](VorlObject *cube) {
        for (Surface *surface : edit_case::surfaces_of(cube)) {
            vorl_surface_calc_centre(surface);
            if (surface->centre.z == 1.0f)
                edit_case::select_surfaces({surface});
        }
    };
    edit_case::check_round_trip(
        {"extrude", "cube", top, [] { selected_extrude_dist(0, 0, 1, 1); }, {1, 12, 10}});
    edit_case::check_refused({"extrude nothing", "cube", nullptr,
                              [] { selected_extrude_dist(0, 0, 1, 1); }, {1, 8, 6}},
                             "Extrude: no WHOLE surfaces selected.");
    prefs.extrude_cap_end = saved[0];
    prefs.extrude_delete_original = saved[1];
    prefs.extrude_flip_cap = saved[2];
    fixture::reset_scene();
}

} // namespace
