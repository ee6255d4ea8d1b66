// uv_edit_draw.cpp: the texture-coordinate editor's picture: background,
// texture and its frame, the outlines of the edited surfaces, the selection
// and its box, and the drag previews, all in window pixels with y down.
#include "uv/uv_edit.h"
#include "model/material.h"
#include "model/prefs_values.h"
#include "model/texture.h"
#include "view/client_primitives.h"

#include <cmath>
#include <cstddef>

namespace
{

// The name loaded before the first item: no item has it.
const GLuint kPlaceholderName = 0xffffffffu;

// Fills an axis-aligned rectangle whose top-left corner is (x, y). With y down, y + height is the
// lower edge. draw_bb uses it for the handle squares, which needs GL_FILL to be the polygon mode.
void fillrect(float x, float y, float width, float height)
{
    glBegin(GL_POLYGON);
    glVertex2f(x, y);
    glVertex2f(x, y + height);
    glVertex2f(x + width, y + height);
    glVertex2f(x + width, y);
    glEnd();
}

// A plus sign 15 pixels across centred on (x, y). draw_bb uses it to mark a selection box that has
// shrunk to one point and has no outline to speak of.
void draw_cross(float x, float y)
{
    glBegin(GL_LINES);
    glVertex2f(x, y - 7);
    glVertex2f(x, y + 7);
    glVertex2f(x + 7, y);
    glVertex2f(x - 7, y);
    glEnd();
}

// Joins the count points in order and closes the outline from the last point back to the first.
void line_loop(const float *x, const float *y, int count)
{
    glBegin(GL_LINE_LOOP);
    for (int i = 0; i < count; i++)
        glVertex2f(x[i], y[i]);
    glEnd();
}

// Goes clockwise on screen from the top-left: top-left, top-right, bottom-right, bottom-left.
void rect_loop(const UVRect &r)
{
    const float x[4] = {r.left, r.right, r.right, r.left};
    const float y[4] = {r.top, r.top, r.bottom, r.bottom};
    line_loop(x, y, 4);
}

} // namespace

// The ordinary drawing setup, with no pick region.
void UVEdit::prepare_opengl_mouse()
{
    prepare_opengl_mouse(0);
}

