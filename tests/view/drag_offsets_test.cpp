// drag_offsets_test.cpp: per-vertex drag previews leave the scene alone and commit what the
// undoable transforms give.
#include "model/bounds.h"
#include "model/matrix.h"
#include "model/object_class.h"
#include "model/prefs_values.h"
#include "model/subdivision_level.h"
#include "model/vertex.h"
#include "shell/selection.h"
#include "shell/transform.h"
#include "shell/undo.h"
#include "view/drag.h"
#include "view/drag_rules.h"

#include "support/fixtures.h"
#include "support/scene_digest.h"
#include "support/ui_sink.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace
{

void *list_item_at(listitem *list, int i)
{
    for (; list && i > 0; i--)
        list = list->next;
    return list ? list->data : nullptr;
}

class DragOffsets : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        saved_prefs = prefs;
        fixture::reset_scene();
        cube = fixture::add_to_world(fixture::cube("cube"));
        other = fixture::add_to_world(fixture::cube("other", {3, 0, 0}));
    }
    void TearDown() override
    {
        drag_context_free(&context, 1);
        fixture::reset_scene();
        prefs = saved_prefs;
    }

    // Surface mode with the cube's front quad (corners 0 1 5 4) selected.
    void select_front()
    {
        selectmode = kSelectSurface;
        listitem *front = nullptr;
        list_add_item(&front, list_item_at(cube->surfacelist, 2));
        vorl_selection_select_surfacelist(front);
        list_free(&front);
    }
    // Vertex mode with vertex i of each listed object selected.
    void select_vertices(std::vector<std::pair<VorlObject *, int>> picks)
    {
        selectmode = kSelectVertex;
        listitem *vertices = nullptr;
        for (auto [object, i] : picks)
            list_add_item(&vertices, list_item_at(object->vertexlist, i));
        vorl_selection_select_vertexlist(vertices);
        list_free(&vertices);
    }
    std::vector<point3_t> positions(VorlObject *object)
    {
        std::vector<point3_t> out;
        for (listitem *l = object->vertexlist; l; l = l->next)
            out.push_back(static_cast<Vertex *>(l->data)->position);
        return out;
    }

    VorlPrefs saved_prefs;
    VorlObject *cube = nullptr;
    VorlObject *other = nullptr;
    DragContext *context = nullptr;
};

void expect_near(const std::vector<point3_t> &a, const std::vector<point3_t> &b)
{
    ASSERT_EQ(a.size(), b.size());
    for (size_t i = 0; i < a.size(); i++) {
        EXPECT_NEAR(a[i].x, b[i].x, 1e-5) << i;
        EXPECT_NEAR(a[i].y, b[i].y, 1e-5) << i;
        EXPECT_NEAR(a[i].z, b[i].z, 1e-5) << i;
    }
}

} // namespace

TEST_F(DragOffsets, MovePreviewChangesNothingAndCommitsTheUndoableMove)
{
    select_front();
    const std::string before = scene_digest();
    context = drag_context_new();
    ASSERT_EQ(context->per_vertex, 1);
    ASSERT_EQ(context->objects.size(), 1u);

    const point3_t delta = {0.25f, -0.5f, 1.0f};
    drag_context_move_preview(context, &delta);
    EXPECT_EQ(scene_digest(), before) << "a preview moves no vertex";
    const int kMoved[8] = {1, 1, 0, 0, 1, 1, 0, 0};
    int i = 0;
    for (listitem *l = cube->vertexlist; l; l = l->next, i++) {
        const Vertex *v = static_cast<Vertex *>(l->data);
        EXPECT_EQ(vertex_offset(v).z, kMoved[i] ? 1.0f : 0.0f) << i;
        EXPECT_EQ(v->marked, kMoved[i]) << i;
    }

    drag_context_commit(context);
    drag_context_free(&context, 0);
    ASSERT_EQ(selected_translate_moved_already(const_cast<point3_t *>(&delta)), 1);
    const std::string dragged = scene_digest();
    EXPECT_NE(dragged, before);

    UNDO();
    EXPECT_EQ(scene_digest(), before);
    REDO();
    EXPECT_EQ(scene_digest(), dragged);
    UNDO();
    // The move as a command gives the same scene.
    point3_t v = delta;
    ASSERT_EQ(selected_translate(&v), 1);
    EXPECT_EQ(scene_digest(), dragged);
}

