// spike.cpp: spike, a fan of triangles from each surface's outline to a tip above its centre.
#include "modelling/surface_rings.h"
#include "model/matrix.h"
#include "model/object_class.h"
#include "model/prefs_values.h"
#include "model/surface.h"
#include "model/vertex.h"
#include "modelling/bevel.h"
#include "shell/tcl_bridge.h"
#include "shell/undo.h"

namespace
{

// Replaces the surface by the fan. Results: false, making nothing, for a
// surface that encloses no area.
bool spike_surface(VorlObject *object, Surface *surface, float factor, EditSink &sink)
{
    SurfaceShape shape;
    if (!surface_shape(surface, &shape))
        return false;
    float mean_u = 0, mean_v = 0;
    // The tip's texture coordinates are the mean of the surface's corners, so every triangle's
    // third corner shares one u,v pair.
    vorl_surface_calc_centre_uv(surface, &mean_u, &mean_v);
    const point3_t &c = surface->centre;
    const point3_t &n = shape.normal;
    // The tip sits factor units along the outline's normal from the stored centre: centre (1,0,0),
    // normal (0,0,1) and factor 0.5 give a tip at (1,0,0.5).
    Vertex *tip = new_vertex_set(c.x + factor * n.x, c.y + factor * n.y, c.z + factor * n.z);
    if (!tip)
        return false;
    object_add_vertex_head(object, tip);
    sink.vertex_made(object, tip);
    const size_t count = shape.corners.size();
    for (size_t k = 0; k < count; k++) {
        // The modulo wraps the last corner back to the first, so a four-corner outline yields four
        // triangles: 0-1, 1-2, 2-3 and 3-0.
        const svertex_t *a = shape.corners[k], *b = shape.corners[(k + 1) % count];
        SurfaceMade made(surface_like(surface));
        Surface *triangle = made.get();
        if (!triangle)
            continue;
        // Each call returns the link it appended, so the next corner follows it and each
        // triangle's order stays a, b, tip.
        listitem *at = surface_add_vertex_fast(triangle, a->vertex, a->u, a->v, nullptr);
        at = surface_add_vertex_fast(triangle, b->vertex, b->u, b->v, at);
        surface_add_vertex_fast(triangle, tip, mean_u, mean_v, at);
        object_add_surface_head(object, triangle);
        made.release();
        sink.surface_made(object, triangle);
    }
    // The old surface is reported as replaced only after the loop has made its triangles.
    sink.surface_replaced(object, surface);
    return true;
}

} // namespace

void UndoableSpike::execute()
{
    SurfaceEditRun run(*this, vorl_selection_get_whole_surfaces_all());
    if (!run.surfaces()) {
        message_dialog("Spike: no whole surfaces selected.");
        abort();
        return;
    }
    // A triangle on each edge, around one tip.
    if (!run.fits("spike", {1, 0}, {0, 1})) {
        abort();
        return;
    }
    record_selection();
    const int count = run.count();
    display_message("spiking %d surfaces...", count);
    // The preference is read once, so every surface of the run gets the same height.
    const float factor = float(prefs.spike_factor);
    int index = 0, spiked = 0;
    for (listitem *link = run.surfaces(); link; link = link->next, index++) {
        set_progress_bar_tick(count, index);
        auto *surface = static_cast<Surface *>(link->data);
        // Surfaces with no owner, and flat ones, are passed over and not counted.
        if (surface->owner && spike_surface(surface->owner, surface, factor, run))
            spiked++;
        if (run.cancelled("spike cancelled"))
            return;
    }
    // When not one surface was spiked, the step aborts instead of finishing.
    if (!spiked) {
        display_message("no surfaces spiked");
        set_progress_bar(0);
        abort();
        return;
    }
    run.finish(added_surfaces);
    display_message("surfaces spiked: %d", spiked);
    display_status();
}

int selected_spike_surfaces()
{
    return add_undoable("spike surfaces", new UndoableSpike());
}
