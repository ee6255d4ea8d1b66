// view_projection.cpp: GL projection and camera set-up of a view, and the perspective frame.
#include "view/view.h"
#include "model/camera.h"
#include "model/material.h"
#include "model/prefs_values.h"
#include "view/picking.h"

#include <cmath>
#include <cstdio>

namespace {

// Turned into radians as fov * kPi / 360, which is half the field of view, for the tangent of the
// frustum's half-width.
constexpr double kPi = 3.14159265358979323846;
// Stands in when the camera's or the prefs' field of view is NaN or infinite.
constexpr double kDefaultFov = 50.0;
// Stands in when prefs.ogl_near is zero, negative, NaN or infinite.
constexpr double kDefaultNear = 0.05;
// The default far/near ratio, used when the far plane does not lie beyond
// the near one.
constexpr double kDefaultDepthRatio = 1.0e6 / 0.05;

// Jitter offsets in pixels of the four passes of an antialiased frame: the
// four-point pattern of the classic accumulation-buffer sample code.
const double kJitter4[4][2] = {
    {-0.208147, 0.353730},
    {0.203849, -0.353780},
    {-0.292626, -0.149945},
    {0.296924, 0.149994},
};

// The perspective parameters, made safe: a zero-height viewport, a field of
// view outside 1..179 degrees or a near plane at or behind the eye would
// divide by zero or give GL an invalid frustum.
struct Perspective {
    // Always within 1..179 once perspective_of returns.
    double fov;    // degrees
    // At least 1 / height and finite, as both sides are forced to 1 or more.
    double aspect; // width / height
    // Always positive and finite; zfar is always finite and greater than znear.
    double znear;
    double zfar;
};

// Reads the current GL viewport, so the right context must be current. A viewport of 800x0 counts
// as 800x1 and gives an aspect of 800. With no camera the field of view comes from prefs.fov.
Perspective perspective_of(const VorlCamera *camera)
{
    GLint viewport[4] = {0, 0, 0, 0};
    glGetIntegerv(GL_VIEWPORT, viewport);
    const int width = viewport[2] > 0 ? viewport[2] : 1;
    const int height = viewport[3] > 0 ? viewport[3] : 1;

    double fov = camera ? camera->fov : prefs.fov;
    if (!std::isfinite(fov))
        fov = kDefaultFov;
    // Clamped because tan(fov/2) blows up at 180 degrees and a zero field of view gives an empty
    // frustum: 200 becomes 179 and 0.5 becomes 1.
    fov = fov < 1 ? 1 : fov > 179 ? 179 : fov;
    double znear = prefs.ogl_near;
    // Written as !(znear > 0) so that NaN, which fails every comparison, falls back too.
    if (!(znear > 0) || !std::isfinite(znear))
        znear = kDefaultNear;
    double zfar = prefs.ogl_far;
    // Settled after znear because its fallback is derived from it: ogl_far 0.01 with the default
    // near of 0.05 gives zfar = 0.05 * kDefaultDepthRatio.
    if (!(zfar > znear) || !std::isfinite(zfar))
        zfar = znear * kDefaultDepthRatio;
    return {fov, double(width) / height, znear, zfar};
}

// The longer side of the window spans the field of view.
void set_perspective_projection(const VorlCamera *camera)
{
    const Perspective p = perspective_of(camera);
    // When the window is wider than tall, t is the half-width at the near plane and the
    // half-height is t / aspect. For example fov 90, near 1 and 800x400 give x -1..1 and y
    // -0.5..0.5. When it is taller, gluPerspective spans its fovy over the height, which is then
    // the longer side.
    if (p.aspect >= 1) {
        const double t = p.znear * std::tan(p.fov * kPi / 360.0);
        glFrustum(-t, t, -t / p.aspect, t / p.aspect, p.znear, p.zfar);
    } else {
        gluPerspective(p.fov, p.aspect, p.znear, p.zfar);
    }
}

void set_orthographic_projection(const VorlViewWin *view)
{
    GLint viewport[4] = {0, 0, 0, 0};
    glGetIntegerv(GL_VIEWPORT, viewport);
    const double w = viewport[2] > 0 ? viewport[2] : 1;
    const double h = viewport[3] > 0 ? viewport[3] : 1;
    glOrtho(-w / 2, w / 2, -h / 2, h / 2, -100000, 100000);
    switch (view->projection) {
    case 0:
        break;
    case 1:
        glRotatef(90, 0, 1, 0);
        break;
    case 2:
        glRotatef(90, 1, 0, 0);
        break;
    case 3:
        glRotatef(180, 0, 1, 0);
        break;
    case 4:
        glRotatef(270, 0, 1, 0);
        break;
    case 5:
        glRotatef(270, 1, 0, 0);
        break;
    default:
        printf("unknown projection for glrotate %d\n", view->projection);
        break;
    }
}

// Zero red bits means the visual has no accumulation buffer.
int accumulation_available()
{
    GLint bits = 0;
    glGetIntegerv(GL_ACCUM_RED_BITS, &bits);
    return bits > 0;
}

} // namespace

