// drag.h: the state of a mouse drag in a view, shared by the pointer
// handling (mouse.cpp and its helpers) and the drawing of new objects with
// the mouse (draw_objects.cpp).
#pragma once

#include "model/normals.h"
#include "model/object_class.h"
#include "shell/transform_targets.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_set>
#include <vector>

class VorlViewWin;
class VorlWin;

// Drag codes: values the edit mode `mode` takes during a drag that have no
// edit-mode row of their own.
enum DragCode {
    drag_rubber_band = 99,
    drag_move = 100,
    drag_resize = 101,
    drag_rotate = 102,
    drag_extrude = 103,
    drag_pan = 105,
    drag_zoom = 106,
    drag_camera_rotate = 107,
    draw_finished = 108,
    drag_camera_navigate = 109,
    drag_extrude_failed = 999,
};

// The drag in progress: set at the press, updated by motion, read at the
// release.
struct DragInfo {
    int button;
    int shift, control, alt;
    int add_to_selection, remove_from_selection;
    int start_x, start_y;
    int last_x, last_y;
    point3_t delta;
    int handle;
    int resize_scratch;
    point3_t box_max, box_min, box_centre;
    point3_t start_point;
    point3_t current_point;
    int side;
    point3_t pick_point;
    point3_t hover_point;
    int plane;
    int paint_select;
    int resize_symmetric;
    int cone_drag;
    int locked_axis;
    point3_t ray;
    int axis_lock;
};

extern DragInfo draginfo;
// The edit mode in force when the button went down, and the button held
// (1-3; 0 when none).
extern int lastmode;
extern int mousedown;

// 1 while a button is held in a view.
int event_mouse_is_pressed();
// The drag's start, current and pick points := p.
void set_start_drag_point(const point3_t *p);
// The axis lock of a move or extrude drag on p, reached with the pointer at
// (x, y): until the pointer has left the press by lock_axis_threshold
// pixels p is the start point; then the axis is chosen once (locked_axis)
// and p keeps only that coordinate, the others the start point's.
void lock_to_axis(int x, int y, point3_t *p);

// Grid snapping is snap_to_grid of the shell. Moves p to the nearest vertex of the world within `snap_near_pixels`
// pixels of the view's scale.
void snap_near(point3_t *p, VorlViewWin *view);

// --- mouse.cpp: the drag in progress ---

// The view the button went down in (none while no button is held).
extern VorlViewWin *drag_view;
// Ends the drag in progress without committing it: previews and offsets
// are taken back, the edit mode of the press returns, no undo step is
// made. Nothing while no button is held.
void cancel_mouse_drag();
// A window, or its widget, goes: a drag in it is cancelled (no release
// can come any more) and nothing keeps naming it.
void drag_forget_window(VorlWin *window);
// An object is deleted: the drag contexts let go of it.
void drag_forget_object(VorlObject *object);

// --- drag_picks.cpp: what lies under the pointer, rays and planes ---

// The name of the handle or drag cone of the selection's box under pixel
// (x, y) (GL_SELECT on the handles of every projection), or -1: none, or
// no valid box.
int check_handle(int x, int y, VorlViewWin *view);
// The side (0-5) of the selection's box under pixel (x, y), or -1.
int check_side(int x, int y, VorlViewWin *view);
// Where the pick ray through (x, y) meets the plane of a side of the drag's
// box (draginfo). Results: the ray intersection's result (1 hit); a side
// outside 0-5 prints "mouse_to_point_on_bb_plane - non valid PROJ passed"
// and takes the plane of code side with d 0.
int mouse_to_point_on_bb_plane(VorlViewWin *view, int side, int x, int y, point3_t *out);
// The point on the line through the drag's box centre along axis (1 x, 2 y,
// 3 z) under pixel (x, y), the other two coordinates the drag's start
// point's. Another axis prints "AXIS %d NOT IMPLEMENTED". Results: 1.
int mouse_to_point_on_bb_axis(VorlViewWin *view, int axis, int x, int y, point3_t *out);
// Where the pick ray through (x, y) meets the axis plane of code plane
// through the origin (z = 0 for 0 and 3, x = 0 for 1 and 4, y = 0
// otherwise). Results: as find_mouse_to_plane_intersection_point.
int mouse_to_point_on_plane(VorlViewWin *view, int plane, int x, int y, point3_t *out);
// The point under pixel (x, y) on the line through p along the axis seen
// end-on in projection (z for 0 and 3, x for 1 and 4, y otherwise): the
// pull of a point along the depth of the plane it was picked on. Results: 1.
int mouse_to_axis(VorlViewWin *view, int projection, int x, int y, const point3_t *p,
                  point3_t *out);
// The vertex position nearest to point among the vertices of entity and
// all its descendants, skipping vertices exactly at the point. Results: 1
// and *out, *distance; 0 when there is none (*distance 3.4028e38).
int find_nearest_vertex(VorlObject *entity, const point3_t *point, float *distance,
                        point3_t *out);

// --- rubber_band.cpp: the selection rectangle ---

// The window the rectangle is shown in, or none.
extern VorlWin *rubber_view;
// Takes the rectangle of the previous window away and makes the window the
// rubber-band window.
void rubber_band_init(VorlWin *window);
// Takes the rectangle away; the window stays the rubber-band window.
void rubber_band_cleanup();
// The window goes: it stops being the rubber-band window.
void rubber_band_forget_window(VorlWin *window);
// Shows the rectangle at (x, y) of size w x h (window pixels, either sign)
// in place of the last one, XORed over the window's picture.
void rubber_band_draw_rect(int x, int y, int w, int h);
// rubber_band_draw_rect of the rectangle with these corners.
void render_rubber_band(int x1, int y1, int x2, int y2);

