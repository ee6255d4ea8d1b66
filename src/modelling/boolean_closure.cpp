// boolean_closure.cpp: whether boolean results of closed inputs are closed
// solids, so that a broken result never passes for a finished step.
#include "modelling/boolean_closure.h"
#include "model/object_class.h"
#include "model/vector_area.h"
#include "model/vertex.h"
#include "modelling/boolean.h"
#include "model/radix_sort.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <utility>
#include <vector>

namespace {

// One polygon's walk along an edge, the edge by its ends' positions (the
// two pieces of knifecut meet along the cut on vertices of their own),
// lower end first.
struct EdgeUse {
    std::array<float, 6> ends;
    bool forward; // walked from the lower end
    const Surface *by;
};

EdgeUse edge_use(const point3_t &p, const point3_t &q, const Surface *by)
{
    const std::array<float, 3> a = {p.x, p.y, p.z}, b = {q.x, q.y, q.z};
    const bool forward = a < b;
    const std::array<float, 3> &lo = forward ? a : b, &hi = forward ? b : a;
    return {{lo[0], lo[1], lo[2], hi[0], hi[1], hi[2]}, forward, by};
}

// A hash of the ends, the same for ends that compare equal (a zero of
// either sign counts as +0).
uint64_t ends_hash(const std::array<float, 6> &ends)
{
    uint64_t hash = 0x9E3779B97F4A7C15ull;
    for (float end : ends) {
        const float value = end == 0 ? 0.0f : end;
        uint32_t bits;
        std::memcpy(&bits, &value, sizeof bits);
        hash = (hash ^ bits) * 0xff51afd7ed558ccdull;
        hash ^= hash >> 32;
    }
    return hash;
}

} // namespace

bool polygons_bound_a_solid(const std::vector<VorlObject *> &objects, double min_double_area)
{
    // Grouped, the uses of one edge lie together: there must be two, one
    // each way, by different polygons.
    std::vector<EdgeUse> uses;
    size_t corners = 0;
    for (VorlObject *object : objects)
        for (listitem *link = object->surfacelist; link; link = link->next)
            corners += static_cast<Surface *>(link->data)->corner_count;
    uses.reserve(corners);
    for (VorlObject *object : objects)
        for (listitem *link = object->surfacelist; link; link = link->next) {
            const auto *surface = static_cast<Surface *>(link->data);
            if (surface->type != SURFACE_POLYGON)
                continue;
            if (surface->corner_count < 3 || surface_vector_area(surface).length() <= min_double_area)
                return false;
            for (listitem *c = surface->corners; c; c = c->next) {
                listitem *next = c->next ? c->next : surface->corners;
                uses.push_back(edge_use(static_cast<svertex_t *>(c->data)->vertex->position,
                                        static_cast<svertex_t *>(next->data)->vertex->position,
                                        surface));
            }
        }
    // An end at a NaN equals no end, so its use can have no partner.
    for (const EdgeUse &use : uses)
        for (float end : use.ends)
            if (std::isnan(end))
                return false;
    // Sorted by hash, then by ends where hashes are equal: equal ends lie
    // together, and the uses' small keys move instead of the uses.
    std::vector<std::pair<uint64_t, uint32_t>> order(uses.size());
    for (size_t i = 0; i < uses.size(); i++)
        order[i] = {ends_hash(uses[i].ends), uint32_t(i)};
    radix_sort_by_key(order);
    for (size_t first = 0; first < order.size();) {
        size_t end = first + 1;
        while (end < order.size() && order[end].first == order[first].first)
            end++;
        if (end - first > 2)
            std::sort(order.begin() + first, order.begin() + end,
                      [&uses](const std::pair<uint64_t, uint32_t> &x,
                              const std::pair<uint64_t, uint32_t> &y) {
                          return uses[x.second].ends < uses[y.second].ends;
                      });
        first = end;
    }
    auto use = [&](size_t i) -> const EdgeUse & { return uses[order[i].second]; };
    for (size_t i = 0; i < order.size(); i += 2) {
        if (i + 1 >= order.size() || use(i).ends != use(i + 1).ends)
            return false;
        if (i + 2 < order.size() && use(i + 2).ends == use(i).ends)
            return false;
        if (use(i).forward == use(i + 1).forward || use(i).by == use(i + 1).by)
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

bool object_is_inside_out(VorlObject *object)
{
    if (!object->vertexlist)
        return false;
    // Fans of each polygon about its first corner, measured from one
    // vertex of the object so that the terms stay small.
    const point3_t &origin = static_cast<Vertex *>(object->vertexlist->data)->position;
    auto from_origin = [&origin](listitem *corner) {
        const point3_t &p = static_cast<svertex_t *>(corner->data)->vertex->position;
        return std::array<double, 3>{double(p.x) - origin.x, double(p.y) - origin.y,
                                     double(p.z) - origin.z};
    };
    double six_volume = 0;
    for (listitem *link = object->surfacelist; link; link = link->next) {
        const auto *surface = static_cast<Surface *>(link->data);
        if (!surface->corners)
            continue;
        const std::array<double, 3> p = from_origin(surface->corners);
        for (listitem *c = surface->corners->next; c && c->next; c = c->next) {
            const std::array<double, 3> q = from_origin(c), r = from_origin(c->next);
            six_volume += p[0] * (q[1] * r[2] - q[2] * r[1]) + p[1] * (q[2] * r[0] - q[0] * r[2]) +
                          p[2] * (q[0] * r[1] - q[1] * r[0]);
        }
    }
    // A closed surface of no volume (a sheet and its back) is not inside
    // out; its sum is rounding only. The volume first: only a negative one
    // needs the walk over the edges.
    const double size = std::sqrt(squared_size(object, object));
    return six_volume < -1e-9 * size * size * size && polygons_bound_a_solid({object}, 0);
}

bool boolean_results_closed(BooleanOperation operation, VorlObject *a, VorlObject *b,
                            VorlObject *primary, VorlObject *secondary)
{
    // Flat is below what single precision resolves at the inputs' size: a
    // square one float step across at that size. Facets a millionth of the
    // size across are true parts of the results of nearly coincident
    // surfaces, and must not count as flat.
    const double step = std::numeric_limits<float>::epsilon();
    const double min_double_area = step * step * squared_size(a, b);
    // Results that bound a solid pass whatever the inputs are, so the
    // inputs are looked at only for results that do not.
    const bool closed =
        operation == kBooleanKnifeCut
            ? polygons_bound_a_solid({primary, secondary}, min_double_area)
            : polygons_bound_a_solid({primary}, min_double_area) &&
                  (!secondary || polygons_bound_a_solid({secondary}, min_double_area));
    return closed || !polygons_bound_a_solid({a}, 0) || !polygons_bound_a_solid({b}, 0);
}

