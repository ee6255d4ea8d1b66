// convex_hull.cpp: the convex hull of the selected vertices as a new object:
// a closed triangle mesh from the integer 3D hull, or one polygon from the
// planar hull when the points lie in one plane.
#include "modelling/convex_hull.h"

#include "model/alloc.h"
#include "model/normals.h"
#include "model/object.h"
#include "model/object_class.h"
#include "model/surface.h"
#include "model/vertex.h"
#include "shell/selection.h"
#include "shell/status.h"

#include "modelling/incremental_hull.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <new>
#include <vector>

namespace {

// Hull coordinates are the scene's times this, truncated toward zero.
constexpr double kHullScale = 100000.0;

// Shown by make_convex_hull_3d when the first simplex fails with a status other than out of
// memory; the console line then tells collinear apart from every other cause, which it prints as
// coplanar.
const char kHullFailed[] =
    "Convex hull failed\nThis may be because there's more than one vertex at the same "
    "position\nIf the points are in different objects, merge them together and optimize the "
    "vertices\nbefore selecting this function.";

// Exact predicates on 32-bit coordinates: differences need 33 bits, the
// six-fold volume at most 99, so __int128 never overflows.
struct IntegerKernel {
    using Point = hull_point_t;

    // Returns the sign of the triple product of a−p, b−p and c−p. For a=(1,0,0), b=(0,1,0),
    // c=(0,0,1) and p at the origin, ax·(by·cz−bz·cy) is 1·(1·1−0·0)=1 and the other terms are 0,
    // so the result is 1. Swapping a and b gives −1, and four points in one plane give 0.
    static int volume_sign(const Point &a, const Point &b, const Point &c, const Point &p)
    {
        const std::int64_t ax = std::int64_t(a.x) - p.x, ay = std::int64_t(a.y) - p.y,
                           az = std::int64_t(a.z) - p.z;
        const std::int64_t bx = std::int64_t(b.x) - p.x, by = std::int64_t(b.y) - p.y,
                           bz = std::int64_t(b.z) - p.z;
        const std::int64_t cx = std::int64_t(c.x) - p.x, cy = std::int64_t(c.y) - p.y,
                           cz = std::int64_t(c.z) - p.z;
        // Each two-factor product is widened to __int128 before multiplying, so no 64-bit
        // intermediate can wrap.
        const __int128 volume = ax * (__int128(by) * cz - __int128(bz) * cy) +
                                ay * (__int128(bz) * cx - __int128(bx) * cz) +
                                az * (__int128(bx) * cy - __int128(by) * cx);
        return volume > 0 ? 1 : volume < 0 ? -1 : 0;
    }

