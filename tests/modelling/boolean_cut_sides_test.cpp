// boolean_cut_sides_test.cpp: cut and knifecut by a plane (one face of a
// large box) through or beside random solids: no piece without surfaces,
// the first object's surfaces split between the pieces, and undo giving the
// scene back as the file a save writes.
#include "modelling/surface_edit_cases.h"

#include "model/hierarchy.h"
#include "model/normals.h"
#include "model/object.h"
#include "model/object_class.h"
#include "model/prefs_values.h"
#include "model/vertex.h"
#include "model/world.h"
#include "modelling/boolean.h"
#include "shell/undo.h"
#include "support/fixtures.h"
#include "support/gtest_helpers.h"
#include "support/scene_digest.h"
#include "support/solid_checks.h"
#include "support/ui_sink.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

const char kNothingCut[] =
    "Boolean: the second object cuts nothing off the first, so the objects were left as they "
    "were.";

int run_word(const char *word)
{
    std::string copy = word;
    char *argv[] = {const_cast<char *>("boolean"), &copy[0]};
    return command_do_boolean(2, argv);
}

// A random solid and the radii of the spheres around its centre that lie
// inside it and that hold it.
struct Solid {
    VorlObject *object;
    point3_t centre;
    double inner, outer;
};

Solid random_solid(std::mt19937 &random)
{
    std::uniform_real_distribution<float> place(-3, 3), size(0.5f, 2);
    const point3_t c = {place(random), place(random), place(random)};
    const float s = size(random);
    switch (random() % 4) {
    case 0:
        return {fixture::cube("a", {c.x - s / 2, c.y - s / 2, c.z - s / 2}, s), c, s / 2,
                s * std::sqrt(3.0) / 2};
    case 1:
        return {solid::turned_cube("a", c, s, std::uniform_real_distribution<double>(0, 90)(random)),
                c, s / 2, s * std::sqrt(3.0) / 2};
    case 2: {
        const int segments = 8 + int(random() % 9);
        return {solid::sphere("a", c, s, segments, 4 + int(random() % 5)), c,
                s * std::cos(M_PI / 4), s};
    }
    default: {
        const double length = 2.0 * s;
        return {solid::cylinder("a", c, s / 2, length, 6 + int(random() % 10), int(random() % 3)),
                c, s / 2 * std::cos(M_PI / 6), std::sqrt(s * s / 4 + length * length / 4)};
    }
    }
}

// A box of edge 2 * half whose face on the plane n . (p - centre) = d faces
// along n: the box lies on the side of the plane away from n. n is the
// third column of R.
VorlObject *half_space(const float R[9], point3_t centre, double d, float half)
{
    VorlObject *box = fixture::cube("plane", {-half, -half, -2 * half}, 2 * half);
    const point3_t n = {R[2], R[5], R[8]};
    for (listitem *link = box->vertexlist; link; link = link->next) {
        point3_t &p = static_cast<Vertex *>(link->data)->position;
        const point3_t q = p;
        p.x = float(R[0] * q.x + R[1] * q.y + R[2] * q.z + centre.x + d * n.x);
        p.y = float(R[3] * q.x + R[4] * q.y + R[5] * q.z + centre.y + d * n.y);
        p.z = float(R[6] * q.x + R[7] * q.y + R[8] * q.z + centre.z + d * n.z);
    }
    object_calc_normals_force(box);
    return box;
}

// A rotation from three random angles (z, x, z).
void random_rotation(std::mt19937 &random, float R[9])
{
    std::uniform_real_distribution<double> angle(0, 2 * M_PI);
    const double a = angle(random), b = angle(random), c = angle(random);
    const double ca = std::cos(a), sa = std::sin(a), cb = std::cos(b), sb = std::sin(b),
                 cc = std::cos(c), sc = std::sin(c);
    const double m[9] = {ca * cc - sa * cb * sc, -ca * sc - sa * cb * cc, sa * sb,
                         sa * cc + ca * cb * sc, -sa * sc + ca * cb * cc, -ca * sb,
                         sb * sc,                sb * cc,                 cb};
    for (int i = 0; i < 9; i++)
        R[i] = float(m[i]);
}

std::vector<VorlObject *> world_children()
{
    return list_items<VorlObject>(world->childrenlist);
}

TEST(BooleanCutSides, PlanesThroughAndBesideRandomSolids)
{
    const int saved_levels = prefs.undo_levels2;
    prefs.undo_levels2 = 50;
    UiSink ui;
    std::mt19937 random(20261217);
    int made = 0, refused = 0;
    for (int round = 0; round < 40; round++) {
        float R[9];
        random_rotation(random, R);
        const char *word = round % 2 ? "knifecut" : "cut";
        fixture::reset_scene();
        Solid a = random_solid(random);
        // d from well inside to well beyond the solid, on either side.
        const double d = std::uniform_real_distribution<double>(-1.5, 1.5)(random) * a.outer;
        const bool through = std::fabs(d) < 0.9 * a.inner;
        const bool beside = std::fabs(d) > 1.01 * a.outer;
        SCOPED_TRACE(std::string(word) + " round " + std::to_string(round) + " d " +
                     std::to_string(d) + (through ? " through" : beside ? " beside" : ""));
        fixture::add_to_world(a.object);
        const int a_surfaces = a.object->numsurface;
        const double a_area = solid::area(a.object), a_volume = solid::volume(a.object);
        VorlObject *plane = fixture::add_to_world(half_space(R, a.centre, d, 40));
        fixture::add_to_world(fixture::cube("bystander", {20, 20, 20}));
        edit_case::pick_objects({a.object, plane});
        clear_all_undos();
        ui.clear();
        const std::string before = saved_scene();

        if (!run_word(word)) {
            refused++;
            EXPECT_FALSE(through);
            EXPECT_EQ(undo_count, 0);
            EXPECT_EQ(saved_scene(), before);
            if (beside) {
                EXPECT_EQ(ui.calls("tk_messageBox"), std::vector<std::string>{kNothingCut});
            }
            continue;
        }
        made++;
        EXPECT_FALSE(beside);
        const std::vector<VorlObject *> children = world_children();
        ASSERT_EQ(children.size(), 3u); // the bystander, then both pieces
        for (VorlObject *child : children)
            EXPECT_GT(child->numsurface, 0) << child->name;
        VorlObject *first = children[1], *second = children[2];
        // Each surface of the first object lies in one piece, or is split
        // between them.
        if (!strcmp(word, "knifecut")) {
            EXPECT_GE(first->numsurface + second->numsurface, a_surfaces);
            EXPECT_NEAR(solid::area(first) + solid::area(second), a_area, 1e-4 * a_area);
        } else {
            EXPECT_NEAR(solid::volume(first) + solid::volume(second), a_volume, 1e-4 * a_volume);
        }
        const std::string after = saved_scene();
        UNDO();
        EXPECT_EQ(saved_scene(), before);
        REDO();
        EXPECT_EQ(saved_scene(), after);
    }
    // Both kinds of plane were met.
    EXPECT_GT(made, 5);
    EXPECT_GT(refused, 5);
    fixture::reset_scene();
    clear_all_undos();
    clear_all_redos();
    prefs.undo_levels2 = saved_levels;
}

} // namespace