TEST_F(DragOffsets, RotatePreviewCommitsTheUndoableRotationOfEverySide)
{
    select_vertices({{cube, 1}, {cube, 6}, {cube, 4}});
    const point3_t centre = {0.5f, 0.25f, -0.5f};
    const float degrees = 30;
    const std::vector<point3_t> start = positions(cube);
    for (int side = 0; side < 6; side++) {
        SCOPED_TRACE(side);
        context = drag_context_new();
        context->axis = side_axis(side);
        context->centre = centre;
        context->side = side;
        // The views turn the preview by minus the drag's angle about the
        // pressed side's outward normal.
        angle_axis(&context->axis, -degrees * M_PI / 180, global_rotation);
        drag_context_rotate_preview(context);
        expect_near(positions(cube), start);
        drag_context_commit(context);
        drag_context_free(&context, 0);
        point3_t c = centre;
        ASSERT_EQ(rotate_selected_rotated_already(degrees, side, &c), 1);
        const std::vector<point3_t> dragged = positions(cube);

        UNDO();
        expect_near(positions(cube), start);
        ASSERT_EQ(rotate_selected(degrees, side, &c), 1);
        expect_near(positions(cube), dragged);
        UNDO();
    }
}

TEST_F(DragOffsets, CancelPutsBackAndADeletedObjectIsLetGo)
{
    select_vertices({{cube, 0}, {other, 0}, {other, 6}});
    const std::string before = scene_digest();
    context = drag_context_new();
    EXPECT_EQ(context->objects.size(), 2u);
    const point3_t delta = {1, 1, 1};
    drag_context_move_preview(context, &delta);

    current_move_context = context;
    object_delete(other);
    EXPECT_EQ(context->objects.count(other), 0u);
    current_move_context = nullptr;
    // The drag goes on with what is left.
    drag_context_move_preview(context, &delta);
    const Vertex *first = static_cast<Vertex *>(cube->vertexlist->data);
    EXPECT_EQ(vertex_offset(first).x, 1.0f);

    drag_context_free(&context, 1);
    EXPECT_EQ(vertex_offset(first).x, 0.0f);
    EXPECT_EQ(first->position.x, 0.0f);
    EXPECT_NE(scene_digest(), before); // other is gone
}

// One corner of the cube marked: its three quads need new normals, and so
// do their seven vertices. Subdivided once, the copy vertices weighted on the
// corner follow it (all but the seven of the far corner: its vertex point
// and the face and edge points around it); every quad but the three at the
// far corner needs new normals, and so do their vertices (all but the far
// corner's vertex point).
TEST_F(DragOffsets, MarkingReachesTheSubdividedCopyAndShowDirtyCountsIt)
{
    ASSERT_EQ(vorl_object_set_subdivision_level(cube, 1), 1);
    VorlObject *copy = vorl_object_get_subdivision(cube);
    ASSERT_NE(copy, nullptr);
    cube->refresh();
    for (listitem *l = cube->vertexlist; l; l = l->next)
        static_cast<Vertex *>(l->data)->marked = l == cube->vertexlist;
    mark_affected_vertices(cube);

    int copy_marked = 0;
    for (listitem *l = copy->vertexlist; l; l = l->next)
        copy_marked += static_cast<Vertex *>(l->data)->marked;
    EXPECT_EQ(copy_marked, 19);

    struct Case {
        VorlObject *object;
        int vertices, surfaces;
    };
    const Case kCases[] = {{cube, 7, 3}, {copy, 25, 21}};
    for (const Case &c : kCases) {
        char expected[200];
        snprintf(expected, sizeof expected,
                 "SHOW DIRTY - OBJECT %x  total of %d vertice need new normals\n"
                 "total of %d surfaces need new normals\n",
                 (unsigned)(uintptr_t)c.object, c.vertices, c.surfaces);
        testing::internal::CaptureStdout();
        show_dirty(c.object);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), expected);
    }
}
