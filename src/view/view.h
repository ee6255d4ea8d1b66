// view.h: drawing windows, views and the renderer (picking: view/picking.h).
//
// One section per source file (or group of files). GL and GLU are the only
// platform headers included here; Tk and Togl types are declared opaque so
// that X11's macros stay out of every file that includes this one.
#pragma once

#include "model/camera.h"
#include "model/entity.h"
#include "model/joint.h"
#include "model/notify.h"
#include "model/object_class.h"
#include "model/texture.h"
#include "model/vertex.h"
#include "shell/program.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <string>

struct Togl;
typedef struct Tk_Window_ *Tk_Window;
typedef union _XEvent XEvent;
typedef struct Tcl_TimerToken_ *Tcl_TimerToken;

class VorlViewWin;
class ClientPrimitives;

// ===========================================================================
// frame_memory.cpp: what a software GL keeps of a frame's primitives
// ===========================================================================

// glDrawElements of count GL_UNSIGNED_INT indices from the bound index
// buffer, from index first on; where the GL would bin them all before
// drawing any, in flushed parts of whole primitives.
void draw_elements_in_parts(GLenum mode, GLsizei count, size_t first);
// glDrawElements of GL_LINES a b, b c, c a for each triangle of the count
// indices from indices + first on (whole triangles), in parts the same way
// as their own index array would be; the indices of each part are made as
// it is drawn, from memory, the bound index buffer left as it is.
void draw_triangle_edges_in_parts(const uint32_t *indices, GLsizei count, size_t first);
// glDrawArrays of count vertices from first on, in parts the same way.
void draw_arrays_in_parts(GLenum mode, GLsizei count, size_t first);
// Whether a draw of count indices goes in parts.
bool drawn_in_parts(size_t count);
// After a frame is shown in the current context: gives back what the GL
// keeps of it until the context's next frame.
void release_frame_memory();

// ===========================================================================
// window.cpp, togl_binding.cpp, bitmap_font.cpp: drawing windows over Togl
// ===========================================================================

// The base of every OpenGL drawing window: attached to a Togl widget the
// scripts made (its client data), it receives the widget's display, reshape
// and destroy callbacks and the Tk pointer events of its window, and draws
// in window pixels. Entity class "window".
class VorlWin : public VorlGlobalEntity {
public:
    Togl *togl = nullptr;        // NULL for an unbound window (tests) or once the widget died
    Tk_Window tkwin = nullptr;
    char *name = nullptr;        // myalloc copy of the Tk path
    GLuint font_base = 0;        // first display list of the bitmap font
    int font_loaded = 0;
    int window_width = 0;        // last size the widget reported
    int window_height = 0;
    // Frames swapped to the screen so far: XOR shapes shown over an older
    // frame are gone.
    unsigned long frames_swapped = 0;
    // A repaint was asked for and is not drawn yet (redraw_queue.cpp).
    int redraw_pending = 0;
    // The frame being drawn holds a large mesh drawn in parts: what the GL
    // binned of it is given back once it is shown (frame_memory.cpp).
    bool release_after_swap = false;
    // The X server has shown the window since it was last mapped: a frame
    // drawn before would not be seen, and the Expose that shows it asks for
    // one anyway.
    int exposed = 0;

    // The window whose context was made current last (none after a window
    // is constructed or the current one is destroyed).
    static VorlWin *current;

    // Whether a window can be bound to the path: a Tk window that is a
    // Togl widget. Prints the documented failure line and answers 0
    // otherwise (the caller then makes no window; the program goes on),
    // the line's text also left in refusal when given.
    static int can_bind(const char *tk_path, std::string *refusal = nullptr);
    // Binds to the Togl widget of tk_path, which can_bind accepted.
    explicit VorlWin(const char *tk_path);
    // Removes the event handlers and callbacks, clears every global that
    // names the window.
    ~VorlWin() override;
    VorlWin(const VorlWin &) = delete;
    VorlWin &operator=(const VorlWin &) = delete;

