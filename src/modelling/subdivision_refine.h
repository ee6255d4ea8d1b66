// subdivision_refine.h: one level of refinement, shared by the level cache
// (subdivision.cpp) and the surface rules (subdivision_weights.cpp).
#pragma once

#include "model/edges.h"
#include "model/object_class.h"
#include "model/vertex.h"

#include <utility>
#include <vector>

class WeightStore;

// What the refinement of one source object into its copy carries from
// surface to surface. The source's adjacency (vorl_object_get_edges_and_
// subdiv_info, the boundary bits completed) must be in place, and every
// source vertex's index word must be 0 or the image already made for it.
struct RefineContext {
    VorlObject *copy;
    WeightStore *store;   // the copy's, which lends its vertices their weights
    VorlEdgeArray *edges; // the copy's edges, made as its quads need them
    bool from_cage;       // the source is the cage: images get proxies
    bool hard_boundaries; // prefs.subdiv_hard_boundaries

    // Scratch of one surface, kept to spare an allocation per surface.
    std::vector<svertex_t *> corners;
    std::vector<Vertex *> images;
    std::vector<Vertex *> edge_points;
    std::vector<float> edge_u, edge_v;
    std::vector<vertex_weight_t> weights; // one vertex's, before they are lent
    // The ends of edges not made yet (make_waiting_edges).
    std::vector<std::pair<Vertex *, Vertex *>> waiting_edges;
};

// Refines one surface of the source into ctx.copy: an open line by
// subdivide_line, a closed line or a polygon of 3 or more corners by
// subdivide_poly_or_polyline; anything smaller has no edge to refine and is
// dropped.
void refine_surface(RefineContext &ctx, Surface *surface);
// Makes the edges refine_surface left waiting and appends them to ctx.edges,
// in the order it met them; for the end of a refinement.
void make_waiting_edges(RefineContext &ctx);
