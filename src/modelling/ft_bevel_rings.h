// ft_bevel_rings.h: the rings of a bevelled glyph's sides, the bevel limited
// wherever its full depth would make the solid cross itself.
#pragma once

#include "modelling/ft_glyph_cap.h"

#include <array>
#include <vector>

// The four ring positions at one loop point: front corner, front bevel's
// inner corner, back bevel's inner corner, back corner (as bevel_ring).
using FTBevelRing = std::array<point3_t, 4>;

// The rings of every point of every loop bounding a glyph's caps, for depth
// d, bevel depth b and bevel angle a (radians). Each ring is bevel_ring's at
// the loop point with the point's own share t of b, 0 <= t <= 1: t is 1
// unless the full bevel would cross itself. In the plane, the bevel band of
// each loop edge (its two front corners and two inner corners) must be a
// convex quad on the bevel's side of the edge, and no edge of the loops,
// of the inner rings or between a front and an inner corner may meet
// another except at shared ends (one place at one depth); t is halved at
// the points of every band or edge that fails, and after a few halvings set
// to 0, which is the straight side of an extruded glyph there. An inner ring
// may not turn right back on itself where its loop does not: the largest
// shares of the three places fail there, evening out the halvings. The front and back bevels meet
// at most at z = -d/2, where the middle band vanishes.
// Results: rings[l][k] for point k of loop l.
// The inner rings lie on the grid (outline units) as the loops do.
std::vector<std::vector<FTBevelRing>> bevel_rings(const std::vector<FTLoop> &loops, float depth,
                                                  float bevelDepth, float bevelAngle,
                                                  double grid = 1.0);