    static VorlWin *get_current() { return current; }
    int is_mapped() const;
    // A widget's window not shown yet: frames wait for its first Expose.
    bool awaiting_exposure() const { return togl && !exposed; }
    // The widget's present size (0 x 0 for an unbound window).
    void get_size(int *width, int *height) const;
    void xor_mode(int on);
    void xor_mode_stipple(int on);
    // The XOR feedback shape of count vertices drawn as primitive through
    // the window's present GL matrices and colour (stippled: dashed). A
    // shape is not drawn into the front buffer, which reads back black on
    // Mesa's software renderer: the window keeps its shown shapes and, at
    // idle time, shows them XORed over a saved copy of its scene (one swap).
    // The same shape again takes it away; a new frame (swap_buffers) takes
    // them all, as a redraw replaces marks drawn in XOR. Nothing for an
    // unbound window.
    void xor_vertices(GLenum primitive, const point3_t *vertices, int count, int stippled);
    // The widget reports its new size (Togl's reshape): cached, handed to
    // event_resize_window, and the GL made to draw the next frame at it.
    void widget_resized(int width, int height);
    // The widget was destroyed under the window: it is skipped from now on.
    void widget_destroyed();
    // Shows the Tk cursor of that name (fetched once per window), or the
    // window's default cursor for NULL.
    void set_named_cursor(const char *cursor_name);
    // Draws the repaint asked for and not drawn yet into the back buffer,
    // not shown: the caller reads it, then shows it with swap_buffers.
    // Results: 1 when there was one (it is no longer pending), else 0.
    int draw_pending_redraw();
    // Draws and shows the pending repaint now, if there is one: whatever
    // reads or draws over the window's picture sees the one asked for.
    // Results: 1 when it drew.
    int flush_redraw();

    virtual void set_current();
    virtual void swap_buffers();
    virtual void set_cursor(int code);
    virtual void draw_to_front();
    virtual void draw_to_back();
    virtual void overlay_begin() {}
    virtual void overlay_end() {}
    virtual void redraw_noswap();
    virtual void prepare_opengl_mouse();
    virtual void request_redraw();
    virtual void draw_line_width(int x1, int y1, int x2, int y2, int width);
    virtual void draw_line(int x1, int y1, int x2, int y2);
    virtual void draw_rect(int x, int y, int w, int h);
    virtual void rect_stipple(int x, int y, int w, int h);
    virtual void fill_rect(int x, int y, int w, int h);
    virtual void draw_point(int x, int y);
    virtual void xor_fill_rect(int x, int y, int w, int h);
    virtual void xor_line(int x1, int y1, int x2, int y2);
    virtual void xor_line_stipple(int x1, int y1, int x2, int y2);
    virtual void xor_rect(int x, int y, int w, int h);
    virtual void xor_rect_stipple(int x, int y, int w, int h);
    virtual void xor_ellipse(int cx, int cy, int rx, int ry);
    virtual void xor_ellipse_stipple(int cx, int cy, int rx, int ry);
    virtual void draw_ellipse(float cx, float cy, float rx, float ry, int n);
    virtual void draw_text(int x, int y, const char *text);
    virtual void draw_text(float x, float y, float z, const char *text);
    virtual void event_enter_window() {}
    virtual void event_leave_window() {}
    virtual void event_timer() {}
    virtual void event_mouse_down(XEvent *event) {}
    virtual void event_mouse_move(XEvent *event) {}
    virtual void event_mouse_up(XEvent *event) {}
    virtual void event_redisplay() {}
    virtual void event_resize_window(int width, int height) {}
    virtual void copy_to_clipboard();
    virtual void copy_section_to_clipboard(int x, int y, int w, int h);

protected:
    // A window bound to no widget: every Togl and Tk call is skipped. For
    // windows drawn offscreen and for tests (a recording subclass).
    VorlWin();

private:
    struct Binding;              // Tk handlers and cursor cache (togl_binding.cpp)
    Binding *binding = nullptr;
    struct XorOverlay;           // shown XOR shapes and saved scene (xor_overlay.cpp)
    XorOverlay *xor_overlay = nullptr;

    // Togl_SwapBuffers and glFlush, the shown XOR shapes kept.
    void swap_now();
    // Shows the XOR shapes over the scene now (idle callback of xor_vertices).
    void xor_present();
    static void xor_present_when_idle(void *window);
    // Drops the shown shapes and the saved scene: a new frame replaced them.
    void xor_forget();
    // Frees the overlay (the window or its widget goes).
    void xor_release();
};

