// drag_rules_test.cpp: which drag a press starts, and the drag geometry, without GL.
#include "view/drag.h"
#include "shell/selection.h"
#include "view/drag_rules.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>

namespace
{

// A resize handle's name (right edge middle) and a cone's (the +x one).
constexpr int kHandle = 24;
// Cone names run from 64 to 69, one per side, so 68 is side 4's cone, whose cone_axis is 1 (see
// ConesSidesAndPlanes).
constexpr int kConeX = 68;

// One row of the press table: the facts, what the pick returns, and the plan fields expected back.
// picked is compared with how often the pick callback ran, so 0 means decide_press must settle the
// case from the facts alone.
struct PressCase {
    const char *label;
    PressFacts facts;
    PointerPick under; // what a pick would find
    PressStart start;
    int code;
    int add, remove;
    int picked; // whether the press looked under the pointer
};

// Sets resize_allowed to 1, so a handle press built here may resize unless a case clears it, as
// resize_refused does.
PressFacts facts(int mode, int button, int shift = 0, int control = 0, int alt = 0)
{
    PressFacts f;
    f.mode = mode;
    f.button = button;
    f.shift = shift;
    f.control = control;
    f.alt = alt;
    f.resize_allowed = 1;
    return f;
}

// Takes the facts by value, so the flat-view facts it is given stay unchanged; walk and nav
// default to off.
PressFacts perspective(PressFacts f, int walk = 0, int nav = 0)
{
    f.perspective = 1;
    f.walk_camera = walk;
    f.nav_select = nav;
    return f;
}

// Side and handle are independent: under(-1, kConeX) hits no side but still names a cone.
PointerPick under(int side, int handle = -1)
{
    PointerPick p;
    p.side = side;
    p.handle = handle;
    return p;
}

const PointerPick kNothing = under(-1);
const PointerPick kSide = under(0);

} // namespace

