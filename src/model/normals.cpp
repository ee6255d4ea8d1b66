// normals.cpp: surface and corner normals, and the refresh that keeps them current.
#include "model/normals.h"

#include "model/corner_smoothing.h"
#include "model/corner_table.h"
#include "model/hierarchy.h"
#include "model/object_class.h"
#include "model/plugin_boundary.h"
#include "model/subdivision_level.h"
#include "model/vertex.h"

#include "model/fresh_pages.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

// Storage kept from one calculation to the next (the scene is used from
// one thread): refreshing a large refined copy after every move of a drag
// would otherwise have the kernel fault in and zero tens of megabytes of
// fresh pages each time. It keeps the size of the largest object seen.
template <class T> std::vector<T> &sized_scratch(std::vector<T> &kept, size_t size)
{
    if (kept.capacity() < size) {
        std::vector<T>().swap(kept);
        kept.reserve(size);
        populate_pages(kept.data(), kept.capacity() * sizeof(T));
    }
    kept.clear();
    return kept;
}

std::vector<uint32_t> &kept_starts()
{
    static std::vector<uint32_t> kept;
    return kept;
}

std::vector<Surface *> &kept_items()
{
    static std::vector<Surface *> kept;
    return kept;
}

std::vector<int32_t> &kept_corner_slots()
{
    static std::vector<int32_t> kept;
    return kept;
}

std::vector<Surface *> &kept_affected()
{
    static std::vector<Surface *> kept;
    return kept;
}

// The surfaces around each vertex of an object that wants them (every
// vertex, or the dirty ones), while one calculation runs: all in one array,
// in slots found through the vertices' index words (slot + 1; 0 for a
// vertex without one), so that a million vertices cost no allocation per
// vertex. Each corner's slot is read from its vertex once and kept in
// corner order: the vertices lie scattered in memory, and the passes after
// the count read the slots from that array instead. One calculation at a
// time: the arrays are the kept scratch.
class SurfacesAtVertices {
public:
    SurfacesAtVertices(VorlObject *object, bool dirty_only)
        : object_(object), starts_(kept_starts()), items_(kept_items()),
          corner_slots_(kept_corner_slots())
    {
        // The corners' vertices are cleared first, so that a corner at a
        // vertex missing from the vertex list never reads a stale index word
        // as a slot.
        for (listitem *s = object->surfacelist; s; s = s->next)
            for (listitem *c = static_cast<Surface *>(s->data)->corners; c; c = c->next)
                static_cast<svertex_t *>(c->data)->vertex->index = 0;
        intptr_t slots = 0;
        for (listitem *v = object->vertexlist; v; v = v->next) {
            Vertex *vertex = static_cast<Vertex *>(v->data);
            vertex->index = 0;
            if (dirty_only && !vertex->dirty)
                continue;
            vertex->index = ++slots;
        }
        // Counted, then filled in the same order, in two arrays of their
        // final size: slot k's count goes to starts_[k + 2], the running
        // sums make starts_[k + 1] the start of slot k, and filling moves
        // that on to its end, which is where slot k + 1 starts.
        sized_scratch(starts_, size_t(slots) + 2).assign(size_t(slots) + 2, 0);
        sized_scratch(corner_slots_, corner_count(object));
        for (listitem *s = object->surfacelist; s; s = s->next)
            for (listitem *c = static_cast<Surface *>(s->data)->corners; c; c = c->next) {
                const intptr_t slot = slot_of(static_cast<svertex_t *>(c->data)->vertex);
                corner_slots_.push_back(int32_t(slot));
                if (slot >= 0)
                    starts_[size_t(slot) + 2]++;
            }
        for (size_t i = 1; i < starts_.size(); i++)
            starts_[i] += starts_[i - 1];
        sized_scratch(items_, starts_.back()).resize(starts_.back());
        for_each_slotted_corner([this](Surface *surface, svertex_t *, size_t slot) {
            items_[starts_[slot + 1]++] = surface;
        });
    }

    // The index words go back to 0; clear_dirty also clears the dirty flag
    // of each vertex that had a slot.
    void release(bool clear_dirty)
    {
        for (listitem *v = object_->vertexlist; v; v = v->next) {
            Vertex *vertex = static_cast<Vertex *>(v->data);
            if (vertex->index == 0)
                continue;
            vertex->index = 0;
            if (clear_dirty)
                vertex->dirty = 0;
        }
    }

