// boolean_assembly.cpp: the triangles a boolean operation leaves, merged
// back into polygons per source surface, and the vertices the cutting left
// in the middle of straight edges removed.
#include "modelling/boolean_solid.h"
#include "modelling/edge_midpoints.h"
#include "model/alloc.h"
#include "model/edges.h"
#include "model/object.h"
#include "model/object_class.h"
#include "model/surface.h"
#include "model/vertex.h"
#include "model/vertex_places.h"
#include "model/vorl_array.h"
#include "modelling/boolean.h"
#include "modelling/boolean_flat_drawing.h"
#include "modelling/boolean_pieces.h"
#include "modelling/outline_edges.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace {

// vorl_surfaces_get_edges of the surfaces.
listitem *edges_of(const std::vector<Surface *> &surfaces)
{
    VorlArray<Surface *> array;
    array.reserve_exact(int(surfaces.size()));
    for (Surface *s : surfaces)
        array.append(s);
    listitem *edges = vorl_surfaces_get_edges(&array);
    array.release();
    return edges;
}

Surface *first_surface_of(const VorlEdge_t *edge)
{
    return edge->surfaces ? static_cast<Surface *>(edge->surfaces->data) : nullptr;
}

// What merging leaves to do on the object: surfaces to unlink and free, new
// surfaces to append. Done in one pass at the end, so that merging many
// clusters stays linear in the object's size.
struct MergeWork {
    std::vector<Surface *> merged_away;
    std::vector<Surface *> merged;
    // Polygons drawn otherwise than flat are cut at their corners, or not
    // merged.
    bool flat = false;

    void apply(VorlObject *object)
    {
        listitem *away = nullptr;
        for (Surface *s : merged_away)
            list_add_item_head(&away, s);
        if (away)
            object_remove_surfaces(object, away);
        list_free(&away);
        for (Surface *s : merged_away)
            surface_free(s);
        ObjectEnds ends(object);
        for (Surface *s : merged)
            ends.add_surface(s);
        merged_away.clear();
        merged.clear();
    }
};

// The outline of a cluster walked into one new surface. Results: NULL when
// a vertex of the outline has no further edge or more than one.
Surface *walk_outline(const OutlineEdges &outline, const std::vector<Surface *> &cluster)
{
    std::unordered_map<std::pair<Surface *, Vertex *>, svertex_t *, PointerPairHash> corners;
    for (Surface *s : cluster)
        for (listitem *c = s->corners; c; c = c->next) {
            auto *corner = static_cast<svertex_t *>(c->data);
            corners.emplace(std::make_pair(s, corner->vertex), corner);
        }
    SurfaceMade made_surface(new_surface());
    Surface *surface = made_surface.get();
    if (!surface)
        return nullptr;
    surface_copy_properties(first_surface_of(outline.edge(0)), surface);
    listitem *tail = nullptr;
    // Each corner takes the texture coordinates its vertex has in the
    // surface of the edge that led to it.
    auto add_corner = [&](size_t edge_index, Vertex *vertex) {
        auto found = corners.find(std::make_pair(first_surface_of(outline.edge(edge_index)), vertex));
        const svertex_t *from = found == corners.end() ? nullptr : found->second;
        tail = surface_add_vertex_fast(surface, vertex, from ? from->u : 0.0f,
                                       from ? from->v : 0.0f, tail);
    };
    size_t current = 0;
    Vertex *vertex = outline.edge(0)->vertex2;
    add_corner(current, vertex);
    for (size_t made = 1; made < outline.size(); made++) {
        size_t next = 0;
        int others = 0;
        if (!outline.next(current, vertex, &next, &others) || others != 1) {
            printf("combine_parts: too many connections to vertex\n");
            return nullptr;
        }
        current = next;
        vertex = OutlineEdges::other_end(outline.edge(current), vertex);
        add_corner(current, vertex);
    }
    return made_surface.release();
}

