// surface_area.cpp: the total area of the selected surfaces, in a message box.
#include "model/surface.h"
#include "modelling/mesh_edits.h"

int selected_calc_area()
{
    listitem *surfaces = vorl_selection_get_whole_surfaces_all();
    if (!surfaces) {
        message_dialog("calculate area: no whole surfaces selected");
        return 0;
    }
    int count = 0;
    float total = 0.0f;
    for (listitem *link = surfaces; link; link = link->next, count++)
        total += vorl_surface_calculate_area(static_cast<Surface *>(link->data));
    list_free(&surfaces);
    message_dialog("Surfaces: %d\n\nTotal polygon area = %f", count, double(total));
    return 1;
}
