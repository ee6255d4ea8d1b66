// camera.cpp: the camera entity, its moves and turns, box fitting and its sub-commands.
#include "model/camera.h"

#include "model/bounds.h"
#include "model/entity.h"
#include "model/finite_numbers.h"
#include "model/matrix.h"
#include "model/prefs_values.h"
#include "model/world.h"

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

// Used only to turn the fit field of view from degrees into radians for std::tan in view_box.
constexpr double kPi = 3.14159265358979323846;
// tan(fov / 2) is 0 at a fov of 0 and changes sign past 180: the fit would
// put the camera at infinity or behind the box.
constexpr float kMinFitFov = 1.0f;
// At the preference fov of 90 the tangent of half of it is 1, so view_box stands back exactly half
// the box diagonal; a NaN fov fails the >= test there and is taken as kMinFitFov.
constexpr float kMaxFitFov = 179.0f;

// Class descriptor for "camera" whose instances are VorlCamera objects;
// init_and_register_class_camera creates and registers the single one.
class VorlCameraClass : public VorlClass {
public:
    using VorlClass::VorlClass;
    // Each new instance runs the VorlCamera constructor, so it starts from reset's defaults in
    // spin mode.
    VorlEntity *new_instance() override { return new VorlCamera(); }
};

// The camera is polymorphic, so offsetof does not apply: offsets are
// measured on a live instance.
struct ResourceRow {
    // The resource name registered with add_resource.
    const char *name;
    // The resource's type name: "point", "float" or "boolean" in the rows below.
    const char *type;
    // Address of the member inside the probe camera, from which the offset is measured.
    const void *field;
    // Size of the member in bytes.
    int size;
};

void set_point(point3_t *p, float x, float y, float z)
{
    p->x = x;
    p->y = y;
    p->z = z;
}

// The live camera the handle names; else a printed line and NULL.
VorlCamera *camera_of_handle(const char *command, vorl_handle_t handle)
{
    VorlEntity *entity = entity_of_handle(handle);
    // The is_class test runs first and the dynamic_cast checks again, so an entity of class
    // "camera" that is not a VorlCamera still gives NULL and the message.
    VorlCamera *camera = nullptr;
    if (entity && entity->is_class("camera"))
        camera = dynamic_cast<VorlCamera *>(entity);
    if (!camera)
        printf("%s: no camera with handle %lld\n", command, handle);
    return camera;
}

// A sub-command's step on the camera a handle names.
// Results: 1; 0 when the handle names no camera (after camera_of_handle's line).
int on_camera(const char *command, vorl_handle_t handle, float amount,
              void (*step)(VorlCamera *, float))
{
    // The handle is looked up before the amount is checked, so a bad handle is reported even when
    // the amount is also refused; a nonzero answer from refuse_non_finite skips the step and
    // returns 0.
    VorlCamera *camera = camera_of_handle(command, handle);
    if (!camera || refuse_non_finite(command, {amount}))
        return 0;
    // step is one of the vorl_camera_* functions, each of which applies the matching move or turn
    // method.
    step(camera, amount);
    return 1;
}

} // namespace

// ---------------------------------------------------------------------------
// VorlCamera
// ---------------------------------------------------------------------------

VorlCamera::VorlCamera()
{
    // klass is set before reset runs; walk_vehicle is cleared afterwards because reset leaves the
    // mode as it is.
    klass = vorl_find_class("camera");
    reset();
    walk_vehicle = 0;
}

void VorlCamera::reset()
{
    set_point(&origin, 0, 0, 0);
    set_point(&rotation, 0, 0, 0);
    set_point(&spin, 0, 0, 0);
    set_point(&offset, 0, 0, 0);
    scale = 1.0f;
    move_dist = 0.2f;
    move_angle = 5.0f;
    // set_direction writes matrix and then copies direction back out of it, so the two agree after
    // reset.
    const point3_t ahead = {0, 0, -1};
    set_direction(&ahead);
    set_location((float)prefs.init3d_x, (float)prefs.init3d_y, (float)prefs.init3d_z);
    fov = (float)prefs.fov;
}

