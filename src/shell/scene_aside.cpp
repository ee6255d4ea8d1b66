// scene_aside.cpp: the scene set aside while another takes its place.
#include "shell/scene_aside.h"

#include "model/alloc.h"
#include "model/normals.h"
#include "model/notify.h"
#include "model/object.h"
#include "model/object_table.h"
#include "model/selection_marks.h"
#include "model/world.h"
#include "shell/read_in_part.h"
#include "shell/selection.h"
#include "shell/tcl_bridge.h"

#include <cstdio>
#include <initializer_list>
#include <new>

SceneAside::SceneAside()
{
    // What needs memory comes first, while nothing has changed.
    selection = vorl_selection_get_snapshot();
    if (!selection)
        throw std::bad_alloc();
    VorlObject *fresh = nullptr;
    try {
        fresh = new_world();
    } catch (...) {
        vorl_selection_free(selection);
        throw;
    }
    if (!fresh) {
        vorl_selection_free(selection);
        throw std::bad_alloc();
    }
    notify_scene_changing();
    current = get_current_object();
    hidden = objects_are_hidden;
    locked = objects_are_locked;
    read_in_part = scene_read_in_part;
    unsaved = unsaved_changes;
    histories = set_undo_histories_aside();
    old_world = world;
    world = fresh;
    try {
        empty_the_scene();
    } catch (...) {
        put_back();
        throw;
    }
}

SceneAside::~SceneAside()
{
    if (!settled) {
        OutOfMemoryThrows answers_null(false);
        try {
            put_back();
        } catch (...) {
            printf("out of memory while a scene was put back\n");
        }
    }
    vorl_selection_free(selection);
}

void SceneAside::empty_the_scene()
{
    scan_lights();
    reset_hide_lock();
    clear_selection();
    read_in_part_clear_scene();
    update_undo_labels();
}

void SceneAside::put_back()
{
    if (settled)
        return;
    VorlObject *fresh = world;
    settled = true;
    notify_scene_changing();
    // The records of the scene built since go before its world does.
    put_back_undo_histories(histories);
    world = old_world;
    old_world = nullptr;
    objects_are_hidden = hidden;
    objects_are_locked = locked;
    scene_read_in_part = read_in_part;
    unsaved_changes = unsaved;
    // Deleting a tree asks for no memory.
    if (fresh)
        object_delete_nocleanup(fresh);
    // The registry of lights, the selection's counts and the labels are
    // told again from the scene that is back.
    scan_lights();
    vorl_selection_restore_from_snapshot(selection);
    if (current && object_table_holds(current))
        set_current_object(current);
    for (int *flag : {&objects_are_hidden, &objects_are_locked, &scene_read_in_part,
                      &unsaved_changes})
        ui_update_linked_var(flag);
    update_undo_labels();
    redraw_all();
}

void SceneAside::discard()
{
    if (settled)
        return;
    if (!word_had_memory(start))
        throw std::bad_alloc();
    settled = true;
    // Records may hold objects of the world: they go before it does.
    destroy_undo_histories(histories);
    if (old_world)
        object_delete_nocleanup(old_world);
    old_world = nullptr;
    // The new scene should not hold the peak of the one before.
    release_normals_scratch();
    give_back_free_memory();
}
