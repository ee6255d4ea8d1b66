// file_frames.cpp: placements of the native file, read and written as exact inverses.
//
// The reader works in single precision: a world value is the rounded result
// of the file value. Inverting the frame (by transposing the rotation, or
// even exactly) and rounding again gives a file value that the reader may
// turn into a neighbour of the world value, and a rotation read from an
// older file is orthonormal only to its six digits, which makes the
// transpose miss by far more than a rounding. So the writer looks for the
// file value that reads back as the world value: the transpose's (which
// is what files written before kept), then the rounded exact inverse and
// its neighbours. What it writes then reads as what was in memory, and a
// second save gives the same bytes as the first.
#include "model/file_frames.h"

#include "model/matrix.h"

#include <algorithm>
#include <cmath>

const ReadFrame kIdentityFrame = {{1, 0, 0, 0, 1, 0, 0, 0, 1}, {0, 0, 0}};

namespace {

// Corrections tried before the neighbours are searched.
const int kRefineSteps = 4;

// The reader's arithmetic, kept in one place so that the writer's check
// rounds exactly as the reader does: M x, then + c when c is given. The
// reader leaves a vertex of an unrotated object as it is (skip_identity).
point3_t apply(const float *M, const point3_t *c, bool skip_identity, const point3_t &x)
{
    point3_t r = x;
    if (!skip_identity || !matrix_is_identity(M))
        matrix_rotate_point(M, &r);
    if (c) {
        r.x += c->x;
        r.y += c->y;
        r.z += c->z;
    }
    return r;
}

bool same(const point3_t &a, const point3_t &b)
{
    return a.x == b.x && a.y == b.y && a.z == b.z;
}

// x with apply(M, c, skip_identity, x) == target, searched as the file
// comment says; the rounded exact inverse when none is found.
point3_t preimage(const float *M, const point3_t *c, bool skip_identity, const point3_t &target)
{
    const point3_t zero = {0, 0, 0};
    point3_t transposed;
    point_transform_global_to_local(&transposed, M, c ? c : &zero, &target);
    if (same(apply(M, c, skip_identity, transposed), target))
        return transposed;

    // The exact inverse in double precision, from the adjugate.
    const double m[9] = {M[0], M[1], M[2], M[3], M[4], M[5], M[6], M[7], M[8]};
    const double det = m[0] * (m[4] * m[8] - m[7] * m[5]) - m[3] * (m[1] * m[8] - m[7] * m[2]) +
                       m[6] * (m[1] * m[5] - m[4] * m[2]);
    if (!(std::fabs(det) > 1e-12) || !std::isfinite(det))
        return transposed;
    const double inv[9] = {
        (m[4] * m[8] - m[7] * m[5]) / det, (m[7] * m[2] - m[1] * m[8]) / det,
        (m[1] * m[5] - m[4] * m[2]) / det, (m[6] * m[5] - m[3] * m[8]) / det,
        (m[0] * m[8] - m[6] * m[2]) / det, (m[3] * m[2] - m[0] * m[5]) / det,
        (m[3] * m[7] - m[6] * m[4]) / det, (m[6] * m[1] - m[0] * m[7]) / det,
        (m[0] * m[4] - m[3] * m[1]) / det,
    };
    // Refined against what the reader makes of it: each step corrects by
    // the exact inverse of what is still missing.
    float x[3] = {0, 0, 0};
    double missing[3] = {(double)target.x - (c ? c->x : 0.0), (double)target.y - (c ? c->y : 0.0),
                         (double)target.z - (c ? c->z : 0.0)};
    for (int step = 0; step < kRefineSteps; step++) {
        float next[3];
        for (int row = 0; row < 3; row++)
            next[row] = (float)(x[row] + inv[row] * missing[0] + inv[3 + row] * missing[1] +
                                inv[6 + row] * missing[2]);
        if (!std::isfinite(next[0]) || !std::isfinite(next[1]) || !std::isfinite(next[2]))
            return transposed;
        if (step > 0 && next[0] == x[0] && next[1] == x[1] && next[2] == x[2])
            break;
        std::copy(next, next + 3, x);
        const point3_t read = apply(M, c, skip_identity, {x[0], x[1], x[2]});
        if (same(read, target))
            return {x[0], x[1], x[2]};
        missing[0] = (double)target.x - read.x;
        missing[1] = (double)target.y - read.y;
        missing[2] = (double)target.z - read.z;
    }

    // Then the neighbours: a unit in the last place of each value, and of
    // the largest (a small value must move by as much to change a sum).
    const float scale = std::max({std::fabs(x[0]), std::fabs(x[1]), std::fabs(x[2])});
    const double coarse = (double)std::nextafter(scale, INFINITY) - scale;
    for (int fine = 1; fine >= 0; fine--)
        for (int step = 1; step < 27; step++) {
            const int offset[3] = {step % 3, step / 3 % 3, step / 9};
            float y[3];
            for (int k = 0; k < 3; k++) {
                const int sign = offset[k] == 0 ? 0 : offset[k] == 1 ? -1 : 1;
                y[k] = fine ? (sign == 0 ? x[k] : std::nextafter(x[k], sign * INFINITY))
                            : (float)(x[k] + sign * coarse);
            }
            const point3_t candidate = {y[0], y[1], y[2]};
            if (same(apply(M, c, skip_identity, candidate), target))
                return candidate;
        }
    return {x[0], x[1], x[2]};
}

} // namespace

void file_frame_compose(const ReadFrame &parent, const float *R, const point3_t &t,
                        ReadFrame *out)
{
    // Each column of the rotation is rotated as a point is: the writer's
    // search for the columns relies on it.
    float combined[9];
    for (int column = 0; column < 3; column++) {
        point3_t axis = {R[3 * column], R[3 * column + 1], R[3 * column + 2]};
        axis = apply(parent.R, nullptr, false, axis);
        combined[3 * column] = axis.x;
        combined[3 * column + 1] = axis.y;
        combined[3 * column + 2] = axis.z;
    }
    out->t = apply(parent.R, &parent.t, false, t);
    for (int i = 0; i < 9; i++)
        out->R[i] = combined[i];
}

point3_t file_frame_to_world(const ReadFrame &frame, const point3_t &p)
{
    return apply(frame.R, &frame.t, true, p);
}

point3_t file_frame_local_point(const ReadFrame &frame, const point3_t &world)
{
    return preimage(frame.R, &frame.t, true, world);
}

void file_frame_local_placement(const ReadFrame &parent, const ReadFrame &wanted, float *R,
                                point3_t *t)
{
    for (int column = 0; column < 3; column++) {
        const point3_t axis = {wanted.R[3 * column], wanted.R[3 * column + 1],
                               wanted.R[3 * column + 2]};
        const point3_t local = preimage(parent.R, nullptr, false, axis);
        R[3 * column] = local.x;
        R[3 * column + 1] = local.y;
        R[3 * column + 2] = local.z;
    }
    *t = preimage(parent.R, &parent.t, false, wanted.t);
}
