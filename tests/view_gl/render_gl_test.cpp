// render_gl_test.cpp: what the renderer puts on screen, probed at computed pixels.
#include "view/view.h"
#include "view/object_buffers.h"
#include "model/bounds.h"
#include "model/material.h"
#include "model/object.h"
#include "model/object_class.h"
#include "model/prefs_values.h"
#include "shell/undo.h"
#include "model/positions_notice.h"
#include "model/surface.h"
#include "model/texture.h"
#include "model/vertex.h"
#include "model/world.h"
#include "shell/selection.h"

#include "gl_fixture.h"
#include "support/fixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

namespace {

Surface *only_surface(VorlObject *object)
{
    return static_cast<Surface *>(object->surfacelist->data);
}

const Rgb kRed = {255, 0, 0};
const Rgb kMaterial = {51, 102, 204};

class RenderGl : public GlTest {
protected:
    void SetUp() override
    {
        GlTest::SetUp();
        create_palette();
        set_flat_material(1, 0.2f, 0.4f, 0.8f);
        // Default view: front, 200 x 200, origin at the centre pixel (100, 100).
        prefs.col_background = 0x203040;
        prefs.col_3dbackground = 0x405060;
    }
    void TearDown() override
    {
        vorl_set_render_object_callback(nullptr);
        vorl_set_pre_render_object_callback(nullptr);
        vorl_set_post_render_object_callback(nullptr);
        manipulation = draw_moving = 0;
        draw_move_amount = nullptr;
        GlTest::TearDown();
    }

    // A view that has had its first display, so it knows its centre.
    VorlViewWin *shown_view(int projection, int width = 200, int height = 200)
    {
        VorlViewWin *view = make_view(1, projection, width, height);
        if (view) {
            view->request_redraw();
            update();
        }
        return view;
    }

    // The scene alone: no grid, label, cursor or editing aids.
    VorlViewWin *scene_view(int projection, int width = 200, int height = 200)
    {
        VorlViewWin *view = shown_view(projection, width, height);
        if (view)
            view->showeditable = 0;
        return view;
    }

    // The frame of a move preview of the selection by amount.
    Frame draw_move_preview(VorlViewWin *view, point3_t amount)
    {
        manipulation = 1;
        draw_moving = 1;
        draw_move_amount = &amount;
        const Frame frame = draw_and_read(view);
        manipulation = draw_moving = 0;
        draw_move_amount = nullptr;
        return frame;
    }