// Sets a projection in which one unit is one window pixel, with the origin at the top-left and y
// pointing down. When picking, it first narrows the view to the pick rectangle around pick_x,
// pick_y. Every draw and every pick must run this first.
void UVEdit::prepare_opengl_mouse(int picking)
{
    // Without its widget the editor has no context: the current one is
    // another window's.
    if (!togl)
        return;
    set_current();
    const int width = window_width, height = window_height;
    glViewport(0, 0, width, height);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    if (picking) {
        GLint viewport[4];
        glGetIntegerv(GL_VIEWPORT, viewport);
        // A click with no drag has a pick size of zero. Raising it to 1 makes the pick region the
        // single pixel under the cursor. The raised value is stored back into the fields.
        if (pick_width == 0)
            pick_width = 1;
        if (pick_height == 0)
            pick_height = 1;
        // GL counts window y from the bottom, while pick_y counts from the top. For example, a
        // viewport 400 high with pick_y 100 gives 300.
        gluPickMatrix(pick_x, viewport[3] - pick_y, pick_width, pick_height, viewport);
    }
    // gluOrtho2D on its own puts y = 0 at the bottom. The scale and translate below make y map to
    // height - y. So y = 0 lands on the top edge and y = height on the bottom edge.
    gluOrtho2D(0, width, 0, height);
    glScalef(1, -1, 1);
    glTranslatef(0, -height, 0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    // Turns off blending, logic ops, lighting, stipple, depth and culling, so the flat lines and
    // fills come out in exactly the colours set for them.
    glDisable(GL_BLEND);
    glDisable(GL_COLOR_LOGIC_OP);
    glDisable(GL_LIGHTING);
    glDisable(GL_LINE_STIPPLE);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
}

// Draws one frame into the back buffer without swapping. The order is background clear, texture
// and frame, surface outlines, then the selection box. Each later layer covers the earlier ones.
void UVEdit::redraw_noswap()
{
    if (!togl || !is_mapped())
        return;
    // Runs before any drawing because drawing reads the corners of every edited surface. A surface
    // deleted behind the editor's back is dropped here instead of being read.
    forget_dead_items();
    prepare_opengl_mouse(0);
    draw_to_back();
    float red, green, blue;
    // The preference packs the colour into one long value. It is split into the three float
    // components that glClearColor takes.
    long_rgb_to_floats(prefs.uveditor_bgcol, &red, &green, &blue);
    glClearColor(red, green, blue, 0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glColor3f(1, 1, 1);
    draw_texture(show_texture);
    render_surfaces(0);
    if (show_selection)
        draw_bb(0, 0, 1);
}

// The window's override of the model's empty redisplay. report still runs when the window is
// hidden, so the status labels stay current.
void UVEdit::redisplay()
{
    if (togl && is_mapped()) {
        redraw_noswap();
        swap_buffers();
    }
    report();
}

void UVEdit::draw_texture(int show)
{
    // The frame's edges are texture pixels 0 and W - 1, using the same formula as
    // texturexy_to_mouse. For example, with W = 256, s = 1, pan 0 and centre_x 200, left = 72 and
    // right = 327. These match textureuv_to_mouse at u = 0 and u = 1.
    const float s = zoom_scale, w = (float)texture_width, h = (float)texture_height;
    const float left = s * (pan_x - w / 2) + centre_x;
    const float right = s * ((w - 1) + pan_x - w / 2) + centre_x;
    const float top = s * (pan_y - h / 2) + centre_y;
    const float bottom = s * ((h - 1) + pan_y - h / 2) + centre_y;
    VorlImage *image = texture_image();
    if (show && image) {
        glColor3f(1, 1, 1);
        bind_texture(image);
        glBegin(GL_QUAD_STRIP);
        // Tile mode covers the whole window with one quad strip. Each window corner gets the u, v
        // that mouse_to_textureuv gives it, so the texture sits in register with the coordinates
        // even outside 0..1.
        if (prefs.uveditor_tile) {
            // The whole window, in register with the coordinates.
            const float xs[4] = {0, (float)window_width, 0, (float)window_width};
            const float ys[4] = {0, 0, (float)window_height, (float)window_height};
            for (int i = 0; i < 4; i++) {
                float u, v;
                mouse_to_textureuv(xs[i], ys[i], &u, &v);
                glTexCoord2f(u, v);
                glVertex2f(xs[i], ys[i]);
            }
        } else {
            // What the object's repeat and offset show in the views.
            const float u0 = tex_offset_u, u1 = tex_offset_u + tex_repeat_u;
            const float v0 = tex_offset_v, v1 = tex_offset_v + tex_repeat_v;
            // The top edge takes v1 because v grows upward in the editor while window y grows
            // downward.
            glTexCoord2f(u0, v1);
            glVertex2f(left, top);
            glTexCoord2f(u1, v1);
            glVertex2f(right, top);
            glTexCoord2f(u0, v0);
            glVertex2f(left, bottom);
            glTexCoord2f(u1, v0);
            glVertex2f(right, bottom);
        }
        glEnd();
        glDisable(GL_TEXTURE_2D);
        // bind_texture turns the alpha test on for images with alpha.
        glDisable(GL_ALPHA_TEST);
    }
    // The black frame is drawn even when the texture is hidden or missing. It sits one pixel
    // outside the texture's extent, so it does not cover the texture's edge pixels.
    glColor3f(0, 0, 0);
    rect_loop({left - 1, top - 1, right + 1, bottom + 1});
}

// Layers are drawn in this order: an optional stippled fill of all edited surfaces, their
// outlines, and then, if the selection is shown, every corner as a point in corner mode and the
// selection in its own colour. Only the outline and corner passes carry names, and only when names
// is nonzero.
void UVEdit::render_surfaces(int names)
{
    gl_col_long(prefs.uveditor_edgecol);
    if (prefs.uveditor_unselected_surface_stipple) {
        glEnable(GL_POLYGON_STIPPLE);
        glPolygonStipple(p50);
        render_surfacelist(edited_surfaces, 0, 1);
        glDisable(GL_POLYGON_STIPPLE);
    }
    render_surfacelist(edited_surfaces, names, 0);
    if (!show_selection)
        return;
    if (uv_select_mode == 1) {
        set_col(4);
        render_surfacelist_svs(edited_surfaces, names);
    }
    gl_col_long(prefs.uveditor_selectedcol);
    // Surfaces are highlighted only in surface mode. In corner mode selected_surfaces is not
    // drawn, even when it is non-empty.
    if (uv_select_mode == 0 && !selected_surfaces.empty()) {
        if (prefs.uveditor_selected_surface_stipple) {
            glEnable(GL_POLYGON_STIPPLE);
            glPolygonStipple(p50);
            render_surfacelist(selected_surfaces, 0, 1);
            glDisable(GL_POLYGON_STIPPLE);
        }
        // Not named: every selected surface is an edited one, named above.
        render_surfacelist(selected_surfaces, 0, 0);
    }
    if (uv_select_mode == 1 && !selected_corners.empty())
        render_svlist(selected_corners);
}

void UVEdit::render_surfacelist(const std::vector<Surface *> &surfaces, int names, int filled)
{
    // Surface names are positions in this list (edited_surfaces when named).
    const int named = names && uv_select_mode == 0;
    glPushMatrix();
    // Pushing once and replacing the top entry with glLoadName for each surface keeps the name
    // stack balanced. The glPopName below removes the pushed entry.
    if (named)
        glPushName(kPlaceholderName);
    if (prefs.uveditor_antialias) {
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glEnable(GL_LINE_SMOOTH);
    }
    glPolygonMode(GL_FRONT_AND_BACK, filled ? GL_FILL : GL_LINE);
    ClientPrimitives polygon;
    polygon.set_immediate(!gl_select_mode());
    for (size_t i = 0; i < surfaces.size(); i++) {
        if (named)
            glLoadName((GLuint)i);
        polygon.begin(GL_POLYGON);
        for (listitem *link = surfaces[i]->corners; link; link = link->next) {
            const svertex_t *corner = static_cast<svertex_t *>(link->data);
            float x, y;
            textureuv_to_mouse(corner->u, corner->v, &x, &y);
            polygon.vertex(x, y, 0);
        }
        polygon.end();
    }
    // Puts the polygon mode back to fill, because later fills, such as draw_bb's handle squares,
    // rely on it.
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    if (named)
        glPopName();
    if (prefs.uveditor_antialias) {
        glDisable(GL_BLEND);
        glDisable(GL_LINE_SMOOTH);
    }
    glPopMatrix();
}

// Draws every corner of every listed surface as a point of prefs.vert_size. When naming,
// pick_corners is rebuilt in drawing order, so a hit on name i means pick_corners[i].
void UVEdit::render_surfacelist_svs(const std::vector<Surface *> &surfaces, int names)
{
    // Corner names are positions in pick_corners, filled as they are drawn.
    const int named = names && uv_select_mode == 1;
    glPushMatrix();
    if (named) {
        pick_corners.clear();
        glPushName(kPlaceholderName);
    }
    glPointSize((float)prefs.vert_size);
    ClientPrimitives point;
    point.set_immediate(!gl_select_mode());
    for (Surface *surface : surfaces) {
        for (listitem *link = surface->corners; link; link = link->next) {
            svertex_t *corner = static_cast<svertex_t *>(link->data);
            if (named) {
                // Flushes the points buffered so far before the name changes, so each point is
                // recorded under its own name.
                point.flush();
                glLoadName((GLuint)pick_corners.size());
                pick_corners.push_back(corner);
            }
            float x, y;
            textureuv_to_mouse(corner->u, corner->v, &x, &y);
            point.begin(GL_POINTS);
            point.vertex(x, y, 0);
            point.end();
        }
    }
    point.flush();
    // Point size goes back to 1 so that later point drawing starts from the default.
    glPointSize(1);
    if (named)
        glPopName();
    glPopMatrix();
}

// Draws the selected corners as one unnamed batch of points, on top of the corner points drawn
// before them.
void UVEdit::render_svlist(const std::vector<svertex_t *> &corners)
{
    glPointSize((float)prefs.vert_size);
    ClientPrimitives points;
    points.set_immediate(!gl_select_mode());
    points.begin(GL_POINTS);
    for (const svertex_t *corner : corners) {
        float x, y;
        textureuv_to_mouse(corner->u, corner->v, &x, &y);
        points.vertex(x, y, 0);
    }
    points.end();
    points.flush();
    glPointSize(1);
}

UVRect UVEdit::box_window_rect() const
{
    float xa, ya, xb, yb;
    // Because v points up and window y points down, the top-left corner comes from (min u, max v)
    // and the bottom-right from (max u, min v). fmin and fmax order the edges whatever the mapping
    // yields.
    textureuv_to_mouse(box_min_u, box_max_v, &xa, &ya);
    textureuv_to_mouse(box_max_u, box_min_v, &xb, &yb);
    return {std::fmin(xa, xb), std::fmin(ya, yb), std::fmax(xa, xb), std::fmax(ya, yb)};
}

UVBoxPixels UVEdit::box_pixels() const
{
    const UVRect r = box_window_rect();
    return uv_box_pixels(r.left, r.top, r.right, r.bottom);
}

// dx and dy shift the box for a move preview. With handles on, the box grows by handle_margin on
// every side, and eight handle_size squares sit at its corners and edge midpoints. The centre
// position is skipped.
void UVEdit::draw_bb(int dx, int dy, int handles)
{
    if (!box_valid)
        return;
    const UVRect r = box_window_rect();
    const float m = handles ? (float)handle_margin : 0;
    const float left = r.left + dx - m, top = r.top + dy - m;
    const float width = r.right - r.left + 2 * m, height = r.bottom - r.top + 2 * m;
    rect_loop({left, top, left + width, top + height});
    // A single-point box gets a cross at its centre and no handles, since handles on a box with no
    // extent would all pile onto the same spot.
    if (!box_has_extent) {
        draw_cross(left + width / 2, top + height / 2);
    } else if (handles) {
        const int hs = prefs.handle_size;
        // Handle positions for an example with left 100, width 200 and hs 8: xs is 100, 196, 292.
        // That puts the first handle flush with the left edge, centres the middle one, and puts
        // the last flush with the right edge.
        const float xs[3] = {left, left + width / 2 - hs / 2, left + width - hs};
        const float ys[3] = {top, top + height / 2 - hs / 2, top + height - hs};
        for (int i = 0; i < 3; i++)
            for (int j = 0; j < 3; j++)
                if (i != 1 || j != 1)
                    fillrect(xs[i], ys[j], (float)hs, (float)hs);
    }
    glFlush();
}

// The resize preview is drawn only while the box is valid. handle says which handle is being
// dragged, and scale_about_centre is passed through unchanged.
void UVEdit::draw_sized_bb(int dx, int dy, int handle)
{
    if (box_valid)
        rect_loop(uv_resize_preview(box_window_rect(), dx, dy, handle, scale_about_centre));
}

// The rotate preview is the box's four corners turned by degrees and joined into a closed outline.
void UVEdit::draw_rotated_bb(float degrees)
{
    if (!box_valid)
        return;
    float x[4], y[4];
    uv_rotated_corners(box_window_rect(), degrees, x, y);
    line_loop(x, y, 4);
}
