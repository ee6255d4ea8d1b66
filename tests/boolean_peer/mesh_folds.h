// mesh_folds.h: triangles of a mesh lying flat on each other, which CGAL's
// closed and crossing checks let pass: a triangle met by another at all
// three corners closes a pocket of no thickness of its own, and two
// neighbours turned all but right back onto each other cross nowhere, yet
// leave a fin of no thickness standing off the surface.
#pragma once

#include "cgal_peer.h"

namespace cgal_peer {

struct FoldFaults {
    // Pairs of triangles with the same three corners (by place), back to
    // back or repeated.
    int fins = 0;
    // Pairs of triangles sharing an edge (by place) that lie in one plane on
    // the same side of it, or open by less than two degrees: the surface
    // turns right back there.
    int folds = 0;
};
FoldFaults fold_faults(const TriangleMesh &mesh);

} // namespace cgal_peer
