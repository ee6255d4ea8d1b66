// triangulate.cpp: triangulation of surfaces with the GLU tessellator, and the convexity test.
#include "model/triangulate.h"

#include "model/alloc.h"
#include "model/corner_triangles.h"
#include "model/finite_numbers.h"
#include "model/list.h"
#include "model/object.h"
#include "model/object_class.h"
#include "model/surface.h"
#include "model/tessellation_key.h"
#include "model/vertex.h"

#include <GL/glu.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <new>
#include <utility>

// Based on:
// - P. Schorn, F. Fisher, "Testing the Convexity of a Polygon", Graphics
//   Gems IV, 1994.

namespace {

// State of the one tessellation in progress. GLU calls back into plain
// functions, so it lives here; it is reset before and after every run.
struct Tessellation {
    Surface *source = nullptr;
    std::vector<svertex_t *> corners; // the source's, by place
    std::vector<uint32_t> places;     // the places of the corners emitted, in order
    listitem *triangles = nullptr; // finished, last emitted first
    Surface *current = nullptr;    // the triangle being filled
    int vertex_count = 0;          // vertices received for current
    int error = 0;
};

Tessellation tess;

void reset_tessellation()
{
    surface_free(tess.current);
    vorl_surfacelist_free(&tess.triangles);
    tess.source = nullptr;
    tess.corners.clear();
    tess.places.clear();
    tess.current = nullptr;
    tess.vertex_count = 0;
    tess.error = 0;
}

Surface *new_triangle_like(Surface *source)
{
    Surface *triangle = new_surface();
    if (triangle)
        surface_copy_properties(source, triangle);
    return triangle;
}

void finish_triangle()
{
    Surface *triangle = tess.current;
    tess.current = nullptr;
    if (!triangle)
        return;
    if (triangle->corner_count > 0 && list_add_item_head(&tess.triangles, triangle))
        return;
    surface_free(triangle);
}

void GLAPIENTRY on_begin(GLenum)
{
    finish_triangle();
    tess.current = new_triangle_like(tess.source);
    tess.vertex_count = 0;
    if (!tess.current)
        tess.error = 1;
}

// With an edge-flag callback registered GLU emits independent triangles
// only, so every three vertices make one triangle.
void GLAPIENTRY on_vertex(void *data)
{
    if (++tess.vertex_count > 3) {
        finish_triangle();
        tess.current = new_triangle_like(tess.source);
        tess.vertex_count = 1;
    }
    const uint32_t place = *static_cast<uint32_t *>(data);
    tess.places.push_back(place);
    svertex_t *corner = svertex_clone(tess.corners[place]);
    if (!tess.current || !corner || !surface_add_svertex(tess.current, corner)) {
        svertex_free(corner);
        tess.error = 1;
    }
}

void GLAPIENTRY on_end()
{
    finish_triangle();
}

void GLAPIENTRY on_error(GLenum)
{
    tess.error = 1;
}

void GLAPIENTRY on_edge_flag(GLboolean)
{
}

// GLU's tessellator crashes on a corner at a NaN or an infinity, which
// scripts, plug-ins and overflowing arithmetic can still put into a surface.
bool corners_are_finite(const Surface *surface)
{
    for (listitem *link = surface->corners; link; link = link->next) {
        if (!is_finite_point(static_cast<svertex_t *>(link->data)->vertex->position))
            return false;
    }
    return true;
}

// One tessellator serves run after run: making one costs more than
// tessellating a quad. A run that reports an error drops it, so that
// nothing of a failed run carries over to the next.
GLUtesselator *kept_tesselator = nullptr;

GLUtesselator *tesselator_for_run()
{
    if (kept_tesselator)
        return kept_tesselator;
    GLUtesselator *tesselator = gluNewTess();
    if (!tesselator)
        return nullptr;
    gluTessCallback(tesselator, GLU_TESS_BEGIN, reinterpret_cast<_GLUfuncptr>(on_begin));
    gluTessCallback(tesselator, GLU_TESS_VERTEX, reinterpret_cast<_GLUfuncptr>(on_vertex));
    gluTessCallback(tesselator, GLU_TESS_END, reinterpret_cast<_GLUfuncptr>(on_end));
    gluTessCallback(tesselator, GLU_TESS_ERROR, reinterpret_cast<_GLUfuncptr>(on_error));
    gluTessCallback(tesselator, GLU_TESS_EDGE_FLAG, reinterpret_cast<_GLUfuncptr>(on_edge_flag));
    kept_tesselator = tesselator;
    return tesselator;
}

// Runs the tessellator over the corners in tess; the triangles are left
// there.
void tessellate()
{
    GLUtesselator *tesselator = tesselator_for_run();
    if (!tesselator) {
        tess.error = 1;
        return;
    }

    // GLU copies the coordinates at each call, so one buffer serves all;
    // the data it hands back is the corner's place.
    std::vector<uint32_t> places(tess.corners.size());
    GLdouble coords[3];
    gluTessBeginPolygon(tesselator, nullptr);
    gluTessBeginContour(tesselator);
    for (uint32_t k = 0; k < places.size(); k++) {
        const point3_t &p = tess.corners[k]->vertex->position;
        places[k] = k;
        coords[0] = p.x;
        coords[1] = p.y;
        coords[2] = p.z;
        gluTessVertex(tesselator, coords, &places[k]);
    }
    gluTessEndContour(tesselator);
    gluTessEndPolygon(tesselator);
    if (tess.error) {
        gluDeleteTess(tesselator);
        kept_tesselator = nullptr;
    }
    finish_triangle();
}

// The fallback for a quad the tessellator rejects (a bow-tie): the
// triangles (0, 1, 2) and (0, 2, 3), corners with the source's vertices and
// texture coordinates.
listitem *split_quad(Surface *surface)
{
    static const int kCorners[2][3] = {{0, 1, 2}, {0, 2, 3}};
    listitem *triangles = nullptr;
    for (const auto &indices : kCorners) {
        Surface *triangle = new_triangle_like(surface);
        if (!triangle || !list_add_item(&triangles, triangle)) {
            surface_free(triangle);
            vorl_surfacelist_free(&triangles);
            return nullptr;
        }
        for (int index : indices) {
            svertex_t *corner = surface_get_svertex_at(surface, index);
            if (!surface_add_vertex(triangle, corner->vertex, corner->u, corner->v)) {
                vorl_surfacelist_free(&triangles);
                return nullptr;
            }
        }
    }
    return triangles;
}

enum class PolygonClass { NotConvex, NotConvexDegenerate, ConvexDegenerate, ConvexCCW, ConvexCW };

struct Point2 {
    double x, y;
};

// Lexicographic order of two points: the sign of the step from p to q.
int compare(const Point2 &p, const Point2 &q)
{
    if (p.x < q.x)
        return -1;
    if (p.x > q.x)
        return 1;
    if (p.y < q.y)
        return -1;
    if (p.y > q.y)
        return 1;
    return 0;
}

// The side of the line p-r on which q lies: the sign of the turn at q.
int which_side(const Point2 &p, const Point2 &q, const Point2 &r)
{
    double result = (p.x - q.x) * (q.y - r.y) - (p.y - q.y) * (q.x - r.x);
    if (result < 0)
        return -1;
    if (result > 0)
        return 1;
    return 0;
}

// Schorn and Fisher's classification of a closed 2D polygon: edge
// directions may change at most twice, and the turns may never change sign.
PolygonClass classify_polygon(const Point2 *points, int count)
{
    int next = 0;
    auto get_different = [&](const Point2 &previous, Point2 &out) {
        while (next < count) {
            out = points[next++];
            if (compare(previous, out) != 0)
                return true;
        }
        return false;
    };

    if (count < 1)
        return PolygonClass::ConvexDegenerate;
    Point2 first = points[next++];
    Point2 second;
    if (!get_different(first, second))
        return PolygonClass::ConvexDegenerate;
    const Point2 save_first = first;
    const Point2 save_second = second;
    int direction = compare(first, second);
    int direction_changes = 0;
    int angle_sign = 0;

    // One step along the boundary; false when the turn changed sign.
    auto check_triple = [&](const Point2 &third) {
        int this_direction = compare(second, third);
        if (this_direction == -direction)
            direction_changes++;
        direction = this_direction;
        int cross = which_side(first, second, third);
        if (cross != 0) {
            if (angle_sign == -cross)
                return false;
            angle_sign = cross;
        }
        first = second;
        second = third;
        return true;
    };

    Point2 third;
    while (get_different(second, third))
        if (!check_triple(third))
            return PolygonClass::NotConvex;
    // close the ring back to the start
    if (compare(second, save_first) != 0 && !check_triple(save_first))
        return PolygonClass::NotConvex;
    if (!check_triple(save_second))
        return PolygonClass::NotConvex;

    if (direction_changes > 2)
        return angle_sign ? PolygonClass::NotConvex : PolygonClass::NotConvexDegenerate;
    if (angle_sign > 0)
        return PolygonClass::ConvexCCW;
    if (angle_sign < 0)
        return PolygonClass::ConvexCW;
    return PolygonClass::ConvexDegenerate;
}

// The triangles of each tessellation key, as places of corners in list
// order; learnt from the first polygon of the key the tessellator runs on.
struct TrianglePattern {
    bool known = false;
    int triangle_count = 0;
    int corners[2][3];
};

TrianglePattern known_patterns[kTessellationKeys];

// The vertices of the first four corners. Results: how many there are.
int first_corner_vertices(const Surface *surface, Vertex *places[4])
{
    int count = 0;
    for (listitem *c = surface->corners; c && count < 4; c = c->next)
        places[count++] = static_cast<svertex_t *>(c->data)->vertex;
    return count;
}

// The places of the triangles' corners in the surface, when they are
// n - 2 triangles of the surface's own distinct vertices.
bool learn_pattern(Surface *surface, listitem *triangles, TrianglePattern *pattern)
{
    Vertex *places[4];
    const int count = first_corner_vertices(surface, places);
    int made = 0;
    for (listitem *link = triangles; link; link = link->next, made++) {
        auto *triangle = static_cast<Surface *>(link->data);
        if (made >= count - 2 || triangle->corner_count != 3)
            return false;
        int k = 0;
        for (listitem *c = triangle->corners; c; c = c->next, k++) {
            Vertex *vertex = static_cast<svertex_t *>(c->data)->vertex;
            const int place = int(std::find(places, places + count, vertex) - places);
            if (place == count)
                return false;
            pattern->corners[made][k] = place;
        }
    }
    if (made != count - 2)
        return false;
    pattern->triangle_count = made;
    pattern->known = true;
    return true;
}

// The triangles' vertices, those of three corners, appended.
int append_triangle_vertices(listitem *triangles, std::vector<Vertex *> *vertices)
{
    int appended = 0;
    for (listitem *link = triangles; link; link = link->next) {
        auto *triangle = static_cast<Surface *>(link->data);
        if (triangle->corner_count != 3)
            continue;
        for (listitem *c = triangle->corners; c; c = c->next)
            vertices->push_back(static_cast<svertex_t *>(c->data)->vertex);
        appended++;
    }
    return appended;
}

bool same_point(const point3_t &a, const point3_t &b)
{
    return a.x == b.x && a.y == b.y && a.z == b.z;
}

bool zero_area(const point3_t &a, const point3_t &b, const point3_t &c)
{
    const double u[3] = {double(b.x) - a.x, double(b.y) - a.y, double(b.z) - a.z};
    const double v[3] = {double(c.x) - a.x, double(c.y) - a.y, double(c.z) - a.z};
    return u[1] * v[2] - u[2] * v[1] == 0 && u[2] * v[0] - u[0] * v[2] == 0 &&
           u[0] * v[1] - u[1] * v[0] == 0;
}

// Whether triangles, as places of corners three at a time, cover the
// polygon of `count` corners whole: n - 2 of them, none of zero area, each
// edge of the polygon used once in its own direction and every other edge
// once each way. The tessellator falls short of that on a polygon it does
// not see as one (corners at one place merged, a fold flattened to one
// triangle), and the surface would then be written with a hole.
bool whole_triangulation(const std::vector<uint32_t> &places, const std::vector<point3_t> &at)
{
    const uint64_t count = at.size();
    if (places.size() != 3 * (count - 2))
        return false;
    std::vector<char> outline_used(count, 0);
    std::vector<std::pair<uint64_t, int>> inner;
    inner.reserve(places.size());
    for (size_t k = 0; k < places.size(); k += 3) {
        const uint32_t *t = &places[k];
        if (zero_area(at[t[0]], at[t[1]], at[t[2]]))
            return false;
        for (int e = 0; e < 3; e++) {
            const uint64_t from = t[e], to = t[(e + 1) % 3];
            if (from == to)
                return false;
            if (to == (from + 1) % count) {
                if (outline_used[from]++)
                    return false;
            } else if (from == (to + 1) % count) {
                return false;
            } else {
                inner.push_back({std::min(from, to) * count + std::max(from, to), from < to ? 1 : -1});
            }
        }
    }
    std::sort(inner.begin(), inner.end());
    for (size_t k = 0; k < inner.size(); k += 2)
        if (k + 1 >= inner.size() || inner[k].first != inner[k + 1].first ||
            inner[k].second == inner[k + 1].second ||
            (k + 2 < inner.size() && inner[k + 2].first == inner[k].first))
            return false;
    return true;
}

// The surface cut at its own corners (corner_triangles.h), as new
// triangles like those of the tessellator, last made first. A triangle with
// two corners at one place is left out: its other two sides are one edge
// walked both ways, so the rest still closes up without it.
listitem *corner_cut(Surface *surface, const std::vector<point3_t> &at)
{
    std::vector<uint32_t> places;
    places.reserve(3 * at.size());
    corner_triangles(polygon_in_plane(at.data(), at.size()), &places);
    listitem *triangles = nullptr;
    for (size_t k = 0; k < places.size(); k += 3) {
        const uint32_t *t = &places[k];
        if (same_point(at[t[0]], at[t[1]]) || same_point(at[t[1]], at[t[2]]) ||
            same_point(at[t[2]], at[t[0]]))
            continue;
        Surface *triangle = new_triangle_like(surface);
        bool made = triangle && list_add_item_head(&triangles, triangle);
        if (!made)
            surface_free(triangle);
        for (int i = 0; i < 3 && made; i++) {
            svertex_t *corner = svertex_clone(tess.corners[t[i]]);
            made = corner && surface_add_svertex(triangle, corner);
            if (!made)
                svertex_free(corner);
        }
        if (!made) {
            vorl_surfacelist_free(&triangles);
            return nullptr;
        }
    }
    return triangles;
}

} // namespace

