// Tests of vertices, surface corners and the point helpers.
#include "model/alloc.h"
#include "model/entity.h"
#include "model/object.h"
#include "model/object_class.h"
#include "model/surface.h"
#include "model/vertex.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

// Checks each coordinate within the tolerance; a tolerance of 0 demands exact equality, since
// EXPECT_NEAR passes only when the difference is at most the bound.
void expect_point(const point3_t &p, float x, float y, float z, float tolerance = 1e-6f)
{
    EXPECT_NEAR(p.x, x, tolerance);
    EXPECT_NEAR(p.y, y, tolerance);
    EXPECT_NEAR(p.z, z, tolerance);
}

// A clone keeps only the position: selection, mark, joint, owner and weights start empty, while
// boundary and dirty come back as 1. Dirty is cleared on the original first, so the copy's 1
// cannot have been copied. The last free checks that a null vertex is accepted.
TEST(Vertex, CloneStartsFreshAtSamePosition)
{
    Vertex *vertex = new_vertex_set(1.0f, 2.0f, 3.0f);
    vertex->selected = 1;
    vertex->marked = 1;
    vertex->dirty = 0;
    vorl_vertex_set_joint(vertex, 7);
    vertex_weights_to_change(vertex)->append({vertex, 0.5f});

    Vertex *copy = vertex_clone(vertex);
    expect_point(copy->position, 1.0f, 2.0f, 3.0f, 0.0f);
    EXPECT_EQ(copy->selected, 0);
    EXPECT_EQ(copy->marked, 0);
    EXPECT_EQ(copy->boundary, 1);
    EXPECT_EQ(copy->dirty, 1);
    EXPECT_EQ(vorl_vertex_get_joint(copy), 0);
    EXPECT_EQ(copy->owner, nullptr);
    EXPECT_EQ(vertex_weights(copy).count, 0);
    vertex_free(copy);
    vertex_free(vertex);
    vertex_free(nullptr);
}

// The rare fields live beside the record and go once all are back to their
// first values: clearing one must keep the others, a -0 offset included.
TEST(Vertex, RareFieldsSurviveTheClearingOfTheOthers)
{
    // The five rare fields; kFields bounds the loops below, and the default branches of both
    // switches stand for Weights.
    enum Field { Offset, NegativeZeroOffset, Joint, Order, Weights, kFields };
    auto set = [](Vertex *v, int field, bool on) {
        switch (field) {
        case Offset: vertex_set_offset(v, on ? point3_t{0, 2, 0} : point3_t{0, 0, 0}); break;
        // -0.0 compares equal to 0, so this offset looks cleared to an equality test, yet the test
        // requires it to be kept as a set value.
        case NegativeZeroOffset: vertex_set_offset(v, {on ? -0.0f : 0.0f, 0, 0}); break;
        case Joint: vorl_vertex_set_joint(v, on ? 3 : 0); break;
        case Order: vertex_set_selection_order(v, on ? 9 : 0); break;
        default:
            if (on)
                vertex_weights_to_change(v)->append({v, 0.5f});
            else
                vertex_release_weights(v);
        }
    };
    auto has = [](const Vertex *v, int field) {
        const point3_t offset = vertex_offset(v);
        switch (field) {
        case Offset: return offset.y == 2;
        // signbit is the only way to tell -0 from +0 here.
        case NegativeZeroOffset: return std::signbit(offset.x);
        case Joint: return vorl_vertex_get_joint(v) == 3;
        case Order: return vertex_selection_order(v) == 9;
        default: return vertex_weights(v).count == 1;
        }
    };
    for (int kept = 0; kept < kFields; kept++) {
        for (int cleared = 0; cleared < kFields; cleared++) {
            // Offset and NegativeZeroOffset both write the one offset, so setting one overwrites
            // the other; those two pairs are skipped, leaving 25 - 5 - 2 = 18 pairs.
            const bool offsets = kept <= NegativeZeroOffset && cleared <= NegativeZeroOffset;
            if (kept == cleared || offsets)
                continue;
            Vertex *vertex = new_vertex();
            set(vertex, kept, true);
            set(vertex, cleared, true);
            EXPECT_TRUE(has(vertex, cleared)) << cleared << " beside " << kept;
            set(vertex, cleared, false);
            EXPECT_TRUE(has(vertex, kept)) << kept << " after clearing " << cleared;
            EXPECT_FALSE(has(vertex, cleared)) << cleared;
            // The copy is taken by plain assignment; clearing the field on the original afterwards
            // must leave the copy's value, so the two must not share their rare fields.
            Vertex *copy = new_vertex();
            *copy = *vertex;
            set(vertex, kept, false);
            EXPECT_FALSE(has(vertex, kept)) << kept;
            EXPECT_TRUE(has(copy, kept)) << kept << " in the copy";
            vertex_free(copy);
            vertex_free(vertex);
        }
    }
}

