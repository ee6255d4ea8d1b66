// boolean_closure.h: the check a boolean result passes before it replaces
// its inputs.
#pragma once

#include "model/object_class.h"
#include "modelling/boolean.h"

#include <vector>

// The objects' polygons together bound a solid: each edge (by its ends'
// positions, so that pieces on vertices of their own meet) is walked once
// each way, by two different polygons (no slit), and no polygon is flat
// (twice its area at most min_double_area, or fewer than three corners).
bool polygons_bound_a_solid(const std::vector<VorlObject *> &objects, double min_double_area);

// The object's polygons bound a solid whose surfaces face inwards: closed
// as above, with a negative volume beyond rounding.
bool object_is_inside_out(VorlObject *object);

// When a and b each bound a solid, the results must: each on its own, or
// for knifecut the two pieces together. Results: false for results that
// must not replace their inputs.
bool boolean_results_closed(BooleanOperation operation, VorlObject *a, VorlObject *b,
                            VorlObject *primary, VorlObject *secondary);