TEST(DragRules, PressDecision)
{
    // Only viewing_only differs from a plain button 1 press in move mode, and the row expects a
    // pan on a side without any pick.
    PressFacts viewing = facts(0, 1);
    viewing.viewing_only = 1;
    PressFacts resize_refused = facts(0, 1);
    resize_refused.resize_allowed = 0;
    using S = PressStart;
    // The first ten rows expect zero picks: paint, click drawing and every view drag are chosen
    // before looking under the pointer. In the rows that do pick, a side gives kMove in mode 0,
    // kRotate in 1 and kExtrude in 2.
    const PressCase kCases[] = {
        {"click drawing starts nothing", facts(20, 1), kSide, S::kClickDraw, 0, 0, 0, 0},
        {"control and shift paint", facts(0, 1, 1, 1), kSide, S::kPaint, 0, 1, 0, 0},
        {"alt pans an orthographic view", facts(0, 1, 0, 0, 1), kSide, S::kView, drag_pan, 0, 0, 0},
        {"alt turns the perspective camera", perspective(facts(0, 1, 0, 0, 1)), kSide, S::kView,
         drag_camera_rotate, 0, 0, 0},
        {"alt steers a walk camera", perspective(facts(0, 3, 0, 0, 1), 1), kSide, S::kView,
         drag_camera_navigate, 0, 0, 0},
        {"alt with button 3 zooms", facts(0, 3, 0, 0, 1), kSide, S::kView, drag_zoom, 0, 0, 0},
        {"a viewing-only view only looks", viewing, kSide, S::kView, drag_pan, 0, 0, 0},
        {"button 2 pans", facts(0, 2), kSide, S::kView, drag_pan, 0, 0, 0},
        {"button 3 zooms", facts(1, 3), kSide, S::kView, drag_zoom, 0, 0, 0},
        {"control with button 3 pans", facts(0, 3, 0, 1), kSide, S::kView, drag_pan, 0, 0, 0},
        {"shift with button 3 removes by rubber band", facts(0, 3, 1), kSide, S::kRubberBand,
         drag_rubber_band, 0, 1, 1},
        {"shift with button 1 adds by rubber band, even on a side", facts(2, 1, 1), kSide,
         S::kRubberBand, drag_rubber_band, 1, 0, 1},
        {"shift in a drawing mode selects nothing", facts(28, 1, 1), kNothing, S::kEditMode, 0, 0,
         0, 1},
        {"empty space starts a rubber band", facts(1, 1), kNothing, S::kRubberBand,
         drag_rubber_band, 0, 0, 1},
        {"empty 3D space with nav_select turns the camera", perspective(facts(0, 1), 0, 1),
         kNothing, S::kView, drag_camera_navigate, 0, 0, 1},
        {"nav_select yields to a qualifier", perspective(facts(0, 1, 1), 0, 1), kNothing,
         S::kRubberBand, drag_rubber_band, 1, 0, 1},
        {"a side in move mode moves", facts(0, 1), kSide, S::kMove, drag_move, 0, 0, 1},
        {"a side in rotate mode rotates", facts(1, 1), kSide, S::kRotate, drag_rotate, 0, 0, 1},
        {"a side in extrude mode extrudes", facts(2, 1), kSide, S::kExtrude, drag_extrude, 0, 0, 1},
        {"a side in a drawing mode draws", facts(28, 1), kSide, S::kEditMode, 0, 0, 0, 1},
        {"a walk camera's button 3 acts as button 1", perspective(facts(0, 3), 1), kSide, S::kMove,
         drag_move, 0, 0, 1},
        {"a cone in move mode", facts(0, 1), under(0, kConeX), S::kConeMove, drag_move, 0, 0, 1},
        {"a cone in extrude mode", facts(2, 1), under(-1, kConeX), S::kConeExtrude, drag_extrude, 0,
         0, 1},
        {"a cone in rotate mode does nothing", facts(1, 1), under(0, kConeX), S::kEditMode, 0, 0, 0,
         1},
        {"a resize handle in any mode", facts(1, 1), under(0, kHandle), S::kResize, drag_resize, 0,
         0, 1},
        {"a resize handle the selection does not offer", resize_refused, under(0, kHandle),
         S::kEditMode, 0, 0, 0, 1},
    };
    // The pick callback counts its calls by reference, so one loop checks both the plan and
    // whether the pick was needed.
    for (const PressCase &c : kCases) {
        SCOPED_TRACE(c.label);
        int picks = 0;
        const PressPlan plan = decide_press(c.facts, [&] {
            picks++;
            return c.under;
        });
        EXPECT_EQ(plan.start, c.start);
        EXPECT_EQ(plan.code, c.code);
        EXPECT_EQ(plan.add_to_selection, c.add);
        EXPECT_EQ(plan.remove_from_selection, c.remove);
        EXPECT_EQ(picks, c.picked);
    }
}

TEST(DragRules, PressFlags)
{
    // Captures p by value, so each call to decide_press gets a pick that returns the given result.
    auto plan_of = [](PressFacts f, PointerPick p) { return decide_press(f, [p] { return p; }); };

    PressFacts locked = facts(0, 1);
    locked.lock_move_axis = 1;
    EXPECT_EQ(plan_of(locked, kSide).axis_lock, 1);
    // Control locks the axis in mode 2 but not in mode 1, while lock_move_axis locks a mode 0
    // press with no qualifier at all.
    EXPECT_EQ(plan_of(facts(2, 1, 0, 1), kSide).axis_lock, 1) << "control locks an extrusion";
    EXPECT_EQ(plan_of(facts(0, 1), kSide).axis_lock, 0);
    EXPECT_EQ(plan_of(facts(1, 1, 0, 1), kSide).axis_lock, 0) << "a rotation has no axis lock";

    // Handle 69 is cone 64 + 5, whose cone_axis is 2, so the plan locks axis 2 and keeps the
    // picked side 3 unchanged.
    const PressPlan cone = plan_of(facts(0, 1), under(3, 69));
    EXPECT_EQ(cone.cone_drag, 1);
    EXPECT_EQ(cone.locked_axis, 2);
    EXPECT_EQ(cone.pick.side, 3);

    // Control on a resize handle asks for a symmetric resize; without control the resize is
    // one-sided.
    EXPECT_EQ(plan_of(facts(0, 1, 0, 1), under(0, kHandle)).resize_symmetric, 1);
    EXPECT_EQ(plan_of(facts(0, 1), under(0, kHandle)).resize_symmetric, 0);
}