// Prints a window's or a view's refusal line on standard output and, when
// refusal is given, leaves its text (without the line end) there.
// Results: 0, so that the caller's refusal is one statement.
int refuse_window(std::string *refusal, const char *format, ...)
    __attribute__((format(printf, 2, 3)));

// Builds and registers the "window" class descriptor; called by
// init_classes.
VorlClass *init_and_register_class_window();

extern "C" {
void vorl_win_render_noswap(VorlWin *win);
}

// Makes an interpreter with Tk ready for views: loads Togl into it (a
// script's "package require Togl" then finds that one) and registers the
// Tcl commands the Togl widgets call back (display, reshape, destroy).
// Results: Togl_Init's code (TCL_OK, or TCL_ERROR with the reason as the
// interpreter's result); the callbacks are registered either way.
int vorl_views_init_tcl(Tcl_Interp *tcl);

// The bitmap font layer over glXUseXFont: display lists for the 256
// character codes of the core X font "fixed" in the context current now.
// Results: the first list, 0 when the font or the lists cannot be had.
GLuint bitmap_font_load(Togl *togl);

// ===========================================================================
// view_window.cpp, view_list.cpp, redraw_queue.cpp, view_commands.cpp, background_image.cpp:
// view windows, the view list and redraw
// ===========================================================================

// One modelling window: a projection (0 front, 1 left, 2 top, 3 back,
// 4 right, 5 bottom, 6 perspective), zoom and pan, a camera, a background
// image and walk rates. Entity class "view".
class VorlViewWin : public VorlWin {
public:
    float scale = 100.0f;        // pixels per model unit (orthographic)
    int centre_x = 0, centre_y = 0;
    float origin[3] = {0, 0, 0}; // pixel offset of the world origin per axis
    int projection = 0;
    VorlImage *background_image = nullptr;
    int background_image_xoffset = 0;
    int background_image_yoffset = 0;
    float background_image_scale = 1.0f;
    VorlCamera *camera = nullptr; // owned
    int showeditable = 1;
    int antialias = 0;
    int viewingonly = 0;
    float moverate = 0, turnrate = 0, uprate = 0, siderate = 0, tiltrate = 0;
    GLint viewport[4] = {0, 0, 0, 0};
    GLdouble modelview_matrix[16] = {};
    GLdouble projection_matrix[16] = {};
    Tcl_TimerToken timer = nullptr;
    // A tick that moved the camera arms the next one once the views have
    // drawn, not at once: a frame slower than the tick would otherwise find
    // the next tick always due, and a script's `update` would never end.
    bool timer_after_draw = false;
    int id = 0;

    // Appends the view to view_list, makes its camera, rebuilds every
    // texture in its context.
    VorlViewWin(const char *tk_path, int id, int projection);
    ~VorlViewWin() override;

    // --- view_window.cpp (window binding, events, walk timer) ---
    int get_id() const { return id; }
    VorlCamera *get_camera() const { return camera; }
    int is_3d() const { return projection == 6; }
    int is_2d() const { return projection != 6; }
    int is_viewingonly() const { return viewingonly; }
    int is_antialiased() const { return antialias; }
    void set_antialias(int on) { antialias = on; }
    int timer_is_on() const { return timer != nullptr || timer_after_draw; }
    void timer_on();
    void timer_off();
    void set_camera_fov(int degrees);
    int get_camera_fov() const;
    void set_camera_walk(int walk);
    void set_projection(int code);
    void set_background_image(VorlImage *image);
    void clear_background_image();
    // redraw_noswap, then swap_buffers unless picking with GL_SELECT (a
    // shown frame is the repaint asked for: none is pending after it).
    void redraw();
    // Asks for one repaint when Tk is next idle: requests made before then
    // are drawn as one frame (redraw_queue.cpp).
    void request_redraw() override;
    // Rejects a projection outside 0-6 and a background image that is no
    // live "image" entity.
    int set_value_check(VorlResource *resource, void *value) override;

    void redraw_noswap() override;
    void event_enter_window() override;
    void event_leave_window() override;
    void event_timer() override;
    void event_mouse_down(XEvent *event) override;
    void event_mouse_move(XEvent *event) override;
    void event_mouse_up(XEvent *event) override;
    void event_redisplay() override;
    void event_resize_window(int width, int height) override;

