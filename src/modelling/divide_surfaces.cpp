// divide_surfaces.cpp: selected edges split at their middles, selected surfaces into quads around their centres.
#include "modelling/modelling.h"
#include "view/view.h"

#include <cmath>
#include <cstdint>
#include <functional>
#include <unordered_map>
#include <utility>
#include <vector>

namespace {

svertex_t *corner_at(listitem *link)
{
    return static_cast<svertex_t *>(link->data);
}

// An edge as an unordered pair of vertices.
using EdgeKey = std::pair<Vertex *, Vertex *>;

EdgeKey key_of(Vertex *a, Vertex *b)
{
    return std::less<Vertex *>()(a, b) ? EdgeKey{a, b} : EdgeKey{b, a};
}

struct EdgeKeyHash {
    size_t operator()(const EdgeKey &key) const
    {
        // Addresses of neighbouring vertices differ in a few middle bits
        // only: mix every bit into the whole word.
        uint64_t h = uint64_t(uintptr_t(key.first)) * 0x9E3779B97F4A7C15ull ^
                     uint64_t(uintptr_t(key.second));
        h ^= h >> 32;
        h *= 0xD6E8FEB86659FD93ull;
        return size_t(h ^ (h >> 29));
    }
};

point3_t middle_of(const point3_t &a, const point3_t &b)
{
    return {(a.x + b.x) / 2.0f, (a.y + b.y) / 2.0f, (a.z + b.z) / 2.0f};
}

bool same_point(const point3_t &a, const point3_t &b)
{
    return a.x == b.x && a.y == b.y && a.z == b.z;
}

// Twice the vector area of a polygon (Newell's sum): zero for a polygon
// whose corners enclose nothing.
bool has_area(Surface *s)
{
    double x = 0, y = 0, z = 0;
    for (listitem *link = s->corners; link; link = link->next) {
        const point3_t &p = corner_at(link)->vertex->position;
        const point3_t &q = corner_at(link->next ? link->next : s->corners)->vertex->position;
        x += (double(p.y) - q.y) * (double(p.z) + q.z);
        y += (double(p.z) - q.z) * (double(p.x) + q.x);
        z += (double(p.x) - q.x) * (double(p.y) + q.y);
    }
    return x != 0 || y != 0 || z != 0;
}

// The selected edges and the vertex each gets at its middle.
class Midpoints {
public:
    explicit Midpoints(listitem *edges)
    {
        for (listitem *e = edges; e; e = e->next) {
            auto *edge = static_cast<VorlEdge_t *>(e->data);
            // An edge from a vertex to itself has no middle to put a corner at.
            if (edge->vertex1 != edge->vertex2)
                edges_.push_back(edge);
        }
        index_.reserve(edges_.size());
        for (size_t i = 0; i < edges_.size(); i++)
            index_.emplace(key_of(edges_[i]->vertex1, edges_[i]->vertex2), i);
        middles_.assign(edges_.size(), nullptr);
    }

    bool any_of_zero_length() const
    {
        for (VorlEdge_t *edge : edges_)
            if (same_point(edge->vertex1->position, edge->vertex2->position))
                return true;
        return false;
    }

    // Whether the edge a-b is one of them.
    bool selected(Vertex *a, Vertex *b) const
    {
        return a != b && index_.count(key_of(a, b));
    }
    // The edge's middle vertex (once made), or NULL.
    Vertex *middle(Vertex *a, Vertex *b) const
    {
        auto found = index_.find(key_of(a, b));
        return found == index_.end() ? nullptr : middles_[found->second];
    }

