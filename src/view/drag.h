// drag.h: the state of a mouse drag in a view, shared by the pointer
// handling (mouse.cpp and its helpers) and the drawing of new objects with
// the mouse (draw_objects.cpp).
#pragma once

#include "model/model.h"

class VorlViewWin;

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

// Grid snapping is snap_to_grid of the shell. Moves p to the nearest vertex of the world within `snap_near_pixels`
// pixels of the view's scale.
void snap_near(point3_t *p, VorlViewWin *view);

// --- draw_objects.cpp: new objects drawn with the mouse ---

// The object made at the press of a drag-drawn mode (23-30, 33).
extern VorlObject *created_object;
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
// Finishes an object being drawn by clicks with the vertices it has.
void cancel_draw_object();
