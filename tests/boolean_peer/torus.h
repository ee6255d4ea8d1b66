// torus.h: a torus of quads, for the boolean peer tests.
#pragma once

#include "model/vertex.h"

#include <vector>

struct VorlObject;

namespace torus {

struct Polyhedron {
    std::vector<point3_t> points;
    std::vector<std::vector<int>> polygons;
};

// Around the z axis through centre: around quads along the ring of radius
// major, across around the tube of radius minor; outward-facing.
Polyhedron quads(double major, double minor, int around, int across, point3_t centre = {0, 0, 0});

// The same as an object out of the scene.
VorlObject *object(const char *name, double major, double minor, int around, int across,
                   point3_t centre = {0, 0, 0});

} // namespace torus