    Rgb pixel_of(VorlViewWin *view, const Frame &frame, point3_t p)
    {
        int x = 0, y = 0;
        view->point2xy(&p, &x, &y);
        return frame.at(x, y);
    }
};

// The ground grid's lines as GL feedback reports them: the window place of
// each line along x and of each along z, and how many lines there were.
struct GroundGridLines {
    std::vector<float> along_x, along_z;
    int total = 0;
};

GroundGridLines feedback_ground_grid(double size)
{
    std::vector<GLfloat> buffer(1 << 20);
    glFeedbackBuffer((GLsizei)buffer.size(), GL_3D, buffer.data());
    glRenderMode(GL_FEEDBACK);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    // The whole grid inside the clip cube, x across and z up.
    const float k = float(1.8 / size);
    glScalef(k, k, k);
    glRotatef(90, 1, 0, 0);
    draw_ground_grid();
    const GLint words = glRenderMode(GL_RENDER);
    GroundGridLines lines;
    EXPECT_GE(words, 0) << "feedback buffer overflow";
    for (GLint i = 0; i + 6 < words;) {
        const GLenum token = (GLenum)buffer[i];
        if (token != GL_LINE_TOKEN && token != GL_LINE_RESET_TOKEN) {
            ADD_FAILURE() << "token " << buffer[i];
            break;
        }
        lines.total++;
        // Window coordinates of both ends: a line along x keeps its y.
        const float x1 = buffer[i + 1], y1 = buffer[i + 2];
        const float x2 = buffer[i + 4], y2 = buffer[i + 5];
        i += 7;
        if (std::fabs(y1 - y2) < 0.01f)
            lines.along_x.push_back(y1);
        else if (std::fabs(x1 - x2) < 0.01f)
            lines.along_z.push_back(x1);
    }
    return lines;
}

// Grid lines every grid3d_square across grid3d_size; a spacing too fine to
// draw (from a preferences file, say) is thinned to a multiple of itself,
// never drawn line by line without bound.
TEST_F(RenderGl, GroundGridLinesAreCapped)
{
    VorlViewWin *view = shown_view(6);
    ASSERT_NE(view, nullptr);
    view->set_current();
    struct Case {
        const char *name;
        double square, size;
        int lines; // per direction, the line through the origin included
    };
    static const Case kCases[] = {
        {"every 2 across 20", 2, 20, 11},
        {"every 0.001 across 20", 1e-3, 20, -1},
        {"every 1e-9 across 20", 1e-9, 20, -1},
        {"every 1 across 1e30", 1, 1e30, -1},
        {"spacing 0", 0, 20, 1},
        {"negative spacing", -1, 20, 1},
    };
    for (const Case &c : kCases) {
        SCOPED_TRACE(c.name);
        prefs.grid3d_square = c.square;
        prefs.grid3d_size = c.size;
        const GroundGridLines lines = feedback_ground_grid(c.size);
        if (c.lines >= 0) {
            EXPECT_EQ(lines.along_x.size(), (size_t)c.lines);
            EXPECT_EQ(lines.along_z.size(), (size_t)c.lines);
            EXPECT_EQ(lines.total, 2 * c.lines);
        } else {
            EXPECT_GT(lines.along_x.size(), 50u);
            EXPECT_LE(lines.total, 2 * 4096 + 2);
        }
    }
}

TEST_F(RenderGl, BackgroundColourPerViewKind)
{
    struct Case {
        const char *name;
        int projection;
        int colour;
    };
    static const Case kCases[] = {{"Front", 0, 0x203040}, {"Top", 2, 0x203040},
                                  {"Perspective", 6, 0x405060}};
    for (const Case &c : kCases) {
        SCOPED_TRACE(c.name);
        VorlViewWin *view = scene_view(c.projection);
        ASSERT_NE(view, nullptr);
        const Frame frame = draw_and_read(view);
        EXPECT_EQ(frame.count(rgb_of(c.colour), 2), frame.width * frame.height);
        destroy_view(view);
    }
}

TEST_F(RenderGl, ShowEditableOffHidesGridAndLabel)
{
    VorlViewWin *view = shown_view(0);
    ASSERT_NE(view, nullptr);
    const Frame editable = draw_and_read(view);
    const int total = editable.width * editable.height;
    // Grid lines, axis lines and the label all differ from the background.
    EXPECT_LT(editable.count(rgb_of(prefs.col_background), 2), total - 200);
    EXPECT_GT(editable.count(rgb_of(prefs.col_grid), 2), 0);
    view->showeditable = 0;
    const Frame plain = draw_and_read(view);
    EXPECT_EQ(plain.count(rgb_of(prefs.col_background), 2), total);
}

TEST_F(RenderGl, FilledLitQuadTakesItsMaterialColour)
{
    square("quad", {0, 0, 0});
    for (int projection : {0, 6}) {
        SCOPED_TRACE(projection);
        VorlViewWin *view = scene_view(projection);
        ASSERT_NE(view, nullptr);
        const Frame frame = draw_and_read(view);
        // Lit head-on, diffuse only: the diffuse colour itself.
        if (projection == 0) {
            EXPECT_TRUE(near_colour(frame.at(110, 90), kMaterial, 3)) << frame.at(110, 90);
        }
        // Under the perspective headlight the hue stays, the level may not.
        const Rgb c = frame.at(100, 100);
        EXPECT_GT(c.b, c.g) << c;
        EXPECT_GT(c.g, c.r) << c;
        destroy_view(view);
    }
}

TEST_F(RenderGl, SelectedObjectDrawnInSelectionColour)
{
    VorlObject *quad = square("quad", {0, 0, 0});
    VorlViewWin *view = shown_view(0);
    ASSERT_NE(view, nullptr);
    const Rgb vertex_colour = rgb_of(prefs.col_vert);
    const Rgb selected_colour = rgb_of(prefs.col_selvert);
    const Frame plain = draw_and_read(view);
    EXPECT_GE(plain.count(vertex_colour), 4);
    quad->selected = 1;
    const Frame selected = draw_and_read(view);
    // Vertices and the 400-pixel outline turn to the selection colour.
    EXPECT_EQ(selected.count(vertex_colour), 0);
    EXPECT_GE(selected.count(selected_colour) - plain.count(selected_colour), 300);
}

TEST_F(RenderGl, SelectedGroupShowsChildrenSelected)
{
    VorlObject *outer = fixture::add_to_world(fixture::group("outer"));
    square("child", {0, 0, 0}, outer);
    VorlViewWin *view = shown_view(0);
    ASSERT_NE(view, nullptr);
    const int before = draw_and_read(view).count(rgb_of(prefs.col_selvert));
    outer->selected = 1;
    EXPECT_GE(draw_and_read(view).count(rgb_of(prefs.col_selvert)) - before, 300);
}

TEST_F(RenderGl, RealtimeMirrorDrawsSecondCopy)
{
    square("quad", {1.5f, 0, 0});
    VorlViewWin *view = scene_view(0, 400, 200);
    ASSERT_NE(view, nullptr);
    const Rgb background = rgb_of(prefs.col_background);
    Frame frame = draw_and_read(view);
    EXPECT_TRUE(near_colour(pixel_of(view, frame, {1.5f, 0.1f, 0}), kMaterial, 3));
    EXPECT_TRUE(near_colour(pixel_of(view, frame, {-1.5f, 0.1f, 0}), background));
    prefs.realtime_mirror = 1;
    frame = draw_and_read(view);
    EXPECT_TRUE(near_colour(pixel_of(view, frame, {1.5f, 0.1f, 0}), kMaterial, 3));
    // Mirrored faces wind the other way: still lit from the front.
    EXPECT_TRUE(near_colour(pixel_of(view, frame, {-1.5f, 0.1f, 0}), kMaterial, 3))
        << pixel_of(view, frame, {-1.5f, 0.1f, 0});
    prefs.realtime_mirror = 0;
}

TEST_F(RenderGl, HiddenAndLockedObjectsByViewKind)
{
    struct Case {
        const char *name;
        int projection;
        bool hidden, locked;
        int show_hidden_3d, show_locked_3d;
        bool drawn;
    };
    static const Case kCases[] = {
        {"VisibleOrth", 0, false, false, 0, 0, true},
        {"HiddenOrth", 0, true, false, 1, 1, false},
        {"LockedOrth", 0, false, true, 0, 0, true},
        {"Hidden3dOff", 6, true, false, 0, 1, false},
        {"Hidden3dOn", 6, true, false, 1, 0, true},
        {"Locked3dOff", 6, false, true, 1, 0, false},
        {"Locked3dOn", 6, false, true, 0, 1, true},
        {"HiddenAndLocked3dLockedOn", 6, true, true, 0, 1, true},
        {"HiddenAndLocked3dHiddenOnly", 6, true, true, 1, 0, false},
    };
    for (const Case &c : kCases) {
        SCOPED_TRACE(c.name);
        fixture::reset_scene();
        VorlObject *quad = square("quad", {0, 0, 0});
        if (c.hidden)
            fixture::hide(quad);
        if (c.locked)
            fixture::lock(quad);
        prefs.show_hidden_3d = c.show_hidden_3d;
        prefs.show_locked_3d = c.show_locked_3d;
        VorlViewWin *view = scene_view(c.projection);
        ASSERT_NE(view, nullptr);
        const Frame frame = draw_and_read(view);
        const int background =
            frame.count(rgb_of(c.projection == 6 ? prefs.col_3dbackground : prefs.col_background), 2);
        EXPECT_EQ(background < frame.width * frame.height, c.drawn);
        destroy_view(view);
    }
}

// A vertex that only hidden surfaces use is drawn as no point; one that a
// shown surface also uses, and a loose point, are.
TEST_F(RenderGl, VerticesOfHiddenSurfacesOnlyAreNotDrawnAsPoints)
{
    // v3 - v4 - v5     quad 0 (v0 v1 v4 v3) shown, quad 1 (v1 v2 v5 v4)
    //  |    |    |     hidden: v2 and v5 are its alone; a loose point
    // v0 - v1 - v2     above v3.
    VorlObject *strip =
        fixture::add_to_world(fixture::grid("strip", 2, 1, {-0.5f, -0.25f, 0}, 0.5f));
    vorl_surface_set_hidden(static_cast<Surface *>(strip->surfacelist->next->data), 1);
    point3_t loose = {-0.5f, 0.6f, 0};
    object_add_new_vertex(strip, &loose);
    prefs.vert_size = 5;
    const Rgb point = rgb_of(display_colour(4));
    struct Probe {
        point3_t at;
        bool drawn;
    };
    static const Probe kProbes[] = {
        {{-0.5f, -0.25f, 0}, true}, {{0, -0.25f, 0}, true},  {{0.5f, -0.25f, 0}, false},
        {{-0.5f, 0.25f, 0}, true},  {{0, 0.25f, 0}, true},   {{0.5f, 0.25f, 0}, false},
        {{-0.5f, 0.6f, 0}, true},
    };
    VorlViewWin *view = shown_view(0);
    ASSERT_NE(view, nullptr);
    const Frame frame = draw_and_read(view);
    for (const Probe &probe : kProbes) {
        SCOPED_TRACE(std::to_string(probe.at.x) + ", " + std::to_string(probe.at.y));
        // A smoothed point is blended at its edges: some pixel of the
        // square it covers has its colour.
        point3_t at = probe.at;
        int x = 0, y = 0;
        view->point2xy(&at, &x, &y);
        bool seen = false;
        for (int dy = -2; dy <= 2; dy++)
            for (int dx = -2; dx <= 2; dx++)
                seen = seen || near_colour(frame.at(x + dx, y + dy), point, 8);
        EXPECT_EQ(seen, probe.drawn);
    }
    destroy_view(view);
}

TEST_F(RenderGl, ConcaveQuadFilledOnItsInnerDiagonalWithOrWithoutTriangulation)
{
    // An arrowhead pointing up; the strip 0, 1, 3, 2 would fill the notch
    // under its reflex corner (0, 0) when that is corner 0 or 2:
    //
    //          (0,1)
    //         /   \       the notch probe (0, -0.6) lies under the
    //        / (0,0) \    reflex corner, the body probe (0, 0.4) above
    //       /  /   \  \   it
    //  (-1,-1)       (1,-1)
    const std::vector<point3_t> dart = {{0, 0, 0}, {1, -1, 0}, {0, 1, 0}, {-1, -1, 0}};
    const point3_t notch = {0, -0.6f, 0};
    const point3_t body = {0, 0.4f, 0};
    const Rgb background = rgb_of(prefs.col_background);
    for (int reflex = 0; reflex < 4; reflex++) {
        for (int triangulate = 0; triangulate < 2; triangulate++) {
            SCOPED_TRACE("reflex corner " + std::to_string(reflex) + ", triangulate_quads " +
                         std::to_string(triangulate));
            fixture::reset_scene();
            std::vector<point3_t> corners;
            for (int k = 0; k < 4; k++)
                corners.push_back(dart[(size_t)((k - reflex + 4) % 4)]);
            polygon("dart", corners);
            prefs.triangulate_quads = triangulate;
            VorlViewWin *view = scene_view(0);
            ASSERT_NE(view, nullptr);
            const Frame frame = draw_and_read(view);
            EXPECT_TRUE(near_colour(pixel_of(view, frame, notch), background));
            // Filled; its shade follows the surface normal, which a notch
            // near the first corners can turn away from the view.
            EXPECT_FALSE(near_colour(pixel_of(view, frame, body), background));
            destroy_view(view);
        }
    }
    prefs.triangulate_quads = 0;
}

// The dart first drawn as a kite, its reflex corner pulled down to
// (0, -1.5) over the notch probe. An edit that moves vertices alone (as
// an object's move, its undo and redo do) leaves the views the mesh they
// have, with the new positions: the corner put at (0, 0) makes the kite
// the dart, a move along the line of sight and its undo and redo keep it
// one, and the corner put back makes it the kite again. Each frame is
// filled on the inner diagonal of the quadrilateral it shows, from the
// mesh first built.
TEST_F(RenderGl, QuadTurnedConcaveAndBackByMovesFilledOnItsInnerDiagonal)
{
    const std::vector<point3_t> kite = {{0, -1.5f, 0}, {1, -1, 0}, {0, 1, 0}, {-1, -1, 0}};
    const point3_t notch = {0, -0.6f, 0};
    const point3_t body = {0, 0.4f, 0};
    const Rgb background = rgb_of(prefs.col_background);
    for (int reflex = 0; reflex < 4; reflex++) {
        fixture::reset_scene();
        std::vector<point3_t> corners;
        for (int k = 0; k < 4; k++)
            corners.push_back(kite[(size_t)((k - reflex + 4) % 4)]);
        VorlObject *quad = polygon("kite", corners);
        Vertex *pulled = surface_get_vertex(only_surface(quad), reflex);
        auto put_pulled_corner = [quad, pulled](point3_t at) {
            const unsigned long long changes_before = quad->change_count;
            object_changed(quad);
            vertex_set_point(pulled, &at);
            notify_positions_moved(quad, changes_before);
        };
        struct Step {
            const char *name;
            std::function<void()> edit;
            bool dart;
        };
        const Step steps[] = {
            {"corner put in", [&] { put_pulled_corner({0, 0, 0}); }, true},
            {"moved along z", [this] { eval("vorl move 0 0 0.5"); }, true},
            {"move undone", [this] { eval("vorl undo"); }, true},
            {"move redone", [this] { eval("vorl redo"); }, true},
            {"corner pulled out", [&] { put_pulled_corner({0, -1.5f, 0.5f}); }, false},
        };
        VorlViewWin *view = scene_view(0);
        ASSERT_NE(view, nullptr);
        set_new_select_mode(kSelectObject);
        vorl_select_object(quad);
        draw_and_read(view);
        const unsigned long builds = object_mesh_builds();
        for (const Step &step : steps) {
            SCOPED_TRACE("reflex corner " + std::to_string(reflex) + ", " + step.name);
            step.edit();
            const Frame frame = draw_and_read(view);
            EXPECT_EQ(near_colour(pixel_of(view, frame, notch), background), step.dart);
            EXPECT_FALSE(near_colour(pixel_of(view, frame, body), background));
        }
        EXPECT_EQ(object_mesh_builds(), builds) << "built again";
        destroy_view(view);
        clear_all_undos();
        clear_all_redos();
    }
}

TEST_F(RenderGl, PolygonOfMoreThan32768CornersIsFilled)
{
    // 40,000 corners on a circle of radius 0.8 about the origin, facing
    // the front view.
    const int corners = 40000;
    std::vector<point3_t> circle;
    for (int i = 0; i < corners; i++) {
        const double a = 2 * M_PI * i / corners;
        circle.push_back({(float)(0.8 * std::cos(a)), (float)(0.8 * std::sin(a)), 0});
    }
    polygon("disc", circle);
    VorlViewWin *view = scene_view(0);
    ASSERT_NE(view, nullptr);
    const Frame frame = draw_and_read(view);
    for (const point3_t p : {point3_t{0, 0, 0}, point3_t{0.7f, 0, 0}, point3_t{0, -0.7f, 0}})
        EXPECT_TRUE(near_colour(pixel_of(view, frame, p), kMaterial, 3)) << p.x << ", " << p.y;
    EXPECT_TRUE(near_colour(pixel_of(view, frame, {0.9f, 0, 0}), rgb_of(prefs.col_background)));
    destroy_view(view);
}

TEST_F(RenderGl, SelfIntersectingPentagonShowsRedOutlineUntilFixed)
{
    // A pentagram: the corners of a regular pentagon taken two at a time.
    // The good pentagon comes after it in the scene, so it is drawn after
    // the failure and must not inherit it.
    static const point3_t kPentagon[5] = {
        {0, 1, 0}, {0.951f, 0.309f, 0}, {0.588f, -0.809f, 0}, {-0.588f, -0.809f, 0},
        {-0.951f, 0.309f, 0}};
    VorlObject *star = polygon("star", {kPentagon[0], kPentagon[2], kPentagon[4], kPentagon[1],
                                        kPentagon[3]});
    point3_t good[5];
    for (int i = 0; i < 5; i++)
        good[i] = {kPentagon[i].x * 0.5f + 0.5f, kPentagon[i].y * 0.5f - 2, 0};
    VorlObject *fine = polygon("fine", {good[0], good[1], good[2], good[3], good[4]});
    VorlViewWin *view = scene_view(0, 200, 600);
    ASSERT_NE(view, nullptr);

    Frame frame = draw_and_read(view);
    EXPECT_EQ(only_surface(star)->triangulation_failed, 1);
    EXPECT_GT(frame.count(kRed, 2), 50);
    EXPECT_EQ(only_surface(fine)->triangulation_failed, 0);
    EXPECT_TRUE(near_colour(pixel_of(view, frame, {0.5f, -2, 0}), kMaterial, 3));

    // Put the corners in pentagon order: the next frame fills it.
    int i = 0;
    for (listitem *l = only_surface(star)->corners; l; l = l->next, i++)
        static_cast<svertex_t *>(l->data)->vertex->position = kPentagon[i];
    object_calc_normals_force(star);
    frame = draw_and_read(view);
    EXPECT_EQ(only_surface(star)->triangulation_failed, 0);
    EXPECT_EQ(frame.count(kRed, 2), 0);
    EXPECT_TRUE(near_colour(pixel_of(view, frame, {0, 0, 0}), kMaterial, 3));
}

// A corner at a NaN or an infinity, or one that a drag offset moves past
// the float range, must never reach GLU's tessellator, which crashes on it:
// the polygon fails (red outline) and the good one drawn after it fills.
TEST_F(RenderGl, NonFiniteCornerFailsWithoutReachingTheTessellator)
{
    static const point3_t kPentagon[5] = {
        {0, 1, 0}, {0.951f, 0.309f, 0}, {0.588f, -0.809f, 0}, {-0.588f, -0.809f, 0},
        {-0.951f, 0.309f, 0}};
    auto pentagon = [](const char *name, point3_t first, float y) {
        return polygon(name, {first, {kPentagon[1].x, kPentagon[1].y + y, 0},
                              {kPentagon[2].x, kPentagon[2].y + y, 0},
                              {kPentagon[3].x, kPentagon[3].y + y, 0},
                              {kPentagon[4].x, kPentagon[4].y + y, 0}});
    };
    VorlViewWin *view = scene_view(0, 200, 600);
    ASSERT_NE(view, nullptr);

    const point3_t kBadCorners[] = {{NAN, 1, 0}, {0, INFINITY, 0}, {0, 1, -INFINITY}};
    for (const point3_t &bad_corner : kBadCorners) {
        SCOPED_TRACE(testing::Message() << bad_corner.x << " " << bad_corner.y << " "
                                        << bad_corner.z);
        VorlObject *bad = pentagon("bad", bad_corner, 0);
        VorlObject *fine = pentagon("fine", {kPentagon[0].x, kPentagon[0].y - 2, 0}, -2);
        const Frame frame = draw_and_read(view);
        EXPECT_EQ(only_surface(bad)->triangulation_failed, 1);
        EXPECT_EQ(only_surface(fine)->triangulation_failed, 0);
        EXPECT_TRUE(near_colour(pixel_of(view, frame, {0, -2, 0}), kMaterial, 3));
        object_delete(bad);
        object_delete(fine);
    }

    // Dragged in vertex mode: 3e38 + 3e38 is infinite.
    VorlObject *huge = pentagon("huge", {0, 3e38f, 0}, 0);
    Vertex *top = surface_get_vertex(only_surface(huge), 0);
    top->selected = 1;
    vertex_set_offset(top, {0, 3e38f, 0});
    selectmode = kSelectVertex;
    point3_t amount = {0, 3e38f, 0};
    manipulation = 1;
    draw_moving = 1;
    draw_move_amount = &amount;
    draw_and_read(view);
    manipulation = draw_moving = 0;
    draw_move_amount = nullptr;
    EXPECT_EQ(only_surface(huge)->triangulation_failed, 1);
    // Left where it is, the huge (finite) pentagon fills again.
    draw_and_read(view);
    EXPECT_EQ(only_surface(huge)->triangulation_failed, 0);
}

TEST_F(RenderGl, MissingMaterialReportedOncePerChange)
{
    // Two surfaces of one object with the same missing palette entry: the
    // material cache holds the index, so one line per frame.
    VorlObject *object = polygon("odd", {{-0.5f, -0.5f, 0}, {0.5f, -0.5f, 0}, {0, 0.5f, 0}}, 200);
    Surface *second = new_surface();
    for (listitem *l = object->vertexlist; l; l = l->next)
        surface_add_vertex(second, static_cast<Vertex *>(l->data), 0, 0);
    surface_set_col(second, 200);
    object_add_surface_head(object, second);
    object_calc_normals_force(object);
    VorlViewWin *view = scene_view(0);
    ASSERT_NE(view, nullptr);
    testing::internal::CaptureStdout();
    draw_and_read(view);
    const std::string out = testing::internal::GetCapturedStdout();
    const std::string line = "col_set: material 200 not found\n";
    size_t count = 0;
    for (size_t at = out.find(line); at != std::string::npos; at = out.find(line, at + 1))
        count++;
    EXPECT_EQ(count, 1u) << out;
}

TEST_F(RenderGl, TwoCornerPolygonIsCyanLine)
{
    polygon("pair", {{-0.5f, 0.25f, 0}, {0.5f, 0.25f, 0}});
    VorlViewWin *view = scene_view(0);
    ASSERT_NE(view, nullptr);
    const Frame frame = draw_and_read(view);
    EXPECT_GE(frame.count({0, 255, 255}, 2), 90);
}

TEST_F(RenderGl, BackgroundImageCoversComputedPixelsBothWays)
{
    // 200 x 100 pixels at view scale 100: one image pixel per screen pixel,
    // centred on the world origin at (200, 150).
    VorlImage *image = new VorlImage("background");
    image->width = 200;
    image->height = 100;
    image->depth = 3;
    image->data = static_cast<unsigned char *>(malloc(200 * 100 * 3));
    for (int i = 0; i < 200 * 100; i++) {
        image->data[3 * i] = 200;
        image->data[3 * i + 1] = 40;
        image->data[3 * i + 2] = 90;
    }
    const Rgb picture = {200, 40, 90};
    prefs.show_drawgrid = 0;
    prefs.show_orth_axis = 0;
    prefs.show_window_labels = 0;
    struct Case {
        const char *name;
        int x, y;
        bool inside;
    };
    static const Case kProbes[] = {
        {"TopLeftInside", 102, 102, true},    {"BottomRightInside", 297, 197, true},
        {"LeftOutside", 97, 150, false},      {"AboveOutside", 200, 97, false},
        {"RightOutside", 303, 150, false},    {"BelowOutside", 200, 203, false},
    };
    for (int textures : {1, 0}) {
        SCOPED_TRACE(textures ? "texture" : "pixels");
        prefs.use_textures_for_background_images = textures;
        VorlViewWin *view = shown_view(0, 400, 300);
        ASSERT_NE(view, nullptr);
        view->set_background_image(image);
        const Frame frame = draw_and_read(view);
        for (const Case &p : kProbes) {
            SCOPED_TRACE(p.name);
            EXPECT_EQ(near_colour(frame.at(p.x, p.y), picture, 3), p.inside) << frame.at(p.x, p.y);
        }
        view->clear_background_image();
        destroy_view(view);
    }
    delete image;
}

std::vector<std::pair<std::string, int>> *hook_log = nullptr;

void log_call(const char *kind, VorlObject *object, int pass)
{
    const std::string name = object == world ? "world" : object->name;
    hook_log->push_back({std::string(kind) + " " + name, pass});
}

int pre_hook(VorlObject *object, int pass)
{
    log_call("pre", object, pass);
    return 0;
}

int post_hook(VorlObject *object, int pass)
{
    log_call("post", object, pass);
    return 0;
}

int refusing_hook(render_object_t *record)
{
    log_call("draw", record->object, record->filled);
    return 0;
}

TEST_F(RenderGl, RenderHooksWrapEveryObjectAndCanSuppressDrawing)
{
    std::vector<std::pair<std::string, int>> log;
    hook_log = &log;
    square("quad", {0, 0, 0});
    VorlViewWin *view = shown_view(0);
    ASSERT_NE(view, nullptr);
    prefs.show_vertices = 0;
    prefs.show_surfaces = 0;
    vorl_set_pre_render_object_callback(pre_hook);
    vorl_set_post_render_object_callback(post_hook);
    vorl_set_render_object_callback(refusing_hook);
    log.clear();
    const Frame frame = draw_and_read(view);
    // The hook refused the quad: only grid and background where it lies.
    EXPECT_FALSE(near_colour(frame.at(105, 95), kMaterial, 3));
    const std::vector<std::pair<std::string, int>> want = {
        {"pre world", 1}, {"draw world", 1}, {"pre quad", 1},  {"draw quad", 1},
        {"post quad", 1}, {"post world", 1}, {"pre world", 0}, {"pre quad", 0},
        {"post quad", 0}, {"post world", 0}};
    EXPECT_EQ(log, want);
    hook_log = nullptr;
}

TEST_F(RenderGl, MovePreviewShowsSelectedGroupMoved)
{
    VorlObject *group = fixture::add_to_world(fixture::group("g"));
    square("shown", {0, 0, 0}, group);
    VorlObject *hidden = square("hidden", {0, 1.5f, 0}, group);
    fixture::hide(hidden);
    group->selected = 1;
    VorlViewWin *view = scene_view(0, 400, 400);
    ASSERT_NE(view, nullptr);
    const Rgb background = rgb_of(prefs.col_background);

    const Frame frame = draw_move_preview(view, {1, 0, 0});

    EXPECT_TRUE(near_colour(pixel_of(view, frame, {1, 0.1f, 0}), kMaterial, 3));
    EXPECT_TRUE(near_colour(pixel_of(view, frame, {-0.1f, 0.1f, 0}), background));
    EXPECT_TRUE(near_colour(pixel_of(view, frame, {1, 1.5f, 0}), background));
}

TEST_F(RenderGl, MovePreviewMovesSelectedDescendantsOnce)
{
    // As the move itself: the outermost selected object carries its subtree,
    // selected or not, by the amount once.
    VorlObject *parent = square("parent", {-1.5f, 0, 0}, nullptr, 0.25f);
    VorlObject *child = square("child", {0, 0, 0}, parent, 0.25f);
    square("grandchild", {0, 1, 0}, child, 0.25f);
    parent->selected = child->selected = 1;
    VorlViewWin *view = scene_view(0, 600, 400);
    ASSERT_NE(view, nullptr);
    const Rgb background = rgb_of(prefs.col_background);

    const Frame frame = draw_move_preview(view, {1, 0, 0});

    for (point3_t moved : {point3_t{-0.5f, 0.1f, 0}, point3_t{1, 0.1f, 0}, point3_t{1, 1.1f, 0}})
        EXPECT_TRUE(near_colour(pixel_of(view, frame, moved), kMaterial, 3))
            << moved.x << " " << moved.y << ": " << pixel_of(view, frame, moved);
    for (point3_t away : {point3_t{-1.5f, 0.1f, 0}, point3_t{0, 0.1f, 0}, point3_t{2, 0.1f, 0},
                          point3_t{2, 1.1f, 0}})
        EXPECT_TRUE(near_colour(pixel_of(view, frame, away), background))
            << away.x << " " << away.y << ": " << pixel_of(view, frame, away);
}

} // namespace
