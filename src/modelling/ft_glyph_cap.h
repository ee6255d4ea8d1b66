// ft_glyph_cap.h: the filled faces of a glyph and, for a solid glyph, the
// loops that bound them. The side walls follow these loops, not the
// contours: where contours cross or touch, the tessellator splits their
// edges at points of its own, and contour pieces that lie inside the fill
// bound nothing; only walls along the caps' own boundary edges meet the caps
// edge to edge.
#pragma once

#include "modelling/ft_outline.h"

#include <vector>

// A closed run of points in outline units, in the direction the outline's
// contours run: with the reverse-fill flag the fill lies on its left,
// otherwise (as TrueType traces) on its right.
using FTLoop = std::vector<FTPoint>;

// Adds the tessellation of the filled outline as flat triangles facing +z
// at z = 0, in model units.
void add_glyph_face(VorlPointConverter &converter, FTVectoriser &vectoriser, bool twoSided);

// Adds both caps of a solid glyph, one-sided and flat: the tessellation
// facing +z at z = 0, and the same triangles turned over at z = -depth, so
// that both caps have the same boundary. The converter uses the vertex tree
// and holds no surfaces yet.
// Results: the loops of the front cap's boundary edges, each edge in exactly
// one loop; they begin at the first contour points on them, in contour
// order, and follow the contours where the contours are the boundary.
std::vector<FTLoop> add_glyph_caps(VorlPointConverter &converter, FTVectoriser &vectoriser,
                                   float depth);
