// cgal_peer.cpp: CGAL's corefinement on exact coordinates, and its checks
// of triangle meshes by exact predicates.
#include "cgal_peer.h"

#include <CGAL/Exact_predicates_exact_constructions_kernel.h>
#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/Polygon_mesh_processing/corefinement.h>
#include <CGAL/Polygon_mesh_processing/measure.h>
#include <CGAL/Polygon_mesh_processing/self_intersections.h>
#include <CGAL/Surface_mesh.h>

#include <cmath>
#include <iterator>
#include <utility>

namespace cgal_peer {

namespace {

using Kernel = CGAL::Exact_predicates_exact_constructions_kernel;
using Mesh = CGAL::Surface_mesh<Kernel::Point_3>;
namespace PMP = CGAL::Polygon_mesh_processing;

// Builds an exact-kernel mesh with one vertex per input point, in input order, so triangle indices
// address vertices directly; triangles sharing an index share a vertex, which lets CGAL join them
// along edges.
Mesh to_mesh(const TriangleMesh &in)
{
    Mesh mesh;
    std::vector<Mesh::Vertex_index> vertices;
    for (const auto &p : in.points)
        vertices.push_back(mesh.add_vertex(Kernel::Point_3(p[0], p[1], p[2])));
    for (const auto &t : in.triangles)
        mesh.add_face(vertices[t[0]], vertices[t[1]], vertices[t[2]]);
    return mesh;
}

} // namespace

double boolean_volume(const TriangleMesh &a, const TriangleMesh &b, Operation op)
{
    // ma and mb are local copies because corefinement refines both inputs in place while it builds
    // out.
    Mesh ma = to_mesh(a), mb = to_mesh(b), out;
    bool done = false;
    switch (op) {
    case Operation::kUnion:
        done = PMP::corefine_and_compute_union(ma, mb, out);
        break;
    case Operation::kIntersection:
        done = PMP::corefine_and_compute_intersection(ma, mb, out);
        break;
    case Operation::kDifference:
        done = PMP::corefine_and_compute_difference(ma, mb, out);
        break;
    }
    // CGAL's corefine calls return false when they cannot produce the result, for instance when an
    // input does not bound a volume; the caller then gets a NaN instead of a volume.
    if (!done)
        return std::nan("");
    // An empty result, such as the intersection of disjoint solids, has no faces and is reported
    // as 0 without being measured; the exact volume is rounded to double only here.
    return out.number_of_faces() ? CGAL::to_double(PMP::volume(out)) : 0.0;
}

MeshFaults mesh_faults(const TriangleMesh &in, bool find_intersections)
{
    // Checks construct nothing: exact predicates on double coordinates do.
    using Point = CGAL::Exact_predicates_inexact_constructions_kernel::Point_3;
    using CheckMesh = CGAL::Surface_mesh<Point>;
    MeshFaults faults;
    CheckMesh mesh;
    std::vector<CheckMesh::Vertex_index> vertices;
    for (const auto &p : in.points)
        vertices.push_back(mesh.add_vertex(Point(p[0], p[1], p[2])));
    for (const auto &t : in.triangles) {
        const Point &a = mesh.point(vertices[t[0]]), &b = mesh.point(vertices[t[1]]),
                    &c = mesh.point(vertices[t[2]]);
        // Checked before the face is added, so a collinear triangle is counted even when add_face
        // then rejects it.
        if (CGAL::collinear(a, b, c))
            faults.degenerate_triangles++;
        if (mesh.add_face(vertices[t[0]], vertices[t[1]], vertices[t[2]]) ==
            CheckMesh::null_face())
            faults.rejected_triangles++;
    }
    // A rejected triangle is simply missing, and the rest can still close up (a duplicated
    // triangle whose twin was added, say), so closed also requires that none was rejected.
    faults.closed = faults.rejected_triangles == 0 && CGAL::is_closed(mesh);
    if (!find_intersections)
        return faults;
    // CGAL pairs a degenerate triangle with itself before the real
    // crossings; those are counted above.
    std::vector<std::pair<CheckMesh::Face_index, CheckMesh::Face_index>> pairs;
    PMP::self_intersections(mesh, std::back_inserter(pairs));
    for (const auto &pair : pairs)
        faults.intersecting_pairs += pair.first != pair.second;
    return faults;
}

} // namespace cgal_peer