void VorlCamera::init_matrix()
{
    // Leaves direction as it was.
    matrix4_set_identity(matrix);
}

void VorlCamera::set_direction(const point3_t *d)
{
    matrix4_set_direction(matrix, d, 0);
    set_direction_from_matrix();
}

void VorlCamera::set_direction_from_matrix()
{
    // Indices 2, 6 and 10 are row 2, columns 0 to 2, of the column-major matrix.
    set_point(&direction, matrix[2], matrix[6], matrix[10]);
}

void VorlCamera::level()
{
    matrix4_level(matrix);
    set_direction_from_matrix();
}

void VorlCamera::look_at(const point3_t *p)
{
    // Spin mode only moves the orbit centre; matrix and direction are not touched.
    if (!walk_vehicle) {
        origin = *p;
        zero_offset();
        return;
    }
    // Only the direction matters: taken in double and shrunk, points far
    // apart (out at 1e38) give no infinite or zero vector.
    const double towards[3] = {double(p->x) - location.x, double(p->y) - location.y,
                               double(p->z) - location.z};
    // Dividing by the largest component keeps the vector between -1 and 1: p - location = (2e38,
    // -1e38, 0) gives (1, -0.5, 0).
    const double longest = std::fmax(std::fabs(towards[0]),
                                     std::fmax(std::fabs(towards[1]), std::fabs(towards[2])));
    // When p equals location (longest 0), or a difference is NaN or infinite, the camera keeps its
    // direction.
    if (!(longest > 0) || !std::isfinite(longest))
        return;
    const point3_t direction_to_p = {float(towards[0] / longest), float(towards[1] / longest),
                                     float(towards[2] / longest)};
    matrix4_set_direction(matrix, &direction_to_p, 0);
    // Indices 1, 5 and 9 are row 1, columns 0 to 2; the other rows stay as matrix4_set_direction
    // wrote them.
    matrix[1] = 0;
    matrix[5] = 1;
    matrix[9] = 0;
    set_direction_from_matrix();
}

void VorlCamera::set_location(float x, float y, float z)
{
    set_point(&location, x, y, z);
}

void VorlCamera::set_location(const point3_t *p)
{
    location = *p;
}

void VorlCamera::set_origin(const point3_t *p)
{
    origin = *p;
}

void VorlCamera::zero_origin()
{
    set_point(&origin, 0, 0, 0);
}

void VorlCamera::set_offset(const point3_t *p)
{
    offset = *p;
}

void VorlCamera::zero_offset()
{
    set_point(&offset, 0, 0, 0);
}

// Only x and y of rotation are set; z keeps its value.
void VorlCamera::set_spin_rotation(float a, float b)
{
    rotation.x = a;
    rotation.y = b;
}

void VorlCamera::add_spin_rotation(float a, float b)
{
    rotation.x += a;
    rotation.y += b;
}

void VorlCamera::get_spin_rotation(float *a, float *b) const
{
    *a = rotation.x;
    *b = rotation.y;
}

void VorlCamera::scale_mult(float f)
{
    scale *= f;
}

void VorlCamera::scale_div(float f)
{
    scale /= f;
}

void VorlCamera::move_forward(float d)
{
    // The step follows direction's vertical part as well, and its length is d times the length of
    // direction.
    location.x += d * direction.x;
    location.y += d * direction.y;
    location.z += d * direction.z;
}

void VorlCamera::move_back(float d)
{
    move_forward(-d);
}

void VorlCamera::move_left(float d)
{
    // Uses only the horizontal part of direction, and y never changes: looking along (0, 0, -1),
    // move_left(1) changes location.x by -1.
    location.x += d * direction.z;
    location.z -= d * direction.x;
}

void VorlCamera::move_right(float d)
{
    move_left(-d);
}

