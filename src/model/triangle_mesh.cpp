// triangle_mesh.cpp: the indexed triangle mesh and its conversions.
#include "model/alloc.h"
#include "model/object.h"
#include "model/object_class.h"
#include "model/plugin_boundary.h"
#include "model/surface.h"
#include "model/triangle_records.h"
#include "model/triangulate.h"
#include "model/vertex.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <unordered_map>
#include <vector>

namespace {

// An unordered vertex pair as one hash key.
uint64_t pair_key(int a, int b)
{
    // Orders the pair first, so (5, 2) and (2, 5) both become (2, 5) and give the same key, 2 <<
    // 32 | 5; the cast through uint32_t keeps a negative number from spreading its sign bits into
    // the high word.
    if (a > b)
        std::swap(a, b);
    return ((uint64_t)(uint32_t)a << 32) | (uint32_t)b;
}

// The position of every vertex in the object's vertex list, kept in the
// vertices' index words while it lives and checked against the list: a hash
// map of a million vertices would cost more than the rest of a conversion.
// The words are put back as they were.
class VertexNumbers {
public:
    // Each listed vertex's index word is overwritten with its list position until the destructor
    // puts the saved words back, so another VertexNumbers on the same vertices must not be alive
    // at the same time.
    explicit VertexNumbers(VorlObject *object)
    {
        // std::max keeps a negative numvert from turning into a huge size_t reservation.
        listed_.reserve((size_t)std::max(object->numvert, 0));
        saved_.reserve(listed_.capacity());
        for (listitem *link = object->vertexlist; link; link = link->next) {
            Vertex *vertex = (Vertex *)link->data;
            // A vertex listed twice keeps its first position.
            const bool first = of(vertex) < 0;
            // saved_ and listed_ grow together for every entry, duplicates included, so saved_[i]
            // is always the word that listed_[i] had just before entry i was read.
            saved_.push_back(vertex->index);
            listed_.push_back(vertex);
            if (first) {
                // The number is the list position, so when a vertex is listed twice the positions
                // skip a value, and size() can be less than the highest position plus one.
                vertex->index = (intptr_t)listed_.size() - 1;
                distinct_++;
            }
        }
    }
    ~VertexNumbers()
    {
        // Backwards, so that a vertex listed twice gets its first word back.
        for (size_t i = listed_.size(); i-- > 0;)
            listed_[i]->index = saved_[i];
    }
    VertexNumbers(const VertexNumbers &) = delete;
    VertexNumbers &operator=(const VertexNumbers &) = delete;

