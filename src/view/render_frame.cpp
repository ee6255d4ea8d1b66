// render_frame.cpp: the orthographic and perspective frames of a view.
#include "view/view.h"
#include "model/bounds.h"
#include "model/camera.h"
#include "model/object_class.h"
#include "model/prefs_values.h"
#include "model/texture.h"
#include "view/picking.h"

#include <cmath>
#include <cstdio>

// 1 while render_orth draws its scene and 0 while render_3d_main does; each sets it before
// view_render_common.
int proj = 1;
// GL_SELECT while either pick method draws a frame (window_select_opaque sets it too), GL_RENDER
// otherwise.
int render_mode = GL_RENDER;
// 1 only during a colour-coded pick, so it is what tells that method apart from GL_SELECT picking.
int backbuffer_select = 0;
// Created once by init_triangulation and kept; it stays null if GLU cannot make one.
GLUtesselator *triob = nullptr;
// Set back to -1 at the start of every orthographic and perspective frame.
int material_cache = -1;

namespace {

// Either pick method is drawing: only the pickable geometry is wanted.
int picking()
{
    return render_mode == GL_SELECT || backbuffer_select;
}

// GL_SELECT picking, which needs the pick matrix and the select buffer
// (colour-coded picking draws through the ordinary projection).
int select_picking()
{
    // The colour-coded pick also leaves render_mode at GL_SELECT, so this needs both tests.
    return render_mode == GL_SELECT && !backbuffer_select;
}

// GL accepts glSelectBuffer only outside select mode, so it comes before glRenderMode; the buffer
// was sized by window_select_transparent before the frame, and glInitNames empties the name stack
// that gl_load_name's names go into.
void begin_select_mode()
{
    glSelectBuffer(selectbufsize, selectbuf);
    glRenderMode(GL_SELECT);
    glInitNames();
}

// Precondition: projection in 0..6, as draw_window_label checks; the result can be null, which
// that caller skips.
const char *view_label(int projection)
{
    const char *const labels[7] = {prefs.view_label_0, prefs.view_label_1, prefs.view_label_2,
                                   prefs.view_label_3, prefs.view_label_4, prefs.view_label_5,
                                   prefs.view_label_6};
    return labels[projection];
}

void smooth_lines_on()
{
    if (!prefs.smooth_lines)
        return;
    // Line smoothing shows its edge coverage only through alpha blending.
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_BLEND);
    glEnable(GL_LINE_SMOOTH);
}

void smooth_lines_off()
{
    glDisable(GL_BLEND);
    glDisable(GL_LINE_SMOOTH);
}

// Lines per direction the ground grid draws at most. A spacing that would
// need more (a tiny grid3d_square, say from a preferences file, or a huge
// grid3d_size) is thinned to a whole multiple of itself: drawn line by line
// it would freeze the program, and no view has pixels for that many lines.
constexpr double kMaxGroundGridLines = 4096;

// The ground grid's lines across [lo, hi]: the first at lo, then every step.
struct GroundGrid {
    // A count of 0 means no lines; step is only meaningful when count is above 0.
    double lo = 0, step = 0;
    long long count = 0;
};

// Example: square 1, size 10 gives wanted 11, multiple 1, step 1 and 11 lines from -5 to 5; square
// 1, size 100000 gives wanted 100001, multiple ceil(100001/4096) = 25, step 25 and 4001 lines.
GroundGrid ground_grid(double square, double size)
{
    GroundGrid grid;
    grid.lo = -size / 2;
    // A zero, negative, NaN or infinite spacing, or a negative or non-finite size, leaves count at
    // 0.
    if (!(square > 0) || !(size >= 0) || !std::isfinite(square) || !std::isfinite(size))
        return grid;
    const double wanted = std::floor(size / square) + 1;
    const double multiple =
        wanted > kMaxGroundGridLines ? std::ceil(wanted / kMaxGroundGridLines) : 1;
    grid.step = square * multiple;
    // A huge square times the multiple can overflow to infinity.
    if (!std::isfinite(grid.step))
        return grid;
    // The cap still holds where rounding in the multiple would otherwise give one line too many.
    grid.count = (long long)std::fmin(std::floor(size / grid.step) + 1, kMaxGroundGridLines);
    return grid;
}

void line3(float x1, float y1, float z1, float x2, float y2, float z2)
{
    glVertex3f(x1, y1, z1);
    glVertex3f(x2, y2, z2);
}

