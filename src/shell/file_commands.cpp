// file_commands.cpp: the sub-commands that load and save native files.
#include "shell/file_commands.h"

#include "model/native_file.h"
#include "model/object.h"
#include "model/object_class.h"
#include "model/unwritten_objects.h"
#include "model/world.h"
#include "shell/file_registry.h"
#include "shell/read_in_part.h"
#include "shell/scene_edit.h"
#include "shell/selection.h"

int command_save_vorl(const char *path)
{
    if (!save_path_given(path))
        return 0;
    display_message("Saving Vorl file...");
    if (!write_vorl(path))
        return 0;
    // The scene is now whole in a file.
    read_in_part_clear_scene();
    return 1;
}

int command_load_vorl(const char *path)
{
    display_message("Loading Vorl file...");
    // A load selects what it adds, and its undo gives back the selection
    // before it; a failed load leaves nothing selected.
    if (vorl_world_import_file(path))
        return 1;
    clear_selection();
    return 0;
}

VorlObject *command_load_vorl_object(const char *path)
{
    clear_selection();
    display_message("Loading Vorl file...");
    return vorl_import_file(path);
}

int command_save_selection_vorl(const char *path)
{
    if (!save_path_given(path))
        return 0;
    display_message("Saving Vorl file...");
    // A selected preview is no part of the model: the copies would not
    // carry its mark.
    listitem *copies = nullptr;
    {
        UnwrittenSetAside previews(world);
        copies = clone_selected();
    }
    // A world of its own holds the copies while they are written; it never
    // joins the scene, and the current file stays as it is.
    VorlObject *holder = vorl_new_world();
    if (!holder) {
        objectlist_free(&copies);
        return 0;
    }
    object_add_children(holder, copies);
    int written = write_vorl_object(path, holder);
    object_free(holder);
    list_free(&copies);
    return written;
}
