// bbox_handles.cpp: the selection box, its resize handles, drag cones and pick sides.
#include "view/view.h"
#include "model/bounds.h"
#include "model/prefs_values.h"
#include "shell/selection.h"

#include <math.h>

namespace
{

// How a projection's handle set lies: the box face nearest that view's
// viewer (depth axis and which end), the model axes shown horizontally and
// vertically with the direction they run on screen, and whether the corner
// order of draw_proj_handle must be reversed to face the viewer.
struct HandlePlane {
    int depth_axis;
    int face_at_max;
    int h_axis, h_sign; // +1: the maximum is at the right
    int v_axis, v_sign; // +1: the maximum is at the top
    int reverse;
};

// Axes 0 x, 1 y, 2 z. The corner order (u0,v0) (u0,v0+sv) (u0+su,v0+sv)
// faces -(u x v): -z for front and back, +x for left and right, +y for top
// and bottom.
constexpr HandlePlane kHandlePlanes[6] = {
    {2, 1, 0, +1, 1, +1, 1}, // 0 front: x right, y up, viewer at +z
    {0, 0, 2, +1, 1, +1, 1}, // 1 left: z right, y up, viewer at -x
    {1, 1, 0, +1, 2, -1, 0}, // 2 top: x right, z down, viewer at +y
    {2, 0, 0, -1, 1, +1, 0}, // 3 back: x left, y up, viewer at -z
    {0, 1, 2, -1, 1, +1, 0}, // 4 right: z left, y up, viewer at +x
    {1, 0, 0, +1, 2, +1, 1}, // 5 bottom: x right, z up, viewer at -y
};

// The handle sets in the order they are drawn: top, bottom, left, right, front, back.
constexpr int kHandleSetOrder[6] = {2, 5, 1, 4, 0, 3};

// Side codes of the box faces in drawing order: +y, -y, +z, -z, -x, +x.
constexpr int kSideOrder[6] = {2, 5, 0, 3, 1, 4};

// Name bits of a handle's place in its view.
constexpr int kTop = 1, kBottom = 2, kLeft = 4, kRight = 8, kEdgeMiddle = 16;

// Cone names: 64 + the side code of the face the cone stands on.
constexpr int kConeBase = 64;

float &axis_of(point3_t &p, int axis)
{
    return axis == 0 ? p.x : axis == 1 ? p.y : p.z;
}

float axis_of(const point3_t &p, int axis)
{
    return axis == 0 ? p.x : axis == 1 ? p.y : p.z;
}

// The model length of n pixels at p, the smaller of horizontal and vertical.
float pixel_length(VorlViewWin *view, const point3_t &p, float n)
{
    float h = 0, v = 0;
    view->pixels_to_world(&p, n, &h, &v);
    return fminf(fabsf(h), fabsf(v));
}

float box_spacing(VorlViewWin *view, const point3_t *max, const point3_t *min)
{
    float n = (float)prefs.boundbox_space;
    return fminf(pixel_length(view, *max, n), pixel_length(view, *min, n));
}

void spaced_box(VorlViewWin *view, const point3_t *max, const point3_t *min, point3_t *out_max,
                point3_t *out_min)
{
    float s = box_spacing(view, max, min);
    *out_max = {max->x + s, max->y + s, max->z + s};
    *out_min = {min->x - s, min->y - s, min->z - s};
}

// One face of the box by side code, wound counter-clockwise seen from outside.
void box_face(int side, const point3_t *max, const point3_t *min)
{
    float x0 = min->x, y0 = min->y, z0 = min->z;
    float x1 = max->x, y1 = max->y, z1 = max->z;
    glBegin(GL_POLYGON);
    switch (side) {
    case 0: // +z
        glVertex3f(x0, y0, z1);
        glVertex3f(x1, y0, z1);
        glVertex3f(x1, y1, z1);
        glVertex3f(x0, y1, z1);
        break;
    case 1: // -x
        glVertex3f(x0, y0, z0);
        glVertex3f(x0, y0, z1);
        glVertex3f(x0, y1, z1);
        glVertex3f(x0, y1, z0);
        break;
    case 2: // +y
        glVertex3f(x0, y1, z0);
        glVertex3f(x0, y1, z1);
        glVertex3f(x1, y1, z1);
        glVertex3f(x1, y1, z0);
        break;
    case 3: // -z
        glVertex3f(x0, y0, z0);
        glVertex3f(x0, y1, z0);
        glVertex3f(x1, y1, z0);
        glVertex3f(x1, y0, z0);
        break;
    case 4: // +x
        glVertex3f(x1, y0, z0);
        glVertex3f(x1, y1, z0);
        glVertex3f(x1, y1, z1);
        glVertex3f(x1, y0, z1);
        break;
    default: // 5, -y
        glVertex3f(x0, y0, z0);
        glVertex3f(x1, y0, z0);
        glVertex3f(x1, y0, z1);
        glVertex3f(x0, y0, z1);
        break;
    }
    glEnd();
}

// The six faces as outlines; back faces are culled, so only the sides
// facing the viewer show.
void box_outline(const point3_t *max, const point3_t *min)
{
    glLineWidth((GLfloat)prefs.bb_line_width);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glPolygonMode(GL_FRONT, GL_LINE);
    for (int side : kSideOrder)
        box_face(side, max, min);
    glPolygonMode(GL_FRONT, GL_FILL);
    glLineWidth(1.0f);
}

void stipples_on()
{
    glPolygonStipple(p50);
    glEnable(GL_POLYGON_STIPPLE);
    glLineStipple(1, 0x5555);
    glEnable(GL_LINE_STIPPLE);
}

void stipples_off()
{
    glDisable(GL_POLYGON_STIPPLE);
    glDisable(GL_LINE_STIPPLE);
}

// The interval of a handle along one axis: from an end inwards, or
// centred on the middle.
void handle_span(int end, float lo, float hi, float size, float *start)
{
    if (end < 0)
        *start = lo;
    else if (end > 0)
        *start = hi - size;
    else
        *start = (lo + hi) / 2 - size / 2;
}

// The eight handles of one projection's set on the spaced box.
void draw_handle_set(VorlViewWin *view, int projection, const point3_t *max, const point3_t *min)
{
    const HandlePlane &plane = kHandlePlanes[projection];
    point3_t centre = {(max->x + min->x) / 2, (max->y + min->y) / 2, (max->z + min->z) / 2};
    axis_of(centre, plane.depth_axis) =
        plane.face_at_max ? axis_of(*max, plane.depth_axis) : axis_of(*min, plane.depth_axis);
    float h_lo = axis_of(*min, plane.h_axis), h_hi = axis_of(*max, plane.h_axis);
    float v_lo = axis_of(*min, plane.v_axis), v_hi = axis_of(*max, plane.v_axis);

    for (int h_end = -1; h_end <= 1; h_end++) {
        for (int v_end = -1; v_end <= 1; v_end++) {
            if (h_end == 0 && v_end == 0)
                continue;
            point3_t place = centre;
            axis_of(place, plane.h_axis) = h_end < 0   ? h_lo
                                           : h_end > 0 ? h_hi
                                                       : axis_of(centre, plane.h_axis);
            axis_of(place, plane.v_axis) = v_end < 0   ? v_lo
                                           : v_end > 0 ? v_hi
                                                       : axis_of(centre, plane.v_axis);
            float su = 0, sv = 0;
            view->pixels_to_world(&place, (float)prefs.handle_size, &su, &sv);
            su = fabsf(su);
            sv = fabsf(sv);
            float u0, v0;
            handle_span(h_end, h_lo, h_hi, su, &u0);
            handle_span(v_end, v_lo, v_hi, sv, &v0);
            draw_proj_handle(projection, bb_handle_name(projection, h_end, v_end), &centre,
                             u0 - axis_of(centre, plane.h_axis), v0 - axis_of(centre, plane.v_axis),
                             su, sv);
        }
    }
}

} // namespace

