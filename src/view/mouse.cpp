// mouse.cpp: the pointer in a view.
#include "view/drag.h"
#include "view/view.h"

#include <cmath>
#include <vector>

DragInfo draginfo = {};
int lastmode = 0;
int mousedown = 0;

namespace {

// The vertex position nearest to point among the object's vertices and all
// its descendants', skipping vertices exactly at the point. Results: false
// when there is none.
bool find_nearest_vertex(VorlObject *root, const point3_t &point, point3_t *nearest,
                         double *distance)
{
    double best = 3.4028e38;
    bool found = false;
    std::vector<VorlObject *> pending = {root};
    while (!pending.empty()) {
        VorlObject *object = pending.back();
        pending.pop_back();
        for (listitem *link = object->vertexlist; link; link = link->next) {
            const point3_t &p = static_cast<Vertex *>(link->data)->position;
            if (p.x == point.x && p.y == point.y && p.z == point.z)
                continue;
            const double dx = double(p.x) - point.x, dy = double(p.y) - point.y,
                         dz = double(p.z) - point.z;
            const double d = std::sqrt(dx * dx + dy * dy + dz * dz);
            if (d < best) {
                best = d;
                *nearest = p;
                found = true;
            }
        }
        for (listitem *link = object->childrenlist; link; link = link->next)
            pending.push_back(static_cast<VorlObject *>(link->data));
    }
    *distance = best;
    return found;
}

} // namespace

void snap_near(point3_t *p, VorlViewWin *view)
{
    if (!world || !view)
        return;
    point3_t nearest;
    double distance;
    if (find_nearest_vertex(world, *p, &nearest, &distance) &&
        distance <= view->pixels_to_distance(prefs.snap_near_pixels))
        *p = nearest;
}

// LATER(interaction): the edit and select modes' handling of presses, drags
// and releases (selection clicks and rubber bands, moves, resizes, rotations,
// drawing, walking) lands with the edit modes.
void VorlViewWin::handle_mouse_down(int x, int y, int button, int state, int time) {}

void VorlViewWin::handle_mouse_move(int x, int y, int time) {}

void VorlViewWin::handle_mouse_up(int x, int y, int button, int time) {}
