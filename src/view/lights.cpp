// lights.cpp: GL lights of a frame and the markers of light objects.
#include "view/view.h"
#include "model/alloc.h"
#include "model/camera.h"
#include "model/object_class.h"
#include "model/prefs_values.h"
#include "model/world.h"

#include <stdio.h>

namespace
{

// GL_LIGHT0 is the headlight; scene lights take GL_LIGHT1 .. GL_LIGHT7.
constexpr int kMaxSceneLights = 7;

// Scene lights set up in the current frame.
unsigned short light_count = 0;

GLfloat light_pos[4] = {0, 0, 0, 0};

// Far enough out that the light falls in parallel over any model.
constexpr GLfloat kFar = 1e10f;

void light_headlight(int on)
{
    if (on)
        glEnable(GL_LIGHT0);
    else
        glDisable(GL_LIGHT0);
}

// Scene lights in registry order: the visible ones (all with
// include_hidden), without the locked ones when unlocked_only.
void render_registry_lights(int unlocked_only, int include_hidden)
{
    // Order matters because render_scene_light takes only the first kMaxSceneLights lights that
    // reach it. Any later light in the list gets no GL light.
    for (listitem *item = lights; item; item = item->next) {
        VorlLightObject *light = static_cast<VorlLightObject *>(item->data);
        if (!light)
            continue;
        if (!light->visible && !include_hidden)
            continue;
        if (unlocked_only && light->locked)
            continue;
        render_scene_light(light);
    }
}

} // namespace

// w is 1, so the light is positional, but kFar puts it so far out that its rays arrive almost
// parallel. For example, projection 0 places it on +z and projection 4 on +x. Any other projection
// leaves it at the origin.
void orth_headlight_position(int projection, GLfloat position[4])
{
    position[0] = position[1] = position[2] = 0;
    position[3] = 1;
    switch (projection) {
    case 0:
        position[2] = kFar;
        break;
    case 1:
        position[0] = -kFar;
        break;
    case 2:
        position[1] = kFar;
        break;
    case 3:
        position[2] = -kFar;
        break;
    case 4:
        position[0] = kFar;
        break;
    case 5:
        position[1] = -kFar;
        break;
    default:
        break;
    }
}

// All eight GL lights are switched off and the count is reset, so the next scene lights start
// again at GL_LIGHT1.
void render_clear_lights()
{
    for (int i = 0; i < 8; i++)
        glDisable(GL_LIGHT0 + i);
    light_count = 0;
}

void render_headlight(VorlViewWin *view)
{
    // With renderlights off, GL_LIGHT0 is left in whatever state it was in.
    if (!renderlights)
        return;
    if (!prefs.headlight) {
        light_headlight(0);
        return;
    }
    GLfloat position[4];
    VorlCamera *camera = view ? view->camera : nullptr;
    // A walk camera carries the headlight at its own location. Otherwise it sits 2 units above the
    // init3d position from the preferences.
    if (camera && camera->is_walk_vehicle()) {
        position[0] = camera->location.x;
        position[1] = camera->location.y;
        position[2] = camera->location.z;
    } else {
        position[0] = (GLfloat)prefs.init3d_x;
        position[1] = (GLfloat)(prefs.init3d_y + 2.0);
        position[2] = (GLfloat)prefs.init3d_z;
    }
    position[3] = 1;
    glLightfv(GL_LIGHT0, GL_POSITION, position);
    light_headlight(1);
}

void render_orth_lights(VorlViewWin *view)
{
    GLfloat position[4] = {0, 0, 0, 1};
    // Clearing first restarts light_count, so this view's scene lights take GL_LIGHT1 onward.
    render_clear_lights();
    set_lighting(1);
    if (prefs.orth_headlight) {
        light_headlight(1);
        // Two-sided lighting also lights the back faces that an orthographic view shows.
        glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, 1);
        orth_headlight_position(view ? view->projection : -1, position);
        glLightfv(GL_LIGHT0, GL_POSITION, position);
    }
    if (renderlights)
        render_registry_lights(1, 0);
}

