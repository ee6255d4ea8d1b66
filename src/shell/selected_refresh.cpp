// selected_refresh.cpp: what the selection touches refreshed (normals, subdivided copies),
// and its whole surfaces hidden or deleted.
#include "model/list.h"
#include "model/normals.h"
#include "model/notify.h"
#include "model/object_class.h"
#include "model/prefs_values.h"
#include "model/subdivision_level.h"
#include "model/surface.h"
#include "model/world.h"
#include "shell/hide_lock.h"
#include "shell/selection.h"

// ---------------------------------------------------------------------------
// Normals and subdivided copies of the objects that have something selected
// ---------------------------------------------------------------------------

void selected_objects_refresh()
{
    ListLinks objects(vorl_selection_get_part_selected_objects());
    objectlist_calc_normals(objects.head);
}

void selected_calc_normals()
{
    if (prefs.recalc_normals)
        selected_objects_refresh();
}

void selected_calc_normals_force()
{
    ListLinks objects(vorl_selection_get_part_selected_objects());
    objectlist_calc_normals_force(objects.head);
}

void selected_refresh_subdivisions()
{
    ListLinks objects(vorl_selection_get_part_selected_objects());
    vorl_objectlist_refresh_subdivisions(objects.head);
}

void selected_refresh_subdivision_material()
{
    ListLinks objects(vorl_selection_get_part_selected_objects());
    for (listitem *o = objects.head; o; o = o->next) {
        VorlObject *object = static_cast<VorlObject *>(o->data);
        if (object->is_subdivided())
            vorl_object_refresh_subdivision_material(object);
    }
}

void vorl_selected_dirty_subdivisions()
{
    ListLinks objects(vorl_selection_get_part_selected_objects());
    for (listitem *o = objects.head; o; o = o->next)
        vorl_object_dirty_subdivisions(static_cast<VorlObject *>(o->data));
}

// ---------------------------------------------------------------------------
// The surfaces the selection holds whole
// ---------------------------------------------------------------------------

void selected_surfaces_delete_with_vertices()
{
    ListLinks surfaces(find_selected_whole_surfaces());
    surfacelist_delete_with_vertices(surfaces.head);
}

void surfaces_hide_selected()
{
    ListLinks surfaces(find_selected_whole_surfaces());
    if (vorl_surfacelist_set_hidden(surfaces.head, 1) > 0) {
        // What the user hid is out of the selection, so that the next edit
        // leaves it alone.
        selection_deselect_surfacelist(surfaces.head);
        selection_deselect_hidden_corners(surfaces.head);
        redraw_and_show_status();
    }
}

void surfaces_unhide_all()
{
    if (world)
        vorl_unhide_all_surfaces(world);
    redraw_and_show_status();
}
