// extrude.cpp: extrusion of whole surfaces along a vector or their normals, and the
// edge, cap and link builders of the same family.
#include "modelling/extrude.h"

#include "model/notify.h"
#include "model/bounds.h"
#include "model/count_bounds.h"
#include "model/finite_numbers.h"
#include "model/list.h"
#include "model/normals.h"
#include "model/object.h"
#include "model/object_class.h"
#include "model/prefs_values.h"
#include "model/surface.h"
#include "model/vertex.h"
#include "model/vorl_array.h"
#include "model/world.h"
#include "modelling/modify_geometry.h"
#include "shell/selection.h"
#include "shell/undo.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace {

inline svertex_t *corner_at(listitem *link)
{
    return static_cast<svertex_t *>(link->data);
}

inline Surface *surface_at(listitem *link)
{
    return static_cast<Surface *>(link->data);
}

inline Vertex *vertex_at(listitem *link)
{
    return static_cast<Vertex *>(link->data);
}

point3_t plus(const point3_t &a, const point3_t &b)
{
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}

// The offset of ring k of n: the vector itself for the last ring, so that
// the far end lies exactly where asked, else k times a section's share.
point3_t ring_offset(const point3_t &vector, int k, int n)
{
    if (k == n)
        return vector;
    const float step = float(k);
    return {step * (vector.x / float(n)), step * (vector.y / float(n)),
            step * (vector.z / float(n))};
}

// Calls visit(from, to) for each edge of the surface in corner order: each
// corner to the next, then the last to the first unless the surface is an
// open line. A surface of fewer than two corners has no edge.
template <class Visit> void for_each_edge(Surface *surface, Visit &&visit)
{
    listitem *first = surface->corners;
    if (!first || !first->next)
        return;
    listitem *link = first;
    for (; link->next; link = link->next)
        visit(corner_at(link), corner_at(link->next));
    if (surface->type != SURFACE_LINE)
        visit(corner_at(link), corner_at(first));
}

// Appends to a list behind a remembered tail, so that a run of appends walks
// the list once.
class ListAppender {
public:
    explicit ListAppender(listitem **list) : list_(list) {}
    void add(void *item)
    {
        if (listitem *link = list_add_item_fast(list_, tail_, item))
            tail_ = link;
    }

private:
    listitem **list_;
    listitem *tail_ = nullptr;
};

// The vertices made for one extrusion, in the objects they go to: wall
// vertices are prepended to their object, cap vertices appended (the order
// object_add_new_vertex_reuse and surface_clone_translate keep), and every
// one is appended to the made list.
class MadeVertices {
public:
    explicit MadeVertices(listitem **made) : made_(made) {}

    Vertex *prepend(VorlObject *object, const point3_t &at)
    {
        Vertex *vertex = new_vertex_set(at.x, at.y, at.z);
        if (!vertex)
            return nullptr;
        object_add_vertex_head(object, vertex);
        made_.add(vertex);
        return vertex;
    }
    Vertex *append(VorlObject *object, Vertex *source, const point3_t &at)
    {
        Vertex *vertex = vertex_clone(source);
        if (!vertex)
            return nullptr;
        vertex->position = at;
        listitem *&tail = tails_[object];
        if (listitem *link = vorl_object_add_vertex_fast(object, vertex, tail))
            tail = link;
        made_.add(vertex);
        return vertex;
    }

private:
    ListAppender made_;
    std::unordered_map<VorlObject *, listitem *> tails_;
};

// Ring vertices of the extrusion along a vector: a vertex lying exactly at
// the moved point is reused, whoever it belongs to in the object.
class ReusedRings {
public:
    ReusedRings(const point3_t &vector, listitem **made) : vector_(vector), made_(made) {}

    Vertex *wall_vertex(VorlObject *object, Vertex *source, int, const point3_t &offset)
    {
        const point3_t at = plus(source->position, offset);
        VertexAtPoint &index = index_of(object);
        if (Vertex *existing = index.find(at))
            return existing;
        Vertex *vertex = made_.prepend(object, at);
        if (vertex)
            index.add(vertex);
        return vertex;
    }
    Vertex *cap_vertex(VorlObject *object, Vertex *source)
    {
        const point3_t at = plus(source->position, vector_);
        VertexAtPoint &index = index_of(object);
        if (Vertex *existing = index.find(at))
            return existing;
        Vertex *vertex = made_.append(object, source, at);
        if (vertex)
            index.add(vertex);
        return vertex;
    }

private:
    VertexAtPoint &index_of(VorlObject *object)
    {
        std::unique_ptr<VertexAtPoint> &index = indexes_[object];
        if (!index)
            index = std::make_unique<VertexAtPoint>(object);
        return *index;
    }