int bb_handle_name(int projection, int h_end, int v_end)
{
    if (projection < 0 || projection > 5 || (h_end == 0 && v_end == 0))
        return 0;
    const HandlePlane &plane = kHandlePlanes[projection];
    int screen_h = h_end * plane.h_sign; // -1 left, +1 right
    int screen_v = v_end * plane.v_sign; // -1 bottom, +1 top
    int name = 0;
    if (screen_h < 0)
        name |= kLeft;
    else if (screen_h > 0)
        name |= kRight;
    if (screen_v > 0)
        name |= kTop;
    else if (screen_v < 0)
        name |= kBottom;
    if (h_end == 0 || v_end == 0)
        name |= kEdgeMiddle;
    return name;
}

void bb_add_spacing(VorlViewWin *view, const point3_t *max, const point3_t *min, point3_t *out_max,
                    point3_t *out_min)
{
    spaced_box(view, max, min, out_max, out_min);
}

void draw_actual_bb(VorlViewWin *view, const point3_t *max, const point3_t *min)
{
    // The move and resize previews change the corners themselves; the
    // rotate preview turns the box here.
    int turned = draw_rotating && draw_rotating_about;
    if (turned) {
        const point3_t *c = draw_rotating_about;
        opengl_push_matrix();
        glTranslatef(c->x, c->y, c->z);
        glRotatef(draw_rotating_degs, draw_rotating_axis.x, draw_rotating_axis.y,
                  draw_rotating_axis.z);
        glTranslatef(-c->x, -c->y, -c->z);
    }
    box_outline(max, min);
    if (turned)
        opengl_pop_matrix();
}

