// Tests of object extents and of the selection box with its resize handles.
#include "model/bounds.h"
#include "model/entity.h"
#include "model/object.h"
#include "model/object_class.h"
#include "model/vertex.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

void expect_point(const point3_t &p, float x, float y, float z)
{
    EXPECT_FLOAT_EQ(p.x, x);
    EXPECT_FLOAT_EQ(p.y, y);
    EXPECT_FLOAT_EQ(p.z, z);
}

float &at(point3_t &p, int axis)
{
    return axis == 0 ? p.x : axis == 1 ? p.y : p.z;
}

float at(const point3_t &p, int axis)
{
    return axis == 0 ? p.x : axis == 1 ? p.y : p.z;
}

// Keeps the live selection box as it was around each test.
class SelectionBox : public testing::Test {
protected:
    void SetUp() override
    {
        init_classes();
        saved_max = currentselection->max;
        saved_min = currentselection->min;
        saved_valid = currentselection->valid;
    }
    void TearDown() override
    {
        currentselection->max = saved_max;
        currentselection->min = saved_min;
        currentselection->valid = saved_valid;
        recalc_bb_info();
    }
    point3_t saved_max, saved_min;
    int saved_valid;
};

using ResizeBoundingBox = SelectionBox;

// Each orthographic view by the world directions of screen right and
// screen up. The back and right views look along -z and -x, so their
// screen right is -x and -z; the top view looks down with -z up the screen,
// the bottom view up with +z up the screen.
struct View {
    int projection;
    const char *name;
    point3_t right, up;
};
const View kViews[] = {
    {0, "front", {1, 0, 0}, {0, 1, 0}},  {1, "left", {0, 0, 1}, {0, 1, 0}},
    {2, "top", {1, 0, 0}, {0, 0, -1}},   {3, "back", {-1, 0, 0}, {0, 1, 0}},
    {4, "right", {0, 0, -1}, {0, 1, 0}}, {5, "bottom", {1, 0, 0}, {0, 0, 1}},
};

// Every handle a view draws, with the screen direction that points out of
// the box there (dx to the right, dy up).
struct Handle {
    int bits;
    const char *name;
    int dx, dy;
};
const Handle kHandles[] = {
    {5, "top-left", -1, 1},    {6, "bottom-left", -1, -1}, {9, "top-right", 1, 1},
    {10, "bottom-right", 1, -1}, {17, "top", 0, 1},        {18, "bottom", 0, -1},
    {20, "left", -1, 0},       {24, "right", 1, 0},        {1, "top edge bit", 0, 1},
    {2, "bottom edge bit", 0, -1}, {4, "left edge bit", -1, 0}, {8, "right edge bit", 1, 0},
};

// Outwards by one, inwards by a half, and inwards far past the opposite
// edge (the box is at most 6 wide).
const float kDrags[] = {1.0f, -0.5f, -20.0f};

// What dragging a handle means, in the user's terms: the edge under the
// pointer follows it along its axis and the opposite edge stays; with the
// double flag both edges move, about the centre, and a corner scales all
// three axes by the mean of its two axes' factors. An edge dragged past the
// opposite one flattens the box there.
void expected_box(const point3_t &max, const point3_t &min, const View &view,
                  const Handle &handle, float drag, bool symmetric, point3_t *out_max,
                  point3_t *out_min)
{
    point3_t start_max = max, start_min = min;
    point3_t outward = {handle.dx * view.right.x + handle.dy * view.up.x,
                        handle.dx * view.right.y + handle.dy * view.up.y,
                        handle.dx * view.right.z + handle.dy * view.up.z};
    *out_max = max;
    *out_min = min;
    float factors[3] = {1, 1, 1};
    bool corner = handle.dx != 0 && handle.dy != 0;
    float sum = 0;
    for (int axis = 0; axis < 3; axis++) {
        float direction = at(outward, axis);
        if (direction == 0)
            continue;
        float size = at(start_max, axis) - at(start_min, axis);
        if (!symmetric) {
            float extent = std::max(size + drag, 0.0f);
            if (direction > 0)
                at(*out_max, axis) = at(start_min, axis) + extent;
            else
                at(*out_min, axis) = at(start_max, axis) - extent;
        } else {
            factors[axis] = std::max((size + 2 * drag) / size, 0.0f);
            sum += factors[axis];
        }
    }
    if (!symmetric)
        return;
    for (int axis = 0; axis < 3; axis++) {
        float factor = corner ? sum / 2 : factors[axis];
        float centre = (at(start_max, axis) + at(start_min, axis)) / 2;
        float half = (at(start_max, axis) - at(start_min, axis)) / 2;
        at(*out_max, axis) = centre + factor * half;
        at(*out_min, axis) = centre - factor * half;
    }
}