    point3_t vector_;
    MadeVertices made_;
    std::unordered_map<VorlObject *, std::unique_ptr<VertexAtPoint>> indexes_;
};

// Ring vertices of the extrusion along the normals: ring k of a source
// vertex is a vertex of its own, never one that happens to lie there, so no
// unrelated vertex is caught and moved. They are made at the source's point
// and put in place once the far ends' normals are known.
class FreshRings {
public:
    FreshRings(int sections, listitem **made) : sections_(sections), made_(made) {}

    Vertex *wall_vertex(VorlObject *object, Vertex *source, int k, const point3_t &)
    {
        Vertex *&vertex = ring_of(source)[size_t(k - 1)];
        if (!vertex)
            vertex = made_.prepend(object, source->position);
        return vertex;
    }
    Vertex *cap_vertex(VorlObject *object, Vertex *source)
    {
        Vertex *&vertex = ring_of(source)[size_t(sections_ - 1)];
        if (!vertex)
            vertex = made_.append(object, source, source->position);
        return vertex;
    }

    // Moves ring k of every source vertex to k / sections of distance along
    // the unit sum of the stored normals of the surfaces at its far vertex
    // (walls and caps carry their source's normal), a zero sum counting as
    // (1, 0, 0).
    void place(float distance, listitem *walls, listitem *caps)
    {
        std::unordered_map<Vertex *, size_t> far_slot;
        far_slot.reserve(sources_.size());
        for (size_t slot = 0; slot < sources_.size(); slot++)
            if (Vertex *far = far_of(slot))
                far_slot.emplace(far, slot);
        std::vector<point3_t> sums(sources_.size(), point3_t{0, 0, 0});
        for (listitem *surfaces : {walls, caps})
            for (listitem *link = surfaces; link; link = link->next) {
                Surface *surface = surface_at(link);
                for (listitem *c = surface->corners; c; c = c->next) {
                    auto found = far_slot.find(corner_at(c)->vertex);
                    if (found == far_slot.end())
                        continue;
                    point3_t &sum = sums[found->second];
                    sum = plus(sum, surface->normal);
                }
            }
        for (size_t slot = 0; slot < sources_.size(); slot++) {
            point3_t normal = sums[slot];
            normalize_point(&normal);
            const point3_t far_offset = {distance * normal.x, distance * normal.y,
                                         distance * normal.z};
            for (int k = 1; k <= sections_; k++) {
                Vertex *vertex = rings_[slot * size_t(sections_) + size_t(k - 1)];
                if (!vertex)
                    continue;
                point3_t at = plus(sources_[slot]->position, ring_offset(far_offset, k, sections_));
                vertex_set_point(vertex, &at);
            }
        }
    }

private:
    Vertex **ring_of(Vertex *source)
    {
        auto found = slot_.emplace(source, sources_.size());
        if (found.second) {
            sources_.push_back(source);
            rings_.resize(rings_.size() + size_t(sections_), nullptr);
        }
        return &rings_[found.first->second * size_t(sections_)];
    }
    Vertex *far_of(size_t slot) const
    {
        return rings_[slot * size_t(sections_) + size_t(sections_ - 1)];
    }

    int sections_;
    MadeVertices made_;
    std::unordered_map<Vertex *, size_t> slot_;
    std::vector<Vertex *> sources_;
    std::vector<Vertex *> rings_; // sections_ per source, ring k at k - 1
};

