// deep_tree_gl_test.cpp: a scene tree far deeper than the stack, drawn and picked.
//
// A chain of 100,000 nested groups ends in one small quad. Every way of
// drawing it must give the same pixels as the quad under a single group, and
// a click on it must pick it, without recursing once per level.
#include "view/picking.h"
#include "view/view.h"
#include "model/bounds.h"
#include "model/hierarchy.h"
#include "model/material.h"
#include "model/object.h"
#include "model/object_class.h"
#include "model/prefs_values.h"
#include "model/vertex.h"
#include "model/world.h"
#include "shell/prefs.h"
#include "shell/selection.h"

#include "gl_fixture.h"
#include "support/fixtures.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

constexpr int kDepth = 100000;

// The quad's centre and one of its corners (vertex 0), away from the origin
// where the groups' centre marks cross.
const point3_t kLeafCentre = {0.5f, 0.5f, 0};
const point3_t kLeafCorner = {0.25f, 0.25f, 0};

enum class Layout { kDeep, kShallow, kEmpty };

enum class Selected {
    kNothing,
    kTopGroup,
    kQuadObject,
    kEveryLevel,
    kQuadSurface,
    kQuadVertices
};

struct Selection {
    const char *label;
    Selected what;
    int mode;
};

const Selection kSelections[] = {
    {"nothing", Selected::kNothing, kSelectGroup},
    {"top group", Selected::kTopGroup, kSelectGroup},
    {"quad object", Selected::kQuadObject, kSelectObject},
    // A preview moves the outermost selected object with its subtree once.
    {"every level", Selected::kEveryLevel, kSelectObject},
    {"quad surface", Selected::kQuadSurface, kSelectSurface},
    {"quad vertices", Selected::kQuadVertices, kSelectVertex},
};

class DeepTreeGl : public GlTest {
protected:
    VorlObject *leaf = nullptr;
    VorlObject *top = nullptr;     // the chain's outermost group
    VorlObject *bottom = nullptr;  // its innermost group
    VorlObject *shallow = nullptr; // the one group of the shallow layout

    void SetUp() override
    {
        GlTest::SetUp();
        create_palette();
        leaf = fixture::grid("leaf", 1, 1, kLeafCorner, 0.5f);
        shallow = fixture::group("shallow");
        // Built from the bottom up: linking under a group that has no
        // parent yet checks no ancestors, so the chain takes linear time.
        bottom = top = fixture::group("link");
        for (int i = 1; i < kDepth; i++)
            top = fixture::add(fixture::group("link"), top)->parent;
    }

    void TearDown() override
    {
        manipulation = draw_moving = draw_rotating = draw_resizing = 0;
        draw_move_amount = nullptr;
        draw_rotating_about = nullptr;
        draw_resizing_oldcentre = draw_resizing_newcentre = draw_resizing_scale = nullptr;
        clear_flags();
        unlink_all();
        // Freed from the bottom up, one childless object at a time, so that
        // the next test's fresh scene does not have to free the chain.
        for (VorlObject *object = bottom; object;) {
            VorlObject *parent = object->parent;
            object_free(object);
            object = parent;
        }
        object_free(leaf);
        object_free(shallow);
        GlTest::TearDown();
    }

    void unlink_all()
    {
        for (VorlObject *object : {top, shallow, leaf})
            if (object->parent)
                object_remove_child_nocleanup(object->parent, object);
    }

    // Puts the quad at the bottom of the chain or under the single group,
    // or leaves it out; the other arrangement leaves the scene.
    void arrange(Layout layout)
    {
        unlink_all();
        if (layout == Layout::kDeep) {
            fixture::add(bottom, leaf);
            fixture::add_to_world(top);
        } else {
            if (layout == Layout::kShallow)
                fixture::add(shallow, leaf);
            fixture::add_to_world(shallow);
        }
    }