void draw_actual_bb_with_depth(VorlViewWin *view, const point3_t *max, const point3_t *min)
{
    glEnable(GL_DEPTH_TEST);
    set_col(5);
    draw_actual_bb(view, max, min);
    // Again where the scene is in front: dashed.
    glDepthFunc(GL_GEQUAL);
    stipples_on();
    draw_actual_bb(view, max, min);
    stipples_off();
    glDepthFunc(GL_LESS);
}

void draw_bb_and_handles(VorlViewWin *view, const point3_t *max, const point3_t *min)
{
    draw_bb_handles(view, -1, max, min);
    point3_t spaced_max, spaced_min;
    spaced_box(view, max, min, &spaced_max, &spaced_min);
    box_outline(&spaced_max, &spaced_min);
}

void draw_bb_and_handles_with_depth(VorlViewWin *view, const point3_t *max, const point3_t *min)
{
    glEnable(GL_DEPTH_TEST);
    set_col(5);
    glDepthFunc(GL_GEQUAL);
    stipples_on();
    draw_bb_and_handles(view, max, min);
    stipples_off();
    glDepthFunc(GL_LESS);
    set_col(5);
    draw_bb_and_handles(view, max, min);
}

void draw_bb_handles(VorlViewWin *view, int which, const point3_t *max, const point3_t *min)
{
    point3_t spaced_max, spaced_min;
    spaced_box(view, max, min, &spaced_max, &spaced_min);

    int cones_wanted = view->is_3d() ? prefs.drag_cones : prefs.drag_cones_orth;
    if ((current_manip_type == 1 || current_manip_type == 3) && cones_wanted) {
        set_lighting(1);
        glPushName(0);
        opengl_draw_cones(view, &spaced_max, &spaced_min);
        glPopName();
        set_lighting(0);
    }

    if (!currentselection->resize_handles_are_valid(view->projection))
        return;
    glPushName(0);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    if (which >= 0 && which <= 5) {
        draw_handle_set(view, which, &spaced_max, &spaced_min);
    } else if (which == -1) {
        for (int projection : kHandleSetOrder)
            draw_handle_set(view, projection, &spaced_max, &spaced_min);
    }
    glPopName();
}

