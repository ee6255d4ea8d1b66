// solid_checks.cpp: volume, closedness and facing of solids; solid builders.
#include "support/solid_checks.h"

#include "model/object.h"
#include "model/object_class.h"
#include "model/surface.h"
#include "model/triangulate.h"
#include "model/vertex.h"
#include "model/world.h"

#include <cmath>
#include <cstdio>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace solid {

namespace {

// Vector in double precision for volume and area sums.
struct Vec {
    double x, y, z;
};

Vec at(const Vertex *vertex)
{
    return {vertex->position.x, vertex->position.y, vertex->position.z};
}

Vertex *corner_vertex(listitem *link)
{
    return static_cast<svertex_t *>(link->data)->vertex;
}

bool is_polygon(const Surface *surface)
{
    return surface->type == SURFACE_POLYGON;
}

// Six times the signed volume of the tetrahedron (origin, a, b, c).
double tetra6(Vec a, Vec b, Vec c)
{
    // The scalar triple product a · (b × c). For example, the unit axes a = (1,0,0), b = (0,1,0),
    // c = (0,0,1) give 1, a tetrahedron of volume 1/6.
    return a.x * (b.y * c.z - b.z * c.y) - a.y * (b.x * c.z - b.z * c.x) +
           a.z * (b.x * c.y - b.y * c.x);
}

// The fan from the first corner: any triangulation of a polygon gives the
// same signed volume, so this stands in when the tessellator gives none.
double fan_volume6(Surface *surface)
{
    // With fewer than two corners there is no triangle and the result is 0. Otherwise each
    // consecutive pair after the first corner forms one triangle, so n corners give n - 2
    // triangles.
    listitem *first = surface->corners;
    if (!first || !first->next)
        return 0;
    double sum = 0;
    for (listitem *b = first->next; b->next; b = b->next)
        sum += tetra6(at(corner_vertex(first)), at(corner_vertex(b)), at(corner_vertex(b->next)));
    return sum;
}

double surface_volume6(Surface *surface)
{
    // The tessellator's triangles come back as surfaces in their own list; each is fanned like a
    // polygon, and the list is freed afterwards.
    listitem *triangles = surface_get_triangulations(surface);
    if (!triangles)
        return fan_volume6(surface);
    double sum = 0;
    for (listitem *link = triangles; link; link = link->next)
        sum += fan_volume6(static_cast<Surface *>(link->data));
    vorl_surfacelist_free(&triangles);
    return sum;
}

// Newell's method: the summed edge terms give a normal whose length is twice the polygon's area.
// For example, the unit square (0,0,0), (1,0,0), (1,1,0), (0,1,0) gives (0, 0, 2), so its area is
// 1.
Vec newell(Surface *surface)
{
    Vec n{0, 0, 0};
    for (listitem *link = surface->corners; link; link = link->next) {
        Vec p = at(corner_vertex(link));
        // The last corner pairs with the first, closing the loop.
        Vec q = at(corner_vertex(link->next ? link->next : surface->corners));
        n.x += (p.y - q.y) * (p.z + q.z);
        n.y += (p.z - q.z) * (p.x + q.x);
        n.z += (p.x - q.x) * (p.y + q.y);
    }
    return n;
}

double length(Vec v)
{
    return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
}

using Edge = std::pair<const Vertex *, const Vertex *>;
// The first pointer's hash is multiplied by 31 before the xor, so an edge and its reverse usually
// hash apart.
struct EdgeHash {
    size_t operator()(const Edge &edge) const
    {
        return std::hash<const void *>()(edge.first) * 31 ^ std::hash<const void *>()(edge.second);
    }
};

std::string describe(const Edge &edge, int this_way, int other_way)
{
    char text[256];
    snprintf(text, sizeof text, "edge (%g %g %g)-(%g %g %g) used %d time(s) this way and %d the other",
             edge.first->position.x, edge.first->position.y, edge.first->position.z,
             edge.second->position.x, edge.second->position.y, edge.second->position.z, this_way,
             other_way);
    return text;
}

// The call returns the new tail, which is stored for the next add, so vertices append in call
// order.
Vertex *add_vertex(VorlObject *object, listitem **tail, double x, double y, double z)
{
    Vertex *vertex = new_vertex_set((float)x, (float)y, (float)z);
    *tail = vorl_object_add_vertex_fast(object, vertex, *tail);
    return vertex;
}

// Corners are added in the given order with texture coordinates 0, 0, and the surface is appended
// after *tail.
void add_polygon(VorlObject *object, listitem **tail, const std::vector<Vertex *> &corners)
{
    Surface *surface = new_surface();
    listitem *corner_tail = nullptr;
    for (Vertex *vertex : corners)
        corner_tail = surface_add_vertex_fast(surface, vertex, 0, 0, corner_tail);
    *tail = object_add_surface_fast(object, surface, *tail);
}

VorlObject *named_object(const char *name)
{
    VorlObject *object = vorl_new_object();
    object_set_name(object, name);
    return object;
}

} // namespace

