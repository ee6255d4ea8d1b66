// drag_undo_test.cpp: undo after a mouse drag gives back the saved file byte for byte, and redo
// the dragged one, in every select mode that drags.
#include "model/bounds.h"
#include "model/matrix.h"
#include "model/object_class.h"
#include "model/subdivision_level.h"
#include "model/vertex.h"
#include "model/world.h"
#include "modelling/extrude.h"
#include "shell/selection.h"
#include "shell/transform.h"
#include "shell/undo.h"
#include "view/drag.h"
#include "view/drag_rules.h"

#include "support/fixtures.h"
#include "support/scene_digest.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace
{

// Many small motions of an awkward length, as a pointer makes them.
constexpr int kSteps = 37;
constexpr float kStep = 0.0123456f;

enum class Drag { kMove, kResize, kRotate };

void *list_item_at(listitem *list, int i)
{
    for (; list && i > 0; i--)
        list = list->next;
    return list ? list->data : nullptr;
}

class DragUndo : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        fixture::reset_scene();
        // A turned, shifted body with a knob below it: frames to keep, and
        // coordinates that round when moved back.
        body = fixture::add_to_world(fixture::cube("body", {-0.5f, -0.5f, -0.5f}));
        const float c = std::cos(0.3f), s = std::sin(0.3f);
        const float turn[9] = {c, -s, 0, s, c, 0, 0, 0, 1};
        fixture::place(body, turn, {0.31f, -0.17f, 0.07f});
        knob = fixture::add(body, fixture::cube("knob", {0.1f, 0.7f, -0.3f}, 0.37f));
    }
    void TearDown() override { fixture::reset_scene(); }

    void select(int select_mode)
    {
        selectmode = select_mode;
        listitem *items = nullptr;
        if (select_mode == kSelectObject) {
            list_add_item(&items, body);
            vorl_selection_select_objectlist(items);
        } else if (select_mode == kSelectSurface) {
            // Front and right share two corners.
            list_add_item(&items, list_item_at(body->surfacelist, 2));
            list_add_item(&items, list_item_at(body->surfacelist, 5));
            vorl_selection_select_surfacelist(items);
        } else {
            for (int i : {1, 4, 6})
                list_add_item(&items, list_item_at(body->vertexlist, i));
            list_add_item(&items, list_item_at(knob->vertexlist, 2));
            vorl_selection_select_vertexlist(items);
        }
        list_free(&items);
        find_bounding_box();
    }

    // Press, kSteps motions and the release, as the pointer handling makes
    // them (the pointer's pixels aside). Results: 1 when a step was pushed.
    int drag(Drag kind)
    {
        if (kind == Drag::kResize) {
            // The top right handle of the front view, pulled up and out.
            point3_t box_max = currentselection->max, box_min = currentselection->min;
            point3_t pick = {box_max.x, box_max.y, box_max.z};
            for (int k = 1; k <= kSteps; k++) {
                point3_t q = {pick.x + k * kStep, pick.y + k * kStep * 0.7f, pick.z};
                resize_bounding_box(&q, &pick, &box_max, &box_min, 0, 0, 1 | 8);
            }
            point3_t max = currentselection->max, min = currentselection->min;
            return selected_scale_to_bound(&box_max, &box_min, &max, &min);
        }
        DragContext *context = drag_context_new();
        if (kind == Drag::kMove) {
            point3_t delta = {0, 0, 0};
            for (int k = 1; k <= kSteps; k++) {
                delta.x += kStep;
                delta.y -= kStep * 0.6f;
                drag_context_move_preview(context, &delta);
            }
            return drag_context_release_move(&context, &delta);
        }
        context->side = 0;
        context->axis = side_axis(0);
        context->centre = {0.123f, -0.0456f, 0.5f};
        float degrees = 0;
        for (int k = 1; k <= kSteps; k++) {
            degrees += kStep * 100;
            angle_axis(&context->axis, -degrees * M_PI / 180, global_rotation);
            drag_context_rotate_preview(context);
        }
        return drag_context_release_rotate(&context, degrees);
    }

    VorlObject *body = nullptr;
    VorlObject *knob = nullptr;
};

} // namespace

TEST_F(DragUndo, UndoGivesBackTheSavedFileAndRedoTheDraggedOne)
{
    struct Case {
        const char *name;
        int select_mode;
        Drag kind;
    };
    const Case kCases[] = {
        {"object move", kSelectObject, Drag::kMove},
        {"object resize", kSelectObject, Drag::kResize},
        {"object rotate", kSelectObject, Drag::kRotate},
        {"surface move", kSelectSurface, Drag::kMove},
        {"surface resize", kSelectSurface, Drag::kResize},
        {"surface rotate", kSelectSurface, Drag::kRotate},
        {"vertex move", kSelectVertex, Drag::kMove},
        {"vertex resize", kSelectVertex, Drag::kResize},
        {"vertex rotate", kSelectVertex, Drag::kRotate},
    };
    for (const Case &c : kCases) {
        SCOPED_TRACE(c.name);
        SetUp();
        select(c.select_mode);
        const std::string before = saved_scene();
        ASSERT_EQ(drag(c.kind), 1);
        const std::string dragged = saved_scene();
        ASSERT_NE(dragged, before);
        for (int round = 0; round < 2; round++) {
            UNDO();
            EXPECT_EQ(saved_scene(), before);
            REDO();
            EXPECT_EQ(saved_scene(), dragged);
        }
    }
}