    // How many different vertices are listed.
    size_t size() const { return distinct_; }
    // -1 for a vertex not in the list.
    int of(const Vertex *vertex) const
    {
        // A stale index word from other use passes only if listed_ holds this very vertex at that
        // slot; for example, 7 with another vertex at listed_[7] gives -1.
        const intptr_t n = vertex->index;
        return n >= 0 && (size_t)n < listed_.size() && listed_[(size_t)n] == vertex ? (int)n : -1;
    }

private:
    std::vector<Vertex *> listed_;
    std::vector<intptr_t> saved_;
    size_t distinct_ = 0;
};

// Fills a record from three corners; false when two vertex numbers are the
// same or a corner lies outside the object's vertices.
bool make_record(const VertexNumbers &numbers, Surface *triangle, int flags,
                 VorlMeshTriangle_t *record, const char *why)
{
    // Reads at most the first three corners; the caller passes a zeroed record, so a surface with
    // fewer corners leaves the rest at 0.
    int k = 0;
    for (listitem *link = triangle->corners; link && k < 3; link = link->next, k++) {
        svertex_t *corner = (svertex_t *)link->data;
        record->vertex[k] = numbers.of(corner->vertex);
        record->u[k] = corner->u;
        record->v[k] = corner->v;
    }
    // Material, flags and normal are filled even when the record is then refused.
    record->material = triangle->material;
    record->flags = flags;
    record->normal = triangle->normal;
    const int *n = record->vertex;
    // Corners outside the list are refused here without a trace line; only repeated numbers are
    // reported.
    if (n[0] < 0 || n[1] < 0 || n[2] < 0)
        return false;
    if (n[0] == n[1] || n[1] == n[2] || n[0] == n[2]) {
        debugf("bad mesh triangle indexes %d %d %d (%s vertices in triangle)\n", n[0], n[1], n[2],
               why);
        return false;
    }
    return true;
}

template <typename T> T *copy_to_block(const T *items, int count)
{
    // Returns null both for no items and for a failed myalloc, and callers read a null block as a
    // count of 0.
    if (count <= 0)
        return nullptr;
    T *block = (T *)myalloc((int)sizeof(T) * count);
    if (block)
        memcpy(block, items, sizeof(T) * (size_t)count);
    return block;
}

// Appends n items to a myalloc array of *count items: a new block of the
// joint size, the old one freed.
template <typename T> void append_block(T **array, int *count, const T *items, int n)
{
    // On a failed allocation the array and count stay as they were and the new items are dropped.
    // For example, 3 items plus n = 2 give a 5-item block with the old 3 first.
    if (n <= 0 || !items)
        return;
    T *joint = (T *)myalloc((int)sizeof(T) * (*count + n));
    if (!joint)
        return;
    if (*count > 0)
        memcpy(joint, *array, sizeof(T) * (size_t)*count);
    memcpy(joint + *count, items, sizeof(T) * (size_t)n);
    if (*array)
        myfree(*array);
    *array = joint;
    *count += n;
}

// Head insertion reverses the order: records A, B, C become the list C, B, A. A failed malloc ends
// the list early with the copies made so far.
template <typename T> listitem *list_of_copies_reversed(const std::vector<T> &records)
{
    listitem *list = nullptr;
    for (const T &record : records) {
        T *copy = (T *)malloc(sizeof(T));
        if (!copy)
            break;
        *copy = record;
        list_add_item_head(&list, copy);
    }
    return list;
}

// The mesh's edge records in the order they are made: a side already met
// (either way round) gets the later triangle as its second.
std::vector<VorlMeshEdge_t> mesh_edge_records(VorlMesh_t *mesh)
{
    // An edge met by only one triangle keeps that triangle in both slots; a third triangle on the
    // same side overwrites the second slot. For example, triangle 0 (1, 2, 3) makes {2, 3} {0, 0},
    // and triangle 1 (3, 2, 4) then sets it to {0, 1}.
    std::vector<VorlMeshEdge_t> edges;
    std::unordered_map<uint64_t, int> index;
    // A closed mesh has about 1.5 edges per triangle, so twice the triangle count avoids
    // rehashing.
    index.reserve((size_t)mesh->num_triangles * 2);
    for (int t = 0; t < mesh->num_triangles; t++) {
        const int *v = mesh->triangles[t].vertex;
        for (int k = 0; k < 3; k++) {
            const int a = v[k], b = v[(k + 1) % 3];
            auto inserted = index.emplace(pair_key(a, b), (int)edges.size());
            if (inserted.second)
                edges.push_back(VorlMeshEdge_t{{a, b}, {t, t}});
            else
                edges[inserted.first->second].triangle[1] = t;
        }
    }
    return edges;
}

} // namespace

void visit_object_triangle_records(VorlObject *object,
                                   const std::function<bool(const VorlMeshTriangle_t &)> &each)
{
    // The numbering lives for the whole walk, and its destructor also restores the index words
    // when each stops the walk early.
    const VertexNumbers numbers(object);
    for (listitem *link = object->surfacelist; link; link = link->next) {
        Surface *surface = (Surface *)link->data;
        // Lines and surfaces with fewer than three corners give no triangles.
        if (surface->corner_count < 3 || surface->type != SURFACE_POLYGON)
            continue;
        const int flags = vorl_surface_get_flags(surface);
        VorlMeshTriangle_t record{};
        // A surface with three corners is used directly, without calling the triangulator.
        if (surface->corner_count == 3) {
            // "save" is the trace line's own spelling.
            if (make_record(numbers, surface, flags, &record, "save") && !each(record))
                return;
            continue;
        }
        // The triangles are freed before the stop is checked, so stopping early leaks nothing.
        listitem *triangles = surface_get_triangulations(surface);
        bool go_on = true;
        for (listitem *t = triangles; t && go_on; t = t->next)
            if (make_record(numbers, (Surface *)t->data, flags, &record, "same"))
                go_on = each(record);
        vorl_surfacelist_free(&triangles);
        if (!go_on)
            return;
    }
}

std::vector<VorlMeshTriangle_t> object_triangle_records(VorlObject *object)
{
    std::vector<VorlMeshTriangle_t> records;
    records.reserve((size_t)std::max(object->numsurface, 0)); // exact for a triangle mesh
    visit_object_triangle_records(object, [&](const VorlMeshTriangle_t &record) {
        records.push_back(record);
        return true;
    });
    return records;
}

