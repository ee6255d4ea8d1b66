// boolean_crossing.cpp: drawn triangles of a boolean result against each
// other near the cuts, by exact orientation signs.
#include "modelling/boolean_crossing.h"

#include "model/object_class.h"
#include "model/triangulate.h"
#include "model/vertex.h"
#include "modelling/boolean_box_tree.h"
#include "modelling/boolean_flat_drawing.h"
#include "modelling/exact_predicates.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace {

using exact::Point2;
using exact::Point3;

using Triangle = std::array<Point3, 3>;

bool same(const Point3 &a, const Point3 &b)
{
    return a.x == b.x && a.y == b.y && a.z == b.z;
}

int orient(const Point3 &a, const Point3 &b, const Point3 &c, const Point3 &d)
{
    return exact::orient3d(a, b, c, d);
}

// The axis to drop so that points of the triangle's plane keep their
// places relative to each other: one along which its normal is not zero.
int drop_axis(const Triangle &t)
{
    const Point2 xy[3] = {{t[0].x, t[0].y}, {t[1].x, t[1].y}, {t[2].x, t[2].y}};
    const Point2 yz[3] = {{t[0].y, t[0].z}, {t[1].y, t[1].z}, {t[2].y, t[2].z}};
    const Point2 zx[3] = {{t[0].z, t[0].x}, {t[1].z, t[1].x}, {t[2].z, t[2].x}};
    if (exact::orient2d(xy[0], xy[1], xy[2]) != 0)
        return 2;
    if (exact::orient2d(yz[0], yz[1], yz[2]) != 0)
        return 0;
    if (exact::orient2d(zx[0], zx[1], zx[2]) != 0)
        return 1;
    return -1; // corners on a line
}

Point2 dropped(const Point3 &p, int axis)
{
    return axis == 0 ? Point2{p.y, p.z} : axis == 1 ? Point2{p.z, p.x} : Point2{p.x, p.y};
}

bool on_segment2(const Point2 &a, const Point2 &b, const Point2 &p)
{
    return std::min(a.u, b.u) <= p.u && p.u <= std::max(a.u, b.u) && std::min(a.v, b.v) <= p.v &&
           p.v <= std::max(a.v, b.v);
}

// Closed segments of the plane meet.
bool segments_meet2(const Point2 &a, const Point2 &b, const Point2 &c, const Point2 &d)
{
    const int o1 = exact::orient2d(a, b, c), o2 = exact::orient2d(a, b, d);
    const int o3 = exact::orient2d(c, d, a), o4 = exact::orient2d(c, d, b);
    if (o1 * o2 < 0 && o3 * o4 < 0)
        return true;
    return (o1 == 0 && on_segment2(a, b, c)) || (o2 == 0 && on_segment2(a, b, d)) ||
           (o3 == 0 && on_segment2(c, d, a)) || (o4 == 0 && on_segment2(c, d, b));
}

// The point lies in the closed triangle of the plane.
bool in_triangle2(const Point2 t[3], const Point2 &p)
{
    const int a = exact::orient2d(t[0], t[1], p), b = exact::orient2d(t[1], t[2], p),
              c = exact::orient2d(t[2], t[0], p);
    return (a >= 0 && b >= 0 && c >= 0) || (a <= 0 && b <= 0 && c <= 0);
}

// The closed segment meets the closed triangle (not on a line).
bool segment_meets_triangle(const Point3 &a, const Point3 &b, const Triangle &t)
{
    const int sa = orient(t[0], t[1], t[2], a), sb = orient(t[0], t[1], t[2], b);
    if (sa * sb > 0)
        return false;
    if (sa == 0 && sb == 0) {
        const int axis = drop_axis(t);
        const Point2 p[3] = {dropped(t[0], axis), dropped(t[1], axis), dropped(t[2], axis)};
        const Point2 a2 = dropped(a, axis), b2 = dropped(b, axis);
        if (in_triangle2(p, a2) || in_triangle2(p, b2))
            return true;
        for (int k = 0; k < 3; k++)
            if (segments_meet2(a2, b2, p[k], p[(k + 1) % 3]))
                return true;
        return false;
    }
    // The line through a and b passes through the closed triangle.
    const int o0 = orient(a, b, t[0], t[1]), o1 = orient(a, b, t[1], t[2]),
              o2 = orient(a, b, t[2], t[0]);
    return (o0 >= 0 && o1 >= 0 && o2 >= 0) || (o0 <= 0 && o1 <= 0 && o2 <= 0);
}

// Any edge of one closed triangle meets the other.
bool edges_meet(const Triangle &s, const Triangle &t)
{
    for (int k = 0; k < 3; k++)
        if (segment_meets_triangle(s[k], s[(k + 1) % 3], t) ||
            segment_meets_triangle(t[k], t[(k + 1) % 3], s))
            return true;
    return false;
}