// A wall over the four vertices with the source's properties, as a polygon.
Surface *make_wall(Surface *source, Vertex *a0, Vertex *b0, Vertex *b1, Vertex *a1, int flip)
{
    SurfaceMade made(new_surface());
    Surface *wall = made.get();
    if (!wall)
        return nullptr;
    surface_copy_properties(source, wall);
    wall->type = SURFACE_POLYGON;
    Vertex *const straight[4] = {a0, b0, b1, a1};
    Vertex *const flipped[4] = {a0, a1, b1, b0};
    Vertex *const *order = flip ? flipped : straight;
    listitem *tail = nullptr;
    for (int i = 0; i < 4; i++)
        tail = surface_add_vertex_fast(wall, order[i], 0, 0, tail);
    return made.release();
}

// Sweeps the edge A0 -> B0 of the source in the object; each wall is
// prepended to the object and handed to made(wall). Results: sections.
template <class Rings, class Made>
int sweep_edge(VorlObject *object, Surface *source, Vertex *a0, Vertex *b0, const point3_t &vector,
               int sections, int flip, Rings &rings, Made &&made)
{
    if (sections <= 0)
        return 0;
    Vertex *a_before = a0, *b_before = b0;
    for (int k = 1; k <= sections; k++) {
        const point3_t offset = ring_offset(vector, k, sections);
        Vertex *a = rings.wall_vertex(object, a0, k, offset);
        Vertex *b = rings.wall_vertex(object, b0, k, offset);
        SurfaceMade wall(make_wall(source, a_before, b_before, b, a, flip));
        if (wall.get()) {
            object_add_surface_head(object, wall.get());
            made(wall.release());
        }
        a_before = a;
        b_before = b;
    }
    return sections;
}

// A copy of the surface at the rings' cap vertices (reversed with flip),
// with its corners' texture coordinates and normals; not in any object.
template <class Rings> Surface *make_cap(Surface *source, int flip, Rings &rings)
{
    SurfaceMade made(new_surface());
    Surface *cap = made.get();
    if (!cap)
        return nullptr;
    VorlObject *object = source->owner;
    listitem *tail = nullptr;
    for (listitem *link = source->corners; link; link = link->next) {
        const svertex_t *from = corner_at(link);
        Vertex *vertex = rings.cap_vertex(object, from->vertex);
        svertex_t *corner = nullptr;
        if (flip) {
            corner = surface_add_vertex_head(cap, vertex, from->u, from->v);
        } else if ((tail = surface_add_vertex_fast(cap, vertex, from->u, from->v, tail))) {
            corner = corner_at(tail);
        }
        if (corner)
            corner->normal = from->normal;
    }
    surface_copy_properties(source, cap);
    return made.release();
}

// For each surface in order, its cap prepended to its object and to *caps.
template <class Rings> void make_caps(listitem *surfaces, int flip, Rings &rings, listitem **caps)
{
    for (listitem *link = surfaces; link; link = link->next) {
        Surface *source = surface_at(link);
        if (!source->owner)
            continue;
        SurfaceMade cap(make_cap(source, flip, rings));
        if (cap.get()) {
            object_add_surface_head(source->owner, cap.get());
            list_add_item_head(caps, cap.release());
        }
    }
}

// The surfaces of a patch around each of their vertices, to tell an inner
// edge (another surface of the patch has corners at both its ends) from a
// boundary edge without comparing every pair of surfaces.
class Patch {
public:
    explicit Patch(listitem *surfaces)
    {
        // Each (vertex, surface) once per corner; a surface that repeats a
        // vertex is listed twice there, which no lookup minds.
        std::vector<std::pair<uint32_t, Surface *>> pairs;
        for (listitem *link = surfaces; link; link = link->next)
            for (listitem *c = surface_at(link)->corners; c; c = c->next) {
                auto found = id_.emplace(corner_at(c)->vertex, uint32_t(id_.size()));
                pairs.emplace_back(found.first->second, surface_at(link));
            }
        start_.assign(id_.size() + 1, 0);
        for (const auto &pair : pairs)
            start_[pair.first + 1]++;
        for (size_t i = 1; i < start_.size(); i++)
            start_[i] += start_[i - 1];
        around_.resize(pairs.size());
        std::vector<size_t> next(start_.begin(), start_.end() - 1);
        for (const auto &pair : pairs)
            around_[next[pair.first]++] = pair.second;
        // Sorted, so that a surface is looked up in a busy vertex's list by
        // bisection (a fan's centre can carry thousands).
        for (size_t i = 0; i + 1 < start_.size(); i++)
            std::sort(around_.begin() + long(start_[i]), around_.begin() + long(start_[i + 1]),
                      std::less<Surface *>());
    }

