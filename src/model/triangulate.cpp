// triangulate.cpp: triangulation of surfaces with the GLU tessellator, and the convexity test.
#include "model/triangulate.h"

#include "model/alloc.h"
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
#include <unordered_map>
#include <utility>
#include <vector>

// Based on:
// - P. Schorn, F. Fisher, "Testing the Convexity of a Polygon", Graphics
//   Gems IV, 1994.

namespace {

// State of the one tessellation in progress. GLU calls back into plain
// functions, so it lives here; it is reset before and after every run.
struct Tessellation {
    Surface *source = nullptr;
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
    tess = Tessellation();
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
    auto *source_corner = static_cast<svertex_t *>(data);
    svertex_t *corner = source_corner ? svertex_clone(source_corner) : nullptr;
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

// Runs the tessellator over the surface; the triangles are left in tess.
void tessellate(Surface *surface)
{
    GLUtesselator *tesselator = tesselator_for_run();
    if (!tesselator) {
        tess.error = 1;
        return;
    }

    // GLU copies the coordinates at each call, so one buffer serves all.
    GLdouble coords[3];
    gluTessBeginPolygon(tesselator, nullptr);
    gluTessBeginContour(tesselator);
    for (listitem *link = surface->corners; link; link = link->next) {
        auto *corner = static_cast<svertex_t *>(link->data);
        coords[0] = corner->vertex->position.x;
        coords[1] = corner->vertex->position.y;
        coords[2] = corner->vertex->position.z;
        gluTessVertex(tesselator, coords, corner);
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
// texture coordinates; from corner 1, (1, 2, 3) and (1, 3, 0).
listitem *split_quad(Surface *surface, int first = 0)
{
    const int kCorners[2][3] = {{first, first + 1, first + 2}, {first, first + 2, (first + 3) % 4}};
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

// The tessellator sees a polygon along the longest axis of its normal, and
// takes corners that meet there as one: a sloping quad whose two corners
// differ only along that axis comes back as one triangle, and the edge
// between them is left uncovered. Results: the corner (0 or 1) the quad's
// diagonal runs from when both triangles over it face the quad's way,
// otherwise -1.
int quad_diagonal(Surface *surface)
{
    double p[4][3];
    int i = 0;
    for (listitem *link = surface->corners; link && i < 4; link = link->next, i++) {
        const point3_t &q = static_cast<svertex_t *>(link->data)->vertex->position;
        p[i][0] = q.x, p[i][1] = q.y, p[i][2] = q.z;
    }
    if (i != 4)
        return -1;
    auto normal = [&p](int a, int b, int c, double n[3]) {
        const double u[3] = {p[b][0] - p[a][0], p[b][1] - p[a][1], p[b][2] - p[a][2]};
        const double v[3] = {p[c][0] - p[a][0], p[c][1] - p[a][1], p[c][2] - p[a][2]};
        n[0] = u[1] * v[2] - u[2] * v[1];
        n[1] = u[2] * v[0] - u[0] * v[2];
        n[2] = u[0] * v[1] - u[1] * v[0];
    };
    double quad[3] = {0, 0, 0}; // Newell's sum
    for (int k = 0; k < 4; k++) {
        const double *a = p[k], *b = p[(k + 1) % 4];
        quad[0] += (a[1] - b[1]) * (a[2] + b[2]);
        quad[1] += (a[2] - b[2]) * (a[0] + b[0]);
        quad[2] += (a[0] - b[0]) * (a[1] + b[1]);
    }
    for (int first = 0; first < 2; first++) {
        double n1[3], n2[3];
        normal(first, first + 1, first + 2, n1);
        normal(first, first + 2, (first + 3) % 4, n2);
        const double d1 = n1[0] * quad[0] + n1[1] * quad[1] + n1[2] * quad[2];
        const double d2 = n2[0] * quad[0] + n2[1] * quad[1] + n2[2] * quad[2];
        if (d1 > 0 && d2 > 0)
            return first;
    }
    return -1;
}

// A corner exactly in line with two others comes back from the tessellator
// as a flat triangle beside one that spans the line over it: that edge then
// runs past a vertex of the polygons beyond. Each flat triangle and the one
// across its long edge become two that meet at the corner, facing as the
// spanning one did.
struct Corners3 {
    Vertex *vertex[3];
    double p[3][3];
};

Corners3 corners_of(Surface *triangle)
{
    Corners3 c{};
    int i = 0;
    for (listitem *link = triangle->corners; link && i < 3; link = link->next, i++) {
        c.vertex[i] = static_cast<svertex_t *>(link->data)->vertex;
        const point3_t &q = c.vertex[i]->position;
        c.p[i][0] = q.x, c.p[i][1] = q.y, c.p[i][2] = q.z;
    }
    return c;
}

// The corner of a flat triangle that lies between the other two, or -1.
int middle_of_flat(const Corners3 &c)
{
    const double u[3] = {c.p[1][0] - c.p[0][0], c.p[1][1] - c.p[0][1], c.p[1][2] - c.p[0][2]};
    const double v[3] = {c.p[2][0] - c.p[0][0], c.p[2][1] - c.p[0][1], c.p[2][2] - c.p[0][2]};
    // Differences of floats are exact in double, their products nearly so:
    // only a corner exactly in line gives all three zero.
    if (u[1] * v[2] - u[2] * v[1] != 0 || u[2] * v[0] - u[0] * v[2] != 0 ||
        u[0] * v[1] - u[1] * v[0] != 0)
        return -1;
    for (int m = 0; m < 3; m++) {
        const double *a = c.p[(m + 1) % 3], *b = c.p[(m + 2) % 3], *q = c.p[m];
        const double dot = (a[0] - q[0]) * (b[0] - q[0]) + (a[1] - q[1]) * (b[1] - q[1]) +
                           (a[2] - q[2]) * (b[2] - q[2]);
        if (dot < 0)
            return m;
    }
    return -1;
}

svertex_t *corner_at(Surface *triangle, Vertex *vertex)
{
    for (listitem *link = triangle->corners; link; link = link->next)
        if (static_cast<svertex_t *>(link->data)->vertex == vertex)
            return static_cast<svertex_t *>(link->data);
    return nullptr;
}

Surface *triangle_of(Surface *source, svertex_t *a, svertex_t *b, svertex_t *c)
{
    Surface *triangle = new_triangle_like(source);
    if (!triangle)
        return nullptr;
    for (svertex_t *corner : {a, b, c}) {
        svertex_t *copy = svertex_clone(corner);
        if (!copy || !surface_add_svertex(triangle, copy)) {
            svertex_free(copy);
            surface_free(triangle);
            return nullptr;
        }
    }
    return triangle;
}

// The triangles by their edges: each edge (its two vertices in address
// order) to the links of the triangles having it.
class EdgeTriangles {
public:
    void add(listitem *link)
    {
        const Corners3 c = corners_of(static_cast<Surface *>(link->data));
        for (int i = 0; i < 3; i++)
            edges_[key(c.vertex[i], c.vertex[(i + 1) % 3])].push_back(link);
    }
    void remove(listitem *link)
    {
        const Corners3 c = corners_of(static_cast<Surface *>(link->data));
        for (int i = 0; i < 3; i++) {
            std::vector<listitem *> &links = edges_[key(c.vertex[i], c.vertex[(i + 1) % 3])];
            links.erase(std::remove(links.begin(), links.end(), link), links.end());
        }
    }
    // The other triangle having the edge a-b, or null.
    listitem *across(listitem *link, Vertex *a, Vertex *b)
    {
        auto found = edges_.find(key(a, b));
        if (found == edges_.end())
            return nullptr;
        for (listitem *other : found->second)
            if (other != link)
                return other;
        return nullptr;
    }

private:
    using Key = std::pair<Vertex *, Vertex *>;
    struct Hash {
        size_t operator()(const Key &k) const
        {
            return std::hash<Vertex *>()(k.first) * 31 + std::hash<Vertex *>()(k.second);
        }
    };
    static Key key(Vertex *a, Vertex *b) { return a < b ? Key(a, b) : Key(b, a); }
    std::unordered_map<Key, std::vector<listitem *>, Hash> edges_;
};

void unflatten_triangles(Surface *source, listitem *triangles)
{
    std::vector<listitem *> flats;
    for (listitem *link = triangles; link; link = link->next)
        if (middle_of_flat(corners_of(static_cast<Surface *>(link->data))) >= 0)
            flats.push_back(link);
    if (flats.empty())
        return;
    EdgeTriangles edges;
    for (listitem *link = triangles; link; link = link->next)
        edges.add(link);
    // A flat triangle whose long edge another flat one spans waits for that
    // one; the flips make no flat triangle, so the rounds end.
    while (!flats.empty()) {
        std::vector<listitem *> waiting;
        for (listitem *flat : flats) {
            auto *t = static_cast<Surface *>(flat->data);
            const Corners3 tc = corners_of(t);
            const int m = middle_of_flat(tc);
            if (m < 0)
                continue;
            Vertex *a = tc.vertex[(m + 1) % 3], *b = tc.vertex[(m + 2) % 3];
            listitem *across = edges.across(flat, a, b);
            if (!across)
                continue; // on the polygon's own outline
            auto *u = static_cast<Surface *>(across->data);
            const Corners3 uc = corners_of(u);
            if (middle_of_flat(uc) >= 0) {
                waiting.push_back(flat);
                continue;
            }
            // u is (s, e, c) in its own turn, with s, e the long edge.
            int s = 0;
            while (s < 3 && (uc.vertex[(s + 2) % 3] == a || uc.vertex[(s + 2) % 3] == b))
                s++;
            if (s == 3)
                continue;
            Surface *first = triangle_of(source, corner_at(u, uc.vertex[s]), corner_at(t, tc.vertex[m]),
                                         corner_at(u, uc.vertex[(s + 2) % 3]));
            Surface *second = triangle_of(source, corner_at(t, tc.vertex[m]),
                                          corner_at(u, uc.vertex[(s + 1) % 3]),
                                          corner_at(u, uc.vertex[(s + 2) % 3]));
            if (!first || !second) {
                surface_free(first);
                surface_free(second);
                return;
            }
            edges.remove(flat);
            edges.remove(across);
            surface_free(t);
            surface_free(u);
            flat->data = first;
            across->data = second;
            edges.add(flat);
            edges.add(across);
        }
        if (waiting.size() == flats.size())
            return; // flat triangles spanning each other: left as they are
        flats.swap(waiting);
    }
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

listitem *surface_get_triangulations(Surface *surface)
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
    tessellate(surface);
    // GLU emits nothing, without an error, for a polygon of zero area: that
    // is no triangulation either.
    bool failed = tess.error || !tess.triangles;
    bool rejected = tess.error != 0;
    listitem *triangles = nullptr;
    if (!failed) {
        triangles = tess.triangles;
        tess.triangles = nullptr;
    }
    reset_tessellation();

    if (!failed && surface->corner_count > 3)
        unflatten_triangles(surface, triangles);
    if (rejected && surface->corner_count == 4) {
        triangles = split_quad(surface);
    } else if (!failed && surface->corner_count == 4 && !triangles->next) {
        const int first = quad_diagonal(surface);
        if (first >= 0) {
            vorl_surfacelist_free(&triangles);
            triangles = split_quad(surface, first);
        }
    }
    surface->triangulation_failed = failed;
    surface_changed(surface);
    return triangles;
}

listitem *surface_triangulate(VorlObject *object, Surface *surface)
{
    if (!object || !surface || surface->corner_count <= 3)
        return nullptr;
    if (list_index(object->surfacelist, surface) < 0)
        return nullptr;
    listitem *triangles = surface_get_triangulations(surface);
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
