// texture_commands.cpp: the texture, its offset and its repeat on the selected objects (not
// undoable).
#include "modelling/modelling.h"
#include "view/view.h"

#include <cstdio>

namespace {

// Calls apply on each selected object.
template <class Apply> void for_each_selected_object(Apply &&apply)
{
    listitem *objects = vorl_selection_get_objects();
    for (listitem *link = objects; link; link = link->next)
        apply(static_cast<VorlObject *>(link->data));
    list_free(&objects);
}

// Offsets and repeats: set on each selected object; with none selected
// (the selection's object count 0) a line on standard output instead.
int set_pair_on_selected(void (*set)(VorlObject *, float, float), float x, float y)
{
    if (currentselection->num_objects == 0) {
        printf("No objects selected\n");
        return 0;
    }
    for_each_selected_object([=](VorlObject *object) { set(object, x, y); });
    return 1;
}

} // namespace

int selected_texture_set(int id)
{
    // An id no image stands behind would be drawn, and complained about,
    // every frame.
    if (id < 0 || !texture_id_to_image(id)) {
        display_message("set texture: there is no texture %d", id);
        return 0;
    }
    for_each_selected_object([id](VorlObject *object) { object_texture_set(object, id); });
    redraw_all();
    selection_changed("set texture");
    return 1;
}

int selected_texture_off()
{
    for_each_selected_object(object_texture_clear);
    redraw_all();
    selection_changed("clear texture");
    return 1;
}

int selected_set_texture_offsets(float x, float y)
{
    return set_pair_on_selected(object_set_texture_offset, x, y);
}

int selected_set_texture_repeats(float x, float y)
{
    return set_pair_on_selected(object_set_texture_repeat, x, y);
}
