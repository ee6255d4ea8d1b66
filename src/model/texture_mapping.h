// texture_mapping.h: automatic texture mapping
#pragma once

#include "model/plugin_api.h"

class VorlObject;

// The functions below only write the u and v of corners: they make no undo
// record (record the old coordinates first) and do not redraw. A mapping
// code is a view projection code: 0 front, 1 left, 2 top, 3 back, 4 right,
// 5 bottom map along the view's depth axis; 6 (perspective) maps
// spherically where that is offered. A normalised coordinate is the
// position's offset from the box minimum over the box extent on that axis,
// 0 where the offset or the extent is 0.

// Planar map of every corner of the object's surfaces over the object's
// own box (the extent of find_object_size, which counts its descendants
// too, from the minimum of its own vertices), seen from the view of code: 0 (x, y), 1 (z, y), 2 (x, 1 - z),
// 3 (1 - x, y), 4 (1 - z, y), 5 (1 - x, 1 - z), so every view sees the
// texture unmirrored; any other code, 6 included, puts every corner at
// (0, 0). Then each child the same way over its own box, recursively.
// Side effects: the trace line "calc_texture_coors" for each object.
void calc_texture_coors(VorlObject *object, int code);
// Planar map of the surfaces over the box from min to max, each normalised
// coordinate multiplied by the matching component of scale, without the
// mirroring of calc_texture_coors: codes 0 and 3 (x, y), 1 and 4 (z, y),
// 2 and 5 (x, 1 - z). Code 6 is map_spherical about the box's centre with
// the pole along y (scale unused); any other code puts every corner at
// (0, 0). Side effects: the trace line "surfaces_calc_texture_coors_bound".
void surfaces_calc_texture_coors_bound(listitem *surfaces, int code, const point3_t *min,
                                       const point3_t *max, const point3_t *scale);
// surfaces_calc_texture_coors_bound over the current selection's box with
// scale (1, 1, 1).
void surfaces_calc_texture_coors(listitem *surfaces, int code);
// Spherical map about centre, the pole on axis 0 (x), 1 (y) or 2 (z; u is
// then mirrored and v runs from -1 to 0); any other axis counts as 1. v
// follows the angle from the pole, u the turn about it; each surface then
// gets the seam fix (FixUVWrap) and, in a second pass, the pole fix
// (sphere_fix_polar_mapping).
void map_spherical(listitem *surfaces, int axis, const point3_t *centre);
// The seam fix of one surface: when two of its corners lie 0.5 or more
// apart in u, every u below 0.5 gets 1 added, and then all are lowered by 1
// when the larger share of the surface lies beyond u = 1. A polygon across
// the u = 0/1 seam so gets contiguous coordinates. No corners: nothing.
void FixUVWrap(Surface *surface);
// The pole fix of map_spherical: a corner whose vertex lies on the pole
// axis through centre (within 5e-6 on both other axes) takes the middle of
// the u range of the surface's other corners (it stays when there is none);
// then the surface's u are all lowered by 1 when the larger share lies
// beyond u = 1.
void sphere_fix_polar_mapping(listitem *surfaces, int axis, const point3_t *centre);
// The heading of (x, y) in radians: 0 for (0, 0); pi/2 for y = 0 and x < 0,
// -pi/2 for y = 0 and x > 0; else pi - atan(x / y) for y < 0, -atan(x / y)
// for y > 0. z is unused.
float xyztoh(float x, float y, float z);
// The heading of (x, z) by the rule of xyztoh, and the pitch
// atan(y / |(x, z)|) (+-pi/2 by the sign of y when x and z are 0; 0 for the
// zero vector), both in radians.
void xyztohp(float x, float y, float z, float *heading, float *pitch);
// The polar angle of (x, y), counter-clockwise from the positive x axis, as
// a fraction of a full turn in [0, 1). z is unused.
// Side effects: prints "at %f %fdegs" with the angle in radians and degrees.
float xyztoangle(float x, float y, float z);
