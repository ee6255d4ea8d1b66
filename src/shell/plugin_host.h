// plugin_host.h: plug-ins: finding, loading and unloading them, their menu items and file dialogs
#pragma once

#include "model/plugin_api.h"

// ===========================================================================
// plugin_host.cpp: finding, loading and unloading plug-ins
// ===========================================================================

// The loaded plug-ins (records private to plugin_host.cpp), in load order.
extern listitem *pluginlist;

extern "C" {
// Loads every file whose name ends in ".p" in VORL_HOME/plugins, in name
// order; a plug-in that fails is reported and skipped.
// Results: 1; 0 after "can't open plugin dir %s - no plugins will be
// loaded" when the directory cannot be opened.
// Side effects: prints "Loading plugins from: <directory>".
int load_all_plugins();
// Opens the shared object at path (all symbols bound now; a name without a
// directory is taken from the working directory), finds its entry points
// and calls its VorlPluginInit with record. The library is never closed,
// even when the plug-in is refused. A NULL record is made from the path as
// command_plugin_load makes it.
// Results: 1 when the plug-in was accepted and joined pluginlist (its about
// text printed); 0 after a printed line naming the file when it is no
// regular file or an ELF file cut short (checked before the loader maps
// it), when a trial load in a child process died (a damaged file that
// crashes the loader), when the loader, a missing VorlPluginInit or
// VorlPluginExit, or
// init's -1 refused it, or when the same library is already loaded.
int plugin_load(const char *path, plugin_init_t *record);
// vorl plugin_load path: plugin_load with the record a start-up load
// gives (file name, directory, path), the directory being the working
// directory for a bare file name. Answers nothing.
int command_plugin_load(const char *path);
// Calls every plug-in's exit function, the last loaded first, and forgets
// the plug-ins; a second call finds none.
void unload_plugins();
// New strings (myalloc; the caller frees them with myfree):
// each plug-in's path in double quotes and a blank, in load order, then a
// line end;
char *vorl_get_plugin_list();
// the info / about text of the plug-in loaded from exactly path, NULL when
// there is none or it has no such text;
char *vorl_get_plugin_info(const char *path);
char *vorl_get_plugin_about(const char *path);
// one double quote, then per plug-in its file name, two tabs, its about
// text (when it has one) and a line end.
char *vorl_get_plugin_info_all();
// The installation directory (VORL_HOME).
const char *vorl_get_vorl_homedir();
}
// vorl get_plugin_list / get_plugin_info path / get_plugin_about path /
// get_plugin_info_all: the answers of the functions above ("" for NULL).
void command_get_plugin_list();
void command_get_plugin_info(const char *path);
void command_get_plugin_about(const char *path);
void command_get_plugin_info_all();

// ===========================================================================
// plugin_ui.cpp: menu items and file dialogs
// ===========================================================================

// Every text reaches the scripts as one word of its own (NULL as "").
// vorl_add_tools_menu_item is in vorl_plugin.h.
extern "C" {
// The scripts' add_object_menu_item / add_vertex_menu_item /
// add_surface_menu_item with label, command and help, and
// add_export_menu_item with label and command.
// Results: the interpreter's result text.
const char *vorl_add_object_menu_item(const char *label, const char *command, const char *help);
const char *vorl_add_vertex_menu_item(const char *label, const char *command, const char *help);
const char *vorl_add_surface_menu_item(const char *label, const char *command, const char *help);
const char *vorl_add_export_menu_item(const char *label, const char *command);
// Adds a command entry to the Tk menu of that path ("<menu> add command
// -label <label> -command <command>"). Results: the interpreter's result.
const char *vorl_add_menu_item(const char *menu, const char *label, const char *command);
// Withdrawn: shows a dialog telling the plug-in's user to get a newer
// version and its author to use vorl_register_file_importer. Results: "".
const char *vorl_add_import_menu_item(...);
// The Tk file-types list of filters, pairs (description, pattern) ended by
// a NULL description: "{ { <description>} { <pattern>} } " per pair.
// Results: a new string (myfree).
char *vorl_filter_array_to_string(const char *const *filters);
// File dialogs: the scripts' procedure (get_exportfilename,
// get_exportfilename with the default name, get_savefilename,
// get_importfilename, get_loadfilename, get_opentexturename) with the title
// and the file-types list of filters; the export and save dialogs first set
// fsBox(currentfilter) to 0.
// Results: the answer ("" when the user cancelled) in a buffer of the
// function's own, valid until its next call; NULL without an interpreter.
const char *vorl_get_export_filename(const char *title, const char *const *filters);
const char *vorl_get_export_filename_with_suffix(const char *title, const char *const *filters,
                                                 const char *default_name);
const char *vorl_get_save_filename(const char *title, const char *const *filters);
const char *vorl_get_import_filename(const char *title, const char *const *filters);
const char *vorl_get_load_filename(const char *title, const char *const *filters);
const char *vorl_get_open_texturefilename(const char *title, const char *const *filters);
// The same with the scripts' get_exportfolder and the title alone.
const char *vorl_get_export_folder(const char *title);
}
