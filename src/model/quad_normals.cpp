// quad_normals.cpp: SurfaceNormalSum's arithmetic for four quads, one quad
// per lane: every lane takes the same sums, products, comparisons, square
// root and quotients in the same order as the scalar code, so the same
// bits, at a quarter of the instructions.
#include "model/quad_normals.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#else
#include "model/corner_smoothing.h"
#endif

#if defined(__SSE2__)
namespace
{

// One coordinate of four points, a point per lane.
struct Lanes {
    __m128 x, y, z;
};

// Four corners' positions and shown positions as lanes. Each pair is read
// as two 4-float pieces that stay within its 6 floats: the position and the
// first shown coordinate, then the position's z and the shown position.
void lanes_of(const point3_t *const pairs[4], Lanes &position, Lanes &shown)
{
    __m128 p0 = _mm_loadu_ps(&pairs[0]->x), p1 = _mm_loadu_ps(&pairs[1]->x);
    __m128 p2 = _mm_loadu_ps(&pairs[2]->x), p3 = _mm_loadu_ps(&pairs[3]->x);
    _MM_TRANSPOSE4_PS(p0, p1, p2, p3);
    position = {p0, p1, p2};
    __m128 s0 = _mm_loadu_ps(&pairs[0]->z), s1 = _mm_loadu_ps(&pairs[1]->z);
    __m128 s2 = _mm_loadu_ps(&pairs[2]->z), s3 = _mm_loadu_ps(&pairs[3]->z);
    _MM_TRANSPOSE4_PS(s0, s1, s2, s3);
    shown = {s1, s2, s3};
}

__m128 sub(__m128 a, __m128 b)
{
    return _mm_sub_ps(a, b);
}

// normal += (b - from) x (c - from), as SurfaceNormalSum adds a triple.
void add_cross(Lanes &normal, const Lanes &from, const Lanes &b, const Lanes &c)
{
    const Lanes u = {sub(b.x, from.x), sub(b.y, from.y), sub(b.z, from.z)};
    const Lanes v = {sub(c.x, from.x), sub(c.y, from.y), sub(c.z, from.z)};
    normal.x = _mm_add_ps(normal.x, sub(_mm_mul_ps(u.y, v.z), _mm_mul_ps(u.z, v.y)));
    normal.y = _mm_add_ps(normal.y, sub(_mm_mul_ps(u.z, v.x), _mm_mul_ps(u.x, v.z)));
    normal.z = _mm_add_ps(normal.z, sub(_mm_mul_ps(u.x, v.y), _mm_mul_ps(u.y, v.x)));
}

__m128 dot(const Lanes &a, const Lanes &b)
{
    return _mm_add_ps(_mm_add_ps(_mm_mul_ps(a.x, b.x), _mm_mul_ps(a.y, b.y)),
                      _mm_mul_ps(a.z, b.z));
}

// Where mask is set, b; elsewhere a.
Lanes select(const __m128 mask, const Lanes &a, const Lanes &b)
{
    auto pick = [&](__m128 p, __m128 q) {
        return _mm_or_ps(_mm_andnot_ps(mask, p), _mm_and_ps(mask, q));
    };
    return {pick(a.x, b.x), pick(a.y, b.y), pick(a.z, b.z)};
}

void store(const Lanes &lanes, point3_t out[4])
{
    alignas(16) float x[4], y[4], z[4];
    _mm_store_ps(x, lanes.x);
    _mm_store_ps(y, lanes.y);
    _mm_store_ps(z, lanes.z);
    for (int j = 0; j < 4; j++)
        out[j] = {x[j], y[j], z[j]};
}

} // namespace
#endif

void quad_normals_by_four(FourQuads &quads)
{
#if defined(__SSE2__)
    Lanes position[4], shown[4];
    for (int k = 0; k < 4; k++) {
        const point3_t *pairs[4] = {quads.corner[0][k], quads.corner[1][k], quads.corner[2][k],
                                    quads.corner[3][k]};
        lanes_of(pairs, position[k], shown[k]);
    }
    const __m128 zero = _mm_setzero_ps();
    Lanes centre = {zero, zero, zero};
    for (int k = 0; k < 4; k++) {
        centre.x = _mm_add_ps(centre.x, position[k].x);
        centre.y = _mm_add_ps(centre.y, position[k].y);
        centre.z = _mm_add_ps(centre.z, position[k].z);
    }
    Lanes normal = {zero, zero, zero};
    add_cross(normal, shown[0], shown[1], shown[2]);
    add_cross(normal, shown[1], shown[2], shown[3]);
    // The diagonals' cross product where the triples turn wrong.
    const Lanes u = {sub(shown[2].x, shown[0].x), sub(shown[2].y, shown[0].y),
                     sub(shown[2].z, shown[0].z)};
    const Lanes v = {sub(shown[3].x, shown[1].x), sub(shown[3].y, shown[1].y),
                     sub(shown[3].z, shown[1].z)};
    const Lanes diagonals = {sub(_mm_mul_ps(u.y, v.z), _mm_mul_ps(u.z, v.y)),
                             sub(_mm_mul_ps(u.z, v.x), _mm_mul_ps(u.x, v.z)),
                             sub(_mm_mul_ps(u.x, v.y), _mm_mul_ps(u.y, v.x))};
    const __m128 wrong = _mm_or_ps(_mm_cmplt_ps(dot(normal, diagonals), zero),
                                   _mm_cmpeq_ps(dot(normal, normal), zero));
    if (_mm_movemask_ps(wrong))
        normal = select(wrong, normal, diagonals);
    // A quarter scales by a power of two as / 4 does, to the same bits,
    // without a division.
    const __m128 quarter = _mm_set1_ps(0.25f);
    centre = {_mm_mul_ps(centre.x, quarter), _mm_mul_ps(centre.y, quarter),
              _mm_mul_ps(centre.z, quarter)};
    const __m128 squares = dot(normal, normal);
    __m128 length = _mm_sqrt_ps(squares);
    // A degenerate quad divides by 1.
    const __m128 degenerate = _mm_cmpeq_ps(length, zero);
    length = _mm_or_ps(_mm_andnot_ps(degenerate, length),
                       _mm_and_ps(degenerate, _mm_set1_ps(1.0f)));
    normal = {_mm_div_ps(normal.x, length), _mm_div_ps(normal.y, length),
              _mm_div_ps(normal.z, length)};
    store(centre, quads.centre);
    store(normal, quads.normal);
#else
    for (int j = 0; j < 4; j++) {
        SurfaceNormalSum sum;
        for (int k = 0; k < 4; k++)
            sum.add_corner(quads.corner[j][k][0], quads.corner[j][k][1]);
        sum.result(&quads.centre[j], &quads.normal[j]);
    }
#endif
}