void render_scene_light(VorlLightObject *light)
{
    // From the eighth light on, the light is skipped without a message.
    if (!light || light_count >= kMaxSceneLights)
        return;
    opengl_push_matrix();
    // A dragged light shines from where it is being dragged.
    if (manipulation && light->selected)
        apply_drag_transform();

    // The slot follows the count: the third light of a frame (count 2) gets GL_LIGHT3.
    GLenum n = GL_LIGHT1 + light_count;
    const GLfloat diffuse[4] = {light->diffuse.x, light->diffuse.y, light->diffuse.z, 1};
    const GLfloat specular[4] = {light->specular.x, light->specular.y, light->specular.z, 1};
    glLightfv(n, GL_DIFFUSE, diffuse);
    glLightfv(n, GL_SPECULAR, specular);

    // w is 1, so GL_POSITION places the light at the object and transforms it by the current
    // modelview. That is why the drag transform above is applied inside the pushed matrix.
    const GLfloat at_object[4] = {light->loc.x, light->loc.y, light->loc.z, 1};
    switch (light->light_type) {
    case 1: {
        // The exponent is w: stored files keep a non-zero one, which makes
        // the light positional.
        const GLfloat position[4] = {light->direction.x, light->direction.y, light->direction.z,
                                     light->exponent};
        glLightfv(n, GL_POSITION, position);
        break;
    }
    case 2:
        glLightfv(n, GL_POSITION, at_object);
        break;
    case 3: {
        const GLfloat direction[3] = {light->direction.x, light->direction.y, light->direction.z};
        glLightfv(n, GL_POSITION, at_object);
        glLightfv(n, GL_SPOT_DIRECTION, direction);
        glLightf(n, GL_SPOT_EXPONENT, light->exponent);
        glLightf(n, GL_SPOT_CUTOFF, light->cutoff);
        break;
    }
    // A light of an unknown type still takes a slot and is enabled with its colours, but no
    // position is set for it.
    default:
        printf("WARNING - unknown light type %d for light %d object %lx\n", light->light_type,
               (int)light_count, address_of(light));
        break;
    }
    glEnable(n);
    light_count++;
    opengl_pop_matrix();
}

// Locked and hidden lights are left out. render_lights_3d keeps the locked ones and adds hidden
// ones when show_hidden_3d is set.
void render_lights()
{
    if (renderlights)
        render_registry_lights(1, 0);
}

void render_lights_3d()
{
    if (renderlights)
        render_registry_lights(0, prefs.show_hidden_3d);
}

// Turning off disables only GL_LIGHT0. GL_LIGHTING, enabled when turning on, stays enabled.
void do_light(int on)
{
    if (on) {
        glLightfv(GL_LIGHT0, GL_POSITION, light_pos);
        glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, 1);
        glEnable(GL_LIGHT0);
        glEnable(GL_LIGHTING);
    } else {
        glDisable(GL_LIGHT0);
    }
}

// Draws an ellipse in the local xy plane, crossed by two lines of twice its radii.
void draw_light_marker_plane(VorlViewWin *view, float rx, float ry)
{
    view->draw_ellipse(0, 0, rx, ry, 4);
    glBegin(GL_LINES);
    glVertex2f(-2 * rx, 0);
    glVertex2f(2 * rx, 0);
    glVertex2f(0, -2 * ry);
    glVertex2f(0, 2 * ry);
    glEnd();
}

void draw_light_marker(VorlViewWin *view, VorlLightObject *light, int selected, int no_colour)
{
    if (!view || !light)
        return;
    set_lighting(0);
    if (!no_colour)
        set_col(selected ? 5 : 4);

    float rx = 0, ry = 0;
    // rx and ry are the model lengths of 6.5 pixels at the light, so the marker keeps the same
    // screen size at any zoom.
    view->pixels_to_world(&light->loc, 6.5f, &rx, &ry);

    opengl_push_matrix();
    glTranslatef(light->loc.x, light->loc.y, light->loc.z);
    // Undo the resize preview's scaling so the marker keeps its size.
    const point3_t *s = draw_resizing_scale;
    // The checks for non-zero parts keep the reciprocal scaling from dividing by zero.
    if (manipulation && draw_resizing && selected && s && s->x != 0 && s->y != 0 && s->z != 0)
        glScalef(1.0f / s->x, 1.0f / s->y, 1.0f / s->z);
    draw_light_marker_plane(view, rx, ry);
    // Rotating 90 degrees about x and then about y moves the local xy plane to xz and then to yz,
    // giving three perpendicular rings.
    glRotatef(90, 1, 0, 0);
    draw_light_marker_plane(view, rx, ry);
    glRotatef(90, 0, 1, 0);
    draw_light_marker_plane(view, rx, ry);
    opengl_pop_matrix();
}