// combine_surfaces with the object's lists changed later, through work.
int merge_cluster(const std::vector<Surface *> &cluster, MergeWork *work)
{
    if (cluster.empty())
        return 0;
    listitem *edges = edges_of(cluster);
    vorl_edgelist_remove_internal_edges(&edges);
    Surface *merged = nullptr;
    if (is_single_edge_loop(edges)) {
        OutlineEdges outline(edges);
        merged = walk_outline(outline, cluster);
    }
    vorl_edgelist_free(&edges);
    if (!merged)
        return 0;
    // Drawn otherwise than flat, the polygon would cross its neighbours
    // where its pieces do not: it is cut at its own corners instead, or
    // where that too would not be flat, the pieces stay.
    std::vector<Surface *> made = {merged};
    if (work->flat && !polygon_drawn_flat(merged)) {
        made = flat_triangles_of(merged);
        surface_free(merged);
        if (made.empty())
            return 0;
    }
    work->merged_away.insert(work->merged_away.end(), cluster.begin(), cluster.end());
    work->merged.insert(work->merged.end(), made.begin(), made.end());
    return 1;
}

// combine_parts through work: the surfaces split into clusters connected
// across their edges, each cluster merged on its own.
void merge_parts(const std::vector<Surface *> &surfaces, MergeWork *work)
{
    if (surfaces.empty())
        return;
    std::unordered_map<Surface *, size_t> position;
    for (size_t i = 0; i < surfaces.size(); i++)
        position.emplace(surfaces[i], i);
    // Union-find over the surfaces, joined across every shared edge.
    std::vector<size_t> parent(surfaces.size());
    for (size_t i = 0; i < parent.size(); i++)
        parent[i] = i;
    auto root = [&](size_t i) {
        while (parent[i] != i)
            i = parent[i] = parent[parent[i]];
        return i;
    };
    listitem *edges = edges_of(surfaces);
    for (listitem *e = edges; e; e = e->next) {
        auto *edge = static_cast<VorlEdge_t *>(e->data);
        Surface *first = first_surface_of(edge);
        if (!first)
            continue;
        size_t a = root(position.at(first));
        for (listitem *s = edge->surfaces->next; s; s = s->next) {
            size_t b = root(position.at(static_cast<Surface *>(s->data)));
            if (a != b)
                parent[b] = a;
        }
    }
    vorl_edgelist_free(&edges);
    // Clusters in the order of their first surface.
    std::unordered_map<size_t, size_t> cluster_of_root;
    std::vector<std::vector<Surface *>> clusters;
    for (size_t i = 0; i < surfaces.size(); i++) {
        auto made = cluster_of_root.emplace(root(i), clusters.size());
        if (made.second)
            clusters.emplace_back();
        clusters[made.first->second].push_back(surfaces[i]);
    }
    for (const auto &cluster : clusters)
        merge_cluster(cluster, work);
}

std::vector<Surface *> surfaces_of_array(VorlArray<Surface *> *surfaces)
{
    return std::vector<Surface *>(surfaces->items, surfaces->items + surfaces->count);
}

// The first straight-edge test's threshold: |cos| of about 4.27 degrees.
const float kStraightDot = 0.9972222f;

struct VertexEdges {
    int count = 0;
    Vertex *other[2] = {nullptr, nullptr};
    bool to_itself = false;
};

bool straight_through(const Vertex *vertex, const Vertex *before, const Vertex *after)
{
    point3_t a = {before->position.x - vertex->position.x,
                  before->position.y - vertex->position.y,
                  before->position.z - vertex->position.z};
    point3_t b = {after->position.x - vertex->position.x,
                  after->position.y - vertex->position.y,
                  after->position.z - vertex->position.z};
    normalize_point(&a);
    normalize_point(&b);
    return std::fabs(a.x * b.x + a.y * b.y + a.z * b.z) > kStraightDot;
}

