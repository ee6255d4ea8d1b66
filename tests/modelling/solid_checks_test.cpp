// solid_checks_test.cpp: the checks the boolean tests rely on, tried on
// solids whose answers are known.
#include "support/fixtures.h"
#include "model/list.h"
#include "model/object.h"
#include "model/object_class.h"
#include "support/solid_checks.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

struct ObjectDeleter {
    void operator()(VorlObject *object) const { object_free(object); }
};
using Owned = std::unique_ptr<VorlObject, ObjectDeleter>;

TEST(SolidChecks, KnownSolidsAreClosedOutwardWithTheirVolumes)
{
    fixture::reset_scene();
    struct Known {
        const char *name;
        VorlObject *object;
        double volume, area;
    } cases[] = {
        {"unit cube", fixture::cube("c", {0.5f, 0.5f, 0.5f}), 1, 6},
        {"cube of 4", fixture::cube("c", {0, 0, 0}, 4), 64, 96},
        {"turned cube", solid::turned_cube("t", {0, 0, 0.25f}, 1, 45), 1, 6},
        {"sphere 32x16", solid::sphere("s", {1, 2, 3}, 1, 32, 16), solid::sphere_volume(1, 32, 16),
         -1},
    };
    for (const Known &known : cases) {
        SCOPED_TRACE(known.name);
        Owned owned(known.object);
        EXPECT_NEAR(solid::volume(known.object), known.volume, 1e-5);
        if (known.area > 0) {
            EXPECT_NEAR(solid::area(known.object), known.area, 1e-5);
        }
        EXPECT_EQ(solid::closedness_fault(known.object), "");
        EXPECT_TRUE(solid::closed_and_outward(known.object));
        EXPECT_EQ(solid::zero_area_surfaces(known.object), 0);
    }
}

TEST(SolidChecks, SphereIsNearTheRoundOneAndHasItsTriangleCount)
{
    fixture::reset_scene();
    // 2 * 32 * 15 triangles: 32 at each pole, 32 * 14 quads of two.
    Owned sphere(solid::sphere("s", {0, 0, 0}, 1, 32, 16));
    EXPECT_EQ(sphere->numsurface, 32 * 2 + 32 * 14);
    EXPECT_EQ(sphere->numvert, 32 * 15 + 2);
    // A 32 x 16 sphere holds about 98% of the round one's volume.
    EXPECT_NEAR(solid::sphere_volume(1, 32, 16), 4 * M_PI / 3, 0.03 * 4 * M_PI / 3);
    EXPECT_LT(solid::sphere_volume(1, 32, 16), 4 * M_PI / 3);
}

TEST(SolidChecks, FaultsAreFound)
{
    fixture::reset_scene();
    // The bottom (fixture::cube's first polygon) turned over: its edges are
    // used twice one way.
    Owned open(fixture::cube("open"));
    Surface *bottom = static_cast<Surface *>(open->surfacelist->data);
    list_reverse(&bottom->corners);
    EXPECT_NE(solid::closedness_fault(open.get()), "");
    EXPECT_FALSE(solid::closed_and_outward(open.get()));
    // The bottom lies in z = 0, so the volume alone cannot tell.
    EXPECT_NEAR(solid::volume(open.get()), 1, 1e-6);

    Owned inside_out(fixture::cube("in"));
    for (listitem *link = inside_out->surfacelist; link; link = link->next)
        list_reverse(&static_cast<Surface *>(link->data)->corners);
    EXPECT_EQ(solid::closedness_fault(inside_out.get()), "");
    EXPECT_NEAR(solid::volume(inside_out.get()), -1, 1e-6);
    EXPECT_FALSE(solid::closed_and_outward(inside_out.get()));

    Owned flat(fixture::mesh("flat", {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {0, 1, 0}},
                             {{0, 1, 2}, {0, 1, 3}}));
    EXPECT_EQ(solid::zero_area_surfaces(flat.get()), 1);
}

} // namespace