    bool edge_is_inner(Surface *surface, Vertex *a, Vertex *b) const
    {
        auto span_a = span_of(a), span_b = span_of(b);
        if (span_a.second - span_a.first > span_b.second - span_b.first)
            std::swap(span_a, span_b);
        for (auto at = span_a.first; at != span_a.second; ++at)
            if (*at != surface &&
                std::binary_search(span_b.first, span_b.second, *at, std::less<Surface *>()))
                return true;
        return false;
    }

    // Calls sweep(surface, a, b) for each boundary edge of each surface, in
    // list and corner order. Results: the number of boundary edges.
    template <class Sweep> int for_each_boundary_edge(listitem *surfaces, Sweep &&sweep) const
    {
        int count = 0;
        for (listitem *link = surfaces; link; link = link->next) {
            Surface *surface = surface_at(link);
            if (!surface->owner)
                continue;
            for_each_edge(surface, [&](svertex_t *from, svertex_t *to) {
                if (edge_is_inner(surface, from->vertex, to->vertex))
                    return;
                count++;
                sweep(surface, from, to);
            });
        }
        return count;
    }

private:
    using Span =
        std::pair<std::vector<Surface *>::const_iterator, std::vector<Surface *>::const_iterator>;
    Span span_of(Vertex *vertex) const
    {
        auto found = id_.find(vertex);
        if (found == id_.end())
            return {around_.end(), around_.end()};
        return {around_.begin() + long(start_[found->second]),
                around_.begin() + long(start_[found->second + 1])};
    }

    std::unordered_map<Vertex *, uint32_t> id_;
    std::vector<size_t> start_;
    std::vector<Surface *> around_;
};

// Whether the selection holds a whole surface with an edge on its boundary,
// that is whether an extrusion of it would build anything.
bool selection_would_extrude()
{
    listitem *surfaces = vorl_selection_get_whole_surfaces_all();
    bool found = false;
    if (surfaces) {
        Patch patch(surfaces);
        // Stopping at the first edge found would save little: the patch is
        // built over every surface anyway.
        found =
            patch.for_each_boundary_edge(surfaces, [](Surface *, svertex_t *, svertex_t *) {}) > 0;
    }
    list_free(&surfaces);
    return found;
}

// The selected surfaces leave their objects, and with them every vertex
// that only they used (counted over all surfaces of the touched
// objects, walls and caps included, so the boundary stays).
void take_out_originals(UndoableModifyGeometry &record, listitem *surfaces,
                        const std::vector<VorlObject *> &objects)
{
    std::unordered_map<Vertex *, int> uses;
    for (VorlObject *object : objects) {
        uses.reserve(uses.size() + size_t(std::max(object->numvert, 0)));
        for (listitem *link = object->surfacelist; link; link = link->next)
            for (listitem *c = surface_at(link)->corners; c; c = c->next)
                uses[corner_at(c)->vertex]++;
    }
    ListAppender removed_surfaces(&record.removed_surfaces);
    ListAppender removed_vertices(&record.removed_vertices);
    for (listitem *link = surfaces; link; link = link->next) {
        Surface *surface = surface_at(link);
        if (!surface->owner)
            continue;
        removed_surfaces.add(surface);
        for (listitem *c = surface->corners; c; c = c->next) {
            int &count = uses[corner_at(c)->vertex];
            if (count == 1)
                removed_vertices.add(corner_at(c)->vertex);
            if (count > 0)
                count--;
        }
    }
    // Together: one at a time would walk an object's list for each.
    record.unlink_removed_surfaces();
    record.unlink_removed_vertices();
}

