// prefs_registry.cpp: the registry of preferences: adding them, their getters, key names, Tcl links and diagnostics.
#include "shell/prefs.h"

#include "model/alloc.h"
#include "model/plugin_boundary.h"
#include "model/vorl_array.h"
#include "shell/prefs_rows.h"
#include "shell/program.h"
#include "shell/tcl_bridge.h"

#include <tcl.h>

#include <strings.h>

#include <cstdio>
#include <cstring>
#include <string>

using prefs_detail::PrefType;
using prefs_detail::replace_string;
using prefs_detail::type_of;

namespace {

struct KeyName {
    const char *name;
    int code;
};

const KeyName keylist[] = {
    {"Up", 0}, {"Down", 0}, {"Left", 0}, {"Right", 0}, {"Space", 32}, {nullptr, 0},
};

// A preference name must stay the first word of its line in the file: no
// blanks or control characters, and no quote or "#" in front, which would
// make it a quoted text or a comment.
bool is_valid_name(const char *name)
{
    if (!name || !*name || *name == '#' || *name == '"')
        return false;
    for (const unsigned char *c = (const unsigned char *)name; *c; c++)
        if (*c <= ' ' || *c == 0x7F)
            return false;
    return true;
}

// ---------------------------------------------------------------------------
// Getters
// ---------------------------------------------------------------------------

// The registered preference of name, or NULL after the getter's not-found
// line.
prefspec *find_for(const char *getter, const char *name)
{
    prefspec *spec = vorl_prefs_get_spec(name);
    if (!spec)
        fprintf(stderr, "%s: %s not found in preferences\n", getter, name ? name : "");
    return spec;
}

// The registered preference of that name when it has the type flag;
// otherwise NULL after the getter's not-found or wrong-type line.
prefspec *typed_spec(const char *getter, const char *name, int flag, const char *type_word,
                     const char *type_label)
{
    prefspec *spec = find_for(getter, name);
    if (spec && !(spec->flags & flag)) {
        fprintf(stderr, "%s: pref %s is not type '%s' (%s %d)\n", getter, name, type_word,
                type_label, spec->flags);
        return nullptr;
    }
    return spec;
}

} // namespace

// ---------------------------------------------------------------------------
// Registration
// ---------------------------------------------------------------------------

prefspec *vorl_prefs_get_spec(const char *name)
{
    if (!name)
        return nullptr;
    for (int i = 0; i < pref_array.count; i++)
        if (strcasecmp(pref_array.items[i]->name, name) == 0)
            return pref_array.items[i];
    return nullptr;
}

char *vorl_pref_alloc_string(const char *text)
{
    return plugin_boundary<char *>(__builtin_return_address(0), nullptr, [&]() -> char * {
        if (!text)
            text = "";
        size_t length = strlen(text);
        char *copy = Tcl_Alloc((unsigned)length + 1);
        memcpy(copy, text, length + 1);
        return copy;
    });
}

void vorl_pref_free_string(char *text)
{
    if (text && *text)
        Tcl_Free(text);
}

void prefs_set_pref_default(prefspec *spec)
{
    if (!(spec->flags & PREF_ALLOC)) {
        printf("prefs_set_pref_default - can't use this on non-allocated prefs (%s)\n", spec->name);
        return;
    }
    void *value = spec->value;
    const void *default_value = spec->default_value;
    if (!value || !default_value)
        return;
    switch (type_of(spec)) {
    case PrefType::Int:
    case PrefType::Boolean:
    case PrefType::Hex:
        *static_cast<int *>(value) = *static_cast<const int *>(default_value);
        break;
    case PrefType::Double:
        *static_cast<double *>(value) = *static_cast<const double *>(default_value);
        break;
    case PrefType::String:
        replace_string(value, *static_cast<char *const *>(default_value));
        break;
    case PrefType::Key:
    case PrefType::Unknown:
        break;
    }
}

