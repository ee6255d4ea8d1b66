// subdivision_weights.cpp: the new vertices of one refinement level (images
// of the source vertices, edge points, face points) with their weight lists,
// and the surfaces they make.
//
// Based on:
// - E. Catmull, J. Clark, "Recursively generated B-spline surfaces on
//   arbitrary topological meshes", Computer-Aided Design 10(6), 1978.
#include "model/edges.h"
#include "model/object_class.h"
#include "model/prefs_values.h"
#include "model/surface.h"
#include "model/vertex.h"
#include "model/vorl_array.h"
#include "model/weight_store.h"
#include "modelling/subdivision.h"
#include "modelling/subdivision_refine.h"

namespace {

// How a surface reaches a source vertex, which decides the boundary rules.
enum class Reach { Polygon, Line, LineEnd };

vertex_adjacency_t *adjacency_of(Vertex *vertex)
{
    return static_cast<vertex_adjacency_t *>(vertex->subdivision_data);
}

Vertex *other_end(const VorlEdge_t *edge, const Vertex *vertex)
{
    return edge->vertex1 == vertex ? edge->vertex2 : edge->vertex1;
}

int boundary_edge_count(const vertex_adjacency_t *adjacency)
{
    int count = 0;
    for (int i = 0; i < adjacency->edges.count; i++)
        count += adjacency->edges.items[i]->num_surfaces == 1;
    return count;
}

// Each surface's corners at the same weight: the face part of the interior
// rule and of the edge rule.
void append_corner_weights(std::vector<vertex_weight_t> &weights, Surface *surface, float weight)
{
    for (listitem *c = surface->corners; c; c = c->next)
        weights.push_back({static_cast<svertex_t *>(c->data)->vertex, weight});
}

// A vertex off every edge: along the boundary (0.75 itself, the rest shared
// by its boundary neighbours), or fixed as a hard corner or line end.
void boundary_weights(Vertex *vertex, const vertex_adjacency_t *adjacency, Reach reach,
                      bool hard_boundaries, std::vector<vertex_weight_t> &weights)
{
    const int n = adjacency->edges.count;
    const int b = boundary_edge_count(adjacency);
    if (b == 0 || (hard_boundaries && reach == Reach::Polygon && n == 2 && b == 2)) {
        weights.push_back({vertex, 1.0f});
        return;
    }
    const float neighbour = 0.25f / b;
    for (int i = 0; i < n; i++) {
        const VorlEdge_t *edge = adjacency->edges.items[i];
        if (edge->num_surfaces == 1)
            weights.push_back({other_end(edge, vertex), neighbour});
    }
    weights.push_back({vertex, 0.75f});
}

// Inside the surface: (F + 2R + (n - 3) V) / n over its n edges, the face
// part spread over the corners of the surfaces around it.
void interior_weights(Vertex *vertex, const vertex_adjacency_t *adjacency,
                      std::vector<vertex_weight_t> &weights)
{
    const int n = adjacency->edges.count;
    if (n == 0) {
        weights.push_back({vertex, 1.0f});
        return;
    }
    int corner_total = 0;
    for (int i = 0; i < adjacency->surfaces.count; i++)
        corner_total += adjacency->surfaces.items[i]->corner_count;
    const float inv_n = 1.0f / n;
    const float self_extra = float(n - 3) / float(n);
    // Two edges: the constants of that case. Fewer (degenerate input with
    // repeated corners) take them too and are scaled to sum 1 below.
    const float face_share = n < 3 ? 0.33333334f : inv_n;
    const float neighbour = n < 3 ? (0.6666667f * 0.5f) / 2 : ((inv_n + inv_n) * 0.5f) / n;
    const float per_corner = face_share / corner_total;
    for (int i = 0; i < adjacency->surfaces.count; i++)
        append_corner_weights(weights, adjacency->surfaces.items[i], per_corner);
    if (n >= 3 && self_extra > 0)
        weights.push_back({vertex, self_extra});
    for (int i = 0; i < n; i++)
        weights.push_back({other_end(adjacency->edges.items[i], vertex), neighbour});
    weights.push_back({vertex, face_share});
    if (n < 2) {
        double sum = 0;
        for (const vertex_weight_t &entry : weights)
            sum += entry.weight;
        for (vertex_weight_t &entry : weights)
            entry.weight = float(entry.weight / sum);
    }
}

// The weights gathered in ctx.weights become the vertex's, lent by the
// copy's store.
void lend_weights(RefineContext &ctx, Vertex *vertex)
{
    if (VorlArray<vertex_weight_t> *weights = vertex_weights_to_change(vertex))
        ctx.store->lend(*weights, ctx.weights.data(), static_cast<int>(ctx.weights.size()));
}

// The image of a source vertex, made (and weighted) by the first surface
// that reaches it; the source vertex's index word remembers it.
Vertex *image_of(RefineContext &ctx, Vertex *source, Reach reach)
{
    if (source->index_ptr)
        return static_cast<Vertex *>(source->index_ptr);
    Vertex *image = new_vertex_set(source->position.x, source->position.y, source->position.z);
    if (ctx.from_cage) {
        image->cage = 1;
        image->proxy = source;
    } else {
        image->cage = source->cage;
        image->proxy = source->proxy;
    }
    const vertex_adjacency_t *adjacency = adjacency_of(source);
    std::vector<vertex_weight_t> &weights = ctx.weights;
    weights.clear();
    if (reach == Reach::LineEnd || !adjacency)
        weights.push_back({source, 1.0f});
    else if (source->boundary)
        boundary_weights(source, adjacency, reach, ctx.hard_boundaries, weights);
    else
        interior_weights(source, adjacency, weights);
    lend_weights(ctx, image);
    object_add_vertex_head(ctx.copy, image);
    source->index_ptr = image;
    return image;
}

// The point of an edge, kept in its midpoint slot; its ends' images must
// exist.
Vertex *edge_point_of(RefineContext &ctx, VorlEdge_t *edge)
{
    if (edge->midpoint)
        return edge->midpoint;
    const Vertex *a = static_cast<Vertex *>(edge->vertex1->index_ptr);
    const Vertex *b = static_cast<Vertex *>(edge->vertex2->index_ptr);
    Vertex *point = new_vertex_set((a->position.x + b->position.x) * 0.5f,
                                   (a->position.y + b->position.y) * 0.5f,
                                   (a->position.z + b->position.z) * 0.5f);
    point->cage = a->cage && b->cage;
    std::vector<vertex_weight_t> &weights = ctx.weights;
    weights.clear();
    const int d = edge->num_surfaces;
    if (d < 2) {
        weights.push_back({edge->vertex1, 0.5f});
        weights.push_back({edge->vertex2, 0.5f});
    } else {
        for (listitem *s = edge->surfaces; s; s = s->next) {
            Surface *surface = static_cast<Surface *>(s->data);
            append_corner_weights(weights, surface, (0.5f / d) / surface->corner_count);
        }
        weights.push_back({edge->vertex1, 0.25f});
        weights.push_back({edge->vertex2, 0.25f});
    }
    lend_weights(ctx, point);
    object_add_vertex_head(ctx.copy, point);
    edge->midpoint = point;
    return point;
}

Vertex *face_point_of(RefineContext &ctx, Surface *surface, int k)
{
    Vertex *point = new_vertex_set(surface->centre.x, surface->centre.y, surface->centre.z);
    std::vector<vertex_weight_t> &weights = ctx.weights;
    weights.clear();
    const float share = 1.0f / k;
    for (svertex_t *corner : ctx.corners)
        weights.push_back({corner->vertex, share});
    lend_weights(ctx, point);
    object_add_vertex_head(ctx.copy, point);
    return point;
}

// The source's corners into ctx.corners. Results: their number.
int gather_corners(RefineContext &ctx, Surface *surface)
{
    ctx.corners.clear();
    for (listitem *c = surface->corners; c; c = c->next)
        ctx.corners.push_back(static_cast<svertex_t *>(c->data));
    return static_cast<int>(ctx.corners.size());
}

// Images of every corner and points of the edges that start at the first
// edge_count corners (the edge in each corner's link), the edge points'
// texture coordinates the means of their two corners'. The end corners of
// an open line are reached as line ends.
void make_images_and_edge_points(RefineContext &ctx, int edge_count, Reach reach)
{
    const int k = static_cast<int>(ctx.corners.size());
    ctx.images.assign(k, nullptr);
    ctx.edge_points.assign(edge_count, nullptr);
    ctx.edge_u.assign(edge_count, 0.0f);
    ctx.edge_v.assign(edge_count, 0.0f);
    auto reach_of = [&](int i) {
        return reach == Reach::LineEnd && i != 0 && i != k - 1 ? Reach::Line : reach;
    };
    for (int i = 0; i < k; i++) {
        if (i >= edge_count) {
            if (!ctx.images[i])
                ctx.images[i] = image_of(ctx, ctx.corners[i]->vertex, reach_of(i));
            continue;
        }
        const int next = (i + 1) % k;
        if (!ctx.images[i])
            ctx.images[i] = image_of(ctx, ctx.corners[i]->vertex, reach_of(i));
        if (!ctx.images[next])
            ctx.images[next] = image_of(ctx, ctx.corners[next]->vertex, reach_of(next));
        ctx.edge_points[i] = edge_point_of(ctx, static_cast<VorlEdge_t *>(ctx.corners[i]->edge));
        ctx.edge_u[i] = (ctx.corners[i]->u + ctx.corners[next]->u) * 0.5f;
        ctx.edge_v[i] = (ctx.corners[i]->v + ctx.corners[next]->v) * 0.5f;
    }
}

Surface *new_derived_surface(Surface *source)
{
    Surface *surface = new_surface();
    surface_copy_properties(source, surface);
    surface->proxy = source->proxy ? source->proxy : source;
    return surface;
}

// The refined line: each image followed by the point of the edge from it
// (edge_count edges).
void add_refined_line(RefineContext &ctx, Surface *source, int edge_count)
{
    SurfaceMade line(new_derived_surface(source));
    listitem *tail = nullptr;
    const int k = static_cast<int>(ctx.corners.size());
    for (int i = 0; i < k && (i == 0 || tail); i++) {
        tail = surface_add_vertex_fast(line.get(), ctx.images[i], ctx.corners[i]->u,
                                       ctx.corners[i]->v, tail);
        if (i < edge_count && tail)
            tail = surface_add_vertex_fast(line.get(), ctx.edge_points[i], ctx.edge_u[i],
                                           ctx.edge_v[i], tail);
    }
    object_add_surface_head(ctx.copy, line.get());
    line.release();
}

// The copy's edges are made straight from the source's: every quad side is
// half of a source edge or joins an edge point to the face point, so no
// table has to find them. Each edge is oriented as the first quad to use
// it goes round.
//
// Edge records are as big as corner records and share their slabs: made
// between the quads, they would stand between the corners, and the refresh
// of the corner normals would write half as many cache lines again. They
// are made some thousands at a time instead.
void add_edge(RefineContext &ctx, Vertex *a, Vertex *b)
{
    constexpr size_t kWaitingEdges = 4096;
    ctx.waiting_edges.push_back({a, b});
    if (ctx.waiting_edges.size() == kWaitingEdges)
        make_waiting_edges(ctx);
}

// The halves of the source edge from corner i to the next, once: the
// first polygon to reach the edge makes them (lines make no edges). The
// edge point's index word marks it done.
void add_edge_halves(RefineContext &ctx, int i)
{
    Vertex *mid = ctx.edge_points[i];
    if (mid->index)
        return;
    mid->index = 1;
    add_edge(ctx, ctx.images[i], mid);
    add_edge(ctx, mid, ctx.images[(i + 1) % ctx.images.size()]);
}

void refine_polygon(RefineContext &ctx, Surface *source)
{
    const int k = static_cast<int>(ctx.corners.size());
    Vertex *face = face_point_of(ctx, source, k);
    float face_u = 0, face_v = 0;
    for (svertex_t *corner : ctx.corners) {
        face_u += corner->u;
        face_v += corner->v;
    }
    face_u /= k;
    face_v /= k;
    make_images_and_edge_points(ctx, k, Reach::Polygon);
    for (int i = 0; i < k; i++)
        add_edge_halves(ctx, i);
    // The quad of corner 1 is the first to use both spokes beside it.
    add_edge(ctx, face, ctx.edge_points[0]);
    for (int i = 1; i < k; i++)
        add_edge(ctx, ctx.edge_points[i], face);
    // One quad per corner, [M(i), F, M(i-1), C(i)], from corner 1 on and
    // corner 0 last; the corners are put in from the head, last first.
    for (int step = 1; step <= k; step++) {
        const int i = step % k;
        const int previous = (i + k - 1) % k;
        SurfaceMade quad(new_derived_surface(source));
        Vertex *mid = ctx.edge_points[i];
        Vertex *mid_before = ctx.edge_points[previous];
        Vertex *image = ctx.images[i];
        surface_add_vertex_head(quad.get(), image, ctx.corners[i]->u, ctx.corners[i]->v);
        surface_add_vertex_head(quad.get(), mid_before, ctx.edge_u[previous],
                                ctx.edge_v[previous]);
        surface_add_vertex_head(quad.get(), face, face_u, face_v);
        surface_add_vertex_head(quad.get(), mid, ctx.edge_u[i], ctx.edge_v[i]);
        object_add_surface_head(ctx.copy, quad.get());
        quad.release();
    }
}

RefineContext context_for(VorlObject *copy, int from_cage, VorlEdgeArray *edges)
{
    return RefineContext{copy,
                         weight_store_of(copy),
                         edges,
                         from_cage != 0,
                         prefs.subdiv_hard_boundaries != 0,
                         {},
                         {},
                         {},
                         {},
                         {},
                         {},
                         {}};
}

} // namespace