// The plane number follows the strictly largest absolute component: x gives 1, y gives 2, z gives
// 0. A tie for the largest (signs ignored) or the zero vector gives -1. {5, 1, 1} still gives 1,
// since the tie of y and z lies below x.
TEST(Vertex, NormalFindPlaneNeedsStrictMaximum)
{
    struct Case {
        const char *name;
        point3_t normal;
        int plane;
    };
    static const Case kCases[] = {
        {"XDominant", {-3, 1, 2}, 1},
        {"YDominantNegative", {0, -2, 1}, 2},
        {"ZDominant", {0.1f, 0.2f, -0.9f}, 0},
        {"TieXY", {1, 1, 0}, -1},
        {"TieXZOppositeSigns", {-2, 1, 2}, -1},
        {"TieYZ", {0, 3, -3}, -1},
        {"TieAll", {1, -1, 1}, -1},
        {"Zero", {0, 0, 0}, -1},
        {"SmallerTieBelowMax", {5, 1, 1}, 1},
    };
    for (const Case &c : kCases) {
        SCOPED_TRACE(c.name);
        point3_t normal = c.normal;
        EXPECT_EQ(normal_find_plane(&normal), c.plane);
    }
}

// A zero vector becomes (1, 0, 0) rather than being divided by zero. 1e-30 squared is 1e-60, below
// the smallest float, so a length taken from plain squares would be 0.
TEST(Vertex, NormalizePoint)
{
    struct Case {
        const char *name;
        point3_t in;
        point3_t out;
    };
    static const Case kCases[] = {
        {"Zero", {0, 0, 0}, {1, 0, 0}},
        {"ThreeFour", {0, 3, 4}, {0, 0.6f, 0.8f}},
        {"Negative", {-2, 0, 0}, {-1, 0, 0}},
        // Squares of these underflow in single precision; the direction
        // must survive all the same.
        {"Tiny", {0, 1e-30f, 0}, {0, 1, 0}},
    };
    for (const Case &c : kCases) {
        SCOPED_TRACE(c.name);
        point3_t p = c.in;
        normalize_point(&p);
        expect_point(p, c.out.x, c.out.y, c.out.z);
    }
}

TEST(Vertex, TwistTurnsAboutAxisThroughCentre)
{
    // (position - centre) . axis = 1, so this amount gives a quarter turn;
    // the global rotation turns points by minus the angle.
    const float quarter_turn_amount = float(M_PI / 2) * 180.0f / 128.0f;
    Vertex *vertex = new_vertex_set(2.0f, 1.0f, 1.0f);
    vertex->dirty = 0;
    point3_t centre = {1.0f, 1.0f, 0.0f};
    point3_t axis = {0.0f, 0.0f, 1.0f};
    vertex_twist_about(vertex, quarter_turn_amount, &centre, &axis);
    // Relative to the centre, the point is (1, 0) in x and y. Turned a quarter clockwise it
    // becomes (0, -1), so the position lands at (1, 0, 1) with z kept, and the vertex is marked
    // dirty again.
    expect_point(vertex->position, 1.0f, 0.0f, 1.0f, 1e-5f);
    EXPECT_EQ(vertex->dirty, 1);

    // A vertex in the plane through the centre (d = 0) does not move.
    Vertex *flat = new_vertex_set(3.0f, 1.0f, 0.0f);
    vertex_twist_about(flat, quarter_turn_amount, &centre, &axis);
    // (3, 1, 0) minus the centre is (2, 0, 0), whose dot with the axis is 0.
    expect_point(flat->position, 3.0f, 1.0f, 0.0f, 1e-6f);
    vertex_free(vertex);
    vertex_free(flat);
}

