// file_registry.h: the importer and exporter registry
#pragma once

#include "model/plugin_api.h"

class VorlObject;

// One layout for both; every text is a myalloc copy the record owns.
struct file_importer_t {
    char *name;        // "DXF"
    char *suffixes;    // ".dxf", or several separated by blanks: ".vec .r2v"
    char *description; // "Autocad DXF"; "-" when registered without one
    char *info;        // version, author; "-" when registered without one
    vorl_importer_func function;
    vorl_settings_func settings; // NULL, or run first: 0 cancels
};
struct file_exporter_t {
    char *name; // exporters are found by it, case-sensitively
    char *suffixes;
    char *description;
    char *info;
    vorl_exporter_func function;
    vorl_settings_func settings;
};

// The records in registration order, which is search order; never removed.
extern listitem *vorl_file_importer_list; // file_importer_t *
extern listitem *vorl_file_exporter_list; // file_exporter_t *

// A suffix field "matches" a suffix when it equals it (case-insensitive);
// it "holds" it when one of its blank-separated words equals it.
extern "C" {
// The built-in importers and exporters are registered by
// formats/format_table.h.
// Find the first importer whose suffix field matches suffix, else the first
// that holds it, and set its settings function / its function.
// Results: 1; 0 after "vorl_importer_set_settings_function: unknown suffix
// %s" (or the like line of vorl_replace_importer_function).
int vorl_importer_set_settings_function(const char *suffix, vorl_settings_func settings);
int vorl_replace_importer_function(const char *suffix, vorl_importer_func function);
// The same for the first exporter whose suffix field matches suffix; with
// several on one suffix the first registered. Results: 1, else 0 silently.
int vorl_exporter_set_settings_function(const char *suffix, vorl_settings_func settings);
int vorl_replace_exporter_function(const char *suffix, vorl_exporter_func function);
// The exporter of exactly that name, or NULL.
file_exporter_t *vorl_exporter_get_by_name(const char *name);
// The importer the set functions above find, or NULL.
file_importer_t *vorl_get_file_importer_by_suffix(const char *suffix);
// A new list (list_free) of the importers whose suffix field matches.
listitem *vorl_get_file_importers_by_suffix(const char *suffix);
// Where part begins in text, case-insensitive; NULL when it does not.
const char *stristr(const char *text, const char *part);

// Reads path with the importers of its suffix: those whose field matches
// it, then those whose field holds it, each in registration order, until
// one returns a model. A settings function answering 0 stops the search.
// Results: the model (not in the scene); NULL, after one message dialog
// that says why: the path names something other than a regular file (a
// pipe, a device, a directory: "Load file:\n\ncan't open file %s for
// reading\n(it is not a regular file)", before any importer runs), the
// name has no suffix, no importer takes it, an importer
// refused the file with its own dialog, or (when no importer said anything)
// "Load file:\n\nNothing could be read from the file '%s' (%s)." with the
// importer's description, followed by a blank line and the reasons the
// importers noted (model/load_notes.h), when they noted any. A settings
// function answering 0 cancels in silence. A model that comes with notes
// (what the reader left out) is told in one box, "Load file:\n\nThe file
// '%s' was read in part:\n\n" and the notes, followed by a blank line and
// the textures that were not loaded (model/texture_load_report.h); a model
// read whole with textures missing gets the box of the textures alone. A
// file read in part (notes, or the
// reader's own read-in-part box) is noted (shell/read_in_part.h): a write
// over it asks first, and the scene that takes its model counts as changed.
VorlObject *vorl_import_file(const char *path);
// vorl load_file path: imports path and adds the model to the world, as
// one undo step "load file" that selects it; a loaded world gives its
// children, at the front of the world's, in file order. A loaded world with
// no children adds nothing and shows "Load file:\n\nThe file '%s' holds no
// objects.", followed by a blank line and the reader's notes when it gave
// any: one box, as for every load. A load that added something ends with
// "loaded <file name>: objects added: <n>" on the status line, "loaded
// <file name> (read in part): ..." for a file read in part.
// Results: 1, or 0 when nothing was imported (an empty world included).
int vorl_world_import_file(const char *path);
// vorl open_file path: replaces the scene with the file's model, the file
// read once. The model is imported first; only when that gave something is
// the scene cleared as clear_all clears it (undo and redo histories
// included) and the model added as vorl_world_import_file adds it.
// Results: 1, answered as "1"; 0, answered as "0", when nothing was
// imported (the importer said why, or its settings were cancelled) or a
// loaded world held no objects: the scene and its histories are untouched.
int vorl_world_open_file(const char *path);
// Asks the scripts' import dialog for a file, offering every importer.
// Results: the answer ("" when cancelled) valid until the next call; NULL
// without an interpreter.
const char *vorl_file_select_import_name(const char *title);
// vorl load_file_select title: the dialog, then vorl_world_import_file on a
// non-empty answer. Results: its result, or 0.
int vorl_file_select_import(const char *title);
// Whether path names a file to save or export to. An empty name (or NULL)
// names none: it is refused with the dialog "can't open file '' for
// writing" before anything is written; a file a load read only in part is
// written over only when the user says so (read_in_part_confirm_overwrite).
// Results: 1, or 0 after the dialog or the refusal.
int save_path_given(const char *path);
// vorl exporter_write_file name path: runs the exporter of that name on
// the world (without its settings function), objects marked unwritten set
// aside (UnwrittenSetAside); the command result is "OK",
// "failed" or "no exporter with that id".
// Results: 1 when the exporter succeeded, else 0.
int vorl_exporter_write_file(const char *name, const char *path);
// vorl exporter_select_file name: the exporter's settings function, its
// export dialog, then vorl_exporter_write_file on a non-empty answer.
void vorl_exporter_select_file(const char *name);
// New strings (myfree): "Importers:\n\n" / "Exporters:\n\n", then per
// record "<suffixes>\t\t<description>\t\t<info>\n". NULL when memory runs
// out.
char *vorl_get_all_importer_info();
char *vorl_get_all_exporter_info();
}
// vorl exporters_get_names / exporters_get_descs: per exporter in order
// "\"<name>\" " / "\" <description>\" ".
void command_exporters_get_names();
void command_exporters_get_descs();
// vorl get_importer_info / get_exporter_info: the texts above.
void command_get_importer_info();
void command_get_exporter_info();
