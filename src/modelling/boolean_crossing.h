// boolean_crossing.h: whether a boolean result crosses itself where the
// cutting made or changed it, in the triangles the program draws it with.
#pragma once

class InputPoints;
class VorlObject;

// Two drawn triangles, one of a polygon the cutting made or changed, meet
// other than at the corners and the edge they share, by exact signs.
bool result_crosses_itself(VorlObject *result, const InputPoints &inputs);

// Either result (secondary may be NULL) crosses itself so.
bool boolean_results_cross(const InputPoints &inputs, VorlObject *primary,
                           VorlObject *secondary);