    // --- view_projection.cpp ---
    void opengl_set_view_projection();
    void opengl_set_view_position();
    void opengl_set_projection_and_position();
    void read_opengl_state();
    void opengl_get_viewport_size(int *w, int *h);
    void clear();

    // --- view_mapping.cpp (window pixels, y down) ---
    void point2xy(const point3_t *p, int *x, int *y) const;
    int xy2point(int x, int y, point3_t *p);
    void world_to_mouse(const point3_t *p, int *x, int *y) const;
    void pixels_to_world(const point3_t *p, float n, float *horizontal, float *vertical) const;
    int distance_to_pixels(float d) const;
    float pixels_to_distance(int n) const;

    // --- view_navigation.cpp ---
    void scale_view_nr(float f);
    void scale_view(float f);
    void scale_view2_nr(float f);
    void scale_view2(float f);
    // One zoom step of the zoomview command by factor, in or out: the
    // camera's scale in the perspective view (a walk camera keeps it),
    // scale_view_nr or scale_view2_nr otherwise. A step that would leave the
    // scale at 0 or infinity is not taken.
    void zoom_step(float factor, int in);
    void move_view(float dx, float dy);
    void goto_point(const point3_t *p);
    void goto_selected();
    void reset();
    void fit_all();
    void fit_selected();

    // --- mouse.cpp: the pointer in the view (window pixels; the times are
    // not used) ---
    void handle_mouse_down(int x, int y, int button, int state, int time);
    void handle_mouse_move(int x, int y, int time);
    void handle_mouse_up(int x, int y, int button, int time);

    // --- grid.cpp ---
    int draw_orth_snapgrid();
    int draw_orth_grid();
    void draw_axis_guide();

protected:
    // An unbound view (tests): in the list like any other, never drawn.
    VorlViewWin(int id, int projection, int width, int height);

private:
    // Shared by both constructors: defaults, list, camera.
    void attach(int id, int projection);
    int draw_grid_lines(double spacing, int width);
};

VorlClass *init_and_register_class_view();

// The views in creation order (items are VorlViewWin*) and their count.
extern listitem *view_list;
extern int num_views;
// The view the pointer is in, or none.
extern VorlViewWin *current_view;

// Makes a view on the Togl widget of tk_path; NULL (after the printed
// line, whose text is left in refusal when given) when the projection is
// not 0 to 6 or the path is no Togl widget or already a view.
VorlViewWin *make_tcl_window(const char *tk_path, int id, int projection,
                             std::string *refusal = nullptr);
void win_set_mode_cursor(VorlViewWin *view, int kind);
// The first view whose window has that Tk path, or NULL.
VorlViewWin *view_of_tk_path(const char *tk_path);
void copy_3d_win_to_clipboard();

// Redraws all (every view), 3D, orth, at idle time; each does nothing while
// the preference allow_redraws is 0. redraw_all is the same as
// request_redraw_all: a view asked several times draws once.
void request_redraw_all();
void redraw_3d();
void redraw_orth();
// The view at once, the others at idle time.
void redraw_all_priority(VorlViewWin *view);
// Every view at once (nothing while allow_redraws is 0): for the drag
// previews, whose state lasts only for the call.
void redraw_all_now();
// Draws every view that has a repaint pending, in list order: what Tk's
// idle time does (redraw_queue.cpp).
void redraw_pending_views();

extern "C" {
void redraw_all(void);
// vorl view_openglify: make_tcl_window; a window that cannot be a view
// fails the sub-command in Tcl with the printed line's text.
void vorl_view_openglify(const char *tk_path, int id, int projection);
void vorl_view_destroy(int id);
VorlViewWin *vorl_views_get_current(void);
VorlViewWin *vorl_winid_to_view(int id);
listitem *vorl_views_get_list(void);
int vorl_get_num_views(void);
VorlViewWin *vorl_views_get_3d(void);
int vorl_views_tkname_to_viewid(const char *name);
int vorl_views_get_new_id(void);
int vorl_view_get_projection(VorlViewWin *view);
void vorl_view_get_size(VorlViewWin *view, int *width, int *height);
void vorl_view_redraw(VorlViewWin *view);
void vorl_view_prepare_for_2d_drawing(VorlViewWin *view);
int vorl_view_distance_to_pixels(VorlViewWin *view, float d);
float vorl_view_pixels_to_distance(VorlViewWin *view, int n);
void vorl_view_fit_selected(int id);
}