// The steps both extrusions share; place_rings runs after the originals
// are gone and before the normals are updated.
template <class Rings, class PlaceRings>
void run_extrusion(UndoableModifyGeometry &record, const point3_t &vector, int sections,
                   Rings &rings, PlaceRings &&place_rings)
{
    listitem *surfaces = vorl_selection_get_whole_surfaces_all();
    if (!surfaces) {
        message_dialog("Extrude: no WHOLE surfaces selected.");
        find_bounding_box();
        redraw_all();
        record.abort();
        return;
    }
    record.record_selection();

    std::vector<VorlObject *> objects;
    std::unordered_set<VorlObject *> seen;
    for (listitem *link = surfaces; link; link = link->next) {
        VorlObject *owner = surface_at(link)->owner;
        if (owner && seen.insert(owner).second)
            objects.push_back(owner);
    }

    // Each boundary edge gets a wall and a new vertex per section: counted
    // first, so that a selection and a section count that multiply past
    // what one step makes are refused before any wall is made.
    const Patch patch(surfaces);
    const double edges =
        patch.for_each_boundary_edge(surfaces, [](Surface *, svertex_t *, svertex_t *) {});
    // and a cap copies each surface.
    // One section grows with the selection alone: the section count is not
    // what to lower then.
    const double surfaces_made = edges * sections + list_count(surfaces);
    if (!(sections > 1 ? made_counts_fit("extrude", surfaces_made, edges * sections)
                       : made_from_selection_fits("extrude", surfaces_made, edges * sections))) {
        list_free(&surfaces);
        record.abort();
        return;
    }

    const int flip = prefs.extrude_flip_cap;
    ListAppender walls(&record.added_surfaces);
    const int swept = patch.for_each_boundary_edge(
        surfaces, [&](Surface *source, svertex_t *a, svertex_t *b) {
            sweep_edge(source->owner, source, a->vertex, b->vertex, vector, sections, flip, rings,
                       [&](Surface *wall) { walls.add(wall); });
        });
    if (swept == 0) {
        message_dialog("Extrude failed: There are no external surface edges.");
        find_bounding_box();
        redraw_all();
        list_free(&surfaces);
        record.abort();
        return;
    }

    listitem *caps = nullptr;
    if (prefs.extrude_cap_end)
        make_caps(surfaces, flip, rings, &caps);
    if (prefs.extrude_delete_original)
        take_out_originals(record, surfaces, objects);
    place_rings(record.added_surfaces, caps);

    listitem *object_list = nullptr;
    for (auto object = objects.rbegin(); object != objects.rend(); ++object)
        list_add_item_head(&object_list, *object);
    objectlist_calc_normals(object_list);
    list_free(&object_list);

    // The push went through push_extrusion, which left group and object
    // mode first: the caps can be selected as surfaces.
    clear_selection();
    if (caps)
        vorl_selection_select_by_surfaces(caps);
    find_bounding_box();
    list_append_list(&record.added_surfaces, caps);
    list_free(&surfaces);
    redraw_all();

    display_message("extrude done.");
    display_status();
}

class UndoableExtrude : public UndoableModifyGeometry {
public:
    UndoableExtrude(const point3_t &vector, int sections) : vector_(vector), sections_(sections) {}
    void execute() override
    {
        ReusedRings rings(vector_, &added_vertices);
        run_extrusion(*this, vector_, sections_, rings, [](listitem *, listitem *) {});
    }

private:
    point3_t vector_;
    int sections_;
};

class UndoableExtrudeNormal : public UndoableModifyGeometry {
public:
    UndoableExtrudeNormal(float distance, int sections) : distance_(distance), sections_(sections)
    {
    }
    void execute() override
    {
        FreshRings rings(sections_, &added_vertices);
        run_extrusion(
            *this, point3_t{0, 0, 0}, sections_, rings,
            [&](listitem *walls, listitem *caps) { rings.place(distance_, walls, caps); });
    }

private:
    float distance_;
    int sections_;
};

// Sections below 1 are refused: no wall would join the caps to the object;
// so are more than kMostMultiplyingCount, before any ring is made. Results:
// true after the status message when refused.
bool refuse_sections(double sections)
{
    // A NaN compares false and is refused too.
    if (!(sections >= 1)) {
        display_message("extrude: the number of sections must be 1 or more");
        return true;
    }
    if (sections >= kMostMultiplyingCount + 1) {
        display_message("extrude: the number of sections must be %d or fewer",
                        kMostMultiplyingCount);
        return true;
    }
    return false;
}