// The extrude drag: an extrusion a nudge long made at the first motion, its
// caps then dragged; each of the two steps undoes exactly.
TEST_F(DragUndo, AnExtrudeDragUndoesToTheExtrusionThenToTheStart)
{
    select(kSelectSurface);
    const std::string before = saved_scene();
    point3_t start = {0.2f, -0.1f, 0.5f};
    point3_t end = {start.x + 0.0001f, start.y + 0.0001f, start.z + 0.0001f};
    ASSERT_EQ(extrude_selected(&start, &end, 1), 1);
    const std::string extruded = saved_scene();
    DragContext *context = drag_context_new();
    point3_t delta = {0, 0, 0};
    for (int k = 1; k <= kSteps; k++) {
        delta.z += kStep;
        delta.x -= kStep * 0.3f;
        drag_context_move_preview(context, &delta);
    }
    ASSERT_EQ(drag_context_release_move(&context, &delta), 1);
    const std::string dragged = saved_scene();
    ASSERT_NE(dragged, extruded);
    UNDO();
    EXPECT_EQ(saved_scene(), extruded);
    REDO();
    EXPECT_EQ(saved_scene(), dragged);
    UNDO();
    UNDO();
    EXPECT_EQ(saved_scene(), before);
}

// An object that goes during the drag takes the kept positions with it:
// the drag takes what is left again, and its release still records the
// move.
TEST_F(DragUndo, AnObjectGoneDuringTheDragIsLetGo)
{
    select(kSelectVertex);
    DragContext *context = drag_context_new();
    ASSERT_NE(context->start, nullptr);
    current_move_context = context;
    object_delete(knob);
    current_move_context = nullptr;
    EXPECT_EQ(context->start, nullptr);
    const point3_t delta = {0.25f, 0.5f, 0};
    drag_context_move_preview(context, &delta);
    EXPECT_EQ(drag_context_release_move(&context, &delta), 1);
    const std::string dragged = saved_scene();
    UNDO();
    REDO();
    EXPECT_EQ(saved_scene(), dragged);
}

namespace
{

// The positions of the object's vertices, in list order.
std::vector<point3_t> positions(VorlObject *object)
{
    std::vector<point3_t> out;
    for (listitem *l = object->vertexlist; l; l = l->next)
        out.push_back(static_cast<Vertex *>(l->data)->position);
    return out;
}

bool same_positions(const std::vector<point3_t> &a, const std::vector<point3_t> &b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); i++)
        if (a[i].x != b[i].x || a[i].y != b[i].y || a[i].z != b[i].z)
            return false;
    return true;
}

} // namespace

// Changes that make no undo step free or rebuild what a held drag keeps
// (the subdivided copies' surfaces in its normals' patches, their marks):
// the drag goes on with what is there, its release moves what a drag
// without the change moves, and undo and redo give back each side exactly.
// Under the sanitizers a preview that touched the freed copies is reported.
TEST_F(DragUndo, ChangesWithoutAnUndoStepDuringTheDragAreCaughtUpWith)
{
    struct Case {
        const char *name;
        void (*change)(VorlObject *body);
        // Whether the views' rebuild of the copies waits for the drag's
        // next preview.
        bool rebuilt_after_a_preview;
    };
    const Case kCases[] = {
        {"remade", [](VorlObject *b) { vorl_object_dirty_subdivisions(b); }, false},
        {"remade, rebuilt after the drag's next preview",
         [](VorlObject *b) { vorl_object_dirty_subdivisions(b); }, true},
        {"level raised", [](VorlObject *b) { b->set_subdivision_level(3); }, false},
        {"level lowered", [](VorlObject *b) { b->set_subdivision_level(1); }, false},
        {"level 0", [](VorlObject *b) { b->set_subdivision_level(0); }, false},
        {"crease changed",
         [](VorlObject *b) {
             b->crease = 30;
             object_calc_normals_force(b);
             vorl_object_dirty_subdivisions(b);
         },
         false},
    };
    std::vector<point3_t> body_before, knob_before;
    // A vertex-mode move of the subdivided body and its knob, with the
    // change half-way.
    auto drag_with = [&](const Case *c) {
        SetUp();
        body->set_subdivision_level(2);
        vorl_object_get_subdivision(body);
        select(kSelectVertex);
        body_before = positions(body);
        knob_before = positions(knob);
        DragContext *context = drag_context_new();
        point3_t delta = {0, 0, 0};
        for (int k = 1; k <= kSteps; k++) {
            delta.x += kStep;
            delta.y -= kStep * 0.6f;
            if (c && k == kSteps / 2) {
                c->change(body);
                if (c->rebuilt_after_a_preview)
                    drag_context_move_preview(context, &delta);
                // What the views draw next.
                vorl_object_get_subdivision(body);
            }
            drag_context_move_preview(context, &delta);
        }
        return drag_context_release_move(&context, &delta);
    };
    ASSERT_EQ(drag_with(nullptr), 1);
    const std::vector<point3_t> plain_body = positions(body), plain_knob = positions(knob);
    for (const Case &c : kCases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(drag_with(&c), 1);
        EXPECT_TRUE(same_positions(positions(body), plain_body));
        EXPECT_TRUE(same_positions(positions(knob), plain_knob));
        const std::string dragged = saved_scene();
        UNDO();
        EXPECT_TRUE(same_positions(positions(body), body_before));
        EXPECT_TRUE(same_positions(positions(knob), knob_before));
        REDO();
        EXPECT_EQ(saved_scene(), dragged);
    }
}