int surface_triangle_vertices(Surface *surface, std::vector<Vertex *> *vertices)
{
    const int key = surface ? tessellation_key(surface) : -1;
    if (key >= 0 && known_patterns[key].known) {
        const TrianglePattern &pattern = known_patterns[key];
        Vertex *places[4];
        first_corner_vertices(surface, places);
        for (int i = 0; i < pattern.triangle_count; i++)
            for (int place : pattern.corners[i])
                vertices->push_back(places[place]);
        surface->triangulation_failed = 0;
        surface_changed(surface);
        return pattern.triangle_count;
    }
    listitem *triangles = surface_get_triangulations(surface);
    if (key >= 0)
        learn_pattern(surface, triangles, &known_patterns[key]);
    const int appended = append_triangle_vertices(triangles, vertices);
    vorl_surfacelist_free(&triangles);
    return appended;
}

namespace {

// The triangles of a surface; `whole` asks for them where the tessellator
// fails as well.
listitem *triangulate(Surface *surface, bool whole)
{
    if (!surface || surface->corner_count <= 2)
        return nullptr;
    // Such a polygon has no triangles; not even the quad split makes sense.
    if (!corners_are_finite(surface)) {
        // Filled drawing sets the flag again from its own tessellation.
        surface->triangulation_failed = 1;
        surface_changed(surface);
        return nullptr;
    }

    reset_tessellation();
    tess.source = surface;
    std::vector<point3_t> at;
    at.reserve((size_t)surface->corner_count);
    for (listitem *link = surface->corners; link; link = link->next) {
        tess.corners.push_back(static_cast<svertex_t *>(link->data));
        at.push_back(tess.corners.back()->vertex->position);
    }
    // An outline the tessellator would find crossing is one it rejects,
    // after a sweep that can take minutes: it is not asked.
    const bool crossing = tessellator_sees_crossing(at.data(), at.size());
    if (!crossing)
        tessellate();
    // GLU emits nothing, without an error, for a polygon of zero area: that
    // is no triangulation either.
    const bool rejected = crossing || tess.error != 0;
    const bool failed = rejected || !tess.triangles;
    listitem *triangles = nullptr;
    if (!failed && whole_triangulation(tess.places, at)) {
        triangles = tess.triangles;
        tess.triangles = nullptr;
    } else if (rejected && surface->corner_count == 4) {
        triangles = split_quad(surface);
    } else if (whole || !failed) {
        triangles = corner_cut(surface, at);
    }
    reset_tessellation();

    surface->triangulation_failed = failed;
    surface_changed(surface);
    return triangles;
}

} // namespace

