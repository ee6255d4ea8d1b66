// pick_gl_test.cpp: picking by click and rectangle in a real view.
#include "view/picking.h"
#include "view/view.h"
#include "model/alloc.h"
#include "model/bounds.h"
#include "model/matrix.h"
#include "model/object_class.h"
#include "model/prefs_values.h"
#include "model/vertex.h"
#include "model/world.h"
#include "shell/scene_commands.h"
#include "shell/selection.h"

#include "gl_fixture.h"
#include "support/fixtures.h"

#include <gtest/gtest.h>

#include <climits>
#include <malloc.h>
#include <cmath>
#include <cstdlib>
#include <string>

namespace
{

enum Method { kTransparent, kOpaque };

const char *method_name(Method m)
{
    return m == kTransparent ? "transparent" : "opaque";
}

const Method kMethods[] = {kTransparent, kOpaque};

class PickGl : public GlTest
{
  protected:
    VorlViewWin *view = nullptr;

    void SetUp() override
    {
        GlTest::SetUp();
        view = make_view(1, 0);
        ASSERT_NE(view, nullptr);
    }

    void pick(Method method, int x1, int y1, int x2, int y2, int add = 0, int remove = 0,
              int nearest = 1)
    {
        if (method == kTransparent)
            window_select_transparent(x1, y1, x2, y2, view, add, remove, nearest);
        else
            window_select_opaque(x1, y1, x2, y2, view, add, remove);
    }

    void click(Method method, point3_t p, int nearest = 1)
    {
        int x, y;
        view->point2xy(&p, &x, &y);
        pick(method, x, y, x, y, 0, 0, nearest);
    }

    // Window depth of a model point in the last frame drawn (smaller is nearer).
    double depth_of(point3_t p)
    {
        draw_and_read(view);
        GLdouble wx, wy, wz;
        gluProject(p.x, p.y, p.z, view->modelview_matrix, view->projection_matrix, view->viewport,
                   &wx, &wy, &wz);
        return wz;
    }
};

// What is selected in the current select mode, depth first: object names,
// or "name:sN" surfaces, or "name:vN" vertices.
void describe(VorlObject *object, std::string *out)
{
    auto add = [out](const std::string &s) { *out += (out->empty() ? "" : " ") + s; };
    const std::string name = object->name ? object->name : "";
    if (object != world) {
        if (selectmode == kSelectGroup || selectmode == kSelectObject) {
            if (object->selected)
                add(name);
        } else if (selectmode == kSelectSurface) {
            int i = 0;
            for (listitem *l = object->surfacelist; l; l = l->next, i++)
                if (static_cast<Surface *>(l->data)->selected)
                    add(name + ":s" + std::to_string(i));
        } else if (selectmode == kSelectVertex) {
            int i = 0;
            for (listitem *l = object->vertexlist; l; l = l->next, i++)
                if (static_cast<Vertex *>(l->data)->selected)
                    add(name + ":v" + std::to_string(i));
        }
    }
    for (listitem *l = object->childrenlist; l; l = l->next)
        describe(static_cast<VorlObject *>(l->data), out);
}

std::string selected()
{
    std::string out;
    describe(world, &out);
    return out;
}

// "left": 2 x 2 cells of 0.25 from (-0.75, -0.25); "right": one cell of 0.5
// from (0.25, -0.25). Both in z = 0, facing +z.
void two_grids()
{
    fixture::add_to_world(fixture::grid("left", 2, 2, {-0.75f, -0.25f, 0}, 0.25f));
    fixture::add_to_world(fixture::grid("right", 1, 1, {0.25f, -0.25f, 0}, 0.5f));
}

TEST_F(PickGl, ClickPicksTheItemUnderIt)
{
    struct Case {
        int mode;
        point3_t at;
        const char *expected;
    };
    static const Case cases[] = {
        {kSelectGroup, {0.5f, 0.0f, 0}, "right"},
        {kSelectObject, {-0.4f, 0.1f, 0}, "left"},
        {kSelectSurface, {-0.375f, -0.125f, 0}, "left:s1"},
        {kSelectVertex, {-0.5f, 0.0f, 0}, "left:v4"},
        {kSelectVertex, {0.75f, 0.25f, 0}, "right:v3"},
    };
    two_grids();
    for (Method method : kMethods) {
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(method_name(method)) + " mode " + std::to_string(c.mode) +
                         " " + c.expected);
            selectmode = c.mode;
            draw_and_read(view);
            click(method, c.at);
            EXPECT_EQ(selected(), c.expected);
            EXPECT_EQ(render_mode, GL_RENDER);
            EXPECT_EQ(backbuffer_select, 0);
            // Empty space clears the selection.
            click(method, {0.0f, -0.8f, 0});
            EXPECT_EQ(selected(), "");
        }
    }
}

