// corner_smoothing.h: the arithmetic of surface and corner normals, shared by
// the walks over an object's lists (normals.cpp) and over its flat corner
// table (corner_table.cpp), so that both give the same bits.
#pragma once

#include "model/object_class.h"
#include "model/vector_area.h"
#include "model/vertex.h"

#include <cmath>
#include <cstddef>
#include <unordered_map>
#include <vector>

inline void add(point3_t &sum, const point3_t &p)
{
    sum.x += p.x;
    sum.y += p.y;
    sum.z += p.z;
}

inline float dot(const point3_t &a, const point3_t &b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

// Where the vertex is shown: a vertex being dragged shades at its target.
inline point3_t shown_position(const Vertex *vertex)
{
    const point3_t offset = vertex_offset(vertex);
    return {vertex->position.x + offset.x, vertex->position.y + offset.y,
            vertex->position.z + offset.z};
}

inline float cos_of_degrees(float degrees)
{
    return static_cast<float>(cos(degrees * M_PI / 180.0));
}

// A surface's centre and normal as surface_calc_normal (normals.h) stores
// them.
inline void store_surface_normal(Surface *surface, const point3_t &centre,
                                 const point3_t &normal)
{
    surface->needs_recalc = 0;
    surface_changed(surface);
    surface->centre = centre;
    surface->normal = normal;
}

// Whether a surface normal summed from corner triples must give way to the
// polygon's vector area: it points against it, or it vanished.
inline bool triples_turn_wrong(const point3_t &triples, float dot_with_area)
{
    return dot_with_area < 0 || dot(triples, triples) == 0;
}

// (b - a) x (d - c), in that order of operations.
inline point3_t cross_of_differences(const point3_t &a, const point3_t &b, const point3_t &c,
                                     const point3_t &d)
{
    const point3_t u = {b.x - a.x, b.y - a.y, b.z - a.z};
    const point3_t v = {d.x - c.x, d.y - c.y, d.z - c.z};
    return {u.y * v.z - u.z * v.y, u.z * v.x - u.x * v.z, u.x * v.y - u.y * v.x};
}

// A surface's centre and normal (surface_calc_normal, normals.h), summed
// corner by corner in order: each corner gives its vertex's position and
// shown position.
//
// The normal is the sum of the cross products of consecutive corner
// triples, as the normals stored in files and drawn so far were made,
// wherever that sum follows the turning of the corners: on every triangle
// and convex polygon, and every planar polygon where it does not point
// against the turning (being a sum of vectors normal to the plane, it can
// only point along the true normal, against it, or vanish). Where it points
// against the polygon's vector area (Newell's sum, vector_area.h), as on a
// counter-clockwise concave polygon whose reflex corner is corner 1 or 2,
// or vanishes, the vector area is the normal instead. A quad's vector area
// is the cross product of its diagonals, taken in float as four quads at a
// time take it (quad_normals.h).
class SurfaceNormalSum
{
  public:
    void add_corner(const point3_t &position, const point3_t &shown)
    {
        add(centre_, position);
        // Consecutive triples (not a fan from the first corner).
        if (corner_count_ >= 2) {
            const point3_t a = {previous_.x - before_previous_.x, previous_.y - before_previous_.y,
                                previous_.z - before_previous_.z};
            const point3_t b = {shown.x - before_previous_.x, shown.y - before_previous_.y,
                                shown.z - before_previous_.z};
            normal_.x += a.y * b.z - a.z * b.y;
            normal_.y += a.z * b.x - a.x * b.z;
            normal_.z += a.x * b.y - a.y * b.x;
            if (corner_count_ == 2) {
                first_ = before_previous_;
                second_ = previous_;
            } else if (corner_count_ == 3) {
                diagonals_ = cross_of_differences(first_, previous_, second_, shown);
            } else {
                // Newell's sum from the fifth corner on: triangles and
                // quads need none.
                area_ = with_area_edges(area_, corner_count_, first_, second_, before_previous_,
                                        previous_, shown);
            }
        }
        before_previous_ = previous_;
        previous_ = shown;
        corner_count_++;
    }
    // Stores the result as surface_calc_normal does. Results: the surface's
    // normal now (read back from the record instead, it would wait for the
    // stores just made).
    point3_t store(Surface *surface) const
    {
        if (corner_count_ < 3) {
            surface->needs_recalc = 0;
            surface_changed(surface);
            return surface->normal;
        }
        point3_t centre, normal;
        result(&centre, &normal);
        store_surface_normal(surface, centre, normal);
        return normal;
    }
    // The centre and the unit normal of 3 corners or more.
    void result(point3_t *centre, point3_t *normal) const
    {
        *centre = {centre_.x / corner_count_, centre_.y / corner_count_,
                   centre_.z / corner_count_};
        point3_t sum = normal_;
        if (corner_count_ == 4 && triples_turn_wrong(sum, dot(sum, diagonals_)))
            sum = diagonals_;
        else if (corner_count_ > 4)
            sum = turning_sum(normal_, first_, previous_, area_);
        // A degenerate surface keeps the zero normal.
        float length = sqrtf(dot(sum, sum));
        if (length == 0.0f)
            length = 1.0f;
        *normal = {sum.x / length, sum.y / length, sum.z / length};
    }

  private:
    // The rare paths out of line and given copies, so that the triangles'
    // sums stay in registers. area with the edges up to the corner shown,
    // at the fifth corner and after:
    static VectorArea with_area_edges(VectorArea area, int corner_count, point3_t first,
                                      point3_t second, point3_t before_previous,
                                      point3_t previous, point3_t shown);
    // The unnormalised normal of 5 corners or more:
    static point3_t turning_sum(point3_t triples, point3_t first, point3_t last,
                                VectorArea area);

    int corner_count_ = 0;
    point3_t centre_ = {0, 0, 0};
    point3_t normal_ = {0, 0, 0};
    point3_t before_previous_ = {0, 0, 0}, previous_ = {0, 0, 0};
    point3_t first_ = {0, 0, 0}, second_ = {0, 0, 0}; // set at the third corner
    point3_t diagonals_ = {0, 0, 0}; // a quad's vector area, set at the fourth
    VectorArea area_;
};

// The normal of a corner of surface self at a vertex used by the surfaces
// around it (once per corner, in the order of the object's surfaces):
// self's own normal plus those of the other surfaces that differ from it by
// less than the crease angle (cos_crease = its cosine), before it is
// normalised. normal_of(item) gives a surface's normal.
template <class Item, class NormalOf>
point3_t smoothed_sum(Item self, const Item *around, int count, NormalOf normal_of,
                      float cos_crease)
{
    const point3_t own = normal_of(self);
    point3_t normal = own;
    for (int i = 0; i < count; i++) {
        const Item other = around[i];
        if (other != self && dot(own, normal_of(other)) > cos_crease)
            add(normal, normal_of(other));
    }
    return normal;
}

// smoothed_sum normalised.
template <class Item, class NormalOf>
point3_t smoothed_normal(Item self, const Item *around, int count, NormalOf normal_of,
                         float cos_crease)
{
    point3_t normal = smoothed_sum(self, around, count, normal_of, cos_crease);
    normalize_point(&normal);
    return normal;
}

// The surfaces that have a corner at one vertex, once per corner, in the
// order of the object's surfaces.
struct SurfacesAround {
    Surface *const *items;
    int count;
};

inline point3_t smoothed_corner_normal(const Surface *surface, const SurfacesAround &around,
                                       float cos_crease)
{
    return smoothed_normal<const Surface *>(
        surface, around.items, around.count,
        [](const Surface *s) -> const point3_t & { return s->normal; }, cos_crease);
}

// Around a vertex of more surfaces than this (a fan's centre: a disk's, a
// cap's) the surfaces are taken by distinct normal, so that each corner
// there costs the number of distinct normals: a flat fan of n triangles
// costs n, not n * n. Smaller vertices keep the plain sum.
constexpr int kFanSurfaces = 64;

// The surfaces around one big vertex: each distinct normal (by its bits)
// with the number of entries that have it, and each surface's own entries.
struct Fan {
    struct Group {
        point3_t normal;
        int entries;
    };
    std::vector<Group> groups;
    std::unordered_map<const Surface *, int> own_entries;
};

Fan fan_of(const SurfacesAround &around);
// smoothed_corner_normal over a fan: the same terms, gathered by normal.
point3_t fan_corner_normal(const Surface *surface, const Fan &fan, float cos_crease);

// normalize_point on each of count points, given coordinate by coordinate,
// to the same bits, four at a time where the processor has AVX.
void normalize_points(float *x, float *y, float *z, size_t count);

// Corner normals waiting to be normalised together, each a sum and the
// target that takes it.
template <class Target> class NormalBatch
{
  public:
    static constexpr size_t kRoom = 256;

    size_t room() const { return kRoom - count_; }
    // Where the caller writes the next n sums (no more than room()), each
    // coordinate in its own array, and their targets.
    struct Slots {
        float *x, *y, *z;
        Target *target;
    };
    Slots take(size_t n)
    {
        const Slots slots = {x_ + count_, y_ + count_, z_ + count_, target_ + count_};
        count_ += n;
        return slots;
    }
    void add(const point3_t &sum, Target target)
    {
        x_[count_] = sum.x;
        y_[count_] = sum.y;
        z_[count_] = sum.z;
        target_[count_] = target;
        count_++;
    }
    // write(target, normal) for every target in turn; the batch is then
    // empty.
    template <class Write> void flush(Write write)
    {
        normalize_points(x_, y_, z_, count_);
        for (size_t i = 0; i < count_; i++)
            write(target_[i], point3_t{x_[i], y_[i], z_[i]});
        count_ = 0;
    }

  private:
    size_t count_ = 0;
    float x_[kRoom], y_[kRoom], z_[kRoom];
    Target target_[kRoom];
};