// The view rows of the vorl command and the scene-wide view actions. A view
// id that names no view prints "<handler> - invalid viewid <id>" and the
// answer stays empty.
int command_get_num_views();
// vorl view_set_projection viewid projection (0-6; no redraw)
int command_view_set_projection(int id, int projection);
// vorl viewid_to_entity viewid: the view's handle
int command_viewid_to_entity(int id);
int command_view_get_projection(int id);
// vorl view_get_camera viewid: the camera's handle
int command_view_get_camera(int id);
int command_view_get_camera_fov(int id);
// vorl view_camera_set_fov viewid fov: sets it and redraws the view; a
// field of view outside (0, 180) degrees is refused on the status line.
int command_view_set_camera_fov(int id, int fov);
// vorl view_camera_is_walk viewid: 1 walk mode, 0 spin mode
int command_view_get_walk(int id);
int command_view_set_walk(int id, int walk);
int command_view_redraw(int id);
// vorl view_copy_to_clipboard viewid: redraws it; nothing can be copied on
// this platform, which the status line says.
int command_view_copy_to_clipboard(int id);
int command_view_reset(int id);
// vorl view_set_aa viewid onoff: sets antialiasing and redraws
int command_vorl_view_set_aa(int id, int on);
int command_view_goto_selected(int id);
int command_view_fit_selected(int id);
int command_view_fit_all(int id);
// vorl views_get_new_id: the smallest id no view uses
int command_views_get_new_id();
// vorl view_window_name_to_viewid path: the view id of the widget, -1 none
int command_view_window_name_to_viewid(const char *tk_path);
void fit_all_views();
// Every view frames the selection (the hook of fit_selected_all).
void fit_views_to_selection();
void goto_selected_all();
void reset_views();
// vorl zoomview viewid direction: |direction| zoom steps of the preference
// zoom_accelerated_factor (in for > 0), then a repaint request; a walk
// camera is not zoomed.
void zoomview(int id, int direction);
// vorl load_background_image filename windownum: on every view for -1,
// else the view of that id, then redraw_all. Side effects: the dialog
// "Failed to load '%s' as a background image" when no loader reads it.
int command_load_background_image(const char *filename, int windownum);
// vorl file_select_background_image windownum: asks for a picture for the
// view's background.
int command_file_select_background_image(int windownum);
// vorl view_clear_background_image windownum (-1 every view); redraw_all.
void command_view_clear_background_image(int windownum);
// vorl remap_textures viewid: the selected whole surfaces get planar
// texture coordinates for the view's projection as the undo step "remap
// texture coords"; redraw_all in every case.
void remap_textures(int window);

// ===========================================================================
// view_projection.cpp: the perspective frame and its antialiasing
// ===========================================================================

// Draws the perspective frame of the view (clear, label, lights, scene).
void render_3d(VorlViewWin *view);
void accFrustum(GLdouble left, GLdouble right, GLdouble bottom, GLdouble top, GLdouble znear,
                GLdouble zfar, GLdouble pixdx, GLdouble pixdy, GLdouble eyedx, GLdouble eyedy,
                GLdouble focus);
void accPerspective(GLdouble fovy, GLdouble aspect, GLdouble znear, GLdouble zfar,
                    GLdouble pixdx, GLdouble pixdy, GLdouble eyedx, GLdouble eyedy,
                    GLdouble focus);
// The model point under window point (x, y, depth) of the view (window y
// counted upwards), through the view's projection and position, which it
// sets up in its context (the GL matrices are left so). Results: 1, or 0
// when the view has no widget or the matrices cannot be inverted (out
// unchanged).
int mouse_to_world(VorlViewWin *view, const point3_t *window_point, point3_t *out);
// Where the pick ray through pixel (x, y) meets the plane n.X + d = 0, n the
// depth axis of projection code plane (z for 0 and 3, x for 1 and 4, y
// otherwise). Results: 1 on a hit (with d != 0 only at or beyond the ray
// point at depth 0.9); 0 when the ray runs parallel to the plane (out = the
// far ray point) or there is no ray. ray, when not NULL, receives the ray's
// unit direction (zero without a ray).
int find_mouse_to_plane_intersection_point(VorlViewWin *view, int x, int y, int plane, float d,
                                           point3_t *out, point3_t *ray = nullptr);