    // The slot of a vertex, or -1.
    intptr_t slot_of(const Vertex *vertex) const { return vertex->index - 1; }
    SurfacesAround around(intptr_t slot) const
    {
        return {items_.data() + starts_[slot], int(starts_[slot + 1] - starts_[slot])};
    }

    // Each corner at a vertex with a slot, in the order of the object's
    // surfaces and their corners: visit(surface, corner, slot).
    template <class Visit> void for_each_slotted_corner(Visit visit) const
    {
        const int32_t *slot = corner_slots_.data();
        for (listitem *s = object_->surfacelist; s; s = s->next) {
            Surface *surface = static_cast<Surface *>(s->data);
            for (listitem *c = surface->corners; c; c = c->next, slot++)
                if (*slot >= 0)
                    visit(surface, static_cast<svertex_t *>(c->data), size_t(*slot));
        }
    }

private:
    static size_t corner_count(const VorlObject *object)
    {
        size_t count = 0;
        for (listitem *s = object->surfacelist; s; s = s->next)
            count += static_cast<Surface *>(s->data)->corner_count;
        return count;
    }

    VorlObject *object_;
    std::vector<uint32_t> &starts_; // slot k: items_[starts_[k]] up to starts_[k + 1]
    std::vector<Surface *> &items_;
    std::vector<int32_t> &corner_slots_; // each corner's slot (-1: none), in corner order
};

// Corner normals at the vertices that have a slot.
void smooth_corners_at(VorlObject *object, const SurfacesAtVertices &at)
{
    const float cos_crease = cos_of_degrees(object->crease);
    std::unordered_map<intptr_t, Fan> fans;
    at.for_each_slotted_corner([&](Surface *surface, svertex_t *corner, size_t slot) {
        const SurfacesAround around = at.around(intptr_t(slot));
        if (around.count <= kFanSurfaces) {
            corner->normal = smoothed_corner_normal(surface, around, cos_crease);
            return;
        }
        auto found = fans.find(intptr_t(slot));
        if (found == fans.end())
            found = fans.emplace(intptr_t(slot), fan_of(around)).first;
        corner->normal = fan_corner_normal(surface, found->second, cos_crease);
    });
}

// Corner normals of the object's vertices (every one, or the dirty ones)
// from the surfaces around each; clear_dirty then clears their dirty flags.
void smooth_corners(VorlObject *object, bool dirty_only, bool clear_dirty)
{
    SurfacesAtVertices at(object, dirty_only);
    smooth_corners_at(object, at);
    at.release(clear_dirty);
}

// Crease 180: one normal per vertex, the normalised sum of the normals of
// the surfaces at its corners (one term per corner), shared by its corners.
void smooth_corners_per_vertex(VorlObject *object)
{
    // Corners at vertices outside the vertex list keep -1 and take their
    // surface's normal.
    for (listitem *s = object->surfacelist; s; s = s->next)
        for (listitem *c = static_cast<Surface *>(s->data)->corners; c; c = c->next)
            static_cast<svertex_t *>(c->data)->vertex->index = -1;
    intptr_t vertex_count = 0;
    for (listitem *v = object->vertexlist; v; v = v->next)
        static_cast<Vertex *>(v->data)->index = vertex_count++;

    std::vector<point3_t> sums(static_cast<size_t>(vertex_count), point3_t{0, 0, 0});
    for (listitem *s = object->surfacelist; s; s = s->next) {
        Surface *surface = static_cast<Surface *>(s->data);
        for (listitem *c = surface->corners; c; c = c->next) {
            intptr_t index = static_cast<svertex_t *>(c->data)->vertex->index;
            if (index >= 0)
                add(sums[static_cast<size_t>(index)], surface->normal);
        }
    }
    for (point3_t &sum : sums)
        normalize_point(&sum);
    for (listitem *s = object->surfacelist; s; s = s->next) {
        Surface *surface = static_cast<Surface *>(s->data);
        for (listitem *c = surface->corners; c; c = c->next) {
            svertex_t *corner = static_cast<svertex_t *>(c->data);
            intptr_t index = corner->vertex->index;
            corner->normal = index >= 0 ? sums[static_cast<size_t>(index)] : surface->normal;
        }
    }
}

// Dirty surfaces, then dirty corners, of one object only.
void calc_dirty_normals_of(VorlObject *object, int clear)
{
    object->calc_dirty_surface_normals(clear);
    object->calc_dirty_vertex_normals(clear);
    if (clear)
        object->normals_dirty = 0;
}

