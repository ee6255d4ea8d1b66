// subdivision_texcoords.cpp: a subdivided copy's texture coordinates taken
// again from the level above it. A copy's corners get their coordinates
// when the copy is made (subdivision_weights.cpp): a corner's image keeps
// the corner's, an edge point the mean of its edge's two corners, a face
// point the mean of the polygon's corners. An edit of texture coordinates
// moves no vertex, so the copies need no rebuilding: each copy's surfaces
// are walked beside the surfaces they were made from and given the same
// values a rebuild would give them, bit for bit.
#include "model/object_class.h"
#include "model/subdivision_level.h"
#include "modelling/subdivision.h"

#include <vector>

namespace {

struct Uv {
    float u, v;
};

// The surfaces of the copy in the order they were made: refine_surface puts
// each new surface at the head of the copy's list.
std::vector<Surface *> surfaces_as_made(const VorlObject *copy)
{
    std::vector<Surface *> made;
    made.reserve(static_cast<size_t>(copy->numsurface));
    for (listitem *s = copy->surfacelist; s; s = s->next)
        made.push_back(static_cast<Surface *>(s->data));
    return std::vector<Surface *>(made.rbegin(), made.rend());
}

// Sets the corners of surface from uvs, in order. Results: false when the
// surface has another number of corners.
bool set_corners(Surface *surface, const std::vector<Uv> &uvs)
{
    if (surface->corner_count != uvs.size())
        return false;
    size_t i = 0;
    for (listitem *c = surface->corners; c; c = c->next, i++) {
        svertex_t *corner = static_cast<svertex_t *>(c->data);
        corner->u = uvs[i].u;
        corner->v = uvs[i].v;
    }
    return true;
}

// Walks the source's surfaces as refine_surface does, giving the surfaces
// made from each the coordinates it gave them. Results: false when the
// copy's surfaces are not the ones the source makes (the caller has the
// copies rebuilt).
bool retexture_copy(VorlObject *source, VorlObject *copy)
{
    const std::vector<Surface *> made = surfaces_as_made(copy);
    size_t next = 0;
    std::vector<Uv> corners, edges, out;
    auto take = [&](Surface *from) -> Surface * {
        if (next == made.size())
            return nullptr;
        Surface *surface = made[next++];
        Surface *cage = from->proxy ? from->proxy : from;
        return surface->proxy == cage ? surface : nullptr;
    };
    for (listitem *s = source->surfacelist; s; s = s->next) {
        Surface *from = static_cast<Surface *>(s->data);
        corners.clear();
        for (listitem *c = from->corners; c; c = c->next) {
            const svertex_t *corner = static_cast<svertex_t *>(c->data);
            corners.push_back({corner->u, corner->v});
        }
        const int k = static_cast<int>(corners.size());
        const int type = surface_get_type(from);
        const bool line = type == SURFACE_LINE || type == SURFACE_CLOSEDLINE;
        if (line ? k < 2 : k < 3)
            continue;
        const int edge_count = type == SURFACE_LINE ? k - 1 : k;
        edges.clear();
        for (int i = 0; i < edge_count; i++) {
            const Uv &a = corners[i], &b = corners[(i + 1) % k];
            edges.push_back({(a.u + b.u) * 0.5f, (a.v + b.v) * 0.5f});
        }
        if (line) {
            // Each corner's image, then the point of the edge from it.
            out.clear();
            for (int i = 0; i < k; i++) {
                out.push_back(corners[i]);
                if (i < edge_count)
                    out.push_back(edges[i]);
            }
            Surface *refined = take(from);
            if (!refined || !set_corners(refined, out))
                return false;
            continue;
        }
        Uv face = {0, 0};
        for (const Uv &corner : corners) {
            face.u += corner.u;
            face.v += corner.v;
        }
        face.u /= k;
        face.v /= k;
        // One quad per corner from corner 1 on, corner 0 last, each
        // [M(i), F, M(i-1), C(i)].
        for (int step = 1; step <= k; step++) {
            const int i = step % k;
            out = {edges[i], face, edges[(i + k - 1) % k], corners[i]};
            Surface *quad = take(from);
            if (!quad || !set_corners(quad, out))
                return false;
        }
    }
    return next == made.size();
}

} // namespace

void retexture_subdivisions(VorlObject *object)
{
    // Stale copies are rebuilt from the new coordinates when next asked for.
    if (object->subdivisions_dirty || object->geometry_changed)
        return;
    VorlObject *source = object;
    for (int i = 0; i < object->subdivision_count; i++) {
        VorlObject *copy = object->subdivisions.items[i];
        if (!retexture_copy(source, copy)) {
            object->subdivisions_dirty = 1;
            return;
        }
        object_changed(copy);
        source = copy;
    }
}