listitem *surface_get_triangulations(Surface *surface)
{
    return triangulate(surface, true);
}

listitem *surface_tessellated_triangles(Surface *surface)
{
    return triangulate(surface, false);
}

listitem *surface_triangulate(VorlObject *object, Surface *surface)
{
    if (!object || !surface || surface->corner_count <= 3)
        return nullptr;
    if (list_index(object->surfacelist, surface) < 0)
        return nullptr;
    listitem *triangles = surface_tessellated_triangles(surface);
    if (!triangles)
        return nullptr;
    object_add_surfaces(object, triangles);
    object_remove_surface(object, surface);
    surface_free(surface);
    return triangles;
}

int surface_is_convex(Surface *surface)
{
    int count = surface->corner_count;
    if (count < 3)
        return 0;

    // Seen along the dominant axis of the stored normal; a tie counts as z.
    int plane = normal_find_plane(&surface->normal);
    Point2 *points = new (std::nothrow) Point2[count];
    if (!points)
        return 0;
    int i = 0;
    for (listitem *link = surface->corners; link && i < count; link = link->next, i++) {
        const point3_t &p = static_cast<svertex_t *>(link->data)->vertex->position;
        if (plane == 1)
            points[i] = {p.z, p.y};
        else if (plane == 2)
            points[i] = {p.x, p.z};
        else
            points[i] = {p.x, p.y};
    }
    PolygonClass polygon_class = classify_polygon(points, i);
    delete[] points;

    switch (polygon_class) {
    case PolygonClass::NotConvex:
        debugf("Not Convex");
        return 0;
    case PolygonClass::NotConvexDegenerate:
        debugf("Not Convex Degenerate\n");
        return 0;
    case PolygonClass::ConvexCCW:
        debugf("Convex Counter-Clockwise\n");
        return 1;
    case PolygonClass::ConvexCW:
        debugf("Convex Clockwise\n");
        return 1;
    case PolygonClass::ConvexDegenerate:
        debugf("Convex Degenerate\n");
        return 1;
    }
    return 0;
}
