// mesh_distance.cpp: point-to-surface distances over a uniform grid.
#include "support/mesh_distance.h"
#include "model/alloc.h"
#include "model/object_class.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Vector in double precision for all the distance arithmetic; float positions are widened into it
// by vertex().
struct Vec {
    double x, y, z;
};
Vec operator-(Vec a, Vec b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Vec operator+(Vec a, Vec b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
Vec operator*(double s, Vec a) { return {s * a.x, s * a.y, s * a.z}; }
double dot(Vec a, Vec b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// The closest point of triangle abc to p (the Voronoi-region walk).
Vec closest_on_triangle(Vec p, Vec a, Vec b, Vec c)
{
    // d1 and d2 project ap onto the two edges leaving a; when both are non-positive, p lies behind
    // a along both edges and a is the closest point.
    const Vec ab = b - a, ac = c - a, ap = p - a;
    const double d1 = dot(ab, ap), d2 = dot(ac, ap);
    if (d1 <= 0 && d2 <= 0)
        return a;
    // The same test from b: d3 >= 0 with d4 <= d3 puts p in the region where b itself is closest.
    const Vec bp = p - b;
    const double d3 = dot(ab, bp), d4 = dot(ac, bp);
    if (d3 >= 0 && d4 <= d3)
        return b;
    // vc is the barycentric area term for c; when it is non-positive and p projects between a and
    // b (d1 >= 0, d3 <= 0), the closest point is on edge ab at t = d1 / (d1 - d3). For example, d1
    // = 1 and d3 = -3 give t = 0.25.
    const double vc = d1 * d4 - d3 * d2;
    if (vc <= 0 && d1 >= 0 && d3 <= 0)
        return a + (d1 / (d1 - d3)) * ab;
    // Vertex region of c, tested like those of a and b.
    const Vec cp = p - c;
    const double d5 = dot(ab, cp), d6 = dot(ac, cp);
    if (d6 >= 0 && d5 <= d6)
        return c;
    // Edge ac, with parameter d2 / (d2 - d6), chosen when vb is non-positive and p projects
    // between a and c.
    const double vb = d5 * d2 - d1 * d6;
    if (vb <= 0 && d2 >= 0 && d6 <= 0)
        return a + (d2 / (d2 - d6)) * ac;
    // Edge bc, with parameter (d4 - d3) over the sum of both differences, measured from b toward
    // c.
    const double va = d3 * d6 - d5 * d4;
    if (va <= 0 && (d4 - d3) >= 0 && (d5 - d6) >= 0)
        return b + ((d4 - d3) / ((d4 - d3) + (d5 - d6))) * (c - b);
    // Otherwise p projects inside the face, and vb / sum and vc / sum are the barycentric weights
    // of b and c.
    const double sum = va + vb + vc;
    if (sum == 0) // degenerate triangle: its vertices are as close as it gets
        return a;
    return a + (vb / sum) * ab + (vc / sum) * ac;
}

// A uniform grid over the triangles' bounding box. Each cell lists every triangle whose
// axis-aligned box touches it, stored compactly: cell c owns items_[start_[c]] up to
// items_[start_[c + 1]]. The grid keeps the caller's position and index arrays by pointer, so they
// must outlive it.
class TriangleGrid {
public:
    TriangleGrid(const float *positions, const unsigned *indices, size_t num_triangles)
        : positions_(positions), indices_(indices)
    {
        // lo_ starts at +infinity and hi at -infinity, so the first vertex read sets both.
        lo_ = {INFINITY, INFINITY, INFINITY};
        Vec hi{-INFINITY, -INFINITY, -INFINITY};
        for (size_t k = 0; k < num_triangles * 3; k++) {
            const Vec v = vertex(indices[k]);
            lo_ = {std::min(lo_.x, v.x), std::min(lo_.y, v.y), std::min(lo_.z, v.z)};
            hi = {std::max(hi.x, v.x), std::max(hi.y, v.y), std::max(hi.z, v.z)};
        }
        const Vec size = hi - lo_;
        // The 1e-12 floor keeps the extent, and so the cell size, positive even when every vertex
        // is the same point.
        const double extent = std::max({size.x, size.y, size.z, 1e-12});
        // Cells about twice a triangle's size, so that a query looks at few
        // triangles even on a flat surface, but never more than about 8
        // cells per triangle in all.
        double sizes = 0;
        for (size_t t = 0; t < num_triangles; t++) {
            const unsigned *v = indices + 3 * t;
            const Vec a = vertex(v[0]), b = vertex(v[1]), c = vertex(v[2]);
            sizes += std::max({std::max({a.x, b.x, c.x}) - std::min({a.x, b.x, c.x}),
                               std::max({a.y, b.y, c.y}) - std::min({a.y, b.y, c.y}),
                               std::max({a.z, b.z, c.z}) - std::min({a.z, b.z, c.z})});
        }
        // per_axis is the cube root of 8 times the triangle count. For example, 1000 triangles
        // give per_axis 20, so the longest axis is cut into at most about 20 cells.
        const double per_axis = std::max(1.0, std::cbrt(8.0 * (double)num_triangles));
        // cell_ is the larger of twice the mean box size and that floor. For example, 1000
        // triangles of mean size 0.01 in an extent of 1 compare 0.02 with 1 / 20 = 0.05, so cell_
        // is 0.05.
        cell_ = std::max({2 * sizes / (double)num_triangles, extent / per_axis, 1e-12});
        // Cell counts round up so the grid reaches hi; a flat axis still gets one cell.
        n_[0] = std::max(1, (int)std::ceil(size.x / cell_));
        n_[1] = std::max(1, (int)std::ceil(size.y / cell_));
        n_[2] = std::max(1, (int)std::ceil(size.z / cell_));
        // There is one slot more than there are cells. Pass 0 counts cell c's triangles into
        // count[c + 1], so after the prefix sum count[c] is the start of cell c and count.back()
        // is the total.
        std::vector<unsigned> count((size_t)n_[0] * n_[1] * n_[2] + 1, 0);
        // Both passes walk the same cell ranges in the same order, so the slots filled in pass 1
        // match exactly the counts taken in pass 0.
        for (int pass = 0; pass < 2; pass++) {
            for (size_t t = 0; t < num_triangles; t++) {
                int from[3], to[3];
                triangle_cells(t, from, to);
                for (int z = from[2]; z <= to[2]; z++)
                    for (int y = from[1]; y <= to[1]; y++)
                        for (int x = from[0]; x <= to[0]; x++) {
                            const size_t c = cell_index(x, y, z);
                            if (pass == 0)
                                count[c + 1]++;
                            else
                                items_[fill_[c]++] = (unsigned)t;
                        }
            }
            if (pass == 0) {
                for (size_t c = 1; c < count.size(); c++)
                    count[c] += count[c - 1];
                // start_ keeps the offsets for queries; fill_ is a copy that pass 1 advances as a
                // write cursor for each cell.
                start_ = count;
                fill_ = count;
                items_.resize(count.back());
            }
        }
    }

    // Searches shells of cells outward from p's cell (clamped into the grid), keeping the least
    // triangle distance found. A triangle listed in several cells is measured more than once,
    // which the min makes harmless.
    double distance(Vec p) const
    {
        int at[3];
        cell_of(p, at);
        double best = INFINITY;
        // The longest axis's cell count is enough rings for the search to reach every cell from
        // any start.
        const int rings = std::max({n_[0], n_[1], n_[2]});
        for (int k = 0; k <= rings; k++) {
            // A cell k rings out lies at least k - 1 cell widths from p, so once (k - 1) * cell_
            // reaches best, no farther triangle can beat it; rings 0 and 1 always run.
            if ((k - 1) * cell_ >= best)
                break;
            for (int z = at[2] - k; z <= at[2] + k; z++)
                for (int y = at[1] - k; y <= at[1] + k; y++)
                    for (int x = at[0] - k; x <= at[0] + k; x++) {
                        // Only the shell of the (2k + 1)^3 block is new, because inner cells were
                        // searched in earlier rings; cells outside the grid are skipped.
                        const bool on_ring = std::abs(x - at[0]) == k || std::abs(y - at[1]) == k ||
                                             std::abs(z - at[2]) == k;
                        if (!on_ring || x < 0 || y < 0 || z < 0 || x >= n_[0] || y >= n_[1] ||
                            z >= n_[2])
                            continue;
                        const size_t c = cell_index(x, y, z);
                        for (unsigned i = start_[c]; i < start_[c + 1]; i++)
                            best = std::min(best, triangle_distance(items_[i], p));
                    }
        }
        return best;
    }

private:
    Vec vertex(unsigned n) const
    {
        return {positions_[3 * n], positions_[3 * n + 1], positions_[3 * n + 2]};
    }
    double triangle_distance(unsigned t, Vec p) const
    {
        const unsigned *v = indices_ + 3 * (size_t)t;
        const Vec q = closest_on_triangle(p, vertex(v[0]), vertex(v[1]), vertex(v[2]));
        return std::sqrt(dot(p - q, p - q));
    }
    int axis_cell(double value, double origin, int n) const
    {
        // A point outside the box clamps to a border cell, and a coordinate exactly at hi lands in
        // the last cell instead of one past it.
        return std::clamp((int)std::floor((value - origin) / cell_), 0, n - 1);
    }
    void cell_of(Vec p, int at[3]) const
    {
        at[0] = axis_cell(p.x, lo_.x, n_[0]);
        at[1] = axis_cell(p.y, lo_.y, n_[1]);
        at[2] = axis_cell(p.z, lo_.z, n_[2]);
    }
    // A triangle is entered in every cell from the cell of its box's minimum corner to that of its
    // maximum corner, inclusive.
    void triangle_cells(size_t t, int from[3], int to[3]) const
    {
        const unsigned *v = indices_ + 3 * t;
        const Vec a = vertex(v[0]), b = vertex(v[1]), c = vertex(v[2]);
        cell_of({std::min({a.x, b.x, c.x}), std::min({a.y, b.y, c.y}), std::min({a.z, b.z, c.z})},
                from);
        cell_of({std::max({a.x, b.x, c.x}), std::max({a.y, b.y, c.y}), std::max({a.z, b.z, c.z})},
                to);
    }
    size_t cell_index(int x, int y, int z) const
    {
        // x varies fastest, then y, then z, giving indices 0 to n0 * n1 * n2 - 1.
        return ((size_t)z * n_[1] + y) * n_[0] + x;
    }

    const float *positions_;
    const unsigned *indices_;
    Vec lo_;
    double cell_ = 1;
    int n_[3] = {1, 1, 1};
    std::vector<unsigned> start_, fill_, items_;
};

} // namespace

double mean_distance_to_triangles(const std::vector<point3_t> &points, const float *positions,
                                  size_t num_vertices, const unsigned *indices,
                                  size_t num_indices)
{
    if (points.empty())
        return 0;
    // One or two trailing indices that do not make a full triangle are ignored.
    const size_t num_triangles = num_indices / 3;
    // Any index at or beyond num_vertices yields NaN before the grid reads a position through it.
    for (size_t k = 0; k < num_triangles * 3; k++)
        if (indices[k] >= num_vertices)
            return std::numeric_limits<double>::quiet_NaN();
    if (num_triangles == 0)
        return INFINITY;
    // The grid is built once and shared by every query point.
    const TriangleGrid grid(positions, indices, num_triangles);
    double sum = 0;
    for (const point3_t &p : points)
        sum += grid.distance({p.x, p.y, p.z});
    return sum / (double)points.size();
}

double mean_distance_to_surfaces(const std::vector<point3_t> &points, VorlObject *object)
{
    VorlMesh_t *mesh = vorl_new_mesh();
    VorlMeshTriangle_t *triangles = nullptr;
    // The call allocates the triangle array and returns its length; it is released with myfree
    // below once its indices have been copied.
    const int count = vorl_object_get_meshtriangle_array(object, &triangles);
    // The mesh's vertex array is what the triangles' vertex numbers index into.
    vorl_mesh_get_object_vertices(object, mesh);
    std::vector<float> positions;
    for (int n = 0; n < mesh->num_vertices; n++)
        positions.insert(positions.end(),
                         {mesh->vertices[n].x, mesh->vertices[n].y, mesh->vertices[n].z});
    std::vector<unsigned> indices;
    for (int t = 0; t < count; t++)
        for (int k = 0; k < 3; k++)
            indices.push_back((unsigned)triangles[t].vertex[k]);
    if (triangles)
        myfree(triangles);
    // num_vertices is read before vorl_mesh_free releases the mesh; the positions were already
    // copied into the vector.
    const size_t num_vertices = (size_t)mesh->num_vertices;
    vorl_mesh_free(mesh);
    return mean_distance_to_triangles(points, positions.data(), num_vertices, indices.data(),
                                      indices.size());
}
