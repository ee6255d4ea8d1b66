// boolean_exact.cpp: the inputs of a boolean as CGAL surface meshes, their
// corefinement, and the results read out with each triangle's source.
// CGAL is slow to compile: this is the one file of the program that uses it.
#include "modelling/boolean_exact.h"

#include "model/object_class.h"
#include "model/triangulate.h"
#include "model/vertex.h"

#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/Polygon_mesh_processing/corefinement.h>
#include <CGAL/Surface_mesh.h>
#include <CGAL/boost/graph/Euler_operations.h>

#include <unordered_map>

namespace {

namespace PMP = CGAL::Polygon_mesh_processing;
using Kernel = CGAL::Exact_predicates_inexact_constructions_kernel;
using Point = Kernel::Point_3;
using Mesh = CGAL::Surface_mesh<Point>;
using VertexIndex = Mesh::Vertex_index;
using FaceIndex = Mesh::Face_index;
using HalfedgeIndex = Mesh::Halfedge_index;
using SourceMap = Mesh::Property_map<FaceIndex, int>;

const int kNoSource = -1;

SourceMap source_map_of(Mesh &mesh)
{
    return mesh.add_property_map<FaceIndex, int>("f:source", kNoSource).first;
}

// The object's polygons as drawn, over one mesh vertex per point (so that
// polygons on vertices of their own still meet). Results: false for a
// surface that is not closed and oriented.
bool add_input(VorlObject *object, bool second, Mesh &mesh, SourceMap source,
               ExactSources *sources)
{
    std::unordered_map<PointKey, VertexIndex, PointKeyHash> at_point;
    std::vector<Vertex *> corners;
    for (listitem *link = object->surfacelist; link; link = link->next) {
        auto *surface = static_cast<Surface *>(link->data);
        if (surface->type != SURFACE_POLYGON)
            continue;
        const int index = int(sources->surface.size());
        sources->surface.push_back(surface);
        sources->of_second.push_back(second ? 1 : 0);
        corners.clear();
        surface_triangle_vertices(surface, &corners);
        for (size_t c = 0; c + 2 < corners.size(); c += 3) {
            VertexIndex v[3];
            for (int k = 0; k < 3; k++) {
                const point3_t &p = corners[c + size_t(k)]->position;
                PointKey key;
                if (!point_key_of(p, &key) || !std::isfinite(p.x) || !std::isfinite(p.y) ||
                    !std::isfinite(p.z))
                    return false;
                auto found = at_point.emplace(key, VertexIndex());
                if (found.second)
                    found.first->second = mesh.add_vertex(Point(p.x, p.y, p.z));
                v[k] = found.first->second;
            }
            if (v[0] == v[1] || v[1] == v[2] || v[0] == v[2])
                continue;
            const FaceIndex face = mesh.add_face(v[0], v[1], v[2]);
            if (face == Mesh::null_face())
                return false;
            source[face] = index;
        }
    }
    return !mesh.is_empty() && CGAL::is_closed(mesh);
}

// The halfedge of a face whose corners lie on a line that runs between the
// two corners the third lies between; a null halfedge when two corners are
// at one point.
HalfedgeIndex longest_of_flat(const Mesh &mesh, FaceIndex face)
{
    HalfedgeIndex h = mesh.halfedge(face);
    for (int k = 0; k < 3; k++, h = mesh.next(h)) {
        const Point &from = mesh.point(mesh.source(h)), &to = mesh.point(mesh.target(h));
        const Point &third = mesh.point(mesh.target(mesh.next(h)));
        if (CGAL::collinear_are_strictly_ordered_along_line(from, third, to))
            return h;
    }
    return Mesh::null_halfedge();
}

bool flat(const Mesh &mesh, FaceIndex face)
{
    const HalfedgeIndex h = mesh.halfedge(face);
    return CGAL::collinear(mesh.point(mesh.source(h)), mesh.point(mesh.target(h)),
                           mesh.point(mesh.target(mesh.next(h))));
}

// A polygon with a corner inside a straight edge is drawn with a triangle
// without area, which the corefinement would take for the surface crossing
// itself. Each such triangle and its neighbour across its longest edge
// are turned into two triangles over the neighbour's area (the edge
// flipped), both the neighbour's. Results: false where that cannot be
// done (the neighbour's far corner already joined to the middle one).
bool turn_away_flat_triangles(Mesh &mesh, SourceMap source)
{
    std::vector<FaceIndex> pending;
    for (FaceIndex face : mesh.faces())
        if (flat(mesh, face))
            pending.push_back(face);
    size_t budget = 4 * pending.size() + 16;
    while (!pending.empty()) {
        const FaceIndex face = pending.back();
        pending.pop_back();
        if (!flat(mesh, face))
            continue;
        if (--budget == 0)
            return false;
        const HalfedgeIndex longest = longest_of_flat(mesh, face);
        if (longest == Mesh::null_halfedge())
            return false;
        const HalfedgeIndex across = mesh.opposite(longest);
        if (mesh.is_border(across))
            return false;
        const VertexIndex middle = mesh.target(mesh.next(longest));
        const VertexIndex far = mesh.target(mesh.next(across));
        if (middle == far || mesh.halfedge(middle, far) != Mesh::null_halfedge())
            return false;
        const int kept = source[mesh.face(across)];
        CGAL::Euler::flip_edge(longest, mesh);
        source[mesh.face(longest)] = source[mesh.face(across)] = kept;
        pending.push_back(mesh.face(longest));
        pending.push_back(mesh.face(across));
    }
    return true;
}

// Carries each face's source through the corefinement: the pieces of a cut
// face are its source's, and so are the copies the results are made of.
class SourceVisitor : public PMP::Corefinement::Default_visitor<Mesh> {
public:
    struct Shared {
        std::vector<std::pair<const Mesh *, SourceMap>> maps;
        std::vector<unsigned char> *cut = nullptr;
        int current = kNoSource;
    };
    explicit SourceVisitor(Shared *shared) : shared_(shared) {}

