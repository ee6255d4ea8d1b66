// tessellation_key.h: what the GLU tessellator's triangles of a small
// convex polygon depend on, so that they can be reused instead of recomputed.
#pragma once

#include "model/plugin_api.h"

// Keys lie in [0, kTessellationKeys).
constexpr int kTessellationKeys = 1 << 12;

// The tessellator projects a polygon along the longest axis of a normal it
// finds from three of the corners, turns the projection counter-clockwise
// and sweeps the corners in order of (s, t). For a triangle or a strictly
// convex quad every decision it takes then follows from that order (and
// from which neighbours in it share s), so the triangles, as places of
// corners, are the same for every polygon of one key. Results: the key;
// -1 for any other polygon, and for one so near a tie (the projection
// axis, a turn, a corner) that the tessellator's rounding could decide it
// otherwise.
int tessellation_key(const Surface *surface);
