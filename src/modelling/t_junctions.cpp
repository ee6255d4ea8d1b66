// t_junctions.cpp: vertices lying inside the edge of another surface put
// into that edge, so that the surfaces on either side share their edges.
//
// Splitting a face at a point of its edge leaves the face across that edge
// whole: the edge is then used once one way, and the pieces' edges along it
// once the other way. Only edges used unequally often in the two directions
// can hold such a vertex, and only the ends of such edges can be one, so
// both are found through the edge balance and a grid of those ends.
#include "modelling/edge_midpoints.h"
#include "model/list.h"
#include "model/object_class.h"
#include "model/surface.h"
#include "model/vertex.h"
#include "modelling/boolean.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <utility>
#include <vector>

namespace {

using VertexPair = std::pair<Vertex *, Vertex *>;

VertexPair undirected(Vertex *a, Vertex *b)
{
    return a < b ? VertexPair{a, b} : VertexPair{b, a};
}

bool is_polygon(const Surface *surface)
{
    return surface->type != SURFACE_LINE && surface->type != SURFACE_CLOSEDLINE;
}

// Calls visit(corner link, next corner link) for each edge of a polygon,
// the last corner's edge ending at the first.
template <class Visit> void for_each_edge(Surface *surface, Visit visit)
{
    for (listitem *c = surface->corners; c; c = c->next)
        visit(c, c->next ? c->next : surface->corners);
}

Vertex *vertex_of(listitem *corner_link)
{
    return static_cast<svertex_t *>(corner_link->data)->vertex;
}

// Each edge's uses from its lower vertex address to its higher, less the
// uses the other way: zero on an edge two surfaces share properly.
std::unordered_map<VertexPair, int, PointerPairHash> edge_balance(VorlObject *object)
{
    std::unordered_map<VertexPair, int, PointerPairHash> balance;
    for (listitem *link = object->surfacelist; link; link = link->next) {
        auto *surface = static_cast<Surface *>(link->data);
        if (!is_polygon(surface))
            continue;
        for_each_edge(surface, [&](listitem *from, listitem *to) {
            Vertex *a = vertex_of(from);
            Vertex *b = vertex_of(to);
            if (a != b)
                balance[undirected(a, b)] += a < b ? 1 : -1;
        });
    }
    return balance;
}

double distance(const point3_t &a, const point3_t &b)
{
    const double dx = double(b.x) - a.x, dy = double(b.y) - a.y, dz = double(b.z) - a.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// How far off the line a vertex may lie and still count as on it: a little
// more than float rounding of the points' coordinates, and a tiny part of
// the edge.
double on_edge_tolerance(const point3_t &a, const point3_t &b, double length)
{
    const float largest = std::max({std::fabs(a.x), std::fabs(a.y), std::fabs(a.z),
                                    std::fabs(b.x), std::fabs(b.y), std::fabs(b.z)});
    return 1e-5 * length + 8 * 1.1920929e-7 * largest;
}

// Where along a->b (0 at a, 1 at b) the vertex lies, if it lies inside the
// segment, away from both ends.
bool inside_segment(const point3_t &a, const point3_t &b, const point3_t &p, double length,
                    double *t)
{
    const double dx = double(b.x) - a.x, dy = double(b.y) - a.y, dz = double(b.z) - a.z;
    const double px = double(p.x) - a.x, py = double(p.y) - a.y, pz = double(p.z) - a.z;
    const double along = (px * dx + py * dy + pz * dz) / (length * length);
    const double tolerance = on_edge_tolerance(a, b, length);
    const double margin = tolerance / length;
    if (along <= margin || along >= 1 - margin)
        return false;
    const double ox = px - along * dx, oy = py - along * dy, oz = pz - along * dz;
    if (ox * ox + oy * oy + oz * oz > tolerance * tolerance)
        return false;
    *t = along;
    return true;
}

// The vertices to put into each unbalanced edge, in order from its lower
// address end, each with its place along the edge.
using Inserts = std::unordered_map<VertexPair, std::vector<std::pair<double, Vertex *>>,
                                   PointerPairHash>;

Inserts find_t_junctions(const std::vector<VertexPair> &open_edges)
{
    Inserts inserts;
    std::vector<Vertex *> ends;
    double total_length = 0;
    for (const VertexPair &edge : open_edges) {
        ends.push_back(edge.first);
        ends.push_back(edge.second);
        total_length += distance(edge.first->position, edge.second->position);
    }
    std::sort(ends.begin(), ends.end());
    ends.erase(std::unique(ends.begin(), ends.end()), ends.end());
    const double width = total_length / double(open_edges.size());
    if (!(width > 0) || !std::isfinite(width))
        return inserts;
    const VertexGrid grid(ends, float(width));
    std::vector<std::pair<double, Vertex *>> found;
    for (const VertexPair &edge : open_edges) {
        const point3_t &a = edge.first->position;
        const point3_t &b = edge.second->position;
        const double length = distance(a, b);
        if (!(length > 0) || !std::isfinite(length))
            continue;
        // Samples no more than one cell apart: every point of the edge is
        // within half a cell of one, so the cells around the samples hold
        // every vertex on the edge.
        const int steps = int(std::ceil(length / width));
        found.clear();
        for (int k = 0; k <= steps; k++) {
            const double s = double(k) / steps;
            const point3_t sample = {float(a.x + s * (double(b.x) - a.x)),
                                     float(a.y + s * (double(b.y) - a.y)),
                                     float(a.z + s * (double(b.z) - a.z))};
            grid.visit_near(sample, [&](size_t i) {
                double t;
                if (ends[i] != edge.first && ends[i] != edge.second &&
                    inside_segment(a, b, ends[i]->position, length, &t))
                    found.push_back({t, ends[i]});
            });
        }
        if (found.empty())
            continue;
        std::sort(found.begin(), found.end());
        found.erase(std::unique(found.begin(), found.end(),
                                [](const auto &x, const auto &y) { return x.second == y.second; }),
                    found.end());
        inserts.emplace(edge, found);
    }
    return inserts;
}

// The vertices put into the surface's edges where they belong, with texture
// coordinates interpolated along each edge. Results: whether any went in.
bool insert_into_edges(Surface *surface, const Inserts &inserts)
{
    bool changed = false;
    listitem *first = surface->corners;
    for (listitem *c = first; c;) {
        listitem *next = c->next ? c->next : first;
        listitem *after = c->next;
        Vertex *a = vertex_of(c);
        Vertex *b = vertex_of(next);
        auto found = a == b ? inserts.end() : inserts.find(undirected(a, b));
        if (found != inserts.end()) {
            const auto *from = static_cast<svertex_t *>(c->data);
            const auto *to = static_cast<svertex_t *>(next->data);
            const auto &along = found->second;
            const bool forward = a < b;
            listitem *at = c;
            for (size_t i = 0; i < along.size() && surface->corner_count < kMaxSurfaceCorners;
                 i++) {
                const auto &[t_low, vertex] = forward ? along[i] : along[along.size() - 1 - i];
                const float t = float(forward ? t_low : 1 - t_low);
                svertex_t *corner = new_svertex(vertex, from->u + t * (to->u - from->u),
                                                from->v + t * (to->v - from->v));
                if (!corner)
                    break;
                listitem *link = list_insert_item_after(&surface->corners, at, corner);
                if (!link) {
                    svertex_free(corner);
                    break;
                }
                surface->corner_count++;
                at = link;
                changed = true;
            }
        }
        c = after;
    }
    if (changed) {
        surface->needs_recalc = 1;
        surface_changed(surface);
    }
    return changed;
}

} // namespace

int mend_t_junctions(VorlObject *object)
{
    std::vector<VertexPair> open_edges;
    for (const auto &[edge, balance] : edge_balance(object))
        if (balance != 0)
            open_edges.push_back(edge);
    if (open_edges.empty())
        return 0;
    const Inserts inserts = find_t_junctions(open_edges);
    if (inserts.empty())
        return 0;
    int mended = 0;
    for (listitem *link = object->surfacelist; link; link = link->next) {
        auto *surface = static_cast<Surface *>(link->data);
        if (is_polygon(surface) && insert_into_edges(surface, inserts))
            mended++;
    }
    object->geometry_changed = 1;
    return mended;
}
