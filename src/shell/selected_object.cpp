// selected_object.cpp: the one selected object that single-object helpers work on.
#include "model/object_class.h"
#include "shell/selection.h"

#include <cstdio>

VorlObject *get_current_selected_object()
{
    // One selected object is the usual case and counts as well as several.
    if (selection_get_num_objects() < 1)
        return nullptr;
    listitem *selected = vorl_selection_get_objects();
    if (!selected) {
        printf("problem in get_current_selected_object -report\n");
        return nullptr;
    }
    VorlObject *object = static_cast<VorlObject *>(selected->data);
    list_free(&selected);
    return object;
}