// The tetrahedra from the origin to every polygon sum to the enclosed volume for a closed mesh,
// whatever the origin; the result is positive when the faces wind outward. Non-polygon surfaces
// are skipped.
double volume(VorlObject *object)
{
    double sum = 0;
    for (listitem *link = object->surfacelist; link; link = link->next) {
        auto *surface = static_cast<Surface *>(link->data);
        if (is_polygon(surface))
            sum += surface_volume6(surface);
    }
    return sum / 6;
}

// Each polygon adds half the length of its Newell vector.
double area(VorlObject *object)
{
    double sum = 0;
    for (listitem *link = object->surfacelist; link; link = link->next) {
        auto *surface = static_cast<Surface *>(link->data);
        if (is_polygon(surface))
            sum += length(newell(surface)) / 2;
    }
    return sum;
}

// In a closed, consistently wound mesh, every directed edge is used once and its reverse is used
// once. The first edge that breaks this is described; "" means none did.
std::string closedness_fault(VorlObject *object)
{
    // Each directed edge's uses, and the surface of the last.
    std::unordered_map<Edge, std::pair<int, Surface *>, EdgeHash> uses;
    // Reserves four edges per surface.
    uses.reserve((size_t)object->numsurface * 4);
    for (listitem *link = object->surfacelist; link; link = link->next) {
        auto *surface = static_cast<Surface *>(link->data);
        if (!is_polygon(surface))
            continue;
        for (listitem *c = surface->corners; c; c = c->next) {
            // operator[] starts a new edge at zero uses and no surface.
            auto &use = uses[{corner_vertex(c), corner_vertex(c->next ? c->next : surface->corners)}];
            use.first++;
            use.second = surface;
        }
    }
    for (const auto &[edge, use] : uses) {
        auto back = uses.find({edge.second, edge.first});
        int other_way = back == uses.end() ? 0 : back->second.first;
        // For example, an edge on the border of a hole has 0 uses the other way, and two faces
        // walking an edge in the same direction give 2 uses this way.
        if (use.first != 1 || other_way != 1)
            return describe(edge, use.first, other_way);
        // A slit: one polygon walks the edge there and back.
        if (back->second.second == use.second)
            return describe(edge, use.first, other_way) + " by one surface";
    }
    return "";
}

bool closed_and_outward(VorlObject *object)
{
    // "Outward" is judged by the sign of the volume: faces wound inward make the sum negative.
    return closedness_fault(object).empty() && volume(object) > 0;
}

int zero_area_surfaces(VorlObject *object, double min_area)
{
    int count = 0;
    for (listitem *link = object->surfacelist; link; link = link->next) {
        auto *surface = static_cast<Surface *>(link->data);
        // A polygon counts when it has fewer than three corners or when its Newell area is at most
        // min_area.
        if (is_polygon(surface) &&
            (surface->corner_count < 3 || length(newell(surface)) / 2 <= min_area))
            count++;
    }
    return count;
}

// Builds a pole at the top and another at the bottom, with rings - 1 rings of segments vertices
// each at theta = pi k / rings. The poles join with triangles and the rings with quads. For
// example, segments 8 and rings 4 give 26 vertices and 32 surfaces.
VorlObject *sphere(const char *name, point3_t centre, double radius, int segments, int rings)
{
    VorlObject *object = named_object(name);
    listitem *vertex_tail = nullptr, *surface_tail = nullptr;
    Vertex *top = add_vertex(object, &vertex_tail, centre.x, centre.y, centre.z + radius);
    // ring[k * segments + j]: ring k + 1 from the top, meridian j.
    std::vector<Vertex *> ring;
    ring.reserve((size_t)segments * (rings - 1));
    for (int k = 1; k < rings; k++) {
        // phi is offset by half a segment, so no vertex lies on the meridian at phi 0.
        double theta = M_PI * k / rings;
        for (int j = 0; j < segments; j++) {
            double phi = 2 * M_PI * (j + 0.5) / segments;
            ring.push_back(add_vertex(object, &vertex_tail,
                                      centre.x + radius * std::sin(theta) * std::cos(phi),
                                      centre.y + radius * std::sin(theta) * std::sin(phi),
                                      centre.z + radius * std::cos(theta)));
        }
    }
    Vertex *bottom = add_vertex(object, &vertex_tail, centre.x, centre.y, centre.z - radius);
    // j % segments wraps meridian segments back to 0, which closes each ring.
    auto v = [&](int k, int j) { return ring[(size_t)k * segments + (j % segments)]; };
    for (int j = 0; j < segments; j++)
        add_polygon(object, &surface_tail, {top, v(0, j), v(0, j + 1)});
    for (int k = 0; k + 2 < rings; k++)
        for (int j = 0; j < segments; j++)
            add_polygon(object, &surface_tail, {v(k, j), v(k + 1, j), v(k + 1, j + 1), v(k, j + 1)});
    for (int j = 0; j < segments; j++)
        add_polygon(object, &surface_tail, {v(rings - 2, j), bottom, v(rings - 2, j + 1)});
    // Normals are recomputed after all surfaces exist.
    object_calc_normals_force(object);
    return object;
}

