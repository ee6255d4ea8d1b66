// primitives.cpp: the ready-made shapes, from the box to the points (the icosahedron has a file of its own).
#include "model/primitives.h"

#include "model/alloc.h"
#include "model/count_bounds.h"
#include "model/list.h"
#include "model/normals.h"
#include "model/object.h"
#include "model/object_class.h"
#include "model/object_transform.h"
#include "model/prefs_values.h"
#include "model/primitive_surfaces.h"
#include "model/surface.h"
#include "model/texture_mapping.h"
#include "model/vertex.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <initializer_list>
#include <vector>

using namespace primitive_surfaces;

namespace primitive_surfaces {

Surface *make_surface(const Corner *corners, int count, int twosided, int type)
{
    Surface *surface = new_surface();
    if (!surface)
        return nullptr;
    surface_set_type(surface, type);
    surface_set_twosided(surface, twosided);
    listitem *tail = nullptr;
    for (int i = 0; i < count; i++) {
        const Corner &c = corners[i];
        if (listitem *added = surface_add_vertex_fast(surface, c.vertex, c.u, c.v, tail))
            tail = added;
    }
    return surface;
}

Surface *make_surface(std::initializer_list<Corner> corners, int twosided, int type)
{
    return make_surface(corners.begin(), int(corners.size()), twosided, type);
}

} // namespace primitive_surfaces

