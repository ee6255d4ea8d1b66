// triangulate_command.cpp: the triangulate command: the selected polygons replaced by their
// triangles as one undoable step.
#include "model/count_bounds.h"
#include "model/list.h"
#include "model/object_class.h"
#include "model/triangulate.h"
#include "modelling/mesh_cleanup.h"
#include "modelling/modify_geometry.h"
#include "shell/selection.h"
#include "shell/tcl_bridge.h"
#include "shell/undo.h"

namespace {

// Replaces the polygons of the selection by their triangles.
class UndoableTriangulate : public UndoableModifyGeometry {
public:
    void execute() override;
};

void UndoableTriangulate::execute()
{
    record_selection();
    listitem *surfaces = vorl_selection_get_whole_surfaces_all();
    display_status();
    lines_ignored = 0;
    polys_ignored = 0;
    polys_triangulated = 0;
    if (!surfaces) {
        message_dialog("Triangulate: select one or more surfaces, if selecting vertices,\n"
                       "all vertices of a surface must be selected.");
        abort();
        return;
    }
    // A polygon of n corners becomes n - 2 triangles.
    double triangles_made = 0;
    for (listitem *link = surfaces; link; link = link->next) {
        const auto *surface = static_cast<Surface *>(link->data);
        // Counted before anything changes, so that made_from_selection_fits can refuse the whole
        // step: a 5-corner polygon adds 3, while triangles and lines add nothing.
        if (surface->corner_count > 3 && surface->type == SURFACE_POLYGON)
            triangles_made += surface->corner_count - 2;
    }
    // A refusal frees the list and aborts before any surface is touched, so nothing needs putting
    // back.
    if (!made_from_selection_fits("triangulate", triangles_made, 0)) {
        list_free(&surfaces);
        abort();
        return;
    }
    int count = list_count(surfaces);
    display_message("triangulating %d surfaces...", count);

    // Appending after the kept tail with list_add_item_fast avoids walking added_surfaces for each
    // new triangle.
    listitem *added_tail = list_end(added_surfaces);
    int position = 0;
    for (listitem *link = surfaces; link; link = link->next, position++) {
        auto *surface = static_cast<Surface *>(link->data);
        VorlObject *owner = object_of_surface(surface);
        // Surfaces of three corners or fewer, or with no owner, are left as they are and counted
        // nowhere.
        if (surface->corner_count > 3 && owner) {
            if (surface->type != SURFACE_POLYGON) {
                lines_ignored++;
            } else if (listitem *triangles = surface_tessellated_triangles(surface)) {
                polys_triangulated++;
                object_add_surfaces(owner, triangles);
                for (listitem *t = triangles; t; t = t->next)
                    added_tail = list_add_item_fast(&added_surfaces, added_tail, t->data);
                list_free(&triangles);
                // The polygon is only listed here; its owner still holds it until
                // unlink_removed_surfaces runs after the loop.
                list_add_item_head(&removed_surfaces, surface);
            } else {
                polys_ignored++;
            }
        }
        set_progress_bar_tick(count, position);
    }
    list_free(&surfaces);
    // Unlinked together: one at a time would walk an owner's list for each.
    unlink_removed_surfaces();
    set_progress_bar(0);

    // Nothing replaced: the selection stays and no step is kept.
    if (polys_triangulated > 0) {
        clear_selection();
        // The new selection is exactly the triangles added in this run, so the normals are worked
        // out for them alone.
        vorl_selection_select_by_surfaces(added_surfaces);
        selected_calc_normals();
        redraw_all();
    }
    if (lines_ignored || polys_ignored)
        message_dialog("Some surfaces were not triangulated (this is probably due to overlapping "
                       "edges - move the vertices) :\n\npolys not triangulated: %d\n"
                       "lines/polylines ignored: %d",
                       polys_ignored, lines_ignored);
    display_status();
    display_message("polygons triangulated: %d", polys_triangulated);
    // Aborted only after the messages, so a run that replaced nothing still reports its counts.
    if (polys_triangulated == 0)
        abort();
}

} // namespace

// Set by each execute, which zeroes them first; a run with no selected surfaces leaves all three
// at 0.
int lines_ignored = 0;
int polys_ignored = 0;
int polys_triangulated = 0;

int selected_surface_triangulate()
{
    return add_undoable("triangulate", new UndoableTriangulate);
}
