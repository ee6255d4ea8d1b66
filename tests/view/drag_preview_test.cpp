// drag_preview_test.cpp: the preview state seen during a preview redraw and restored after it.
#include "view/view.h"
#include "model/bounds.h"
#include "model/object_class.h"
#include "model/prefs_values.h"
#include "model/vertex.h"
#include "model/world.h"
#include "shell/selection.h"

#include "support/fixtures.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

// An unbound view in the view list whose drawing runs a probe, so a test
// sees the preview state as the renderer would during redraw_all.
class ProbeView : public VorlViewWin {
public:
    // The base constructor's arguments are passed as they stand; the view only counts frames and
    // runs the probe, so nothing real is drawn.
    ProbeView() : VorlViewWin(77, 0, 200, 200) {}
    // Runs in the middle of a redraw, when the preview globals are set, so the probe sees exactly
    // what a renderer would see. Counting frames shows how many times a helper drew.
    void redraw_noswap() override
    {
        frames++;
        if (probe)
            probe();
    }
    // Left empty, drawing only counts the frame.
    std::function<void()> probe;
    int frames = 0;
};

// Each test changes the global prefs and select mode, so both are saved here and restored in
// TearDown so they don't leak into the next test.
class DragPreview : public ::testing::Test {
protected:
    void SetUp() override
    {
        fixture::reset_scene();
        // Saved after reset_scene, so TearDown puts back the values a fresh scene starts with.
        saved_prefs = prefs;
        saved_mode = selectmode;
        prefs.allow_redraws = 1;
    }
    void TearDown() override
    {
        prefs = saved_prefs;
        selectmode = saved_mode;
    }

    // Every global the redraw helpers set must be back to zero or null once the helper returns, so
    // no preview state outlives the redraw.
    void expect_preview_state_clear()
    {
        EXPECT_EQ(manipulation, 0);
        EXPECT_EQ(draw_moving, 0);
        EXPECT_EQ(draw_move_amount, nullptr);
        EXPECT_EQ(draw_resizing, 0);
        EXPECT_EQ(draw_resizing_oldcentre, nullptr);
        EXPECT_EQ(draw_resizing_newcentre, nullptr);
        EXPECT_EQ(draw_resizing_scale, nullptr);
        EXPECT_EQ(draw_rotating, 0);
        EXPECT_EQ(draw_rotating_about, nullptr);
    }

    VorlPrefs saved_prefs;
    int saved_mode = 0;
};

// With wireframe dragging on, the outermost push switches to wireframe and turns textures and
// filled orthographic views off. Only the matching outermost pop puts the user's values back.
TEST_F(DragPreview, PushSwitchesToWireframeAndNestedPopRestoresOnce)
{
    prefs.wireframe_move = 1;
    prefs.move_wireframe_orth = 1;
    prefs.view3dmode = 0;
    prefs.view3dtextures = 1;
    prefs.filled_orth = 1;

    push_interactive();
    EXPECT_EQ(prefs.view3dmode, 1);
    EXPECT_EQ(prefs.view3dtextures, 0);
    EXPECT_EQ(prefs.filled_orth, 0);
    // A nested push must not save the switched values over the user's.
    push_interactive();
    // The inner pop leaves wireframe on because the outer push is still open.
    pop_interactive();
    EXPECT_EQ(prefs.view3dmode, 1);
    pop_interactive();
    EXPECT_EQ(prefs.view3dmode, 0);
    EXPECT_EQ(prefs.view3dtextures, 1);
    EXPECT_EQ(prefs.filled_orth, 1);
    // A stray pop changes nothing.
    prefs.filled_orth = 0;
    pop_interactive();
    EXPECT_EQ(prefs.filled_orth, 0);
}

// With both wireframe-drag prefs off, a push leaves the display prefs as they were; the pop keeps
// push and pop paired.
TEST_F(DragPreview, PushLeavesPrefsAloneWhenWireframeDragIsOff)
{
    prefs.wireframe_move = 0;
    prefs.move_wireframe_orth = 0;
    prefs.view3dmode = 0;
    prefs.filled_orth = 1;
    push_interactive();
    EXPECT_EQ(prefs.view3dmode, 0);
    EXPECT_EQ(prefs.filled_orth, 1);
    pop_interactive();
}

