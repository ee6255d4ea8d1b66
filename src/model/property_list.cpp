// property_list.cpp: lists of named, typed text values.
#include "model/alloc.h"
#include "model/list.h"
#include "model/plugin_boundary.h"

#include <cstdlib>
#include <initializer_list>
#include <cstring>

// Keeps named, typed text values in a list of records, each holding its own copies of the three
// strings. Lookup by name returns the first exact match, and setting a value either replaces that
// record's value or adds a new record. Duplicating a list makes new records from each old one's
// strings.
VorlProp_t *vorl_new_prop(const char *name, const char *type, const char *value)
{
    return plugin_boundary<VorlProp_t *>(__builtin_return_address(0), nullptr, [&]() -> VorlProp_t * {
        // The record comes from the system allocator so that plug-ins can free
        // it with free() after vorl_prop_free.
        VorlProp_t *prop = (VorlProp_t *)malloc(sizeof(VorlProp_t));
        if (!prop)
            return nullptr;
        prop->name = string_copy(name);
        prop->type = string_copy(type);
        prop->value = string_copy(value);
        return prop;
    });
}

void vorl_prop_free(VorlProp_t *prop)
{
    if (!prop)
        return;
    // Only the three strings are released and set to NULL; the record itself stays for the caller,
    // and a second call frees nothing more.
    for (char **text : {&prop->name, &prop->type, &prop->value}) {
        if (*text)
            myfree(*text);
        *text = nullptr;
    }
}

VorlProp_t *vorl_proplist_get_prop(listitem *list, const char *name)
{
    if (!name)
        return nullptr;
    // The first record whose name matches wins. Entries with no record or no name are passed over,
    // and a NULL name finds nothing.
    for (; list; list = list->next) {
        VorlProp_t *prop = (VorlProp_t *)list->data;
        if (prop && prop->name && strcmp(prop->name, name) == 0)
            return prop;
    }
    return nullptr;
}

const char *vorl_proplist_get_value(listitem *list, const char *name)
{
    VorlProp_t *prop = vorl_proplist_get_prop(list, name);
    return prop ? prop->value : nullptr;
}

int vorl_proplist_set_value(listitem **list, const char *name, const char *type,
                            const char *value)
{
    return plugin_boundary<int>(__builtin_return_address(0), 0, [&]() -> int {
        VorlProp_t *prop = vorl_proplist_get_prop(*list, name);
        if (prop) {
            // The copy is made before the old value is freed, so passing the stored value back in
            // still works.
            char *copy = string_copy(value);
            if (prop->value)
                myfree(prop->value);
            prop->value = copy;
            // Results: 1 when an existing value was replaced (its type left as it was), 0 when a
            // record was added or could not be made.
            return 1;
        }
        prop = vorl_new_prop(name, type, value);
        if (prop)
            list_add_item(list, prop);
        return 0;
    });
}

listitem *vorl_proplist_duplicate(listitem *list)
{
    return plugin_boundary<listitem *>(__builtin_return_address(0), nullptr, [&]() -> listitem * {
        listitem *copy = nullptr, *tail = nullptr;
        for (; list; list = list->next) {
            VorlProp_t *prop = (VorlProp_t *)list->data;
            // Every entry must hold a record. A record whose copy cannot be made is left out of
            // the new list.
            VorlProp_t *duplicate = vorl_new_prop(prop->name, prop->type, prop->value);
            if (duplicate)
                tail = list_add_item_fast(&copy, tail, duplicate);
        }
        return copy;
    });
}
