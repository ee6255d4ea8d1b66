// selected_refresh.cpp: what the selection touches refreshed (normals, subdivided copies),
// and its whole surfaces hidden or deleted.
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
    listitem *objects = vorl_selection_get_part_selected_objects();
    objectlist_calc_normals(objects);
    list_free(&objects);
}

void selected_calc_normals()
{
    if (prefs.recalc_normals)
        selected_objects_refresh();
}

void selected_calc_normals_force()
{
    listitem *objects = vorl_selection_get_part_selected_objects();
    objectlist_calc_normals_force(objects);
    list_free(&objects);
}

void selected_refresh_subdivisions()
{
    listitem *objects = vorl_selection_get_part_selected_objects();
    vorl_objectlist_refresh_subdivisions(objects);
    list_free(&objects);
}

void selected_refresh_subdivision_material()
{
    listitem *objects = vorl_selection_get_part_selected_objects();
    for (listitem *o = objects; o; o = o->next) {
        VorlObject *object = static_cast<VorlObject *>(o->data);
        if (object->is_subdivided())
            vorl_object_refresh_subdivision_material(object);
    }
    list_free(&objects);
}

void vorl_selected_dirty_subdivisions()
{
    listitem *objects = vorl_selection_get_part_selected_objects();
    for (listitem *o = objects; o; o = o->next)
        vorl_object_dirty_subdivisions(static_cast<VorlObject *>(o->data));
    list_free(&objects);
}

// ---------------------------------------------------------------------------
// The surfaces the selection holds whole
// ---------------------------------------------------------------------------

void selected_surfaces_delete_with_vertices()
{
    listitem *surfaces = find_selected_whole_surfaces();
    surfacelist_delete_with_vertices(surfaces);
    list_free(&surfaces);
}

void surfaces_hide_selected()
{
    listitem *surfaces = find_selected_whole_surfaces();
    if (vorl_surfacelist_set_hidden(surfaces, 1) > 0) {
        // What the user hid is out of the selection, so that the next edit
        // leaves it alone.
        selection_deselect_surfacelist(surfaces);
        selection_deselect_hidden_corners(surfaces);
        redraw_and_show_status();
    }
    list_free(&surfaces);
}

void surfaces_unhide_all()
{
    if (world)
        vorl_unhide_all_surfaces(world);
    redraw_and_show_status();
}
