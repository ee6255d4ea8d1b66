// mesh_folds.h: triangles of a mesh lying flat on each other, which CGAL's
// closed and crossing checks let pass: a triangle met by another at all
// three corners closes a zero-thickness pocket of its own, and two
// neighbours folded flat meet only along their shared edge as CGAL's
// adjacency sees it when their corners are distinct vertices.
#pragma once

#include "cgal_peer.h"

namespace cgal_peer {

struct FoldFaults {
    // Pairs of triangles with the same three corners (by place), back to
    // back or repeated.
    int fins = 0;
    // Pairs of triangles sharing an edge (by place) that lie in one plane on
    // the same side of it: the surface turns right back there.
    int folds = 0;
};
FoldFaults fold_faults(const TriangleMesh &mesh);

} // namespace cgal_peer
