// fanned_triangles.h: an object's polygons as the triangle mesh the CGAL
// peer is given, for the peer tests and the boolean benchmark.
#pragma once

#include "cgal_peer.h"

struct VorlObject;

namespace cgal_peer {

// The object's polygons fanned into triangles over its vertices.
TriangleMesh triangles_of(VorlObject *object);

} // namespace cgal_peer
