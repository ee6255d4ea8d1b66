// object_commands.cpp: the vorl sub-commands that query and change one object named by its handle.
#include "shell/object_commands.h"

#include "model/bounds.h"
#include "model/entity.h"
#include "model/finite_numbers.h"
#include "model/hierarchy.h"
#include "model/notify.h"
#include "model/object.h"
#include "model/object_class.h"
#include "model/selection_marks.h"
#include "model/subdivision_level.h"
#include "shell/command_result.h"
#include "shell/selection.h"
#include "shell/undo.h"

#include <cstdio>

namespace {

// The object of the handle, or NULL after a line naming the sub-command:
// for the queries that scripts may send any number to.
VorlObject *object_or_refuse(const char *command, vorl_handle_t handle)
{
    VorlObject *object = object_of_handle(handle);
    // A miss prints the sub-command's name and the handle before NULL comes back, so callers need
    // only test the pointer and return 0.
    if (!object)
        printf("%s: no object with handle %lld\n", command, handle);
    return object;
}

// Any non-zero flag answers "true", so scripts compare words, not numbers.
void append_flag(int flag)
{
    command_result_append_string(flag ? "true" : "false");
}

// Walks the list in its stored order and puts a blank after every handle, so two items give "<h1>
// <h2> " and an empty list leaves the answer untouched.
void append_handles(listitem *items)
{
    for (listitem *link = items; link; link = link->next) {
        command_result_append_handle(link->data);
        command_result_append_string(" ");
    }
}

// The current object while it is still in the scene: the pointer outlives
// the object once its delete record is gone, so it is never trusted as is.
VorlObject *live_current_object()
{
    VorlObject *object = get_current_object();
    // object_exists is asked only about a non-NULL pointer; either miss gives NULL, which the
    // set_current_object_* commands answer with 0.
    return object && object_exists(object) ? object : nullptr;
}

// Changes one object's subdivision level; undo puts the old level back.
class UndoableObjectChangeSubdivision : public Undoable
{
  public:
    // Only the target level is fixed here; the old level and copy count are read when execute
    // runs, so a redo reads them again from the object as it is then.
    UndoableObjectChangeSubdivision(VorlObject *object, int level)
        : object(object), new_level(level)
    {
    }

    void execute() override
    {
        // The object may have left the scene since the record was made
        // (redo after a later step deleted it).
        if (!object_exists(object)) {
            abort();
            return;
        }
        // Both old values are saved before anything changes so that undo and undo_partial can
        // restore them; started marks them as valid from here on.
        old_level = vorl_object_get_subdivision_level(object);
        old_copies = object->subdivision_count;
        started = true;
        // A refusal aborts the step; the cap message is added only when
        // subdivision_level_past_cache says the level lies beyond the cache.
        if (!vorl_object_set_subdivision_level(object, new_level)) {
            display_message("subdivision failed");
            if (subdivision_level_past_cache(new_level))
                say_subdivision_levels_capped();
            abort();
            return;
        }
        refresh_views();
    }

    // Stopped part-way: the old level comes back, and copies a refresh
    // made for the new one go (those cached before stay).
    bool undo_partial() override
    {
        // started stays false when execute stopped before saving, so nothing is written back then;
        // the answer is true either way.
        if (started) {
            // Written straight into the field rather than through
            // vorl_object_set_subdivision_level, which undo uses.
            object->subdivision_level = static_cast<uint8_t>(old_level);
            object->keep_subdivisions(old_copies);
        }
        return true;
    }

    void undo() override
    {
        // An object deleted since the step was made is skipped, but the views are still refreshed.
        if (object_exists(object))
            vorl_object_set_subdivision_level(object, old_level);
        refresh_views();
    }

  private:
    static void refresh_views()
    {
        // The scene's bounding box is recomputed before the redraw, because a new level can change
        // the object's geometry.
        find_bounding_box();
        redraw_and_show_status();
    }

