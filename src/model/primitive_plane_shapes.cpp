// primitive_plane_shapes.cpp: the shapes laid out in a view's plane: disk,
// ellipse, arc, rectangle, line grid and mesh.
#include "model/primitives.h"

#include "model/alloc.h"
#include "model/count_bounds.h"
#include "model/prefs_values.h"
#include "model/primitive_surfaces.h"
#include "model/texture_mapping.h"
#include "model/vertex.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

using namespace primitive_surfaces;

namespace
{

// ---- disk and ellipse ----

VorlObject *make_disk(int code, float r1, float r2, int count)
{
    VorlObject *object = new_named_object("disk");
    if (!object)
        return nullptr;
    // The rim and centre are built first; texture coordinates and then normals are computed from
    // that geometry.
    object_add_disk_view(object, code, r1, r2, count);
    calc_texture_coors(object, code);
    object_calc_normals_force(object);
    return object;
}

// A surface holds at most kMaxSurfaceCorners corners: more points would only
// leave loose vertices behind refused corners.
int line_point_count(int count)
{
    // Only the top is bounded: a count of zero or less stays as it is, and new_circle then makes
    // no points.
    return std::min(count, kMaxSurfaceCorners);
}

// ---- line grid ----

// An open line over two new vertices appended to the object, prepended.
void add_line(ObjectEnds &ends, point3_t from, point3_t to)
{
    // Appending through ends walks from the remembered last links, not from the list heads. The
    // surface goes in at the head at constant cost, so the grid's lines end up in reverse order.
    Vertex *a = append_vertex(ends, from);
    Vertex *b = append_vertex(ends, to);
    object_add_surface_head(ends.object(), make_surface({{a, 0, 0}, {b, 0, 0}}, 1, SURFACE_LINE));
}

} // namespace

// ---- disk ----

VorlObject *object_add_disk_view(VorlObject *object, int code, float r1, float r2, int count)
{
    // A fresh ObjectEnds for a single call; a caller that builds several shapes into one object
    // passes its own, so the ends carry over.
    ObjectEnds ends(object);
    return object_add_disk_view(ends, code, r1, r2, count);
}

VorlObject *object_add_disk_view(ObjectEnds &ends, int code, float r1, float r2, int count)
{
    if (!ends.object())
        return nullptr;
    // Fewer than three segments are raised to three. With eight segments each step is 45 degrees.
    const int n = std::max(3, count);
    const float step = 360.0f / float(n);
    // The triangles use these vertices, whatever the object held before.
    std::vector<Vertex *> rim(n);
    for (int i = 0; i < n; i++) {
        const float angle = radians(float(i) * step);
        // r1 runs along the plane's first axis and r2 along its second; unequal radii give an
        // ellipse.
        rim[i] = append_vertex(ends, in_plane(code, r1 * std::cos(angle), r2 * std::sin(angle)));
    }
    Vertex *centre = append_vertex(ends, {0, 0, 0});
    // Each fan triangle is rim[i], the next rim vertex, then the centre; the modulo closes the fan
    // with rim[n-1], rim[0], centre.
    for (int i = 0; i < n; i++)
        append_surface(ends,
                       make_surface({{rim[i], 0, 0}, {rim[(i + 1) % n], 0, 0}, {centre, 0, 0}}));
    return ends.object();
}

VorlObject *create_regular_disk(int code)
{
    // A radius of 0.5 gives a disk of diameter 1 around the origin.
    return make_disk(code, 0.5f, 0.5f, prefs.disk_segments);
}

VorlObject *add_disk(int code, point3_t *p, point3_t *q)
{
    int count = prefs.disk_segments;
    if (count < 3) {
        // Printed only when the preference is below three; the count then used is three.
        printf("3 is the minimum segments");
        count = 3;
    }
    float r1, r2;
    // Both radii are derived from the two points given in the view's plane.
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
    // When make_surface fails, or n is not positive, no vertices are made at all.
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
        // The minimum of three is applied here; line_point_count then caps the top.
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
    // Reversed angles are swapped, and equal ones mean a full circle from 0 to 360.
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
    // Over 0 to 90 degrees with count 9, each step is 10 degrees.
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
    // These are copies, so widening equal corners never changes the caller's points.
    point3_t p = *first, q = *second;
    widen_equal_corners(code, &p, &q);
    VorlObject *object = new_named_object("rect");
    if (!object)
        return nullptr;
    // loc is set to the centre, while the vertices keep the coordinates of the corners as given.
    object->loc = midpoint(p, q);

    debugf("creating 4 vertices\n");
    // The four corners are listed in order around the rectangle, each flag pair choosing q's or
    // p's side on one axis.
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
    // The corners go in reverse of the made order, r[3] first. The numbers with them run (0,0),
    // (1,0), (1,1), (0,1).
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
    // A unit square centred on the origin.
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
    // When no plane is placed, every line collapses onto the origin; the default axes only fix
    // which family comes first.
    const bool placed = plane_axes(code, &axes);
    ObjectEnds ends(object);
    auto add_family = [&](int count, int along, int across) {
        // There are count + 1 lines. With count 4 over -0.5 to 0.5 the step is 0.25, giving lines
        // at -0.5, -0.25, 0, 0.25 and 0.5.
        const float step = (component(q, along) - component(p, along)) / float(count);
        for (int i = 0; i <= count; i++) {
            point3_t from = {0, 0, 0}, to = {0, 0, 0};
            if (placed) {
                from = p;
                component(from, along) += float(i) * step;
                to = from;
                // The end copies the start and takes q's value on the crossing axis only, so the
                // line spans the rectangle.
                component(to, across) = component(q, across);
            }
            add_line(ends, from, to);
        }
    };
    // The two families together make gx + gy + 2 lines, each over two vertices of its own that no
    // other line shares.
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
    // The counts are worked out in doubles before any int product is formed: faces are mx * my,
    // doubled for triangles, and vertices are (mx + 1) * (my + 1).
    if (!made_counts_fit("add mesh", double(mx) * my * (triangles ? 2 : 1),
                         double(mx + 1) * (my + 1)))
        return nullptr;
    VorlObject *object = new_named_object("mesh");
    if (!object)
        return nullptr;
    object->loc = midpoint(p, q);

    PlaneAxes axes;
    const bool placed = plane_axes(code, &axes);
    // With mx = 2 and my = 1 there are 3 columns and 6 vertices.
    const int columns = mx + 1;
    const int total = columns * (my + 1);
    std::vector<Vertex *> made(total);
    for (int i = 0; i < total; i++) {
        // Index 4 of 6 with 3 columns gives row 1, column 1.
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
            // A checkerboard: the parity flips with each column and each row. Cell (0,0) gives 0
            // and cell (1,0) gives 1.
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
    // Shading and crease angle are set before the forced normal calculation, which runs last.
    object_set_surface_shading(object, 1);
    vorl_object_set_crease_angle(object, 180.0f);
    object_calc_normals_force(object);
    return object;
}

VorlObject *create_regular_mesh(int code)
{
    // Corners at -0.5 and 0.5 give a mesh of unit extent about the origin.
    point3_t p = {-0.5f, -0.5f, -0.5f}, q = {0.5f, 0.5f, 0.5f};
    return add_mesh(code, &p, &q);
}
