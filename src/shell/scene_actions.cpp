// scene_actions.cpp: the vorl sub-commands that act on the scene as a whole.
#include "model/alloc.h"
#include "model/bounds.h"
#include "model/finite_numbers.h"
#include "model/hierarchy.h"
#include "model/normals.h"
#include "model/object.h"
#include "model/object_class.h"
#include "model/primitives.h"
#include "model/world.h"
#include "shell/command_result.h"
#include "shell/read_in_part.h"
#include "shell/scene_commands.h"
#include "shell/scene_edit.h"
#include "shell/selection.h"
#include "shell/transform.h"
#include "shell/undo.h"

#include <cstdio>
#include <cstdlib>

namespace {

const char kCredits[] =
    "Vorl - an interactive 3D polygon modeller\n\n"
    "Written by the Vorl developers,\n"
    "with thanks to everyone who sent in bug reports, models and ideas.";

} // namespace

int command_clear_all()
{
    // Records may hold objects of the world: they go before the world does.
    debugf("clearing all undos\n");
    clear_all_undos();
    debugf("clearing all redos\n");
    clear_all_redos();
    debugf("deleting world object\n");
    if (world)
        object_delete(world);
    debugf("making new world\n");
    world = new_world();
    // The light registry follows the new, empty tree.
    scan_lights();
    debugf("resetinng hide/lock\n");
    reset_hide_lock();
    debugf("clearing selection\n");
    clear_selection();
    read_in_part_clear_scene();
    // The empty scene should not hold the peak of the one before.
    release_normals_scratch();
    give_back_free_memory();
    debugf("clear_all done\n");
    // Clearing the selection said "nothing selected"; the scene is what went.
    display_message("clear all: the scene is empty");
    return 1;
}

int command_clear_selection()
{
    // Nothing to clear: no step (a push would end the redo list).
    if (!nothing_is_selected())
        add_undoable_change_selection("clear selection");
    clear_selection();
    display_status();
    redraw_all();
    return 1;
}

int command_new_cube()
{
    VorlObject *cube = create_regular_cube();
    // A step of its own: an undo after it takes the cube away, not the
    // step before it.
    if (!cube || !world || !add_undoable_world_add_object_unselected("new cube", cube)) {
        if (cube)
            object_free(cube);
        return 0;
    }
    // Out of memory from here on, the word's step is taken back, the cube
    // with it.
    command_result_append_handle(cube);
    // The cube shows at once, as a drawn one does.
    redraw_all();
    display_message("new cube added");
    return 1;
}

int command_clone_selection()
{
    bool refused = false;
    listitem *copies = clone_selected("duplicate selection", &refused);
    if (refused)
        return 0;
    const int count = list_count(copies);
    int pushed = 0;
    if (copies) {
        pushed = add_undoable_world_add_objectlist("duplicate selection", copies);
        // Copies the push left out are still ours.
        if (!pushed)
            objectlist_free(&copies);
    }
    list_free(&copies);
    redraw_all();
    // Adding the copies cleared the selection first: the status line would
    // say "nothing selected" beside the selected copies.
    if (pushed)
        display_message("duplicate selection: objects added: %d", count);
    else if (!count)
        display_message("duplicate selection: nothing selected");
    return pushed;
}

int move_selection(point3_t *offset)
{
    return selected_translate(offset);
}

int command_move(float x, float y, float z)
{
    if (!currentselection->valid) {
        display_message("move: nothing selected");
        return 0;
    }
    point3_t offset = {x, y, z};
    return move_selection(&offset);
}

int command_recalc_normals_all()
{
    if (!world)
        return 0;
    object_calc_normals_force(world);
    return 1;
}

int command_set_3d_cursor(float x, float y, float z)
{
    // New points drawn in the views take their depth from the cursor.
    if (refuse_non_finite("set_3d_cursor", {x, y, z}))
        return 0;
    cursor.x = x;
    cursor.y = y;
    cursor.z = z;
    redraw_all();
    return 1;
}

int command_execute(const char *command)
{
    printf("Vorl executing '%s'\n\n", command);
    // The command's own output must follow the line above.
    fflush(stdout);
    if (system(command) == -1) {
        perror("execute");
        return 0;
    }
    return 1;
}

int command_menu_credits()
{
    message_dialog("%s", kCredits);
    return 1;
}
