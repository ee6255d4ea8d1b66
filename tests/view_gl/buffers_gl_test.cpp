// buffers_gl_test.cpp: objects drawn from vertex buffers: every kind of edit shows in the next
// frame, the buffers go with their object and view, and the picture is the one surface-by-surface
// drawing gives.
#define GL_GLEXT_PROTOTYPES 1

#include "view/object_buffers.h"

#include "gl_fixture.h"
#include "model/bounds.h"
#include "model/material.h"
#include "model/normals.h"
#include "model/object.h"
#include "model/object_class.h"
#include "model/prefs_values.h"
#include "model/subdivision_level.h"
#include "model/surface.h"
#include "model/texture.h"
#include "model/texture_mapping.h"
#include "model/vertex.h"
#include "shell/prefs.h"
#include "shell/selection.h"
#include "shell/transform.h"
#include "shell/undo.h"
#include "support/fixtures.h"
#include "support/surface_kinds.h"
#include "view/drag.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

namespace {

const Rgb kMaterial = {51, 102, 204}; // material 1 lit head-on
const Rgb kRed = {204, 51, 51};       // material 2 lit head-on

// Probes around the square of side 1 at the origin.
const point3_t kInside = {-0.25f, 0.25f, 0};
const point3_t kRight = {0.75f, 0.25f, 0};
const point3_t kAbove = {0, 0.62f, 0};

// A 2 x 1 texture: red on the left half, blue on the right.
VorlImage *load_red_blue(char *path)
{
    VorlImage *image = new_vorlimage(path);
    vorl_image_set_dim(image, 2, 1, 3);
    static const unsigned char kPixels[6] = {255, 0, 0, 0, 0, 255};
    image->data = static_cast<unsigned char *>(malloc(sizeof kPixels));
    std::copy(kPixels, kPixels + 6, image->data);
    return image;
}

Surface *only_surface(VorlObject *object)
{
    return static_cast<Surface *>(object->surfacelist->data);
}

Vertex *corner(VorlObject *object, int i)
{
    return surface_get_vertex(only_surface(object), i);
}

listitem *list_of(std::initializer_list<void *> items)
{
    listitem *list = nullptr;
    for (void *item : items)
        list_add_item(&list, item);
    return list;
}

// The square's surface (surface mode) or its right-hand corners (vertex
// mode) selected.
void select_surface(VorlObject *square)
{
    set_new_select_mode(kSelectSurface);
    listitem *surfaces = list_of({only_surface(square)});
    vorl_selection_select_surfacelist(surfaces);
    list_free(&surfaces);
}

void select_object(VorlObject *square)
{
    vorl_select_object(square);
}

void select_right_corners(VorlObject *square)
{
    set_new_select_mode(kSelectVertex);
    listitem *vertices = list_of({corner(square, 1), corner(square, 2)});
    vorl_selection_select_vertexlist(vertices);
    list_free(&vertices);
}

void move_right_corners(VorlObject *square)
{
    for (int i : {1, 2}) {
        point3_t p = corner(square, i)->position;
        p.x += 0.5f;
        vertex_set_point(corner(square, i), &p);
    }
}

// A copy standing for a subdivision of the object at level 1: one vertex
// per control vertex, weighted by it alone, and the same surfaces.
void give_copy(VorlObject *object)
{
    VorlObject *copy = vorl_new_object();
    std::vector<Vertex *> controls, copies;
    for (listitem *l = object->vertexlist; l; l = l->next) {
        Vertex *control = static_cast<Vertex *>(l->data);
        Vertex *v = new_vertex_set(control->position.x, control->position.y, control->position.z);
        vertex_weights_to_change(v)->append({control, 1.0f});
        v->proxy = control;
        object_add_vertex(copy, v);
        controls.push_back(control);
        copies.push_back(v);
    }
    for (listitem *l = object->surfacelist; l; l = l->next) {
        Surface *source = static_cast<Surface *>(l->data);
        Surface *surface = new_surface();
        for (listitem *c = source->corners; c; c = c->next) {
            const Vertex *v = static_cast<svertex_t *>(c->data)->vertex;
            for (size_t i = 0; i < controls.size(); i++)
                if (controls[i] == v)
                    surface_add_vertex(surface, copies[i], 0, 0);
        }
        surface->proxy = source;
        object_add_surface(copy, surface);
    }
    object_calc_normals_force(copy);
    object->subdivisions.append(copy);
    object->subdivision_count = 1;
    object->subdivisions_dirty = 0;
    object->geometry_changed = 0;
    vorl_object_set_subdivision_level(object, 1);
}

// How the jittered triangles are shown.
struct ShownTriangles {
    const char *name;
    int projection;
    int selected;
    int filled;
};

class BuffersGl : public GlTest {
protected:
    void SetUp() override
    {
        GlTest::SetUp();
        create_palette();
        colours();
    }
    void TearDown() override
    {
        object_buffers_set_enabled(true);
        manipulation = draw_moving = draw_resizing = 0;
        draw_move_amount = nullptr;
        GlTest::TearDown();
    }