namespace {

constexpr float kPi = 3.14159265358979323846f;

float &component(point3_t &p, int axis)
{
    return axis == 0 ? p.x : axis == 1 ? p.y : p.z;
}

float component(const point3_t &p, int axis)
{
    return axis == 0 ? p.x : axis == 1 ? p.y : p.z;
}

float radians(float degrees)
{
    return degrees * kPi / 180.0f;
}

point3_t midpoint(const point3_t &p, const point3_t &q)
{
    return {(p.x + q.x) / 2, (p.y + q.y) / 2, (p.z + q.z) / 2};
}

// The point a along the plane's first axis and b along its second.
point3_t in_plane(int code, float a, float b)
{
    point3_t p = {0, 0, 0};
    PlaneAxes axes;
    if (plane_axes(code, &axes)) {
        component(p, axes.first) = a;
        component(p, axes.second) = b;
    }
    return p;
}

// p with its first and / or second in-plane coordinate taken from q.
point3_t plane_corner(int code, const point3_t &p, const point3_t &q, bool first_from_q,
                      bool second_from_q)
{
    PlaneAxes axes;
    if (!plane_axes(code, &axes))
        return {0, 0, 0};
    point3_t corner = p;
    if (first_from_q)
        component(corner, axes.first) = component(q, axes.first);
    if (second_from_q)
        component(corner, axes.second) = component(q, axes.second);
    return corner;
}

// Half the extents of the box of p and q along the plane's two axes.
void plane_radii(int code, const point3_t &p, const point3_t &q, float *r1, float *r2)
{
    PlaneAxes axes;
    *r1 = *r2 = 0;
    if (!plane_axes(code, &axes))
        return;
    *r1 = std::fabs(component(q, axes.first) - component(p, axes.first)) / 2;
    *r2 = std::fabs(component(q, axes.second) - component(p, axes.second)) / 2;
}

// Two equal corners would make a shape without area: they become the
// corners of a unit square in the plane (the depth stays).
void widen_equal_corners(int code, point3_t *p, point3_t *q)
{
    PlaneAxes axes;
    if (p->x != q->x || p->y != q->y || p->z != q->z || !plane_axes(code, &axes))
        return;
    for (int axis : {axes.first, axes.second}) {
        component(*p, axis) -= 0.5f;
        component(*q, axis) += 0.5f;
    }
}

// A new vertex at p appended behind the ends (object_add_new_vertex), so
// that a shape of n parts costs n, not n * n, whatever the object holds.
// Results: the vertex; NULL (with the warning) when memory runs out.
Vertex *append_vertex(ObjectEnds &ends, const point3_t &p)
{
    Vertex *vertex = new_vertex_set(p.x, p.y, p.z);
    if (!ends.add_vertex(vertex)) {
        vertex_free(vertex);
        return nullptr;
    }
    return vertex;
}

// object_add_surface behind the ends; a NULL surface gets the warning.
void append_surface(ObjectEnds &ends, Surface *surface)
{
    if (!ends.add_surface(surface))
        surface_free(surface);
}

// Where a shape's vertices go in the object's list: a shape built by
// prepending puts them in front, one built by appending behind.
enum class VertexPlace { kInFront, kBehind };

// Builds a shape into a scratch object with the object's crease angle,
// forces the scratch object's normals, then moves the shape into the object:
// the vertices to their place, the surfaces (prepended by every builder) in
// front, each list in its order. The shape's vertices are its own, so its
// normals are what forcing the whole object gives them, at the cost of the
// shape alone: a file of many shape lines for one object stays linear.
// Results: the object; NULL for a NULL object.
template <class Build>
VorlObject *add_with_own_normals(ObjectEnds &ends, VertexPlace place, Build build)
{
    VorlObject *object = ends.object();
    if (!object)
        return nullptr;
    VorlObject *shape = vorl_new_object();
    if (!shape)
        return nullptr;
    shape->crease = object->crease;
    build(shape);
    object_calc_normals_force(shape);

    for (listitem *link = shape->vertexlist; link; link = link->next)
        static_cast<Vertex *>(link->data)->owner = object;
    for (listitem *link = shape->surfacelist; link; link = link->next)
        static_cast<Surface *>(link->data)->owner = object;
    if (place == VertexPlace::kInFront)
        list_prepend_list(&object->vertexlist, shape->vertexlist);
    else
        ends.append_vertex_list(shape->vertexlist);
    list_prepend_list(&object->surfacelist, shape->surfacelist);
    object->numvert += shape->numvert;
    object->numsurface += shape->numsurface;
    object->geometry_changed = 1;
    object_changed(object);
    shape->vertexlist = shape->surfacelist = nullptr;
    shape->numvert = shape->numsurface = 0;
    object_free(shape);
    return object;
}

VorlObject *new_named_object(const char *name)
{
    VorlObject *object = vorl_new_object();
    if (object && name)
        object_set_name(object, name);
    return object;
}

// ---- box ----

// The box between two corners: eight vertices and six one-sided quads
// facing out.
void add_corner_box(VorlObject *object, const point3_t &lo, const point3_t &hi)
{
    point3_t points[8] = {
        {lo.x, lo.y, lo.z}, {lo.x, hi.y, lo.z}, {hi.x, hi.y, lo.z}, {hi.x, lo.y, lo.z},
        {lo.x, lo.y, hi.z}, {lo.x, hi.y, hi.z}, {hi.x, hi.y, hi.z}, {hi.x, lo.y, hi.z},
    };
    Vertex *v[8];
    for (int i = 0; i < 8; i++)
        v[i] = object_add_new_vertex(object, &points[i]);

    const Corner faces[6][4] = {
        {{v[0], 1, 0}, {v[1], 1, 1}, {v[2], 0, 1}, {v[3], 0, 0}},
        {{v[6], 0, 1}, {v[7], 0, 0}, {v[3], 1, 0}, {v[2], 1, 1}},
        {{v[7], 1, 0}, {v[6], 1, 1}, {v[5], 0, 1}, {v[4], 0, 0}},
        {{v[4], 1, 0}, {v[5], 1, 1}, {v[1], 0, 1}, {v[0], 0, 0}},
        {{v[1], 0, 0}, {v[5], 1, 0}, {v[6], 1, 1}, {v[2], 0, 1}},
        {{v[4], 0, 0}, {v[0], 1, 0}, {v[3], 1, 1}, {v[7], 0, 1}},
    };
    for (const auto &face : faces)
        object_add_surface_head(object, make_surface(face, 4, 0));
}

// ---- block ----

// The vertices of one face of the block, by index along the face's first
// and second axis (the first named in the block's quad table).
class FaceGrid {
public:
    FaceGrid(int first_cells, int second_cells)
        : width_(first_cells + 1), cells_(size_t(first_cells + 1) * size_t(second_cells + 1))
    {
    }
    Vertex *&operator()(int a, int b) { return cells_[size_t(b) * width_ + a]; }

private:
    size_t width_;
    std::vector<Vertex *> cells_;
};

// Coordinate of grid index i of count cells across [-0.5, 0.5]; both ends
// exact, so that the faces meet the box's planes exactly.
float block_coordinate(int i, int count)
{
    return i == 0 ? -0.5f : float(i) / float(count) - 0.5f;
}

// ---- sphere ----

// What tells the "sphere" object apart from a sphere added to an object.
struct SphereStyle {
    bool prepend_vertices;
    bool pole_half_step; // pole corners sit half a cell inside in u
};

void build_sphere(VorlObject *object, point3_t radii, point3_t centre, int n,
                  const SphereStyle &style)
{
    const float s = 1.0f / float(n);
    ObjectEnds ends(object);
    auto make_vertex = [&](int ring, int meridian) {
        float phi = (float(ring) - float(n) * 0.5f) * kPi / float(n);
        float theta = float(meridian) * 2.0f * kPi / float(n);
        point3_t p = {std::cos(theta) * std::cos(phi) * radii.x + centre.x,
                      std::sin(phi) * radii.y + centre.y,
                      std::sin(theta) * std::cos(phi) * radii.z + centre.z};
        return style.prepend_vertices ? object_add_new_vertex_head(object, &p)
                                      : append_vertex(ends, p);
    };

    // Each pole is one vertex; rings 1 .. n-1 hold n vertices each.
    Vertex *south = make_vertex(0, 0);
    std::vector<Vertex *> rings(size_t(n - 1) * size_t(n));
    for (int ring = 1; ring < n; ring++)
        for (int meridian = 0; meridian < n; meridian++)
            rings[size_t(ring - 1) * n + meridian] = make_vertex(ring, meridian);
    Vertex *north = make_vertex(n, 0);
    auto at = [&](int ring, int meridian) { return rings[size_t(ring - 1) * n + meridian % n]; };
    auto add = [&](std::initializer_list<Corner> corners) {
        object_add_surface_head(object, make_surface(corners, 0));
    };

    for (int a = 1; a <= n - 2; a++) {
        for (int i = 0; i < n; i++) {
            Corner A = {at(a, i), 1 - i * s, a * s};
            Corner B = {at(a + 1, i), 1 - i * s, (a + 1) * s};
            Corner C = {at(a + 1, i + 1), 1 - (i + 1) * s, (a + 1) * s};
            Corner D = {at(a, i + 1), 1 - (i + 1) * s, a * s};
            if (!prefs.sphere_triangles) {
                add({A, B, C, D});
            } else if ((a + i) % 2 == 1) {
                add({A, B, C});
                add({C, D, A});
            } else {
                add({D, A, B});
                add({B, C, D});
            }
        }
    }
    const float half = style.pole_half_step ? 0.5f * s : 0.0f;
    for (int i = 0; i < n; i++)
        add({{south, 1 - i * s - half, 0},
             {at(1, i), 1 - i * s, s},
             {at(1, i + 1), 1 - (i + 1) * s, s}});
    for (int i = 0; i < n; i++)
        add({{north, 1 - (i + 1) * s + half, n * s},
             {at(n - 1, i + 1), 1 - (i + 1) * s, (n - 1) * s},
             {at(n - 1, i), 1 - i * s, (n - 1) * s}});
}

// Fewer than three segments would divide by zero or leave the rings
// without room for their neighbours.
int sphere_segments()
{
    return std::max(3, prefs.num_surface_div);
}

// Whether a sphere of n rings and meridians stays within what one step
// makes: n - 2 bands of n quads (or twice as many triangles) and two caps
// of n triangles, over n - 1 rings of n vertices and the poles.
bool sphere_fits(const char *what, int n)
{
    const double bands = double(n) * double(n - 2) * (prefs.sphere_triangles ? 2 : 1);
    return made_counts_fit(what, bands + 2.0 * n, double(n) * double(n - 1) + 2);
}

// ---- disk and ellipse ----

VorlObject *make_disk(int code, float r1, float r2, int count)
{
    VorlObject *object = new_named_object("disk");
    if (!object)
        return nullptr;
    object_add_disk_view(object, code, r1, r2, count);
    calc_texture_coors(object, code);
    object_calc_normals_force(object);
    return object;
}

// A surface holds at most kMaxSurfaceCorners corners: more points would only
// leave loose vertices behind refused corners.
int line_point_count(int count)
{
    return std::min(count, kMaxSurfaceCorners);
}

// ---- line grid ----

// An open line over two new vertices appended to the object, prepended.
void add_line(ObjectEnds &ends, point3_t from, point3_t to)
{
    Vertex *a = append_vertex(ends, from);
    Vertex *b = append_vertex(ends, to);
    object_add_surface_head(ends.object(), make_surface({{a, 0, 0}, {b, 0, 0}}, 1, SURFACE_LINE));
}

} // namespace

