// uv_edit.h: the texture-coordinate editor's window: a drawing window over a
// Togl widget the scripts made, painting the edited surfaces' u, v over the
// texture, picking with GL_SELECT and editing with the mouse.
#pragma once

#include "uv/uv_edit_model.h"
#include "uv/uv_mouse.h"
#include "view/view.h"

#include <vector>

class UVEdit : public VorlWin, public UVEditModel {
public:
    // Binds to the Togl widget of tk_path (init_uv_editor checked it) and
    // takes its first picture from the selection.
    explicit UVEdit(const char *tk_path);
    // Stops following the widget; the window's destructor detaches its
    // handlers, client data and callbacks.
    ~UVEdit() override;

    // ---- uv_edit_draw.cpp: the picture ----
    void redraw_noswap() override;
    // redraw_noswap, a swap, the report.
    void redisplay() override;
    // GL state for window pixels, y down; restricted to the pick region when
    // picking.
    void prepare_opengl_mouse(int picking);
    void prepare_opengl_mouse() override;
    void draw_texture(int show);
    void render_surfaces(int names);
    void render_surfacelist(const std::vector<Surface *> &surfaces, int names, int filled);
    void render_surfacelist_svs(const std::vector<Surface *> &surfaces, int names);
    void render_svlist(const std::vector<svertex_t *> &corners);
    // The box shifted by (dx, dy) pixels, with margin and handles or plain.
    void draw_bb(int dx, int dy, int handles);
    void draw_sized_bb(int dx, int dy, int handle);
    void draw_rotated_bb(float degrees);
    // The box's window rectangle (no margin), in pixels.
    UVRect box_window_rect() const;
    UVBoxPixels box_pixels() const;

    // ---- uv_edit_pick.cpp ----
    // Picks in the window rectangle between the two points and changes the
    // selection: replaced, added to or removed from.
    void select(int x1, int y1, int x2, int y2, int add, int remove);

    // ---- uv_edit_mouse.cpp: the pointer (the window's event operations) ----
    void event_mouse_down(XEvent *event) override;
    void event_mouse_move(XEvent *event) override;
    void event_mouse_up(XEvent *event) override;
    void mousepress(int x, int y, int button, unsigned state);
    void mousemoving(int x, int y);
    void mouserelease(int x, int y);
    int mouse_in_bb(int x, int y) const;
    int is_in_handle(int x, int y, int *code) const;

    // ---- uv_edit.cpp: the widget's callbacks ----
    void event_redisplay() override;
    void event_resize_window(int width, int height) override;
    void texture_loaded(VorlImage *image) override;

private:
    // The corners named by the last corner-mode pick pass, in draw order.
    std::vector<svertex_t *> pick_corners;
    // Repaints the editor without swapping, for a preview drawn over it.
    void preview_begin();
    void preview_end();
    // The widget's destruction, seen by the editor's own structure handler:
    // the editor goes at idle time.
    static void on_structure(void *editor, XEvent *event);
    static void delete_when_idle(void *editor);
    int delete_pending = 0;
};

// vorl inituv path: a new editor on the Togl widget of path, replacing the
// current one. A path that names no Togl widget is refused with the
// window layer's printed line; nothing is made and the current editor stays.
void init_uv_editor(const char *tk_path);
