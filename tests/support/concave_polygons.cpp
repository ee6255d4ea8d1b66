// concave_polygons.cpp: counter-clockwise concave polygons for normal tests.
#include "support/concave_polygons.h"

#include <algorithm>
#include <cmath>

namespace fixture {

std::vector<NamedPolygon> concave_ccw_polygons()
{
    // A dart: the tip (0, 2), the barbs (-1, -1) and (1, -1), and the
    // notch between the barbs, whose corner (0, 0) is the reflex one.
    const std::vector<point3_t> arrowhead = {{0, 2, 0}, {-1, -1, 0}, {0, 0, 0}, {1, -1, 0}};
    std::vector<point3_t> star;
    for (int k = 0; k < 10; k++) {
        const double angle = k * M_PI / 5, radius = k % 2 ? 1 : 2.5;
        star.push_back({float(radius * std::cos(angle)), float(radius * std::sin(angle)), 0});
    }
    std::vector<NamedPolygon> polygons;
    for (int first = 0; first < 4; first++) {
        std::vector<point3_t> corners = arrowhead;
        std::rotate(corners.begin(), corners.begin() + first, corners.end());
        polygons.push_back({"arrowhead from corner " + std::to_string(first), corners});
    }
    polygons.push_back({"ten-corner star", star});
    std::rotate(star.begin(), star.begin() + 1, star.end());
    polygons.push_back({"ten-corner star from an inner corner", star});
    return polygons;
}

} // namespace fixture