// Pushes the record under "extrude"; when it aborted, the status line gives
// the cause its box told, or "extrude cancelled".
// When it will build something from
// group or object mode, the switch to surface mode (in which the caps are
// selected) is pushed first as a step of its own: a push from inside the
// record's execute would be refused by the busy undo stack; undo takes both
// back at once.
int push_extrusion(Undoable *record)
{
    // One step with the change of mode, also for the extrude drag.
    UndoStepScope step;
    if (!undo_stack_busy() && (selectmode == kSelectGroup || selectmode == kSelectObject) &&
        selection_would_extrude())
        set_new_select_mode(kSelectSurface);
    // A record that refused must not leave "extruding..." in the status
    // line: the line gives the cause its box told, "cancelled" only when
    // the user broke it off.
    const long said = messages_said_count();
    const int pushed = add_undoable("extrude", record);
    if (!pushed)
        display_refusal_or(said, "extrude cancelled");
    return pushed;
}

} // namespace

int selected_extrude_dist(float x, float y, float z, int sections)
{
    if (refuse_non_finite("extrude_dist", {x, y, z}))
        return 0;
    if (refuse_sections(sections))
        return 0;
    display_message("extruding...");
    return push_extrusion(new UndoableExtrude({x, y, z}, sections));
}

int selected_extrude_normal_dist(float distance, float sections)
{
    if (refuse_sections(sections))
        return 0;
    if (refuse_non_finite("extrude_normal_dist", {distance, sections}))
        return 0;
    point3_t direction;
    if (!vorl_selection_get_direction(&direction)) {
        display_message("extrude along normals: no whole surfaces selected");
        return 0;
    }
    // Truncated toward zero.
    const int count = int(sections);
    display_message("extruding...");
    return push_extrusion(new UndoableExtrudeNormal(distance, count));
}

int extrude_selected(point3_t *start, point3_t *end, int sections)
{
    if (!start || !end)
        return 0;
    if (refuse_sections(sections))
        return 0;
    display_message("extruding...");
    const point3_t vector = {end->x - start->x, end->y - start->y, end->z - start->z};
    return push_extrusion(new UndoableExtrude(vector, sections));
}

int extrude_surface_edge(VorlObject *object, Surface *source, svertex_t *a, svertex_t *b,
                         point3_t *vector, int sections, int flip, listitem **surfaces_out,
                         listitem **vertices_out)
{
    if (!object || !source || !a || !b || !vector || !surfaces_out || !vertices_out)
        return 0;
    EdgeSweeper sweeper(*vector, surfaces_out, vertices_out);
    return sweeper.sweep(object, source, a, b, sections, flip);
}

struct EdgeSweeper::Rings : ReusedRings {
    using ReusedRings::ReusedRings;
};

EdgeSweeper::EdgeSweeper(const point3_t &vector, listitem **surfaces_out,
                         listitem **vertices_out)
    : rings_(new Rings(vector, vertices_out)), vector_(vector), surfaces_out_(surfaces_out)
{
}

EdgeSweeper::~EdgeSweeper()
{
    delete rings_;
}

int EdgeSweeper::sweep(VorlObject *object, Surface *source, svertex_t *a, svertex_t *b,
                       int sections, int flip)
{
    if (!object || !source || !a || !b)
        return 0;
    return sweep_edge(object, source, a->vertex, b->vertex, vector_, sections, flip, *rings_,
                      [&](Surface *wall) { list_add_item_head(surfaces_out_, wall); });
}

listitem *extrude_cap_end(listitem *surfaces, point3_t *vector, int flip, listitem **vertices_out)
{
    if (!vector || !vertices_out)
        return nullptr;
    ReusedRings rings(*vector, vertices_out);
    listitem *caps = nullptr;
    make_caps(surfaces, flip, rings, &caps);
    return caps;
}

namespace {

// Each vertex of the list at its first position.
std::unordered_map<Vertex *, size_t> positions_of(listitem *vertices)
{
    std::unordered_map<Vertex *, size_t> positions;
    size_t position = 0;
    for (listitem *link = vertices; link; link = link->next)
        positions.emplace(vertex_at(link), position++);
    return positions;
}

std::vector<Vertex *> vector_of(listitem *vertices)
{
    std::vector<Vertex *> items;
    for (listitem *link = vertices; link; link = link->next)
        items.push_back(vertex_at(link));
    return items;
}

// The vertex of the new list at the old one's position; NULL when there is
// none.
class VertexMapping {
public:
    VertexMapping(listitem *old_vertices, listitem *new_vertices)
        : positions_(positions_of(old_vertices)), targets_(vector_of(new_vertices))
    {
    }
    Vertex *operator()(Vertex *old_vertex) const
    {
        auto found = positions_.find(old_vertex);
        return found != positions_.end() && found->second < targets_.size()
                   ? targets_[found->second]
                   : nullptr;
    }

private:
    std::unordered_map<Vertex *, size_t> positions_;
    std::vector<Vertex *> targets_;
};

bool same_position(const Vertex *a, const Vertex *b)
{
    return a->position.x == b->position.x && a->position.y == b->position.y &&
           a->position.z == b->position.z;
}

} // namespace