TEST_F(ResizeBoundingBox, EveryViewHandleAndDoubleFlag)
{
    // Sizes 2, 4, 6 and an off-origin centre (0, 3, 5), so that an axis
    // mix-up or a wrong anchor shows.
    point3_t max = {1, 5, 8}, min = {-1, 1, 2};
    point3_t start = {0.3f, 0.7f, 0.1f};
    for (const View &view : kViews) {
        for (const Handle &handle : kHandles) {
            for (float drag : kDrags) {
                for (bool symmetric : {false, true}) {
                    SCOPED_TRACE(std::string(view.name) + " " + handle.name + " drag " +
                                 std::to_string(drag) + (symmetric ? " double" : ""));
                    point3_t current = start;
                    for (int axis = 0; axis < 3; axis++)
                        at(current, axis) += drag * (handle.dx * at(view.right, axis) +
                                                     handle.dy * at(view.up, axis));
                    resize_bounding_box(&current, &start, &max, &min, view.projection,
                                        symmetric, handle.bits);
                    point3_t want_max, want_min;
                    expected_box(max, min, view, handle, drag, symmetric, &want_max,
                                 &want_min);
                    const VorlSelection &box = *currentselection;
                    expect_point(box.max, want_max.x, want_max.y, want_max.z);
                    expect_point(box.min, want_min.x, want_min.y, want_min.z);
                    // Never inside out, and centre and size follow the corners.
                    EXPECT_GE(box.max.x, box.min.x);
                    EXPECT_GE(box.max.y, box.min.y);
                    EXPECT_GE(box.max.z, box.min.z);
                    expect_point(box.centre, (box.max.x + box.min.x) / 2,
                                 (box.max.y + box.min.y) / 2, (box.max.z + box.min.z) / 2);
                    expect_point(box.size, box.max.x - box.min.x, box.max.y - box.min.y,
                                 box.max.z - box.min.z);
                }
            }
        }
    }
}

// The same rules written out as numbers, for the views whose screen axes
// run against the world axes. Box x 0..2, y 0..4, z 0..6.
TEST_F(ResizeBoundingBox, WorkedExamples)
{
    struct Case {
        const char *name;
        int projection, handle, symmetric;
        point3_t drag;
        point3_t want_max, want_min;
    };
    const Case cases[] = {
        {"front right edge +1", 0, 24, 0, {1, 0, 0}, {3, 4, 6}, {0, 0, 0}},
        {"front right edge +1 double", 0, 24, 1, {1, 0, 0}, {3, 4, 6}, {-1, 0, 0}},
        {"front left edge far past the right", 0, 20, 0, {10, 0, 0}, {2, 4, 6}, {2, 0, 0}},
        {"front left edge far past, double", 0, 20, 1, {10, 0, 0}, {1, 4, 6}, {1, 0, 0}},
        {"back right edge moves min x", 3, 24, 0, {-1, 0, 0}, {2, 4, 6}, {-1, 0, 0}},
        {"back left edge moves max x", 3, 20, 0, {1, 0, 0}, {3, 4, 6}, {0, 0, 0}},
        {"left right edge moves max z", 1, 24, 0, {0, 0, 1}, {2, 4, 7}, {0, 0, 0}},
        {"right right edge moves min z", 4, 24, 0, {0, 0, -1}, {2, 4, 6}, {0, 0, -1}},
        {"top top edge moves min z", 2, 17, 0, {0, 0, -1}, {2, 4, 6}, {0, 0, -1}},
        {"top bottom edge moves max z", 2, 18, 0, {0, 0, 1}, {2, 4, 7}, {0, 0, 0}},
        {"bottom top edge moves max z", 5, 17, 0, {0, 0, 1}, {2, 4, 7}, {0, 0, 0}},
        {"front top-right corner", 0, 9, 0, {1, 2, 0}, {3, 6, 6}, {0, 0, 0}},
        // Factors 2 (x: (2 + 2) / 2) and 2 (y: (4 + 4) / 4): mean 2 on all
        // three axes about the centre (1, 2, 3).
        {"front top-right corner double", 0, 9, 1, {1, 2, 0}, {3, 6, 9}, {-1, -2, -3}},
        // Factors 2 and 1.5: mean 1.75.
        {"front top-right corner double, unequal", 0, 9, 1, {1, 1, 0}, {2.75f, 5.5f, 8.25f},
         {-0.75f, -1.5f, -2.25f}},
        {"perspective keeps the box", 6, 9, 1, {1, 1, 1}, {2, 4, 6}, {0, 0, 0}},
        {"unknown projection keeps the box", -1, 24, 0, {1, 1, 1}, {2, 4, 6}, {0, 0, 0}},
        {"both bits of one axis name no edge", 0, 12, 0, {1, 1, 1}, {2, 4, 6}, {0, 0, 0}},
    };
    point3_t max = {2, 4, 6}, min = {0, 0, 0};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        point3_t start = {5, 5, 5};
        point3_t current = {5 + c.drag.x, 5 + c.drag.y, 5 + c.drag.z};
        resize_bounding_box(&current, &start, &max, &min, c.projection, c.symmetric, c.handle);
        expect_point(currentselection->max, c.want_max.x, c.want_max.y, c.want_max.z);
        expect_point(currentselection->min, c.want_min.x, c.want_min.y, c.want_min.z);
    }
    // The start corners are inputs only.
    expect_point(max, 2, 4, 6);
    expect_point(min, 0, 0, 0);
}