bool plane_axes(int code, PlaneAxes *axes)
{
    switch (code) {
    case 0:
    case 3:
        *axes = {0, 1, 2};
        return true;
    case 1:
    case 4:
        *axes = {2, 1, 0};
        return true;
    case 2:
    case 5:
        *axes = {0, 2, 1};
        return true;
    default:
        return false;
    }
}

// ---- box ----

VorlObject *object_add_cube_view(VorlObject *target, float x, float y, float z)
{
    ObjectEnds ends(target);
    return object_add_cube_view(ends, x, y, z);
}

VorlObject *object_add_cube_view(ObjectEnds &ends, float x, float y, float z)
{
    return add_with_own_normals(ends, VertexPlace::kBehind, [&](VorlObject *object) {
        const float hx = x / 2, hy = y / 2, hz = z / 2;
        point3_t points[8] = {
            {-hx, -hy, -hz}, {+hx, -hy, -hz}, {+hx, -hy, +hz}, {-hx, -hy, +hz},
            {-hx, +hy, +hz}, {+hx, +hy, +hz}, {+hx, +hy, -hz}, {-hx, +hy, -hz},
        };
        Vertex *v[8];
        for (int i = 0; i < 8; i++)
            v[i] = object_add_new_vertex(object, &points[i]);

        const int faces[6][4] = {
            {0, 1, 2, 3}, {7, 4, 5, 6}, {4, 3, 2, 5}, {6, 1, 0, 7}, {7, 0, 3, 4}, {5, 2, 1, 6},
        };
        for (const auto &face : faces) {
            Surface *surface = new_surface();
            if (surface)
                surface_add_quad_refs(surface, v[face[0]], v[face[1]], v[face[2]], v[face[3]]);
            object_add_surface_head(object, surface);
        }
    });
}