// The two triangles (neither with its corners on a line) meet other than
// at what they share.
bool triangles_cross(const Triangle &s, const Triangle &t)
{
    int shared = 0, in_s[3], in_t[3];
    for (int i = 0; i < 3; i++)
        for (int j = 0; j < 3; j++)
            if (same(s[i], t[j])) {
                in_s[shared] = i;
                in_t[shared] = j;
                shared++;
            }
    if (shared == 0)
        return edges_meet(s, t);
    if (shared >= 3)
        return true;
    if (shared == 2) {
        // The edge: they cross only folded onto each other, in one plane
        // with their third corners on one side of it.
        const Point3 &u = s[in_s[0]], &v = s[in_s[1]];
        const Point3 &a = s[3 - in_s[0] - in_s[1]], &b = t[3 - in_t[0] - in_t[1]];
        if (orient(u, v, a, b) != 0)
            return false;
        const int axis = drop_axis(s);
        const Point2 u2 = dropped(u, axis), v2 = dropped(v, axis);
        return exact::orient2d(u2, v2, dropped(a, axis)) *
                   exact::orient2d(u2, v2, dropped(b, axis)) > 0;
    }
    // One corner: the edge of each opposite it must miss the other, and so
    // must, in one plane, the edges from the corner.
    const int i = in_s[0], j = in_t[0];
    if (segment_meets_triangle(s[(i + 1) % 3], s[(i + 2) % 3], t) ||
        segment_meets_triangle(t[(j + 1) % 3], t[(j + 2) % 3], s))
        return true;
    if (orient(s[0], s[1], s[2], t[(j + 1) % 3]) != 0 ||
        orient(s[0], s[1], s[2], t[(j + 2) % 3]) != 0)
        return false;
    const int axis = drop_axis(s);
    const Point2 p[3] = {dropped(s[0], axis), dropped(s[1], axis), dropped(s[2], axis)};
    const Point2 q[3] = {dropped(t[0], axis), dropped(t[1], axis), dropped(t[2], axis)};
    // An edge of t from the corner running into s, or one of s into t.
    for (int k : {1, 2}) {
        const Point2 &from_t = q[(j + k) % 3], &from_s = p[(i + k) % 3];
        const Point2 mid_t = {(q[j].u + from_t.u) / 2, (q[j].v + from_t.v) / 2};
        const Point2 mid_s = {(p[i].u + from_s.u) / 2, (p[i].v + from_s.v) / 2};
        if (in_triangle2(p, mid_t) || in_triangle2(q, mid_s))
            return true;
    }
    return false;
}

struct Drawn {
    Triangle corners;
    BoxTree::Box box;
};

void add_drawn(Surface *surface, std::vector<Drawn> *out)
{
    std::vector<Vertex *> corners;
    surface_triangle_vertices(surface, &corners);
    for (size_t i = 0; i + 2 < corners.size(); i += 3) {
        Drawn d;
        for (int k = 0; k < 3; k++) {
            const point3_t &p = corners[i + k]->position;
            d.corners[k] = {p.x, p.y, p.z};
        }
        if (drop_axis(d.corners) < 0)
            continue; // no area: the closure check's matter
        for (int a = 0; a < 3; a++) {
            d.box.lo[a] = HUGE_VAL;
            d.box.hi[a] = -HUGE_VAL;
        }
        for (const Point3 &p : d.corners) {
            const double c[3] = {p.x, p.y, p.z};
            for (int a = 0; a < 3; a++) {
                d.box.lo[a] = std::min(d.box.lo[a], c[a]);
                d.box.hi[a] = std::max(d.box.hi[a], c[a]);
            }
        }
        out->push_back(d);
    }
}

BoxTree::Box box_of(const Surface *surface)
{
    BoxTree::Box box;
    for (int a = 0; a < 3; a++) {
        box.lo[a] = HUGE_VAL;
        box.hi[a] = -HUGE_VAL;
    }
    for (listitem *c = surface->corners; c; c = c->next) {
        const point3_t &p = static_cast<svertex_t *>(c->data)->vertex->position;
        const double at[3] = {p.x, p.y, p.z};
        for (int a = 0; a < 3; a++) {
            box.lo[a] = std::min(box.lo[a], at[a]);
            box.hi[a] = std::max(box.hi[a], at[a]);
        }
    }
    return box;
}

} // namespace

bool result_crosses_itself(VorlObject *result, const InputPoints &inputs)
{
    inputs.mark(result);
    std::vector<Drawn> near_cuts;
    std::vector<Surface *> others;
    for (listitem *link = result->surfacelist; link; link = link->next) {
        auto *surface = static_cast<Surface *>(link->data);
        if (surface->type != SURFACE_POLYGON)
            continue;
        if (inputs.cut_into(surface))
            add_drawn(surface, &near_cuts);
        else
            others.push_back(surface);
    }
    if (near_cuts.empty())
        return false;
    std::vector<BoxTree::Box> boxes;
    boxes.reserve(near_cuts.size());
    for (const Drawn &d : near_cuts)
        boxes.push_back(d.box);
    const BoxTree tree(std::move(boxes));
    std::vector<int> found;
    for (size_t i = 0; i < near_cuts.size(); i++) {
        tree.overlapping(near_cuts[i].box, found);
        for (int j : found)
            if (size_t(j) > i && triangles_cross(near_cuts[i].corners, near_cuts[size_t(j)].corners))
                return true;
    }
    // The surfaces untouched are drawn only where they come near a cut.
    std::vector<Drawn> other;
    for (Surface *surface : others) {
        tree.overlapping(box_of(surface), found);
        if (found.empty())
            continue;
        other.clear();
        add_drawn(surface, &other);
        for (const Drawn &d : other) {
            tree.overlapping(d.box, found);
            for (int j : found)
                if (triangles_cross(d.corners, near_cuts[size_t(j)].corners))
                    return true;
        }
    }
    return false;
}

bool boolean_results_cross(const InputPoints &inputs, VorlObject *primary,
                           VorlObject *secondary)
{
    for (VorlObject *result : {primary, secondary})
        if (result && result_crosses_itself(result, inputs))
            return true;
    return false;
}
