// triangulate.h: triangulation and convexity
#pragma once

#include "model/plugin_api.h"

#include <vector>

class VorlObject;

// Triangulates a surface with the GLU tessellator (no GL context needed).
// Results: a new list of new triangles, the caller's with their surfaces;
// each copies the source's properties and holds copies of its corners.
// NULL for 2 or fewer corners and for a corner that is not finite. The
// triangles cover the surface whole, whatever its shape: where the
// tessellator fails, or leaves part of the polygon out (corners at one
// place, a non-planar fold), the surface is cut at its own corners instead
// (corner_triangles.h), and a 4-corner surface it rejects is split into
// (0, 1, 2) and (0, 2, 3). A triangle of two corners at one place is left
// out, as it closes up without it. An outline the tessellator would find
// crossing itself is not given to it (it would reject it, after a long
// sweep). Side effects: sets the source's triangulation-failed bit when the
// tessellator failed, would fail, or emitted nothing, clears it otherwise.
// Not re-entrant.
listitem *surface_get_triangulations(Surface *surface);
// The same, but NULL where the tessellator fails (or emits nothing) on a
// polygon of other than 4 corners: the triangulating edits leave such a
// polygon as it is, for the user to mend.
listitem *surface_tessellated_triangles(Surface *surface);
// The vertices of the triangles surface_get_triangulations makes of the
// surface (those of three corners), three a triangle in the order of its
// list, appended to *vertices; with the same side effects. A triangle or a
// strictly convex quad reuses the triangles the tessellator made for an
// earlier polygon of its tessellation_key instead of running it again.
// Results: the number of triangles appended.
int surface_triangle_vertices(Surface *surface, std::vector<Vertex *> *vertices);
// Replaces a surface of more than 3 corners of the object by its
// triangulation: the triangles are prepended to the object, the surface is
// unlinked and freed. Results: the list of triangles (the list the caller's,
// the triangles the object's); NULL, changing nothing, for 3 or fewer
// corners, a surface the object does not hold, or a polygon the tessellator
// fails on (surface_tessellated_triangles).
listitem *surface_triangulate(VorlObject *object, Surface *surface);
// 1 for a convex polygon (seen along the dominant axis of its stored normal),
// 0 otherwise and for fewer than 3 corners. Side effects: a trace line
// naming the class.
int surface_is_convex(Surface *surface);