void refine_surface(RefineContext &ctx, Surface *surface)
{
    const int type = surface_get_type(surface);
    const int k = gather_corners(ctx, surface);
    if (type == SURFACE_LINE) {
        if (k < 2)
            return;
        make_images_and_edge_points(ctx, k - 1, Reach::LineEnd);
        add_refined_line(ctx, surface, k - 1);
    } else if (type == SURFACE_CLOSEDLINE) {
        if (k < 2)
            return;
        make_images_and_edge_points(ctx, k, Reach::Line);
        add_refined_line(ctx, surface, k);
    } else if (k > 2) {
        refine_polygon(ctx, surface);
    }
}

void make_waiting_edges(RefineContext &ctx)
{
    for (const auto &ends : ctx.waiting_edges)
        ctx.edges->append(new_edge(nullptr, ends.first, ends.second));
    ctx.waiting_edges.clear();
}

void subdivide_poly_or_polyline(Surface *surface, VorlObject *copy, int from_cage,
                                VorlEdgeArray *edges)
{
    if (surface_get_type(surface) == SURFACE_LINE)
        return;
    RefineContext ctx = context_for(copy, from_cage, edges);
    refine_surface(ctx, surface);
    make_waiting_edges(ctx);
}

void subdivide_line(Surface *surface, VorlObject *copy, int from_cage, VorlEdgeArray *edges)
{
    if (surface_get_type(surface) != SURFACE_LINE)
        return;
    RefineContext ctx = context_for(copy, from_cage, edges);
    refine_surface(ctx, surface);
    make_waiting_edges(ctx);
}
