// surface_kinds.h: one textured object holding surfaces of each kind the
// drawing tells apart, for the tests of the object mesh and its drawing.
#pragma once

#include "model/object_class.h"

#include <vector>

namespace fixture {

// Every kind of surface a mesh is built from by a path of its own.
struct SurfaceKind {
    const char *name;
    int type;      // SURFACE_LINE, SURFACE_CLOSEDLINE or SURFACE_POLYGON
    int corners;
    bool twosided;
};
const std::vector<SurfaceKind> &surface_kinds();

// The texture coordinates a corner gets from its vertex's position: the
// disc of radius 1 about the origin mapped onto the unit square.
float u_at(point3_t p);
float v_at(point3_t p);

// A new object (not in the scene) holding the surfaces of the kinds in
// order, each over the first corners of one ring of seven vertices on the
// unit circle, facing +z, with corners mapped by u_at and v_at; marked as
// textured with texture index 0 (no texture need be loaded to build it).
VorlObject *textured_surfaces(const std::vector<SurfaceKind> &kinds);

} // namespace fixture