VorlObject *create_regular_cube()
{
    VorlObject *object = vorl_new_object();
    if (!object)
        return nullptr;
    object_add_cube_view(object, 1, 1, 1);
    object_set_name(object, "box");
    return object;
}

VorlObject *create_regular_cube_at(point3_t *centre)
{
    VorlObject *object = create_regular_cube();
    if (object && centre)
        translate_object(object, centre);
    return object;
}

VorlObject *add_cube(int code, point3_t *p, point3_t *q)
{
    // Every code gets the box of the two corners: the box has no plane.
    (void)code;
    VorlObject *object = vorl_new_object();
    if (!object)
        return nullptr;
    point3_t lo, hi;
    calc_min_point(p, q, &lo);
    calc_max_point(p, q, &hi);
    add_corner_box(object, lo, hi);
    object_calc_normals_force(object);
    object_set_name(object, "box");
    object->loc = midpoint(*p, *q);
    return object;
}

// ---- block ----

VorlObject *create_regular_block()
{
    const int bx = std::max(1, prefs.blockx);
    const int by = std::max(1, prefs.blocky);
    const int bz = std::max(1, prefs.blockz);
    const float hx = 1.0f / float(bx), hy = 1.0f / float(by), hz = 1.0f / float(bz);
    // Each face is a grid of quads; its vertices are at most one more a side.
    const double faces = 2.0 * (double(bx) * by + double(by) * bz + double(bx) * bz);
    const double corners = 2.0 * (double(bx + 1) * (by + 1) + double(by + 1) * (bz + 1) +
                                  double(bx + 1) * (bz + 1));
    if (!made_counts_fit("add block", faces, corners))
        return nullptr;

    VorlObject *object = vorl_new_object();
    if (!object)
        return nullptr;
    auto make = [object](float x, float y, float z) {
        point3_t p = {x, y, z};
        return object_add_new_vertex_head(object, &p);
    };
    auto cx = [bx](int i) { return block_coordinate(i, bx); };
    auto cy = [by](int i) { return block_coordinate(i, by); };
    auto cz = [bz](int i) { return block_coordinate(i, bz); };

    // back/front by (x, y), left/right by (y, z), top/bottom by (x, z);
    // vertices on edges and corners belong to the face made first.
    FaceGrid back(bx, by), front(bx, by), left(by, bz), right(by, bz), top(bx, bz), bottom(bx, bz);
    for (int j = 0; j <= by; j++) {
        for (int i = 0; i <= bx; i++) {
            back(i, j) = make(cx(i), cy(j), -0.5f);
            front(i, j) = make(cx(i), cy(j), 0.5f);
        }
    }
    for (int k = 0; k <= bz; k++) {
        for (int j = 0; j <= by; j++) {
            if (k > 0 && k < bz) {
                left(j, k) = make(-0.5f, cy(j), cz(k));
                right(j, k) = make(0.5f, cy(j), cz(k));
            } else {
                FaceGrid &end = k == 0 ? back : front;
                left(j, k) = end(0, j);
                right(j, k) = end(bx, j);
            }
        }
    }
    for (int l = 0; l <= bz; l++) {
        for (int m = 0; m <= bx; m++) {
            if (m > 0 && m < bx && l > 0 && l < bz) {
                top(m, l) = make(cx(m), 0.5f, cz(l));
                bottom(m, l) = make(cx(m), -0.5f, cz(l));
            } else if (m == 0 || m == bx) {
                FaceGrid &side = m == 0 ? left : right;
                top(m, l) = side(by, l);
                bottom(m, l) = side(0, l);
            } else {
                FaceGrid &end = l == 0 ? back : front;
                top(m, l) = end(m, by);
                bottom(m, l) = end(m, 0);
            }
        }
    }

    auto add = [object](std::initializer_list<Corner> corners) {
        object_add_surface_head(object, make_surface(corners));
    };
    for (int m = 0; m < bx; m++) {
        for (int v = 0; v < by; v++) {
            add({{back(m, v), 1 - m * hx, v * hy},
                 {back(m, v + 1), 1 - m * hx, (v + 1) * hy},
                 {back(m + 1, v + 1), 1 - (m + 1) * hx, (v + 1) * hy},
                 {back(m + 1, v), 1 - (m + 1) * hx, v * hy}});
            add({{front(m + 1, v), (m + 1) * hx, v * hy},
                 {front(m + 1, v + 1), (m + 1) * hx, (v + 1) * hy},
                 {front(m, v + 1), m * hx, (v + 1) * hy},
                 {front(m, v), m * hx, v * hy}});
        }
    }
    for (int m = 0; m < by; m++) {
        for (int w = 0; w < bz; w++) {
            add({{left(m, w + 1), (w + 1) * hz, m * hy},
                 {left(m + 1, w + 1), (w + 1) * hz, (m + 1) * hy},
                 {left(m + 1, w), w * hz, (m + 1) * hy},
                 {left(m, w), w * hz, m * hy}});
            add({{right(m, w), 1 - w * hz, m * hy},
                 {right(m + 1, w), 1 - w * hz, (m + 1) * hy},
                 {right(m + 1, w + 1), 1 - (w + 1) * hz, (m + 1) * hy},
                 {right(m, w + 1), 1 - (w + 1) * hz, m * hy}});
        }
    }
    for (int w = 0; w < bx; w++) {
        for (int a = 0; a < bz; a++) {
            add({{top(w, a), 1 - w * hx, a * hz},
                 {top(w, a + 1), 1 - w * hx, (a + 1) * hz},
                 {top(w + 1, a + 1), 1 - (w + 1) * hx, (a + 1) * hz},
                 {top(w + 1, a), 1 - (w + 1) * hx, a * hz}});
            add({{bottom(w + 1, a), (w + 1) * hx, a * hz},
                 {bottom(w + 1, a + 1), (w + 1) * hx, (a + 1) * hz},
                 {bottom(w, a + 1), w * hx, (a + 1) * hz},
                 {bottom(w, a), w * hx, a * hz}});
        }
    }
    object_calc_normals(object);
    object_set_name(object, "block");
    return object;
}

