// vertex_grid.cpp: vertices sorted into the cells of a grid, to find those near a point.
#include "model/vertex.h"

#include "model/finite_numbers.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// Cell numbers up to this far from the origin are computed in double with
// an error far below one cell.
constexpr double kMaxCellNumber = 1 << 30;

// The number of the grid cell of the given width holding a finite
// coordinate. Beyond kMaxCellNumber cells float's own spacing exceeds 64
// widths, so only an equal coordinate can be within the distance: there,
// and for a width of 0, the coordinate itself (its bits, clear of every
// cell number) names the cell.
int64_t cell_number(float coordinate, double width)
{
    if (width > 0) {
        double cell = std::floor(coordinate / width);
        if (std::fabs(cell) <= kMaxCellNumber)
            return (int64_t)cell;
    }
    float value = coordinate + 0.0f; // -0 and +0 are one place
    uint32_t bits;
    memcpy(&bits, &value, sizeof bits);
    const int64_t beyond = int64_t(1) << 32;
    return value < 0 ? -beyond - bits : beyond + bits;
}

} // namespace

size_t VertexGrid::CellHash::operator()(const Cell &cell) const
{
    uint64_t h = (uint64_t)cell.x;
    h = h * 0x9E3779B97F4A7C15ull ^ (uint64_t)cell.y;
    h = h * 0x9E3779B97F4A7C15ull ^ (uint64_t)cell.z;
    return size_t(h ^ (h >> 29));
}

VertexGrid::VertexGrid(const std::vector<Vertex *> &vertices, float distance)
    : width_(distance * (1.0 + 1.0 / 1024))
{
    std::vector<std::pair<Cell, uint32_t>> placed;
    placed.reserve(vertices.size());
    for (size_t i = 0; i < vertices.size(); i++)
        if (is_finite_point(vertices[i]->position))
            placed.push_back({cell_of(vertices[i]->position), (uint32_t)i});
    // Grouped by cell; where a cell starts in the order is all the map
    // keeps.
    std::sort(placed.begin(), placed.end(), [](const auto &a, const auto &b) {
        if (a.first.x != b.first.x)
            return a.first.x < b.first.x;
        if (a.first.y != b.first.y)
            return a.first.y < b.first.y;
        return a.first.z < b.first.z;
    });
    members_.reserve(placed.size());
    cells_.reserve(placed.size());
    for (size_t first = 0; first < placed.size();) {
        size_t end = first + 1;
        while (end < placed.size() && placed[end].first == placed[first].first)
            end++;
        cells_.emplace(placed[first].first, std::make_pair((uint32_t)first, (uint32_t)end));
        for (; first < end; first++)
            members_.push_back(placed[first].second);
    }
}

VertexGrid::Cell VertexGrid::cell_of(const point3_t &p) const
{
    return {cell_number(p.x, width_), cell_number(p.y, width_), cell_number(p.z, width_)};
}