// A move or rotate preview sets its state only for the one frame it draws, then clears it. The
// move also switches to wireframe for that frame only.
TEST_F(DragPreview, MoveAndRotateSetStateOnlyDuringRedraw)
{
    prefs.wireframe_move = 1;
    prefs.view3dmode = 0;
    ProbeView view;
    point3_t amount = {1, 2, 3};
    point3_t about = {4, 5, 6};
    point3_t axis = {0, 0, 1};

    // The probe runs inside redraw_with_move, so these checks see the state during drawing, not
    // after it.
    view.probe = [&] {
        EXPECT_EQ(manipulation, 1);
        EXPECT_EQ(draw_moving, 1);
        EXPECT_EQ(draw_move_amount, &amount);
        EXPECT_EQ(prefs.view3dmode, 1);
    };
    redraw_with_move(&view, &amount, nullptr);
    EXPECT_EQ(view.frames, 1);
    expect_preview_state_clear();
    EXPECT_EQ(prefs.view3dmode, 0);

    // The probe reads the rotation axis as a value, while the centre is the caller's own point.
    view.probe = [&] {
        EXPECT_EQ(manipulation, 1);
        EXPECT_EQ(draw_rotating, 1);
        EXPECT_EQ(draw_rotating_about, &about);
        EXPECT_FLOAT_EQ(draw_rotating_degs, 30);
        EXPECT_FLOAT_EQ(draw_rotating_axis.z, 1);
    };
    redraw_with_rotate(0, &about, 30, &axis);
    EXPECT_EQ(view.frames, 2);
    expect_preview_state_clear();
}

// Each axis's factor is the new extent over the old one, and each centre is the box's midpoint,
// whatever order the corners come in. In Plain, old extents (2,4,1) and new (4,2,1) give factors
// (2,0.5,1), an old centre of (1,2,0.5) and a new one of (2,1,0.5). A zero old extent takes the
// new extent itself as its factor: FlatGrows goes from 0 to 3 in z, so its factor is 3, and the
// new z centre is (4+7)/2 = 5.5.
TEST_F(DragPreview, ScaleFactorsAndCentresFromEitherCornerOrder)
{
    struct Case {
        const char *name;
        point3_t old_a, old_b, new_a, new_b;
        point3_t scale, old_centre, new_centre;
    };
    static const Case kCases[] = {
        {"Plain", {0, 0, 0}, {2, 4, 1}, {0, 0, 0}, {4, 2, 1}, {2, 0.5f, 1}, {1, 2, 0.5f},
         {2, 1, 0.5f}},
        {"CornersSwapped", {2, 4, 1}, {0, 0, 0}, {4, 2, 1}, {0, 0, 0}, {2, 0.5f, 1},
         {1, 2, 0.5f}, {2, 1, 0.5f}},
        // Flat in z: the new extent itself is the factor, so flat stays flat.
        {"FlatStaysFlat", {0, 0, 0}, {2, 2, 0}, {0, 0, 0}, {1, 1, 0}, {0.5f, 0.5f, 0},
         {1, 1, 0}, {0.5f, 0.5f, 0}},
        {"FlatGrows", {0, 0, 5}, {2, 2, 5}, {0, 0, 4}, {2, 2, 7}, {1, 1, 3}, {1, 1, 5},
         {1, 1, 5.5f}},
    };
    ProbeView view;
    for (const Case &c : kCases) {
        SCOPED_TRACE(c.name);
        // Copies, because redraw_with_scale takes non-const pointers.
        point3_t old_a = c.old_a, old_b = c.old_b, new_a = c.new_a, new_b = c.new_b;
        // An ASSERT inside the lambda returns only from the lambda, so this flag shows that the
        // probe ran at all.
        int seen = 0;
        view.probe = [&] {
            seen = 1;
            EXPECT_EQ(manipulation, 1);
            EXPECT_EQ(draw_resizing, 1);
            ASSERT_NE(draw_resizing_scale, nullptr);
            EXPECT_FLOAT_EQ(draw_resizing_scale->x, c.scale.x);
            EXPECT_FLOAT_EQ(draw_resizing_scale->y, c.scale.y);
            EXPECT_FLOAT_EQ(draw_resizing_scale->z, c.scale.z);
            EXPECT_FLOAT_EQ(draw_resizing_oldcentre->x, c.old_centre.x);
            EXPECT_FLOAT_EQ(draw_resizing_oldcentre->y, c.old_centre.y);
            EXPECT_FLOAT_EQ(draw_resizing_oldcentre->z, c.old_centre.z);
            EXPECT_FLOAT_EQ(draw_resizing_newcentre->x, c.new_centre.x);
            EXPECT_FLOAT_EQ(draw_resizing_newcentre->y, c.new_centre.y);
            EXPECT_FLOAT_EQ(draw_resizing_newcentre->z, c.new_centre.z);
        };
        redraw_with_scale(&view, &old_a, &old_b, &new_a, &new_b);
        EXPECT_EQ(seen, 1);
        expect_preview_state_clear();
    }
}