    VorlObject *top_level() const { return top->parent ? top : shallow; }
    Surface *leaf_surface() const { return static_cast<Surface *>(leaf->surfacelist->data); }

    // Each object from the top of the scene's branch down to the bottom.
    template <typename Visit> void for_each_level(Visit visit)
    {
        for (VorlObject *object = top_level(); object;
             object = object->childrenlist ? static_cast<VorlObject *>(object->childrenlist->data)
                                           : nullptr)
            visit(object);
    }

    void clear_flags()
    {
        for_each_level([](VorlObject *object) { object->selected = 0; });
        for (VorlObject *object : {leaf, top, shallow})
            object->selected = 0;
        for (listitem *l = leaf->surfacelist; l; l = l->next)
            static_cast<Surface *>(l->data)->selected = 0;
        for (listitem *l = leaf->vertexlist; l; l = l->next)
            static_cast<Vertex *>(l->data)->selected = 0;
        currentselection->num_surfaces = currentselection->num_vertices = 0;
        currentselection->num_objects = 0;
        currentselection->valid = 0;
    }

    // The selection flags and counts the renderer reads, set directly so
    // that drawing is tested apart from the selection commands.
    void select(const Selection &selection)
    {
        clear_flags();
        selectmode = selection.mode;
        switch (selection.what) {
        case Selected::kNothing:
            break;
        case Selected::kTopGroup:
            top_level()->selected = 1;
            break;
        case Selected::kQuadObject:
            leaf->selected = 1;
            break;
        case Selected::kEveryLevel:
            for_each_level([](VorlObject *object) { object->selected = 1; });
            break;
        case Selected::kQuadSurface:
            leaf_surface()->selected = 1;
            currentselection->num_surfaces = 1;
            break;
        case Selected::kQuadVertices:
            for (listitem *l = leaf->vertexlist; l; l = l->next) {
                static_cast<Vertex *>(l->data)->selected = 1;
                currentselection->num_vertices++;
            }
            break;
        }
    }
};

// ---- drawing ----

struct DrawMode {
    const char *label;
    int projection;
    std::function<void()> set; // preferences and drag state, on top of the defaults
};

TEST_F(DeepTreeGl, DrawsAsUnderOneGroupInEveryMode)
{
    point3_t move = {0.25f, -0.5f, 0};
    point3_t about = {0, 0, 0};
    point3_t old_centre = {0, 0, 0}, new_centre = {0.2f, 0.1f, 0}, scale = {1.5f, 0.5f, 1};
    const DrawMode modes[] = {
        {"front filled", 0, [] {}},
        {"front wireframe", 0, [] { prefs.filled_orth = 0; }},
        {"front with centres and normals", 0,
         [] {
             prefs.show_objectcentres = 1;
             prefs.show_normals_orth = 1;
         }},
        {"front mirrored", 0, [] { prefs.realtime_mirror = 1; }},
        {"front move preview", 0,
         [&] {
             manipulation = draw_moving = 1;
             draw_move_amount = &move;
         }},
        {"front resize preview", 0,
         [&] {
             manipulation = draw_resizing = 1;
             draw_resizing_oldcentre = &old_centre;
             draw_resizing_newcentre = &new_centre;
             draw_resizing_scale = &scale;
         }},
        {"perspective filled", 6, [] {}},
        {"perspective wireframe", 6, [] { prefs.view3dmode = 1; }},
        {"perspective rotate preview", 6,
         [&] {
             manipulation = draw_rotating = 1;
             draw_rotating_about = &about;
             draw_rotating_degs = 30;
             draw_rotating_axis = {0, 0, 1};
         }},
    };
    for (const DrawMode &mode : modes) {
        VorlViewWin *view = make_view(1, mode.projection);
        ASSERT_NE(view, nullptr);
        view->request_redraw();
        update();
        // Errors the widget's set-up left are not the renderer's.
        view->set_current();
        while (glGetError() != GL_NO_ERROR) {
        }
        for (const Selection &selection : kSelections) {
            SCOPED_TRACE(std::string(mode.label) + ", selected: " + selection.label);
            prefs_set_defaults();
            mode.set();
            Frame frames[3];
            const Layout layouts[] = {Layout::kDeep, Layout::kShallow, Layout::kEmpty};
            for (int i = 0; i < 3; i++) {
                arrange(layouts[i]);
                select(selection);
                // As redraw_with_scale: selected vertices are dragged by
                // their offsets.
                const bool offsets = draw_resizing && selection.mode == kSelectVertex;
                if (offsets)
                    set_vertex_resize_offset_recurse(world);
                frames[i] = draw_and_read(view);
                if (offsets)
                    set_vertex_zero_offset_recurse(world);
                EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
            }
            const Frame &deep = frames[0], &one_group = frames[1], &without = frames[2];
            ASSERT_EQ(deep.rgb.size(), one_group.rgb.size());
            int differing = 0;
            for (size_t i = 0; i < deep.rgb.size(); i += 3)
                differing += deep.rgb[i] != one_group.rgb[i] ||
                             deep.rgb[i + 1] != one_group.rgb[i + 1] ||
                             deep.rgb[i + 2] != one_group.rgb[i + 2];
            EXPECT_EQ(differing, 0);
            // The quad is there to be seen.
            EXPECT_NE(one_group.rgb, without.rgb);
        }
        manipulation = draw_moving = draw_rotating = draw_resizing = 0;
        destroy_view(view);
    }
}

