// boolean_flat_drawing.h: boolean results drawn as flat sheets.
//
// The corners a cut makes are rounded to floats, so a polygon of a result
// can have runs of corners on a line but for their last bits. The
// tessellator then draws slivers across such a run that stand out of the
// polygon's plane or turn over, and cross the surfaces beside it; the
// triangles of the cut, drawn each as itself, do not.
#pragma once

#include "model/vertex.h"

#include <unordered_set>
#include <vector>

class VorlObject;
struct Surface;

// The points of a boolean's two inputs: a polygon of a result whose
// corners are not all points of one input was made or changed by the
// cutting (a point of the other input may lie on one of its edges).
class InputPoints {
public:
    InputPoints(VorlObject *a, VorlObject *b);
    // Writes into each vertex's index word of the result which inputs'
    // points it lies off, for cut_into; good until the words are used
    // otherwise.
    void mark(VorlObject *result) const;
    // The surface, of a result marked, was made or changed by the cutting.
    static bool cut_into(const Surface *surface);

private:
    std::unordered_set<PointKey, PointKeyHash> points_[2];
};

// The triangles the program draws the polygon with (surface_triangle_vertices)
// all turn as the polygon does, seen along the axis nearest its normal, by
// exact signs, and none is a sliver: none stands on edge or turns over.
bool polygon_drawn_flat(Surface *surface);

// The polygon cut by its ears into new triangle surfaces (no owner) with
// its properties and its corners' texture coordinates; none when one of
// them would turn otherwise than it or be a sliver.
std::vector<Surface *> flat_triangles_of(Surface *surface);

// Replaces each polygon of the result the cutting made or changed that is
// not drawn flat by triangles of its own corners, cut by its ears, when
// those all turn its way (else it stays). Results: how many were replaced.
int cut_unflat_polygons(VorlObject *result, const InputPoints &inputs);