// Takes every corner at a doomed vertex out of the object's surfaces,
// frees the surfaces left without corners, then unlinks and frees the
// vertices. The object stays, even when nothing is left of it.
void delete_vertices_keep_object(VorlObject *object, VertexPlaces &places,
                                 const std::vector<char> &doomed)
{
    listitem *emptied = nullptr;
    for (listitem *link = object->surfacelist; link; link = link->next) {
        auto *surface = static_cast<Surface *>(link->data);
        bool changed = false;
        for (listitem **at = &surface->corners; *at;) {
            listitem *corner_link = *at;
            auto *corner = static_cast<svertex_t *>(corner_link->data);
            if (doomed[places.place(corner->vertex)]) {
                *at = corner_link->next;
                svertex_free(corner);
                myfree(corner_link);
                surface->corner_count--;
                changed = true;
            } else {
                at = &corner_link->next;
            }
        }
        if (changed)
            surface->needs_recalc = 1;
        if (surface->corner_count == 0)
            list_add_item_head(&emptied, surface);
    }
    if (emptied) {
        object_remove_surfaces(object, emptied);
        for (listitem *s = emptied; s; s = s->next)
            surface_free(static_cast<Surface *>(s->data));
        list_free(&emptied);
    }
    listitem *vertices = nullptr;
    for (listitem *link = object->vertexlist; link; link = link->next)
        if (doomed[places.place(static_cast<Vertex *>(link->data))])
            list_add_item_head(&vertices, link->data);
    vorl_object_remove_vertexlist(object, vertices);
    for (listitem *v = vertices; v; v = v->next) {
        places.forget(places.place(static_cast<Vertex *>(v->data)));
        vertex_free(static_cast<Vertex *>(v->data));
    }
    list_free(&vertices);
    object->geometry_changed = 1;
}

// The edges of an object of polygons (as boolean results are) at each
// vertex: every vertex that follows or precedes it around a polygon, once
// however often, as vorl_object_get_edges finds them; an edge from a
// vertex to itself is seen once.
std::vector<VertexEdges> edges_at_vertices(VorlObject *object, VertexPlaces &places)
{
    std::vector<std::pair<int, int>> pairs;
    for (listitem *link = object->surfacelist; link; link = link->next) {
        listitem *first = static_cast<Surface *>(link->data)->corners;
        const size_t first_place =
            first ? places.place(static_cast<svertex_t *>(first->data)->vertex) : 0;
        size_t a = first_place;
        for (listitem *c = first; c; c = c->next) {
            const size_t b =
                c->next ? places.place(static_cast<svertex_t *>(c->next->data)->vertex) : first_place;
            pairs.push_back({int(a), int(b)});
            a = b;
        }
    }
    // Each pair in both directions, grouped by their first end.
    std::vector<int> start(places.size() + 1, 0);
    std::vector<char> to_itself(places.size(), 0);
    for (const auto &pair : pairs)
        if (pair.first == pair.second) {
            to_itself[pair.first] = 1;
        } else {
            start[pair.first + 1]++;
            start[pair.second + 1]++;
        }
    for (size_t i = 0; i < places.size(); i++)
        start[i + 1] += start[i];
    std::vector<int> next(start.begin(), start.end() - 1);
    std::vector<int> other(start.back());
    for (const auto &pair : pairs)
        if (pair.first != pair.second) {
            other[next[pair.first]++] = pair.second;
            other[next[pair.second]++] = pair.first;
        }
    std::vector<VertexEdges> edges(places.listed());
    for (size_t i = 0; i < places.listed(); i++) {
        int *from = other.data() + start[i], *to = other.data() + start[i + 1];
        std::sort(from, to);
        to = std::unique(from, to);
        VertexEdges &at = edges[i];
        at.to_itself = to_itself[i] != 0;
        at.count = int(to - from) + (at.to_itself ? 1 : 0);
        for (int k = 0; k < 2 && from + k < to; k++)
            at.other[k] = places.vertex(size_t(from[k]));
    }
    return edges;
}

// A point's edges in all the pieces together: its distinct neighbouring
// points, the count stopping at three (more never makes a vertex spare).
struct PointEdges {
    const Vertex *vertex = nullptr; // one vertex at the point
    int count = 0;
    int neighbour[2] = {-1, -1}; // their points' numbers
    const Vertex *other[2] = {nullptr, nullptr};
    bool to_itself = false;
    bool spare = false; // decided once all the edges are in

    void add_neighbour(int point, const Vertex *at)
    {
        for (int k = 0; k < count && k < 2; k++)
            if (neighbour[k] == point)
                return;
        if (count < 2) {
            neighbour[count] = point;
            other[count] = at;
        }
        count = std::min(count + 1, 3);
    }
};

uint64_t point_pair(int a, int b)
{
    return a < b ? (uint64_t(uint32_t(a)) << 32) | uint32_t(b)
                 : (uint64_t(uint32_t(b)) << 32) | uint32_t(a);
}