VorlObject *cylinder(const char *name, point3_t centre, double radius, double length,
                     int segments, int axis)
{
    VorlObject *object = named_object(name);
    listitem *vertex_tail = nullptr, *surface_tail = nullptr;
    // Local (u, v, w) with w along the axis, taken to (x, y, z) cyclically.
    auto add = [&](double u, double v, double w) {
        double local[3] = {u, v, w}, world[3];
        for (int k = 0; k < 3; k++)
            world[(axis + 1 + k) % 3] = local[k];
        return add_vertex(object, &vertex_tail, centre.x + world[0], centre.y + world[1],
                          centre.z + world[2]);
    };
    std::vector<Vertex *> low, high;
    for (int j = 0; j < segments; j++) {
        const double phi = 2 * M_PI * j / segments;
        low.push_back(add(radius * std::cos(phi), radius * std::sin(phi), -length / 2));
        high.push_back(add(radius * std::cos(phi), radius * std::sin(phi), length / 2));
    }
    for (int j = 0; j < segments; j++) {
        const int k = (j + 1) % segments;
        // One side quad per segment; k wraps the last segment back to the first.
        add_polygon(object, &surface_tail, {low[j], low[k], high[k], high[j]});
    }
    // The top cap follows the ring in order and the bottom cap follows it reversed, so the two
    // caps wind opposite ways.
    add_polygon(object, &surface_tail, std::vector<Vertex *>(high.begin(), high.end()));
    add_polygon(object, &surface_tail, std::vector<Vertex *>(low.rbegin(), low.rend()));
    object_calc_normals_force(object);
    return object;
}

double cylinder_volume(double radius, double length, int segments)
{
    // The area of the inscribed regular polygon, n/2 · sin(2π/n) · r², times the length. For
    // example, 4 segments give 2r² · length.
    return segments / 2.0 * std::sin(2 * M_PI / segments) * radius * radius * length;
}

double sphere_volume(double radius, int segments, int rings)
{
    // A ring of radius rho is a regular segments-gon of area a * rho^2.
    const double a = segments / 2.0 * std::sin(2 * M_PI / segments);
    double sum = 0;
    for (int k = 0; k < rings; k++) {
        // Each band between neighbouring rings of sphere() is a frustum, with volume h/3 (A0 + A1
        // + √(A0 A1)); the end bands have one zero area and are cones.
        double t0 = M_PI * k / rings, t1 = M_PI * (k + 1) / rings;
        double area0 = a * std::pow(radius * std::sin(t0), 2);
        double area1 = a * std::pow(radius * std::sin(t1), 2);
        double height = radius * (std::cos(t0) - std::cos(t1));
        sum += height / 3 * (area0 + area1 + std::sqrt(area0 * area1));
    }
    return sum;
}

VorlObject *turned_cube(const char *name, point3_t centre, double size, double degrees)
{
    VorlObject *object = named_object(name);
    listitem *vertex_tail = nullptr, *surface_tail = nullptr;
    // Rotates the cube about the z axis through the centre by degrees.
    const double c = std::cos(degrees * M_PI / 180), s = std::sin(degrees * M_PI / 180);
    // The unit-cube corners, bottom face 0–3 then top face 4–7, each face going around in order;
    // subtracting 0.5 centres them.
    static const int kCorner[8][3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0},
                                      {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}};
    Vertex *v[8];
    for (int i = 0; i < 8; i++) {
        double x = (kCorner[i][0] - 0.5) * size, y = (kCorner[i][1] - 0.5) * size;
        double z = (kCorner[i][2] - 0.5) * size;
        v[i] = add_vertex(object, &vertex_tail, centre.x + c * x - s * y, centre.y + s * x + c * y,
                          centre.z + z);
    }
    // Each face lists its corners counter-clockwise as seen from outside, so volume() of the cube
    // is size³.
    add_polygon(object, &surface_tail, {v[0], v[3], v[2], v[1]});
    add_polygon(object, &surface_tail, {v[4], v[5], v[6], v[7]});
    add_polygon(object, &surface_tail, {v[0], v[1], v[5], v[4]});
    add_polygon(object, &surface_tail, {v[2], v[3], v[7], v[6]});
    add_polygon(object, &surface_tail, {v[0], v[4], v[7], v[3]});
    add_polygon(object, &surface_tail, {v[1], v[2], v[6], v[5]});
    object_calc_normals_force(object);
    return object;
}

} // namespace solid