// A group that holds a quad of its own, as a VRML Separator is read, is
// picked as itself in object mode, as a polygon object is; a group without
// geometry still stands for the objects below it.
TEST_F(PickGl, ObjectModeClickPicksAGroupHoldingGeometry)
{
    VorlObject *separator = fixture::grid("separator", 1, 1, {-0.75f, -0.25f, 0}, 0.5f);
    separator->type = OBJECT_GROUP;
    fixture::add_to_world(separator);
    VorlObject *outer = fixture::add_to_world(fixture::group("outer"));
    fixture::add(outer, fixture::grid("inner", 1, 1, {0.25f, -0.25f, 0}, 0.5f));
    selectmode = kSelectObject;
    for (Method method : kMethods) {
        SCOPED_TRACE(method_name(method));
        draw_and_read(view);
        click(method, {-0.5f, 0.0f, 0});
        EXPECT_EQ(selected(), "separator");
        click(method, {0.5f, 0.0f, 0});
        EXPECT_EQ(selected(), "inner");
    }
}

TEST_F(PickGl, PickStackedQuadsNearestOrAll)
{
    fixture::add_to_world(fixture::grid("low", 1, 1, {-0.5f, -0.5f, 0}, 1.0f));
    fixture::add_to_world(fixture::grid("high", 1, 1, {-0.5f, -0.5f, 0.5f}, 1.0f));
    selectmode = kSelectSurface;
    const char *nearer = depth_of({0, 0, 0.5f}) < depth_of({0, 0, 0}) ? "high:s0" : "low:s0";

    click(kTransparent, {0, 0, 0}, 1);
    EXPECT_EQ(selected(), nearer);
    click(kOpaque, {0, 0, 0});
    EXPECT_EQ(selected(), nearer);
    window_select_transparent(90, 90, 110, 110, view, 0, 0, 0);
    EXPECT_EQ(selected(), "low:s0 high:s0");
}

TEST_F(PickGl, PickVertexBehindSurfaceOnlyTransparently)
{
    // Two grids two units apart in depth, each centre vertex (v4) in front
    // of or behind the other grid's surface, a little aside.
    fixture::add_to_world(fixture::grid("a", 2, 2, {-0.6f, -0.6f, 1}, 0.5f));
    fixture::add_to_world(fixture::grid("b", 2, 2, {-0.4f, -0.4f, -1}, 0.5f));
    selectmode = kSelectVertex;
    const point3_t a4 = {-0.1f, -0.1f, 1}, b4 = {0.1f, 0.1f, -1};
    const bool a_nearer = depth_of(a4) < depth_of(b4);
    const point3_t nearer = a_nearer ? a4 : b4, farther = a_nearer ? b4 : a4;

    click(kOpaque, farther);
    EXPECT_EQ(selected(), "");
    click(kOpaque, nearer);
    EXPECT_EQ(selected(), a_nearer ? "a:v4" : "b:v4");
    click(kTransparent, farther);
    EXPECT_EQ(selected(), a_nearer ? "b:v4" : "a:v4");
}