TEST_F(ResizeBoundingBox, FlatAxisKeepsItsSize)
{
    // A box flat in y: its top edge cannot scale a zero extent; the mean of
    // a corner drag then counts that axis as 1.
    point3_t max = {2, 1, 6}, min = {0, 1, 0};
    point3_t start = {0, 0, 0};
    point3_t up = {0, 1, 0};
    resize_bounding_box(&up, &start, &max, &min, 0, 0, 17);
    expect_point(currentselection->max, 2, 1, 6);
    expect_point(currentselection->min, 0, 1, 0);

    point3_t corner = {2, 1, 0}; // x factor (2 + 4) / 2 = 3, y 1: mean 2
    resize_bounding_box(&corner, &start, &max, &min, 0, 1, 9);
    expect_point(currentselection->max, 3, 1, 9);
    expect_point(currentselection->min, -1, 1, -3);
}

// An object with three vertices and a child with two: the extent covers
// both, the minimum only the object's own.
TEST(ObjectBounds, ExtentOfTreeAndOwnMinimum)
{
    init_classes();
    VorlObject *object = vorl_new_object();
    object_add_vertex(object, new_vertex_set(1, 2, 3));
    object_add_vertex(object, new_vertex_set(-1, 5, 0));
    object_add_vertex(object, new_vertex_set(0, 0, 1));
    VorlObject *child = vorl_new_object();
    object_add_vertex(child, new_vertex_set(4, -3, 2));
    object_add_vertex(child, new_vertex_set(2, 1, 7));
    object_add_child(object, child);

    point3_t max = {-kBoundEmpty, -kBoundEmpty, -kBoundEmpty};
    point3_t min = {kBoundEmpty, kBoundEmpty, kBoundEmpty};
    EXPECT_EQ(find_object_bound(object, &max, &min), 5);
    expect_point(max, 4, 5, 7);
    expect_point(min, -1, -3, 0);

    max = {-kBoundEmpty, -kBoundEmpty, -kBoundEmpty};
    min = {kBoundEmpty, kBoundEmpty, kBoundEmpty};
    EXPECT_EQ(find_children_bound(object, &max, &min), 2);
    expect_point(max, 4, 1, 7);
    expect_point(min, 2, -3, 2);

    point3_t size;
    EXPECT_EQ(find_object_size(object, &size), 5);
    expect_point(size, 5, 8, 7);

    point3_t lowest;
    find_object_min(object, &lowest);
    expect_point(lowest, -1, 0, 0);
    object_free(object);
}

TEST(ObjectBounds, EmptyObjectHasZeroSizeAndMinimum)
{
    init_classes();
    VorlObject *object = vorl_new_object();
    point3_t size = {9, 9, 9}, lowest = {9, 9, 9};
    // No points: a size of the two search sentinels' difference would be
    // infinite.
    EXPECT_EQ(find_object_size(object, &size), 0);
    expect_point(size, 0, 0, 0);
    find_object_min(object, &lowest);
    expect_point(lowest, 0, 0, 0);
    object_free(object);
}

using SelectionBoxEdits = SelectionBox;