prefspec *prefs_append_prefspec(prefspec *spec)
{
    return plugin_boundary<prefspec *>(__builtin_return_address(0), nullptr, [&]() -> prefspec * {
        if (!spec || !spec->name)
            return nullptr;
        // Saved, such a name would break its line and the reader would drop
        // every line after it.
        if (!is_valid_name(spec->name)) {
            printf("preference name '%s' refused - a name is one word without blanks or control "
                   "characters, not starting with a quote or #\n",
                   spec->name);
            return nullptr;
        }
        // The first registration keeps answering; a second over the same
        // storage (the built-in extrude_cap_end) is harmless.
        prefspec *first = vorl_prefs_get_spec(spec->name);
        if (first && first->value != spec->value)
            printf("warning: preference %s is registered twice - the first one is used\n",
                   spec->name);

        prefspec *entry = static_cast<prefspec *>(myalloc(sizeof(prefspec)));
        char *name = string_copy(spec->name);
        if (!entry || !name) {
            myfree(entry);
            myfree(name);
            return nullptr;
        }
        entry->name = name;
        entry->flags = spec->flags;
        entry->value = spec->value;
        entry->default_value = spec->default_value;
        pref_array.append(entry);
        if (!(entry->flags & PREF_ALLOC))
            return nullptr;

        debugf("allocating pref for %s\n", entry->name);
        switch (type_of(entry)) {
        case PrefType::Int:
        case PrefType::Boolean:
        case PrefType::Hex: {
            int *value = static_cast<int *>(myalloc(sizeof(int)));
            int *default_value = static_cast<int *>(myalloc(sizeof(int)));
            *value = 0;
            *default_value = spec->default_value ? *static_cast<const int *>(spec->default_value) : 0;
            entry->value = value;
            entry->default_value = default_value;
            break;
        }
        case PrefType::Double: {
            double *value = static_cast<double *>(myalloc(sizeof(double)));
            double *default_value = static_cast<double *>(myalloc(sizeof(double)));
            *value = 0;
            *default_value =
                spec->default_value ? *static_cast<const double *>(spec->default_value) : 0;
            entry->value = value;
            entry->default_value = default_value;
            break;
        }
        case PrefType::String: {
            char **value = static_cast<char **>(myalloc(sizeof(char *)));
            char **default_value = static_cast<char **>(myalloc(sizeof(char *)));
            *value = nullptr; // the default's copy goes in below
            *default_value = vorl_pref_alloc_string(static_cast<const char *>(spec->default_value));
            entry->value = value;
            entry->default_value = default_value;
            break;
        }
        case PrefType::Key: {
            int *value = static_cast<int *>(myalloc(sizeof(int)));
            *value = 0;
            entry->value = value;
            entry->default_value = nullptr;
            printf("warning: prefs_append_prefspec - PREF_KEY no longer supported\n");
            return entry;
        }
        case PrefType::Unknown:
            printf("unknown prefs type %d for PREF_ALLOC\n", entry->flags);
            return nullptr;
        }
        prefs_set_pref_default(entry);
        return entry;
    });
}

void init_prefs()
{
    for (prefspec *row = pref_key; row->name; row++)
        prefs_append_prefspec(row);
    prefs_set_defaults();
}


prefspec *vorl_create_and_link_pref(const char *name, int flags, void *default_value)
{
    prefspec spec = {name, flags | PREF_ALLOC, nullptr, default_value};
    prefspec *entry = prefs_append_prefspec(&spec);
    if (entry)
        vorl_tcl_link_pref(entry);
    return entry;
}

void tcl_add_pref(const char *name, const char *default_text)
{
    debugf("tcl_add_pref %s %s\n", name, default_text);
    // A second preference of the name would be saved after the first, and
    // its line would set the first's value at the next start: the one there
    // is keeps its value (a script adds its preferences at every start).
    if (vorl_prefs_get_spec(name)) {
        printf("add_pref: preference %s exists - it keeps its value\n", name);
        return;
    }
    vorl_create_and_link_pref(name, PREF_STRING, const_cast<char *>(default_text));
}

// ---------------------------------------------------------------------------
// Getters and key names
// ---------------------------------------------------------------------------

int vorl_prefs_get_int(const char *name)
{
    prefspec *spec = typed_spec("vorl_prefs_get_int", name, PREF_INT, "int", "actually type");
    return spec ? *static_cast<int *>(spec->value) : -1;
}

int vorl_prefs_get_hex(const char *name)
{
    prefspec *spec = typed_spec("vorl_prefs_get_hex", name, PREF_HEX, "hex", "actually type");
    return spec ? *static_cast<int *>(spec->value) : -1;
}

double vorl_prefs_get_double(const char *name)
{
    prefspec *spec =
        typed_spec("vorl_prefs_get_double", name, PREF_DOUBLE, "double", "is type number");
    return spec ? *static_cast<double *>(spec->value) : -1;
}

int vorl_prefs_get_boolean(const char *name)
{
    prefspec *spec =
        typed_spec("vorl_prefs_get_boolean", name, PREF_BOOLEAN, "boolean", "is type number");
    return spec ? *static_cast<int *>(spec->value) != 0 : -1;
}

const char *vorl_prefs_get_string(const char *name)
{
    prefspec *spec =
        typed_spec("vorl_prefs_get_string", name, PREF_STRING, "string", "actually type");
    return spec ? *static_cast<char **>(spec->value) : nullptr;
}