bool object_has_triangle_records(VorlObject *object)
{
    bool found = false;
    // Returning false stops the walk at the first record.
    visit_object_triangle_records(object, [&](const VorlMeshTriangle_t &) {
        found = true;
        return false;
    });
    return found;
}

VorlMesh_t *vorl_new_mesh(void)
{
    return plugin_boundary<VorlMesh_t *>(__builtin_return_address(0), nullptr, [&]() -> VorlMesh_t * {
        // Zeroing leaves every pointer null and every count 0, which vorl_mesh_free and
        // append_block depend on.
        VorlMesh_t *mesh = (VorlMesh_t *)myalloc((int)sizeof(VorlMesh_t));
        if (mesh)
            memset(mesh, 0, sizeof *mesh);
        return mesh;
    });
}

void vorl_mesh_free(VorlMesh_t *mesh)
{
    if (!mesh)
        return;
    // By pointer, not count: a count of 0 never leaves a block behind.
    if (mesh->vertices)
        myfree(mesh->vertices);
    if (mesh->triangles)
        myfree(mesh->triangles);
    if (mesh->edges)
        myfree(mesh->edges);
    myfree(mesh);
}

void vorl_mesh_delete_all_triangles(VorlMesh_t *mesh)
{
    if (!mesh)
        return;
    if (mesh->triangles)
        myfree(mesh->triangles);
    mesh->triangles = nullptr;
    mesh->num_triangles = 0;
}

void vorl_mesh_add_vertices(VorlMesh_t *mesh, point3_t *points, int n)
{
    plugin_boundary(__builtin_return_address(0), [&] {
        append_block(&mesh->vertices, &mesh->num_vertices, points, n);
    });
}

void vorl_mesh_add_triangles(VorlMesh_t *mesh, VorlMeshTriangle_t *triangles, int n)
{
    plugin_boundary(__builtin_return_address(0), [&] {
        append_block(&mesh->triangles, &mesh->num_triangles, triangles, n);
    });
}

// Any old vertices are freed first. Points keep the vertex list's order, a vertex listed twice
// included, so the record numbers (first list positions) index this array.
int vorl_mesh_get_object_vertices(VorlObject *object, VorlMesh_t *mesh)
{
    return plugin_boundary<int>(__builtin_return_address(0), 0, [&]() -> int {
        if (mesh->vertices)
            myfree(mesh->vertices);
        mesh->vertices = nullptr;
        mesh->num_vertices = 0;
        std::vector<point3_t> points;
        points.reserve((size_t)object->numvert);
        for (listitem *link = object->vertexlist; link; link = link->next)
            points.push_back(((Vertex *)link->data)->position);
        mesh->vertices = copy_to_block(points.data(), (int)points.size());
        // If the copy fails, num_vertices stays 0 and 0 is returned.
        if (mesh->vertices)
            mesh->num_vertices = (int)points.size();
        return mesh->num_vertices;
    });
}

listitem *vorl_object_get_meshtriangle_list(VorlObject *object)
{
    return plugin_boundary<listitem *>(__builtin_return_address(0), nullptr, [&]() -> listitem * {
        // Because the list is built at its head, it holds the last triangle record first.
        return list_of_copies_reversed(object_triangle_records(object));
    });
}

int vorl_object_get_meshtriangle_array(VorlObject *object, VorlMeshTriangle_t **array)
{
    return plugin_boundary<int>(__builtin_return_address(0), 0, [&]() -> int {
        std::vector<VorlMeshTriangle_t> records = object_triangle_records(object);
        std::reverse(records.begin(), records.end()); // the list's order
        *array = copy_to_block(records.data(), (int)records.size());
        return *array ? (int)records.size() : 0;
    });
}

VorlMesh_t *vorl_object_to_mesh(VorlObject *object)
{
    return plugin_boundary<VorlMesh_t *>(__builtin_return_address(0), nullptr, [&]() -> VorlMesh_t * {
        VorlMeshTriangle_t *triangles = nullptr;
        // No records and a failed copy both give 0, so no empty mesh is ever made.
        const int count = vorl_object_get_meshtriangle_array(object, &triangles);
        if (count == 0)
            return nullptr;
        VorlMesh_t *mesh = vorl_new_mesh();
        if (!mesh) {
            myfree(triangles);
            return nullptr;
        }
        mesh->triangles = triangles;
        mesh->num_triangles = count;
        // Vertices are taken after the triangles, and edges are found from the triangles; neither
        // return value is checked, so on a failed allocation the mesh can lack vertices or edges.
        vorl_mesh_get_object_vertices(object, mesh);
        vorl_mesh_find_edges(mesh);
        return mesh;
    });
}

