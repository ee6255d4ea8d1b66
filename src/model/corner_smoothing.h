// corner_smoothing.h: the arithmetic of surface and corner normals, shared by
// the walks over an object's lists (normals.cpp) and over its flat corner
// table (corner_table.cpp), so that both give the same bits.
#pragma once

#include "model/object_class.h"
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

// A surface's centre and normal (surface_calc_normal, normals.h), summed
// corner by corner in order: each corner gives its vertex's position and
// shown position.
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
        // A degenerate surface keeps the zero normal.
        float length = sqrtf(dot(normal_, normal_));
        if (length == 0.0f)
            length = 1.0f;
        *normal = {normal_.x / length, normal_.y / length, normal_.z / length};
    }

  private:
    int corner_count_ = 0;
    point3_t centre_ = {0, 0, 0};
    point3_t normal_ = {0, 0, 0};
    point3_t before_previous_ = {0, 0, 0}, previous_ = {0, 0, 0};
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