// The same against the plane normal.X + d = 0 of any normal (unit length
// or not: the hit is where normal.X = -d).
int find_mouse_to_plane_intersection_point_plane(VorlViewWin *view, int x, int y,
                                                 const point3_t *normal, float d, point3_t *out,
                                                 point3_t *ray = nullptr);
// The unit direction of the pick ray through pixel (x, y). Results: 1; 0
// when there is no ray (out = 0, 0, 0).
int mouse_to_axis_vector(VorlViewWin *view, int x, int y, point3_t *out);
// The model point under pixel (x, y) of the perspective view on the axis
// plane through the origin that faces the ray most (x = 0, then z = 0,
// else y = 0). Results: the plane's projection code 1, 0 or 2; 6 when no
// ray can be had (no widget, degenerate matrices) and p is set to 0, 0, 0.
int mouse_to_3d(VorlViewWin *view, int x, int y, point3_t *p);

// ===========================================================================
// overlays.cpp: 3D cursor, crosses and XOR lines over the views
// ===========================================================================

extern int cursorsize; // 12

void draw_3d_cursor(VorlViewWin *view);
void draw_vert_line(Vertex *a, Vertex *b, VorlViewWin *view, int unused);
void draw_cross(VorlViewWin *view, const point3_t *p, int a);
extern "C" {
void xor_3dline(point3_t *p, point3_t *q);
void xor_3dline_stipple(point3_t *p, point3_t *q);
void xor_cross_all(point3_t *p, int a);
void xor_cursor_all(void);
}

// ===========================================================================
// gl_state.cpp, gl_textures.cpp, gl_pixels.cpp: OpenGL set-up, textures,
// colours
// ===========================================================================

extern int old_opengl;
extern int tex_obj_EXT;
extern int opengl_texture_mag_filter;
extern int opengl_texture_min_filter;
extern int stacksize;
extern GLubyte p50[128];
extern int renderlights;

// The render hooks (render_object_t and the setters: vorl_plugin.h).
extern vorl_render_object_func render_callback;
extern vorl_render_pass_func pre_render_callback;
extern vorl_render_pass_func post_render_callback;

// Probes the GL of the current context; with none current (NULL strings)
// it marks the probe as pending and the first view probes again.
void init_view3d();
// 1 while init_view3d has not yet seen a current context (the first view
// made then calls init_view3d again), else 0.
int view3d_probe_pending();
int QueryExtension(const char *name);
// The pure rules behind the probe (headless tests).
int extension_in_list(const char *extensions, const char *name);
int gl_version_is_1_0(const char *version);

void texture_build(VorlImage *image);
// Build every registered image in the current GL context. Results: -1.
int texture_rebuild_all();
int texture_rebuild_all_textures_for_current_context();
// Builds the image in every view's context (nothing while there are none):
// the hook of notify_texture_added.
void texture_build_for_all_windows(VorlImage *image);
int texture_gen_index();
void bind_texture(VorlImage *image);
void bind_texture_id(int id);
int is_power_of_2(int n);
// The pixel format of an image of depth bytes per pixel: 1 luminance,
// 2 luminance and alpha, 3 RGB, 4 (and more) RGBA.
GLenum gl_format_for_depth(int depth);

void set_col(int i);
void set_col_alpha(int i, int alpha);
void set_col_lit(int i);
void set_col_lit_alpha(int i, float transparency);
void rgb_col_set(float r, float g, float b);
void gl_col_long(int rgb);
void col_set_simple(int index);
// The 24-bit value of display colour i (0..15); 0 for another number.
int display_colour(int i);

void anti_alias_lines_on();
void anti_alias_lines_off();
void set_lighting(int on);
void gl_set_lighting(int on);
void opengl_push_matrix();
void opengl_pop_matrix();
void opengl_rotate_to_projection(int p);
void gl_add_vertex(const point3_t *point, float dx, float dy, float dz);
void gl_flush();
long get_time();

void print_attrib(const char *label);
void print_bin(unsigned value, int bits);
void pgl(const char *label);

