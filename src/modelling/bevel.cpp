// bevel.cpp: bevel and indent, an inset copy of each surface joined to its outline by quads.
#include "modelling/surface_rings.h"
#include "modelling/bevel.h"
#include "model/items_made.h"
#include "model/list.h"
#include "model/object.h"
#include "model/object_class.h"
#include "model/prefs_values.h"
#include "model/surface.h"
#include "model/vertex.h"
#include "shell/tcl_bridge.h"
#include "shell/undo.h"

#include <cmath>
#include <cstdio>

namespace
{

point3_t scaled(const point3_t &p, float f)
{
    return {p.x * f, p.y * f, p.z * f};
}

point3_t sum(const point3_t &a, const point3_t &b)
{
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}

float distance(const point3_t &a, const point3_t &b)
{
    const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// One corner's new vertex while its place is worked out: the offset added
// to the corner's position, and whether it is settled.
struct CornerRecord {
    point3_t offset;
    point3_t at;
    bool done;
};

// Every corner that turns moves by push along the normal plus inset along
// its bisector, inwards: a convex corner (turn positive against the normal)
// along the bisector, a reflex one against it. Results: false when no
// corner turns.
bool offset_turning_corners(const SurfaceShape &shape, float inset, float push,
                            std::vector<CornerRecord> *records)
{
    const point3_t out = scaled(shape.normal, push);
    bool any = false;
    for (size_t k = 0; k < shape.points.size(); k++) {
        point3_t to_next, to_prev;
        const float turn = corner_turn(shape, k, &to_next, &to_prev);
        CornerRecord &record = (*records)[k];
        record = {{0, 0, 0}, shape.points[k], false};
        if (std::fabs(turn) <= kCornerTurn)
            continue;
        point3_t bisector = sum(to_next, to_prev);
        normalize_point(&bisector);
        record.offset = sum(out, scaled(bisector, turn > 0 ? inset : -inset));
        record.at = sum(shape.points[k], record.offset);
        record.done = true;
        any = true;
    }
    return any;
}

// Each run of corners that do not turn (points on a straight stretch) takes
// the offsets of the settled corners p before and q after it, weighted by
// the distances to their new places. The walk starts at a settled corner,
// so a run that wraps past the last corner is handled like any other.
void interpolate_runs(std::vector<CornerRecord> &records)
{
    const size_t n = records.size();
    size_t start = 0;
    while (start < n && !records[start].done)
        start++;
    if (start == n)
        return;
    for (size_t step = 1; step < n;) {
        const size_t i = (start + step) % n;
        if (records[i].done) {
            step++;
            continue;
        }
        const CornerRecord &p = records[(i + n - 1) % n];
        size_t run = 0;
        while (!records[(i + run) % n].done)
            run++;
        const CornerRecord &q = records[(i + run) % n];
        for (size_t j = 0; j < run; j++) {
            CornerRecord &r = records[(i + j) % n];
            const float t = distance(p.at, r.at), u = distance(q.at, r.at);
            r.offset = t + u != 0
                           ? scaled(sum(scaled(p.offset, u), scaled(q.offset, t)), 1 / (t + u))
                           : p.offset;
            r.at = sum(r.at, r.offset);
            r.done = true;
        }
        step += run;
    }
}

// The bevel itself; see surface_bevel. Results: the cap, or NULL when the
// surface encloses no area (nothing made) or memory ran out.
Surface *bevel_surface(VorlObject *object, Surface *surface, float inset, float push,
                       EditSink &sink)
{
    SurfaceShape shape;
    std::vector<CornerRecord> records;
    const bool has_area = surface_shape(surface, &shape);
    records.resize(shape.points.size());
    if (!has_area || !offset_turning_corners(shape, inset, push, &records)) {
        printf("Surface bevel error: need a surface with non-zero area\n");
        return nullptr;
    }
    interpolate_runs(records);

    // Whatever is not in the object yet is freed should memory run out.
    ItemsMade<Vertex, vertex_free> made;
    SurfaceMade made_cap(surface_like(surface));
    if (!made_cap.get())
        return nullptr;
    const size_t n = records.size();
    std::vector<Vertex *> ring(n);
    listitem *tail = nullptr;
    for (size_t k = 0; k < n; k++) {
        ring[k] = new_vertex_set(records[k].at.x, records[k].at.y, records[k].at.z);
        if (!ring[k])
            return nullptr;
        made.add(ring[k]);
        tail = surface_add_vertex_fast(made_cap.get(), ring[k], 0, 0, tail);
    }
    made.hand_each([object](Vertex *vertex) { object_add_vertex_head(object, vertex); });
    for (Vertex *vertex : ring)
        sink.vertex_made(object, vertex);
    object_add_surface_head(object, made_cap.get());
    Surface *cap = made_cap.release();
    sink.surface_made(object, cap);

    for (size_t k = 0; k < n; k++) {
        const size_t next = (k + 1) % n;
        SurfaceMade made_side(surface_like(surface));
        if (!made_side.get())
            continue;
        Surface *side = made_side.get();
        const svertex_t *a = shape.corners[k], *b = shape.corners[next];
        listitem *at = surface_add_vertex_fast(side, a->vertex, a->u, a->v, nullptr);
        at = surface_add_vertex_fast(side, b->vertex, b->u, b->v, at);
        at = surface_add_vertex_fast(side, ring[next], 0, 0, at);
        surface_add_vertex_fast(side, ring[k], 0, 0, at);
        object_add_surface_head(object, side);
        made_side.release();
        sink.surface_made(object, side);
    }
    sink.surface_replaced(object, surface);
    return cap;
}

// The exported function's lists, each item at the head.
class HeadLists : public EditSink
{
  public:
    HeadLists(listitem **vertices, listitem **surfaces, listitem **removed)
        : vertices_(vertices), surfaces_(surfaces), removed_(removed)
    {
    }
    void vertex_made(VorlObject *, Vertex *vertex) override
    {
        list_add_item_head(vertices_, vertex);
    }
    void surface_made(VorlObject *object, Surface *surface) override
    {
        object->geometry_changed = 1;
        list_add_item_head(surfaces_, surface);
    }
    void surface_replaced(VorlObject *object, Surface *surface) override
    {
        object_remove_surface(object, surface);
        list_add_item_head(removed_, surface);
    }

  private:
    listitem **vertices_, **surfaces_, **removed_;
};

} // namespace

Surface *surface_bevel(VorlObject *obj, Surface *s, float inset, float push,
                       listitem **added_vertices, listitem **added_surfaces,
                       listitem **removed_vertices, listitem **removed_surfaces)
{
    (void)removed_vertices;
    if (!obj || !s || !added_vertices || !added_surfaces || !removed_surfaces)
        return nullptr;
    HeadLists lists(added_vertices, added_surfaces, removed_surfaces);
    return bevel_surface(obj, s, inset, push, lists);
}

void UndoableBevel::execute()
{
    const char *const what = indent ? "indent" : "bevel";
    SurfaceEditRun run(*this, vorl_selection_get_whole_surfaces_all());
    if (!run.surfaces()) {
        display_message("surface %s: no surfaces selected", what);
        abort();
        return;
    }
    // A cap of n corners and n sides, on n new vertices.
    if (!run.fits(indent ? "surface indent" : "surface bevel", {1, 1}, {1, 0})) {
        abort();
        return;
    }
    record_selection();
    const int count = run.count();
    display_message(indent ? "indenting %d surfaces..." : "bevelling %d surfaces...", count);
    const float inset = float(indent ? prefs.indent_distance : prefs.bevel_indent);
    const float push = indent ? 0.0f : float(prefs.bevel_out);

    ListLinks caps(nullptr);
    int done = 0;
    for (listitem *link = run.surfaces(); link; link = link->next) {
        auto *surface = static_cast<Surface *>(link->data);
        if (surface->owner)
            if (Surface *cap = bevel_surface(surface->owner, surface, inset, push, run))
                list_add_item_head(&caps.head, cap);
        if (run.cancelled("operation cancelled."))
            return;
        set_progress_bar_tick(count, ++done);
    }
    if (!caps.head) {
        // Every surface was flat or degenerate: nothing changed.
        set_progress_bar(0);
        abort();
        return;
    }
    run.finish(caps.head);
    display_message(indent ? "surfaces indented: %d" : "surfaces beveled: %d",
                    list_count(caps.head));
    display_status();
}

int selected_surfaces_bevel()
{
    return add_undoable("bevel", new UndoableBevel(0));
}

int selected_surfaces_indent()
{
    return add_undoable("indent", new UndoableBevel(1));
}
