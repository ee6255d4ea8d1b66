// concave_polygons.h: counter-clockwise concave polygons in the plane z = 0,
// seen from +z, whose normals must point at +z however their corners are
// numbered.
#pragma once

#include "model/plugin_api.h"

#include <string>
#include <vector>

namespace fixture {

struct NamedPolygon {
    std::string name;
    std::vector<point3_t> corners;
};

// An arrowhead quad (its reflex corner the tip of the notch) with each of
// its corners first in turn, and a ten-corner star with an outer and with
// an inner corner first.
std::vector<NamedPolygon> concave_ccw_polygons();

} // namespace fixture