// Multiplies onto whatever projection matrix is current, so callers load identity first.
void VorlViewWin::opengl_set_view_projection()
{
    if (projection == 6)
        set_perspective_projection(camera);
    else
        set_orthographic_projection(this);
}

// Orthographic: v maps to scale * (v + origin / scale) = scale * v + origin, so origin is a pixel
// offset. With scale 100 and origin x 50, model x 1 lands at pixel 150.
void VorlViewWin::opengl_set_view_position()
{
    if (projection != 6) {
        glScalef(scale, scale, scale);
        glTranslatef(origin[0] / scale, origin[1] / scale, origin[2] / scale);
        return;
    }
    if (!camera)
        return;
    // A walk camera looks from its location along its direction, with the up vector taken from
    // matrix elements 1, 5 and 9.
    const VorlCamera *c = camera;
    if (c->is_walk_vehicle()) {
        gluLookAt(c->location.x, c->location.y, c->location.z, c->location.x + c->direction.x,
                  c->location.y + c->direction.y, c->location.z + c->direction.z, c->matrix[1],
                  c->matrix[5], c->matrix[9]);
        return;
    }
    // Vertices meet these in reverse order: first moved by -origin, then rotated about y, then
    // about x, then panned by -offset, then scaled, then pushed init3d away from the eye.
    glTranslated(-prefs.init3d_x, -prefs.init3d_y, -prefs.init3d_z);
    glScalef(c->scale, c->scale, c->scale);
    glTranslated(-c->offset.x, -c->offset.y, -c->offset.z);
    glRotatef(c->rotation.x, 1, 0, 0);
    glRotatef(c->rotation.y, 0, 1, 0);
    glTranslated(-c->origin.x, -c->origin.y, -c->origin.z);
}

// Both matrices are reset to identity first; without that each frame would compound onto the last
// one's transforms.
void VorlViewWin::opengl_set_projection_and_position()
{
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    opengl_set_view_projection();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    opengl_set_view_position();
}

// Snapshots the GL state into the view's fields. The values are only meaningful after the
// projection and position set-up has run in this view's context.
void VorlViewWin::read_opengl_state()
{
    glGetIntegerv(GL_VIEWPORT, viewport);
    glGetDoublev(GL_MODELVIEW_MATRIX, modelview_matrix);
    glGetDoublev(GL_PROJECTION_MATRIX, projection_matrix);
}

void VorlViewWin::opengl_get_viewport_size(int *w, int *h)
{
    // An unbound view has no context to ask: its cached size stands in.
    if (!togl) {
        *w = window_width;
        *h = window_height;
        return;
    }
    // With a context this is the GL viewport, which event_resize_window sets with glViewport.
    GLint v[4] = {0, 0, 0, 0};
    glGetIntegerv(GL_VIEWPORT, v);
    *w = v[2];
    *h = v[3];
}

