// boolean_flat_drawing.cpp: the polygons of boolean results checked and,
// where the tessellator would fold them, cut at their own corners.
#include "modelling/boolean_flat_drawing.h"

#include "model/corner_triangles.h"
#include "model/object.h"
#include "model/object_class.h"
#include "model/surface.h"
#include "model/triangulate.h"
#include "model/vector_area.h"
#include "modelling/exact_predicates.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

// Each input's vertex positions go into a set of its own; a position that point_key_of cannot key
// is left out, so mark later finds it on neither input.
InputPoints::InputPoints(VorlObject *a, VorlObject *b)
{
    VorlObject *const inputs[2] = {a, b};
    for (int i = 0; i < 2; i++)
        for (listitem *v = inputs[i]->vertexlist; v; v = v->next) {
            PointKey key;
            if (point_key_of(static_cast<Vertex *>(v->data)->position, &key))
                points_[i].insert(key);
        }
}

void InputPoints::mark(VorlObject *result) const
{
    // Each vertex's index word gets a two-bit mask: 1 when its point is not one of a's, 2 when it
    // is not one of b's. A point of a only gives 2, a point of both gives 0, and a point the
    // cutting made gives 3.
    for (listitem *v = result->vertexlist; v; v = v->next) {
        auto *vertex = static_cast<Vertex *>(v->data);
        PointKey key;
        int off = 3; // a point with a NaN is no input's
        if (point_key_of(vertex->position, &key))
            off = (points_[0].count(key) ? 0 : 1) | (points_[1].count(key) ? 0 : 2);
        vertex->index = off;
    }
}

bool InputPoints::cut_into(const Surface *surface)
{
    intptr_t off = 0;
    // The corners' masks are ORed, so the total reaches 3 only when some corner lies off a and
    // some corner, possibly another, lies off b. Corners masked 2, 2 and 1 give 3, while a polygon
    // whose corners are all a's points never does. mark must have run first.
    for (listitem *c = surface->corners; c; c = c->next)
        off |= static_cast<svertex_t *>(c->data)->vertex->index;
    return off == 3;
}

namespace {

// Points seen along the axis nearest a normal, turned so that a polygon
// about that normal turns counter-clockwise.
class SeenAlong {
public:
    // Results: false for a zero normal.
    bool set(const VectorArea &normal)
    {
        // The axis with the largest absolute component is dropped (ties keep the lower axis), and
        // the other two are kept in cyclic order. For a negative component they are swapped, so
        // the projected turn keeps its sign: a normal (0, 0, -2) gives u = 1 and v = 0.
        const double n[3] = {normal.x, normal.y, normal.z};
        int k = 0;
        for (int i = 1; i < 3; i++)
            if (std::fabs(n[i]) > std::fabs(n[k]))
                k = i;
        // Only an all-zero normal has a largest component of zero.
        if (n[k] == 0)
            return false;
        u_ = (k + 1) % 3;
        v_ = (k + 2) % 3;
        if (n[k] < 0)
            std::swap(u_, v_);
        return true;
    }
    exact::Point2 operator()(const point3_t &p) const
    {
        const double c[3] = {p.x, p.y, p.z};
        return {c[u_], c[v_]};
    }
    bool turns_left(const point3_t &a, const point3_t &b, const point3_t &c) const
    {
        // The sign is exact, so a triangle whose projected corners lie in a line gives 0 and
        // counts as not turning left.
        return exact::orient2d((*this)(a), (*this)(b), (*this)(c)) > 0;
    }

private:
    int u_ = 0, v_ = 1;
};

// Thinner than this share of its longest side, a triangle drawn from
// float corners is a sliver across a run of corners in a line but for
// their rounding: it can stand in the plane of the surface beside the run.
constexpr double kSliverHeight = 1e-6;

// Squared lengths avoid square roots: |ab × ac|² ≤ h²·L⁴ is height ≤ h·L on the longest side L.
// With L = 1 and a height of 1e-7, 1e-14 ≤ 1e-12, so it is a sliver; three equal corners give 0 ≤
// 0 and count as one too.
bool sliver(const point3_t &a, const point3_t &b, const point3_t &c)
{
    const double ab[3] = {double(b.x) - a.x, double(b.y) - a.y, double(b.z) - a.z};
    const double ac[3] = {double(c.x) - a.x, double(c.y) - a.y, double(c.z) - a.z};
    const double bc[3] = {double(c.x) - b.x, double(c.y) - b.y, double(c.z) - b.z};
    const double cross[3] = {ab[1] * ac[2] - ab[2] * ac[1], ab[2] * ac[0] - ab[0] * ac[2],
                             ab[0] * ac[1] - ab[1] * ac[0]};
    auto length2 = [](const double *v) { return v[0] * v[0] + v[1] * v[1] + v[2] * v[2]; };
    const double longest2 = std::max({length2(ab), length2(ac), length2(bc)});
    // Twice the area over the longest side is the height on it.
    return length2(cross) <= kSliverHeight * kSliverHeight * longest2 * longest2;
}

} // namespace

