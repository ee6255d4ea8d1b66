// models.cpp: large models built in code for the benchmarks.
#include "support/models.h"
#include "model/object.h"
#include "model/object_class.h"
#include "model/vertex.h"
#include "model/world.h"

#include <cmath>
#include <map>
#include <vector>

VorlObject *triangle_grid(int triangles)
{
    // Two triangles per cell, with columns the side of a square of triangles/2 cells and rows
    // rounded up. For example, 1000000 gives ceil(707.1) = 708 columns and (500000 + 707) / 708 =
    // 707 rows, so 500556 cells hold 1001112 triangles.
    int columns = (int)std::ceil(std::sqrt(triangles / 2.0));
    int rows = (triangles / 2 + columns - 1) / columns;
    VorlObject *object = vorl_new_object();
    object_set_name(object, "grid");
    std::vector<Vertex *> vertices;
    // There are (columns + 1) x (rows + 1) corners, pushed in row-major order; the reserve keeps
    // the vector from regrowing while it is filled.
    vertices.reserve((size_t)(columns + 1) * (rows + 1));
    listitem *vertex_tail = nullptr;
    for (int r = 0; r <= rows; r++)
        for (int c = 0; c <= columns; c++) {
            // z is (c + r) mod 7 thousandths, between 0 and 0.006, so the grid is not flat.
            Vertex *vertex = new_vertex_set(c * 0.01f, r * 0.01f, (c + r) % 7 * 0.001f);
            // Each call is given the tail the previous call returned, and the new tail is kept for
            // the next vertex.
            vertex_tail = vorl_object_add_vertex_fast(object, vertex, vertex_tail);
            vertices.push_back(vertex);
        }
    listitem *surface_tail = nullptr;
    // Corner (c, r) sits at r x (columns + 1) + c: with 708 columns, (2, 1) is at 711.
    auto at = [&](int c, int r) { return vertices[(size_t)r * (columns + 1) + c]; };
    for (int r = 0; r < rows; r++)
        for (int c = 0; c < columns; c++) {
            // Each cell is split along the diagonal from (c, r) to (c + 1, r + 1): lower takes
            // corner, right and diagonal; upper takes corner, diagonal and top. Both turn the same
            // way, and the uv values match the cell's corners.
            Surface *lower = new_surface();
            surface_add_vertex(lower, at(c, r), 0, 0);
            surface_add_vertex(lower, at(c + 1, r), 1, 0);
            surface_add_vertex(lower, at(c + 1, r + 1), 1, 1);
            surface_tail = object_add_surface_fast(object, lower, surface_tail);
            Surface *upper = new_surface();
            surface_add_vertex(upper, at(c, r), 0, 0);
            surface_add_vertex(upper, at(c + 1, r + 1), 1, 1);
            surface_add_vertex(upper, at(c, r + 1), 0, 1);
            surface_tail = object_add_surface_fast(object, upper, surface_tail);
        }
    return object;
}

VorlObject *quad_grid(int columns, int rows)
{
    VorlObject *object = vorl_new_object();
    std::vector<Vertex *> vertices;
    vertices.reserve((size_t)(columns + 1) * (rows + 1));
    listitem *vertex_tail = nullptr;
    for (int r = 0; r <= rows; r++)
        for (int c = 0; c <= columns; c++) {
            Vertex *vertex = new_vertex_set(c * 0.01f, r * 0.01f, 0);
            vertex_tail = vorl_object_add_vertex_fast(object, vertex, vertex_tail);
            vertices.push_back(vertex);
        }
    auto at = [&](int c, int r) { return vertices[(size_t)r * (columns + 1) + c]; };
    for (int r = 0; r < rows; r++)
        for (int c = 0; c < columns; c++) {
            Surface *quad = new_surface();
            // Prepending corners in reverse keeps the build itself linear.
            surface_add_vertex_head(quad, at(c, r + 1), 0, 1);
            surface_add_vertex_head(quad, at(c + 1, r + 1), 1, 1);
            surface_add_vertex_head(quad, at(c + 1, r), 1, 0);
            surface_add_vertex_head(quad, at(c, r), 0, 0);
            // Surfaces are prepended as well, so the object's list runs in reverse of the build
            // order, last cell first.
            object_add_surface_head(object, quad);
        }
    return object;
}

VorlObject *grid_world(int triangles)
{
    // Keyed by triangle count; these worlds are never freed here, so later benchmarks of the same
    // size reuse one without rebuilding it.
    static std::map<int, VorlObject *> worlds;
    // operator[] makes a null entry on first use, and assigning through this reference fills the
    // map's own slot.
    VorlObject *&world = worlds[triangles];
    if (!world) {
        world = vorl_new_world();
        object_add_child(world, triangle_grid(triangles));
    }
    return world;
}