listitem *vorl_mesh_get_edge_list(VorlMesh_t *mesh)
{
    return plugin_boundary<listitem *>(__builtin_return_address(0), nullptr, [&]() -> listitem * {
        return list_of_copies_reversed(mesh_edge_records(mesh));
    });
}

int vorl_mesh_find_edges(VorlMesh_t *mesh)
{
    return plugin_boundary<int>(__builtin_return_address(0), 0, [&]() -> int {
        std::vector<VorlMeshEdge_t> edges = mesh_edge_records(mesh);
        // Reversed so that the array matches the order of vorl_mesh_get_edge_list; the old edge
        // block is freed and replaced.
        std::reverse(edges.begin(), edges.end()); // the list's order
        if (mesh->edges)
            myfree(mesh->edges);
        mesh->edges = copy_to_block(edges.data(), (int)edges.size());
        mesh->num_edges = mesh->edges ? (int)edges.size() : 0;
        return mesh->num_edges;
    });
}

// Works over surfaces rather than triangles: each edge's triangle fields hold surface numbers, and
// a side found in no other surface holds its own surface number in both.
int vorl_object_find_edges(VorlObject *object, VorlMeshEdge_t **array)
{
    return plugin_boundary<int>(__builtin_return_address(0), 0, [&]() -> int {
        *array = nullptr;
        const VertexNumbers numbers(object);
        const int num_vertices = (int)numbers.size();

        // The surfaces with a corner at each vertex, ascending, each once.
        std::vector<Surface *> surfaces;
        for (listitem *link = object->surfacelist; link; link = link->next)
            surfaces.push_back((Surface *)link->data);
        // The corner numbers of each surface in corner order, with -1 for a vertex not in the
        // object's list.
        std::vector<std::vector<int>> corners_of(surfaces.size());
        std::vector<int> start((size_t)num_vertices + 1, 0);
        for (size_t s = 0; s < surfaces.size(); s++)
            for (listitem *link = surfaces[s]->corners; link; link = link->next)
                corners_of[s].push_back(numbers.of(((svertex_t *)link->data)->vertex));
        // Each vertex's slot in start counts every surface touching it only once; since s only
        // rises, last_surface catches a surface coming back to a vertex it has already counted.
        std::vector<int> last_surface((size_t)num_vertices, -1);
        for (size_t s = 0; s < surfaces.size(); s++)
            for (int n : corners_of[s])
                if (n >= 0 && last_surface[n] != (int)s) {
                    last_surface[n] = (int)s;
                    start[n + 1]++;
                }
        // Prefix sums make start[n] to start[n + 1] the slice of vertex n in incident; for
        // example, counts 2, 1, 3 give start 0, 2, 3, 6.
        for (int n = 0; n < num_vertices; n++)
            start[n + 1] += start[n];
        std::vector<int> incident((size_t)start[num_vertices]);
        // Each cursor begins at its vertex's slice start.
        std::vector<int> fill(start.begin(), start.end() - 1);
        std::fill(last_surface.begin(), last_surface.end(), -1);
        for (size_t s = 0; s < surfaces.size(); s++)
            for (int n : corners_of[s])
                if (n >= 0 && last_surface[n] != (int)s) {
                    last_surface[n] = (int)s;
                    // Surfaces are filled in rising order, so each slice comes out sorted, as the
                    // merge in other_surface needs.
                    incident[fill[n]++] = (int)s;
                }

        // The lowest-numbered surface other than s with a corner at a and at b.
        auto other_surface = [&](int a, int b, int s) {
            // This is a merge walk over two sorted slices. With a in {0, 3, 5}, b in {3, 5} and s
            // = 3, it passes 0, skips the common 3 because that is s, and returns 5.
            int i = start[a], j = start[b];
            while (i < start[a + 1] && j < start[b + 1]) {
                if (incident[i] < incident[j])
                    i++;
                else if (incident[i] > incident[j])
                    j++;
                else if (incident[i] == s)
                    i++, j++;
                else
                    return incident[i];
            }
            return s;
        };

        std::vector<VorlMeshEdge_t> edges;
        std::unordered_map<uint64_t, char> met;
        for (size_t s = 0; s < surfaces.size(); s++) {
            const std::vector<int> &c = corners_of[s];
            // A line is an open chain, so it has no closing side from its last corner back to its
            // first.
            const size_t sides = surfaces[s]->type == SURFACE_LINE && !c.empty() ? c.size() - 1
                                                                                  : c.size();
            for (size_t k = 0; k < sides; k++) {
                const int a = c[k], b = c[(k + 1) % c.size()];
                // The unordered key makes a shared side into one edge, taken by the first surface
                // that walks it; sides with a corner outside the list are left out.
                if (a < 0 || b < 0 || !met.emplace(pair_key(a, b), 1).second)
                    continue;
                edges.push_back(VorlMeshEdge_t{{a, b}, {(int)s, other_surface(a, b, (int)s)}});
            }
        }
        std::reverse(edges.begin(), edges.end()); // the list's order
        *array = copy_to_block(edges.data(), (int)edges.size());
        return *array ? (int)edges.size() : 0;
    });
}

