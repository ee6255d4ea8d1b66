// drawn_triangles.cpp: an object's polygons as their triangulations.
#include "drawn_triangles.h"

#include "model/object_class.h"
#include "model/triangulate.h"
#include "model/vertex.h"
#include "support/solid_checks.h"

#include <unordered_map>
#include <vector>

namespace cgal_peer {

// Vertices are merged by pointer through index, so a Vertex used by several triangles or surfaces
// becomes one point, numbered in order of first use; vertices in no triangle are left out. Only
// polygon surfaces are taken, and *empty_surfaces is added to, never reset.
TriangleMesh drawn_triangles_of(VorlObject *object, int *empty_surfaces)
{
    TriangleMesh mesh;
    std::unordered_map<const Vertex *, int> index;
    for (listitem *link = object->surfacelist; link; link = link->next) {
        auto *surface = static_cast<Surface *>(link->data);
        if (surface->type != SURFACE_POLYGON)
            continue;
        std::vector<Vertex *> corners;
        if (surface_triangle_vertices(surface, &corners) == 0)
            (*empty_surfaces)++;
        // Corners come three per triangle; a trailing group of fewer than three is ignored.
        for (size_t i = 0; i + 2 < corners.size(); i += 3) {
            std::array<int, 3> triangle;
            for (int k = 0; k < 3; ++k) {
                const Vertex *vertex = corners[i + k];
                auto found = index.emplace(vertex, int(mesh.points.size()));
                if (found.second)
                    mesh.points.push_back(
                        {vertex->position.x, vertex->position.y, vertex->position.z});
                triangle[k] = found.first->second;
            }
            mesh.triangles.push_back(triangle);
        }
    }
    return mesh;
}

SolidFaults solid_faults_of(VorlObject *object, bool find_intersections)
{
    SolidFaults faults;
    int empty_surfaces = 0;
    const MeshFaults mesh =
        mesh_faults(drawn_triangles_of(object, &empty_surfaces), find_intersections);
    // Open if either the program's own edge check reports a fault (non-empty text) or CGAL finds
    // the drawn triangles not closed.
    faults.open = !solid::closedness_fault(object).empty() || !mesh.closed;
    faults.zero_area = empty_surfaces > 0 || mesh.degenerate_triangles > 0;
    faults.self_intersecting = mesh.intersecting_pairs > 0;
    return faults;
}

} // namespace cgal_peer
