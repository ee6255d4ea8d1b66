// edge_midpoints.cpp: a vertex at the middle of each edge of a set, put into
// the surfaces bordering the edges.
#include "modelling/edge_midpoints.h"
#include "model/edges.h"
#include "model/list.h"
#include "model/object_class.h"
#include "model/surface.h"
#include "model/vertex.h"

namespace {

svertex_t *corner_at(listitem *link)
{
    return static_cast<svertex_t *>(link->data);
}

point3_t middle_of(const point3_t &a, const point3_t &b)
{
    return {(a.x + b.x) / 2.0f, (a.y + b.y) / 2.0f, (a.z + b.z) / 2.0f};
}

bool same_point(const point3_t &a, const point3_t &b)
{
    return a.x == b.x && a.y == b.y && a.z == b.z;
}

// Calls visit(link, next_link, closing) for each edge of the ring: the
// closing edge only for a closed ring of more than two corners.
template <class Visit> void for_each_ring_edge(Surface *s, Visit &&visit)
{
    // A triangle visits three edges, a two-corner polygon one, and a line of three corners two: a
    // line never closes.
    const bool closed = surface_get_type(s) != SURFACE_LINE && s->corner_count > 2;
    for (listitem *link = s->corners; link; link = link->next) {
        if (link->next)
            visit(link, link->next, false);
        else if (closed)
            visit(link, s->corners, true);
    }
}

} // namespace

// Edges keep list order; index_ maps each unordered vertex pair to its first position (emplace
// ignores a repeated pair), and middles_ stays NULL until make_vertices.
EdgeMidpoints::EdgeMidpoints(listitem *edges)
{
    for (listitem *e = edges; e; e = e->next) {
        auto *edge = static_cast<VorlEdge_t *>(e->data);
        // An edge from a vertex to itself has no middle to put a corner at.
        if (edge->vertex1 != edge->vertex2)
            edges_.push_back(edge);
    }
    index_.reserve(edges_.size());
    for (size_t i = 0; i < edges_.size(); i++)
        index_.emplace(edge_key_of(edges_[i]->vertex1, edges_[i]->vertex2), i);
    middles_.assign(edges_.size(), nullptr);
}

bool EdgeMidpoints::any_of_zero_length() const
{
    // Exact equality of the two ends' positions, although the vertices themselves differ.
    for (VorlEdge_t *edge : edges_)
        if (same_point(edge->vertex1->position, edge->vertex2->position))
            return true;
    return false;
}

bool EdgeMidpoints::make_vertices(const std::function<void(Vertex *)> &added)
{
    // First pass: for each object owning an edge's vertex1, the middle points wanted in it, each
    // with no vertex yet.
    std::unordered_map<VorlObject *, std::unordered_map<PointKey, Vertex *, PointKeyHash>> wanted;
    for (VorlEdge_t *edge : edges_) {
        auto &at = wanted[edge->vertex1->owner];
        if (at.empty())
            at.reserve(edges_.size());
        PointKey key;
        if (point_key_of(middle_of(edge->vertex1->position, edge->vertex2->position), &key))
            at.emplace(key, nullptr);
    }
    // Second pass: each object's vertex list is walked once, and the first vertex lying at a
    // wanted point wins it.
    for (auto &object : wanted) {
        auto &at = object.second;
        for (listitem *link = object.first ? object.first->vertexlist : nullptr; link;
             link = link->next) {
            auto *vertex = static_cast<Vertex *>(link->data);
            PointKey key;
            if (!point_key_of(vertex->position, &key))
                continue;
            auto found = at.find(key);
            if (found != at.end() && !found->second)
                found->second = vertex;
        }
    }
    for (size_t i = 0; i < edges_.size(); i++) {
        VorlEdge_t *edge = edges_[i];
        const point3_t m = middle_of(edge->vertex1->position, edge->vertex2->position);
        PointKey key;
        // A middle that point_key_of cannot key is never shared and always gets a new vertex.
        const bool keyed = point_key_of(m, &key);
        Vertex **slot = keyed ? &wanted[edge->vertex1->owner][key] : nullptr;
        if (slot && *slot) {
            middles_[i] = *slot;
            continue;
        }
        Vertex *vertex = new_vertex_set(m.x, m.y, m.z);
        // Running out of memory stops here; vertices already made stay in their objects and were
        // already given to added.
        if (!vertex)
            return false;
        object_add_vertex_head(edge->vertex1->owner, vertex);
        added(vertex);
        middles_[i] = vertex;
        // Storing the new vertex in its slot lets a later edge with the same middle in the same
        // object reuse it.
        if (slot)
            *slot = vertex;
    }
    return true;
}

int edge_midpoints_gained_corners(Surface *s, const EdgeMidpoints &midpoints)
{
    int gained = 0;
    // Example: a quad with two of its four ring edges in the set gains 2.
    for_each_ring_edge(s, [&](listitem *a, listitem *b, bool) {
        if (midpoints.selected(corner_at(a)->vertex, corner_at(b)->vertex))
            gained++;
    });
    return gained;
}

bool edge_midpoints_insert(Surface *s, const EdgeMidpoints &midpoints)
{
    listitem *corners = nullptr;
    listitem *tail = nullptr;
    std::vector<svertex_t *> made;
    bool ok = true;
    auto add = [&](svertex_t *corner) {
        listitem *link = list_add_item_fast(&corners, tail, corner);
        ok = ok && link;
        if (link)
            tail = link;
    };
    svertex_t *closing = nullptr;
    // For a triangle c0, c1, c2 with all edges in the set the list becomes m20, c0, m01, c1, m12,
    // c2: each corner is followed by its edge's middle, and the closing edge's middle goes to the
    // head, keeping the cyclic order.
    for (listitem *link = s->corners; link; link = link->next) {
        add(corner_at(link));
        if (!link->next && (surface_get_type(s) == SURFACE_LINE || s->corner_count <= 2))
            break;
        svertex_t *a = corner_at(link);
        svertex_t *b = corner_at(link->next ? link->next : s->corners);
        Vertex *m = midpoints.middle(a->vertex, b->vertex);
        // No corner for an edge outside the set (middle NULL) or for an edge from a vertex to
        // itself.
        if (!m || a->vertex == b->vertex)
            continue;
        svertex_t *corner = new_svertex(m, (a->u + b->u) / 2.0f, (a->v + b->v) / 2.0f);
        if (!corner) {
            ok = false;
            continue;
        }
        made.push_back(corner);
        // The normal is the plain mean of the ends' normals, not rescaled to unit length.
        corner->normal = {(a->normal.x + b->normal.x) * 0.5f, (a->normal.y + b->normal.y) * 0.5f,
                          (a->normal.z + b->normal.z) * 0.5f};
        if (link->next)
            add(corner);
        else
            closing = corner;
    }
    if (closing && !list_add_item_head(&corners, closing))
        ok = false;
    if (!ok) {
        // Only the new corners are freed; the old ones stay the surface's.
        for (svertex_t *corner : made)
            svertex_free(corner);
        list_free(&corners);
        return false;
    }
    // The old corners are reused in the new list, so only the old links are freed.
    listitem *old_links = vorl_surface_replace_svlist(s, corners);
    list_free(&old_links);
    return true;
}