// The cached copies stand on the object's current vertices only while its
// geometry is unchanged; otherwise their weights may name freed vertices,
// and the copies are rebuilt on request anyway.
bool copies_are_current(const VorlObject *object)
{
    return !object->subdivisions_dirty && !object->geometry_changed;
}

// Re-positions the object's own copies from their weights and recalculates
// the normals that moved on the one the views show.
void refresh_own_subdivisions(VorlObject *object)
{
    for (int i = 0; i < object->subdivision_count; i++)
        vorl_position_subdivided_vertices(object->subdivisions.items[i]);
    VorlObject *shown = vorl_object_shown_subdivision(object);
    if (shown && !recalc_moved_normals_by_table(shown)) {
        shown->dirty_affected_surfaces_and_vertex();
        shown->calc_dirty_normals(1);
    }
}

void surface_normals_of(VorlObject *object)
{
    for (listitem *s = object->surfacelist; s; s = s->next)
        surface_calc_normal(static_cast<Surface *>(s->data));
}

void vertex_normals_of(VorlObject *object)
{
    if (!object->surfacelist)
        return;
    object_changed(object);
    if (object->crease == 0.0f) {
        for (listitem *s = object->surfacelist; s; s = s->next) {
            Surface *surface = static_cast<Surface *>(s->data);
            for (listitem *c = surface->corners; c; c = c->next)
                static_cast<svertex_t *>(c->data)->normal = surface->normal;
        }
    } else if (object->crease == 180.0f) {
        smooth_corners_per_vertex(object);
    } else {
        smooth_corners(object, false, true);
    }
}

// The dirty normals of the object and of the copy the views show.
void dirty_normals_with_copy(VorlObject *object, int clear)
{
    calc_dirty_normals_of(object, clear);
    if (object->is_subdivided())
        if (VorlObject *shown = vorl_object_shown_subdivision(object))
            shown->calc_dirty_normals(clear);
}

// What refresh does for one object. forced: an ancestor had all its
// normals dirty, which recalculates every normal of its subtree.
void refresh_one(VorlObject *object, bool forced)
{
    if (forced) {
        surface_normals_of(object);
        vertex_normals_of(object);
    }
    if (object->geometry_changed) {
        object->geometry_changed = 0;
        object->subdivisions_dirty = 1;
    }
    if (object->is_subdivided() && !object->subdivisions_dirty)
        refresh_own_subdivisions(object);
    if (object->normals_dirty) {
        surface_normals_of(object);
        vertex_normals_of(object);
        object->normals_dirty = 0;
    } else {
        // Each object spreads its own marks before its normals are taken.
        object->dirty_affected_surfaces_and_vertex();
        dirty_normals_with_copy(object, 1);
    }
}

} // namespace

// The walks below visit the tree through object_tree_preorder (parents
// first), never recursing: a tree of any depth costs no stack.

void VorlObject::calc_surface_normals_force()
{
    for (VorlObject *object : object_tree_preorder(this))
        surface_normals_of(object);
}

void VorlObject::calc_vertex_normals_force()
{
    for (VorlObject *object : object_tree_preorder(this))
        vertex_normals_of(object);
}

void VorlObject::calc_all_normals_force()
{
    calc_surface_normals_force();
    calc_vertex_normals_force();
}

void VorlObject::dirty_affected_surfaces_and_vertex()
{
    // The surfaces with a corner at a vertex dirty on entry are found first,
    // so that the vertices dirtied here do not spread the mark any further.
    // Each surface's corners are walked at most twice: one polygon of n
    // dirty corners costs n, not n * n.
    std::vector<Surface *> &affected =
        sized_scratch(kept_affected(), size_t(numsurface > 0 ? numsurface : 0));
    for (listitem *s = surfacelist; s; s = s->next) {
        Surface *surface = static_cast<Surface *>(s->data);
        for (listitem *c = surface->corners; c; c = c->next) {
            if (static_cast<svertex_t *>(c->data)->vertex->dirty) {
                affected.push_back(surface);
                break;
            }
        }
    }
    for (Surface *surface : affected) {
        surface->needs_recalc = 1;
        surface_set_vertices_dirty(surface, 1);
    }
}

void VorlObject::calc_dirty_surface_normals(int clear)
{
    for (listitem *s = surfacelist; s; s = s->next) {
        Surface *surface = static_cast<Surface *>(s->data);
        if (!surface->needs_recalc)
            continue;
        surface_calc_normal(surface);
        if (!clear)
            surface->needs_recalc = 1;
    }
}

