// bounds.h: bounding boxes
#pragma once

#include "model/plugin_api.h"

class VorlObject;

// Extents are searched from these: the maximum corner starts at -kBoundEmpty
// and the minimum at +kBoundEmpty on every axis. A coordinate still equal
// to it in absolute value after a search means nothing was found there.
constexpr float kBoundEmpty = 3.4028e38f;

// The selection's counts and bounding box. The selected state itself lives
// in the flags of vertices, surfaces and objects; the selection code keeps
// the counts and the snapshots (items, mode), the box code here keeps the
// box fields.
class VorlSelection {
public:
    int num_vertices = 0; // also the next vertex order number
    int num_surfaces = 0;
    int num_objects = 0;  // also the next object order number
    point3_t max = {0, 0, 0};
    point3_t min = {0, 0, 0};
    point3_t centre = {0, 0, 0};
    point3_t size = {0, 0, 0};
    int valid = 0;              // 1 when the box is that of a non-empty selection
    listitem *items = nullptr;  // snapshots only: the selected items of mode
    int mode = 0;               // snapshots only: the select mode when taken
    VorlObject *current = nullptr; // snapshots only: the current object when taken

    VorlSelection() = default;
    VorlSelection(const VorlSelection &) = delete;
    VorlSelection &operator=(const VorlSelection &) = delete;
    ~VorlSelection() { list_free(&items); }

    // Whether a view of the projection (0-5 orthographic, 6 perspective)
    // can offer resize handles: the box has an extent on one of the axes
    // the view shows (a NaN extent counts). Any other projection prints
    // "unknown proj %d in VorlSelection::resize_handles_are_valid" and
    // answers 1. Defined with the selection (shell/selection.cpp).
    int resize_handles_are_valid(int projection);
    // Called on the live selection: clears it (announced), then takes the
    // snapshot's box as it is, switches to its select mode (telling the
    // scripts) and selects its items again in list order, so order numbers
    // follow that order, and makes its current object current again when
    // that is still in the scene. A NULL snapshot prints a line after the
    // clear.
    void restore_from_snapshot(VorlSelection *snapshot);
};

// The live selection, created empty before start-up.
extern VorlSelection *currentselection;

// The select mode (selection_marks.cpp): what
// a pick or a select command selects.
extern int selectmode;
constexpr int kSelectGroup = 0;   // top-level objects ("tree")
constexpr int kSelectObject = 1;  // single objects
constexpr int kSelectSurface = 2; // surfaces
constexpr int kSelectVertex = 3;  // vertices
constexpr int kSelectLight = 4;   // a name only: selects nothing

// find_bounding_box (the selection's box from the selected flags) is in
// vorl_plugin.h.

// An integer rectangle (window pixels).
struct irect_t {
    int x, y, width, height;
};

// Widens max and min by the object and its descendants (its class's
// find_bound); callers start from the kBoundEmpty corners. Results: the
// number of points counted.
int find_object_bound(VorlObject *object, point3_t *max, point3_t *min);
// As find_object_bound over each child, not the object's own vertices.
int find_children_bound(VorlObject *object, point3_t *max, point3_t *min);
// The extent of the object and its descendants per axis (0 on an axis
// where nothing was found). Results: the number of points counted.
int find_object_size(VorlObject *object, point3_t *out);
// The per-axis minimum of the object's own vertices; (0, 0, 0) when it has
// none.
void find_object_min(VorlObject *object, point3_t *out);
// out = q + (p - q) / 2 per axis.
void find_box_centre(point3_t *p, point3_t *q, point3_t *out);
// out = |p - q| per axis.
void find_box_size(point3_t *p, point3_t *q, point3_t *out);
// Grows the selection box over every corner vertex of the listed surfaces
// (an invalid box starts afresh and becomes valid), then recomputes its
// centre and size.
void bounding_box_add_surfaces(listitem *surfaces);
// Adds the vector to the selection box's max, min and centre.
void move_bounding_box(point3_t *vector);
// Recomputes the selection box's centre and size from its max and min.
void recalc_bb_info();
// The selection box while one of its resize handles is dragged in a view:
// the start box (start_max, start_min) resized by the drag from start to
// current, written into the selection's max and min (centre and size
// recomputed). handle: bits 1 top, 2 bottom, 4 left, 8 right edge as seen
// in the view of that projection (16, an edge middle, names no axis);
// symmetric (the double flag): both opposite edges move, about the centre,
// and a corner scales all three axes alike. A perspective (6) or unknown
// projection writes the start box.
void resize_bounding_box(point3_t *current, point3_t *start, point3_t *start_max,
                         point3_t *start_min, int projection, int symmetric, int handle);
// 1 when p lies strictly inside the box on the two screen axes of an
// orthographic projection (x, y for 0 and 3; z, y for 1 and 4; x, z for 2
// and 5); 0 for any other projection.
int point_inside_box2(int projection, point3_t *p, point3_t *max, point3_t *min);
// point_inside_box2 for the selection box widened by tolerance on every
// side; 0 while the box is not valid. A projection other than 0-5 prints
// "is_in_box - unknown proj %d" and answers 0. The view is given by its
// projection, so that the model needs no views.
int is_in_box(point3_t *point, int projection, float tolerance);
// Results: 1 when x lies in [rect x, rect x + width] and y in
// [rect y, rect y + height], with the point relative to the rectangle's
// corner in *rel_x, *rel_y; else 0, the out-parameters untouched.
int in_irect(int x, int y, irect_t *rect, int *rel_x, int *rel_y);