    // True when the cross product of b−a and c−a is zero in every component. Comparing products
    // instead of dividing needs no special case for zero differences. For a at the origin,
    // b=(1,1,1) and c=(2,2,2), each pair of products is 2, so the result is true. It is also true
    // whenever two of the points coincide.
    static bool collinear(const Point &a, const Point &b, const Point &c)
    {
        const std::int64_t ux = std::int64_t(b.x) - a.x, uy = std::int64_t(b.y) - a.y,
                           uz = std::int64_t(b.z) - a.z;
        const std::int64_t vx = std::int64_t(c.x) - a.x, vy = std::int64_t(c.y) - a.y,
                           vz = std::int64_t(c.z) - a.z;
        return __int128(uy) * vz == __int128(uz) * vy && __int128(uz) * vx == __int128(ux) * vz &&
               __int128(ux) * vy == __int128(uy) * vx;
    }
};

using IntegerHull = incremental_hull::Hull<IntegerKernel>;

// Each link's data is read as a point3_t, and the scan stops at the first NaN or infinity. An
// empty list counts as finite.
bool all_finite(listitem *points)
{
    for (listitem *link = points; link; link = link->next) {
        const point3_t *p = static_cast<point3_t *>(link->data);
        if (!std::isfinite(p->x) || !std::isfinite(p->y) || !std::isfinite(p->z))
            return false;
    }
    return true;
}

// The object of the hull's faces (newest first), each triangle put at the
// head of the surfaces. NULL when memory runs out.
VorlObject *object_of_faces(const std::vector<hull_point_t> &points,
                            const std::vector<std::array<int, 3>> &faces)
{
    // Every failure after this point frees the whole object, including the vertices and triangles
    // already added to it.
    VorlObject *object = vorl_new_object();
    if (!object)
        return nullptr;
    object_set_name(object, "convexhull");
    VertexAtPoint at(object);
    for (const auto &face : faces) {
        Vertex *corner[3];
        for (int k = 0; k < 3; k++) {
            const hull_point_t &p = points[face[k]];
            // Undoes the scaling. For example, 150000 becomes 1.5, so each corner lies within
            // 0.00001 of the scene position it came from, nearer to zero.
            const point3_t position = {float(p.x / kHullScale), float(p.y / kHullScale),
                                       float(p.z / kHullScale)};
            corner[k] = at.reuse(object, position);
        }
        // A null corner from at.reuse leaves the holder empty, so it takes the same path as a
        // failed new_surface.
        SurfaceMade surface(corner[0] && corner[1] && corner[2] ? new_surface() : nullptr);
        if (!surface.get()) {
            object_free(object);
            return nullptr;
        }
        surface_set_shading(surface.get(), 1);
        surface_add_tri_refs(surface.get(), corner[0], corner[1], corner[2]);
        object_add_surface_head(object, surface.get());
        // Called only after object_add_surface_head has put the surface in the object.
        surface.release();
    }
    // Normals are computed once, after all the triangles are present.
    object_calc_normals_force(object);
    return object;
}

// Resets the progress bar so that a failed build does not leave it part-way filled.
void hull_out_of_memory()
{
    message_dialog("Convex hull: out of memory");
    set_progress_bar(0);
}

// Runs the engine in two steps, first_simplex and then add_remaining, so that the progress bar can
// advance between them and the collinear or coplanar case can be told apart from lack of memory.
// Results: 1 when the undoable step was pushed, and 0 after any refusal.
int make_convex_hull_3d(listitem *vertices)
{
    std::vector<hull_point_t> points;
    // Points are truncated as they are scaled. For example, x=0.000019 becomes trunc(1.9)=1, so
    // points closer than the scale resolves can become equal integer points.
    if (!hull_points_of(vertices, &points)) {
        message_dialog("Convex hull: coordinates must lie between -21474.83647 and 21474.83647");
        return 0;
    }
    display_message("convex hull...");
    set_progress_bar(0);
    IntegerHull hull(std::move(points));
    set_progress_bar(20);
    incremental_hull::Status status = hull.first_simplex();
    if (status == incremental_hull::Status::out_of_memory) {
        hull_out_of_memory();
        return 0;
    }
    if (status != incremental_hull::Status::done) {
        printf(status == incremental_hull::Status::collinear ? "All points are Collinear!\n"
                                                              : "All points are coplanar!\n");
        message_dialog("%s", kHullFailed);
        set_progress_bar(0);
        return 0;
    }
    set_progress_bar(40);
    if (hull.add_remaining() != incremental_hull::Status::done) {
        hull_out_of_memory();
        return 0;
    }
    set_progress_bar(60);
    VorlObject *object = nullptr;
    try {
        // bad_alloc thrown while building the object is caught here and reported as running out of
        // memory, in the same way as a null result.
        object = object_of_faces(hull.points(), hull.faces());
    } catch (const std::bad_alloc &) {
    }
    if (!object) {
        hull_out_of_memory();
        return 0;
    }
    // The object was never taken by the undo system, so it is freed here.
    if (!add_undoable_world_add_object("convex hull", object)) {
        object_free(object);
        set_progress_bar(0);
        return 0;
    }
    set_progress_bar(100);
    // Names the step: the push cleared the selection and said so.
    display_message("convex hull done");
    redraw_all();
    update_ui();
    set_progress_bar(0);
    return 1;
}

// ---------------------------------------------------------------------------
// Planar hull: Andrew's monotone chain
// ---------------------------------------------------------------------------

struct point2_t {
    float u, v;
};

// turn(a, b, c): c lies right of or on the line from b through a, seen
// along it, so collinear points are dropped.
bool turn(const point2_t &a, const point2_t &b, const point2_t &c)
{
    // The cross product of a−b and c−b is taken in double, so float inputs cannot overflow or lose
    // the sign before the comparison with zero.
    return (double(a.u) - b.u) * (double(c.v) - b.v) - (double(a.v) - b.v) * (double(c.u) - b.u) <=
           0;
}

// One chain over V[0 .. m-1] sorted by less; the chain's points end up
// first. Results: its length.
template <class Less>
int chain(std::vector<point2_t> &points, int *V, int m, Less less)
{
    // Sorts only V[0..m-1]; the points vector itself is never reordered.
    std::sort(V, V + m, [&](int a, int b) { return less(points[a], points[b]); });
    int s = 1;
    for (int i = 2; i < m; i++) {
        int j = s;
        // Pops the chain while its last two points and the new point make a turn that is not
        // strictly left, as defined by turn. The new point is then swapped into place at V[s]; the
        // point it replaces goes to V[i], which the loop has already passed. V[0] is never popped.
        while (j >= 1 && turn(points[V[i]], points[V[j]], points[V[j - 1]]))
            j--;
        s = j + 1;
        std::swap(V[s], V[i]);
    }
    // The chain occupies V[0..s]; s is the index of its last point, which is the greatest point
    // under less.
    return s;
}

// A planar-hull refusal: printed, and shown on the status line.
int refuse_2d(const char *text)
{
    // Returns 0 so that callers can write return refuse_2d(...).
    printf("%s\n", text);
    display_message("%s", text);
    set_progress_bar(0);
    return 0;
}

} // namespace

