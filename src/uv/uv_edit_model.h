// uv_edit_model.h: the texture-coordinate editor's state and every operation on it that needs
// no GL context: transforms, selection box, coordinate edits, reports and the undo record.
//
// The window (UVEdit) derives from this class and from VorlWin; it overrides
// redisplay() and texture_loaded() to draw. Everything here runs headless.
#pragma once

#include "model/gesture_hold.h"
#include "model/object_class.h"
#include "model/texture.h"
#include "modelling/modify_geometry.h"
#include "shell/scene_commands.h"
#include "shell/selection.h"
#include "shell/transform.h"

#include <cstdlib>
#include <vector>

// No mouse drag in progress; the window defines the other drag modes.
constexpr int uv_drag_none = 0;

class UVEditModel {
public:
    // Fields take their starting values; the editor becomes current_uveditor,
    // its selection callback is registered and the uv_* sub-commands are added
    // (once per process). The caller runs vorl_selection_changed() once the
    // editor is ready to draw.
    UVEditModel();
    // Clears current_uveditor (and removes the selection callback) when this
    // editor is the current one.
    virtual ~UVEditModel();
    UVEditModel(const UVEditModel &) = delete;
    UVEditModel &operator=(const UVEditModel &) = delete;

    float pan_x = 0, pan_y = 0;       // pan of the texture, in texture pixels
    float centre_x = 0, centre_y = 0; // half the window's width and height
    float tex_repeat_u = 1, tex_repeat_v = 1;
    float tex_offset_u = 0, tex_offset_v = 0;
    int handle_margin = 16;  // pixels the selection box grows by for its handles
    float zoom_scale = 1.0f; // window pixels per texture pixel, above 0 (zoom steps: 1e-3..1e3)
    // The edited object's texture id, -1 for none. The image is looked up
    // by id whenever it is needed (a reload may replace it).
    int texture_id = -1;
    // Size of the texture space in pixels, never below 1.
    int texture_width = 256, texture_height = 256;
    int drag_mode = uv_drag_none;
    int press_x = 0, press_y = 0, last_x = 0, last_y = 0, drag_dx = 0, drag_dy = 0;
    int uv_select_mode = 0; // 0 whole surfaces, 1 single corners
    float pick_x = 0, pick_y = 0, pick_width = 0, pick_height = 0;
    int press_handle = 0;
    // Borrowed from their objects; the vectors are the editor's. At most one
    // of the two selections is non-empty (the one of uv_select_mode).
    std::vector<Surface *> edited_surfaces;
    std::vector<Surface *> selected_surfaces;
    std::vector<svertex_t *> selected_corners;
    float box_min_u = 0, box_min_v = 0, box_max_u = 0, box_max_v = 0;
    int box_valid = 0;      // the box holds the extent of a non-empty selection
    int box_has_extent = 0; // 0 when the box is a single point
    // Owner of the first edited surface (or the current object); checked
    // with object_exists before every use.
    VorlObject *edited_object = nullptr;
    int add_to_selection = 0, remove_from_selection = 0, scale_about_centre = 0;
    int show_selection = 1;
    int show_texture = 1;

    // ---- transforms (W, H the texture size, s the zoom) ----
    // Drawing spans u 0..1 over W - 1 texture pixels, v = 1 at the top.
    void textureuv_to_mouse(float u, float v, float *x, float *y) const;
    // The inverse divides by W and H (not W - 1, H - 1).
    void mouse_to_textureuv(float x, float y, float *u, float *v) const;
    void texturexy_to_mouse(float tx, float ty, float *x, float *y) const;
    void mouse_to_texturexy(float x, float y, float *tx, float *ty) const;
    // A window distance as a u, v distance: dx / s / W, dy / s / H.
    void pixels_to_textureuv(float dx, float dy, float *du, float *dv) const;

    // ---- texture ----
    // The edited texture's image and file name, or NULL.
    VorlImage *texture_image() const;
    const char *texture_name() const;
    // Texture id, repeat and offset from the object when it has a texture;
    // otherwise the id becomes -1.
    void read_texture_details(VorlObject *object);

    // ---- selection ----
    // Drops edited and selected items that no longer belong to a live object
    // (a deletion or undo the editor was not told of). Linear in the scene's
    // objects and the edited objects' surfaces. Results: true when something
    // was dropped.
    bool forget_dead_items();
    // The selection box from the selected corners, or the corners of the
    // selected surfaces; box_valid 0 (box kept) when there are none.
    void calc_bb();
    // Results: 1 with the box centre / size when box_valid, else 0 with 0, 0.
    int get_bb_centre(float *u, float *v) const;
    int get_bb_size(float *width, float *height) const;
    int get_num_selected_vertices() const { return (int)selected_corners.size(); }
    int get_num_selected_surfaces() const { return (int)selected_surfaces.size(); }
    // Empties both selections; box_valid becomes 0.
    void clear_selection();
    // The selection's corners: the selected corners, or every corner of the
    // selected surfaces.
    std::vector<svertex_t *> selection_corners() const;

