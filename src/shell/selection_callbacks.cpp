// selection_callbacks.cpp: announcing a change of the selection to its registered callbacks.
#include "shell/selection.h"

#include "model/alloc.h"
#include "model/bounds.h"
#include "model/list.h"
#include "model/notify.h"
#include "model/selection_marks.h"
#include "shell/selection_items.h"

#include <cstdio>
#include <utility>
#include <vector>

using namespace selection_items;

listitem *selection_changed_callback_list = nullptr;
listitem *selection_changed_userdata_list = nullptr;

namespace {

// ---------------------------------------------------------------------------
// Callbacks
// ---------------------------------------------------------------------------

void *callback_word(selection_changed_callback callback)
{
    return reinterpret_cast<void *>(callback);
}

int callback_position(selection_changed_callback callback)
{
    return list_index(selection_changed_callback_list, callback_word(callback));
}

} // namespace

// ---------------------------------------------------------------------------
// Announcements and the current object
// ---------------------------------------------------------------------------

void selection_changed(const char *reason)
{
    debugf("SELECTION CHANGED (%s)\n", reason ? reason : "");
    if (currentselection->num_objects == 1) {
        debugf("one object selected - finding it\n");
        // The count can disagree with the flags (selected objects deleted
        // without a clear): an empty list leaves the current object alone.
        listitem *objects = vorl_selection_get_objects();
        if (objects)
            set_current_object(object_at(objects));
        list_free(&objects);
    }

    // A callback may remove itself or others (a closed editor): the walk
    // goes over a copy, and a pair removed meanwhile is skipped.
    std::vector<std::pair<selection_changed_callback, void *>> pairs;
    listitem *data = selection_changed_userdata_list;
    for (listitem *link = selection_changed_callback_list; link; link = link->next) {
        pairs.emplace_back(reinterpret_cast<selection_changed_callback>(link->data),
                           data ? data->data : nullptr);
        data = data ? data->next : nullptr;
    }
    for (const auto &pair : pairs)
        if (callback_position(pair.first) >= 0)
            pair.first(reason, pair.second);
}

void vorl_add_selection_changed_callback(selection_changed_callback callback, void *userdata)
{
    if (callback_position(callback) >= 0) {
        printf("error - attempt to add same callback function in "
               "vorl_add_selection_changed_callback - ignoring\n");
        return;
    }
    list_add_item(&selection_changed_callback_list, callback_word(callback));
    list_add_item(&selection_changed_userdata_list, userdata);
}

int vorl_remove_selection_changed_callback(selection_changed_callback callback)
{
    int position = callback_position(callback);
    if (position < 0)
        return 0;
    list_remove_item_at(&selection_changed_callback_list, position);
    list_remove_item_at(&selection_changed_userdata_list, position);
    return 1;
}
