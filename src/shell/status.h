// status.h: the coordinate read-outs of the status area and its refresh
#pragma once

#include "model/plugin_api.h"

// The number templates of the read-outs; each "@" stands for the precision
// digit until set_info_precision puts it in.
extern char coor_string[];    // "X %3.@f Y %3.@f Z %3.@f"
extern char size_string[];    // "W %3.@f H %3.@f D %3.@f"
extern char vertex_string[];  // "V X%.@f Y%.@f  Z%.@f"
extern char distance_string[]; // "Distance: %.@f"

// Puts the preference info_decimal_precision in place of every "@" of the
// templates; a value outside 0 to 7 prints "WARNING - illegal
// info_decimal_precision (%d) should be 0->7, using 3" and uses 3. Only the
// first call changes the templates (a read-out made before it makes it).
void set_info_precision();
// Sets the scripts' variables ::coors and ::size (NULL as "").
void display_coor_data(const char *coors, const char *size);
// The read-outs shown while the mouse moves and drags; each sets ::coors
// and ::size:
//   show_coors: point; size " "
//   show_size: " "; |b - a| per axis
//   show_coors_and_dim: point; |b - a| per axis
//   show_coors_and_point: point; vertex with the vertex template
//   show_coors_and_bb: point; a - b per axis, or position b when a == b
//   show_coors_and_len: point; the distance from a to b
//   show_angle: "<degrees> degrees" (one decimal); size ""
void show_coors(const point3_t *point);
void show_size(const point3_t *a, const point3_t *b);
void show_coors_and_dim(const point3_t *point, const point3_t *a, const point3_t *b);
void show_coors_and_point(const point3_t *point, const point3_t *vertex);
void show_coors_and_bb(const point3_t *point, const point3_t *a, const point3_t *b);
void show_coors_and_len(const point3_t *point, const point3_t *a, const point3_t *b);
void show_angle(float degrees);
// The pointer's read-out over a view: point; of the selection, with two
// vertices selected their distance, with one that vertex, else the box's
// size (" " with nothing selected).
void show_coors_and_selection(const point3_t *point);
// Sets ::size alone to the selection's read-out above: the status refresh
// calls it, so that the read-out follows a selection that changed while
// the pointer stood still (an import, an undo, a command typed).
void show_selection_size();
// The status refresh that display_status asks for (the status hook of
// model/notify.h, wired by the app): the size read-out, then the scripts'
// own fields (sync_ui).
void refresh_status_fields();

extern "C" {
// Recomputes the selection's box (find_bounding_box), then asks the scripts
// to refresh the status area (display_status). Nothing in the program calls
// it: it is there for plug-ins and tools.
void update_ui(void);
}