// Both spare-vertex passes, over pieces that meet along a cut (knifecut's
// two, or one object alone): a vertex is judged by its point's edges in all
// the pieces, so that a point on the cut leaves every piece or none and the
// pieces still meet edge for edge. A point whose two neighbours are joined
// by an edge already stays, unless both of them go too, and so do the
// points of a polygon that would be left with one or two corners: either
// would leave an edge walked twice each way. Every deletion is decided
// from one snapshot of the edges before anything is deleted. A vertex no
// corner of its piece uses goes too.
void remove_straight_and_unused_vertices(const std::vector<VorlObject *> &pieces)
{
    std::vector<std::unique_ptr<VertexPlaces>> places;
    std::vector<std::vector<VertexEdges>> edges;
    for (VorlObject *piece : pieces) {
        places.push_back(std::make_unique<VertexPlaces>(piece));
        edges.push_back(edges_at_vertices(piece, *places.back()));
    }
    // Each vertex's point's number. The vertices of one piece stand at
    // points of their own, so only several pieces look their points up.
    std::vector<std::vector<int>> point_of(pieces.size());
    std::unordered_map<PointKey, int, PointKeyHash> numbered_points;
    int point_count = 0;
    for (size_t p = 0; p < pieces.size(); p++) {
        point_of[p].resize(places[p]->size());
        for (size_t i = 0; i < places[p]->size(); i++) {
            PointKey key;
            if (pieces.size() > 1 && point_key_of(places[p]->vertex(i)->position, &key))
                point_of[p][i] = numbered_points.emplace(key, point_count).first->second;
            else
                point_of[p][i] = point_count;
            if (point_of[p][i] == point_count)
                point_count++;
        }
    }
    auto point_at = [&](size_t p, Vertex *vertex) { return point_of[p][places[p]->place(vertex)]; };
    std::vector<PointEdges> points(static_cast<size_t>(point_count));
    for (size_t p = 0; p < pieces.size(); p++)
        for (size_t i = 0; i < places[p]->listed(); i++) {
            const VertexEdges &at = edges[p][i];
            if (at.count == 0)
                continue;
            PointEdges &joint = points[size_t(point_of[p][i])];
            joint.vertex = places[p]->vertex(i);
            joint.to_itself = joint.to_itself || at.to_itself;
            if (at.count - (at.to_itself ? 1 : 0) > 2)
                joint.count = 3;
            for (int k = 0; k < 2 && at.other[k]; k++)
                joint.add_neighbour(point_at(p, at.other[k]), at.other[k]);
        }
    // The straight points, then those whose neighbours are joined already.
    std::unordered_map<uint64_t, std::vector<int>> shortcuts;
    std::vector<char> shortcut_end(points.size(), 0);
    for (size_t j = 0; j < points.size(); j++) {
        PointEdges &joint = points[j];
        joint.spare = joint.count == 2 && !joint.to_itself &&
                      straight_through(joint.vertex, joint.other[0], joint.other[1]);
        if (joint.spare) {
            shortcuts[point_pair(joint.neighbour[0], joint.neighbour[1])].push_back(int(j));
            shortcut_end[size_t(joint.neighbour[0])] = shortcut_end[size_t(joint.neighbour[1])] = 1;
        }
    }
    std::vector<int> kept;
    for (size_t p = 0; p < pieces.size() && !shortcuts.empty(); p++)
        for (listitem *link = pieces[p]->surfacelist; link; link = link->next) {
            const auto *surface = static_cast<Surface *>(link->data);
            for (listitem *c = surface->corners; c; c = c->next) {
                listitem *next = c->next ? c->next : surface->corners;
                const int a = point_at(p, static_cast<svertex_t *>(c->data)->vertex);
                const int b = point_at(p, static_cast<svertex_t *>(next->data)->vertex);
                if (!shortcut_end[size_t(a)] || !shortcut_end[size_t(b)])
                    continue;
                auto found = shortcuts.find(point_pair(a, b));
                // A flat polygon whose corners all go, goes whole.
                if (found != shortcuts.end() && !(points[size_t(a)].spare && points[size_t(b)].spare))
                    kept.insert(kept.end(), found->second.begin(), found->second.end());
            }
        }
    for (int j : kept)
        points[size_t(j)].spare = false;
    // A polygon keeps three corners or loses them all: a spike whose tip
    // doubles back reads as straight at each of its corners.
    for (size_t p = 0; p < pieces.size(); p++)
        for (listitem *link = pieces[p]->surfacelist; link; link = link->next) {
            const auto *surface = static_cast<Surface *>(link->data);
            std::vector<int> going;
            for (listitem *c = surface->corners; c; c = c->next) {
                const int j = point_at(p, static_cast<svertex_t *>(c->data)->vertex);
                if (points[size_t(j)].spare)
                    going.push_back(j);
            }
            const int left = surface->corner_count - int(going.size());
            if (left > 0 && left < 3)
                for (int j : going)
                    points[size_t(j)].spare = false;
        }
    std::vector<std::vector<char>> doomed(pieces.size());
    for (size_t p = 0; p < pieces.size(); p++) {
        doomed[p].assign(places[p]->size(), 0);
        for (size_t i = 0; i < places[p]->listed(); i++)
            doomed[p][i] = edges[p][i].count == 0 || points[size_t(point_of[p][i])].spare;
    }
    for (size_t p = 0; p < pieces.size(); p++)
        if (std::find(doomed[p].begin(), doomed[p].end(), 1) != doomed[p].end())
            delete_vertices_keep_object(pieces[p], *places[p], doomed[p]);
}

