// cgal_corefine.h: CGAL's corefinement timed on the boolean benchmark's
// meshes. Kept apart so that CGAL is compiled once, in this file only.
#pragma once

#include "boolean_peer/cgal_peer.h"

namespace cgal_corefine {

struct Timing {
    double wall_ms, cpu_ms; // the corefinement and the result's assembly
    long result_faces;
    bool done; // CGAL did it (both inputs closed solids)
};

// CGAL's kernels with exact predicates: constructions in doubles (the
// usual one for corefinement) or exact (lazy, as the tests' peer).
enum class Constructions { kDouble, kExact };

// Builds a Surface_mesh of each (untimed), then times
// corefine_and_compute_union / _intersection / _difference on them.
Timing time_boolean(const cgal_peer::TriangleMesh &a, const cgal_peer::TriangleMesh &b,
                    cgal_peer::Operation op, Constructions constructions);

} // namespace cgal_corefine
