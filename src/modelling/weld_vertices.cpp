// weld_vertices.cpp: merging the selected vertices that lie at (almost) the same point.
#include "model/bounds.h"
#include "model/list.h"
#include "model/notify.h"
#include "model/object.h"
#include "model/object_class.h"
#include "model/surface.h"
#include "model/vertex.h"
#include "modelling/delaunay.h"
#include "modelling/mesh_edits.h"
#include "shell/selection.h"
#include "shell/undo.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace {

// Two vertices closer than this on every axis are welded.
constexpr float kWeldTolerance = 5e-7f;

bool within_tolerance(const Vertex *a, const Vertex *b)
{
    return std::fabs(a->position.x - b->position.x) < kWeldTolerance &&
           std::fabs(a->position.y - b->position.y) < kWeldTolerance &&
           std::fabs(a->position.z - b->position.z) < kWeldTolerance;
}

// Which vertex of a group each one welds into: for each vertex A, in group
// order, that no earlier one took, every later one within the tolerance of
// A that none took yet welds into A, in group order.
struct WeldPlan {
    std::unordered_map<Vertex *, Vertex *> target; // welded vertex -> the one it joins
    std::unordered_map<Vertex *, int> rank;        // its turn among those joining the same one
    int welds = 0;
};

void plan_group(const std::vector<Vertex *> &group, WeldPlan *plan)
{
    const VertexGrid grid(group, kWeldTolerance);
    std::vector<char> welded(group.size(), 0);
    std::vector<uint32_t> joining;
    for (size_t i = 0; i < group.size(); i++) {
        if (welded[i])
            continue;
        joining.clear();
        grid.visit_near(group[i]->position, [&](uint32_t j) {
            if (j > i && !welded[j] && within_tolerance(group[i], group[j])) {
                welded[j] = 1;
                joining.push_back(j);
            }
        });
        std::sort(joining.begin(), joining.end());
        int rank = 1;
        for (uint32_t j : joining) {
            plan->target[group[j]] = group[i];
            plan->rank[group[j]] = rank++;
        }
        plan->welds += int(joining.size());
    }
}

// Rewrites the surface's corners as welding each vertex into its target
// one after another would: a welded vertex's corners move to its target
// unless the surface already uses that one (then they go), so of each
// cluster the target's corners stay or else those of the first vertex to
// join it, and the others go.
bool weld_surface(Surface *s, const WeldPlan &plan)
{
    struct Member {
        Vertex *root;
        int rank;
    };
    auto member_of = [&](Vertex *vertex) {
        auto found = plan.target.find(vertex);
        if (found == plan.target.end())
            return Member{vertex, 0};
        return Member{found->second, plan.rank.at(vertex)};
    };
    std::unordered_map<Vertex *, int> keeper; // root -> rank of the corners that stay
    bool touched = false;
    for (listitem *link = s->corners; link; link = link->next) {
        const Member m = member_of(static_cast<svertex_t *>(link->data)->vertex);
        touched |= m.rank != 0;
        auto found = keeper.find(m.root);
        if (found == keeper.end())
            keeper.emplace(m.root, m.rank);
        else
            found->second = std::min(found->second, m.rank);
    }
    if (!touched)
        return false;
    auto kept = [&](const svertex_t *corner) {
        const Member m = member_of(corner->vertex);
        return keeper.find(m.root)->second == m.rank;
    };
    // The links first: short of memory, the surface is as it was.
    listitem *corners = nullptr, *tail = nullptr;
    try {
        for (listitem *link = s->corners; link; link = link->next)
            if (kept(static_cast<svertex_t *>(link->data)))
                tail = list_add_item_fast(&corners, tail, link->data);
    } catch (...) {
        list_free(&corners);
        throw;
    }
    for (listitem *link = s->corners; link; link = link->next) {
        auto *corner = static_cast<svertex_t *>(link->data);
        if (kept(corner))
            corner->vertex = member_of(corner->vertex).root;
        else
            svertex_free(corner);
    }
    listitem *old_links = vorl_surface_replace_svlist(s, corners);
    list_free(&old_links);
    s->needs_recalc = 1;
    return true;
}

void unlink_surfaces(listitem *surfaces)
{
    for (auto &group : group_by_owner<Surface>(surfaces)) {
        object_remove_surfaces(group.first, group.second);
        list_free(&group.second);
    }
}

