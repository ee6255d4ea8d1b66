// smooth_vertices.cpp: pulling vertices towards the centres of the surfaces around them.
#include "model/list.h"
#include "model/notify.h"
#include "model/object_class.h"
#include "model/vertex.h"
#include "modelling/mirror.h"
#include "shell/selection.h"
#include "shell/undo.h"

#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace {

// What the surfaces around one vertex add up to.
struct Pull {
    point3_t sum = {0, 0, 0};
    int surfaces = 0;
    const Surface *last = nullptr; // a surface with two corners there counts once
};

// The mean of the surface's corner positions, worked out afresh: a stored
// centre may be older than the vertices.
point3_t corner_average(const Surface *surface)
{
    point3_t sum = {0, 0, 0};
    int count = 0;
    for (listitem *link = surface->corners; link; link = link->next) {
        const point3_t &p = static_cast<svertex_t *>(link->data)->vertex->position;
        sum.x += p.x;
        sum.y += p.y;
        sum.z += p.z;
        count++;
    }
    if (count)
        sum = {sum.x / float(count), sum.y / float(count), sum.z / float(count)};
    return sum;
}

} // namespace

void smooth_vertices(listitem *vertices)
{
    std::unordered_map<Vertex *, Pull> pulls;
    std::vector<VorlObject *> owners;
    std::unordered_set<VorlObject *> seen;
    for (listitem *link = vertices; link; link = link->next) {
        auto *vertex = static_cast<Vertex *>(link->data);
        if (!vertex || !vertex->owner || pulls.count(vertex))
            continue;
        if (seen.insert(vertex->owner).second)
            owners.push_back(vertex->owner);
        pulls.emplace(vertex, Pull());
    }
    // Each owner's surfaces are walked once, whatever the number of vertices.
    for (VorlObject *owner : owners) {
        for (listitem *link = owner->surfacelist; link; link = link->next) {
            const Surface *surface = static_cast<Surface *>(link->data);
            bool centred = false;
            point3_t centre = {0, 0, 0};
            for (listitem *c = surface->corners; c; c = c->next) {
                auto found = pulls.find(static_cast<svertex_t *>(c->data)->vertex);
                if (found == pulls.end() || found->second.last == surface)
                    continue;
                if (!centred) {
                    centre = corner_average(surface);
                    centred = true;
                }
                Pull &pull = found->second;
                pull.sum = {pull.sum.x + centre.x, pull.sum.y + centre.y, pull.sum.z + centre.z};
                pull.surfaces++;
                pull.last = surface;
            }
        }
    }
    // Every new position comes from the old ones, so the order does not matter.
    for (auto &[vertex, pull] : pulls) {
        if (!pull.surfaces)
            continue;
        const float weight = float(1 + pull.surfaces);
        const point3_t &p = vertex->position;
        pull.sum = {(p.x + pull.sum.x) / weight, (p.y + pull.sum.y) / weight,
                    (p.z + pull.sum.z) / weight};
    }
    for (auto &[vertex, pull] : pulls)
        if (pull.surfaces)
            vertex_set_point(vertex, &pull.sum);
}

int selected_smooth_vertices()
{
    listitem *vertices = vorl_selection_get_vertices_all();
    // Nothing selected is no change and no step.
    if (!vertices) {
        display_message("smooth vertices: nothing selected");
        return 0;
    }
    listitem *kept = nullptr;
    try {
        kept = keep_vertex_positions(vertices);
        if (kept)
            smooth_vertices(vertices);
    } catch (...) {
        // smooth_vertices moves nothing before it has all it needs.
        list_free_all(&kept);
        list_free(&vertices);
        throw;
    }
    list_free(&vertices);
    // Every vertex where its surfaces pull it already: no step.
    if (!kept || !add_undoable_vertex_positions_since("smooth vertices", kept)) {
        display_message("smooth vertices: no vertex moved");
        return 0;
    }
    selected_calc_normals();
    find_bounding_box();
    redraw_and_show_status();
    display_message("smooth vertices done");
    return 1;
}