point3_t single_precision(const Point3d_t &p)
{
    return {float(p.x), float(p.y), float(p.z)};
}

} // namespace

void add_cut_piece(VorlObject *target, Surface *source, Vertex *a, Vertex *b, Vertex *c)
{
    if (!a || !b || !c || a == b || b == c || a == c)
        return;
    SurfaceMade triangle(new_surface());
    if (!triangle.get())
        return;
    surface_add_tri_refs(triangle.get(), a, b, c);
    surface_copy_properties(source, triangle.get());
    triangle.get()->index_ptr = source;
    object_add_surface_head(target, triangle.get());
    triangle.release();
}

Vertex *WholeSurfaceCopies::vertex_for(Vertex *source)
{
    // A point with a NaN is found never, and gets a vertex each time.
    PointKey key;
    if (!point_key_of(source->position, &key))
        return at_point_.reuse(target_, source->position);
    const size_t at = sources_.place(source);
    if (at >= reused_.size())
        reused_.resize(at + 1, nullptr);
    if (!reused_[at])
        reused_[at] = at_point_.reuse(target_, source->position);
    return reused_[at];
}

void WholeSurfaceCopies::copy(Surface *source, bool reversed)
{
    SurfaceMade made(new_surface());
    Surface *copy = made.get();
    if (!copy)
        return;
    surface_copy_properties(source, copy);
    listitem *tail = nullptr;
    for (listitem *c = source->corners; c; c = c->next) {
        auto *corner = static_cast<svertex_t *>(c->data);
        Vertex *vertex = vertex_for(corner->vertex);
        if (!vertex)
            continue;
        if (reversed)
            surface_add_vertex_head(copy, vertex, corner->u, corner->v);
        else
            tail = surface_add_vertex_fast(copy, vertex, corner->u, corner->v, tail);
    }
    copy->index = 0;
    object_add_surface_head(target_, copy);
    made.release();
}

void BooleanModeller::groupObjectComponents(BObject *solid, VorlObject *target, int status1,
                                            int status2)
{
    VertexAtPoint at_point(target);
    WholeSurfaceCopies whole(target, at_point);
    auto wanted = [status1, status2](const BFace *face) {
        return face->status == status1 || face->status == status2;
    };
    // A marked surface (its box meets the other object's) comes back as
    // pieces, without texture coordinates, only when the cutting replaced
    // one of its faces, or when only some of its faces are wanted; else it
    // is copied whole, as a surface away from the other object is.
    std::unordered_set<const Surface *> in_pieces;
    for (int i = 0; i < solid->discarded.count; i++)
        in_pieces.insert(solid->discarded.items[i]->surface);
    for (int i = 0; i < solid->getNumFaces(); i++) {
        const BFace *face = solid->getFace(i);
        if (face->surface->marked && !wanted(face))
            in_pieces.insert(face->surface);
    }
    for (int i = 0; i < solid->getNumFaces(); i++) {
        const BFace *face = solid->getFace(i);
        if (!wanted(face))
            continue;
        Surface *source = face->surface;
        if (source->marked && in_pieces.count(source)) {
            // A piece of a cut surface, to be merged back with its siblings.
            Vertex *a = at_point.reuse(target, single_precision(face->c1->position));
            Vertex *b = at_point.reuse(target, single_precision(face->c2->position));
            Vertex *c = at_point.reuse(target, single_precision(face->c3->position));
            add_cut_piece(target, source, a, b, c);
        } else if (source->index == 0) {
            // An untouched surface is copied whole, once.
            whole.copy(source, (face->flags & BFACE_INVERTED) != 0);
            source->index = 1;
        }
    }
}