void background_as_texture(VorlImage *image, int x0, int y0, float f)
{
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glDisable(GL_COLOR_LOGIC_OP);
    glDisable(GL_INDEX_LOGIC_OP);
    glDisable(GL_LIGHTING);
    glDisable(GL_LINE_STIPPLE);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // With GL_MODULATE and the white colour below, texels show unchanged.
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    bind_texture(image);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glColor3f(1, 1, 1);
    const float x1 = x0 + f * image->width;
    const float y1 = y0 + f * image->height;
    // The four vertices make one quad; t = 1 sits at the top edge y0.
    glBegin(GL_QUAD_STRIP);
    glTexCoord2f(0, 1);
    glVertex2f(x0, y0);
    glTexCoord2f(0, 0);
    glVertex2f(x0, y1);
    glTexCoord2f(1, 1);
    glVertex2f(x1, y0);
    glTexCoord2f(1, 0);
    glVertex2f(x1, y1);
    glEnd();
    glDisable(GL_TEXTURE_2D);
    // bind_texture turns the alpha test on for images with alpha; left on,
    // it would eat every translucent fragment drawn after the picture.
    glDisable(GL_ALPHA_TEST);
}

// (x0, y0) is the picture's top-left corner in window pixels, y down; GL
// draws pixels upwards from the bottom row.
void background_as_pixels(VorlViewWin *view, VorlImage *image, int x0, int y0, float f)
{
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    const int vw = viewport[2], vh = viewport[3];
    // The caller's pixel set-up (y down) is kept for what it draws next.
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    gluOrtho2D(0, vw, 0, vh);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    glDisable(GL_DEPTH_TEST);
    glPixelZoom(f, f);

    int x = x0;
    // GL's bottom-up row of the picture's bottom edge: viewport height 400, y0 50, f 2, image
    // height 100 give y = 400 - 250 = 150.
    int y = static_cast<int>(vh - (y0 + f * image->height));
    int width = image->width, height = image->height;
    int skip_pixels = 0, skip_rows = 0;
    // A raster position left of or below the viewport would be invalid and draw nothing, so the
    // picture is clipped by skipping image pixels: x = -30 at f 2 skips 15 columns.
    if (x < 0) {
        skip_pixels = static_cast<int>(-x / f);
        width -= skip_pixels;
        x = 0;
    }
    if (y < 0) {
        skip_rows = static_cast<int>(-y / f);
        height -= skip_rows;
        y = 0;
    }
    if (width > 0 && height > 0) {
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        // Row length set to the full width, so skipped pixels and rows step through whole image
        // rows.
        glPixelStorei(GL_UNPACK_ROW_LENGTH, image->width);
        glPixelStorei(GL_UNPACK_SKIP_PIXELS, skip_pixels);
        glPixelStorei(GL_UNPACK_SKIP_ROWS, skip_rows);
        glRasterPos2i(x, y);
        glDrawPixels(width, height, gl_format_for_depth(image->depth), GL_UNSIGNED_BYTE, image->data);
    }
    // Later texture builds read their images unpadded.
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glPixelStorei(GL_UNPACK_SKIP_PIXELS, 0);
    glPixelStorei(GL_UNPACK_SKIP_ROWS, 0);
    glPixelZoom(1, 1);

    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
}