int find_edge_in_meshedges(VorlMesh_t *mesh, int a, int b, int *direction)
{
    // A linear search that returns the first match. direction is 1 when the stored order is a then
    // b, -1 when it is reversed, and 0 with a result of -1 when no edge matches.
    for (int e = 0; e < mesh->num_edges; e++) {
        const VorlMeshEdge_t &edge = mesh->edges[e];
        if (edge.vertex[0] == a && edge.vertex[1] == b) {
            *direction = 1;
            return e;
        }
        if (edge.vertex[0] == b && edge.vertex[1] == a) {
            *direction = -1;
            return e;
        }
    }
    *direction = 0;
    return -1;
}

VorlMeshEdge_t *vorl_new_edge(int a, int b, int t1, int t2)
{
    return plugin_boundary<VorlMeshEdge_t *>(__builtin_return_address(0), nullptr, [&]() -> VorlMeshEdge_t * {
        VorlMeshEdge_t *edge = (VorlMeshEdge_t *)malloc(sizeof(VorlMeshEdge_t));
        if (edge)
            *edge = VorlMeshEdge_t{{a, b}, {t1, t2}};
        return edge;
    });
}

void vorl_edge_print(VorlMeshEdge_t *edge)
{
    printf("VorlMeshEdge %lx %d %d  %d %d\n", address_of(edge), edge->vertex[0], edge->vertex[1],
           edge->triangle[0], edge->triangle[1]);
}

VorlObject *vorl_mesh_to_object(VorlMesh_t *mesh)
{
    return plugin_boundary<VorlObject *>(__builtin_return_address(0), nullptr, [&]() -> VorlObject * {
        VorlObject *object = vorl_new_object();
        // Indexed by mesh vertex number, so a triangle's numbers reach its new vertices directly.
        std::vector<Vertex *> vertices((size_t)mesh->num_vertices);
        // Prepending from the last keeps mesh order without walking the list.
        for (int n = mesh->num_vertices - 1; n >= 0; n--) {
            const point3_t &p = mesh->vertices[n];
            vertices[n] = new_vertex_set(p.x, p.y, p.z);
            object_add_vertex_head(object, vertices[n]);
        }
        for (int t = 0; t < mesh->num_triangles; t++) {
            const VorlMeshTriangle_t &tri = mesh->triangles[t];
            // A triangle with any number outside the vertices is skipped, so the object can have
            // fewer surfaces than the mesh has triangles. Repeated numbers are not checked here.
            bool inside = true;
            for (int k = 0; k < 3; k++)
                inside = inside && tri.vertex[k] >= 0 && tri.vertex[k] < mesh->num_vertices;
            if (!inside)
                continue;
            Surface *surface = vorl_object_add_triangle_uv(
                object, vertices[tri.vertex[0]], vertices[tri.vertex[1]], vertices[tri.vertex[2]],
                tri.u[0], tri.v[0], tri.u[1], tri.v[1], tri.u[2], tri.v[2]);
            // The triangle's material is set as the surface's colour, and its flags are set back
            // on the surface.
            surface_set_col(surface, tri.material);
            vorl_surface_set_flags(surface, tri.flags);
        }
        return object;
    });
}
