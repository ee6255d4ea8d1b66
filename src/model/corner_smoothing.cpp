// corner_smoothing.cpp: the normals of the corners around a fan's centre,
// and the vector area of many-cornered surfaces.
#include "model/corner_smoothing.h"

#include <cstring>
#include <string>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

namespace
{

// Compares bits, not values: -0 and +0 differ, while two NaNs with the same bits match.
bool same_bits(const point3_t &a, const point3_t &b)
{
    return memcmp(&a, &b, sizeof a) == 0;
}

} // namespace

// area is taken by value, and the sum with the added edges is returned. A four-cornered surface
// first adds the three edges first-second, second-before_previous and before_previous-previous;
// every count adds previous-shown.
VectorArea SurfaceNormalSum::with_area_edges(VectorArea area, int corner_count, point3_t first,
                                             point3_t second, point3_t before_previous,
                                             point3_t previous, point3_t shown)
{
    if (corner_count == 4) {
        area.add_edge(first, second);
        area.add_edge(second, before_previous);
        area.add_edge(before_previous, previous);
    }
    area.add_edge(previous, shown);
    return area;
}

point3_t SurfaceNormalSum::turning_sum(point3_t triples, point3_t first, point3_t last,
                                       VectorArea area)
{
    // The closing edge from last back to first completes the loop.
    area.add_edge(last, first);
    const double along = triples.x * area.x + triples.y * area.y + triples.z * area.z;
    // When triples_turn_wrong is false, triples is returned unchanged; otherwise the normalised
    // vector area replaces it.
    if (!triples_turn_wrong(triples, float(along)))
        return triples;
    const double length = area.length();
    // Also catches a NaN length, giving (0, 0, 0).
    if (!(length > 0))
        return {0, 0, 0};
    return {float(area.x / length), float(area.y / length), float(area.z / length)};
}

Fan fan_of(const SurfacesAround &around)
{
    Fan fan;
    // Keyed by the normal's raw bytes, so surfaces are grouped only when their normals match bit
    // for bit; own_entries counts how often each surface appears in around.
    std::unordered_map<std::string, size_t> group_of;
    for (int i = 0; i < around.count; i++) {
        const Surface *surface = around.items[i];
        fan.own_entries[surface]++;
        std::string bits(reinterpret_cast<const char *>(&surface->normal), sizeof(point3_t));
        // emplace keeps the first index for a key; for a new key that index is groups.size()
        // before the push_back.
        auto found = group_of.emplace(bits, fan.groups.size());
        if (found.second)
            fan.groups.push_back({surface->normal, 0});
        fan.groups[found.first->second].entries++;
    }
    return fan;
}

point3_t fan_corner_normal(const Surface *surface, const Fan &fan, float cos_crease)
{
    point3_t normal = surface->normal;
    // at throws std::out_of_range when the surface is not in the fan, so it must be one of
    // around's items.
    const int own = fan.own_entries.at(surface);
    for (const Fan::Group &group : fan.groups) {
        // Groups outside the crease angle are skipped, and so are those whose dot product is NaN.
        if (!(dot(surface->normal, group.normal) > cos_crease))
            continue;
        // The surface's own entries are taken out of its own group, since its normal is already
        // the start value. Example: the surface appears twice and its group has 3 entries, so
        // others = 1 and the sum is 2n before normalising.
        const int others = group.entries - (same_bits(group.normal, surface->normal) ? own : 0);
        normal.x += float(others) * group.normal.x;
        normal.y += float(others) * group.normal.y;
        normal.z += float(others) * group.normal.z;
    }
    normalize_point(&normal);
    return normal;
}

namespace
{

// normalize_point on points begin .. end, one at a time.
void normalize_one_by_one(float *x, float *y, float *z, size_t begin, size_t end)
{
    // Handles indices begin up to end - 1; nothing when begin >= end.
    for (size_t i = begin; i < end; i++) {
        point3_t p = {x[i], y[i], z[i]};
        normalize_point(&p);
        x[i] = p.x;
        y[i] = p.y;
        z[i] = p.z;
    }
}

#if defined(__x86_64__) || defined(__i386__)
// normalize_point's arithmetic four points at a time, lane by lane: the
// squares summed in double, the square root, each coordinate divided by it
// and rounded to float (no fused multiply-add, which would round
// differently). Four with a zero length among them are left to
// normalize_point. Results: how many points were done (a multiple of 4).
__attribute__((target("avx"))) size_t normalize_by_four(float *x, float *y, float *z,
                                                        size_t count)
{
    size_t i = 0;
    // Full blocks of four only; the remaining 0 to 3 points are left to the caller.
    for (; i + 4 <= count; i += 4) {
        const __m256d px = _mm256_cvtps_pd(_mm_loadu_ps(x + i));
        const __m256d py = _mm256_cvtps_pd(_mm_loadu_ps(y + i));
        const __m256d pz = _mm256_cvtps_pd(_mm_loadu_ps(z + i));
        const __m256d length = _mm256_sqrt_pd(_mm256_add_pd(
            _mm256_add_pd(_mm256_mul_pd(px, px), _mm256_mul_pd(py, py)), _mm256_mul_pd(pz, pz)));
        // When any lane's length is zero, all four points of that block go through the scalar
        // path.
        if (_mm256_movemask_pd(_mm256_cmp_pd(length, _mm256_setzero_pd(), _CMP_EQ_OQ))) {
            normalize_one_by_one(x, y, z, i, i + 4);
            continue;
        }
        _mm_storeu_ps(x + i, _mm256_cvtpd_ps(_mm256_div_pd(px, length)));
        _mm_storeu_ps(y + i, _mm256_cvtpd_ps(_mm256_div_pd(py, length)));
        _mm_storeu_ps(z + i, _mm256_cvtpd_ps(_mm256_div_pd(pz, length)));
    }
    return i;
}

bool has_avx()
{
    // Queried once, and the answer is kept for later calls.
    static const bool avx = __builtin_cpu_supports("avx");
    return avx;
}
#endif

} // namespace

void normalize_points(float *x, float *y, float *z, size_t count)
{
    // done counts the points handled four at a time; normalize_one_by_one finishes the rest, which
    // is every point without AVX or on other architectures.
    size_t done = 0;
#if defined(__x86_64__) || defined(__i386__)
    if (has_avx())
        done = normalize_by_four(x, y, z, count);
#endif
    normalize_one_by_one(x, y, z, done, count);
}