TEST(DragRules, ConesSidesAndPlanes)
{
    // The pattern 3, 1, 2 repeats, so sides s and s + 3 share an axis and differ only in
    // direction.
    const int kAxes[6] = {3, 1, 2, 3, 1, 2};
    for (int side = 0; side < 6; side++) {
        EXPECT_EQ(cone_axis(64 + side), kAxes[side]) << side;
        EXPECT_TRUE(is_drag_cone(64 + side));
    }
    // Names just outside 64..69 give axis 0, the same value side 6 gets from side_axis below.
    EXPECT_EQ(cone_axis(63), 0);
    EXPECT_EQ(cone_axis(70), 0);
    EXPECT_FALSE(is_drag_cone(kHandle));

    const point3_t max = {1, 2, 3}, min = {-4, -5, -6};
    struct Plane {
        int side;
        point3_t axis;
        float d;
    };
    // d is minus the face's coordinate along its axis, whatever the normal's sign. Sides 0, 2 and
    // 4 lie on max and sides 1, 3 and 5 on min. For example, side 1 faces -x and lies on min.x =
    // -4, so d is 4.
    const Plane kPlanes[] = {{0, {0, 0, 1}, -3}, {1, {-1, 0, 0}, 4}, {2, {0, 1, 0}, -2},
                             {3, {0, 0, -1}, 6}, {4, {1, 0, 0}, -1}, {5, {0, -1, 0}, 5}};
    for (const Plane &p : kPlanes) {
        SCOPED_TRACE(p.side);
        float d = 99;
        EXPECT_EQ(side_plane(p.side, max, min, &d), 1);
        EXPECT_EQ(d, p.d);
        const point3_t a = side_axis(p.side);
        EXPECT_EQ(a.x, p.axis.x);
        EXPECT_EQ(a.y, p.axis.y);
        EXPECT_EQ(a.z, p.axis.z);
    }
    float d = 99;
    // An invalid side returns 0 and still overwrites d with 0.
    EXPECT_EQ(side_plane(-1, max, min, &d), 0);
    EXPECT_EQ(d, 0);
    const point3_t none = side_axis(6);
    // The squared length checks that all three components of side 6's axis are zero.
    EXPECT_EQ(none.x * none.x + none.y * none.y + none.z * none.z, 0);
}