void VorlObject::calc_dirty_vertex_normals(int clear)
{
    if (!surfacelist)
        return;
    object_changed(this);
    smooth_corners(this, true, clear != 0);
}

void VorlObject::calc_dirty_normals(int clear)
{
    for (VorlObject *object : object_tree_preorder(this))
        dirty_normals_with_copy(object, clear);
}

void VorlObject::recalc_affected_normals_after_vertex_moves()
{
    // Each object of the tree spreads its own marks before its normals are
    // taken: a child's moved vertex must reach the child's surfaces.
    for (VorlObject *object : object_tree_preorder(this)) {
        object->dirty_affected_surfaces_and_vertex();
        dirty_normals_with_copy(object, 1);
    }
}

void VorlObject::refresh()
{
    // An object with all its normals dirty recalculates its whole subtree,
    // as if every descendant's were dirty too: each object is visited once,
    // knowing the depth of the highest such ancestor on its path (-1 for
    // none), so that a deep tree of dirty objects stays linear.
    std::vector<int> depths;
    const std::vector<VorlObject *> tree = object_tree_preorder(this, &depths);
    int forced_from = -1;
    for (size_t i = 0; i < tree.size(); i++) {
        if (forced_from >= depths[i])
            forced_from = -1; // left that ancestor's subtree
        const bool forced = forced_from >= 0;
        if (!forced && tree[i]->normals_dirty)
            forced_from = depths[i];
        refresh_one(tree[i], forced);
    }
}

void VorlObject::refresh_subdivision()
{
    for (VorlObject *object : object_tree_preorder(this))
        if (copies_are_current(object))
            refresh_own_subdivisions(object);
}

void VorlObject::update_subdivision_vertex_positions()
{
    for (VorlObject *object : object_tree_preorder(this))
        if (copies_are_current(object))
            for (int i = 0; i < object->subdivision_count; i++)
                vorl_position_subdivided_vertices(object->subdivisions.items[i]);
}

void VorlObject::update_subdivision_marked_vertex_positions()
{
    for (VorlObject *object : object_tree_preorder(this))
        if (copies_are_current(object))
            for (int i = 0; i < object->subdivision_count; i++)
                vorl_position_subdivided_marked_vertices(object->subdivisions.items[i]);
}

struct NormalsPatch::Data {
    struct Corner {
        Surface *surface;
        svertex_t *corner;
        int around; // the surfaces at its vertex
    };
    std::vector<Surface *> surfaces;
    // The surfaces at each dirty vertex (once per corner), one run per
    // vertex in all_around; around views them without owning them.
    std::vector<Surface *> all_around;
    std::vector<SurfacesAround> around;
    std::vector<Corner> corners;
    float cos_crease = 0;
};

NormalsPatch::NormalsPatch(VorlObject *object) : data_(new Data)
{
    Data &d = *data_;
    d.cos_crease = cos_of_degrees(object->crease);
    auto each_corner = [object](auto visit) {
        for (listitem *s = object->surfacelist; s; s = s->next)
            for (listitem *c = static_cast<Surface *>(s->data)->corners; c; c = c->next)
                visit(static_cast<Surface *>(s->data), static_cast<svertex_t *>(c->data));
    };
    for (listitem *s = object->surfacelist; s; s = s->next) {
        Surface *surface = static_cast<Surface *>(s->data);
        if (surface->needs_recalc)
            d.surfaces.push_back(surface);
    }
    // Each dirty vertex's number in its index word (-1: none yet), and the
    // count of its corners.
    each_corner([](Surface *, svertex_t *corner) { corner->vertex->index = -1; });
    std::vector<int> counts;
    size_t dirty_corners = 0;
    each_corner([&](Surface *, svertex_t *corner) {
        Vertex *vertex = corner->vertex;
        if (!vertex->dirty)
            return;
        if (vertex->index < 0) {
            vertex->index = (intptr_t)counts.size();
            counts.push_back(0);
        }
        counts[(size_t)vertex->index]++;
        dirty_corners++;
    });
    std::vector<size_t> start(counts.size() + 1, 0);
    for (size_t i = 0; i < counts.size(); i++)
        start[i + 1] = start[i] + (size_t)counts[i];
    d.all_around.resize(dirty_corners);
    d.corners.reserve(dirty_corners);
    std::vector<size_t> filled(start.begin(), start.end() - 1);
    each_corner([&](Surface *surface, svertex_t *corner) {
        Vertex *vertex = corner->vertex;
        if (!vertex->dirty)
            return;
        const int n = (int)vertex->index;
        d.all_around[filled[(size_t)n]++] = surface;
        d.corners.push_back({surface, corner, n});
    });
    d.around.resize(counts.size());
    for (size_t i = 0; i < counts.size(); i++) {
        d.around[i] = {d.all_around.data() + start[i], counts[i]};
    }
    each_corner([](Surface *, svertex_t *corner) { corner->vertex->index_ptr = nullptr; });
}