TEST_F(SelectionBoxEdits, AddSurfacesStartsAnInvalidBoxAfreshAndGrowsAValidOne)
{
    VorlObject *object = vorl_new_object();
    Vertex *a = new_vertex_set(1, 2, 3);
    Vertex *b = new_vertex_set(-1, 4, 3);
    Vertex *c = new_vertex_set(0, 0, 8);
    for (Vertex *v : {a, b, c})
        object_add_vertex(object, v);
    Surface *line = new_surface();
    surface_add_vertex(line, a, 0, 0);
    surface_add_vertex(line, b, 0, 0);
    object_add_surface(object, line);
    Surface *point = new_surface();
    surface_add_vertex(point, c, 0, 0);
    object_add_surface(object, point);
    listitem *first = nullptr, *second = nullptr;
    list_add_item(&first, line);
    list_add_item(&second, point);

    // Stale corners of an invalid box must not leak into the new one.
    currentselection->valid = 0;
    currentselection->max = {100, 100, 100};
    currentselection->min = {-100, -100, -100};
    bounding_box_add_surfaces(first);
    EXPECT_EQ(currentselection->valid, 1);
    expect_point(currentselection->max, 1, 4, 3);
    expect_point(currentselection->min, -1, 2, 3);
    expect_point(currentselection->centre, 0, 3, 3);
    expect_point(currentselection->size, 2, 2, 0);

    bounding_box_add_surfaces(second);
    expect_point(currentselection->max, 1, 4, 8);
    expect_point(currentselection->min, -1, 0, 3);
    expect_point(currentselection->centre, 0, 2, 5.5f);
    expect_point(currentselection->size, 2, 4, 5);

    point3_t shift = {1, -1, 2};
    move_bounding_box(&shift);
    expect_point(currentselection->max, 2, 3, 10);
    expect_point(currentselection->min, 0, -1, 5);
    expect_point(currentselection->centre, 1, 1, 7.5f);
    expect_point(currentselection->size, 2, 4, 5);

    currentselection->max = {4, 4, 4};
    recalc_bb_info();
    expect_point(currentselection->centre, 2, 1.5f, 4.5f);
    expect_point(currentselection->size, 4, 5, 1);

    list_free(&first);
    list_free(&second);
    object_free(object);
}

// The box (1, 2, 3) - (4, 5, 6) seen in each orthographic view: x and y for
// projections 0 and 3, z and y for 1 and 4, x and z for 2 and 5.
TEST_F(SelectionBox, IsInBoxOnTheAxesOfEachView)
{
    currentselection->max = {4, 5, 6};
    currentselection->min = {1, 2, 3};
    currentselection->valid = 1;
    struct Case {
        const char *label;
        point3_t p;
        float tolerance;
        const char *seen; // per projection 0-5
    };
    const Case kCases[] = {
        {"inside on x and y only", {2, 3, 100}, 0, "100100"},
        {"inside on z and y only", {100, 3, 4}, 0, "010010"},
        {"inside on x and z only", {2, 100, 4}, 0, "001001"},
        {"on the maximum x edge: outside", {4, 3, 4}, 0, "010010"},
        {"on the edge, within the tolerance", {4, 3, 4}, 0.5f, "111111"},
        {"past two edges by less than the tolerance", {4.4f, 1.7f, 4}, 0.5f, "111111"},
        {"a negative tolerance shrinks the box", {3.8f, 3, 4}, -0.5f, "010010"},
    };
    for (const Case &c : kCases) {
        SCOPED_TRACE(c.label);
        point3_t p = c.p;
        for (int projection = 0; projection < 6; projection++) {
            SCOPED_TRACE(projection);
            const int seen = c.seen[projection] - '0';
            EXPECT_EQ(is_in_box(&p, projection, c.tolerance), seen);
            if (c.tolerance == 0) {
                EXPECT_EQ(point_inside_box2(projection, &p, &currentselection->max,
                                            &currentselection->min),
                          seen);
            }
        }
    }
}

TEST_F(SelectionBox, IsInBoxRefusesThePerspectiveViewAndAnInvalidBox)
{
    currentselection->max = {4, 5, 6};
    currentselection->min = {1, 2, 3};
    currentselection->valid = 1;
    point3_t centre = {2.5f, 3.5f, 4.5f};
    for (int projection : {6, -1}) {
        testing::internal::CaptureStdout();
        EXPECT_EQ(is_in_box(&centre, projection, 1), 0);
        EXPECT_EQ(testing::internal::GetCapturedStdout(),
                  "is_in_box - unknown proj " + std::to_string(projection) + "\n");
        EXPECT_EQ(
            point_inside_box2(projection, &centre, &currentselection->max, &currentselection->min),
            0);
    }
    // Cleared selections leave their box behind: it holds nothing.
    currentselection->valid = 0;
    EXPECT_EQ(is_in_box(&centre, 0, 0), 0);
}

TEST(InIrect, EdgesAreInsideAndMissesLeaveTheOutputs)
{
    irect_t rect = {10, 20, 5, 4};
    struct Case {
        int x, y, inside, rel_x, rel_y;
    };
    const Case cases[] = {
        {10, 20, 1, 0, 0}, {15, 24, 1, 5, 4}, {12, 21, 1, 2, 1},  {9, 22, 0, -7, -7},
        {16, 22, 0, -7, -7}, {12, 19, 0, -7, -7}, {12, 25, 0, -7, -7},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
        int rel_x = -7, rel_y = -7;
        EXPECT_EQ(in_irect(c.x, c.y, &rect, &rel_x, &rel_y), c.inside);
        EXPECT_EQ(rel_x, c.rel_x);
        EXPECT_EQ(rel_y, c.rel_y);
    }
}

} // namespace