// ---- sphere ----

VorlObject *add_sphere_size_centre(point3_t radii, point3_t centre)
{
    if (!sphere_fits("add sphere", sphere_segments()))
        return nullptr;
    VorlObject *object = new_named_object("sphere");
    if (!object)
        return nullptr;
    build_sphere(object, radii, centre, sphere_segments(), {true, true});
    vorl_object_set_crease_angle(object, 45.0f);
    object_calc_normals_force(object);
    object->loc = centre;
    return object;
}

VorlObject *create_regular_sphere()
{
    return add_sphere_size_centre({0.5f, 0.5f, 0.5f}, {0, 0, 0});
}

VorlObject *create_regular_sphere_at(point3_t *centre)
{
    point3_t at = centre ? *centre : point3_t{0, 0, 0};
    return add_sphere_size_centre({0.5f, 0.5f, 0.5f}, at);
}

VorlObject *add_sphere(int code, point3_t *p, point3_t *q)
{
    (void)code;
    if (prefs.num_surface_div < 3) {
        message_dialog("Please set sphere segments to 3 or above");
        return nullptr;
    }
    point3_t radii = {std::fabs(q->x - p->x) / 2, std::fabs(q->y - p->y) / 2,
                      std::fabs(q->z - p->z) / 2};
    return add_sphere_size_centre(radii, midpoint(*p, *q));
}

VorlObject *object_add_sphere_view(VorlObject *target, float radius)
{
    ObjectEnds ends(target);
    return object_add_sphere_view(ends, radius);
}

VorlObject *object_add_sphere_view(ObjectEnds &ends, float radius)
{
    if (!sphere_fits("sphere", sphere_segments()))
        return nullptr;
    return add_with_own_normals(ends, VertexPlace::kBehind, [radius](VorlObject *object) {
        build_sphere(object, {radius, radius, radius}, {0, 0, 0}, sphere_segments(),
                     {false, false});
    });
}

// ---- cylinder ----