TEST(Vertex, ListsFreeVerticesWeightsAndCorners)
{
    // Leaks show under the sanitizer build; the block count catches corners
    // or links left behind in either build.
    int blocks = get_total_blocks();
    listitem *vertices = nullptr;
    listitem *corners = nullptr;
    // Five vertices of five weights each, plus one corner per vertex, all of which the two list
    // frees must release.
    for (int i = 0; i < 5; i++) {
        Vertex *vertex = new_vertex_set(float(i), 0.0f, 0.0f);
        for (int w = 0; w < 5; w++)
            vertex_weights_to_change(vertex)->append({vertex, 0.2f});
        list_add_item(&vertices, vertex);
        list_add_item(&corners, new_svertex(vertex, float(i), 1.0f));
    }
    vorl_svlist_free(&corners);
    vorl_vertexlist_free(&vertices);
    // Both list frees set the caller's head pointer to null.
    EXPECT_EQ(corners, nullptr);
    EXPECT_EQ(vertices, nullptr);
    EXPECT_EQ(get_total_blocks(), blocks);
}

TEST(Vertex, CornerCopiesKeepOrderAndDropEdge)
{
    Vertex *a = new_vertex_set(0, 0, 0);
    Vertex *b = new_vertex_set(1, 0, 0);
    Surface *surface = new_surface();
    svertex_t *first = surface_add_vertex(surface, a, 0.25f, 0.5f);
    svertex_t *second = surface_add_vertex(surface, b, 0.75f, 1.0f);
    // A new corner starts with no edge and the normal (0, 1, 0), checked exactly.
    EXPECT_EQ(first->edge, nullptr);
    expect_point(first->normal, 0, 1, 0, 0);
    // A new normal and a self edge on each corner show which fields the clone copies and which it
    // drops.
    first->normal = {0, 0, 1};
    first->edge = first;
    second->edge = second;

    // The clone builds fresh corners in the same order with the same vertex, u, v and normal, but
    // no edge.
    listitem *copy = vorl_surface_clone_svlist(surface);
    ASSERT_EQ(list_count(copy), 2);
    auto *c0 = static_cast<svertex_t *>(copy->data);
    auto *c1 = static_cast<svertex_t *>(copy->next->data);
    EXPECT_NE(c0, first);
    EXPECT_EQ(c0->vertex, a);
    EXPECT_EQ(c0->u, 0.25f);
    EXPECT_EQ(c0->v, 0.5f);
    expect_point(c0->normal, 0, 0, 1, 0);
    EXPECT_EQ(c0->edge, nullptr);
    EXPECT_EQ(c1->vertex, b);
    EXPECT_EQ(c1->edge, nullptr);

    // The cloned list is freed apart from the surface, and the test frees a and b itself after
    // surface_free.
    vorl_svlist_free(&copy);
    surface_free(surface);
    vertex_free(a);
    vertex_free(b);
}

TEST(Vertex, UsedBySurfaceAndDeleteNeedAnOwner)
{
    init_classes();
    VorlObject *object = vorl_new_object();
    Vertex *used = new_vertex_set(0, 0, 0);
    Vertex *unused = new_vertex_set(1, 0, 0);
    object_add_vertex(object, used);
    object_add_vertex(object, unused);
    Surface *surface = new_surface();
    surface_add_vertex(surface, used, 0, 0);
    object_add_surface(object, surface);

    EXPECT_EQ(vorl_vertex_is_used_by_surface(used), 1);
    EXPECT_EQ(vorl_vertex_is_used_by_surface(unused), 0);
    // A vertex with no owner is used by no surface and cannot be deleted: vertex_delete returns 0
    // and leaves it for vertex_free.
    Vertex *loose = new_vertex();
    EXPECT_EQ(vorl_vertex_is_used_by_surface(loose), 0);
    EXPECT_EQ(vertex_delete(loose), 0);
    vertex_free(loose);

    // Deleting the owned, unused vertex returns 1 and drops numvert from 2 to 1; object_delete
    // then frees the rest.
    EXPECT_EQ(vertex_delete(unused), 1);
    EXPECT_EQ(object->numvert, 1);
    object_delete(object);
}

TEST(Vertex, GetProxyOfNullPrints)
{
    // Stdout is captured to check the exact error line that the null call prints.
    testing::internal::CaptureStdout();
    EXPECT_EQ(vorl_vertex_get_proxy(nullptr), nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "ERROR - vorl_vertex_get_proxy passed NULL vertex\n");
}

} // namespace