TEST_F(PickGl, PickRectanglePartlyOrWhollyOutside)
{
    // Vertices at x, y in {-0.75, -0.25, 0.25, 0.75}, all inside the view.
    fixture::add_to_world(fixture::grid("g", 3, 3, {-0.75f, -0.75f, 0}, 0.5f));
    selectmode = kSelectVertex;
    draw_and_read(view);
    const point3_t split = {-0.5f, 0.5f, 0};
    int sx, sy;
    view->point2xy(&split, &sx, &sy);
    const Rgb background = rgb_of(display_colour(1));
    for (Method method : kMethods) {
        SCOPED_TRACE(method_name(method));
        pick(method, -40, -40, sx, sy, 0, 0, 0);
        EXPECT_EQ(selected(), "g:v12"); // (-0.75, 0.75)

        pick(method, -60, -60, -20, -20, 1, 0, 0);
        EXPECT_EQ(selected(), "g:v12");
        pick(method, 230, 100, 260, 120, 1, 0, 0);
        EXPECT_EQ(selected(), "g:v12");
        EXPECT_EQ(render_mode, GL_RENDER);
        EXPECT_EQ(backbuffer_select, 0);
        const Frame frame = draw_and_read(view);
        // A 5-6-5 buffer keeps the grey only to within 8 per channel.
        EXPECT_TRUE(near_colour(frame.at(3, 3), background, 8)) << frame.at(3, 3);
    }
}

TEST_F(PickGl, PickSkipsHiddenAndLocked)
{
    struct Case {
        const char *label;
        int mode;
        void (*hide)(VorlObject *object);
        const char *expected;
    };
    auto hide_surface = [](VorlObject *o) {
        static_cast<Surface *>(o->surfacelist->data)->hidden = 1;
    };
    const Case cases[] = {
        {"hidden object", kSelectObject, fixture::hide, "under"},
        {"locked object", kSelectObject, fixture::lock, "under"},
        {"hidden object's vertices", kSelectVertex, fixture::hide, "under:v0"},
        {"hidden surface", kSelectSurface, hide_surface, "under:s0"},
        {"hidden surface's vertices", kSelectVertex, hide_surface, "under:v0"},
    };
    // "over" lies on "under" (one unit nearer either way the view looks),
    // both covering the probe; "over" is the one made unpickable.
    for (Method method : kMethods) {
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(method_name(method)) + " " + c.label);
            fixture::reset_scene();
            selectmode = c.mode;
            fixture::add_to_world(fixture::grid("under", 1, 1, {-0.5f, -0.5f, 0}, 1.0f));
            VorlObject *over =
                fixture::add_to_world(fixture::grid("over", 1, 1, {-0.5f, -0.5f, 0.5f}, 1.0f));
            VorlObject *above =
                fixture::add_to_world(fixture::grid("above", 1, 1, {-0.5f, -0.5f, -0.5f}, 1.0f));
            c.hide(over);
            c.hide(above);
            draw_and_read(view);
            click(method,
                  c.mode == kSelectVertex ? point3_t{-0.5f, -0.5f, 0} : point3_t{0.1f, 0.1f, 0}, 1);
            EXPECT_EQ(selected(), c.expected);
        }
    }
}

TEST_F(PickGl, PickAnimatedVertexWhereItIsShown)
{
    // Animated half a unit along x since its transform was initialised.
    VorlObject *g = fixture::add_to_world(fixture::grid("g", 1, 1, {-0.5f, -0.5f, 0}, 0.5f));
    g->rest_transform = Matrix();
    g->transform = Matrix();
    g->transform.m[12] = 0.5f;
    selectmode = kSelectVertex;
    draw_and_read(view);
    for (Method method : kMethods) {
        SCOPED_TRACE(method_name(method));
        click(method, {0.0f, -0.5f, 0});
        EXPECT_EQ(selected(), "g:v0");
        click(method, {-0.5f, -0.5f, 0});
        EXPECT_EQ(selected(), "");
    }
}

TEST_F(PickGl, PickInPerspectiveView)
{
    VorlViewWin *eye = make_view(2, 6);
    ASSERT_NE(eye, nullptr);
    fixture::add_to_world(fixture::cube("box", {-0.5f, -0.5f, -0.5f}, 1.0f));
    selectmode = kSelectObject;
    draw_and_read(eye);
    GLdouble wx, wy, wz;
    ASSERT_TRUE(gluProject(0, 0, 0, eye->modelview_matrix, eye->projection_matrix, eye->viewport,
                           &wx, &wy, &wz));
    const int x = (int)wx, y = eye->viewport[3] - (int)wy;
    ASSERT_TRUE(x > 10 && x < 190 && y > 10 && y < 190) << x << "," << y;
    for (Method method : kMethods) {
        SCOPED_TRACE(method_name(method));
        if (method == kTransparent)
            window_select_transparent(x, y, x, y, eye, 0, 0, 1);
        else
            window_select_opaque(x, y, x, y, eye, 0, 0);
        EXPECT_EQ(selected(), "box");
        window_select_transparent(2, 2, 2, 2, eye, 0, 0, 1);
        EXPECT_EQ(selected(), "");
    }
}