int is_single_edge_loop(listitem *edges)
{
    OutlineEdges outline(edges);
    const size_t count = outline.size();
    if (count == 0)
        return 0;
    size_t current = 0;
    Vertex *vertex = outline.edge(0)->vertex2;
    for (size_t steps = 1; steps <= count; steps++) {
        size_t next = 0;
        int others = 0;
        if (!outline.next(current, vertex, &next, &others))
            return 0;
        current = next;
        vertex = OutlineEdges::other_end(outline.edge(current), vertex);
        if (current == 0)
            return steps == count ? 1 : 0;
    }
    return 0;
}

int combine_surfaces(VorlArray<Surface *> *surfaces)
{
    if (surfaces->count == 0)
        return 0;
    VorlObject *object = surfaces->items[0]->owner;
    MergeWork work;
    if (!merge_cluster(surfaces_of_array(surfaces), &work))
        return 0;
    work.apply(object);
    return 1;
}

void combine_parts(VorlArray<Surface *> *surfaces)
{
    if (surfaces->count == 0)
        return;
    VorlObject *object = surfaces->items[0]->owner;
    MergeWork work;
    merge_parts(surfaces_of_array(surfaces), &work);
    work.apply(object);
}

void de_triangulate(VorlObject *object, bool flat_drawing)
{
    mend_t_junctions(object);
    std::vector<intptr_t> order;
    std::unordered_map<intptr_t, std::vector<Surface *>> by_source;
    for (listitem *link = object->surfacelist; link; link = link->next) {
        auto *surface = static_cast<Surface *>(link->data);
        if (surface->index == 0)
            continue;
        auto &group = by_source[surface->index];
        if (group.empty())
            order.push_back(surface->index);
        group.push_back(surface);
    }
    MergeWork work;
    work.flat = flat_drawing;
    for (intptr_t source : order)
        merge_parts(by_source[source], &work);
    work.apply(object);
}

void remove_spare_vertices(VorlObject *object)
{
    remove_straight_and_unused_vertices({object});
}

void remove_spare_vertices2(VorlObject *object)
{
    remove_straight_and_unused_vertices({object});
}

void remove_spare_vertices_of_pieces(VorlObject *first, VorlObject *second)
{
    remove_straight_and_unused_vertices({first, second});
}

extern "C" {

int vertex_count_edges(Vertex *vertex, listitem *edges)
{
    int count = 0;
    for (listitem *e = edges; e; e = e->next) {
        auto *edge = static_cast<VorlEdge_t *>(e->data);
        if (edge->vertex1 == vertex || edge->vertex2 == vertex)
            count++;
    }
    return count;
}

void vorl_edge_get_vector(VorlEdge_t *edge, Vertex *vertex, point3_t *vector)
{
    const Vertex *other = OutlineEdges::other_end(edge, vertex);
    vector->x = other->position.x - vertex->position.x;
    vector->y = other->position.y - vertex->position.y;
    vector->z = other->position.z - vertex->position.z;
}

int vorl_object_contains_polygons_only(VorlObject *object)
{
    for (listitem *link = object->surfacelist; link; link = link->next)
        if (static_cast<Surface *>(link->data)->type == SURFACE_LINE ||
            static_cast<Surface *>(link->data)->type == SURFACE_CLOSEDLINE)
            return 0;
    return 1;
}

void object_set_surface_indexes(VorlObject *object, int value)
{
    for (listitem *link = object->surfacelist; link; link = link->next)
        static_cast<Surface *>(link->data)->index = value;
}

} // extern "C"