// In vertex mode only the selected vertex gets an offset, and in surface mode only the marked one.
// In object and group mode no vertex gets one.
TEST_F(DragPreview, ResizeOffsetsFollowSelectModeAndAreClearedAfter)
{
    // Triangle vertices: v0 (0,0,0) selected, v1 (1,0,0) marked, v2 (0,1,0)
    // neither. The box (0,0,0)-(2,2,2) doubles about its corner at the origin,
    // so a moved vertex's offset equals its position.
    VorlObject *object = fixture::add_to_world(fixture::triangle("tri"));
    Vertex *v[3];
    int n = 0;
    for (listitem *l = object->vertexlist; l && n < 3; l = l->next)
        v[n++] = static_cast<Vertex *>(l->data);
    ASSERT_EQ(n, 3);
    // The box doubles about the origin, so v0 at (2,2,2) goes to (4,4,4) and v1 at (1,0,0) goes to
    // (2,0,0). Each offset equals its vertex's old position.
    v[0]->position = {2, 2, 2};
    v[0]->selected = 1;
    v[1]->marked = 1;

    struct Case {
        const char *name;
        int mode;
        bool moved[3];
    };
    static const Case kCases[] = {
        {"Vertex", kSelectVertex, {true, false, false}},
        {"Surface", kSelectSurface, {false, true, false}},
        {"Object", kSelectObject, {false, false, false}},
        {"Group", kSelectGroup, {false, false, false}},
    };
    ProbeView view;
    for (const Case &c : kCases) {
        SCOPED_TRACE(c.name);
        selectmode = c.mode;
        point3_t old_a = {0, 0, 0}, old_b = {2, 2, 2}, new_a = {0, 0, 0}, new_b = {4, 4, 4};
        view.probe = [&] {
            for (int i = 0; i < 3; i++) {
                SCOPED_TRACE(i);
                // A vertex that should not move must read a zero offset even while the frame is
                // drawn.
                const point3_t want = c.moved[i] ? v[i]->position : point3_t{0, 0, 0};
                EXPECT_FLOAT_EQ(vertex_offset(v[i]).x, want.x);
                EXPECT_FLOAT_EQ(vertex_offset(v[i]).y, want.y);
                EXPECT_FLOAT_EQ(vertex_offset(v[i]).z, want.z);
            }
        };
        redraw_with_scale(&view, &old_a, &old_b, &new_a, &new_b);
        // In every mode the offsets are zero again once the redraw returns.
        for (Vertex *vertex : v) {
            EXPECT_EQ(vertex_offset(vertex).x, 0);
            EXPECT_EQ(vertex_offset(vertex).y, 0);
            EXPECT_EQ(vertex_offset(vertex).z, 0);
        }
    }
}