void VorlCamera::move_up(float d)
{
    // Along the world y axis, not the camera's own up.
    location.y += d;
}

void VorlCamera::move_down(float d)
{
    location.y -= d;
}

// A turn about the vertical is applied on the right (in the camera's own
// frame), a tilt on the left: the two orders differ on purpose.
void VorlCamera::turn_left(float a)
{
    float r[16];
    matrix4_set_rotation(-a, 0, 1, 0, r);
    matrix4_multiply(matrix, matrix, r);
    set_direction_from_matrix();
}

void VorlCamera::turn_right(float a)
{
    turn_left(-a);
}

void VorlCamera::turn_up(float a)
{
    float r[16];
    matrix4_set_rotation(a, 1, 0, 0, r);
    matrix4_multiply(matrix, r, matrix);
    set_direction_from_matrix();
}

void VorlCamera::turn_down(float a)
{
    turn_up(-a);
}

void VorlCamera::set_walk()
{
    walk_vehicle = 1;
    // Only walk_vehicle changes; location, origin and matrix stay as they are.
    display_message("walk mode");
}

void VorlCamera::set_spin()
{
    walk_vehicle = 0;
    display_message("spin mode");
}

void VorlCamera::view_box(const point3_t *max, const point3_t *min)
{
    // In double: the float centre, size or distance of a box out at 1e38
    // (or merely 1e20 across, squared) overflows to infinity.
    const float hi[3] = {max->x, max->y, max->z}, lo[3] = {min->x, min->y, min->z};
    double centre[3], diagonal_squared = 0;
    for (int axis = 0; axis < 3; axis++) {
        // The sum is taken in double: with hi 3e38 and lo 1e38 it is 4e38, beyond float, yet the
        // centre 2e38 fits.
        centre[axis] = (double(hi[axis]) + lo[axis]) / 2;
        const double extent = double(hi[axis]) - lo[axis];
        diagonal_squared += extent * extent;
    }
    // Both modes clear offset, so the fitted centre is not shifted.
    zero_offset();
    if (!walk_vehicle) {
        // Spin mode moves only the orbit centre; scale and rotation keep their values.
        set_point(&origin, float(centre[0]), float(centre[1]), float(centre[2]));
        return;
    }
    // Clamped to kMinFitFov..kMaxFitFov: 0 or NaN becomes 1, and 200 becomes 179.
    float fit_fov = (float)prefs.fov;
    if (!(fit_fov >= kMinFitFov))
        fit_fov = kMinFitFov;
    if (fit_fov > kMaxFitFov)
        fit_fov = kMaxFitFov;
    // Box (0, 0, 0)-(2, 2, 1): diagonal_squared = 4 + 4 + 1 = 9, half the diagonal is 1.5, and at
    // fov 90 the distance is 1.5; looking along (0, 0, -1) from centre (1, 1, 0.5) the camera
    // lands at (1, 1, 2).
    const double distance =
        std::sqrt(diagonal_squared) / 2 / std::tan(fit_fov / 2.0 * kPi / 180.0);
    const float ahead[3] = {direction.x, direction.y, direction.z};
    float at[3];
    // Backing off that far may leave the float range: the camera stops at
    // its edge.
    for (int axis = 0; axis < 3; axis++)
        at[axis] = float(
            std::fmax(-FLT_MAX, std::fmin(FLT_MAX, centre[axis] - distance * ahead[axis])));
    set_location(at[0], at[1], at[2]);
}

void VorlCamera::view_all()
{
    if (!world)
        return;
    point3_t max = {-kBoundEmpty, -kBoundEmpty, -kBoundEmpty};
    point3_t min = {kBoundEmpty, kBoundEmpty, kBoundEmpty};
    // With no points the corners are still the kBoundEmpty values, and with one point the box has
    // no extent, so both leave the camera unchanged.
    if (find_object_bound(world, &max, &min) > 1)
        view_box(&max, &min);
}

