// cgal_corefine.cpp: CGAL's corefinement on a Surface_mesh, timed.
#include "cgal_corefine.h"

#include <CGAL/Exact_predicates_exact_constructions_kernel.h>
#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/Polygon_mesh_processing/corefinement.h>
#include <CGAL/Surface_mesh.h>

#include <chrono>
#include <ctime>
#include <vector>

namespace cgal_corefine {

namespace {

namespace PMP = CGAL::Polygon_mesh_processing;

// Builds a Surface_mesh from the indexed triangles. The vertices vector maps each input point's
// position in in.points to the mesh vertex made for it, so a triangle's three corner indexes look
// up their vertex handles directly.
template <class Kernel> CGAL::Surface_mesh<typename Kernel::Point_3> to_mesh(
    const cgal_peer::TriangleMesh &in)
{
    using Mesh = CGAL::Surface_mesh<typename Kernel::Point_3>;
    Mesh mesh;
    std::vector<typename Mesh::Vertex_index> vertices;
    vertices.reserve(in.points.size());
    for (const auto &p : in.points)
        vertices.push_back(mesh.add_vertex(typename Kernel::Point_3(p[0], p[1], p[2])));
    for (const auto &t : in.triangles)
        mesh.add_face(vertices[t[0]], vertices[t[1]], vertices[t[2]]);
    return mesh;
}

// CPU time used by the calling thread, in milliseconds. For example, 2 s and 500,000 ns give 2000
// + 0.5 = 2000.5.
double thread_cpu_ms()
{
    timespec now;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return now.tv_sec * 1e3 + now.tv_nsec / 1e6;
}

template <class Kernel>
Timing time_in(const cgal_peer::TriangleMesh &a, const cgal_peer::TriangleMesh &b,
               cgal_peer::Operation op)
{
    // Both meshes are converted before either clock starts, so the conversion is not part of the
    // timing.
    auto ma = to_mesh<Kernel>(a), mb = to_mesh<Kernel>(b), out = decltype(ma)();
    const auto wall_start = std::chrono::steady_clock::now();
    const double cpu_start = thread_cpu_ms();
    bool done = false;
    // done keeps false unless the chosen corefine call returns true.
    switch (op) {
    case cgal_peer::Operation::kUnion:
        done = PMP::corefine_and_compute_union(ma, mb, out);
        break;
    case cgal_peer::Operation::kIntersection:
        done = PMP::corefine_and_compute_intersection(ma, mb, out);
        break;
    case cgal_peer::Operation::kDifference:
        done = PMP::corefine_and_compute_difference(ma, mb, out);
        break;
    }
    const double cpu_ms = thread_cpu_ms() - cpu_start;
    const std::chrono::duration<double, std::milli> wall =
        std::chrono::steady_clock::now() - wall_start;
    // The values follow the order of Timing's fields: wall_ms, cpu_ms, result_faces, done.
    return {wall.count(), cpu_ms, long(out.number_of_faces()), done};
}

} // namespace

Timing time_boolean(const cgal_peer::TriangleMesh &a, const cgal_peer::TriangleMesh &b,
                    cgal_peer::Operation op, Constructions constructions)
{
    // Any value other than kExact uses the kernel with inexact (double) constructions.
    if (constructions == Constructions::kExact)
        return time_in<CGAL::Exact_predicates_exact_constructions_kernel>(a, b, op);
    return time_in<CGAL::Exact_predicates_inexact_constructions_kernel>(a, b, op);
}

} // namespace cgal_corefine