    void colours()
    {
        set_flat_material(1, 0.2f, 0.4f, 0.8f);
        set_flat_material(2, 0.8f, 0.2f, 0.2f);
        prefs.col_background = 0x203040;
    }

    // A scene of the jittered triangles alone (cells x cells, below),
    // shown so but for the projection, which is the view's.
    VorlObject *scene_of_triangles(const ShownTriangles &shown, int cells, float side);

    // A front view of the scene alone, after its first display.
    VorlViewWin *scene_view(int projection = 0, int width = 200, int height = 200)
    {
        VorlViewWin *view = make_view(1, projection, width, height);
        if (view) {
            view->request_redraw();
            update();
            view->showeditable = 0;
        }
        return view;
    }

    // The 2 x 1 red and blue texture, loaded. Results: its index (-1: failed).
    int red_blue_texture()
    {
        vorl_register_texture_loader(".redblue", "test images", load_red_blue);
        eval("if {![winfo exists .mbar]} {menu .mbar; menu .mbar.object; menu .mbar.object.menu;"
             " menu .mbar.object.menu.texture}; proc watch_texture {args} {}");
        return add_new_texture_opt("buffers.redblue", "buffers.redblue");
    }

    // A 240 x 240 view of the scene shows from buffers the pixels it shows
    // drawn surface by surface.
    void expect_picture_of_direct_drawing(int projection);

