// primitive_solids.cpp: the solid shapes: box, block, sphere and cylinder.
#include "model/primitives.h"

#include "model/count_bounds.h"
#include "model/object_transform.h"
#include "model/prefs_values.h"
#include "model/primitive_surfaces.h"
#include "model/surface.h"
#include "model/vertex.h"

#include <algorithm>
#include <cmath>
#include <vector>

using namespace primitive_surfaces;

namespace
{

// ---- box ----

// The box between two corners: eight vertices and six one-sided quads
// facing out.
void add_corner_box(VorlObject *object, const point3_t &lo, const point3_t &hi)
{
    // Indices 0 to 3 lie at lo.z and 4 to 7 at hi.z, each group going round (lo.x, lo.y), (lo.x,
    // hi.y), (hi.x, hi.y), (hi.x, lo.y), so v[i + 4] sits straight above v[i] in z.
    point3_t points[8] = {
        {lo.x, lo.y, lo.z}, {lo.x, hi.y, lo.z}, {hi.x, hi.y, lo.z}, {hi.x, lo.y, lo.z},
        {lo.x, lo.y, hi.z}, {lo.x, hi.y, hi.z}, {hi.x, hi.y, hi.z}, {hi.x, lo.y, hi.z},
    };
    Vertex *v[8];
    for (int i = 0; i < 8; i++)
        v[i] = object_add_new_vertex(object, &points[i]);

    // Each row is one face with its four corners and their texture u, v. Rows 0 and 2 are the lo.z
    // and hi.z faces, rows 1 and 3 the hi.x and lo.x faces, and rows 4 and 5 the hi.y and lo.y
    // faces. Every face spans the whole 0 to 1 texture square.
    const Corner faces[6][4] = {
        {{v[0], 1, 0}, {v[1], 1, 1}, {v[2], 0, 1}, {v[3], 0, 0}},
        {{v[6], 0, 1}, {v[7], 0, 0}, {v[3], 1, 0}, {v[2], 1, 1}},
        {{v[7], 1, 0}, {v[6], 1, 1}, {v[5], 0, 1}, {v[4], 0, 0}},
        {{v[4], 1, 0}, {v[5], 1, 1}, {v[1], 0, 1}, {v[0], 0, 0}},
        {{v[1], 0, 0}, {v[5], 1, 0}, {v[6], 1, 1}, {v[2], 0, 1}},
        {{v[4], 0, 0}, {v[0], 1, 0}, {v[3], 1, 1}, {v[7], 0, 1}},
    };
    // The surfaces are one-sided (twosided 0) and go in at the head, so the last row ends up first
    // in the object.
    for (const auto &face : faces)
        object_add_surface_head(object, make_surface(face, 4, 0));
}

// ---- block ----

// The vertices of one face of the block, by index along the face's first
// and second axis (the first named in the block's quad table).
class FaceGrid
{
  public:
    // A grid of first_cells by second_cells quads has one more vertex along each side. For
    // example, FaceGrid(2, 3) holds 3 * 4 = 12 pointers, all null until they are filled.
    FaceGrid(int first_cells, int second_cells)
        : width_(first_cells + 1), cells_(size_t(first_cells + 1) * size_t(second_cells + 1))
    {
    }
    // The grid is stored by rows of the second index and has no bounds check, so a must lie in 0
    // .. first_cells and b in 0 .. second_cells. In a 2 by 3 grid, (1, 2) is cell 2 * 3 + 1 = 7.
    Vertex *&operator()(int a, int b) { return cells_[size_t(b) * width_ + a]; }

