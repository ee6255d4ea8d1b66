// drag_picks.cpp: what lies under the pointer at a press (box handles, cones, sides) and the drag's
// rays and planes.
#include "view/drag.h"
#include "model/bounds.h"
#include "model/object_class.h"
#include "model/prefs_values.h"
#include "model/vertex.h"
#include "model/world.h"
#include "view/drag_rules.h"
#include "view/view.h"

#include <cmath>
#include <cstdio>

namespace
{

// Room for every handle and cone of the box hit at once (a record is at
// least four words).
constexpr int kSelectWords = 256;

// The first name of a select buffer of `words` words holding `hits`
// records (-1: it overflowed; the records that fit are read), or -1.
int first_name(GLint hits, const GLuint *buffer, int words)
{
    int at = 0;
    for (GLint record = 0; hits < 0 || record < hits; record++) {
        if (at + 3 > words)
            break;
        const GLuint names = buffer[at];
        if ((long long)at + 3 + names > words)
            break;
        if (names > 0)
            return (int)buffer[at + 3 + names - 1];
        at += 3 + (int)names;
    }
    return -1;
}

// Draws the box parts that draw() draws through a pick region of the pixel
// (x, y) and answers the first name hit, or -1. The view's GL state is left
// as it was.
template <typename Draw> int pick_box_part(VorlViewWin *view, int x, int y, Draw draw)
{
    VorlSelection *box = currentselection;
    if (!view || !view->togl || !box || !box->valid)
        return -1;
    // Handle sizes come from the matrices of the view's last picture.
    view->flush_redraw();
    view->set_current();
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    GLuint buffer[kSelectWords];
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    glSelectBuffer(kSelectWords, buffer);
    glRenderMode(GL_SELECT);
    glInitNames();
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // GL's window coordinates run up, as the other picks take them.
    gluPickMatrix(x, viewport[3] - y, 1, 1, viewport);
    view->opengl_set_view_projection();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    view->opengl_set_view_position();
    point3_t max = box->max, min = box->min;
    draw(view, &max, &min);
    const GLint hits = glRenderMode(GL_RENDER);
    glPopAttrib();
    return first_name(hits, buffer, kSelectWords);
}

float distance_between(const point3_t &a, const point3_t &b)
{
    const double dx = (double)a.x - b.x, dy = (double)a.y - b.y, dz = (double)a.z - b.z;
    return (float)std::sqrt(dx * dx + dy * dy + dz * dz);
}

// The point under (x, y) on the line through centre along axis (1-3): the
// ray (of direction ray) meets the axis plane through centre it crosses
// more steeply; the axis's coordinate is kept, the others are start's.
// Results: 0 for another axis (out unchanged).
int point_on_axis_line(VorlViewWin *view, int axis, int x, int y, const point3_t &ray,
                       const point3_t &centre, const point3_t &start, point3_t *out)
{
    int plane = 0;
    float d = 0;
    if (!bb_axis_plane(axis, ray, centre, &plane, &d))
        return 0;
    point3_t hit;
    find_mouse_to_plane_intersection_point(view, x, y, plane, d, &hit);
    *out = locked_point(axis, hit, start);
    return 1;
}

} // namespace

int check_handle(int x, int y, VorlViewWin *view)
{
    return pick_box_part(view, x, y, [](VorlViewWin *v, point3_t *max, point3_t *min) {
        draw_bb_handles(v, -1, max, min);
    });
}

int check_side(int x, int y, VorlViewWin *view)
{
    return pick_box_part(view, x, y, draw_bb_sides_for_selection);
}

int mouse_to_point_on_bb_plane(VorlViewWin *view, int side, int x, int y, point3_t *out)
{
    float d = 0;
    if (!side_plane(side, draginfo.box_max, draginfo.box_min, &d))
        printf("mouse_to_point_on_bb_plane - non valid PROJ passed\n");
    return find_mouse_to_plane_intersection_point(view, x, y, side, d, out);
}

int mouse_to_point_on_bb_axis(VorlViewWin *view, int axis, int x, int y, point3_t *out)
{
    if (!point_on_axis_line(view, axis, x, y, draginfo.ray, draginfo.box_centre,
                            draginfo.start_point, out))
        printf("AXIS %d NOT IMPLEMENTED\n", axis);
    return 1;
}

int mouse_to_point_on_plane(VorlViewWin *view, int plane, int x, int y, point3_t *out)
{
    return find_mouse_to_plane_intersection_point(view, x, y, plane, 0, out);
}

int mouse_to_axis(VorlViewWin *view, int projection, int x, int y, const point3_t *p,
                  point3_t *out)
{
    // The axis seen end-on in the projection: z for 0 and 3, x for 1 and 4,
    // y otherwise (the plane codes' normals).
    int axis = 2;
    if (projection == 0 || projection == 3)
        axis = 3;
    else if (projection == 1 || projection == 4)
        axis = 1;
    point3_t ray;
    mouse_to_axis_vector(view, x, y, &ray);
    return point_on_axis_line(view, axis, x, y, ray, *p, *p, out);
}

int find_nearest_vertex(VorlObject *entity, const point3_t *point, float *distance, point3_t *out)
{
    float best = kBoundEmpty;
    int found = 0;
    std::vector<VorlObject *> pending;
    if (entity)
        pending.push_back(entity);
    while (!pending.empty()) {
        VorlObject *object = pending.back();
        pending.pop_back();
        for (listitem *l = object->vertexlist; l; l = l->next) {
            const point3_t &p = static_cast<Vertex *>(l->data)->position;
            if (p.x == point->x && p.y == point->y && p.z == point->z)
                continue;
            const float d = distance_between(p, *point);
            if (!found || d < best) {
                best = d;
                *out = p;
                found = 1;
            }
        }
        for (listitem *l = object->childrenlist; l; l = l->next)
            pending.push_back(static_cast<VorlObject *>(l->data));
    }
    *distance = best;
    return found;
}

void snap_near(point3_t *p, VorlViewWin *view)
{
    if (!p || !view || !world)
        return;
    float distance;
    point3_t nearest;
    if (!find_nearest_vertex(world, p, &distance, &nearest))
        return;
    if (distance <= view->pixels_to_distance(prefs.snap_near_pixels))
        *p = nearest;
}