void draw_proj_handle(int projection, int name, const point3_t *centre, float du, float dv,
                      float su, float sv)
{
    if (projection < 0 || projection > 5)
        return;
    const HandlePlane &plane = kHandlePlanes[projection];
    float u0 = axis_of(*centre, plane.h_axis) + du;
    float v0 = axis_of(*centre, plane.v_axis) + dv;
    const float corners[4][2] = {{u0, v0}, {u0, v0 + sv}, {u0 + su, v0 + sv}, {u0 + su, v0}};

    glLoadName((GLuint)name);
    glBegin(GL_QUADS);
    for (int k = 0; k < 4; k++) {
        const float *c = corners[plane.reverse ? 3 - k : k];
        point3_t p = *centre;
        axis_of(p, plane.h_axis) = c[0];
        axis_of(p, plane.v_axis) = c[1];
        glVertex3f(p.x, p.y, p.z);
    }
    glEnd();
}

void draw_bb_sides_for_selection(VorlViewWin *view, const point3_t *max, const point3_t *min)
{
    point3_t spaced_max, spaced_min;
    spaced_box(view, max, min, &spaced_max, &spaced_min);
    glPushName(0);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    for (int side : kSideOrder) {
        glLoadName((GLuint)side);
        box_face(side, &spaced_max, &spaced_min);
    }
    glPopName();
}

void opengl_draw_cones(VorlViewWin *view, const point3_t *max, const point3_t *min)
{
    point3_t c = {(max->x + min->x) / 2, (max->y + min->y) / 2, (max->z + min->z) / 2};
    point3_t e = {fabsf(max->x - min->x), fabsf(max->y - min->y), fabsf(max->z - min->z)};
    float size = 0, unused = 0;
    view->pixels_to_world(&c, (float)prefs.handle_size, &size, &unused);
    size = fabsf(size);

    // Offset from the centre, rotation (angle about an axis) that turns +y
    // outwards, and the side the cone stands on.
    struct Cone {
        float dx, dy, dz;
        float angle, ax, ay, az;
        int side;
    };
    const Cone cones[6] = {
        {0, e.y / 2, 0, 0, 1, 0, 0, 2},   {0, -e.y / 2, 0, 180, 1, 0, 0, 5},
        {-e.x / 2, 0, 0, 90, 0, 0, 1, 1}, {e.x / 2, 0, 0, -90, 0, 0, 1, 4},
        {0, 0, e.z / 2, 90, 1, 0, 0, 0},  {0, 0, -e.z / 2, -90, 1, 0, 0, 3},
    };

    opengl_push_matrix();
    glTranslatef(c.x, c.y, c.z);
    for (const Cone &cone : cones) {
        set_col_lit(5);
        opengl_push_matrix();
        glTranslatef(cone.dx, cone.dy, cone.dz);
        if (cone.angle != 0)
            glRotatef(cone.angle, cone.ax, cone.ay, cone.az);
        glLoadName((GLuint)(kConeBase + cone.side));
        opengl_draw_cone(size);
        opengl_pop_matrix();
    }
    opengl_pop_matrix();
}

void opengl_draw_cone(float size)
{
    glScalef(0.2f, 0.2f, 0.2f);
    glEnable(GL_CULL_FACE);
    glBegin(GL_TRIANGLE_FAN);
    glNormal3f(0, 1, 0);
    glVertex3f(0, 8 * size, 0);
    for (int k = 1; k <= 21; k++) {
        float a = -(float)k * (float)M_PI / 10;
        // Radius 2 and height 8: the surface leans 1/4 towards the axis.
        float n[3] = {cosf(a), 0.25f, sinf(a)};
        float length = sqrtf(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
        glNormal3f(n[0] / length, n[1] / length, n[2] / length);
        glVertex3f(2 * size * cosf(a), 0, 2 * size * sinf(a));
    }
    glEnd();
}