VorlObject *object_add_cylinder_view(VorlObject *target, int code, float radius, float length,
                                     int cap_a, int cap_b)
{
    ObjectEnds ends(target);
    return add_with_own_normals(ends, VertexPlace::kInFront, [&](VorlObject *object) {
        const int n = std::max(3, prefs.cylinder_segments);
        const float step = 2.0f * kPi / float(n);
        PlaneAxes axes;
        const bool placed = plane_axes(code, &axes);
        // Ring A is at the negative end of the depth axis in the XY plane, at
        // the positive end in the others.
        const float depth_a = (code == 0 || code == 3) ? -length / 2 : length / 2;

        std::vector<Vertex *> ring_a(n), ring_b(n);
        listitem *list_a = nullptr, *list_b = nullptr;
        listitem *tail_a = nullptr, *tail_b = nullptr;
        float angle = 0;
        for (int k = 0; k < n; k++) {
            angle += step;
            point3_t a = {0, 0, 0}, b = {0, 0, 0};
            if (placed) {
                component(a, axes.first) = component(b, axes.first) = radius * std::cos(angle);
                component(a, axes.second) = component(b, axes.second) = radius * std::sin(angle);
                component(a, axes.depth) = depth_a;
                component(b, axes.depth) = -depth_a;
            }
            ring_a[k] = new_vertex_set(a.x, a.y, a.z);
            ring_b[k] = new_vertex_set(b.x, b.y, b.z);
            tail_a = list_add_item_fast(&list_a, tail_a, ring_a[k]);
            tail_b = list_add_item_fast(&list_b, tail_b, ring_b[k]);
        }

        // The sides are seen from inside when an end is open.
        const int sides_twosided = (cap_a && cap_b) ? 0 : 1;
        for (int t = 0; t < n; t++) {
            const int next = (t + 1) % n;
            const float u1 = 1 - float(t) / float(n), u2 = 1 - float(t + 1) / float(n);
            object_add_surface_head(object, make_surface({{ring_a[next], u2, 1},
                                                          {ring_b[next], u2, 0},
                                                          {ring_b[t], u1, 0},
                                                          {ring_a[t], u1, 1}},
                                                         sides_twosided));
        }
        object_add_vertices(object, list_a);
        object_add_vertices(object, list_b);
        list_free(&list_a);
        list_free(&list_b);

        // A fan around the ring's average; ring A's runs the other way round so
        // that both ends face out.
        auto add_cap = [&](const std::vector<Vertex *> &ring, bool reversed) {
            point3_t sum = {0, 0, 0};
            for (Vertex *v : ring) {
                if (!v)
                    continue;
                sum.x += v->position.x;
                sum.y += v->position.y;
                sum.z += v->position.z;
            }
            point3_t average = {sum.x / float(n), sum.y / float(n), sum.z / float(n)};
            Vertex *centre = object_add_new_vertex_head(object, &average);
            for (int i = 0; i < n; i++) {
                Corner here = {ring[i], 0, 0}, next = {ring[(i + 1) % n], 0, 0};
                Surface *triangle = reversed ? make_surface({{centre, 0, 0}, next, here}, 0)
                                             : make_surface({{centre, 0, 0}, here, next}, 0);
                object_add_surface_head(object, triangle);
            }
        };
        if (cap_a)
            add_cap(ring_a, true);
        if (cap_b)
            add_cap(ring_b, false);
    });
}

VorlObject *new_cylinder(int code)
{
    VorlObject *object = new_named_object("cylinder");
    if (!object)
        return nullptr;
    object_add_cylinder_view(object, code, 0.5f, 1.0f, prefs.cylinder_has_ends,
                             prefs.cylinder_has_ends);
    return object;
}

// ---- disk ----

VorlObject *object_add_disk_view(VorlObject *object, int code, float r1, float r2, int count)
{
    ObjectEnds ends(object);
    return object_add_disk_view(ends, code, r1, r2, count);
}

VorlObject *object_add_disk_view(ObjectEnds &ends, int code, float r1, float r2, int count)
{
    if (!ends.object())
        return nullptr;
    const int n = std::max(3, count);
    const float step = 360.0f / float(n);
    // The triangles use these vertices, whatever the object held before.
    std::vector<Vertex *> rim(n);
    for (int i = 0; i < n; i++) {
        const float angle = radians(float(i) * step);
        rim[i] = append_vertex(ends, in_plane(code, r1 * std::cos(angle), r2 * std::sin(angle)));
    }
    Vertex *centre = append_vertex(ends, {0, 0, 0});
    for (int i = 0; i < n; i++)
        append_surface(ends,
                       make_surface({{rim[i], 0, 0}, {rim[(i + 1) % n], 0, 0}, {centre, 0, 0}}));
    return ends.object();
}

VorlObject *create_regular_disk(int code)
{
    return make_disk(code, 0.5f, 0.5f, prefs.disk_segments);
}

VorlObject *add_disk(int code, point3_t *p, point3_t *q)
{
    int count = prefs.disk_segments;
    if (count < 3) {
        printf("3 is the minimum segments");
        count = 3;
    }
    float r1, r2;
    plane_radii(code, *p, *q, &r1, &r2);
    return make_disk(code, r1, r2, count);
}

// ---- ellipse ----

