// object_drawing_test.cpp: where vertices are drawn (animated and dragged), without GL.
#include "view/view.h"
#include "model/bounds.h"
#include "model/matrix.h"
#include "model/object_class.h"
#include "model/vertex.h"
#include "shell/selection.h"

#include "support/fixtures.h"

#include <gtest/gtest.h>

namespace {

// Column-major 4x4: rotation by 90 degrees about z, then the translation.
void set_turned_z90(Matrix *m, point3_t t)
{
    // Column-major: x goes to (0,1,0), y to (-1,0,0), z stays, and the translation sits in
    // elements 12 to 14, so (1,0,0) maps to (0,1,0) + t.
    const float values[16] = {0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, t.x, t.y, t.z, 1};
    for (int i = 0; i < 16; i++)
        m->m[i] = values[i];
}

// The identity with the translation in elements 12 to 14.
void set_moved(Matrix *m, point3_t t)
{
    const float values[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, t.x, t.y, t.z, 1};
    for (int i = 0; i < 16; i++)
        m->m[i] = values[i];
}

class ObjectDrawing : public ::testing::Test {
protected:
    void SetUp() override
    {
        fixture::reset_scene();
        object = fixture::add_to_world(fixture::triangle("tri"));
        vertex = static_cast<Vertex *>(object->vertexlist->data);
        // selectmode is a global the drag test sets per case; it is saved here and restored in
        // TearDown().
        saved_mode = selectmode;
    }
    void TearDown() override
    {
        selectmode = saved_mode;
        // Clears the preview flags so no later test sees a drag in progress.
        manipulation = draw_moving = draw_resizing = draw_rotating = 0;
    }

    VorlObject *object = nullptr;
    Vertex *vertex = nullptr;
    int saved_mode = 0;
};

void expect_point(point3_t got, point3_t want)
{
    EXPECT_FLOAT_EQ(got.x, want.x);
    EXPECT_FLOAT_EQ(got.y, want.y);
    EXPECT_FLOAT_EQ(got.z, want.z);
}

TEST_F(ObjectDrawing, DisplayPositionFollowsTransformSinceRest)
{
    struct Case {
        const char *name;
        bool rest_turned; // rest transform turned 90 degrees about z
        point3_t rest_t;
        bool now_turned;
        point3_t now_t;
        point3_t position;
        point3_t want;
    };
    // RestMovedNowTurned: (2,0,0) less the rest offset (1,0,0) is (1,0,0), the turn makes it
    // (0,1,0), and adding (4,0,0) gives (4,1,0); OnlyMoved: (1,2,3) plus (0,0,5) is (1,2,8).
    static const Case kCases[] = {
        // The rest rotation is undone about the rest origin, then the present
        // transform applied: (1,1,0) is (1,0,0) from the rest origin in the
        // rest frame, so it lands one unit along x from (0,2,0).
        {"RestTurnedNowMoved", true, {1, 0, 0}, false, {0, 2, 0}, {1, 1, 0}, {1, 2, 0}},
        {"RestMovedNowTurned", false, {1, 0, 0}, true, {4, 0, 0}, {2, 0, 0}, {4, 1, 0}},
        {"OnlyMoved", false, {0, 0, 0}, false, {0, 0, 5}, {1, 2, 3}, {1, 2, 8}},
    };
    for (const Case &c : kCases) {
        SCOPED_TRACE(c.name);
        if (c.rest_turned)
            set_turned_z90(&object->rest_transform, c.rest_t);
        else
            set_moved(&object->rest_transform, c.rest_t);
        if (c.now_turned)
            set_turned_z90(&object->transform, c.now_t);
        else
            set_moved(&object->transform, c.now_t);
        vertex->position = c.position;
        expect_point(vertex_display_position(vertex), c.want);
    }
}

TEST_F(ObjectDrawing, DisplayPositionExactWhenTransformsEqual)
{
    // Far from the origin a round trip through the transforms would round.
    set_turned_z90(&object->transform, {1000.3f, -777.7f, 0.1f});
    // Identical matrices; the checks below demand exact equality, not EXPECT_FLOAT_EQ.
    object->rest_transform = object->transform;
    vertex->position = {0.1f, 1e-3f, 12345.678f};
    const point3_t p = vertex_display_position(vertex);
    EXPECT_EQ(p.x, vertex->position.x);
    EXPECT_EQ(p.y, vertex->position.y);
    EXPECT_EQ(p.z, vertex->position.z);
}

TEST_F(ObjectDrawing, DraggedVerticesShowAtOffsetByModeFlagAndPreview)
{
    enum Preview { kNone, kMove, kResize, kRotate, kMoveNoManipulation };
    struct Case {
        const char *name;
        int mode;
        bool selected, marked;
        Preview preview;
        bool shows_offset;
    };
    // The offset shows only when the vertex's flag fits the mode (marked for surfaces; selected
    // for vertices and lights), a preview kind is set and manipulation is on; object and group
    // modes never show it.
    static const Case kCases[] = {
        {"SurfaceMarkedMove", kSelectSurface, false, true, kMove, true},
        {"SurfaceSelectedOnly", kSelectSurface, true, false, kMove, false},
        {"VertexSelectedResize", kSelectVertex, true, false, kResize, true},
        {"VertexMarkedOnly", kSelectVertex, false, true, kRotate, false},
        {"LightSelectedRotate", kSelectLight, true, false, kRotate, true},
        {"ObjectModeSelected", kSelectObject, true, true, kMove, false},
        {"GroupModeSelected", kSelectGroup, true, true, kResize, false},
        {"NoPreviewKind", kSelectVertex, true, false, kNone, false},
        {"NoManipulation", kSelectVertex, true, false, kMoveNoManipulation, false},
    };
    // A moved object: the offset replaces the animated position, it is not
    // added to it.
    set_moved(&object->transform, {0, 0, 10});
    for (const Case &c : kCases) {
        SCOPED_TRACE(c.name);
        selectmode = c.mode;
        vertex->position = {1, 2, 3};
        vertex_set_offset(vertex, {0.5f, -1, 2});
        vertex->selected = c.selected;
        vertex->marked = c.marked;
        // kMoveNoManipulation keeps draw_moving but clears manipulation, checking that the move
        // flag alone is not enough.
        manipulation = c.preview != kMoveNoManipulation;
        draw_moving = c.preview == kMove || c.preview == kMoveNoManipulation;
        draw_resizing = c.preview == kResize;
        draw_rotating = c.preview == kRotate;
        // With the offset: (1,2,3) + (0.5,-1,2) = (1.5,1,5), untouched by the transform; without
        // it, the position is moved by (0,0,10) to (1,2,13).
        const point3_t want =
            c.shows_offset ? point3_t{1.5f, 1, 5} : point3_t{1, 2, 13};
        expect_point(vertex_display_position(vertex), want);
    }
}

} // namespace