TEST(DragRules, AxisLock)
{
    // 3 and -3 fail even though their length is about 4.24, so each coordinate is compared with
    // the threshold on its own.
    EXPECT_FALSE(lock_threshold_passed(3, -3, 4));
    EXPECT_TRUE(lock_threshold_passed(4, 0, 4));
    EXPECT_TRUE(lock_threshold_passed(0, -4, 4));
    EXPECT_TRUE(lock_threshold_passed(INT_MIN, 0, 4)) << "far off the window";

    struct Case {
        int side;
        point3_t moved;
        int axis;
    };
    // The component along the side's normal (the 9s) is ignored, and the larger of the other two
    // by magnitude wins (1 x, 2 y, 3 z). Ties, such as 0.2 and 0.2, go to the higher-numbered
    // axis. Side -1 behaves like side 0.
    const Case kCases[] = {
        {0, {0.3f, 0.1f, 9}, 1},  {3, {0.1f, -0.3f, 9}, 2}, {0, {0.2f, 0.2f, 0}, 2},
        {2, {-0.5f, 9, 0.1f}, 1}, {5, {0.1f, 9, 0.5f}, 3},  {2, {0.2f, 0, -0.2f}, 3},
        {1, {9, 0.4f, 0.1f}, 2},  {4, {9, 0.1f, -0.4f}, 3}, {-1, {0.3f, 0.1f, 9}, 1},
    };
    for (const Case &c : kCases)
        EXPECT_EQ(choose_lock_axis(c.side, c.moved), c.axis)
            << "side " << c.side << " moved " << c.moved.x << " " << c.moved.y << " " << c.moved.z;

    const point3_t q = {5, 6, 7}, start = {1, 2, 3};
    const point3_t kept[4] = {{1, 2, 3}, {5, 2, 3}, {1, 6, 3}, {1, 2, 7}};
    // Axis 0 keeps start whole; axis n takes only coordinate n from q, so axis 2 gives (1, 6, 3).
    for (int axis = 0; axis <= 3; axis++) {
        const point3_t p = locked_point(axis, q, start);
        EXPECT_EQ(p.x, kept[axis].x);
        EXPECT_EQ(p.y, kept[axis].y);
        EXPECT_EQ(p.z, kept[axis].z);
    }
}

TEST(DragRules, RayAgainstPlane)
{
    const point3_t up = {0, 0, 1};
    point3_t out;
    // From z = 10 down through z = 8; the plane z = 2 lies beyond `to`.
    EXPECT_EQ(IntersectionPoint(up, {1, 2, 10}, {1, 2, 8}, -2, &out), 1);
    EXPECT_FLOAT_EQ(out.x, 1);
    EXPECT_FLOAT_EQ(out.y, 2);
    EXPECT_FLOAT_EQ(out.z, 2);
    // The plane z = 9 lies behind `to`: the point is found but is no hit...
    EXPECT_EQ(IntersectionPoint(up, {1, 2, 10}, {1, 2, 8}, -9, &out), 0);
    EXPECT_FLOAT_EQ(out.z, 9);
    // ...except through the origin plane.
    EXPECT_EQ(IntersectionPoint(up, {1, 2, -10}, {1, 2, -8}, 0, &out), 1);
    EXPECT_FLOAT_EQ(out.z, 0);
    // Slanted: (0, 0, 4) towards (1, 0, 3) meets z = 0 at x = 4.
    EXPECT_EQ(IntersectionPoint(up, {0, 0, 4}, {1, 0, 3}, 0, &out), 1);
    EXPECT_NEAR(out.x, 4, 1e-5);
    EXPECT_NEAR(out.z, 0, 1e-5);
    // Parallel to the plane, or no direction at all: no hit, the far point.
    EXPECT_EQ(IntersectionPoint(up, {0, 0, 1}, {5, 0, 1}, -2, &out), 0);
    // With nothing along the normal, out is set to the ray's far point, to.
    EXPECT_EQ(out.x, 5);
    EXPECT_EQ(IntersectionPoint(up, {3, 3, 3}, {3, 3, 3}, 0, &out), 0);
    EXPECT_EQ(out.z, 3);

    // The direction (0, 3, 4) has length 5, giving (0, 0.6, 0.8).
    const point3_t u = unit_direction({1, 1, 1}, {1, 4, 5});
    EXPECT_FLOAT_EQ(u.y, 0.6f);
    EXPECT_FLOAT_EQ(u.z, 0.8f);
    // An infinite coordinate gives back a zero direction rather than a NaN; the test checks x.
    const point3_t none = unit_direction({1, 1, 1}, {INFINITY, 1, 1});
    EXPECT_EQ(none.x, 0);
}

