// drawn_triangles.h: an object's polygons as the triangles the program
// itself draws and exports, for the CGAL peer's checks.
#pragma once

#include "cgal_peer.h"

class VorlObject;

namespace cgal_peer {

// The object's polygons as their triangulations; surfaces that give no
// triangle are counted in *empty_surfaces.
TriangleMesh drawn_triangles_of(VorlObject *object, int *empty_surfaces);

// The faults of a solid, each as a yes or no: not closed (by the program's
// edges or by CGAL), zero-area surfaces or triangles, and two triangles
// crossing (looked for only when asked: it is most of the time).
struct SolidFaults {
    bool open = false;
    bool zero_area = false;
    bool self_intersecting = false;
};
SolidFaults solid_faults_of(VorlObject *object, bool find_intersections);

} // namespace cgal_peer