const char *vorl_prefs_get_key(const char *name)
{
    prefspec *spec = typed_spec("vorl_prefs_get_key", name, PREF_KEY, "key", "actually type");
    return spec ? key_to_sym(*static_cast<unsigned char *>(spec->value)) : nullptr;
}

int sym_to_key(const char *text)
{
    if (!text)
        return 0;
    if (text[0] && !text[1])
        return (unsigned char)text[0];
    for (const KeyName *key = keylist; key->name; key++)
        if (strcasecmp(key->name, text) == 0)
            return key->code;
    return 0;
}

const char *key_to_sym(int code)
{
    for (const KeyName *key = keylist; key->name; key++)
        if (key->code == code)
            return key->name;
    static char single[2];
    single[0] = (char)code;
    single[1] = '\0';
    return single;
}

// ---------------------------------------------------------------------------
// Tcl links
// ---------------------------------------------------------------------------

void vorl_tcl_link_pref(prefspec *spec)
{
    plugin_boundary(__builtin_return_address(0), [&] {
        if (!spec || !spec->name)
            return;
        prefspec *registered = vorl_prefs_get_spec(spec->name);
        if (!registered) {
            printf("vorl_tcl_link_pref: error - PrefSpec not found in main prefs - add it first\n");
            return;
        }
        if (!interp || !registered->value)
            return;
        int link_type;
        switch (type_of(registered)) {
        case PrefType::Int:
        case PrefType::Hex:
            link_type = TCL_LINK_INT;
            break;
        case PrefType::Double:
            link_type = TCL_LINK_DOUBLE;
            break;
        case PrefType::Boolean:
            link_type = TCL_LINK_BOOLEAN;
            break;
        case PrefType::String:
            link_type = TCL_LINK_STRING;
            break;
        default:
            // A key's cell holds a code, not a text: linked as a string, Tcl
            // would read it as a pointer.
            return;
        }
        std::string variable = std::string("prefs_") + registered->name;
        Tcl_InterpState state = Tcl_SaveInterpState(interp, TCL_OK);
        if (Tcl_LinkVar(interp, variable.c_str(), static_cast<char *>(registered->value),
                        link_type) != TCL_OK) {
            // A variable links once. A name registered twice (the built-in
            // extrude_cap_end) reaches it again, which Tcl 8.6 refuses with an
            // empty message: that is no error here.
            const char *why = Tcl_GetStringResult(interp);
            if (*why && !strstr(why, "already linked"))
                printf("vorl_tcl_link_pref: can't link %s: %s\n", variable.c_str(), why);
        } else {
            prefs_guard_link(variable.c_str(), registered);
        }
        Tcl_RestoreInterpState(interp, state);
    });
}

void vorl_tcl_unlink_pref(prefspec *spec)
{
    if (!interp || !spec || !spec->name)
        return;
    std::string variable = std::string("prefs_") + spec->name;
    prefs_unguard_link(variable.c_str());
    Tcl_UnlinkVar(interp, variable.c_str());
}

void prefs_link_to_tcl()
{
    for (int i = 0; i < pref_array.count; i++)
        vorl_tcl_link_pref(pref_array.items[i]);
}

// ---------------------------------------------------------------------------
// Diagnostics
// ---------------------------------------------------------------------------

int vorl_prefs_list()
{
    for (int i = 0; i < pref_array.count; i++)
        printf("%s %d\n", pref_array.items[i]->name, pref_array.items[i]->flags);
    return pref_array.count;
}

void print_prefs()
{
    for (int i = 0; i < pref_array.count; i++)
        printf("Name %s addr %lx\n", pref_array.items[i]->name,
               address_of(pref_array.items[i]->value));
}

void prefs_free_prefs()
{
    debugf("Freeing prefs\n");
    for (int i = 0; i < pref_array.count; i++) {
        prefspec *spec = pref_array.items[i];
        vorl_tcl_unlink_pref(spec);
        if (spec->flags == PREF_STRING && spec->value) {
            char **cell = static_cast<char **>(spec->value);
            vorl_pref_free_string(*cell);
            *cell = nullptr;
        }
        if ((spec->flags & PREF_ALLOC) && type_of(spec) != PrefType::Unknown) {
            if (type_of(spec) == PrefType::String) {
                vorl_pref_free_string(*static_cast<char **>(spec->value));
                if (spec->default_value)
                    vorl_pref_free_string(*static_cast<char **>(spec->default_value));
            }
            myfree(spec->value);
            myfree(spec->default_value);
        }
        myfree(const_cast<char *>(spec->name));
        myfree(spec);
    }
    // Nothing may point at the freed descriptions.
    pref_array.release();
}