bool polygon_drawn_flat(Surface *surface)
{
    SeenAlong seen;
    // A zero normal gives no projection to judge by, so the polygon counts as not flat.
    if (!seen.set(surface_vector_area(surface)))
        return false;
    std::vector<Vertex *> corners;
    if (surface_triangle_vertices(surface, &corners) == 0)
        return false;
    // The corners come in threes, one triangle each; one bad triangle is enough to call the whole
    // polygon not flat.
    for (size_t i = 0; i + 2 < corners.size(); i += 3) {
        const point3_t &a = corners[i]->position, &b = corners[i + 1]->position,
                       &c = corners[i + 2]->position;
        if (!seen.turns_left(a, b, c) || sliver(a, b, c))
            return false;
    }
    return true;
}

std::vector<Surface *> flat_triangles_of(Surface *surface)
{
    std::vector<svertex_t *> corners;
    for (listitem *c = surface->corners; c; c = c->next)
        corners.push_back(static_cast<svertex_t *>(c->data));
    if (corners.size() < 3)
        return {};
    // From the least corner, so that the cut does not follow where the
    // polygon's corner list happens to start.
    auto least = [](const svertex_t *p, const svertex_t *q) {
        const point3_t &a = p->vertex->position, &b = q->vertex->position;
        return a.x != b.x ? a.x < b.x : a.y != b.y ? a.y < b.y : a.z < b.z;
    };
    // The least corner is ordered by x, then y, then z.
    std::rotate(corners.begin(), std::min_element(corners.begin(), corners.end(), least),
                corners.end());
    // The positions stay in the same order as corners, so the indexes corner_triangles returns
    // serve both lists.
    std::vector<point3_t> at;
    for (const svertex_t *corner : corners)
        at.push_back(corner->vertex->position);
    SeenAlong seen;
    if (!seen.set(surface_vector_area(surface)))
        return {};
    std::vector<uint32_t> places;
    corner_triangles(polygon_in_plane(at.data(), at.size()), &places);
    // Every triangle is checked before any surface is made, so a refusal leaves nothing allocated.
    for (size_t i = 0; i + 2 < places.size(); i += 3) {
        const point3_t &a = at[places[i]], &b = at[places[i + 1]], &c = at[places[i + 2]];
        if (!seen.turns_left(a, b, c) || sliver(a, b, c))
            return {};
    }
    std::vector<Surface *> triangles;
    for (size_t i = 0; i + 2 < places.size(); i += 3) {
        Surface *triangle = new_surface();
        // When an allocation fails, the triangles made so far are freed and nothing is returned,
        // so the caller keeps the polygon as it is.
        if (!triangle) {
            for (Surface *made : triangles)
                surface_free(made);
            return {};
        }
        surface_copy_properties(surface, triangle);
        listitem *tail = nullptr;
        // The list item each call returns is passed to the next, so the corners keep the order of
        // places and the triangle turns as checked.
        for (size_t k = 0; k < 3; k++) {
            const svertex_t *corner = corners[places[i + k]];
            tail = surface_add_vertex_fast(triangle, corner->vertex, corner->u, corner->v, tail);
        }
        triangles.push_back(triangle);
    }
    return triangles;
}

int cut_unflat_polygons(VorlObject *result, const InputPoints &inputs)
{
    // The index words must be written before cut_into reads them.
    inputs.mark(result);
    listitem *replaced = nullptr;
    std::vector<Surface *> triangles;
    int count = 0;
    for (listitem *link = result->surfacelist; link; link = link->next) {
        auto *surface = static_cast<Surface *>(link->data);
        // Only polygons of more than three corners are tried, and only those the cutting touched
        // that the tessellator would draw otherwise than flat.
        if (surface->type != SURFACE_POLYGON || surface->corner_count <= 3 ||
            !inputs.cut_into(surface) || polygon_drawn_flat(surface))
            continue;
        const std::vector<Surface *> cut = flat_triangles_of(surface);
        if (cut.empty())
            continue;
        triangles.insert(triangles.end(), cut.begin(), cut.end());
        // Replaced polygons are only collected during the walk; removing them inside the loop
        // would disturb the surface list being walked.
        list_add_item_head(&replaced, surface);
        count++;
    }
    if (replaced) {
        object_remove_surfaces(result, replaced);
        for (listitem *s = replaced; s; s = s->next)
            surface_free(static_cast<Surface *>(s->data));
        list_free(&replaced);
    }
    // The new triangles are added only after the old polygons are gone. count counts polygons
    // replaced, not triangles made.
    ObjectEnds ends(result);
    for (Surface *triangle : triangles)
        ends.add_surface(triangle);
    return count;
}