bool hull_points_of(listitem *vertices, std::vector<hull_point_t> *points)
{
    points->clear();
    for (listitem *link = vertices; link; link = link->next) {
        const point3_t *p = static_cast<point3_t *>(link->data);
        hull_point_t scaled;
        int32_t *out[3] = {&scaled.x, &scaled.y, &scaled.z};
        const float in[3] = {p->x, p->y, p->z};
        for (int k = 0; k < 3; k++) {
            // The product is formed in double, so a float value near the bounds is not rounded
            // before it is range-checked.
            const double value = std::trunc(double(in[k]) * kHullScale);
            // also false for a NaN
            if (!(value >= -2147483648.0 && value <= 2147483647.0))
                return false;
            *out[k] = int32_t(value);
        }
        points->push_back(scaled);
    }
    return true;
}

incremental_hull::Status convex_hull_faces(const std::vector<hull_point_t> &points,
                                           std::vector<std::array<int, 3>> *faces)
{
    // The hull takes its own copy of the points, and build runs both steps.
    IntegerHull hull(points);
    incremental_hull::Status status = hull.build();
    faces->clear();
    if (status == incremental_hull::Status::done) {
        try {
            *faces = hull.faces();
        } catch (const std::bad_alloc &) {
            status = incremental_hull::Status::out_of_memory;
        }
    }
    return status;
}

