// quad_normals.h: the centres and normals of four quads at once.
#pragma once

#include "model/plugin_api.h"

// What SurfaceNormalSum (corner_smoothing.h) gives for each of four quads,
// to the same bits: quad j's corner k has its position at corner[j][k][0]
// and its shown position right after it, at corner[j][k][1]. A degenerate
// quad gets the zero normal, as there.
struct FourQuads {
    const point3_t *corner[4][4];
    point3_t centre[4];
    point3_t normal[4];
};
void quad_normals_by_four(FourQuads &quads);