    void before_subface_creations(FaceIndex old_face, Mesh &mesh)
    {
        shared_->current = map_of(mesh)[old_face];
        if (shared_->current != kNoSource)
            (*shared_->cut)[size_t(shared_->current)] = 1;
    }
    void after_subface_created(FaceIndex new_face, Mesh &mesh)
    {
        map_of(mesh)[new_face] = shared_->current;
    }
    void after_face_copy(FaceIndex old_face, const Mesh &from, FaceIndex new_face, Mesh &to)
    {
        map_of(to)[new_face] = map_of(from)[old_face];
    }

private:
    SourceMap map_of(const Mesh &mesh) const
    {
        for (const auto &entry : shared_->maps)
            if (entry.first == &mesh)
                return entry.second;
        return SourceMap();
    }
    Shared *shared_;
};

// A result mesh read out; false when a face lost its source.
bool read_out(Mesh &mesh, ExactMesh *out)
{
    SourceMap source = source_map_of(mesh);
    out->points.clear();
    out->triangles.clear();
    out->points.reserve(mesh.number_of_vertices());
    std::vector<int> place(mesh.num_vertices(), -1);
    for (VertexIndex v : mesh.vertices()) {
        place[size_t(v)] = int(out->points.size());
        const Point &p = mesh.point(v);
        out->points.push_back({p.x(), p.y(), p.z()});
    }
    out->triangles.reserve(mesh.number_of_faces());
    for (FaceIndex face : mesh.faces()) {
        ExactMesh::Triangle triangle;
        triangle.source = source[face];
        if (triangle.source == kNoSource)
            return false;
        HalfedgeIndex h = mesh.halfedge(face);
        for (int k = 0; k < 3; k++, h = mesh.next(h))
            triangle.corner[k] = place[size_t(mesh.target(h))];
        out->triangles.push_back(triangle);
    }
    return true;
}

} // namespace

ExactOutcome exact_boolean(VorlObject *a, VorlObject *b, const bool wanted[kExactResults],
                           ExactMesh out[kExactResults], ExactSources *sources)
{
    *sources = ExactSources();
    Mesh first, second;
    SourceMap first_source = source_map_of(first), second_source = source_map_of(second);
    if (!add_input(a, false, first, first_source, sources) ||
        !add_input(b, true, second, second_source, sources) ||
        !turn_away_flat_triangles(first, first_source) ||
        !turn_away_flat_triangles(second, second_source))
        return ExactOutcome::kNotTaken;
    sources->triangles.assign(sources->surface.size(), 0);
    sources->cut.assign(sources->surface.size(), 0);
    for (const Mesh *mesh : {&first, &second}) {
        const SourceMap source = mesh == &first ? first_source : second_source;
        for (FaceIndex face : mesh->faces())
            sources->triangles[size_t(source[face])]++;
    }

    Mesh results[kExactResults];
    SourceVisitor::Shared shared;
    shared.cut = &sources->cut;
    shared.maps.push_back({&first, first_source});
    shared.maps.push_back({&second, second_source});
    std::array<boost::optional<Mesh *>, 4> outputs;
    for (int r = 0; r < kExactResults; r++)
        if (wanted[r]) {
            shared.maps.push_back({&results[r], source_map_of(results[r])});
            outputs[size_t(r)] = &results[r];
        }
    static_assert(int(kExactUnion) == int(PMP::Corefinement::UNION) &&
                      int(kExactIntersection) == int(PMP::Corefinement::INTERSECTION) &&
                      int(kExactFirstMinusSecond) == int(PMP::Corefinement::TM1_MINUS_TM2),
                  "the results' places are CGAL's");
    std::array<bool, 4> manifold;
    try {
        manifold = PMP::corefine_and_compute_boolean_operations(
            first, second, outputs,
            PMP::parameters::visitor(SourceVisitor(&shared)).throw_on_self_intersection(true),
            PMP::parameters::default_values());
    } catch (const PMP::Corefinement::Self_intersection_exception &) {
        return ExactOutcome::kNotTaken;
    } catch (const CGAL::Failure_exception &) {
        return ExactOutcome::kNotTaken;
    }
    for (int r = 0; r < kExactResults; r++) {
        if (!wanted[r])
            continue;
        out[r].manifold = manifold[size_t(r)];
        if (out[r].manifold && !read_out(results[r], &out[r]))
            return ExactOutcome::kNotTaken;
    }
    return ExactOutcome::kDone;
}