TEST_F(PickGl, PickSizesSelectBufferForTheSceneAndClearingGivesItBack)
{
    myfree(selectbuf);
    selectbuf = nullptr;
    selectbufsize = 512;
    // 13 x 13 vertices: 169 one-name hit records of 4 words, more than the
    // starting buffer holds. The buffer is sized for the scene before the
    // pick is drawn (not doubled and drawn again), and kept for the next.
    fixture::add_to_world(fixture::grid("dense", 12, 12, {-0.6f, -0.6f, 0}, 0.1f));
    selectmode = kSelectVertex;
    draw_and_read(view);
    window_select_transparent(10, 10, 190, 190, view, 0, 0, 0);
    const int sized = selectbufsize;
    EXPECT_GE(sized, 169 * 4);
    EXPECT_LT(sized, 2 * 169 * 4);
    EXPECT_EQ(currentselection->num_vertices, 169);
    window_select_transparent(10, 10, 190, 190, view, 0, 0, 0);
    EXPECT_EQ(selectbufsize, sized);
    EXPECT_EQ(currentselection->num_vertices, 169);
    command_clear_all();
    EXPECT_EQ(selectbuf, nullptr);
    EXPECT_EQ(selectbufsize, 512);
}

TEST_F(PickGl, PickClickCoversPickPixelRange)
{
    fixture::add_to_world(fixture::grid("g", 1, 1, {-0.5f, -0.5f, 0}, 1.0f));
    selectmode = kSelectVertex;
    draw_and_read(view);
    const point3_t corner = {-0.5f, -0.5f, 0};
    int vx, vy;
    view->point2xy(&corner, &vx, &vy);
    struct Case {
        int dx, dy, range;
        const char *expected;
    };
    // A range of 0 or less is one pixel, not the whole view.
    static const Case cases[] = {
        {1, 1, 6, "g:v0"}, {-1, -1, 6, "g:v0"}, {5, 0, 6, ""},  {0, -5, 6, ""},
        {5, 0, 14, "g:v0"}, {-5, 5, 14, "g:v0"}, {0, 0, 0, "g:v0"}, {5, 0, 0, ""},
        {0, 0, -4, "g:v0"}, {-5, 0, -4, ""},     {0, 5, INT_MIN, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.dx) + "," + std::to_string(c.dy) + " range " +
                     std::to_string(c.range));
        prefs.pick_pixel_range = c.range;
        window_select_transparent(vx + c.dx, vy + c.dy, vx + c.dx, vy + c.dy, view, 0, 0, 1);
        EXPECT_EQ(selected(), c.expected);
    }
    // Colour-coded: the default square around the pointer reaches the point.
    prefs.pick_pixel_range = 6;
    window_select_opaque(vx + 2, vy - 2, vx + 2, vy - 2, view, 0, 0);
    EXPECT_EQ(selected(), "g:v0");
    window_select_opaque(vx + 8, vy, vx + 8, vy, view, 0, 0);
    EXPECT_EQ(selected(), "");
}

} // namespace