VorlObject *new_circle(int code, float r1, float r2, int count)
{
    VorlObject *object = vorl_new_object();
    if (!object)
        return nullptr;
    Surface *surface = make_surface({}, 1, SURFACE_CLOSEDLINE);
    const int n = line_point_count(count);
    if (surface && n > 0) {
        const float step = 360.0f / float(n);
        // Both lists are built from the last point back, so both end up in
        // angle order.
        for (int k = n - 1; k >= 0; k--) {
            const float angle = radians(float(k) * step);
            point3_t p = in_plane(code, r1 * std::cos(angle), r2 * std::sin(angle));
            Vertex *vertex = object_add_new_vertex_head(object, &p);
            surface_add_vertex_head(surface, vertex, 0, 0);
        }
    }
    object_add_surface(object, surface);
    object_set_name(object, "ellipse");
    calc_texture_coors(object, code);
    object_calc_normals_force(object);
    return object;
}

VorlObject *create_regular_elipse(int code)
{
    return new_circle(code, 0.5f, 0.5f, prefs.ellipse_segments);
}

VorlObject *add_circle(int code, point3_t *p, point3_t *q)
{
    int count = prefs.ellipse_segments;
    if (count < 3) {
        printf("3 is the minimum. Making a 3 sided shape\n");
        count = 3;
    }
    float r1, r2;
    plane_radii(code, *p, *q, &r1, &r2);
    return new_circle(code, r1, r2, count);
}

// ---- arc ----

VorlObject *new_arc(int code, float radius, float start, float end, int segments)
{
    if (start > end)
        std::swap(start, end);
    if (start == end) {
        start = 0;
        end = 360;
    }
    // Also bounds the count before it becomes an int: the angles may come
    // from a file.
    const double wanted = std::round(double(segments) * (double(end) - double(start)) / 360.0);
    int count = 2;
    if (wanted > 2)
        count = int(std::min(wanted, double(kMaxSurfaceCorners - 1)));
    const float step = (end - start) / float(count);

    VorlObject *object = vorl_new_object();
    if (!object)
        return nullptr;
    Surface *surface = make_surface({}, 1, SURFACE_LINE);
    // Built from the end with prepends: the same order as appending, without
    // walking both lists for every point.
    for (int i = count; surface && i >= 0; i--) {
        const float angle = radians(start + float(i) * step);
        point3_t p = in_plane(code, radius * std::cos(angle), radius * std::sin(angle));
        surface_add_vertex_head(surface, object_add_new_vertex_head(object, &p), 0, 0);
    }
    object_add_surface(object, surface);
    object_set_name(object, "arc");
    return object;
}

// ---- rectangle ----

VorlObject *add_rect(int code, point3_t *first, point3_t *second)
{
    point3_t p = *first, q = *second;
    widen_equal_corners(code, &p, &q);
    VorlObject *object = new_named_object("rect");
    if (!object)
        return nullptr;
    object->loc = midpoint(p, q);

    debugf("creating 4 vertices\n");
    const point3_t points[4] = {
        plane_corner(code, p, q, false, false),
        plane_corner(code, p, q, true, false),
        plane_corner(code, p, q, true, true),
        plane_corner(code, p, q, false, true),
    };
    Vertex *r[4];
    for (int i = 0; i < 4; i++)
        r[i] = new_vertex_set(points[i].x, points[i].y, points[i].z);
    debugf("adding 4 vertices to object\n");
    for (Vertex *vertex : r)
        object_add_vertex(object, vertex);
    debugf("adding 4 vertices to surface\n");
    Surface *surface = make_surface({{r[3], 0, 0}, {r[2], 1, 0}, {r[1], 1, 1}, {r[0], 0, 1}});
    debugf("adding surface\n");
    object_add_surface(object, surface);
    debugf("calcing normals\n");
    object_calc_normals_force(object);
    calc_texture_coors(object, code);
    return object;
}

VorlObject *create_regular_rect(int code)
{
    point3_t p = {-0.5f, -0.5f, -0.5f}, q = {0.5f, 0.5f, 0.5f};
    return add_rect(code, &p, &q);
}

// ---- line grid ----