listitem *copy_surfacelist(listitem *surfaces, listitem *old_vertices, listitem *new_vertices)
{
    const VertexMapping mapped(old_vertices, new_vertices);
    listitem *copies = nullptr;
    try {
        for (listitem *link = surfaces; link; link = link->next) {
            Surface *source = surface_at(link);
            SurfaceMade copy(new_surface());
            if (!copy.get())
                continue;
            surface_copy_properties(source, copy.get());
            listitem *tail = nullptr;
            for (listitem *c = source->corners; c; c = c->next)
                if (Vertex *vertex = mapped(corner_at(c)->vertex))
                    tail = surface_add_vertex_fast(copy.get(), vertex, 0, 0, tail);
            list_add_item_head(&copies, copy.get());
            copy.release();
        }
    } catch (...) {
        vorl_surfacelist_free(&copies);
        throw;
    }
    return copies;
}

listitem *create_link_surfaces(listitem *surfaces, listitem *old_vertices, listitem *new_vertices)
{
    const VertexMapping mapped(old_vertices, new_vertices);
    listitem *links = nullptr;
    for (listitem *link = surfaces; link; link = link->next) {
        Surface *source = surface_at(link);
        for_each_edge(source, [&](svertex_t *from, svertex_t *to) {
            Vertex *v1 = from->vertex, *v2 = to->vertex;
            Vertex *n1 = mapped(v1), *n2 = mapped(v2);
            if (!n1 || !n2)
                return;
            Surface *joint = new_surface();
            if (!joint)
                return;
            joint->material = source->material;
            listitem *tail = surface_add_vertex_fast(joint, v2, 0, 0, nullptr);
            if (!same_position(n2, v2))
                tail = surface_add_vertex_fast(joint, n2, 0, 0, tail);
            tail = surface_add_vertex_fast(joint, n1, 0, 0, tail);
            if (!same_position(v1, n1))
                surface_add_vertex_fast(joint, v1, 0, 0, tail);
            list_add_item_head(&links, joint);
        });
    }
    return links;
}

listitem *copy_pointlist(listitem *vertices, point3_t *offset)
{
    const point3_t by = offset ? *offset : point3_t{0, 0, 0};
    listitem *copies = nullptr;
    ListAppender append(&copies);
    for (listitem *link = vertices; link; link = link->next) {
        const Vertex *source = vertex_at(link);
        Vertex *copy = new_vertex();
        if (!copy)
            continue;
        // The weights get storage of their own (VertexRare's copy).
        *copy = *source;
        copy->position = {source->position.x - by.x, source->position.y - by.y,
                          source->position.z - by.z};
        append.add(copy);
    }
    return copies;
}

int vertices_owned_by_same_object(listitem *vertices)
{
    if (!vertices)
        return 1;
    const VorlObject *owner = vertex_at(vertices)->owner;
    for (listitem *link = vertices->next; link; link = link->next)
        if (vertex_at(link)->owner != owner)
            return 0;
    return 1;
}

int surface_points_are_linked(Surface *surface, Vertex *a, Vertex *b)
{
    if (!surface)
        return 0;
    bool linked = false;
    for_each_edge(surface, [&](svertex_t *from, svertex_t *to) {
        if ((from->vertex == a && to->vertex == b) || (from->vertex == b && to->vertex == a))
            linked = true;
    });
    return linked;
}

int points_are_joined(Vertex *a, Vertex *b)
{
    if (!world)
        return 0;
    for (listitem *link = world->surfacelist; link; link = link->next)
        if (surface_points_are_linked(surface_at(link), a, b))
            return 1;
    return 0;
}
