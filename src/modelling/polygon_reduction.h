// polygon_reduction.h: polygon reduction by edge collapse
#pragma once

#include "model/plugin_api.h"

class VorlObject;

// Reduces the object and each descendant with triangles, in preorder, to
// percent of its mesh's vertices (above 100 keeps them all, 0 or less
// removes them all); collapses that would flip a triangle or pinch the
// surface are never made, so a reduction may stop above its target. Each
// result is a triangle-only object keeping the triangles' texture
// coordinates, materials and flags, with copies of the lines and
// polylines. keep 0: the result replaces the object's geometry and the
// object is listed; keep 1: the new object (not in the scene) is listed.
// Results: a new list, the caller's.
listitem *vorl_object_reduce(VorlObject *object, int percent, int keep);
// vorl reduce: the selected objects by vorl_object_reduce with the
// preference reduce_keep_original; one "reduce" step (the whole world, or
// the copies added beside and selected). "Reduce: select some objects to
// reduce" when none is selected; nothing to reduce pushes no step.
// Results: 1 when something was reduced.
int selected_objects_reduce(int percent);
