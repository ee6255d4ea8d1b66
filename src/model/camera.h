// camera.h: the camera entity
#pragma once

#include "model/entity.h"
#include "model/plugin_api.h"

// A view's camera (entity class "camera"). Spin mode orbits origin with the
// angles in rotation, the shift offset and the zoom scale; walk mode is a
// vehicle at location looking along direction, oriented by matrix (a 4x4
// array, column-major). Distances are scene units, angles degrees. Fields in
// the documented order.
class VorlCamera : public VorlGlobalEntity {
public:
    point3_t origin;
    point3_t location;
    point3_t direction; // row 2 of matrix after every turn
    point3_t rotation;  // spin angles: x and y are used
    point3_t spin;
    float scale;
    float move_dist;  // one keyboard move
    float move_angle; // one keyboard turn
    int walk_vehicle = 0;
    point3_t offset;
    float matrix[16];
    float fov;

    // Class "camera", spin mode, the defaults of reset.
    VorlCamera();

    // Defaults: origin, rotation, spin and offset zero; scale 1; move_dist
    // 0.2; move_angle 5; looking along (0, 0, -1); location (init3d_x,
    // init3d_y, init3d_z) and fov from the preferences. The mode stays.
    void reset();
    void init_matrix();
    // matrix looks along d; direction follows.
    void set_direction(const point3_t *d);
    void set_direction_from_matrix();
    // Removes tilt and roll from matrix; direction follows.
    void level();
    // Spin mode: origin = p, offset zero. Walk mode: looks from location
    // towards p with row 1 of matrix forced to (0, 1, 0).
    void look_at(const point3_t *p);
    void set_location(float x, float y, float z);
    void set_location(const point3_t *p);
    void set_origin(const point3_t *p);
    void zero_origin();
    void set_offset(const point3_t *p);
    void zero_offset();
    void set_spin_rotation(float a, float b);
    void add_spin_rotation(float a, float b);
    void get_spin_rotation(float *a, float *b) const;
    void scale_mult(float f);
    void scale_div(float f);
    void move_forward(float d);
    void move_back(float d);
    // Sideways in the horizontal plane.
    void move_left(float d);
    void move_right(float d);
    void move_up(float d);
    void move_down(float d);
    // matrix = matrix x (rotation about y by -a / +a).
    void turn_left(float a);
    void turn_right(float a);
    // matrix = (rotation about x by +a / -a) x matrix.
    void turn_up(float a);
    void turn_down(float a);
    // Set the mode. Side effects: display_message "walk mode" / "spin mode".
    void set_walk();
    void set_spin();
    int is_walk_vehicle() const { return walk_vehicle; }
    // Fits the camera to the box: offset zero; spin mode orbits its centre;
    // walk mode stands back from the centre along -direction far enough
    // for the half diagonal to fill the preference fov (clamped to 1..179).
    void view_box(const point3_t *max, const point3_t *min);
    // view_box of the world's bounds when they count more than one point.
    void view_all();
    // view_box of the selection box when it is valid.
    void view_selection();
    // Prints the location, the direction and the matrix.
    void print() const;
};

// Makes the "camera" class descriptor (no superclass) with its eleven
// resources and registers it; called by init_classes.
void init_and_register_class_camera();

extern "C" {
// The camera methods of the same name for scripts and plug-ins; a NULL
// camera is ignored.
void vorl_camera_move_forward(VorlCamera *camera, float distance);
void vorl_camera_move_left(VorlCamera *camera, float distance);
void vorl_camera_move_up(VorlCamera *camera, float distance);
void vorl_camera_turn_left(VorlCamera *camera, float degrees);
void vorl_camera_turn_up(VorlCamera *camera, float degrees);
}

// vorl camera_move_forward|camera_move_left|camera_move_up camera distance,
// vorl camera_turn_left|camera_turn_up camera degrees: a negative amount
// goes the other way. No answer and no redraw. A handle that names no live
// camera prints "<sub-command>: no camera with handle <handle>" and changes
// nothing. Results: 1 done, 0 refused.
int command_camera_move_forward(vorl_handle_t camera, float distance);
int command_camera_move_left(vorl_handle_t camera, float distance);
int command_camera_move_up(vorl_handle_t camera, float distance);
int command_camera_turn_left(vorl_handle_t camera, float degrees);
int command_camera_turn_up(vorl_handle_t camera, float degrees);