void unlink_vertices(listitem *vertices)
{
    for (auto &group : group_by_owner<Vertex>(vertices)) {
        vorl_object_remove_vertexlist(group.first, group.second);
        list_free(&group.second);
    }
}

// Appends each surface / vertex to its owner's list, walking each list once.
void append_surfaces(listitem *surfaces)
{
    std::unordered_map<VorlObject *, ObjectEnds> ends;
    for (listitem *link = surfaces; link; link = link->next) {
        auto *surface = static_cast<Surface *>(link->data);
        ends.try_emplace(surface->owner, surface->owner).first->second.add_surface(surface);
    }
}

void append_vertices(listitem *vertices)
{
    std::unordered_map<VorlObject *, ObjectEnds> ends;
    for (listitem *link = vertices; link; link = link->next) {
        auto *vertex = static_cast<Vertex *>(link->data);
        ends.try_emplace(vertex->owner, vertex->owner).first->second.add_vertex(vertex);
    }
}

// The selected flag passes from each surface of from to the one at the
// same place in to, so the selection's counts stay true.
void pass_selection(listitem *from, listitem *to)
{
    for (; from && to; from = from->next, to = to->next) {
        auto *leaving = static_cast<Surface *>(from->data);
        static_cast<Surface *>(to->data)->selected = leaving->selected;
        leaving->selected = 0;
    }
}

void refresh_owners(listitem *surfaces)
{
    std::unordered_set<VorlObject *> owners;
    for (listitem *link = surfaces; link; link = link->next)
        owners.insert(static_cast<Surface *>(link->data)->owner);
    for (VorlObject *owner : owners) {
        owner->geometry_changed = 1;
        object_calc_normals_force(owner);
    }
}

} // namespace

GbxUndoableWeld::~GbxUndoableWeld()
{
    vorl_selection_free(selection_before);
    if (!undone) {
        vorl_surfacelist_free(&old_surfaces);
        vorl_vertexlist_free(&removed_vertices);
        list_free(&new_surfaces);
    } else {
        vorl_surfacelist_free(&new_surfaces);
        list_free(&old_surfaces);
        list_free(&removed_vertices);
    }
}