// --- drag_offsets.cpp: per-vertex previews ---

// The objects a drag moves, made at its press.
struct DragContext {
    // The objects with something selected (the world too when it has).
    std::unordered_set<VorlObject *> objects;
    // Surface and vertex select mode: previews move marked vertices by
    // their offsets; otherwise the views move the selected objects.
    int per_vertex = 0;
    // Rotate drags: the outward normal of the pressed side, the centre of
    // the turn and the side.
    point3_t axis = {0, 0, 0};
    point3_t centre = {0, 0, 0};
    int side = -1;
    // The objects without a context object above them, and the normals a
    // per-vertex preview changes in their trees (objects and their finest
    // subdivided copies); worked out again after one of the objects went.
    std::vector<VorlObject *> tops;
    std::vector<std::unique_ptr<NormalsPatch>> patches;
    int tops_stale = 1;
    // What the drag moves (per vertex with its positions at the press),
    // for the record of the release; none once one of the objects went.
    std::unique_ptr<DragStart> start;
    // The scene_generation all of the above was taken at. Once it has moved
    // (records freed or copies rebuilt by anything, a script, a redraw, an
    // edit without an undo step) the context takes it again from the
    // selection before it touches any of it, and puts back the offsets of
    // the last preview.
    uint64_t generation = 0;
    std::function<void(VorlObject *top)> last_offsets;
};

extern DragContext *current_move_context;
extern DragContext *current_extrude_context;
extern DragContext *current_rotate_context;

// A context for the selection as it is; per vertex, it marks what moves
// (mark_affected_vertices).
DragContext *drag_context_new();
// Offsets of the marked vertices: delta / the turn by global_rotation about
// the context's centre; subdivided copies follow, dirty normals are taken
// again (without clearing the marks).
void drag_context_move_preview(DragContext *context, const point3_t *delta);
void drag_context_rotate_preview(DragContext *context);
// Positions take their offsets (offsets 0), normals are recalculated.
void drag_context_commit(DragContext *context);
// Frees the context (and clears the pointer); put_back takes pending
// offsets back first.
void drag_context_free(DragContext **context, int put_back);
// The release of a move or extrude drag that went delta from its press:
// per vertex the offsets are committed and recorded as a move made,
// otherwise the selection is moved as one step. A drag that went nowhere
// takes its preview back and makes no step: every position is what it was
// at the press. Frees the context. Results: 1 when a step was pushed.
// name: the per-vertex record's.
int drag_context_release_move(DragContext **context, const point3_t *delta,
                              const char *name = "move selection");
// The release of a rotate drag by degrees (per vertex, with the offsets of
// that angle in place): as for a move, about the context's centre and
// side; a turn by 0 as a drag that went nowhere. Frees the context.
// Results: 1 when a step was pushed.
int drag_context_release_rotate(DragContext **context, float degrees);
void drag_contexts_forget_object(VorlObject *object);

// Marking for per-vertex previews, object and descendants: marked vertices
// become dirty (the others lose both flags), the surfaces using them need
// new normals, and in subdivided copies every vertex weighted on a marked
// one is marked and dirty.
void mark_affected_vertices(VorlObject *object);
// The subdivided copies of one object (while they stand on its current
// vertices) follow its marks: a copy vertex weighted on a marked control
// vertex is marked and dirty, every other loses both flags; the surfaces at
// the dirty vertices of the copy shown need new normals.
void object_mark_subdiv_vertices(VorlObject *object);
// Prints how many of the object's own vertices and surfaces wait for new
// normals (a debugging aid).
void show_dirty(VorlObject *object);
// Every vertex of the tree: offset delta when marked, else 0; subdivided
// copies follow.
void object_set_offset_on_marked_vertices(VorlObject *object, const point3_t *delta);
// Every marked vertex of the tree: the offset that turns it by
// global_rotation about centre; others 0.
void object_set_rotate_offset_on_marked_vertices(VorlObject *object, const point3_t *centre);
// position += offset, offset := 0, over the tree.
void object_commit_offset(VorlObject *object);
void object_set_zero_offset(VorlObject *object);

// --- draw_objects.cpp: new objects drawn with the mouse ---

// The object made at the press of a drag-drawn mode (23-30, 33).
extern VorlObject *created_object;
// The object being drawn by clicks (modes 20-22) and its one surface; the
// object is none when nothing is being drawn. projection is that of the
// view drawing started in, which maps the finished object's texture.
struct DrawContext {
    VorlObject *object;
    Surface *surface;
    int projection;
};
extern DrawContext draw_context;
// Lets go of an object being destroyed: clears created_object and
// draw_context when they name it.
void forget_drawn_object(VorlObject *object);
// The press in a drag-drawn mode (modes 23-30, 33), after the common
// press steps: makes the mode's unit object, adds and selects it, and sets
// draginfo's box from it.
void draw_object_press(VorlViewWin *view);
// Motion in a drawing mode (20-33) with p already snapped to the grid: the
// status line for click-drawn modes, the box preview for drag-drawn ones.
void draw_object_motion(VorlViewWin *view, point3_t p);
// Release in a drawing mode (20-33) of the given button at p (snapped to
// the grid): adds a vertex, starts or finishes a click-drawn object,
// sizes a drag-drawn one, places a light. The caller sets the mode
// afterwards.
void draw_object_release(VorlViewWin *view, int button, point3_t p);
// Finishes an object being drawn by clicks with the vertices it has, and
// redraws (the hook of cancel_draw_object, model/notify.h).
void end_drawing_in_progress();