  private:
    size_t width_;
    std::vector<Vertex *> cells_;
};

// Coordinate of grid index i of count cells across [-0.5, 0.5]; both ends
// exact, so that the faces meet the box's planes exactly.
float block_coordinate(int i, int count)
{
    // With count 4, index 1 gives 0.25 - 0.5 = -0.25, and index 4 gives 4 / 4 - 0.5 = 0.5.
    return i == 0 ? -0.5f : float(i) / float(count) - 0.5f;
}

// ---- sphere ----

// What tells the "sphere" object apart from a sphere added to an object.
struct SphereStyle {
    // When true, vertices go in at the object's head. When false, they are appended behind the
    // ends through append_vertex.
    bool prepend_vertices;
    // With the half step, both poles get u = 1 - (i + 0.5) * s, the middle of the cell's u range,
    // rather than one of its edges.
    bool pole_half_step; // pole corners sit half a cell inside in u
};

// Ring 0 is the pole at -radii.y and ring n the pole at +radii.y, with latitude phi running from
// -pi/2 to pi/2. Meridians split the full turn into n parts. Each axis is scaled by its own radius
// and shifted by centre, so the vertices are placed in the object's own coordinates and not about
// the origin.
void build_sphere(VorlObject *object, point3_t radii, point3_t centre, int n,
                  const SphereStyle &style)
{
    // Texture u runs from 1 down to 0 across the meridians, and v runs from 0 at the south pole to
    // 1 at the north pole, in steps of s.
    const float s = 1.0f / float(n);
    ObjectEnds ends(object);
    auto make_vertex = [&](int ring, int meridian) {
        // With n = 4, ring 1 has phi = (1 - 2) * pi / 4 = -pi/4, ring 2 is the equator (phi 0),
        // and meridian 1 has theta = pi/2.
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
    // The ring of index r and meridian m is stored at (r - 1) * n + m. With n = 4 there are 12
    // entries, and ring 3, meridian 2 is entry 10.
    std::vector<Vertex *> rings(size_t(n - 1) * size_t(n));
    for (int ring = 1; ring < n; ring++)
        for (int meridian = 0; meridian < n; meridian++)
            rings[size_t(ring - 1) * n + meridian] = make_vertex(ring, meridian);
    Vertex *north = make_vertex(n, 0);
    // The modulo sends meridian n back to meridian 0, which closes the seam in space. The u given
    // at the same corner still reaches 0, so the texture does not jump back to 1. Only rings 1 ..
    // n - 1 are valid here.
    auto at = [&](int ring, int meridian) { return rings[size_t(ring - 1) * n + meridian % n]; };
    auto add = [&](std::initializer_list<Corner> corners) {
        object_add_surface_head(object, make_surface(corners, 0));
    };

    // Bands join ring a to ring a + 1 for a = 1 .. n - 2. That makes n - 2 bands of n cells, which
    // is what sphere_made counts.
    for (int a = 1; a <= n - 2; a++) {
        for (int i = 0; i < n; i++) {
            // Corners A and B lie on meridian i, and C and D on meridian i + 1. A and D are on
            // ring a, B and C on ring a + 1.
            Corner A = {at(a, i), 1 - i * s, a * s};
            Corner B = {at(a + 1, i), 1 - i * s, (a + 1) * s};
            Corner C = {at(a + 1, i + 1), 1 - (i + 1) * s, (a + 1) * s};
            Corner D = {at(a, i + 1), 1 - (i + 1) * s, a * s};
            // Split cells alternate their diagonal in a checkerboard on the parity of a + i: A to
            // C when odd, B to D when even. Both triangles keep the cyclic order A, B, C, D of the
            // quad.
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
    // Each south cap triangle goes pole, ring 1 at i, ring 1 at i + 1. This matches the bands'
    // order A, B, C, with the pole in place of ring a.
    for (int i = 0; i < n; i++)
        add({{south, 1 - i * s - half, 0},
             {at(1, i), 1 - i * s, s},
             {at(1, i + 1), 1 - (i + 1) * s, s}});
    // Each north cap triangle follows the bands' order C, D, A, with the pole in place of ring a +
    // 1. That is why it visits meridian i + 1 before meridian i.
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

// A sphere of n rings and meridians: n - 2 bands of n quads (or twice as
// many triangles) and two caps of n triangles, over n - 1 rings of n
// vertices and the poles.
ShapeMade sphere_made(int n)
{
    // With n = 8 there are 8 * 6 = 48 band quads (96 triangles if split), plus 16 cap triangles,
    // giving 64 or 112 surfaces. There are 8 * 7 + 2 = 58 vertices. Doubles keep large preference
    // values from overflowing.
    const double bands = double(n) * double(n - 2) * (prefs.sphere_triangles ? 2 : 1);
    return {bands + 2.0 * n, double(n) * double(n - 1) + 2};
}

// Whether a sphere of n rings and meridians stays within what one step
// makes.
bool sphere_fits(const char *what, int n)
{
    const ShapeMade made = sphere_made(n);
    // The label is passed through to made_counts_fit along with both counts.
    return made_counts_fit(what, made.surfaces, made.vertices);
}

} // namespace

// ---- box ----

VorlObject *object_add_cube_view(VorlObject *target, float x, float y, float z)
{
    ObjectEnds ends(target);
    return object_add_cube_view(ends, x, y, z);
}

VorlObject *object_add_cube_view(ObjectEnds &ends, float x, float y, float z)
{
    return add_with_own_normals(ends, VertexPlace::kBehind, [&](VorlObject *object) {
        // The cube is centred on the origin, with full sizes x, y, z.
        const float hx = x / 2, hy = y / 2, hz = z / 2;
        // Vertices 0 to 3 lie at -hy and 4 to 7 at +hy. In the face table, the rows are the -y,
        // +y, +z, -z, -x and +x faces, in that order.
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
            // The holder keeps the surface until object_add_surface_head has been given it, and
            // release() then leaves it to the object. Unlike add_corner_box, these quads carry no
            // texture coordinates.
            SurfaceMade surface(new_surface());
            if (surface.get())
                surface_add_quad_refs(surface.get(), v[face[0]], v[face[1]], v[face[2]],
                                      v[face[3]]);
            object_add_surface_head(object, surface.get());
            surface.release();
        }
    });
}

VorlObject *create_regular_cube()
{
    VorlObject *object = vorl_new_object();
    if (!object)
        return nullptr;
    // The result of the call is not checked, so the object is named and returned either way.
    object_add_cube_view(object, 1, 1, 1);
    object_set_name(object, "box");
    return object;
}

VorlObject *create_regular_cube_at(point3_t *centre)
{
    VorlObject *object = create_regular_cube();
    // A null centre leaves the cube at the origin.
    if (object && centre)
        translate_object(object, centre);
    return object;
}

// The box spans the componentwise min and max of the two corners, so their order does not matter.
// For example, p = (2, 0, 5) and q = (0, 4, 1) give lo (0, 0, 1), hi (2, 4, 5) and loc (1, 2, 3).
// The vertices keep their own absolute coordinates.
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
    // Each count is clamped to at least 1, so every face has a cell and the divisions stay finite.
    // hx, hy and hz are texture steps per cell: with bx = 2, hx is 0.5.
    const int bx = std::max(1, prefs.blockx);
    const int by = std::max(1, prefs.blocky);
    const int bz = std::max(1, prefs.blockz);
    const float hx = 1.0f / float(bx), hy = 1.0f / float(by), hz = 1.0f / float(bz);
    // Each face is a grid of quads; its vertices are at most one more a side.
    const double faces = 2.0 * (double(bx) * by + double(by) * bz + double(bx) * bz);
    const double corners =
        2.0 * (double(bx + 1) * (by + 1) + double(by + 1) * (bz + 1) + double(bx + 1) * (bz + 1));
    // This is checked before any object exists, so a refusal has nothing to free.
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
    // Back (z = -0.5) and front (z = +0.5) make all their own vertices, (bx + 1) * (by + 1) each.
    for (int j = 0; j <= by; j++) {
        for (int i = 0; i <= bx; i++) {
            back(i, j) = make(cx(i), cy(j), -0.5f);
            front(i, j) = make(cx(i), cy(j), 0.5f);
        }
    }
    // Left and right are indexed (y, z). Only inner z columns make vertices. The two z ends reuse
    // column 0 or column bx of back or front. With bz = 1, no vertices are made here at all.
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
    // Top and bottom are indexed (x, z). Inner points are new. Points on the x edges come from
    // left or right, and the rest of the border comes from back or front. Top takes index by of
    // its neighbour, bottom takes 0.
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
    // Back's u falls as x grows while front's rises, and the two walk their corners in opposite
    // orders, since the faces look opposite ways. The same pairing holds for left and right and
    // for top and bottom below.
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
    // For left and right, m steps along y and gives v, and w steps along z and gives u.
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
    // For top and bottom, w steps along x and gives u, and a steps along z and gives v.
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
    // The counts are checked before an object is made. sphere_segments is read twice, and both
    // calls read the same preference.
    if (!sphere_fits("add sphere", sphere_segments()))
        return nullptr;
    VorlObject *object = new_named_object("sphere");
    if (!object)
        return nullptr;
    // The vertices are prepended and the poles use the half-cell u.
    build_sphere(object, radii, centre, sphere_segments(), {true, true});
    vorl_object_set_crease_angle(object, 45.0f);
    object_calc_normals_force(object);
    // The vertices already include centre, so loc only records it.
    object->loc = centre;
    return object;
}

VorlObject *create_regular_sphere()
{
    // A radius of 0.5 gives the same unit size as the regular cube.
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
    // Unlike sphere_segments, which raises low values to 3, this refuses and tells the user.
    if (prefs.num_surface_div < 3) {
        message_dialog("Please set sphere segments to 3 or above");
        return nullptr;
    }
    // Corners p = (0, 0, 0) and q = (2, 4, 6) give radii (1, 2, 3) about the centre (1, 2, 3).
    // Equal corners give zero radii, putting every vertex at the centre.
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
    // The counts are checked before anything is added to the object.
    if (!sphere_fits("sphere", sphere_segments()))
        return nullptr;
    return add_with_own_normals(ends, VertexPlace::kBehind, [radius](VorlObject *object) {
        // This sphere is centred on the origin with equal radii. Its vertices are appended behind
        // the ends, and its poles get edge-of-cell u values.
        build_sphere(object, {radius, radius, radius}, {0, 0, 0}, sphere_segments(),
                     {false, false});
    });
}

ShapeMade sphere_view_made()
{
    // These are the counts one view sphere would add under the current preferences.
    return sphere_made(sphere_segments());
}

// ---- cylinder ----

// n side quads over two rings of n vertices; a closed end adds a fan of n
// triangles around a vertex of its own.
ShapeMade cylinder_view_made(int cap_a, int cap_b)
{
    // With 16 segments and both ends closed, this gives 16 + 32 = 48 surfaces and 32 + 2 = 34
    // vertices.
    const double n = std::max(3, prefs.cylinder_segments);
    const int caps = (cap_a ? 1 : 0) + (cap_b ? 1 : 0);
    return {n + caps * n, 2 * n + caps};
}

VorlObject *object_add_cylinder_view(VorlObject *target, int code, float radius, float length,
                                     int cap_a, int cap_b)
{
    ObjectEnds ends(target);
    return add_with_own_normals(ends, VertexPlace::kInFront, [&](VorlObject *object) {
        const int n = std::max(3, prefs.cylinder_segments);
        const float step = 2.0f * kPi / float(n);
        PlaneAxes axes;
        // A code outside 0 to 5 has no plane, so every ring vertex stays at the origin.
        const bool placed = plane_axes(code, &axes);
        // Ring A is at the negative end of the depth axis in the XY plane, at
        // the positive end in the others.
        const float depth_a = (code == 0 || code == 3) ? -length / 2 : length / 2;

        // The vectors give each vertex by index for the surfaces. The lists let both rings be
        // handed to the object in one call each.
        std::vector<Vertex *> ring_a(n), ring_b(n);
        listitem *list_a = nullptr, *list_b = nullptr;
        listitem *tail_a = nullptr, *tail_b = nullptr;
        float angle = 0;
        // The angle grows before it is used, so vertex k sits at (k + 1) * step. With n = 4, the
        // angles are pi/2, pi, 3pi/2 and 2pi.
        for (int k = 0; k < n; k++) {
            angle += step;
            point3_t a = {0, 0, 0}, b = {0, 0, 0};
            if (placed) {
                // Matching vertices of the two rings share their in-plane position and differ only
                // in the sign of the depth.
                component(a, axes.first) = component(b, axes.first) = radius * std::cos(angle);
                component(a, axes.second) = component(b, axes.second) = radius * std::sin(angle);
                component(a, axes.depth) = depth_a;
                component(b, axes.depth) = -depth_a;
            }
            ring_a[k] = new_vertex_set(a.x, a.y, a.z);
            ring_b[k] = new_vertex_set(b.x, b.y, b.z);
            // Passing the tail lets each item be appended without walking the list.
            tail_a = list_add_item_fast(&list_a, tail_a, ring_a[k]);
            tail_b = list_add_item_fast(&list_b, tail_b, ring_b[k]);
        }

        // The sides are seen from inside when an end is open.
        const int sides_twosided = (cap_a && cap_b) ? 0 : 1;
        // For the last side, next wraps to vertex 0 while u2 reaches 0, which closes the seam.
        for (int t = 0; t < n; t++) {
            const int next = (t + 1) % n;
            const float u1 = 1 - float(t) / float(n), u2 = 1 - float(t + 1) / float(n);
            object_add_surface_head(object, make_surface({{ring_a[next], u2, 1},
                                                          {ring_b[next], u2, 0},
                                                          {ring_b[t], u1, 0},
                                                          {ring_a[t], u1, 1}},
                                                         sides_twosided));
        }
        // The ring vertices are added only after the side surfaces that use them, ring A before
        // ring B.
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
            // The sum skips null vertices but the divisor stays n. For a ring around the axis, the
            // in-plane terms cancel out, leaving about the ring's depth.
            point3_t average = {sum.x / float(n), sum.y / float(n), sum.z / float(n)};
            // Each closed end adds this one extra vertex, which matches the caps term in
            // cylinder_view_made.
            Vertex *centre = object_add_new_vertex_head(object, &average);
            for (int i = 0; i < n; i++) {
                // Cap corners all have texture 0, 0, and the triangles are one-sided.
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
    // Both ends open or close together, following prefs.cylinder_has_ends, with radius 0.5 and
    // length 1.
    object_add_cylinder_view(object, code, 0.5f, 1.0f, prefs.cylinder_has_ends,
                             prefs.cylinder_has_ends);
    return object;
}