    // Each edge, in list order, takes the first vertex of its object lying
    // exactly at its middle, else a new one put at the head of the object
    // and given to added. Every object's list is walked once.
    template <class Added> bool make_vertices(Added &&added)
    {
        std::unordered_map<VorlObject *, std::unordered_map<PointKey, Vertex *, PointKeyHash>>
            wanted;
        for (VorlEdge_t *edge : edges_) {
            auto &at = wanted[edge->vertex1->owner];
            if (at.empty())
                at.reserve(edges_.size());
            PointKey key;
            if (point_key_of(middle_of(edge->vertex1->position, edge->vertex2->position), &key))
                at.emplace(key, nullptr);
        }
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
            const bool keyed = point_key_of(m, &key);
            Vertex **slot = keyed ? &wanted[edge->vertex1->owner][key] : nullptr;
            if (slot && *slot) {
                middles_[i] = *slot;
                continue;
            }
            Vertex *vertex = new_vertex_set(m.x, m.y, m.z);
            if (!vertex)
                return false;
            object_add_vertex_head(edge->vertex1->owner, vertex);
            added(vertex);
            middles_[i] = vertex;
            if (slot)
                *slot = vertex;
        }
        return true;
    }

private:
    std::vector<VorlEdge_t *> edges_;
    std::unordered_map<EdgeKey, size_t, EdgeKeyHash> index_;
    std::vector<Vertex *> middles_;
};

// Calls visit(link, next_link, closing) for each edge of the ring: the
// closing edge only for a closed ring of more than two corners.
template <class Visit> void for_each_ring_edge(Surface *s, Visit &&visit)
{
    const bool closed = surface_get_type(s) != SURFACE_LINE && s->corner_count > 2;
    for (listitem *link = s->corners; link; link = link->next) {
        if (link->next)
            visit(link, link->next, false);
        else if (closed)
            visit(link, s->corners, true);
    }
}

int gained_corners(Surface *s, const Midpoints &midpoints)
{
    int gained = 0;
    for_each_ring_edge(s, [&](listitem *a, listitem *b, bool) {
        if (midpoints.selected(corner_at(a)->vertex, corner_at(b)->vertex))
            gained++;
    });
    return gained;
}

// Puts a corner at the middle vertex into every selected edge of the
// surface's ring (the closing edge's at the head), with the mean u, v and
// normal of the edge's ends.
bool insert_middles(Surface *s, const Midpoints &midpoints)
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
    for (listitem *link = s->corners; link; link = link->next) {
        add(corner_at(link));
        if (!link->next && (surface_get_type(s) == SURFACE_LINE || s->corner_count <= 2))
            break;
        svertex_t *a = corner_at(link);
        svertex_t *b = corner_at(link->next ? link->next : s->corners);
        Vertex *m = midpoints.middle(a->vertex, b->vertex);
        if (!m || a->vertex == b->vertex)
            continue;
        svertex_t *corner = new_svertex(m, (a->u + b->u) / 2.0f, (a->v + b->v) / 2.0f);
        if (!corner) {
            ok = false;
            continue;
        }
        made.push_back(corner);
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
    listitem *old_links = vorl_surface_replace_svlist(s, corners);
    list_free(&old_links);
    return true;
}

// A new surface with the properties of source over the corners (vertex and
// u, v each) and the centre.
Surface *quad_of(Surface *source, std::initializer_list<svertex_t *> corners, Vertex *centre,
                 float u, float v)
{
    Surface *q = new_surface();
    if (!q)
        return nullptr;
    surface_copy_properties(source, q);
    for (svertex_t *corner : corners)
        surface_add_vertex(q, corner->vertex, corner->u, corner->v);
    surface_add_vertex(q, centre, u, v);
    return q;
}

// The added lists keep the order things were made in: redo puts them back
// at the head of their objects one by one, so the last made is foremost
// again, as after execute.
class UndoableDivideSurfaces : public UndoableModifyGeometry {
public:
    void execute() override;

private:
    void added_vertex(Vertex *vertex)
    {
        if (listitem *link = list_add_item_fast(&added_vertices, vertex_tail_, vertex))
            vertex_tail_ = link;
    }
    void added_surface(Surface *surface)
    {
        if (listitem *link = list_add_item_fast(&added_surfaces, surface_tail_, surface))
            surface_tail_ = link;
    }

    // Refuses what cannot be divided soundly. Results: true to go on.
    bool check(listitem *selected, listitem *bordering, const Midpoints &midpoints);
    void divide(Surface *s);

    listitem *vertex_tail_ = nullptr;
    listitem *surface_tail_ = nullptr;
};