namespace
{

// Corners at the ends of the int range: the rectangle's arithmetic must not
// overflow (or pick where the wrapped numbers land).
TEST_F(PickGl, PickRectangleAtTheEndsOfTheIntRange)
{
    fixture::add_to_world(fixture::grid("g", 1, 1, {-0.5f, -0.5f, 0}, 1.0f));
    selectmode = kSelectVertex;
    draw_and_read(view);
    struct Case {
        const char *name;
        int x1, y1, x2, y2, range;
        const char *expected;
    };
    static const Case cases[] = {
        {"whole int range", INT_MIN, INT_MIN, INT_MAX, INT_MAX, 6, "g:v0 g:v1 g:v2 g:v3"},
        {"reversed", INT_MAX, INT_MAX, INT_MIN, INT_MIN, 6, "g:v0 g:v1 g:v2 g:v3"},
        {"click at the low end", INT_MIN, INT_MIN, INT_MIN, INT_MIN, 6, ""},
        {"huge range at the high end", INT_MAX, INT_MAX, INT_MAX, INT_MAX, INT_MAX, ""},
        {"huge range at the low end", INT_MIN, 100, INT_MIN, 100, INT_MAX, ""},
    };
    for (Method method : kMethods) {
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(method_name(method)) + " " + c.name);
            // A rectangle wholly outside leaves an opaque pick's selection.
            clear_selection();
            prefs.pick_pixel_range = c.range;
            pick(method, c.x1, c.y1, c.x2, c.y2, 0, 0, 0);
            EXPECT_EQ(selected(), c.expected);
            EXPECT_EQ(render_mode, GL_RENDER);
            EXPECT_EQ(backbuffer_select, 0);
        }
    }
}

// A ten-corner star, whose tessellation comes as fans, strips and single
// triangles: a click inside each spike picks it, a click in each notch
// between two spikes (inside the star's hull) picks nothing.
TEST_F(PickGl, ConcavePolygonIsPickedWhereItIs)
{
    const double kPi = 3.14159265358979323846;
    std::vector<point3_t> star;
    for (int i = 0; i < 10; i++) {
        const double a = kPi / 2 + i * kPi / 5, r = i % 2 ? 0.3 : 0.8;
        star.push_back({float(r * std::cos(a)), float(r * std::sin(a)), 0});
    }
    polygon("star", star);
    for (int mode : {kSelectObject, kSelectSurface}) {
        selectmode = mode;
        const std::string hit = mode == kSelectObject ? "star" : "star:s0";
        for (Method method : kMethods) {
            SCOPED_TRACE(std::string(method_name(method)) + " mode " + std::to_string(mode));
            draw_and_read(view);
            click(method, {0, 0, 0});
            EXPECT_EQ(selected(), hit) << "centre";
            for (int i = 0; i < 10; i++) {
                const double a = kPi / 2 + i * kPi / 5, r = i % 2 ? 0.7 : 0.6;
                click(method, {float(r * std::cos(a)), float(r * std::sin(a)), 0});
                EXPECT_EQ(selected(), i % 2 ? "" : hit) << (i % 2 ? "notch " : "spike ") << i;
            }
        }
    }
}

// Bytes allocated and not freed, in KiB, once the view's GL has finished.
long allocated_kib(VorlViewWin *view)
{
    view->set_current();
    glFinish();
    const struct mallinfo2 info = mallinfo2();
    return long((info.uordblks + info.hblkhd) / 1024);
}

// Mesa kept every vertex a GL_SELECT frame was given between glBegin and
// glEnd until the context went: each band selection of a large model held
// as much memory again.
TEST_F(PickGl, PickingAgainHoldsNoMoreMemory)
{
    // Rasteriser threads take and give back heaps of several MiB as they
    // work, which hides what the picks hold: the test has its own run
    // with the rasteriser on the calling thread.
    const char *threads = getenv("LP_NUM_THREADS");
    if (!threads || std::string(threads) != "0")
        GTEST_SKIP() << "run with LP_NUM_THREADS=0";
    // 45,000 triangles: some 2 MiB of vertices a pick.
    fixture::add_to_world(fixture::grid("large", 150, 150, {-0.75f, -0.75f, 0}, 0.01f));
    selectmode = kSelectObject;
    draw_and_read(view);
    // A band beside the grid: every triangle is drawn for the pick, none
    // is picked, and the view is not drawn again.
    const auto pick_beside = [this] { window_select_transparent(2, 2, 8, 8, view, 0, 0, 0); };
    // The first pick sizes what later ones reuse.
    pick_beside();
    const long before = allocated_kib(view);
    for (int i = 0; i < 6; i++)
        pick_beside();
    EXPECT_LT(allocated_kib(view) - before, 1024);
    EXPECT_EQ(selected(), "");
}

} // namespace