void VorlCamera::view_selection()
{
    // With no selection, or a box that is not valid, the camera is not moved.
    if (currentselection && currentselection->valid)
        view_box(&currentselection->max, &currentselection->min);
}

void VorlCamera::print() const
{
    printf("camera location %f %f %f\n", location.x, location.y, location.z);
    printf("camera direction %f %f %f\n", direction.x, direction.y, direction.z);
    matrix4_print(matrix);
}

// ---------------------------------------------------------------------------
// Class registration
// ---------------------------------------------------------------------------

void init_and_register_class_camera()
{
    VorlClass *camera_class = new VorlCameraClass("camera", nullptr);
    // A stack camera used only to measure field offsets; its klass is set to the new descriptor
    // because the constructor's lookup runs before vorl_register_class.
    VorlCamera probe;
    probe.klass = camera_class;
    const ResourceRow rows[] = {
        {"origin", "point", &probe.origin, sizeof probe.origin},
        {"location", "point", &probe.location, sizeof probe.location},
        {"direction", "point", &probe.direction, sizeof probe.direction},
        {"rotation", "point", &probe.rotation, sizeof probe.rotation},
        {"spin", "point", &probe.spin, sizeof probe.spin},
        {"scale", "float", &probe.scale, sizeof probe.scale},
        {"move_dist", "float", &probe.move_dist, sizeof probe.move_dist},
        {"move_angle", "float", &probe.move_angle, sizeof probe.move_angle},
        {"walk_vehicle", "boolean", &probe.walk_vehicle, sizeof probe.walk_vehicle},
        {"offset", "point", &probe.offset, sizeof probe.offset},
        {"fov", "float", &probe.fov, sizeof probe.fov},
    };
    // Offsets are measured from the VorlEntity base subobject rather than from the VorlCamera
    // address, so they apply to an entity pointer.
    const VorlEntity *base = &probe;
    for (const ResourceRow &row : rows) {
        const int offset = (int)((const char *)row.field - (const char *)base);
        camera_class->add_resource(row.name, row.type, offset, row.size, 0);
    }
    vorl_register_class(camera_class);
}

// ---------------------------------------------------------------------------
// Plain functions and sub-commands
// ---------------------------------------------------------------------------

void vorl_camera_move_forward(VorlCamera *camera, float distance)
{
    if (camera)
        camera->move_forward(distance);
}

void vorl_camera_move_left(VorlCamera *camera, float distance)
{
    if (camera)
        camera->move_left(distance);
}

void vorl_camera_move_up(VorlCamera *camera, float distance)
{
    if (camera)
        camera->move_up(distance);
}

void vorl_camera_turn_left(VorlCamera *camera, float degrees)
{
    if (camera)
        camera->turn_left(degrees);
}

void vorl_camera_turn_up(VorlCamera *camera, float degrees)
{
    if (camera)
        camera->turn_up(degrees);
}

// Each sub-command passes its own name, which camera_of_handle prints in its message, along with
// the matching wrapper as the step.
int command_camera_move_forward(vorl_handle_t handle, float distance)
{
    return on_camera("camera_move_forward", handle, distance, vorl_camera_move_forward);
}

int command_camera_move_left(vorl_handle_t handle, float distance)
{
    return on_camera("camera_move_left", handle, distance, vorl_camera_move_left);
}

int command_camera_move_up(vorl_handle_t handle, float distance)
{
    return on_camera("camera_move_up", handle, distance, vorl_camera_move_up);
}

// A negative amount turns right, or down for camera_turn_up, because turn_left and turn_up use the
// angle with its sign.
int command_camera_turn_left(vorl_handle_t handle, float degrees)
{
    return on_camera("camera_turn_left", handle, degrees, vorl_camera_turn_left);
}

int command_camera_turn_up(vorl_handle_t handle, float degrees)
{
    return on_camera("camera_turn_up", handle, degrees, vorl_camera_turn_up);
}