VorlObject *add_grid(int code, point3_t *first, point3_t *second)
{
    point3_t p = *first, q = *second;
    widen_equal_corners(code, &p, &q);
    const int gx = std::max(1, prefs.grid_object_x);
    const int gy = std::max(1, prefs.grid_object_y);
    VorlObject *object = new_named_object("grid");
    if (!object)
        return nullptr;
    object->loc = midpoint(p, q);

    // Each family's lines are spaced along one axis and run along the other
    // from p's side to q's. Without a plane the steps are never placed.
    PlaneAxes axes = {0, 1, 2};
    const bool placed = plane_axes(code, &axes);
    ObjectEnds ends(object);
    auto add_family = [&](int count, int along, int across) {
        const float step = (component(q, along) - component(p, along)) / float(count);
        for (int i = 0; i <= count; i++) {
            point3_t from = {0, 0, 0}, to = {0, 0, 0};
            if (placed) {
                from = p;
                component(from, along) += float(i) * step;
                to = from;
                component(to, across) = component(q, across);
            }
            add_line(ends, from, to);
        }
    };
    add_family(gx, axes.first, axes.second);
    add_family(gy, axes.second, axes.first);
    return object;
}

VorlObject *create_regular_grid(int code)
{
    point3_t p = {-0.5f, -0.5f, -0.5f}, q = {0.5f, 0.5f, 0.5f};
    return add_grid(code, &p, &q);
}

// ---- mesh ----

VorlObject *add_mesh(int code, point3_t *first, point3_t *second)
{
    point3_t p = *first, q = *second;
    widen_equal_corners(code, &p, &q);
    // Zero cells would divide the extent by zero.
    const int mx = std::max(1, prefs.meshx);
    const int my = std::max(1, prefs.meshy);
    const bool triangles = prefs.mesh_triangles != 0;
    if (!made_counts_fit("add mesh", double(mx) * my * (triangles ? 2 : 1),
                         double(mx + 1) * (my + 1)))
        return nullptr;
    VorlObject *object = new_named_object("mesh");
    if (!object)
        return nullptr;
    object->loc = midpoint(p, q);

    PlaneAxes axes;
    const bool placed = plane_axes(code, &axes);
    const int columns = mx + 1;
    const int total = columns * (my + 1);
    std::vector<Vertex *> made(total);
    for (int i = 0; i < total; i++) {
        const int r = i / columns, c = i % columns;
        point3_t at = {0, 0, 0};
        if (placed) {
            at = p;
            component(at, axes.first) +=
                float(c) * ((component(q, axes.first) - component(p, axes.first)) / float(mx));
            component(at, axes.second) +=
                float(r) * ((component(q, axes.second) - component(p, axes.second)) / float(my));
        }
        made[i] = object_add_new_vertex_head(object, &at);
    }
    // The vertices were prepended, so the object lists them last made
    // first: element (r, c) of that list is the vertex made as row my - r,
    // column mx - c.
    auto element = [&](int r, int c) { return made[total - 1 - (r * columns + c)]; };

    for (int r = 0; r < my; r++) {
        for (int c = 0; c < mx; c++) {
            Corner H = {element(r, c), 0, 0}, J = {element(r, c + 1), 0, 0};
            Corner G = {element(r + 1, c), 0, 0}, I = {element(r + 1, c + 1), 0, 0};
            const int k = (r % 2) + c;
            auto add = [&](std::initializer_list<Corner> corners, int material) {
                Surface *surface = make_surface(corners);
                if (surface)
                    surface_set_col(surface, material);
                object_add_surface_head(object, surface);
            };
            if (!triangles) {
                add({H, G, I, J}, k % 2);
            } else if (k % 2 == 0) {
                add({H, G, I}, 0);
                add({H, I, J}, 0);
            } else {
                add({H, G, J}, 1);
                add({J, G, I}, 1);
            }
        }
    }
    calc_texture_coors(object, code);
    object_set_surface_shading(object, 1);
    vorl_object_set_crease_angle(object, 180.0f);
    object_calc_normals_force(object);
    return object;
}

VorlObject *create_regular_mesh(int code)
{
    point3_t p = {-0.5f, -0.5f, -0.5f}, q = {0.5f, 0.5f, 0.5f};
    return add_mesh(code, &p, &q);
}

// ---- points ----

void calc_min_point(point3_t *a, point3_t *b, point3_t *out)
{
    *out = {std::min(a->x, b->x), std::min(a->y, b->y), std::min(a->z, b->z)};
}

void calc_max_point(point3_t *a, point3_t *b, point3_t *out)
{
    *out = {std::max(a->x, b->x), std::max(a->y, b->y), std::max(a->z, b->z)};
}

int make_regular_shape(int code, point3_t *min, point3_t *max, point3_t *centre, int flag)
{
    point3_t h = {0.5f, 0.5f, 0.5f};
    int result = flag;
    PlaneAxes axes;
    if (!flag) {
        // A code without a plane keeps the full cube and answers 0.
        result = 0;
        if (plane_axes(code, &axes)) {
            component(h, axes.depth) = 0;
            result = 1 << code;
        }
    }
    *min = {centre->x - h.x, centre->y - h.y, centre->z - h.z};
    *max = {centre->x + h.x, centre->y + h.y, centre->z + h.z};
    return result;
}