    // Only a raw pointer is held, so each use checks object_exists first; undo_partial skips the
    // check because started is set only after execute has seen the object.
    VorlObject *object;
    int new_level;
    // Set by execute; has no meaning while started is false.
    int old_level = 0;
    int old_copies = 0;
    bool started = false;
};

const char *object_type_word(int type)
{
    switch (type) {
    case OBJECT_NORMAL:
        return "poly";
    case OBJECT_GROUP:
        return "group";
    case OBJECT_LIGHT:
        return "light";
    case OBJECT_WORLD:
        return "world";
    default:
        // Misspelt, and joints land here: scripts compare against this word.
        return "uknkown";
    }
}

} // namespace

// These plain lookups print nothing on a miss, unlike the commands that go through
// object_or_refuse.
int command_object_get_name(vorl_handle_t handle)
{
    VorlObject *object = object_of_handle(handle);
    if (!object)
        return 0;
    command_result_append_string(object->name);
    return 1;
}

int command_object_get_data(vorl_handle_t handle)
{
    VorlObject *object = object_of_handle(handle);
    if (!object)
        return 0;
    command_result_append_string(object->data);
    return 1;
}

int command_object_get_url(vorl_handle_t handle)
{
    VorlObject *object = object_of_handle(handle);
    if (!object)
        return 0;
    command_result_append_string(object->url);
    return 1;
}

int command_object_get_type(vorl_handle_t handle)
{
    VorlObject *object = object_of_handle(handle);
    if (!object)
        return 0;
    command_result_append_string(object_type_word(object->type));
    return 1;
}

int command_object_get_centre(vorl_handle_t handle)
{
    VorlObject *object = object_of_handle(handle);
    if (!object)
        return 0;
    // %g drops trailing zeros, so a centre at (1, 0, 2.5) answers "1 0 2.5".
    command_result_appendf("%g %g %g", object->loc.x, object->loc.y, object->loc.z);
    return 1;
}

int command_object_get_crease_angle(vorl_handle_t handle)
{
    VorlObject *object = object_of_handle(handle);
    if (!object)
        return 0;
    command_result_append_float(object->crease);
    return 1;
}

int command_object_set_crease_angle(vorl_handle_t handle, float angle)
{
    VorlObject *object = object_of_handle(handle);
    // A refused angle returns before the field is written, so the normals are never rebuilt from a
    // NaN or infinite angle.
    if (!object || refuse_non_finite("object_set_crease_angle", {angle}))
        return 0;
    object->crease = angle;
    // The normals depend on the crease angle, so they are rebuilt right after the field changes.
    object_calc_normals_force(object);
    return 1;
}

int command_object_get_subdivision_level(vorl_handle_t handle)
{
    VorlObject *object = object_of_handle(handle);
    if (!object)
        return 0;
    command_result_append_int(vorl_object_get_subdivision_level(object));
    return 1;
}

int command_object_set_subdivision_level(vorl_handle_t handle, int level)
{
    VorlObject *object = object_of_handle(handle);
    if (!object)
        return 0;
    // The level it has already: nothing to change, no step.
    if (level == vorl_object_get_subdivision_level(object))
        return 1;
    // The new record is owned by the undo machinery from here on; its result is returned
    // unchanged.
    return add_undoable("change subdivision level",
                        new UndoableObjectChangeSubdivision(object, level));
}

int command_object_calc_normals(vorl_handle_t handle)
{
    VorlObject *object = object_of_handle(handle);
    if (!object)
        return 0;
    object_calc_normals_force(object);
    return 1;
}

int command_object_get_vertices(vorl_handle_t handle)
{
    VorlObject *object = object_of_handle(handle);
    if (!object)
        return 0;
    append_handles(object->vertexlist);
    return 1;
}

int command_object_get_surfaces(vorl_handle_t handle)
{
    VorlObject *object = object_of_handle(handle);
    if (!object)
        return 0;
    append_handles(object->surfacelist);
    return 1;
}

int command_object_get_children(vorl_handle_t handle)
{
    VorlObject *object = object_or_refuse("object_get_children", handle);
    if (!object)
        return 0;
    append_handles(object->childrenlist);
    return 1;
}