extern "C" {
void cache_material(void);
// A new myalloc buffer (freed with myfree) of the window's pixels, 3 bytes
// each, bottom row first, read from the back buffer of a double-buffered
// context (read before swapping). Results: NULL for an empty window, or
// after "malloc failed get_pixels" when the buffer cannot be had.
unsigned char *vorl_win_get_pixels(VorlWin *win, int *width, int *height);
// As vorl_win_get_pixels for the w x h pixels at (x, y), y from the top.
unsigned char *vorl_win_get_pixels_section(VorlWin *win, int x, int y, int w, int h);
}

// ===========================================================================
// render_frame.cpp, render_passes.cpp: the scene renderer
// ===========================================================================

extern int proj;              // 1 orthographic frame, 0 perspective
extern int render_mode;       // GL_RENDER, or GL_SELECT while picking
extern int backbuffer_select; // 1 while colour-coded picking draws
extern GLUtesselator *triob;

void render_orth(VorlViewWin *view);
void render_3d_main(VorlViewWin *view);
void view_render_common(VorlViewWin *view, int filled);
void init_triangulation();
void draw_window_label(VorlViewWin *view);
void display_background_image(VorlViewWin *view, VorlImage *image, int xoffset, int yoffset);
void draw_axis();
void draw_ground_grid();
void draw_centre(VorlObject *object, float scale);
// The palette index last sent to GL as material (-1 none).
extern int material_cache;

// ===========================================================================
// object_drawing.cpp: one object and its surfaces
// ===========================================================================

// The point at which a vertex is drawn (animated, or dragged by its offset).
point3_t vertex_display_position(const Vertex *vertex);
int window_preview_subdivided_objects(VorlViewWin *view);
// The subdivided copy drawn in the view instead of the object, or NULL.
VorlObject *previewed_subdivision(VorlObject *object, VorlViewWin *view);
void render_object_or_subdivision(VorlObject *object, int selected, VorlViewWin *view,
                                  int filled);
void render_locked_object(VorlViewWin *view, VorlObject *object);
void render_object_surfaces(VorlObject *object, int selected, VorlViewWin *view, int filled,
                            int proxy);
void render_surface(Surface *surface, int textured, int selected, int proxy);
void render_object_wireframe(VorlViewWin *view, int cull, int material_colours,
                             VorlObject *object, int lines_only);
void render_object_outline(VorlViewWin *view, VorlObject *object, int selected, int cull);
// The colour of an object's outline: the selection colour, else the edge
// colour blended at prefs.edge_alpha (blending left on for the caller to end).
void outline_colour(int selected);
void render_selectable_surfaces(VorlViewWin *view, VorlObject *object, int selected, int a,
                                int b);
void render_object_vertices_all(VorlObject *object, int selected, VorlViewWin *view);
int surface_render_triangulated(Surface *surface, int normals, int texcoords);
// The surface's triangles given to into rather than to glBegin: 0 where
// they could not be made.
int surface_triangles_into(Surface *surface, ClientPrimitives &into);
int render_triangulated(Surface *surface, int normals, int texcoords);
void GLAPIENTRY tess_begin_callback(GLenum mode);
void GLAPIENTRY tess_vertex_callback(void *corner);
void GLAPIENTRY tess_end_callback();
void GLAPIENTRY tess_error_callback(GLenum error);

// ===========================================================================
// lights.cpp: GL lights and light markers
// ===========================================================================

void render_clear_lights();
void render_headlight(VorlViewWin *view);
void render_orth_lights(VorlViewWin *view);
void render_scene_light(VorlLightObject *light);
void render_lights();
void render_lights_3d();
void do_light(int on);
void draw_light_marker(VorlViewWin *view, VorlLightObject *light, int selected, int no_colour);
void draw_light_marker_plane(VorlViewWin *view, float rx, float ry);
// The orthographic headlight's position for a projection code (headless).
void orth_headlight_position(int projection, GLfloat position[4]);

// ===========================================================================
// bbox_handles.cpp: the selection box and its handles
// ===========================================================================

void draw_actual_bb(VorlViewWin *view, const point3_t *max, const point3_t *min);
void draw_actual_bb_with_depth(VorlViewWin *view, const point3_t *max, const point3_t *min);
void draw_bb_and_handles(VorlViewWin *view, const point3_t *max, const point3_t *min);
void draw_bb_and_handles_with_depth(VorlViewWin *view, const point3_t *max,
                                    const point3_t *min);