void GbxUndoableWeld::execute()
{
    listitem *vertices = vorl_selection_get_vertices_all();
    if (!vertices) {
        message_dialog("weld : no vertices found");
        abort();
        return;
    }
    display_message("welding %d vertices", list_count(vertices));

    // Groups by owner: each vertex at the head of its group, each new group
    // at the head of the group list.
    std::vector<VorlObject *> objects;
    std::vector<std::vector<Vertex *>> groups;
    std::unordered_set<Vertex *> weld_set;
    try {
        std::unordered_map<VorlObject *, size_t> group_of;
        for (listitem *link = vertices; link; link = link->next) {
            auto *vertex = static_cast<Vertex *>(link->data);
            if (!vertex->owner || !weld_set.insert(vertex).second)
                continue;
            auto found = group_of.emplace(vertex->owner, objects.size());
            if (found.second) {
                objects.push_back(vertex->owner);
                groups.emplace_back();
            }
            groups[found.first->second].push_back(vertex);
        }
    } catch (...) {
        list_free(&vertices);
        throw;
    }
    list_free(&vertices);
    std::reverse(objects.begin(), objects.end());
    std::reverse(groups.begin(), groups.end());
    for (std::vector<Vertex *> &group : groups)
        std::reverse(group.begin(), group.end());

    WeldPlan plan;
    for (const std::vector<Vertex *> &group : groups)
        plan_group(group, &plan);
    // The surfaces that use a vertex of the set, and those vertices.
    std::vector<Surface *> using_set;
    std::unordered_set<Vertex *> used_before;
    for (VorlObject *object : objects)
        for (listitem *link = object->surfacelist; link; link = link->next) {
            auto *s = static_cast<Surface *>(link->data);
            bool uses = false;
            for (listitem *c = s->corners; c; c = c->next) {
                Vertex *vertex = static_cast<svertex_t *>(c->data)->vertex;
                if (weld_set.count(vertex)) {
                    uses = true;
                    used_before.insert(vertex);
                }
            }
            if (uses)
                using_set.push_back(s);
        }
    // No vertex to weld and none that no surface uses: the weld would
    // change nothing, and pushes no step.
    if (plan.welds == 0 && used_before.size() == weld_set.size()) {
        display_message("welded %d verts in %d objects", 0, int(objects.size()));
        abort();
        return;
    }

    order_before.take(objects);
    ordered = true;
    selection_before = vorl_selection_get_snapshot();
    // Every surface that uses a vertex of the set is replaced by a copy,
    // which alone is edited, so that undo can put the surface back.
    std::vector<std::pair<Surface *, Surface *>> copies;
    size_t placed = 0; // copies in their objects (and the record's)
    try {
        copies.reserve(using_set.size());
        for (Surface *s : using_set) {
            Surface *copy = surface_clone(s);
            if (!copy) {
                for (auto &made : copies)
                    surface_free(made.second);
                message_dialog("weld : out of memory");
                abort();
                return;
            }
            copy->hidden = s->hidden;
            copies.push_back({s, copy});
        }
        for (auto &pair : copies) {
            list_add_item_head(&new_surfaces, pair.second);
            placed++;
            object_add_surface_head(pair.first->owner, pair.second);
            list_add_item_head(&old_surfaces, pair.first);
        }
    } catch (...) {
        for (size_t i = placed; i < copies.size(); i++)
            surface_free(copies[i].second);
        throw;
    }
    unlink_surfaces(old_surfaces);
    pass_selection(old_surfaces, new_surfaces);

    std::unordered_set<Vertex *> used;
    for (listitem *link = new_surfaces; link; link = link->next) {
        auto *s = static_cast<Surface *>(link->data);
        weld_surface(s, plan);
        for (listitem *c = s->corners; c; c = c->next)
            used.insert(static_cast<svertex_t *>(c->data)->vertex);
    }

    // Every vertex of the set that no surface uses now leaves, also one
    // that no surface used before.
    for (const std::vector<Vertex *> &group : groups)
        for (Vertex *vertex : group)
            if (!used.count(vertex))
                list_add_item_head(&removed_vertices, vertex);
    if (selectmode == kSelectVertex && removed_vertices)
        vorl_selection_deselect_vertexlist(removed_vertices);
    unlink_vertices(removed_vertices);
    for (VorlObject *object : objects) {
        object->geometry_changed = 1;
        object_calc_normals_force(object);
    }
    order_after.take(objects);

    message_dialog("Removed %d vertices", list_count(removed_vertices));
    selection_changed("weld");
    redraw_and_show_status();
    display_message("welded %d verts in %d objects", plan.welds, int(objects.size()));
}

bool GbxUndoableWeld::undo_partial()
{
    // Before the order was taken nothing had changed.
    if (ordered) {
        std::vector<Vertex *> vertices;
        std::vector<Surface *> copies;
        order_before.take_out_newcomers(vertices, copies);
        order_before.bring_back_leavers();
        order_before.put_back();
        if (selection_before)
            vorl_selection_restore_from_snapshot(selection_before);
        for (VorlObject *object : order_before.objects()) {
            object->geometry_changed = 1;
            object_calc_normals_force(object);
        }
    }
    // The record keeps the copies alone, all of them out of the scene.
    list_free(&old_surfaces);
    list_free(&removed_vertices);
    undone = 1;
    return true;
}

void GbxUndoableWeld::undo()
{
    append_vertices(removed_vertices);
    append_surfaces(old_surfaces);
    unlink_surfaces(new_surfaces);
    pass_selection(new_surfaces, old_surfaces);
    order_before.put_back();
    vorl_selection_restore_from_snapshot(selection_before);
    refresh_owners(old_surfaces);
    undone = 1;
    selection_changed("weld");
    redraw_and_show_status();
}

void GbxUndoableWeld::redo()
{
    if (selectmode == kSelectVertex && removed_vertices)
        vorl_selection_deselect_vertexlist(removed_vertices);
    unlink_vertices(removed_vertices);
    unlink_surfaces(old_surfaces);
    append_surfaces(new_surfaces);
    pass_selection(old_surfaces, new_surfaces);
    order_after.put_back();
    refresh_owners(new_surfaces);
    undone = 0;
    selection_changed("weld");
    redraw_and_show_status();
}

int command_weld_selected_vertices()
{
    if (nothing_is_selected()) {
        message_dialog("weld : nothing selected");
        return 0;
    }
    return add_undoable("weld vertices", new GbxUndoableWeld);
}