    // ---- coordinate edits (no undo record, no redisplay) ----
    void translate_selected_uvs(float du, float dv);
    void scale_selected_uvs(float su, float sv);
    // Turns the corners about (cu, cv) by degrees, clockwise as seen in the
    // editor, keeping shapes in texture-pixel proportions (aspect W / H).
    void surfacelist_rotate_uv(const std::vector<Surface *> &surfaces, float cu, float cv,
                               float degrees) const;
    void svlist_rotate(const std::vector<svertex_t *> &corners, float cu, float cv,
                       float degrees) const;
    // Pushes the undo record of an edit of the selection's coordinates under
    // name (call before the change). Results: add_undoable's.
    int push_coords_record(const char *name);
    // After an edit: the box, a redisplay and a redraw of every view.
    void finish_edit();

    // ---- refresh from the program's selection ----
    // Edited surfaces, object and texture from the program's selection, then
    // select_all and report.
    void vorl_selection_changed();
    // A change of the program's selection: refreshed now, or once at the end
    // of the command that is running (a command may change the selection
    // once per object).
    void request_refresh();
    // Brings the editor up to date before it is used: the refresh the
    // running command asked for, then forget_dead_items.
    void catch_up();

    // ---- the drag's hold on the scene ----
    // A drag that acts on the selection (rubber band, move, resize,
    // rotate) holds it from its press (drag_hold.take()) to its release.
    // A step or a new scene, or a refresh of the selection from the
    // program's, ends it unapplied (let_go_of_drag): its release then does
    // nothing, whatever the editor shows by then.
    class DragHold : public GestureHold {
    public:
        explicit DragHold(UVEditModel &editor) : editor_(editor) {}
        void let_go() override { editor_.let_go_of_drag(); }

    private:
        UVEditModel &editor_;
    };
    DragHold drag_hold{*this};
    // Ends the drag in progress unapplied; the preview goes.
    void let_go_of_drag();
    bool refresh_pending = false;
    unsigned long refreshes = 0; // runs of vorl_selection_changed

    // ---- output to the scripts ----
    // The two status labels and uv_do_sensitivity.
    void report();
    // The zoom, the angle and the coordinates in the status labels.
    void display_scale();
    void display_angle(float degrees);
    void display_coords(float u, float v);

    // Draws the editor; the model has nothing to draw.
    virtual void redisplay() {}
    // A texture image became the edited one (the window uploads it).
    virtual void texture_loaded(VorlImage *image) {}

    // ---- operations of the uv_* sub-commands ----
    void flip_selection(int horizontal);
    void change_select_mode(int mode);
    void rotate_selection_about_centre(float degrees);
    void remap_selected_surfaces(int code);
    void selected_snap_together();
    void select_all();
    void view_reset();
    void zoom(int steps);
    void set_scale(float scale);
    void selected_snap_to_side(const char *side);
    void move_selection_to(float u, float v);
    void move_selection(float du, float dv);
    void selected_snap_to_edges(int flags);
    void update_texture_size(int width, int height);
    void selected_size_to(float width, float height);
    void select_surfaces_in_primary_selection();

private:
    // Objects owning edited surfaces, for forget_dead_items.
    std::vector<VorlObject *> edited_owners;
    void set_edited_surfaces(listitem *surfaces);
};

// The current editor, or NULL.
extern UVEditModel *current_uveditor;
// After corners' coordinates changed outside the editor: the current
// editor, if any, drops what died, recomputes its box and redisplays.
void refresh_current_uveditor();
// Set once the uv_* sub-commands are added.
extern int uv_commands_registered;
// Adds the 23 uv_* sub-commands once per process (later calls do nothing).
void register_uv_commands();

// The first surface of the list whose corners hold the corner, or NULL.
Surface *svertex_get_surface(svertex_t *corner, const std::vector<Surface *> &surfaces);
// Add du, dv to (or multiply by su, sv) every listed corner, or every
// corner of every listed surface.
void svlist_translate(const std::vector<svertex_t *> &corners, float du, float dv);
void surfacelist_translate_uv(const std::vector<Surface *> &surfaces, float du, float dv);
void svlist_scale(const std::vector<svertex_t *> &corners, float su, float sv);
void surfacelist_scale_uv(const std::vector<Surface *> &surfaces, float su, float sv);

// A new list over the items in order, for the functions that take lists;
// the caller frees the links with list_free. Aborts when memory runs out.
template <typename T> listitem *list_of_items(const std::vector<T *> &items)
{
    listitem *list = nullptr;
    for (auto it = items.rbegin(); it != items.rend(); ++it)
        if (!list_add_item_head(&list, *it))
            abort();
    return list;
}

// The undo record of an editor edit: the texture-coordinate record over the
// surfaces and corners; undo and redo then refresh the current editor's box
// and redisplay it.
class UndoableUVEditCoors : public UndoableChangeTextureCoords {
public:
    UndoableUVEditCoors(listitem *surfaces, listitem *corners);
    void undo() override;
    void redo() override;
};

// Makes an UndoableUVEditCoors over the lists and pushes it under name.
// Results: add_undoable's (1 pushed, 0 not).
int add_undo_uveditor_texture_coords(const char *name, const std::vector<Surface *> &surfaces,
                                     const std::vector<svertex_t *> &corners);
