// texture_commands.cpp: the texture, its offset and its repeat on the selected objects (not
// undoable), and the texture file dialog.
#include "model/bounds.h"
#include "model/finite_numbers.h"
#include "model/object.h"
#include "model/object_class.h"
#include "model/texture.h"
#include "modelling/surface_attributes.h"
#include "shell/plugin_host.h"
#include "shell/selection.h"

#include <cstdio>
#include <string>
#include <vector>

namespace {

// Asks for a texture file and loads it again if it was loaded before.
// Results: its id; -1 when cancelled or unreadable.
int load_chosen_texture()
{
    const char *chosen = file_select_texture_name("Load a texture");
    if (!chosen)
        return -1;
    const std::string path = chosen;
    return add_new_texture_reload(path.c_str(), path.c_str());
}

// Calls apply on each selected object.
// Results: how many objects it applied to.
template <class Apply> int for_each_selected_object(Apply &&apply)
{
    listitem *objects = vorl_selection_get_objects();
    int count = 0;
    for (listitem *link = objects; link; link = link->next, count++)
        apply(static_cast<VorlObject *>(link->data));
    list_free(&objects);
    return count;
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
    const int count =
        for_each_selected_object([id](VorlObject *object) { object_texture_set(object, id); });
    redraw_all();
    selection_changed("set texture");
    if (count)
        display_message("texture set on objects: %d", count);
    else
        display_message("set texture: no objects selected");
    return 1;
}

int selected_texture_off()
{
    int cleared = 0;
    const int count = for_each_selected_object([&cleared](VorlObject *object) {
        cleared += object->has_texture != 0;
        object_texture_clear(object);
    });
    redraw_all();
    selection_changed("clear texture");
    if (cleared)
        display_message("texture cleared on objects: %d", cleared);
    else if (count)
        display_message("no texture: the selected objects have no texture");
    else
        display_message("no texture: no objects selected");
    return 1;
}

int selected_set_texture_offsets(float x, float y)
{
    if (refuse_non_finite("set_texture_offsets", {x, y}))
        return 0;
    return set_pair_on_selected(object_set_texture_offset, x, y);
}

int selected_set_texture_repeats(float x, float y)
{
    if (refuse_non_finite("set_texture_repeats", {x, y}))
        return 0;
    return set_pair_on_selected(object_set_texture_repeat, x, y);
}

// ---------------------------------------------------------------------------
// The texture file dialog
// ---------------------------------------------------------------------------

const char *file_select_texture_name(const char *title)
{
    std::string suffixes_all;
    const std::vector<const char *> filters = texture_filters(suffixes_all);
    const char *chosen = vorl_get_open_texturefilename(title, filters.data());
    return chosen && *chosen ? chosen : nullptr;
}

int command_file_select_texture()
{
    int id = load_chosen_texture();
    if (id >= 0)
        selected_texture_set(id);
    return 0;
}

int command_file_select_texture_noset()
{
    load_chosen_texture();
    return 0;
}