int convex_hull_2d(listitem *points)
{
    std::vector<const point3_t *> input;
    for (listitem *link = points; link; link = link->next)
        input.push_back(static_cast<point3_t *>(link->data));
    // Counted from the list itself. Unlike in selected_make_convex_hull, finiteness is checked
    // here too, because this function can be called directly.
    const int n = int(input.size());
    if (n < 3)
        return refuse_2d("need at least 3 points");
    if (!all_finite(points))
        return refuse_2d("need finite points");
    display_message("2D Create surface...");
    set_progress_bar(20);
    const point3_t &p0 = *input[0], &p1 = *input[1], &p2 = *input[2];
    // The normal comes from the first three points only. If they are collinear, the length is 0
    // and the call is refused, whatever the other points are.
    point3_t normal = {(p1.y - p0.y) * (p2.z - p0.z) - (p1.z - p0.z) * (p2.y - p0.y),
                       (p1.z - p0.z) * (p2.x - p0.x) - (p1.x - p0.x) * (p2.z - p0.z),
                       (p1.x - p0.x) * (p2.y - p0.y) - (p1.y - p0.y) * (p2.x - p0.x)};
    const double length = std::sqrt(double(normal.x) * normal.x + double(normal.y) * normal.y +
                                    double(normal.z) * normal.z);
    if (length == 0)
        return refuse_2d("zero plane normal");
    normal = {float(normal.x / length), float(normal.y / length), float(normal.z / length)};
    const int plane = normal_find_plane(&normal);
    if (plane < 0)
        return refuse_2d("unable to get plane from normal");

    std::vector<point2_t> projected(n);
    for (int i = 0; i < n; i++) {
        const point3_t &p = *input[i];
        // Drops one coordinate, chosen by plane, to get 2D points. Input order is kept, so
        // projected[i] belongs to input[i].
        projected[i] = plane == 1 ? point2_t{p.z, p.y} : plane == 2 ? point2_t{p.x, p.z}
                                                                    : point2_t{p.x, p.y};
    }
    std::vector<int> P(n + 1);
    for (int i = 0; i < n; i++)
        P[i] = i;
    set_progress_bar(40);
    // Orders by u ascending, and on equal u by v descending. For example, (1,5) comes before
    // (1,2), which comes before (2,0).
    auto compare = [](const point2_t &a, const point2_t &b) {
        return a.u < b.u || (a.u == b.u && a.v > b.v);
    };
    auto compare2 = [&](const point2_t &a, const point2_t &b) { return compare(b, a); };
    const int lower = chain(projected, P.data(), n, compare);
    // The first chain ends at the greatest point, P[lower], and the reversed sort starts the
    // second chain there. The copy of P[0] in P[n] is the least point, so the second chain ends
    // back at the start. The polygon is therefore P[0 .. lower+upper−1], which contains the start
    // only once.
    P[n] = P[0];
    const int upper = chain(projected, P.data() + lower, n - lower + 1, compare2);

    set_progress_bar(70);
    VorlObject *object = vorl_new_object();
    Surface *surface = object ? new_surface() : nullptr;
    bool made = surface != nullptr;
    if (made) {
        VertexAtPoint at(object);
        listitem *tail = nullptr;
        // The loop stops at the first vertex or corner that cannot be made, and the cleanup below
        // frees the partial surface and object.
        for (int k = 0; k < lower + upper && made; k++) {
            Vertex *vertex = at.reuse(object, *input[P[k]]);
            made = vertex && (tail = surface_add_vertex_fast(surface, vertex, 0, 0, tail));
        }
    }
    if (!made) {
        if (surface)
            surface_free(surface);
        if (object)
            object_free(object);
        return refuse_2d("Convex hull: out of memory");
    }
    // Only the 2D surface is appended to the tail of the object's list; the 3D hull adds its
    // triangles at the head instead.
    object_add_surface(object, surface);
    surface_calc_normal(surface);
    // If the push fails, the object never reached the scene, so it is freed here.
    if (!add_undoable_world_add_object("convex hull 2D", object)) {
        object_free(object);
        set_progress_bar(0);
        return 0;
    }
    set_progress_bar(90);
    set_progress_bar(0);
    redraw_all();
    update_ui();
    display_message("new object made OK.");
    return 1;
}

int selected_make_convex_hull()
{
    // The list is freed on every path, because each branch falls through to list_free.
    listitem *vertices = vorl_selection_get_vertices();
    int made = 0;
    if (list_count(vertices) <= 2) {
        message_dialog("Select 3 or more points to make a surface from");
    } else if (!all_finite(vertices)) {
        message_dialog("Convex hull: coordinates must lie between -21474.83647 and 21474.83647");
    } else if (points_are_coplanar(vertices)) {
        debugf("Points are coplanar - using 2d Convex hull\n");
        made = convex_hull_2d(vertices);
    } else {
        debugf("Points are not coplanar - using 3d Convex hull\n");
        // Coordinate range is checked later, by hull_points_of inside make_convex_hull_3d, which
        // refuses with the same dialog.
        made = make_convex_hull_3d(vertices);
    }
    list_free(&vertices);
    return made;
}