// The colour is packed as 0xRRGGBB: 0x336699 gives red 0x33, green 0x66 and blue 0x99, each turned
// into a float by colour_byte_to_float.
void VorlViewWin::clear()
{
    const int c = projection == 6 ? prefs.col_3dbackground : prefs.col_background;
    glClearColor(colour_byte_to_float((c >> 16) & 0xff), colour_byte_to_float((c >> 8) & 0xff),
                 colour_byte_to_float(c & 0xff), 0.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

// Shifts the frustum by a sub-pixel offset for one jittered pass. Pixels become near-plane units
// through (right - left) / width: a span of 0.1 over 800 pixels with pixdx 0.2 gives dx =
// -0.000025. The eye terms move the eye while keeping the plane at focus still. The function
// leaves the modelview matrix current.
void accFrustum(GLdouble left, GLdouble right, GLdouble bottom, GLdouble top, GLdouble znear,
                GLdouble zfar, GLdouble pixdx, GLdouble pixdy, GLdouble eyedx, GLdouble eyedy,
                GLdouble focus)
{
    GLint viewport[4] = {0, 0, 0, 0};
    glGetIntegerv(GL_VIEWPORT, viewport);
    const double width = viewport[2] > 0 ? viewport[2] : 1;
    const double height = viewport[3] > 0 ? viewport[3] : 1;
    const double dx = -(pixdx * (right - left) / width + eyedx * znear / focus);
    const double dy = -(pixdy * (top - bottom) / height + eyedy * znear / focus);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glFrustum(left + dx, right + dx, bottom + dy, top + dy, znear, zfar);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glTranslatef(float(-eyedx), float(-eyedy), 0.0f);
}

// Gives the same bounds as set_perspective_projection. When the window is taller than wide, the
// half-height is znear * tan(half) (sin/cos is the tangent) and the width follows from aspect, as
// in gluPerspective.
void accPerspective(GLdouble fovy, GLdouble aspect, GLdouble znear, GLdouble zfar,
                    GLdouble pixdx, GLdouble pixdy, GLdouble eyedx, GLdouble eyedy,
                    GLdouble focus)
{
    // As the plain set-up: the field of view spans the longer side.
    const double half = fovy * kPi / 360.0;
    double right, top;
    if (aspect >= 1) {
        right = znear * std::tan(half);
        top = right / aspect;
    } else {
        top = znear * std::sin(half) / std::cos(half);
        right = aspect * top;
    }
    accFrustum(-right, right, -top, top, znear, zfar, pixdx, pixdy, eyedx, eyedy, focus);
}

// Pixel-space extras such as the window label are drawn before the 3D projection is set. In
// selection mode nothing is cleared, and the pick matrix goes in first so that the view projection
// multiplies onto it.
void render_3d(VorlViewWin *view)
{
    if (!backbuffer_select)
        view->draw_to_back();
    if (render_mode != GL_SELECT) {
        view->clear();
        if (view->showeditable) {
            view->prepare_opengl_mouse();
            glDisable(GL_DEPTH_TEST);
            glDisable(GL_LIGHTING);
            if (prefs.show_window_labels)
                draw_window_label(view);
        }
    }

    render_clear_lights();
    init_triangulation();
    glEnable(GL_DEPTH_TEST);
    glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, 1);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    if (render_mode == GL_SELECT && !backbuffer_select) {
        GLint viewport[4];
        glGetIntegerv(GL_VIEWPORT, viewport);
        do_pick_projection_matrix(viewport);
    }

    // Without accumulation bits (a visual that has none) the jittered
    // passes would return black: draw the plain frame instead.
    if (manipulation || !view->antialias || render_mode == GL_SELECT ||
        !accumulation_available()) {
        view->opengl_set_view_projection();
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        render_3d_main(view);
        return;
    }

    // Computed once, so all four passes share one frustum and differ only by jitter.
    const Perspective p = perspective_of(view->camera);
    glClear(GL_ACCUM_BUFFER_BIT);
    for (const auto &jitter : kJitter4) {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        accPerspective(p.fov, p.aspect, p.znear, p.zfar, jitter[0], jitter[1], 0.0, 0.0, 1.0);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        render_3d_main(view);
        // Four passes weighted 0.25 each add up to full intensity; GL_RETURN then writes the sum
        // back to the colour buffer.
        glAccum(GL_ACCUM, 0.25f);
    }
    glAccum(GL_RETURN, 1.0f);
}

// Does nothing for a null view. It sets pixel coordinates and turns off state that 3D drawing may
// have left enabled, so that 2D overlays draw flat and unlit.
void vorl_view_prepare_for_2d_drawing(VorlViewWin *view)
{
    if (!view)
        return;
    view->set_current();
    view->prepare_opengl_mouse();
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_LIGHTING);
    glDisable(GL_NORMALIZE);
    glDisable(GL_BLEND);
    glDisable(GL_COLOR_MATERIAL);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_COLOR_LOGIC_OP);
}
