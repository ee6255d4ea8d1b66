// make_hole.cpp: make hole, an inner ring of quads in each surface with its middle left open.
#include "modelling/surface_rings.h"
#include "model/list.h"
#include "model/object_class.h"
#include "model/prefs_values.h"
#include "model/surface.h"
#include "model/vertex.h"
#include "modelling/bevel.h"
#include "shell/tcl_bridge.h"
#include "shell/undo.h"

namespace
{

// The ring of the surface; see surface_make_hole. The surface stays where it
// is. Results: false, making nothing, for a surface that is not a polygon of
// 3 or more corners enclosing some area.
bool hole_ring(VorlObject *object, Surface *surface, float f, int no_cap, EditSink &sink,
               Surface **cap_out)
{
    *cap_out = nullptr;
    if (surface->corner_count <= 2 || surface->type != SURFACE_POLYGON)
        return false;
    SurfaceShape shape;
    if (!surface_shape(surface, &shape))
        return false;
    const size_t n = shape.corners.size();
    double g[3] = {0, 0, 0};
    for (const point3_t &p : shape.points) {
        g[0] += p.x;
        g[1] += p.y;
        g[2] += p.z;
    }
    const point3_t centre = {float(g[0] / double(n)), float(g[1] / double(n)),
                             float(g[2] / double(n))};
    std::vector<Vertex *> inner(n);
    for (size_t k = 0; k < n; k++) {
        inner[k] = vertex_clone(shape.corners[k]->vertex);
        if (!inner[k]) {
            for (size_t j = 0; j < k; j++)
                vertex_free(inner[j]);
            return false;
        }
        const point3_t &p = shape.points[k];
        inner[k]->position = {centre.x + f * (p.x - centre.x), centre.y + f * (p.y - centre.y),
                              centre.z + f * (p.z - centre.z)};
    }
    for (Vertex *vertex : inner) {
        object_add_vertex_head(object, vertex);
        sink.vertex_made(object, vertex);
    }
    Surface *cap = no_cap ? nullptr : surface_like(surface);
    listitem *cap_tail = nullptr;
    // Inner texture coordinates shrink about the middle of the texture.
    auto inner_uv = [f](float t) { return 0.5f + f * (t - 0.5f); };
    for (size_t k = 0; k < n; k++) {
        const size_t next = (k + 1) % n;
        const svertex_t *a = shape.corners[k], *b = shape.corners[next];
        if (cap)
            cap_tail =
                surface_add_vertex_fast(cap, inner[next], inner_uv(b->u), inner_uv(b->v), cap_tail);
        Surface *quad = surface_like(surface);
        if (!quad)
            continue;
        listitem *at = surface_add_vertex_fast(quad, a->vertex, a->u, a->v, nullptr);
        at = surface_add_vertex_fast(quad, b->vertex, b->u, b->v, at);
        at = surface_add_vertex_fast(quad, inner[next], inner_uv(b->u), inner_uv(b->v), at);
        surface_add_vertex_fast(quad, inner[k], inner_uv(a->u), inner_uv(a->v), at);
        // A ring outside the outline would face inwards.
        if (f > 1)
            surface_reverse_normal(quad);
        object_add_surface_head(object, quad);
        sink.surface_made(object, quad);
    }
    if (cap) {
        object_add_surface_head(object, cap);
        *cap_out = cap;
    }
    return true;
}

// The exported function's lists: the inner vertices, in corner order, in
// front of the caller's list; each quad at its head.
class HoleLists : public EditSink
{
  public:
    HoleLists(listitem **vertices, listitem **surfaces) : vertices_(vertices), surfaces_(surfaces)
    {
    }
    ~HoleLists() override { list_prepend_list(vertices_, made_); }
    void vertex_made(VorlObject *, Vertex *vertex) override
    {
        if (listitem *link = list_add_item_fast(&made_, tail_, vertex))
            tail_ = link;
    }
    void surface_made(VorlObject *object, Surface *surface) override
    {
        object->geometry_changed = 1;
        list_add_item_head(surfaces_, surface);
    }
    void surface_replaced(VorlObject *, Surface *) override {}

  private:
    listitem **vertices_, **surfaces_;
    listitem *made_ = nullptr, *tail_ = nullptr;
};

} // namespace

Surface *surface_make_hole(VorlObject *obj, Surface *s, float f, int no_cap,
                           listitem **added_vertices, listitem **added_surfaces)
{
    if (!obj || !s || !added_vertices || !added_surfaces)
        return nullptr;
    Surface *cap = nullptr;
    HoleLists lists(added_vertices, added_surfaces);
    hole_ring(obj, s, f, no_cap, lists, &cap);
    return cap;
}

void UndoableMakeHole::execute()
{
    record_selection();
    SurfaceEditRun run(*this, vorl_selection_get_whole_surfaces_all());
    const float f = float(prefs.hole_percent) / 100.0f;
    if (!run.surfaces()) {
        display_message("surface make hole - no surfaces selected");
        abort();
        return;
    }
    const int count = run.count();
    display_message("making hole in %d surfaces...", count);
    if (prefs.hole_percent < 0) {
        message_dialog("the hole %% setting is less than zero - set it to a positive number");
        abort();
        return;
    }
    // A quad on each edge, out to an inner ring of as many vertices.
    if (!run.fits("make hole", {1, 0}, {1, 0})) {
        abort();
        return;
    }
    // Only a surface that got a ring leaves: a line, or a polygon without
    // area, stays as it was and is counted.
    int index = 0, skipped = 0;
    for (listitem *link = run.surfaces(); link; link = link->next) {
        auto *surface = static_cast<Surface *>(link->data);
        Surface *cap = nullptr;
        if (surface->owner && hole_ring(surface->owner, surface, f, 1, run, &cap))
            run.surface_replaced(surface->owner, surface);
        else
            skipped++;
        set_progress_bar_tick(count, ++index);
    }
    if (skipped == count) {
        set_progress_bar(0);
        display_message("make hole - no polygon with an area selected, %d surfaces skipped",
                        skipped);
        abort();
        return;
    }
    run.finish(added_surfaces);
    display_message("make hole - done");
    if (skipped)
        display_message("make hole - %d surfaces skipped (not polygons with an area)", skipped);
    display_status();
}

int selected_surfaces_make_hole()
{
    return add_undoable("make hole", new UndoableMakeHole());
}