void draw_bb_handles(VorlViewWin *view, int which, const point3_t *max, const point3_t *min);
void draw_proj_handle(int projection, int name, const point3_t *centre, float du, float dv,
                      float su, float sv);
void draw_bb_sides_for_selection(VorlViewWin *view, const point3_t *max, const point3_t *min);
void opengl_draw_cones(VorlViewWin *view, const point3_t *max, const point3_t *min);
void opengl_draw_cone(float size);
void bb_add_spacing(VorlViewWin *view, const point3_t *max, const point3_t *min,
                    point3_t *out_max, point3_t *out_min);
// The pick name of the resize handle of a projection's set (0-5) at the
// ends h_end and v_end of the model axes the view shows horizontally and
// vertically (-1 the minimum, 0 the middle, 1 the maximum). Results: 5, 6,
// 9, 10, 17, 18, 20 or 24; 0 for both middles or another projection.
int bb_handle_name(int projection, int h_end, int v_end);

// ===========================================================================
// drag_preview.cpp: the drag preview
// ===========================================================================

extern int manipulation;
extern int draw_moving;
extern point3_t *draw_move_amount;
extern int draw_resizing;
extern point3_t *draw_resizing_oldcentre;
extern point3_t *draw_resizing_newcentre;
extern point3_t *draw_resizing_scale;
extern int draw_rotating;
extern point3_t *draw_rotating_about;
extern float draw_rotating_degs;
extern point3_t draw_rotating_axis;
extern int old3dmode, old3dtexturemode, oldorthmode;

void push_interactive();
void pop_interactive();
void redraw_with_move(VorlViewWin *view, point3_t *amount, point3_t *unused);
void redraw_with_rotate(int unused, point3_t *about, float degrees, point3_t *axis);
void redraw_with_scale(VorlViewWin *view, point3_t *old_a, point3_t *old_b, point3_t *new_a,
                       point3_t *new_b);
void set_vertex_resize_offset_recurse(VorlObject *object);
void set_vertex_zero_offset_recurse(VorlObject *object);
// Applies the drag transform of the active preview to the current matrix
// (the caller pushed it).
void apply_drag_transform();

// joint_drawing.cpp: draws the joint with GL in the current context: a
// point at its position (joint_position), yellow without a parent joint;
// with one, a line and points from the parent's position, magenta
// (selected: the selected vertex colour). Leaves the colour white.
void draw_joint(VorlJoint *joint, int selected);

// ===========================================================================
// qualifier.cpp: keyboard qualifiers of an X event
// ===========================================================================

// Tests of an X event state word. Results: 1 when Shift (bit 0) / Control
// (bit 2) / Alt (bit 3, or bit 17, Tk's ALT_MASK) is held, else 0.
int qualifier_shift(unsigned int state);
int qualifier_control(unsigned int state);
int qualifier_alt(unsigned int state);

// view_list.cpp: what the views do with the lower layers' notices
// (model/notify.h): redraw every view, forget an object everywhere, free its
// buffers, upload a texture to every view, end a drawing in progress, frame
// the selection, the first 3D view's camera, register the window and view
// classes.
const ViewHooks *view_list_hooks();

// view_commands.cpp
// calc_texture_coors for the projection of view window (a view id) on the
// object and its descendants. Results: 0, with "object_calc_texture_coors -
// invalid viewid <id>" printed, when no view has that id.
int object_calc_texture_coors(VorlObject *object, int window);

// rubber_band.cpp: selection by a box seen in an orthographic view
// Prepends to *objects each selectable (visible, unlocked) object of the
// tree with a vertex strictly inside the box on the two axes of the view
// (point_inside_box2), and each selectable light whose loc is; in vertex
// mode also every vertex inside to *vertices. Nothing for a view that is not
// orthographic, or no view.
void find_points_inside(VorlObject *object, point3_t *max, point3_t *min, VorlViewWin *view,
                        listitem **vertices, listitem **objects);
// Selects the vertices inside the box with corners a and b seen in the view:
// without add or remove the selection is cleared first; in vertex mode the
// vertices found are selected, or deselected with remove (announced as
// those list calls do); other modes select nothing. Not undoable. Side
// effects: the box is recomputed and the view redrawn.
void select_all_inside(point3_t *a, point3_t *b, VorlViewWin *view, int add, int remove);