    static Rgb pixel_of(VorlViewWin *view, const Frame &frame, point3_t p)
    {
        int x = 0, y = 0;
        view->point2xy(&p, &x, &y);
        return frame.at(x, y);
    }
};

// What a probe shows after a step: the background, or the surface (in a
// given colour when one is named).
struct Look {
    bool drawn;
    const Rgb *colour = nullptr;
};

struct Step {
    std::function<void(VorlObject *square)> edit;
    Look look;
    // The frame to probe: the view's window after the edit (the edit drew
    // and showed it), else a frame drawn now.
    bool shown_by_edit = false;
};

struct EditCase {
    const char *name;
    point3_t probe;
    std::vector<Step> steps;
};

// Every path by which a model changes reaches the picture: the square is
// drawn once (its buffers made), then each step changes it and the frame
// after it is probed.
TEST_F(BuffersGl, EveryKindOfEditShowsInTheNextFrame)
{
    const int texture = red_blue_texture();
    ASSERT_GE(texture, 0);
    VorlViewWin *view = scene_view();
    ASSERT_NE(view, nullptr);
    static const Rgb kBlueTexel = {0, 0, 204};
    static const Rgb kRedTexel = {51, 0, 0};
    static const point3_t kRightMove = {0.5f, 0, 0};

    DragContext *context = nullptr; // of the drag that goes on over steps
    auto command = [this](const char *script) {
        return [this, script](VorlObject *) { eval(script); };
    };
    // The command with the square, or what of it select takes, selected.
    auto on_selection = [this](void (*select)(VorlObject *), const char *script) {
        return [this, select, script](VorlObject *s) {
            select(s);
            eval(script);
        };
    };
    const std::vector<EditCase> cases = {
        {"vertices set", kRight, {{move_right_corners, {true}}}},
        {"move command, undo, redo", kRight,
         {{on_selection(select_object, "vorl move 0.5 0 0"), {true}},
          {command("vorl undo"), {false}},
          {command("vorl redo"), {true}}}},
        {"scale without normals refreshed", kRight,
         {{[&](VorlObject *s) {
               prefs.recalc_normals = 0;
               on_selection(select_object, "vorl scale 2 1 1")(s);
           },
           {true}}}},
        {"rotate", kAbove, {{on_selection(select_object, "vorl rotate 0 0 45"), {true}}}},
        {"surfaces hidden, shown", kInside,
         {{on_selection(select_surface, "vorl surfaces_hide_selected"), {false}},
          {command("vorl surfaces_unhide_all"), {true}}}},
        {"surface deleted, undone", kInside,
         {{on_selection(select_surface, "vorl delete"), {false}},
          {command("vorl undo"), {true}}}},
        {"surface added", kRight,
         {{[](VorlObject *s) {
               point3_t at[3] = {{0.5f, 0, 0}, {1, 0, 0}, {1, 1, 0}};
               Surface *triangle = new_surface();
               for (point3_t &p : at)
                   surface_add_vertex(triangle, object_add_new_vertex(s, &p), 0, 0);
               object_add_surface(s, triangle);
               object_calc_normals_force(s);
           },
           {true}}}},
        {"material set", kInside,
         {{[](VorlObject *s) { object_set_col_index(s, 2); }, {true, &kRed}}}},
        {"palette colour changed", kInside,
         {{[](VorlObject *) { set_flat_material(1, 0.8f, 0.2f, 0.2f); }, {true, &kRed}}}},
        {"one-sided and turned away", kInside,
         {{[](VorlObject *s) { surface_set_twosided(only_surface(s), 0); }, {true}},
          {[](VorlObject *s) {
               object_reverse_normals(s);
               object_calc_normals(s);
           },
           {false}}}},
        {"animated", kRight,
         {{[](VorlObject *s) { s->transform.m[12] = 0.5f; }, {true}},
          {[](VorlObject *s) { s->init_transform(); }, {false}}}},
        {"vertices dragged on, back, put back", kRight,
         {{[&context, view](VorlObject *s) {
               select_right_corners(s);
               context = drag_context_new();
               drag_context_move_preview(context, &kRightMove);
               redraw_with_move(view, const_cast<point3_t *>(&kRightMove), nullptr);
           },
           {true},
           true},
          {[&context, view](VorlObject *) {
               point3_t back = {0.1f, 0, 0};
               drag_context_move_preview(context, &back);
               redraw_with_move(view, &back, nullptr);
           },
           {false},
           true},
          {[&context, view](VorlObject *) {
               drag_context_move_preview(context, &kRightMove);
               redraw_with_move(view, const_cast<point3_t *>(&kRightMove), nullptr);
               drag_context_free(&context, 1);
           },
           {true},
           true},
          {[](VorlObject *) {}, {false}}}},
        {"vertices dragged, kept", kRight,
         {{[](VorlObject *s) {
               select_right_corners(s);
               DragContext *context = drag_context_new();
               drag_context_move_preview(context, &kRightMove);
               drag_context_commit(context);
               drag_context_free(&context, 0);
           },
           {true}}}},
        {"vertices resized in a preview", kRight,
         {{[view](VorlObject *s) {
               select_right_corners(s);
               point3_t a = {-0.5f, -0.5f, 0}, b = {0.5f, 0.5f, 0};
               point3_t c = {-0.5f, -0.5f, 0}, d = {1.5f, 0.5f, 0};
               redraw_with_scale(view, &a, &b, &c, &d);
           },
           {true},
           true},
          {[](VorlObject *) {}, {false}}}},
        {"subdivided copy follows its cage", kRight,
         {{[](VorlObject *s) { give_copy(s); }, {false}},
          {[](VorlObject *s) {
               move_right_corners(s);
               vorl_object_refresh_subdivision(s);
           },
           {true}}}},
        {"texture coordinates mapped", kInside,
         {{[texture](VorlObject *s) {
               s->has_texture = 1;
               s->texture_index = (uint8_t)texture;
               calc_texture_coors(s, 0);
           },
           {true, &kRedTexel}},
          {[](VorlObject *s) { calc_texture_coors(s, 3); }, {true, &kBlueTexel}}}},
    };
    const Rgb background = rgb_of(0x203040);
    for (const EditCase &c : cases) {
        SCOPED_TRACE(c.name);
        fixture::reset_scene();
        prefs_set_defaults();
        colours();
        VorlObject *square_object = square("square", {0, 0, 0});
        const Frame first = draw_and_read(view);
        ASSERT_TRUE(near_colour(pixel_of(view, first, kInside), kMaterial, 3));
        int n = 0;
        for (const Step &step : c.steps) {
            SCOPED_TRACE(testing::Message() << "step " << ++n);
            step.edit(square_object);
            const Frame frame = step.shown_by_edit ? read_window(view) : draw_and_read(view);
            const Rgb seen = pixel_of(view, frame, c.probe);
            EXPECT_EQ(!near_colour(seen, background), step.look.drawn) << seen;
            if (step.look.colour) {
                EXPECT_TRUE(near_colour(seen, *step.look.colour, 3)) << seen;
            }
        }
    }
}

// A mesh is built once for all the views that draw it and again only after
// a change.
TEST_F(BuffersGl, MeshBuiltOnceForAllViewsAndAgainAfterAChange)
{
    VorlObject *quad = square("quad", {0, 0, 0});
    VorlViewWin *a = scene_view();
    VorlViewWin *b = scene_view(6);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    auto builds_for_both = [&] {
        const unsigned long before = object_mesh_builds();
        draw_and_read(a);
        draw_and_read(b);
        return object_mesh_builds() - before;
    };
    builds_for_both();
    EXPECT_EQ(builds_for_both(), 0u);
    // Selecting changes nothing drawn from the mesh.
    vorl_select_object(quad);
    select_surface(quad);
    select_right_corners(quad);
    EXPECT_EQ(builds_for_both(), 0u);
    point3_t p = {0.7f, 0.5f, 0};
    vertex_set_point(corner(quad, 2), &p);
    EXPECT_EQ(builds_for_both(), 1u);
    EXPECT_EQ(builds_for_both(), 0u);
}

// The first frame of an object in views that have drawn none yet (their
// contexts still unknown), even views that share nothing, builds its mesh
// once: its arrays stay until every view of the pass has its copy.
TEST_F(BuffersGl, FirstPassOverNewContextsBuildsOnce)
{
    VorlViewWin *a = scene_view();
    VorlViewWin *b = scene_view(6);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    square("quad", {0, 0, 0});
    const unsigned long before = object_mesh_builds();
    a->request_redraw();
    b->request_redraw();
    update();
    EXPECT_EQ(object_mesh_builds() - before, 1u);
    const Frame frame = draw_and_read(a);
    EXPECT_TRUE(near_colour(pixel_of(a, frame, kInside), kMaterial, 3));
    EXPECT_EQ(object_mesh_builds() - before, 1u);
}

bool buffer_known_in(VorlViewWin *view, GLuint name)
{
    view->set_current();
    return name && glIsBuffer(name);
}

// The bytes of the object's vertex buffer in the view's context.
std::vector<unsigned char> vertex_buffer_bytes(VorlObject *object, VorlViewWin *view)
{
    view->set_current();
    glBindBuffer(GL_ARRAY_BUFFER, object_vertex_buffer(object, view));
    GLint size = 0;
    glGetBufferParameteriv(GL_ARRAY_BUFFER, GL_BUFFER_SIZE, &size);
    std::vector<unsigned char> bytes((size_t)size);
    glGetBufferSubData(GL_ARRAY_BUFFER, 0, size, bytes.data());
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    return bytes;
}

// A move of whole objects, its undo and its redo keep the object's mesh
// and write the new positions into its buffers, which then hold what a new
// build gives, and show its picture. Polygons the tessellator cut depend on
// where their corners are: their mesh is built again.
TEST_F(BuffersGl, MovedObjectsTakeTheirNewPositionsAsANewBuildWould)
{
    std::vector<fixture::SurfaceKind> up_to_quads;
    for (const fixture::SurfaceKind &kind : fixture::surface_kinds())
        if (kind.corners <= 4)
            up_to_quads.push_back(kind);
    struct Case {
        const char *name;
        std::vector<fixture::SurfaceKind> kinds;
        unsigned long builds_per_step;
    };
    const std::vector<Case> cases = {
        {"surfaces of up to four corners", up_to_quads, 0},
        {"a tessellated heptagon among them", fixture::surface_kinds(), 1},
    };
    const std::vector<std::pair<const char *, std::function<void()>>> steps = {
        {"move", [] {
             point3_t by = {0.1f, -0.03f, 0.2f};
             selected_translate(&by);
         }},
        {"undo", [] { UNDO(); }},
        {"redo", [] { UNDO(); REDO(); }},
    };
    VorlViewWin *view = scene_view();
    ASSERT_NE(view, nullptr);
    view->scale = 60;
    for (const Case &c : cases) {
        VorlObject *object = fixture::add_to_world(fixture::textured_surfaces(c.kinds));
        set_new_select_mode(kSelectObject);
        vorl_select_object(object);
        draw_and_read(view);
        for (const auto &step : steps) {
            SCOPED_TRACE(std::string(c.name) + ", " + step.first);
            const unsigned long before = object_mesh_builds();
            step.second();
            const Frame moved = draw_and_read(view);
            EXPECT_EQ(object_mesh_builds() - before, c.builds_per_step);
            const std::vector<unsigned char> kept = vertex_buffer_bytes(object, view);
            object_changed(object);
            const Frame built = draw_and_read(view);
            EXPECT_EQ(kept, vertex_buffer_bytes(object, view));
            EXPECT_TRUE(moved.rgb == built.rgb);
        }
        clear_all_undos();
        clear_all_redos();
        object_delete(object);
    }
}

// A buffer is deleted in its own context, when that context is next drawn
// in, once its object is gone; a view that goes takes its context's
// buffers and leaves every other view's.
TEST_F(BuffersGl, BuffersGoWithTheirObjectAndTheirView)
{
    const long held = object_buffers_held();
    VorlViewWin *a = scene_view();
    VorlViewWin *b = scene_view();
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    VorlObject *quad = square("quad", {0, 0, 0});
    draw_and_read(a);
    draw_and_read(b);
    const GLuint in_a = object_vertex_buffer(quad, a);
    const GLuint in_b = object_vertex_buffer(quad, b);
    EXPECT_TRUE(buffer_known_in(a, in_a));
    EXPECT_TRUE(buffer_known_in(b, in_b));
    EXPECT_EQ(object_buffers_held(), held + 1);

    object_delete(quad);
    EXPECT_EQ(object_buffers_held(), held);
    draw_and_read(a);
    EXPECT_FALSE(buffer_known_in(a, in_a));
    EXPECT_TRUE(buffer_known_in(b, in_b)) << "b has not drawn since";
    draw_and_read(b);
    EXPECT_FALSE(buffer_known_in(b, in_b));

    // Deleted into the undo record: out of the scene, it holds no buffers;
    // brought back, it is drawn again.
    quad = square("quad", {0, 0, 0});
    draw_and_read(a);
    vorl_select_object(quad);
    eval("vorl delete");
    EXPECT_EQ(object_buffers_held(), held);
    eval("vorl undo");
    EXPECT_TRUE(near_colour(pixel_of(a, draw_and_read(a), kInside), kMaterial, 3));
    draw_and_read(b);
    const GLuint kept = object_vertex_buffer(quad, b);
    destroy_view(a);
    EXPECT_TRUE(buffer_known_in(b, kept));
    const Frame frame = draw_and_read(b);
    EXPECT_TRUE(near_colour(pixel_of(b, frame, kInside), kMaterial, 3));

    // A widget outlives its view: the view's buffers go from its context.
    eval("togl .reused -rgba true -double true -depth true -width 100 -height 100; "
         "pack .reused; update");
    eval("vorl view_openglify .reused 7 0");
    VorlViewWin *first = vorl_winid_to_view(7);
    ASSERT_NE(first, nullptr);
    draw_and_read(first);
    const GLuint gone = object_vertex_buffer(quad, first);
    EXPECT_TRUE(buffer_known_in(first, gone));
    eval("vorl view_destroy 7");
    eval("vorl view_openglify .reused 8 0");
    VorlViewWin *second = vorl_winid_to_view(8);
    ASSERT_NE(second, nullptr);
    EXPECT_FALSE(buffer_known_in(second, gone));
    eval("vorl view_destroy 8; destroy .reused");
}

// Views whose contexts share their objects hold one copy of a mesh between
// them, which stays while one of them does.
TEST_F(BuffersGl, SharingViewsHoldOneCopy)
{
    eval("togl .first -rgba true -double true -depth true -width 100 -height 100; "
         "togl .second -rgba true -double true -depth true -width 100 -height 100 "
         "-sharelist .first; pack .first .second; update");
    eval("vorl view_openglify .first 3 0; vorl view_openglify .second 4 0");
    update();
    VorlViewWin *first = vorl_winid_to_view(3);
    VorlViewWin *second = vorl_winid_to_view(4);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    VorlObject *quad = square("quad", {0, 0, 0}, nullptr, 0.2f);
    draw_and_read(first);
    draw_and_read(second);
    const GLuint shared = object_vertex_buffer(quad, first);
    EXPECT_TRUE(buffer_known_in(first, shared));
    EXPECT_EQ(object_vertex_buffer(quad, second), shared);

    eval("vorl view_destroy 3");
    EXPECT_TRUE(buffer_known_in(second, shared));
    const Frame frame = draw_and_read(second);
    EXPECT_TRUE(near_colour(pixel_of(second, frame, {0.1f, 0.1f, 0}), kMaterial, 3));
    object_delete(quad);
    draw_and_read(second);
    EXPECT_FALSE(buffer_known_in(second, shared));
    eval("vorl view_destroy 4; destroy .first .second");
}

// A textured object of two surfaces of any kinds, in either order, draws
// from buffers what it draws surface by surface: line strips, short
// polygons and wireframe fans take no texture coordinates from the
// polygons' entries.
TEST_F(BuffersGl, TexturedSurfacesOfEveryKindInEveryOrder)
{
    const int texture = red_blue_texture();
    ASSERT_GE(texture, 0);
    VorlViewWin *view = make_view(1, 0, 160, 160);
    ASSERT_NE(view, nullptr);
    view->request_redraw();
    update();
    view->scale = 60;
    const std::vector<fixture::SurfaceKind> &kinds = fixture::surface_kinds();
    for (const fixture::SurfaceKind &first : kinds) {
        for (const fixture::SurfaceKind &second : kinds) {
            SCOPED_TRACE(std::string(first.name) + ", then " + second.name);
            VorlObject *object = fixture::textured_surfaces({first, second});
            object->texture_index = (uint8_t)texture;
            fixture::add_to_world(object);
            object_buffers_set_enabled(false);
            const Frame direct = draw_and_read(view);
            object_buffers_set_enabled(true);
            const Frame buffered = draw_and_read(view);
            EXPECT_TRUE(direct.rgb == buffered.rgb);
            object_delete(object);
        }
    }
    destroy_view(view);
}

// How many pixels of the view drawn from buffers differ from the view drawn
// surface by surface.
int pixels_unlike_direct_drawing(VorlViewWin *view)
{
    object_buffers_set_enabled(false);
    const Frame direct = draw_and_read(view);
    object_buffers_set_enabled(true);
    const Frame buffered = draw_and_read(view);
    int differ = 0;
    for (size_t i = 0; i < direct.rgb.size(); i += 3)
        if (!std::equal(&direct.rgb[i], &direct.rgb[i] + 3, &buffered.rgb[i]))
            differ++;
    return differ;
}

void BuffersGl::expect_picture_of_direct_drawing(int projection)
{
    VorlViewWin *view = make_view(1, projection, 240, 240);
    ASSERT_NE(view, nullptr);
    view->request_redraw();
    update();
    view->scale = 60;
    EXPECT_EQ(pixels_unlike_direct_drawing(view), 0);
    destroy_view(view);
}

// The scenes and settings under which drawing from buffers must give the
// very pixels that drawing surface by surface gives. One case is left out:
// a one-sided polygon seen exactly edge-on while the polygon offset is on.
// Drawn surface by surface, Mesa offsets its lines (with an infinite slope,
// to the near plane); drawn from buffers it does not, as GL says for lines.
// Its pixels are the same, their depth is not.
TEST_F(BuffersGl, SamePictureAsSurfaceBySurfaceDrawing)
{
    // 30 degrees about y after 20 about x.
    static const float kTurned[9] = {0.866f, 0.171f, 0.470f, 0, 0.940f, -0.342f,
                                     -0.5f, 0.296f, 0.814f};
    VorlMaterial *glass = vorl_palette_get_material(3);
    ASSERT_NE(glass, nullptr);
    glass->transparency = 0.5f;
    auto mixed = [] {
        VorlObject *object = polygon("mixed", {{-1.8f, -1.8f, 0}, {-1.2f, -1.8f, 0}, {-1.5f, -1.2f, 0}});
        auto add = [object](std::initializer_list<point3_t> points, int type, int material,
                            bool twosided) {
            Surface *surface = new_surface();
            for (point3_t p : points)
                surface_add_vertex(surface, object_add_new_vertex(object, &p), 0, 0);
            surface_set_type(surface, type);
            surface_set_col(surface, material);
            surface_set_twosided(surface, twosided);
            object_add_surface(object, surface);
            return surface;
        };
        // A one-sided quad, one facing away, a concave quad, a pentagon, a
        // pentagram (the tessellator refuses it), a hidden triangle, a
        // translucent triangle, lines, and polygons of two and one corners.
        add({{-1, -1, 0}, {-0.2f, -1, 0}, {-0.2f, -0.2f, 0}, {-1, -0.2f, 0}}, SURFACE_POLYGON, 2,
            false);
        add({{0.2f, -1, 0}, {0.2f, -0.2f, 0}, {1, -0.2f, 0}, {1, -1, 0}}, SURFACE_POLYGON, 1, false);
        add({{1.2f, -1, 0}, {1.5f, -0.6f, 0}, {1.8f, -1, 0}, {1.5f, 0, 0}}, SURFACE_POLYGON, 2, true);
        add({{-1, 0.2f, 0}, {-0.4f, 0.2f, 0}, {-0.3f, 0.6f, 0}, {-0.7f, 0.9f, 0}, {-1.1f, 0.6f, 0}},
            SURFACE_POLYGON, 1, true);
        add({{0.5f, 1, 0}, {0.79f, 0.1f, 0}, {0.02f, 0.66f, 0}, {0.98f, 0.66f, 0}, {0.21f, 0.1f, 0}},
            SURFACE_POLYGON, 1, true);
        vorl_surface_set_hidden(add({{1.2f, 0.2f, 0}, {1.8f, 0.2f, 0}, {1.5f, 0.8f, 0}},
                                    SURFACE_POLYGON, 1, true),
                                1);
        add({{1.2f, 1, 0}, {1.8f, 1, 0}, {1.5f, 1.6f, 0.2f}}, SURFACE_POLYGON, 3, true);
        add({{-1, 1.2f, 0}, {-0.5f, 1.7f, 0}, {0, 1.2f, 0}}, SURFACE_LINE, 2, true);
        add({{0.2f, 1.2f, 0}, {0.6f, 1.7f, 0}, {0.9f, 1.2f, 0}}, SURFACE_CLOSEDLINE, 1, true);
        add({{-1.8f, 0, 0}, {-1.3f, 0.3f, 0}}, SURFACE_POLYGON, 1, true);
        add({{-1.6f, 0.8f, 0}}, SURFACE_POLYGON, 1, true);
        object_calc_normals_force(object);
        return object;
    };
    struct Setting {
        const char *name;
        int projection;
        std::function<void(VorlObject *mixed, VorlObject *cube)> set;
    };
    const std::vector<Setting> settings = {
        {"filled with edges and vertices", 0, [](VorlObject *, VorlObject *) {}},
        {"perspective", 6, [](VorlObject *, VorlObject *) {}},
        {"wireframe", 0, [](VorlObject *, VorlObject *) { prefs.filled_orth = 0; }},
        {"wireframe in line colours", 0,
         [](VorlObject *, VorlObject *) {
             prefs.filled_orth = 0;
             prefs.use_rgb_for_orth = 0;
         }},
        {"quadrilaterals tessellated", 6,
         [](VorlObject *, VorlObject *) { prefs.triangulate_quads = 1; }},
        {"selected", 0, [](VorlObject *m, VorlObject *) { vorl_select_object(m); }},
        {"locked", 6, [](VorlObject *m, VorlObject *) { fixture::lock(m); }},
        {"smooth outlines", 6, [](VorlObject *, VorlObject *) { prefs.smooth_surface_outlines = 1; }},
    };
    for (const Setting &setting : settings) {
        SCOPED_TRACE(setting.name);
        fixture::reset_scene();
        prefs_set_defaults();
        colours();
        VorlObject *m = mixed();
        // Turned, so that no one-sided face is seen edge-on (see below).
        VorlObject *cube = fixture::add_to_world(fixture::cube("cube", {-0.25f, -0.25f, -0.25f}, 0.5f));
        fixture::place(cube, kTurned, {1.5f, 1.5f, -0.75f});
        object_calc_normals_force(cube);
        fixture::add_to_world(fixture::grid("grid", 6, 6, {-1.9f, -1.9f, -0.5f}, 0.6f));
        VorlViewWin *view = make_view(1, setting.projection, 240, 240);
        ASSERT_NE(view, nullptr);
        view->request_redraw();
        update();
        view->scale = 60;
        setting.set(m, cube);
        EXPECT_EQ(pixels_unlike_direct_drawing(view), 0);
        destroy_view(view);
    }
}

// Triangles over a jittered grid of cells x cells, diagonals alternating:
// lines of every slope, each inner edge shared by two triangles that draw
// it in opposite directions.
VorlObject *jittered_triangles(const char *name, int cells, float side)
{
    std::vector<point3_t> points;
    for (int r = 0; r <= cells; r++)
        for (int c = 0; c <= cells; c++) {
            const float jx = 0.3f * std::sin(c * 12.9898f + r * 78.233f);
            const float jy = 0.3f * std::sin(c * 39.3468f + r * 11.135f);
            points.push_back(
                {(c + jx - cells / 2.0f) * side, (r + jy - cells / 2.0f) * side, 0.2f * jx});
        }
    auto at = [cells](int c, int r) { return r * (cells + 1) + c; };
    std::vector<std::vector<int>> triangles;
    for (int r = 0; r < cells; r++)
        for (int c = 0; c < cells; c++) {
            const int a = at(c, r), b = at(c + 1, r), d = at(c + 1, r + 1), e = at(c, r + 1);
            if ((c + r) % 2) {
                triangles.push_back({a, b, d});
                triangles.push_back({a, d, e});
            } else {
                triangles.push_back({a, b, e});
                triangles.push_back({b, d, e});
            }
        }
    return fixture::mesh(name, points, triangles);
}

// Outlines over shared edges, drawn from buffers, have the pixels of every
// polygon's outline drawn whole, in flat and perspective views. Each shared
// edge is drawn both ways: Mesa's rasteriser lights a different pixel here
// and there along a line drawn the other way, so even the opaque outline of
// a selected object would lose pixels with each edge drawn once.
TEST_F(BuffersGl, OutlinesOverSharedEdgesKeepTheirPixels)
{
    for (int selected : {0, 1})
        for (int projection : {0, 2, 6}) {
            SCOPED_TRACE(testing::Message()
                         << "selected " << selected << ", projection " << projection);
            fixture::reset_scene();
            prefs_set_defaults();
            colours();
            VorlObject *triangles =
                fixture::add_to_world(jittered_triangles("triangles", 16, 0.22f));
            VorlObject *dome = fixture::add_to_world(fixture::hemisphere("dome", 20, 6));
            triangles->selected = dome->selected = selected;
            expect_picture_of_direct_drawing(projection);
        }
}

VorlObject *BuffersGl::scene_of_triangles(const ShownTriangles &shown, int cells, float side)
{
    fixture::reset_scene();
    prefs_set_defaults();
    colours();
    prefs.filled_orth = shown.filled;
    VorlObject *triangles = fixture::add_to_world(jittered_triangles("triangles", cells, side));
    triangles->selected = shown.selected;
    return triangles;
}

// A mesh whose triangles and outlines go to the GL in more than one part
// (frame_memory.cpp: 33,800 triangles, 202,800 outline indices) keeps the
// pixels of its surfaces drawn one by one, at the seams of the parts too.
TEST_F(BuffersGl, MeshDrawnInPartsKeepsItsPixels)
{
    const ShownTriangles cases[] = {
        {"filled", 0, 0, 1},
        {"filled, selected", 0, 1, 1},
        {"perspective, selected", 6, 1, 1},
        {"wireframe, selected", 0, 1, 0},
    };
    for (const ShownTriangles &c : cases) {
        SCOPED_TRACE(c.name);
        scene_of_triangles(c, 130, 0.03f);
        expect_picture_of_direct_drawing(c.projection);
    }
}

// A large object's frame in a view, its points drawn in smaller parts, has
// the pixels of its surfaces drawn one by one; so has the frame after one
// was shown and the scenes it binned were given back.
TEST_F(BuffersGl, LargeObjectKeepsItsPixelsBeforeAndAfterItsScenesAreGivenBack)
{
    const ShownTriangles cases[] = {
        {"wireframe", 0, 0, 0},
        {"perspective, selected", 6, 1, 1},
    };
    for (const ShownTriangles &c : cases) {
        SCOPED_TRACE(c.name);
        object_buffers_set_enabled(false);
        scene_of_triangles(c, 130, 0.03f);
        VorlViewWin *view = make_view(1, c.projection, 240, 240);
        ASSERT_NE(view, nullptr);
        view->request_redraw();
        update();
        view->scale = 60;
        const Frame direct = draw_and_read(view);
        object_buffers_set_enabled(true);
        const Frame first = draw_and_read(view);
        EXPECT_TRUE(view->release_after_swap);
        view->swap_buffers();
        EXPECT_FALSE(view->release_after_swap);
        const Frame after = draw_and_read(view);
        EXPECT_TRUE(first.rgb == direct.rgb);
        EXPECT_TRUE(after.rgb == direct.rgb);
        destroy_view(view);
    }
}

// A mesh large enough to be drawn from its arrays in place draws the
// outlines of its two-sided triangles from their filled triangles' indices,
// with the pixels of every polygon's outline drawn whole; a hidden and a
// one-sided triangle among them keep outlines of their own.
TEST_F(BuffersGl, OutlinesOfALargeMeshFromItsTrianglesKeepTheirPixels)
{
    const ShownTriangles cases[] = {
        {"filled", 0, 0, 1},
        {"filled, selected", 0, 1, 1},
        {"perspective", 6, 0, 1},
        {"wireframe", 0, 0, 0},
    };
    for (const ShownTriangles &c : cases) {
        SCOPED_TRACE(c.name);
        VorlObject *triangles = scene_of_triangles(c, 240, 0.016f);
        std::vector<Surface *> surfaces;
        for (listitem *l = triangles->surfacelist; l; l = l->next)
            surfaces.push_back(static_cast<Surface *>(l->data));
        vorl_surface_set_hidden(surfaces[57000], 1);
        surface_set_twosided(surfaces[57900], 0);
        VorlViewWin *view = make_view(1, c.projection, 240, 240);
        ASSERT_NE(view, nullptr);
        view->request_redraw();
        update();
        view->scale = 60;
        EXPECT_EQ(pixels_unlike_direct_drawing(view), 0);
        view->set_current();
        const BoundMesh bound = bind_object_mesh(triangles, view, false, false);
        ASSERT_NE(bound.mesh, nullptr);
        EXPECT_TRUE(bound.mesh->outlines_read_indices);
        bound.release();
        destroy_view(view);
    }
}

} // namespace