int command_object_find_bound(vorl_handle_t handle)
{
    VorlObject *object = object_or_refuse("object_find_bound", handle);
    if (!object)
        return 0;
    // The box starts inverted, max at -kBoundEmpty and min at kBoundEmpty, so the first point
    // counted sets both; a count of zero appends nothing.
    point3_t max = {-kBoundEmpty, -kBoundEmpty, -kBoundEmpty};
    point3_t min = {kBoundEmpty, kBoundEmpty, kBoundEmpty};
    if (object->find_bound(&max, &min) > 0)
        command_result_appendf("%f %f %f %f %f %f ", max.x, max.y, max.z, min.x, min.y, min.z);
    return 1;
}

int command_object_move_to_head(vorl_handle_t handle)
{
    VorlObject *object = object_of_handle(handle);
    // The move's own result is passed on, so a move that fails answers 0, just as a missing object
    // does.
    return object ? object_move_to_head(object) : 0;
}

int command_object_move_to_tail(vorl_handle_t handle)
{
    VorlObject *object = object_of_handle(handle);
    return object ? object_move_to_tail(object) : 0;
}

int command_object_is_selected(vorl_handle_t handle)
{
    VorlObject *object = object_or_refuse("object_is_selected", handle);
    if (!object)
        return 0;
    append_flag(object->selected);
    return 1;
}

int command_object_is_hidden(vorl_handle_t handle)
{
    VorlObject *object = object_or_refuse("object_is_hidden", handle);
    if (!object)
        return 0;
    append_flag(!object->visible);
    return 1;
}

int command_object_is_locked(vorl_handle_t handle)
{
    VorlObject *object = object_or_refuse("object_is_locked", handle);
    if (!object)
        return 0;
    append_flag(object->locked);
    return 1;
}

int command_object_is_visible(vorl_handle_t handle)
{
    VorlObject *object = object_or_refuse("object_is_visible", handle);
    if (!object)
        return 0;
    append_flag(object->visible && !object->locked);
    return 1;
}

int command_object_hide(vorl_handle_t handle)
{
    VorlObject *object = object_of_handle(handle);
    if (!object)
        return 0;
    // Taken out of the selection first so that no hidden object stays selected.
    vorl_unselect_object(object);
    object_set_visible(object, 0);
    return 1;
}

int command_object_unhide(vorl_handle_t handle)
{
    VorlObject *object = object_of_handle(handle);
    if (!object)
        return 0;
    // Unhiding does not restore a selection that hide removed.
    object_set_visible(object, 1);
    return 1;
}

int command_object_lock(vorl_handle_t handle)
{
    VorlObject *object = object_of_handle(handle);
    if (!object)
        return 0;
    // As with hide, a locked object is first dropped from the selection.
    vorl_unselect_object(object);
    object_set_locked(object, 1);
    return 1;
}

int command_object_unlock(vorl_handle_t handle)
{
    VorlObject *object = object_of_handle(handle);
    if (!object)
        return 0;
    object_set_locked(object, 0);
    return 1;
}

int command_object_select(vorl_handle_t handle)
{
    VorlObject *object = object_of_handle(handle);
    if (!object)
        return 0;
    vorl_select_object(object);
    return 1;
}

int command_object_deselect(vorl_handle_t handle)
{
    VorlObject *object = object_of_handle(handle);
    if (!object)
        return 0;
    vorl_unselect_object(object);
    return 1;
}

int set_current_object_data(const char *data)
{
    // The current pointer is checked against the scene first, so a deleted current object answers
    // 0 instead of having its text written.
    VorlObject *object = live_current_object();
    if (!object)
        return 0;
    vorl_object_set_data(object, data);
    return 1;
}

int set_current_object_name(const char *name)
{
    VorlObject *object = live_current_object();
    if (!object)
        return 0;
    object_set_name(object, name);
    return 1;
}

int set_current_object_url(const char *url)
{
    VorlObject *object = live_current_object();
    if (!object)
        return 0;
    object_set_url(object, url);
    return 1;
}