// Surface and corner normals of every object under the world, in order.
std::vector<point3_t> all_normals(VorlObject *object)
{
    // Each surface's normal comes first, then its corners' normals, then the children's normals
    // depth first. Two lists compare equal only if the hierarchy and order are the same.
    std::vector<point3_t> normals;
    for (listitem *s = object->surfacelist; s; s = s->next) {
        Surface *surface = static_cast<Surface *>(s->data);
        normals.push_back(surface->normal);
        for (listitem *c = surface->corners; c; c = c->next)
            normals.push_back(static_cast<svertex_t *>(c->data)->normal);
    }
    for (listitem *k = object->childrenlist; k; k = k->next) {
        const std::vector<point3_t> more = all_normals(static_cast<VorlObject *>(k->data));
        normals.insert(normals.end(), more.begin(), more.end());
    }
    return normals;
}

bool same_normals(const std::vector<point3_t> &a, const std::vector<point3_t> &b)
{
    // The normals are compared exactly, because once the offsets are cleared they must come back
    // to the very same values.
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); i++)
        if (a[i].x != b[i].x || a[i].y != b[i].y || a[i].z != b[i].z)
            return false;
    return true;
}

// The normals shade the dragged shape during the preview and the real one
// again once the offsets are cleared.
TEST_F(DragPreview, NormalsFollowTheOffsetsAndComeBackAfter)
{
    struct Case {
        const char *name;
        int mode;
        bool in_group;
        bool move; // offsets set by hand, as a move drag does, then cleared
    };
    // The group case checks that work done from the world reaches nested objects. The move case
    // skips the redraw and does by hand what a move drag does.
    static const Case kCases[] = {
        {"resize, vertex mode", kSelectVertex, false, false},
        {"resize, surface mode", kSelectSurface, false, false},
        {"resize, child of a group", kSelectVertex, true, false},
        {"move cleared", kSelectVertex, true, true},
    };
    ProbeView view;
    for (const Case &c : kCases) {
        SCOPED_TRACE(c.name);
        // A fresh scene for each case, so the cube and its normals start from the same state.
        fixture::reset_scene();
        selectmode = c.mode;
        VorlObject *cube = fixture::cube("cube", {0, 0, 0}, 1);
        if (c.in_group)
            fixture::add(fixture::add_to_world(fixture::group("group")), cube);
        else
            fixture::add_to_world(cube);
        // The corner at (1, 1, 1) is dragged.
        Vertex *corner = nullptr;
        for (listitem *l = cube->vertexlist; l; l = l->next) {
            Vertex *v = static_cast<Vertex *>(l->data);
            if (v->position.x == 1 && v->position.y == 1 && v->position.z == 1)
                corner = v;
        }
        ASSERT_NE(corner, nullptr);
        // The corner is both selected and marked, so vertex mode, which moves selected vertices,
        // and surface mode, which moves marked ones, both drag it.
        corner->selected = 1;
        corner->marked = 1;
        const std::vector<point3_t> before = all_normals(world);

        bool changed_during = false;
        // Records whether the normals differed while the preview frame was drawn.
        view.probe = [&] { changed_during = !same_normals(all_normals(world), before); };
        if (c.move) {
            vertex_set_offset(corner, {0.5f, 0, 0});
            corner->dirty = 1;
            // The corner is flagged dirty first, so its normals are recomputed from the offset
            // before they are read.
            world->recalc_affected_normals_after_vertex_moves();
            changed_during = !same_normals(all_normals(world), before);
            set_vertex_zero_offset_recurse(world);
        } else {
            // Doubling the box in x about the origin moves the corner from x 1 to x 2, so its
            // faces tilt during the frame.
            point3_t old_a = {0, 0, 0}, old_b = {1, 1, 1}, new_a = {0, 0, 0}, new_b = {2, 1, 1};
            redraw_with_scale(&view, &old_a, &old_b, &new_a, &new_b);
        }
        EXPECT_TRUE(changed_during);
        // After the preview the normals must match the undragged shape again.
        EXPECT_TRUE(same_normals(all_normals(world), before));
        EXPECT_EQ(vertex_offset(corner).x, 0);
    }
}

} // namespace
