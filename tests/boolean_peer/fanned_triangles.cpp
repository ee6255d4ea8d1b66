// fanned_triangles.cpp: an object's polygons fanned into triangles.
#include "fanned_triangles.h"

#include "model/object_class.h"

#include <unordered_map>
#include <vector>

namespace cgal_peer {

// Every vertex in vertexlist gets a point, numbered in list order, even if no surface uses it;
// number.at throws if a surface corner's vertex is not in the list.
TriangleMesh triangles_of(VorlObject *object)
{
    TriangleMesh mesh;
    std::unordered_map<Vertex *, int> number;
    for (listitem *v = object->vertexlist; v; v = v->next) {
        auto *vertex = static_cast<Vertex *>(v->data);
        number[vertex] = int(mesh.points.size());
        mesh.points.push_back({vertex->position.x, vertex->position.y, vertex->position.z});
    }
    for (listitem *s = object->surfacelist; s; s = s->next) {
        std::vector<int> corners;
        for (listitem *c = static_cast<Surface *>(s->data)->corners; c; c = c->next)
            corners.push_back(number.at(static_cast<svertex_t *>(c->data)->vertex));
        // Fans from the first corner: n corners give n-2 triangles, e.g. corners 0,1,2,3 give
        // (0,1,2) and (0,2,3); fewer than three corners give none.
        for (size_t k = 1; k + 1 < corners.size(); k++)
            mesh.triangles.push_back({corners[0], corners[k], corners[k + 1]});
    }
    return mesh;
}

} // namespace cgal_peer