// ---- picking ----

TEST_F(DeepTreeGl, ClickPicksTheDeepestObject)
{
    struct Case {
        int mode;
        point3_t at;
    };
    const Case cases[] = {
        {kSelectGroup, kLeafCentre},
        {kSelectObject, kLeafCentre},
        {kSelectSurface, kLeafCentre},
        {kSelectVertex, kLeafCorner},
    };
    arrange(Layout::kDeep);
    for (int projection : {0, 6}) {
        VorlViewWin *view = make_view(1, projection);
        ASSERT_NE(view, nullptr);
        view->request_redraw();
        update();
        for (int opaque = 0; opaque < 2; opaque++) {
            for (const Case &c : cases) {
                SCOPED_TRACE("projection " + std::to_string(projection) +
                             (opaque ? " opaque" : " transparent") + ", mode " +
                             std::to_string(c.mode));
                selectmode = c.mode;
                clear_flags();
                draw_and_read(view);
                int x = 0, y = 0;
                view->world_to_mouse(&c.at, &x, &y);
                if (opaque)
                    window_select_opaque(x, y, x, y, view, 0, 0);
                else
                    window_select_transparent(x, y, x, y, view, 0, 0, 1);
                EXPECT_EQ(render_mode, GL_RENDER);
                EXPECT_EQ(backbuffer_select, 0);
                const Vertex *corner = static_cast<Vertex *>(leaf->vertexlist->data);
                switch (c.mode) {
                case kSelectGroup:
                    EXPECT_TRUE(top->selected);
                    break;
                case kSelectObject:
                    EXPECT_TRUE(leaf->selected);
                    break;
                case kSelectSurface:
                    EXPECT_TRUE(leaf_surface()->selected);
                    break;
                case kSelectVertex:
                    EXPECT_TRUE(corner->selected);
                    break;
                }
            }
        }
        destroy_view(view);
    }
}

// ---- fitting ----

TEST_F(DeepTreeGl, FitAllCentresTheDeepestObject)
{
    arrange(Layout::kDeep);
    VorlViewWin *view = make_view(1, 0);
    ASSERT_NE(view, nullptr);
    view->fit_all();
    int x = 0, y = 0;
    view->point2xy(&kLeafCentre, &x, &y);
    EXPECT_NEAR(x, 100, 1);
    EXPECT_NEAR(y, 100, 1);
    EXPECT_GT(view->scale, 100.0f);
    destroy_view(view);
}

} // namespace