NormalsPatch::~NormalsPatch()
{
    delete data_;
}

int NormalsPatch::empty() const
{
    return data_->surfaces.empty() && data_->corners.empty() ? 1 : 0;
}

void NormalsPatch::recalc()
{
    if (!data_->corners.empty())
        surface_changed(data_->corners.front().surface);
    // The marks stay, as calc_dirty_surface_normals(0) leaves them.
    for (Surface *surface : data_->surfaces) {
        surface_calc_normal(surface);
        surface->needs_recalc = 1;
    }
    std::unordered_map<int, Fan> fans;
    for (const Data::Corner &c : data_->corners) {
        const SurfacesAround &around = data_->around[c.around];
        if (around.count <= kFanSurfaces) {
            c.corner->normal = smoothed_corner_normal(c.surface, around, data_->cos_crease);
            continue;
        }
        auto found = fans.find(c.around);
        if (found == fans.end())
            found = fans.emplace(c.around, fan_of(around)).first;
        c.corner->normal = fan_corner_normal(c.surface, found->second, data_->cos_crease);
    }
}

void surface_calc_normal(Surface *surface)
{
    SurfaceNormalSum sum;
    for (listitem *c = surface->corners; c; c = c->next) {
        const Vertex *vertex = static_cast<svertex_t *>(c->data)->vertex;
        sum.add_corner(vertex->position, shown_position(vertex));
    }
    sum.store(surface);
}

void surface_set_vertices_dirty(Surface *surface, int dirty)
{
    for (listitem *c = surface->corners; c; c = c->next)
        static_cast<svertex_t *>(c->data)->vertex->dirty = dirty ? 1 : 0;
}

void vorl_object_refresh(VorlObject *object)
{
    object->refresh();
}

void object_calc_normals(VorlObject *object)
{
    object->refresh();
}

void release_normals_scratch()
{
    std::vector<uint32_t>().swap(kept_starts());
    std::vector<Surface *>().swap(kept_items());
    std::vector<int32_t>().swap(kept_corner_slots());
    std::vector<Surface *>().swap(kept_affected());
}

void object_calc_normals_force(VorlObject *object)
{
    plugin_boundary(__builtin_return_address(0), [&] {
        if (!object)
            return;
        vorl_object_dirty_all_normals(object);
        object->refresh();
    });
}

void objectlist_calc_normals(listitem *objects)
{
    for (listitem *o = objects; o; o = o->next)
        static_cast<VorlObject *>(o->data)->refresh();
}

void vorl_objectlist_refresh(listitem *objects)
{
    objectlist_calc_normals(objects);
}

void objectlist_calc_normals_force(listitem *objects)
{
    for (listitem *o = objects; o; o = o->next)
        object_calc_normals_force(static_cast<VorlObject *>(o->data));
}

void vorl_object_refresh_subdivision(VorlObject *object)
{
    object->refresh_subdivision();
}

void vorl_objectlist_refresh_subdivisions(listitem *objects)
{
    for (listitem *o = objects; o; o = o->next)
        static_cast<VorlObject *>(o->data)->refresh_subdivision();
}

void vorl_object_refresh_subdivision_material(VorlObject *object)
{
    if (!copies_are_current(object))
        return;
    for (int i = 0; i < object->subdivision_count; i++) {
        VorlObject *copy = object->subdivisions.items[i];
        object_changed(copy);
        for (listitem *s = copy->surfacelist; s; s = s->next) {
            Surface *surface = static_cast<Surface *>(s->data);
            if (!surface->proxy)
                continue;
            surface->material = surface->proxy->material;
            surface->smooth = surface->proxy->smooth;
            surface->twosided = surface->proxy->twosided;
        }
    }
}

// ---------------------------------------------------------------------------
// The objects that have something selected
// ---------------------------------------------------------------------------