bool UndoableDivideSurfaces::check(listitem *selected, listitem *bordering,
                                   const Midpoints &midpoints)
{
    bool degenerate = midpoints.any_of_zero_length();
    for (listitem *link = selected; link && !degenerate; link = link->next) {
        auto *s = static_cast<Surface *>(link->data);
        degenerate = surface_get_type(s) == SURFACE_POLYGON && s->corner_count >= 3 && !has_area(s);
    }
    if (degenerate) {
        display_message("divide surfaces: a selected surface has no area or an edge of no length");
        return false;
    }
    for (listitem *link = bordering; link; link = link->next) {
        if (user_break()) {
            display_message("divide cancelled.");
            return false;
        }
        auto *s = static_cast<Surface *>(link->data);
        if (s->corner_count + gained_corners(s, midpoints) > kMaxSurfaceCorners) {
            display_message("divide surfaces: a surface would have more than %d corners",
                            kMaxSurfaceCorners);
            return false;
        }
    }
    return true;
}

// A surface of more than 5 corners becomes quads around a new vertex at its
// centre: corners (k-2, k-1, k) for k = 2, 4, ... up to the first even
// k >= n - 1 (corner n counts as corner 0), and for an odd n the triangle
// (n-1, 0) that closes the ring.
void UndoableDivideSurfaces::divide(Surface *s)
{
    const int n = s->corner_count;
    if (n <= 5 || !s->owner)
        return;
    float u = 0, v = 0;
    vorl_surface_calc_centre_uv(s, &u, &v);
    Vertex *centre = new_vertex_set(s->centre.x, s->centre.y, s->centre.z);
    if (!centre)
        return;
    object_add_vertex_head(s->owner, centre);
    added_vertex(centre);
    std::vector<svertex_t *> c;
    c.reserve(size_t(n));
    for (listitem *link = s->corners; link; link = link->next)
        c.push_back(corner_at(link));
    auto add = [&](Surface *piece) {
        if (!piece)
            return;
        object_add_surface_head(s->owner, piece);
        added_surface(piece);
    };
    for (int k = 2; k - 2 <= n - 2; k += 2)
        add(quad_of(s, {c[k - 2], c[k - 1], c[k % n]}, centre, u, v));
    if (n % 2)
        add(quad_of(s, {c[n - 1], c[0]}, centre, u, v));
    list_add_item_head(&removed_surfaces, s);
}

void UndoableDivideSurfaces::execute()
{
    display_message("dividing");
    listitem *edges = vorl_selection_get_edges(0);
    if (user_break()) {
        display_message("divide cancelled.");
        vorl_edgelist_free(&edges);
        abort();
        return;
    }
    if (!edges) {
        display_message("divide surfaces: no surfaces found");
        abort();
        return;
    }
    listitem *selected = vorl_selection_get_whole_surfaces_all();
    if (!selected) {
        display_message("no whole surfaces selected");
        vorl_edgelist_free(&edges);
        abort();
        return;
    }
    Midpoints midpoints(edges);
    listitem *bordering = vorl_edgelist_get_surfaces(edges);
    if (!check(selected, bordering, midpoints)) {
        list_free(&bordering);
        list_free(&selected);
        vorl_edgelist_free(&edges);
        abort();
        return;
    }

    record_selection();
    backup_svlists(bordering);
    midpoints.make_vertices([this](Vertex *vertex) { added_vertex(vertex); });
    for (listitem *link = bordering; link; link = link->next)
        insert_middles(static_cast<Surface *>(link->data), midpoints);
    for (listitem *link = selected; link; link = link->next)
        divide(static_cast<Surface *>(link->data));
    // Cleared while the replaced surfaces are still in the scene, so that
    // no flag stays set on them; with nothing replaced the selection stays.
    if (added_surfaces) {
        clear_selection();
        unlink_removed_surfaces();
        vorl_selection_select_by_surfaces(added_surfaces);
    }
    const int count = list_count(selected);
    list_free(&bordering);
    list_free(&selected);
    selected_calc_normals();
    redraw_all();
    update_ui();
    display_message("surfaces divided: %d", count);
    vorl_edgelist_free(&edges);
}

} // namespace

int selected_subdivide_surfaces()
{
    return add_undoable("divide surfaces", new UndoableDivideSurfaces);
}
