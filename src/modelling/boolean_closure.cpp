// boolean_closure.cpp: whether boolean results of closed inputs are closed
// solids, so that a broken result never passes for a finished step.
#include "modelling/boolean_closure.h"

#include <cmath>
#include <unordered_map>

namespace {

// A directed edge by its ends' positions: the two pieces of knifecut meet
// along the cut on vertices of their own.
struct PositionEdge {
    float at[6];
    bool operator==(const PositionEdge &o) const
    {
        for (int k = 0; k < 6; k++)
            if (at[k] != o.at[k])
                return false;
        return true;
    }
    PositionEdge reversed() const
    {
        return {{at[3], at[4], at[5], at[0], at[1], at[2]}};
    }
};

struct PositionEdgeHash {
    size_t operator()(const PositionEdge &e) const
    {
        size_t h = 0;
        for (float v : e.at)
            h = h * 0x9E3779B1u + std::hash<float>()(v);
        return h;
    }
};

// Twice the polygon's area, by Newell's sum.
double double_area(const Surface *surface)
{
    double n[3] = {0, 0, 0};
    for (listitem *c = surface->corners; c; c = c->next) {
        const point3_t &p = static_cast<svertex_t *>(c->data)->vertex->position;
        listitem *next = c->next ? c->next : surface->corners;
        const point3_t &q = static_cast<svertex_t *>(next->data)->vertex->position;
        n[0] += (double(p.y) - q.y) * (double(p.z) + q.z);
        n[1] += (double(p.z) - q.z) * (double(p.x) + q.x);
        n[2] += (double(p.x) - q.x) * (double(p.y) + q.y);
    }
    return std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
}

} // namespace

bool polygons_bound_a_solid(const std::vector<VorlObject *> &objects, double min_double_area)
{
    struct Use {
        int count = 0;
        const Surface *by = nullptr;
    };
    std::unordered_map<PositionEdge, Use, PositionEdgeHash> uses;
    for (VorlObject *object : objects)
        for (listitem *link = object->surfacelist; link; link = link->next) {
            const auto *surface = static_cast<Surface *>(link->data);
            if (surface->type != SURFACE_POLYGON)
                continue;
            if (surface->corner_count < 3 || double_area(surface) <= min_double_area)
                return false;
            for (listitem *c = surface->corners; c; c = c->next) {
                const point3_t &p = static_cast<svertex_t *>(c->data)->vertex->position;
                listitem *next = c->next ? c->next : surface->corners;
                const point3_t &q = static_cast<svertex_t *>(next->data)->vertex->position;
                Use &use = uses[{{p.x, p.y, p.z, q.x, q.y, q.z}}];
                use.count++;
                use.by = surface;
            }
        }
    for (const auto &entry : uses) {
        auto back = uses.find(entry.first.reversed());
        if (entry.second.count != 1 || back == uses.end() || back->second.count != 1 ||
            back->second.by == entry.second.by)
            return false;
    }
    return true;
}

namespace {

// The square of the diagonal of the objects' joint box.
double squared_size(VorlObject *a, VorlObject *b)
{
    float lo[3] = {0, 0, 0}, hi[3] = {0, 0, 0};
    bool first = true;
    for (VorlObject *object : {a, b})
        for (listitem *v = object->vertexlist; v; v = v->next) {
            const point3_t &p = static_cast<Vertex *>(v->data)->position;
            const float at[3] = {p.x, p.y, p.z};
            for (int k = 0; k < 3; k++) {
                lo[k] = first || at[k] < lo[k] ? at[k] : lo[k];
                hi[k] = first || at[k] > hi[k] ? at[k] : hi[k];
            }
            first = false;
        }
    double sum = 0;
    for (int k = 0; k < 3; k++)
        sum += (double(hi[k]) - lo[k]) * (double(hi[k]) - lo[k]);
    return sum;
}

} // namespace

bool boolean_results_closed(BooleanOperation operation, VorlObject *a, VorlObject *b,
                            VorlObject *primary, VorlObject *secondary)
{
    const double min_double_area = 1e-12 * squared_size(a, b);
    if (!polygons_bound_a_solid({a}, 0) || !polygons_bound_a_solid({b}, 0))
        return true;
    if (operation == kBooleanKnifeCut)
        return polygons_bound_a_solid({primary, secondary}, min_double_area);
    return polygons_bound_a_solid({primary}, min_double_area) &&
           (!secondary || polygons_bound_a_solid({secondary}, min_double_area));
}