// Window pixels, y down, in the projection matrix (after the pick matrix
// when picking with GL_SELECT).
void window_pixel_projection(int width, int height, const GLint *viewport)
{
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    if (select_picking())
        do_pick_projection_matrix(const_cast<GLint *>(viewport));
    gluOrtho2D(0, width, 0, height);
    // Scale after translate maps y to height - y: window row 0 lands at the top, row height at the
    // bottom.
    glScalef(1, -1, 1);
    glTranslatef(0, -height, 0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

} // namespace

void init_triangulation()
{
    // Creation is tried again on a later call if it failed; the callbacks are registered again on
    // every call, which render_orth makes each frame.
    if (!triob)
        triob = gluNewTess();
    if (!triob)
        return;
    gluTessCallback(triob, GLU_TESS_BEGIN, reinterpret_cast<_GLUfuncptr>(tess_begin_callback));
    gluTessCallback(triob, GLU_TESS_END, reinterpret_cast<_GLUfuncptr>(tess_end_callback));
    gluTessCallback(triob, GLU_TESS_VERTEX, reinterpret_cast<_GLUfuncptr>(tess_vertex_callback));
    gluTessCallback(triob, GLU_TESS_ERROR, reinterpret_cast<_GLUfuncptr>(tess_error_callback));
}

void draw_window_label(VorlViewWin *view)
{
    // Guards the seven-entry label table in view_label.
    if (view->projection < 0 || view->projection > 6) {
        printf("unknown projection label for projection %d\n", view->projection);
        return;
    }
    const char *label = view_label(view->projection);
    if (!label)
        return;
    glColor3ub(200, 200, 200);
    view->draw_text(8, 17, label);
}

void display_background_image(VorlViewWin *view, VorlImage *image, int xoffset, int yoffset)
{
    if (!image || !image->data || image->width <= 0 || image->height <= 0)
        return;
    // Example: view scale 200 and background_image_scale 0.5 give f = 1; the negated test also
    // rejects NaN.
    const float f = view->scale / 100.0f * view->background_image_scale;
    if (!(f > 0))
        return;
    const point3_t origin = {0, 0, 0};
    int ox = 0, oy = 0;
    view->point2xy(&origin, &ox, &oy);
    // The picture is centred on the window position of the world origin, shifted by the offsets in
    // image pixels: ox 300, f 1, offset 0, width 200 give x0 = 200.
    const int x0 = static_cast<int>(ox - f * (xoffset + image->width / 2));
    const int y0 = static_cast<int>(oy - f * (yoffset + image->height / 2));
    if (prefs.use_textures_for_background_images)
        background_as_texture(image, x0, y0, f);
    else
        background_as_pixels(view, image, x0, y0, f);
}

void draw_axis()
{
    glDisable(GL_LIGHTING);
    glPushMatrix();
    const float size = prefs.axis_size;
    // The axes are unit lines scaled by axis_size, each with marks near its tip in its own colour.
    glScalef(size, size, size);
    glLineWidth(prefs.threed_axis_line_width);
    smooth_lines_on();
    glBegin(GL_LINES);
    set_col(11);
    line3(0, 0, 0, 1, 0, 0);
    line3(1, 0.2f, 0, 1.2f, -0.2f, 0);
    line3(1, -0.2f, 0, 1.2f, 0.2f, 0);
    set_col(12);
    line3(0, 0, 0, 0, 1, 0);
    line3(0, 1.01f, 0, 0, 1.2f, 0);
    line3(0.2f, 1.4f, 0, 0, 1.2f, 0);
    line3(-0.2f, 1.4f, 0, 0, 1.2f, 0);
    set_col(13);
    line3(0, 0, 0, 0, 0, 1);
    line3(0, 0.2f, 1.4f, 0, 0.2f, 1);
    line3(0, -0.2f, 1, 0, 0.2f, 1.4f);
    line3(0, -0.2f, 1.4f, 0, -0.2f, 1);
    glEnd();
    smooth_lines_off();
    // Lighting is left on and line width back at 1, whatever they were before.
    glEnable(GL_LIGHTING);
    glPopMatrix();
    glLineWidth(1.0f);
}

void draw_ground_grid()
{
    glDisable(GL_LIGHTING);
    set_col(9);
    glLineWidth(prefs.grid_3d_line_width);
    smooth_lines_on();
    // A spacing of zero or less would never reach the far side: no lines.
    const GroundGrid grid = ground_grid(prefs.grid3d_square, prefs.grid3d_size);
    // Every line spans the whole grid, from -size/2 to size/2 in the y = 0 plane.
    const float lo = float(-prefs.grid3d_size / 2);
    const float hi = float(prefs.grid3d_size / 2);
    glBegin(GL_LINES);
    for (long long i = 0; i < grid.count; i++) {
        const double t = grid.lo + double(i) * grid.step;
        // The centre line is drawn below, wider.
        if (std::fabs(t) < grid.step * 1e-3)
            continue;
        line3(lo, 0, float(t), hi, 0, float(t));
        line3(float(t), 0, lo, float(t), 0, hi);
    }
    glEnd();
    glLineWidth(2.0f);
    glBegin(GL_LINES);
    line3(0, 0, lo, 0, 0, hi);
    line3(lo, 0, 0, hi, 0, 0);
    glEnd();
    smooth_lines_off();
    glLineWidth(1.0f);
}

void draw_centre(VorlObject *object, float scale)
{
    // A zero, negative or NaN scale would make k infinite or meaningless.
    if (!(scale > 0))
        return;
    // The cross's half-length in world units falls as the view scale grows.
    const float k = prefs.object_centre_size / scale;
    const point3_t c = object->loc;
    glBegin(GL_LINES);
    line3(c.x - k, c.y, c.z, c.x + k, c.y, c.z);
    line3(c.x, c.y - k, c.z, c.x, c.y + k, c.z);
    line3(c.x, c.y, c.z - k, c.x, c.y, c.z + k);
    glEnd();
}

void render_orth(VorlViewWin *view)
{
    init_triangulation();
    material_cache = -1;
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    const int w = viewport[2], h = viewport[3];

    // A colour-coded pick has already called draw_to_back itself before drawing this frame.
    if (!backbuffer_select)
        view->draw_to_back();
    glDisable(GL_LIGHTING);
    set_col(1);

    // Pick frames skip clearing, the background, grid, axis guide and label: only items drawn
    // through gl_load_name may reach the pick result, and the colour-coded pick clears the buffer
    // itself.
    if (!picking()) {
        view->clear();
        view->prepare_opengl_mouse();
        if (view->showeditable && view->background_image)
            display_background_image(view, view->background_image,
                                     view->background_image_xoffset,
                                     view->background_image_yoffset);
        glDisable(GL_DEPTH_TEST);
        if (view->showeditable) {
            view->draw_orth_grid();
            view->draw_axis_guide();
            if (prefs.show_window_labels)
                draw_window_label(view);
        }
    }

    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // The pick matrix has to be loaded before the view projection so that it narrows the projected
    // view to the pick rectangle.
    if (select_picking())
        do_pick_projection_matrix(viewport);
    view->opengl_set_view_projection();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    view->opengl_set_view_position();
    if (!picking())
        view->read_opengl_state();

    proj = 1;
    glEnable(GL_DEPTH_TEST);
    glDisable(GL_COLOR_MATERIAL);
    glEnable(GL_NORMALIZE);
    if (view->showeditable && !picking())
        draw_3d_cursor(view);

    const int filled = prefs.filled_orth;
    if (filled && !picking())
        render_orth_lights(view);
    else
        glDisable(GL_LIGHTING);

    // Select mode is entered after the matrices are set and before the scene, so that the hit
    // records cover only the scene's names.
    if (select_picking())
        begin_select_mode();

    view_render_common(view, filled);

    glDisable(GL_DEPTH_TEST);
    glDisable(GL_LIGHTING);
    VorlSelection *selection = currentselection;
    const int box = selection && selection->valid;
    // During manipulation the box is drawn without handles, still in the scene's projection.
    if (!picking() && manipulation && box) {
        set_col(5);
        draw_actual_bb_with_depth(view, &selection->max, &selection->min);
    }

    // Pixel-space drawing that follows also goes through the pick matrix when picking with
    // GL_SELECT.
    window_pixel_projection(w, h, viewport);

    if (!picking() && box && !manipulation && view->showeditable) {
        // The handles are drawn in the scene's projection, which window_pixel_projection has just
        // replaced.
        view->opengl_set_projection_and_position();
        glLineWidth(prefs.bb_line_width);
        set_col(6);
        draw_bb_and_handles_with_depth(view, &selection->max, &selection->min);
        glLineWidth(1.0f);
    }
}

void render_3d_main(VorlViewWin *view)
{
    proj = 0;
    material_cache = -1;
    // Each pass of an antialiased frame sets up its lights afresh.
    render_clear_lights();

    const int filled = prefs.view3dmode == 0;
    VorlCamera *camera = view->get_camera();
    const int walk = camera && camera->is_walk_vehicle();
    if (walk)
        glDisable(GL_NORMALIZE);
    else
        glEnable(GL_NORMALIZE);

    // For a walk camera the headlight is set up after the view position instead, in the
    // transformed modelview.
    if (!picking() && !walk)
        render_headlight(view);
    view->opengl_set_view_position();
    if (!picking()) {
        if (walk)
            render_headlight(view);
        render_lights();
        view->read_opengl_state();
    }
    if (select_picking())
        begin_select_mode();

    view_render_common(view, filled);
    // Nothing drawn after the scene (boxes, axis, grid, cursor) takes part in a pick.
    if (picking())
        return;

    if (!view->showeditable)
        return;
    VorlSelection *selection = currentselection;
    const int box = selection && selection->valid;
    if (!manipulation && box) {
        set_col(5);
        draw_bb_and_handles_with_depth(view, &selection->max, &selection->min);
        // Lighting is turned back on after the handles.
        glEnable(GL_LIGHTING);
    }
    if (manipulation && box) {
        glDisable(GL_LIGHTING);
        set_col(5);
        draw_actual_bb_with_depth(view, &selection->max, &selection->min);
    }
    if (prefs.show_axis)
        draw_axis();
    if (prefs.grid3d_show)
        draw_ground_grid();
    draw_3d_cursor(view);
}