TEST(DragRules, BoxAxisPlane)
{
    const point3_t centre = {1, 2, 3};
    struct Case {
        int axis;
        point3_t ray;
        int plane;
        float d;
    };
    // Plane 0 is the z plane with d = -centre.z = -3, plane 1 the x plane with d = -1, and plane 2
    // the y plane with d = -2. Each plane contains the axis and passes through the centre.
    const Case kCases[] = {
        // x: the plane y = 2 when the ray is steeper in y, else z = 3.
        {1, {0.1f, 0.9f, 0.4f}, 2, -2},
        {1, {0.1f, 0.4f, -0.9f}, 0, -3},
        // y: z = 3 when steeper in z than x, else x = 1.
        {2, {0.3f, 0.1f, 0.9f}, 0, -3},
        {2, {-0.9f, 0.1f, 0.3f}, 1, -1},
        // z: y = 2 when steeper in y than x, else x = 1.
        {3, {0.2f, -0.9f, 0.1f}, 2, -2},
        {3, {0.9f, 0.2f, 0.1f}, 1, -1},
    };
    for (const Case &c : kCases) {
        SCOPED_TRACE(c.axis);
        int plane = -1;
        float d = 99;
        EXPECT_EQ(bb_axis_plane(c.axis, c.ray, centre, &plane, &d), 1);
        EXPECT_EQ(plane, c.plane);
        EXPECT_EQ(d, c.d);
    }
    int plane = -1;
    float d = 0;
    // Axis 4 is out of range, so the call reports no plane.
    EXPECT_EQ(bb_axis_plane(4, {0, 0, 1}, centre, &plane, &d), 0);
}

TEST(DragRules, RotateWalkAndModeAfterRelease)
{
    // Degrees are pixels times the rate, 18 × 5 = 90; a rate of 0 falls back to one degree per
    // pixel.
    EXPECT_FLOAT_EQ(drag_rotate_degrees(18, 5.0), 90);
    EXPECT_FLOAT_EQ(drag_rotate_degrees(-3, 0), -3) << "one degree per pixel without a rate";

    // Button 1 sets only the move and turn rates and button 2 only up and side; button 3 sets tilt
    // and keeps the same turn rate as button 1.
    const WalkRates one = walk_rates(1, 100, 100, 90, 80, 0.02, 0.05);
    EXPECT_FLOAT_EQ(one.moverate, 0.4f);
    EXPECT_FLOAT_EQ(one.turnrate, 0.5f);
    EXPECT_EQ(one.uprate + one.siderate + one.tiltrate, 0);
    const WalkRates two = walk_rates(2, 100, 100, 90, 80, 0.02, 0.05);
    EXPECT_FLOAT_EQ(two.uprate, 0.4f);
    EXPECT_FLOAT_EQ(two.siderate, 0.2f);
    EXPECT_EQ(two.moverate + two.turnrate + two.tiltrate, 0);
    const WalkRates three = walk_rates(3, 100, 100, 90, 80, 0.02, 0.05);
    EXPECT_FLOAT_EQ(three.tiltrate, 1.0f);
    EXPECT_FLOAT_EQ(three.turnrate, 0.5f);

    struct Case {
        int code, at_press, preserve, after;
    };
    // Rows are code, mode at press, preserve and the expected mode. Mode 21 stays after its code,
    // but 28 and 31 return to mode 0 unless preserve is set. drag_extrude_failed keeps mode 2 even
    // without preserve, and view and rubber-band drags leave the press mode as it was.
    const Case kCases[] = {
        {21, 21, 0, 21},
        {28, 28, 0, 0},
        {28, 28, 1, 28},
        {31, 31, 0, 0},
        {32, 32, 0, 32},
        {draw_finished, 20, 0, 0},
        {draw_finished, 20, 1, 20},
        {drag_extrude, 2, 0, 0},
        {drag_extrude, 2, 1, 2},
        {drag_extrude_failed, 2, 0, 2},
        {drag_rotate, 1, 0, 1},
        {drag_rubber_band, 1, 0, 1},
        {drag_zoom, 28, 0, 28},
    };
    for (const Case &c : kCases)
        EXPECT_EQ(mode_after_release(c.code, c.at_press, c.preserve), c.after) << c.code;
}
