// shell.h: records and cross-file declarations of the application shell.
#pragma once

#include "model/model.h"

#include <cstdarg>
#include <functional>
#include <initializer_list>
#include <vector>

struct Tcl_Interp;

// ===========================================================================
// prefs.cpp: preferences
// ===========================================================================

#include <string>

// The record of the built-in preferences' values is model/prefs_values.h.

// The built-in preferences over prefs, in file order, ended by a row with a
// NULL name. Their default column is unused: the defaults are the values
// VorlPrefs starts with, and the run-time string defaults.
extern prefspec pref_key[];
// Every registered preference in registration order, which is lookup order
// and file order; entries are never removed.
extern VorlArray<prefspec *> pref_array;

// Registers every row of pref_key, then prefs_set_defaults (call once).
void init_prefs();
// Sets an allocated preference (PREF_ALLOC) to its default: a string gets a
// new Tcl-allocated copy (the old text freed unless empty). Any other prints
// "prefs_set_pref_default - can't use this on non-allocated prefs (%s)".
void prefs_set_pref_default(prefspec *spec);
// vorl prefs_set_defaults: every allocated preference back to its default,
// prefs to its starting values, and each built-in string to a new
// Tcl-allocated copy of its run-time default (web_browser is
// "/usr/bin/firefox" when that file exists now, else "").
void prefs_set_defaults();
// Links every registered preference in order (vorl_tcl_link_pref).
void prefs_link_to_tcl();
// Unlinks the Tcl variable "prefs_<name>" of spec.
void vorl_tcl_unlink_pref(prefspec *spec);
// vorl add_pref name default: registers a string preference whose storage
// the host allocates (PREF_STRING | PREF_ALLOC) with a copy of default_text
// as its default and value, and links it. Answers nothing.
void tcl_add_pref(const char *name, const char *default_text);

// The character code of a one-character text, else of the key name (Up,
// Down, Left, Right, Space; any case), else 0.
int sym_to_key(const char *text);
// The key name of code, else a one-character text (a static buffer).
const char *key_to_sym(int code);

// HOME/.vorlprefs. Results: "" when HOME is not set, after
// message_dialog("can't get environment variable HOME") when report is on.
std::string prefs_get_prefs_filename(bool report = true);
// Reads HOME/.vorlprefs, else VORL_HOME/.vorlprefs, into the registered
// preferences (names not registered yet are skipped: the start-up reads the
// file again once plug-ins and scripts have added theirs). The argument is
// unused. Without HOME it reads nothing, silently: the start-up says so.
// Results: 1 when the file was read to its end, was empty, was from the
// old "VRLP" version or HOME is not set; 0 when there is no file, the magic
// is foreign or the version 11 or older (a dialog says so; the defaults
// stay), or a line is not a name and a value (printed; the lines before it
// have taken effect).
int load_prefs_file(int unused);
// vorl save_settings: writes every preference not flagged PREF_NOSAVE to
// HOME/.vorlprefs ("VLPR 12", then "name value" lines in registration
// order). The file is replaced only once it is completely written (through
// a temporary file in its directory; a symbolic link is followed to its
// target; an existing target that is not a regular file is written
// directly). windowx, windowy, windowwidth and windowheight first take the
// main window's place and size when it is mapped.
// Results: 1 and the line "Settings have been saved to <path>"; 0 after a
// message_dialog when HOME is not set or the file cannot be written (an
// existing file then stays as it was).
int save_prefs();

// Prints "name flags" per registered preference. Results: their number.
int vorl_prefs_list();
// Prints "Name <name> addr <value address>" per registered preference.
void print_prefs();
// Unlinks and frees every registered preference (at exit only): afterwards
// nothing is registered.
void prefs_free_prefs();

// Getters by name (any case). A missing preference or one of another type
// prints a line on standard error and gives -1 (NULL for texts).
extern "C" {
int vorl_prefs_get_int(const char *name);
int vorl_prefs_get_hex(const char *name);
double vorl_prefs_get_double(const char *name);
int vorl_prefs_get_boolean(const char *name); // 0 or 1
const char *vorl_prefs_get_string(const char *name); // the value itself
// The key's name, or a one-character text (static buffer).
const char *vorl_prefs_get_key(const char *name);
// The first registered preference of that name (any case), or NULL.
prefspec *vorl_prefs_get_spec(const char *name);
// Registers a preference whose storage the host allocates (PREF_ALLOC is
// added to flags; default_value as for prefs_append_prefspec) and links it.
// Results: the new description, NULL for an unknown type.
prefspec *vorl_create_and_link_pref(const char *name, int flags, void *default_value);
// Frees text from vorl_pref_alloc_string; NULL and "" are left alone.
void vorl_pref_free_string(char *text);
}

// ===========================================================================
// tcl_bridge.cpp: the Tcl interpreter and messages to the user
// ===========================================================================

// The interpreter, or NULL when the core runs headless (tests, start-up).
extern Tcl_Interp *interp;

// tcl_command is in vorl_plugin.h; message_dialog, display_message,
// display_status, set_progress_bar and tcl_call reach the scripts through
// these hooks (model/notify.h): each calls the script procedure of the
// same name (a dialog: tk_messageBox, its answer in ::tkms; the status:
// sync_ui), and does nothing without an interpreter (a dialog's text is
// printed then).
const UiHooks *tcl_ui_hooks();
// tcl_call (script procedure with verbatim words) is in vorl_plugin.h.
// tcl_call for an answer: NULL when the procedure failed (after the report)
// or there is no interpreter, so that an error text is never taken for one.
const char *tcl_call_answer(const char *proc, ...) __attribute__((sentinel));
// Prints "TCL ERROR IN Vorl in <where>:" with the interpreter's result and
// the stack trace (errorInfo).
void tcl_trace_error(const char *where);
// Moves the progress bar to done / total in whole tens of percent: sends
// only a non-zero multiple of 10 that differs from current_progress; a
// total of 0 or less sends nothing.
void set_progress_bar_tick(int total, int done);
// check_escape_pressed (always 0) is in vorl_plugin.h.

// The script procedures set_undo_string / set_redo_string with name as one
// word ("" for NULL).
void set_undo_string(const char *name);
void set_redo_string(const char *name);
// The script procedure popup_3d_menu with x and y.
void popup_3d_menu(int x, int y);
// create_texture_menubutton (model/notify.h) adds label to the menu
// .mbar.object.menu.texture with the command "vorl set_texture <index>";
// index 0 comes after a new separator.

// ===========================================================================
// program_info.cpp: version and platform, the installation directory and the
// current file, small diagnostics
// ===========================================================================

// Set by -dynamic, and 1 from the start: Tcl and Tk always start from their
// libraries and the UI scripts are always read.
extern int use_dynamic_tcl;
// The installation directory, absolute. Tcl-allocated, since it is linked
// to ::VORL_HOME, which a script may assign.
extern char *VORL_HOME;
// The current model file (a copy owned here), or NULL.
extern char *filename;
extern int BigEndianSystem; // 1 on a big-endian host
extern double version_number;   // 6.0
extern double version_revision; // 8.14
extern char *vorl_platform;       // "Linux"
extern char *vorl_version_string; // "Vorl 6.8.14 "
extern const char *build_date;    // as __DATE__ gave it
extern const char *build_time;    // as __TIME__ gave it

// The version getters and the diagnostics report_mem, print_time, printp,
// calc_size and calc_centre are in vorl_plugin.h. got_signal prints "got
// signal".
void got_signal(int signal_number);

// ===========================================================================
// main_loop.cpp: the main loop and the exit handler
// ===========================================================================

// Installs the emergency save when start-up has not (arm_crash_save) and
// runs Tk's event loop. An std::exception that leaves the loop is
// reported ("Exception in the mainloop code of Vorl") and the loop goes on.
// Side effects: once Tk has no main window left (a script destroyed "."),
// the process ends with status 0 through Tcl_Exit, so the exit handler runs.
[[noreturn]] void vorl_mainloop();
// One run of Tk's main loop; returns when Tk has no main window left.
void win_mainloop();
// The exit handler (Tcl's exit handler, and atexit): the first call traces
// "exiting" and calls unload_plugins; later calls do nothing.
void exiting();

// ===========================================================================
// crash_save.cpp: the emergency save after a fatal signal
// ===========================================================================

// Makes crash_save_handler the handler of SIGSEGV and SIGBUS, run on an
// alternate stack of its own with an inaccessible guard page below it.
// Results: 1, or 0 when the stack or the handler could not be set up.
int install_crash_handler();
// Blocks SIGSEGV and SIGBUS in the calling thread, before the GL driver
// starts its threads, which inherit the block: a crash signal sent to the
// process then reaches the main thread alone (arm_crash_save unblocks it
// there), so the emergency save never runs on a driver thread.
void keep_crash_signals_off_new_threads();
void let_crash_signals_reach_this_thread();
// Once per process (later calls do nothing): install_crash_handler when the
// preference unix_save_on_crash is on, then let_crash_signals_reach_this_thread.
// Start-up calls it before the first outside code runs, vorl_mainloop on entry.
void arm_crash_save();
// The SIGSEGV / SIGBUS handler: saves the scene to an emergency file as a
// native model file (write_vorl_stream), prints on standard error where it
// went, or that it could not be written, and ends the process with status
// 1 (_exit). It runs no Tcl or Tk; a save that has not finished after a
// minute ends the process all the same.
void crash_save_handler(int signal_number);
// Creates the emergency file: path itself when it does not exist yet (never
// through a symbolic link, never over an earlier file), else a new file
// from fallback_template (mkstemps: "XXXXXX" followed by ".vorl").
// Results: the descriptor, open for writing, with the name used copied into
// chosen (size bytes); -1 when neither could be created.
int crash_file_open(const char *path, const char *fallback_template, char *chosen, size_t size);

// ===========================================================================
// tcl_startup.cpp: starting Tcl and Tk, the linked variables, the UI scripts
// ===========================================================================

// Linked for the scripts' own use; the core neither reads nor writes them.
extern char *viewsetting; // Tcl-allocated, "" at first
extern int unsaved_changes;
extern int escape_pressed;
// Set by the scripts: the edit mode stays after drawing an object instead
// of going back to "move" (0 at first).
extern int drawmode_preserve;

// Makes VORL_HOME the working directory for good, creates the interpreter
// and starts Tcl and Tk, each from VORL_HOME/lib/tcl8.6 (tk8.6) when that
// directory exists, else from the system's library; provides the package
// tkpng 0.9 (PNG is built into Tk 8.6) and creates the command vorl (the
// start-up then starts Togl).
// Results: 1; 0 when Tcl_Init or Tk_Init fails, after "TCL failed" or
// "TK failed" and the error report.
// Side effects: with no interpreter at all, prints "unable to create TCL
// interpreter" and exits with status 1.
int init_tcl_stuff(int argc, char **argv);
// Links the core's shared variables (vorl_version_string ... escape_pressed,
// drawmode_preserve, in that order) to Tcl variables of the same names, then
// every preference (prefs_link_to_tcl).
void link_c_and_ui_vars();
// Tells Tcl that the linked core variable at address changed: one of
// link_c_and_ui_vars' variables, else a registered preference's value.
// Side effects: prints "ui_update_linked_var - variable not found" for any
// other address.
// The hook of ui_update_linked_var (model/notify.h).
void tcl_update_linked_var(void *address);
// Prints the name of each of link_c_and_ui_vars' variables and updates it.
void ui_update_linked_vars();
// Evaluates the 17 UI scripts tcl/vorlutil.tcl ... tcl/vorlttfont.tcl in
// order, each from the working directory, else from VORL_HOME.
// Results: 1 when all ran; 0 at the first one that is missing or fails
// (reported), or before any when tcl/vorl.tcl is not in the working
// directory (the missing-installation message).
int read_vorltcl_files();
// Results: 1 when tcl/vorl.tcl is in the working directory.
int ui_scripts_installed();
// Results: 1 when the scripts have made a top-level window of their own
// (the root "." is withdrawn and does not count), else 0.
int ui_has_window();
// Evaluates a script file.
// Results: the interpreter's result text, also after an error (reported as
// tcl_command does); "" without an interpreter.
const char *tcl_eval_file(const char *path);
// Prints the missing-installation message for path ("Can't find <path>.
// Please set the environment variable VORL_HOME ...").
void print_vorl_home_message(const char *path);
// Runs the scripts' process_user_scripts. Results: 1.
int process_user_tcl_scripts();
// Does nothing: the scripts build the user interface.
void create_ui(int argc, char **argv);

// ===========================================================================
// tcl_access.cpp: the interpreter's variables, its events and the main window
// ===========================================================================

struct Tk_Window_;
struct _XDisplay;

// The Tk main window and its X display; NULL until Tk has started.
extern Tk_Window_ *tkmainwindow;
extern _XDisplay *display;

// vorl_get_tcl_interp (the interpreter, NULL before Tcl starts) is in
// vorl_plugin.h.
// Evaluates "update": pending events and idle tasks run inside the caller.
void tcl_update();
// Runs pending events, without waiting, until none is left.
void handle_tcl_events();
// Sets the global variable name to the decimal text of value / to text
// (NULL as ""). Nothing without an interpreter.
void tcl_set_int(const char *name, int value);
void tcl_set_string(const char *name, const char *text);
// The global variable's value; NULL when it is unset or there is no
// interpreter.
const char *tcl_get_string(const char *name);
// The Tk main window's position and size; left as they were before Tk has
// started.
void tcl_get_window_coors(int *x, int *y);
void tcl_get_window_size(int *width, int *height);

// ===========================================================================
// status.cpp: the coordinate read-outs of the status area and its refresh
// ===========================================================================

// The number templates of the read-outs; each "@" stands for the precision
// digit until set_info_precision puts it in.
extern char coor_string[];    // "X %3.@f Y %3.@f Z %3.@f"
extern char size_string[];    // "W %3.@f H %3.@f D %3.@f"
extern char vertex_string[];  // "V X%.@f Y%.@f  Z%.@f"
extern char distance_string[]; // "Distance: %.@f"

// Puts the preference info_decimal_precision in place of every "@" of the
// templates; a value outside 0 to 7 prints "WARNING - illegal
// info_decimal_precision (%d) should be 0->7, using 3" and uses 3. Only the
// first call changes the templates (a read-out made before it makes it).
void set_info_precision();
// Sets the scripts' variables ::coors and ::size (NULL as "").
void display_coor_data(const char *coors, const char *size);
// The read-outs shown while the mouse moves and drags; each sets ::coors
// and ::size:
//   show_coors: point; size " "
//   show_size: " "; |b - a| per axis
//   show_coors_and_dim: point; |b - a| per axis
//   show_coors_and_point: point; vertex with the vertex template
//   show_coors_and_bb: point; a - b per axis, or position b when a == b
//   show_coors_and_len: point; the distance from a to b
//   show_angle: "<degrees> degrees" (one decimal); size ""
void show_coors(const point3_t *point);
void show_size(const point3_t *a, const point3_t *b);
void show_coors_and_dim(const point3_t *point, const point3_t *a, const point3_t *b);
void show_coors_and_point(const point3_t *point, const point3_t *vertex);
void show_coors_and_bb(const point3_t *point, const point3_t *a, const point3_t *b);
void show_coors_and_len(const point3_t *point, const point3_t *a, const point3_t *b);
void show_angle(float degrees);

extern "C" {
// Recomputes the selection's box (find_bounding_box), then asks the scripts
// to refresh the status area (display_status). Nothing in the program calls
// it: it is there for plug-ins and tools.
void update_ui(void);
}

// ===========================================================================
// selected_object.cpp: the selected object of single-object helpers
// ===========================================================================

// The first object of vorl_selection_get_objects() when at least one object
// is selected, else NULL.
// Side effects: prints "problem in get_current_selected_object -report"
// when the count says objects are selected but none is flagged.
VorlObject *get_current_selected_object();

// ===========================================================================
// command_result.cpp: the answer of the current sub-command
// ===========================================================================

// The answer is one heap string (or none) owned here; Tcl receives it as
// the sub-command's result.
extern "C" {
// The answer, or NULL when there is none.
char *command_result_get();
// Replaces the answer by a copy of text (none for NULL); returns it.
char *command_result_set(const char *text);
void command_result_clear();
// Appends text (NULL changes nothing; a missing answer counts as ""); returns
// the answer.
char *command_result_append_string(const char *text);
// Appends printf-formatted text of any length.
void command_result_appendf(const char *format, ...) __attribute__((format(printf, 1, 2)));
void command_result_append_int(int value);     // "%d"
void command_result_append_hex(int value);     // "%x"
void command_result_append_float(float value); // "%f"
// Appends the handle of p (its address as a 64-bit decimal).
void command_result_append_handle(const void *p);
}
// Appends the handle of each item, each followed by a blank.
void command_result_append_handle_list(listitem *items);

// handle_of and handle_parse are in model/model.h (entity.cpp).

// ===========================================================================
// app/command_table.cpp: the static table of vorl sub-commands (the top
// layer's; the row record and the table are declared here for the
// dispatcher, which is handed the table with use_command_table)
// ===========================================================================

// Handle words (objects, entities, classes, resources) reach handlers as
// vorl_handle_t (model.h): the full 64-bit value of the word, which the
// handler looks up before use.

// One sub-command of vorl. A static row calls its handler through
// typed_call, which converts the words to the handler's own parameter types
// (int and vorl_handle_t for d, float for f, const char * for s, or
// (int, char **) for "argv"); the compiler checks that they agree with the
// row's template. A run-time row (or a static row whose handler was
// replaced) has no typed_call: its handler is called through the switch
// over the accepted templates, with int, float and char * parameters.
struct command_t {
    const char *name;          // the word, matched exactly
    vorl_command_func handler; // run-time or replaced handler, else NULL
    int nargs;                 // words after the sub-command (not checked for NULL, "argv")
    const char *arg_template;  // NULL, "argv", or one of d f s per word
    const char *usage;         // may be NULL
    const char *help;          // may be NULL
    void (*typed_call)(int argc, char **argv); // argc, argv as do_command's
};

// The built-in sub-commands in their documented order; a row's handler and
// typed_call change only through vorl_replace_command_function.
extern command_t commands[];
extern const int num_commands;

// Whether the sub-command only reads: a static row of a query, help, list or
// a redraw, with its own handler. Those may run while an undo, redo or push
// is in progress; every other row, and every run-time sub-command, may
// change the scene and is refused then.
int command_only_reads(const command_t *command);
// Whether the row's words must all be numbers (the transforms: a word atof
// reads as 0 would move, turn or flatten what the user did not ask for).
int command_wants_number_words(const command_t *command);

// The letter templates the dispatcher can call (besides NULL and "argv").
inline constexpr const char *kAcceptedTemplates[] = {
    "d", "f", "s", "dd", "df", "ddd", "dsd", "dss", "ss", "ssd", "sss", "dsss", "sd", "sdd",
    "ds", "ff", "fff", "fffd", "ffffff", "dffffff", "dffffffffffffff"};

// ===========================================================================
// dispatcher.cpp: the vorl command and its dispatcher
// ===========================================================================

// The run-time sub-commands (command_t *, owned, never removed), newest
// first.
extern listitem *usercommands;

// The static rows the dispatcher serves after the run-time ones, with the
// two classifications of a row (command_only_reads and
// command_wants_number_words for the built-in table). The top layer hands
// its table over at start-up (app/wiring.cpp); until then only run-time
// sub-commands exist.
struct CommandTable {
    command_t *rows;
    int count;
    int (*only_reads)(const command_t *command);
    int (*wants_number_words)(const command_t *command);
};
// Serves the table (copied); NULL serves none.
void use_command_table(const CommandTable *table);

// Runs one sub-command; word 0 is the sub-command. More than 20 words, an
// unknown word, a wrong count of words, an f word that is not a number (rows
// of command_wants_number_words), an unknown template letter and, while
// undo_stack_busy, a sub-command that is not command_only_reads are
// refused. Results: 0 for a refusal, else 1 (also for no words and for a
// template that cannot be called).
// Side effects: the answer is freed first and then holds the handler's
// answer, or the refusal's text; refusals print on standard output.
int do_command(int argc, char **argv);
// Whether a sub-command's handler is running now.
bool command_running();
// Adds a hook (once, however often it is asked) that runs at the end of
// each outermost sub-command's handler, still counted as running: work
// asked for many times while a command runs is done there once.
void add_command_end_hook(void (*hook)());
// The record of a word: the run-time sub-commands from the newest, then the
// static table in order. Results: NULL when absent.
command_t *find_command(const char *name);
// The Tcl command procedure of vorl: runs do_command on the words after
// "vorl" and hands the answer to Tcl as a copy. Results: always TCL_OK.
// Side effects: an exception from a handler is reported ("Exception in the
// mainloop code of Vorl") and answers ""; a sub-command run while another
// one's handler is running leaves the outer answer as it was.
int command_word_proc(void *client_data, Tcl_Interp *tcl, int argc, const char *argv[]);
// Creates the Tcl command vorl in the interpreter.
void register_vorl_command(Tcl_Interp *tcl);
// Called with 1 before each handler runs; does nothing.
void set_busy_cursor(int on);
// A d word: read as a 64-bit decimal as handle_parse does, then narrowed to
// its low 32 bits, as atoi gives ("1.5" is 1, "abc" 0).
int command_word_int(const char *word);
// An f word: atof narrowed to float (beyond float's range: infinity).
float command_word_float(const char *word);
// Whether the word is a number as strtod reads one, blanks around it
// allowed ("1e5", "-inf" and "nan" are; "", "a" and "1a" are not).
int command_word_is_number(const char *word);
// Refuses the first of the words that is not a number: "<name>: '<word>' is
// not a number", printed and made the answer. Results: 1 when all are.
int command_words_are_numbers(const char *name, int count, char **words);

// vorl help command: the word, a blank, its usage, a line end and its help;
// "" for an unknown word; a usage line for other than one word.
int command_help(int argc, char **argv);
// vorl list: a line per sub-command, run-time ones first (newest first):
// "name usage help", the static rows with the help in double quotes.
int command_list();

// ===========================================================================
// selection_query.cpp: selection queries and region selection
// ===========================================================================

// The vertex marks are model/model.h's (selection_marks.cpp).

// The per-axis maximum and minimum of a and b.
void find_box(point3_t *a, point3_t *b, point3_t *max_out, point3_t *min_out);

// Surface tests, 1 or 0. A polygon (type 0) of n corners is nonplanar when
// n > 2 and a corner lies more than 0.00001 off the plane of its Newell
// normal (all corners on one line: nonplanar); planar is everything else,
// lines and polygons of 2 or fewer corners included. triangle n = 3, quad
// n = 4, more than four n > 4, invalid n < 3; all four polygons only.
int vorl_surface_is_nonplanar(Surface *surface);
int vorl_surface_is_planar(Surface *surface);
int vorl_surface_is_poly_triangle(Surface *surface);
int vorl_surface_is_poly_quad(Surface *surface);
int vorl_surface_poly_has_more_than_four_vertices(Surface *surface);
int vorl_surface_is_invalid_poly(Surface *surface);

// One element of the connected-surface search's array.
struct CSelConnItem {
    Surface *surface;
    unsigned char visited; // 0 or 1
};
// Sorts items first .. last in place by ascending surface address. Results: 1.
int gbxselconn_sort_address_list(CSelConnItem *items, int first, int last);
// Binary search of a sorted array. Results: the index of the element
// holding surface, or -1.
int gbxselconn_search_address_list(CSelConnItem *items, int count, void *surface);

// Surfaces of the material's palette index in the world and below;
// hidden and locked objects give none of their own (their children still
// count). NULL, with a trace line, for a material not in the palette.
listitem *vorl_get_surfaces_by_material(VorlMaterial *material);
// The recursive step of vorl_get_surfaces_by_material, prepending to *out.
void collect_surfaces_with_material(VorlObject *object, int index, listitem **out);

// Handlers of the vorl rows below; none sets an answer. Results: 1 when the
// selection was changed, else 0.
//
// vorl select_surfaces_by_material index: selects the surfaces of that
// material (what they stand for in the select mode) under "select by
// material"; with none, "No surfaces with material #%d" and no record.
int select_surfaces_by_material(int index);
// vorl select_surfaces_by_type word: word is one of nonplanar, planar,
// triangle, quad, morethan4vertices, invalidpoly, badtriangulation (exact
// case). Found: "Selected surfaces: %d"; none: the selection is cleared
// ("None found"), undoable. A missing or unknown word prints a line and
// changes nothing.
int surfaces_select_by_type(int argc, char **argv);
// vorl select_surfaces_connected: adds every surface connected through
// shared edges to a selected whole surface ("Selected %d surfaces");
// surface or vertex mode only (refusals are message boxes).
int command_surfaces_select_connected();
// vorl select_boundary_vertices / select_outer_vertices: the ends of the
// selected / outer edges of the selection that border one surface become
// the selection, in vertex mode (a mode change is a record of its own).
// With none: "select boundary vertices: none found" / "select outer
// vertices: none found", and nothing changes.
int command_select_boundary_vertices();
int command_select_outer_vertices();
// vorl select_loop: surface mode, the ring of quads through two selected
// neighbouring quads; vertex mode, the edge loop through selected edges.
// Adds to the selection; with nothing to follow, only the count message.
int command_select_loop();

// ===========================================================================
// undo.cpp: undo records and the undo stack
// ===========================================================================

// The base of every undo record. A command builds a record and hands it to
// add_undoable, which names it, executes it and keeps it; from then on the
// stack owns it and destroys it through the virtual destructor.
class Undoable {
public:
    Undoable() = default;
    virtual ~Undoable(); // frees name; subclasses free what they took or copied
    Undoable(const Undoable &) = delete;
    Undoable &operator=(const Undoable &) = delete;

    // Performs the change; calls abort() (after telling the user why) when
    // it cannot. The base prints "NO EXECUTE DEFINED FOR UNDOABLE".
    virtual void execute();
    // Takes the change back. The base prints "NO UNDO DEFINED FOR UNDOABLE".
    virtual void undo();
    // Performs the change again; the base calls execute().
    virtual void redo();
    // Calls execute() when repeatable, else prints "repeat called on no
    // redoable Undoable".
    virtual void repeat();

    int is_repeatable() const { return repeatable; }
    int is_redoable() const { return redoable; }
    int allows_further_undos() const { return further_undos; }
    int was_aborted() const { return aborted; }
    const char *get_name() const { return name; }
    // Stores a myalloc copy of text (NULL: no name).
    void set_name(const char *text);
    void abort() { aborted = 1; }
    // Long execute bodies poll this between steps and stop early when set.
    int user_break();

    int repeatable = 0;
    int redoable = 1;      // for subclasses; the stack does not read it
    int further_undos = 1; // 0: no older record survives this one
    char *name = nullptr;
    int aborted = 0;
};

// The number of records on the undo list (linked read-only to ::undo_count).
extern int undo_count;

// Pushes a record: destroys it at once when it is already aborted, else
// names it and executes it. With undo on (undo_levels2 > 0) the record then
// ends every redo (and every older record when it forbids further undos),
// goes on the undo list and, when cleanup is set and the count is above
// undo_levels2, the oldest record is dropped; the labels are refreshed.
// With undo off the record is destroyed after its execute and both lists are
// cleared.
// Results: 1 when the record took effect, 0 when it was aborted (then it is
// destroyed, display_status is called and the lists stay as they were).
// While a push, an undo or a redo is running the record is refused: it is
// destroyed unexecuted, refuse_while_undo_busy prints why, and 0.
int add_undoable_opt(const char *name, Undoable *record, int cleanup);
// add_undoable_opt with cleanup 1.
int add_undoable(const char *name, Undoable *record);
// Whether a push, an undo or a redo is running. Nothing may change the
// scene then: the messages of the running record can pump events that run
// scripts, and the record is still using what such a change would free.
int undo_stack_busy();
// Prints "<what>: refused while an undo, redo or undoable change is in
// progress" on standard output. Results: that line.
std::string refuse_while_undo_busy(const char *what);
// add_undoable_opt with cleanup 0, for records pushed during a mouse drag.
int add_undoable_no_cleanup(const char *name, Undoable *record);
// vorl undo: takes back the newest record and moves it to the redo list.
// Side effects: "nothing to undo." when there is none; silent with undo off
// or while a push, undo or redo is running.
int UNDO();
// vorl redo: performs the newest undone record again.
// Side effects: "nothing to redo." when there is none; silent with undo off
// or while a push, undo or redo is running.
int REDO();
// Destroy every record of the undo (redo) list and set its label to "".
void clear_all_undos();
void clear_all_redos();
// Sends the names of the newest undo and redo records to the scripts
// (set_undo_string, set_redo_string; "" for none).
void update_undo_labels();
// Prints "  <address> <name>" for each record of the list.
void print_undolist(listitem *records);

// ===========================================================================
// selection.cpp: the selection model
// ===========================================================================

// The selected state lives in the flags of vertices, surfaces and objects;
// currentselection (model.h) holds the counts, which are also the next
// order numbers, and the box. An object is selectable when it is visible
// and not locked. Every change ends with find_bounding_box and an
// announcement through selection_changed unless said otherwise.

// A selection-changed callback: the reason announced and its user data.
typedef void (*selection_changed_callback)(const char *reason, void *userdata);

// Registered callbacks and their user data, at the same positions.
extern listitem *selection_changed_callback_list;
extern listitem *selection_changed_userdata_list;

// nothing_is_selected is in vorl_plugin.h.
int selection_get_num_vertices();
int selection_get_num_surfaces();
int selection_get_num_objects();
int vorl_selection_is_empty();
int vorl_get_select_mode();
// Copy the box's corners / centre / size. Results: the box's valid flag.
int vorl_selection_get_bounding_box(point3_t *min_out, point3_t *max_out);
int vorl_selection_get_bounding_box_centre(point3_t *out);
int vorl_selection_get_bounding_box_size(point3_t *out);
// Deprecated: zeroes the three, prints a line saying so. Results: selectmode.
int vorl_get_current_selection(int *a, int *b, int *c);

// Clears every selected flag and order number of the whole tree, the
// counts, the current object and the box's valid flag (the box is not
// recomputed). Side effects: announces "clear_selection", shows "nothing
// selected".
void clear_selection();
// Select (what the select mode makes of) the object and its descendants;
// hidden and locked objects are skipped, their descendants still visited.
void vorl_select_object(VorlObject *object);
void vorl_selection_select_objectlist(listitem *objects);
void vorl_unselect_object(VorlObject *object);
// Vertex mode only (other modes print two lines and change nothing, but
// still recompute and announce).
void vorl_selection_select_vertexlist(listitem *vertices);
void vorl_selection_deselect_vertexlist(listitem *vertices);
// Surface mode: selects the surfaces; vertex mode: their corner vertices in
// corner order (an empty list announces nothing); other modes print two
// lines.
void vorl_selection_select_surfacelist(listitem *surfaces);
// What the surfaces stand for in the current mode: themselves, their corner
// vertices, their owners, or their owners' top-level ancestors. No visible
// or locked test.
void vorl_selection_select_by_surfaces(listitem *surfaces);
void vorl_selection_select_by_surface(Surface *surface);
// Applies a pick of a view: hits are objects in group and object mode,
// surfaces in surface mode, vertices in vertex mode; neither add nor remove
// replaces the selection. Shows a line about what changed.
// Results: 1 when the selection changed (then one "change selection" undo
// record is pushed and "selection_alter" announced), else 0.
int selection_alter(listitem *hits, int add, int remove);
// vorl select_all: everything selectable, as one undoable step.
void select_all();
// vorl select_by_name / unselect_by_name: every selectable object of the
// exact name (not undoable).
void select_by_name(const char *name);
void unselect_by_name(const char *name);
// vorl select_part_selected_surfaces: what the surfaces with a selected
// vertex stand for (not undoable).
void select_part_selected_surfaces();

// Queries: new lists the caller frees with list_free (the items stay).
// Tree walks prepend, so they come out in reverse depth-first order.
// vorl_selection_get_whole_surfaces_all is in vorl_plugin.h.
listitem *vorl_selection_get_objects();         // flagged objects, the world too
listitem *vorl_selection_get_objects_ordered(); // by order number
listitem *vorl_selection_get_groups();          // flagged children of the world, in order
listitem *vorl_selection_get_groups_ordered();
listitem *vorl_selection_get_vertices();
listitem *vorl_selection_get_vertices_ordered();
listitem *vorl_selection_get_surfaces();
// Every vertex the selection stands for (group mode: all vertices of the
// selected top-level objects' trees; object mode: the own vertices of the
// selected objects; surface mode: the vertices of the selected surfaces,
// once; vertex mode: the selected ones).
listitem *vorl_selection_get_vertices_all();
// Surface mode: the selected surfaces; vertex mode: those whose corners are
// all selected; other modes print a line and answer NULL.
listitem *find_selected_whole_surfaces();
// Objects that have something selected in the current mode (group mode:
// the flagged children of the world); the world included when it
// qualifies.
listitem *vorl_selection_get_part_selected_objects();
// Their distinct top-level ancestors, in first-seen order.
listitem *vorl_selection_get_part_selected_toplevel_objects();
// Surface mode: every surface using a vertex of a selected surface; vertex
// mode: every surface with a selected vertex; other modes print a line.
listitem *vorl_selection_get_part_selected_surfaces();
// Polygon objects (type 0) that are flagged or lie below a flagged object.
listitem *vorl_selection_get_poly_objects();
// The unit sum of the normals of the whole surfaces ((1, 0, 0) for a zero
// sum). Results: 1; 0 and (0, 0, 0) when there is no whole surface.
int vorl_selection_get_direction(point3_t *out);

// The recursive collectors behind the queries: each walks the object and
// all its descendants and prepends to *out. The two "of_selected_objects"
// ones collect only in object mode (elsewhere they print a line).
void object_get_objects_selected(VorlObject *object, listitem **out);
void object_get_vertices_selected(VorlObject *object, listitem **out);
void object_get_surfaces_selected(VorlObject *object, listitem **out);
void object_get_all_vertices(VorlObject *object, listitem **out);
void object_get_all_surfaces(VorlObject *object, listitem **out);
void object_get_vertices_of_selected_objects(VorlObject *object, listitem **out);
void object_get_surfaces_of_selected_objects(VorlObject *object, listitem **out);
void object_get_objects_with_selected_vertices(VorlObject *object, listitem **out);
void object_get_objects_with_selected_surfaces(VorlObject *object, listitem **out);
// Surfaces whose corner vertices are all selected (no corners counts).
void object_get_surfaces_fully_selected(VorlObject *object, listitem **out);
// Polygon objects flagged or below a flagged one (ancestor_selected says
// whether an ancestor of object is flagged).
void object_get_poly_objects_selected(VorlObject *object, int ancestor_selected, listitem **out);
// Everything below the flagged children of the world.
void object_get_vertices_of_selected_groups(VorlObject *object, listitem **out);
void object_get_surfaces_of_selected_groups(VorlObject *object, listitem **out);

// Snapshots: the counts, box, select mode and the items selected in that
// mode (group mode the flagged children of the world in world order,
// object and vertex mode by order number, surface mode in tree order).
// They hold pointers only, valid while the items exist.
VorlSelection *vorl_selection_get_snapshot();
// restore_from_snapshot on the live selection, then announces "selection
// restored from snapshot".
void vorl_selection_restore_from_snapshot(VorlSelection *snapshot);
// Frees the snapshot and its item list (not the items); NULL is ignored.
void vorl_selection_free(VorlSelection *snapshot);
// Results: 0 when the live selection has the snapshot's mode, counts and
// items in the same order, else 1 (a NULL snapshot differs).
int selection_differs_from(const VorlSelection *snapshot);

// vorl selection_changed: makes the one selected object (when exactly one
// is counted) the current object, then calls each registered callback with
// the reason, in registration order. A callback removed by an earlier one
// during the same announcement is not called.
void selection_changed(const char *reason);
// A callback registered already is refused with a printed line.
void vorl_add_selection_changed_callback(selection_changed_callback callback, void *userdata);
// Results: 1 when removed, 0 when it was not registered.
int vorl_remove_selection_changed_callback(selection_changed_callback callback);

// ===========================================================================
// modes.cpp: edit modes and select modes
// ===========================================================================

// The edit mode code (100 at first; 999 for an unknown name) and the
// manipulation type of its row (what handles the views draw).
extern int mode;
extern int current_manip_type;

// Lookups in the mode table; the first row of a code or name wins.
// A code without a row: 0 / prints "ERROR!!! mode %d has no equiv manip
// type!" and 0 / prints "ERROR!!! mode %d has no equiv string!" and NULL.
int mode_is_selectable(int code);
int mode_to_manip_type(int code);
const char *mode_to_string(int code);
// A name without a row prints "ERROR!!! mode %s has no equiv number!".
// Results: 999 then.
int string_to_mode(const char *name);
// Finishes a half-drawn object first (modes 20-22), then takes the row's
// code and type and tells the scripts (set_draw_mode_ui). An unknown code
// or name prints two lines and changes neither mode.
void set_new_draw_mode(int code);
void set_new_draw_mode_string(const char *name);
// Changes the select mode as one undoable step (undo_name), converting the
// selection: objects to their surfaces or vertices (whole trees in group
// mode), vertices to their objects or to the surfaces they hold whole,
// surfaces to their objects or vertices, between group and object mode the
// same objects; any other change clears it. The same mode only tells the
// scripts and the status line; a mode outside 0-4 is refused with a line.
void add_undoable_change_select_mode(int new_mode, const char *undo_name);
// vorl set_select_mode: the above named "change select mode".
void set_new_select_mode(int new_mode);
// The scripts' set_select_mode_ui with the mode's name ("tree", "object",
// "surface", "vertex", "light").
void set_new_select_mode_ui(int code);
// The status line of the select mode (nothing for mode 4).
void display_select_mode();

// ===========================================================================
// undo_records.cpp: the generic undo records
// ===========================================================================

// These records are pushed before their caller changes anything (except
// the add-to-world ones, whose execute makes the change).

// The selection before (taken by execute) and after (taken by undo). Undo
// and redo put the snapshot back (with its select mode) and announce "undo"
// / "redo". Base of records that change the selection on the side.
class UndoableSelection : public Undoable {
public:
    UndoableSelection() = default;
    ~UndoableSelection() override;
    void execute() override;
    void undo() override;
    void redo() override;

    VorlSelection *before = nullptr;
    VorlSelection *after = nullptr;
};

// add_undoable_world_add_object(list) are in vorl_plugin.h.
// Each pushes a record under name. Results: add_undoable's.
// The selection as it is now, for a change of the selection that follows.
int add_undoable_change_selection(const char *name);
// For a change of the selection already made: before is the snapshot taken
// ahead of it, and becomes the record's. A selection equal to before pushes
// nothing (before is freed; Results: 0).
int add_undoable_selection_since(const char *name, VorlSelection *before);
// A copy of the whole world, so the caller may change anything. The push
// destroys every older record, so push only for a change that happens.
int add_undoable_all(const char *name);
// The positions of the listed vertices now; the caller then moves them.
int add_undoable_vertex_positions(const char *name, listitem *vertices);
// The centres (loc) of the listed objects now; the caller then changes them.
int add_undoable_object_centres(const char *name, listitem *objects);
// vorl object_recentre / object_mincentre: the selected objects (group and
// object mode) and all their descendants get their centres recomputed
// (middle / minimum corner), as one undoable step. No selected object: no
// step.
void selected_recentre();
void selected_mincentre();

// ===========================================================================
// kept_positions.cpp: the positions a change of geometry replaces
// ===========================================================================

// What a map does to a set of points.
enum class PointsUnder {
    kMove,      // some point moves, all stay finite
    kStay,      // every point maps onto itself
    kNotFinite, // some point would become an infinity or a NaN
};

// The positions a change of geometry replaces, kept so that its undo puts
// them back bit for bit: the inverse arithmetic loses whatever rounding took
// (a move of 1e9 beside 1, a scale by 1e-8). 12 bytes a vertex, 32 an
// object.
class KeptPositions {
public:
    // Keeps the positions of the vertices, in order; restore takes the same
    // vector.
    void keep_vertices(const std::vector<Vertex *> &vertices);
    // Keeps the object's frame (loc and local position) and the positions
    // of its own vertices; with descendants, those of every object below.
    void keep_object(VorlObject *object, bool with_descendants);
    // What the map does to the kept vertex positions and locs.
    PointsUnder classify(const std::function<point3_t(const point3_t &)> &map) const;
    // Puts every kept position back: vertices get their dirty bit; a joint
    // whose local position comes back rebuilds its transforms. vertices is
    // the vector given to keep_vertices.
    void restore(const std::vector<Vertex *> &vertices = {}) const;
    void clear();
    bool empty() const { return listed_.empty() && own_.empty() && frames_.empty(); }

private:
    struct Frame {
        VorlObject *object;
        point3_t loc;
        point3_t local_position;
    };
    std::vector<point3_t> listed_; // of keep_vertices, in order
    std::vector<point3_t> own_;    // of the kept objects' vertices, object by object
    std::vector<Frame> frames_;    // depth first
};

// ===========================================================================
// transform.cpp: moving, rotating and scaling the selection
// ===========================================================================

// What a transform acts on, by select mode: vertex mode the selected
// vertices; surface mode the vertices of the selected surfaces, each once;
// object mode the topmost selected objects with their descendants (a
// selected child of a selected parent moves once), for a scale each
// selected object's own vertices and centre; group mode the selected
// top-level objects with their descendants. Other modes: nothing.
//
// The undoable transforms push one record (see each name below). The
// record takes what it acts on when it first runs, so undo and redo act on
// that whatever the selection has become, and keeps the positions it
// replaces (KeptPositions), so undo gives them back bit for bit and redo
// gives what the first run gave. A selection that stands for nothing, or a
// transform that moves no point, pushes nothing. Words that are not finite
// numbers are refused with the status line "<command>: numbers must be
// finite", a result that would not be finite with "<step name>: the result
// would not be finite" (the scene untouched). Each refreshes the normals of
// what changed shape (while recalc_normals is on), the selection box, the
// views and the status.

// Results: true, after the status line "<command>: numbers must be
// finite", when a value is a NaN or an infinity.
bool refuse_non_finite(const char *command, std::initializer_list<float> values);

// Moves the selection by v ("move selection"; status "move done").
// Results: 1 pushed, 0 refused or nothing selected.
int selected_translate(point3_t *v);
// The same for a move a drag has already made (only recorded).
int selected_translate_moved_already(point3_t *v);
// Moves the selection by v without an undo record.
void selection_translate(point3_t *v);
// vorl move_to x y z: moves the selection so that its box centre lands on
// the point.
int selection_move_to_f(float x, float y, float z);
// Adds v to every point3_t of the list.
void translate_pointlist(listitem *points, point3_t *v);

// Turns the selection by degrees about the axis a view of that projection
// (0-5) looks along, about centre (NULL: the box centre) ("rotate
// selected"). Side effects: status "rotating..."; a view outside 0-5 shows
// "rotate: unknown view %d" and pushes nothing.
int rotate_selected(float degrees, int view, point3_t *centre);
// The same for a rotation a drag has already made (only recorded).
int rotate_selected_rotated_already(float degrees, int view, point3_t *centre);
// vorl rotate_axis_angle axis degrees: rotate_selected with the view of the
// axis (truncated) about the box centre.
int selection_rotate_axis_angle(float axis, float degrees);
// 0 (x) gives view 1, 1 (y) view 2, anything else view 0.
int axis_to_view(int axis);
// vorl rotate rx ry rz: turns the selection by the angles (degrees, about
// x, y, z) about its box centre ("rotate selection"; no redraw).
int rotate_selection_f(float rx, float ry, float rz);
// vorl rotate_about rx ry rz x y z: the same about the point ("rotate
// about").
int rotate_selection_about_f(float rx, float ry, float rz, float x, float y, float z);
// vorl rotate_full_axis_angle ax ay az cx cy cz degrees (axis, pivot,
// angle, in that order) ("rotate about axis"). Another count of words gets
// the dispatcher's wrong-count answer; an axis without direction is
// refused ("rotate about axis: the axis has no direction").
int com_selection_rotate_full_axis_angle(int argc, char **argv);
// Applies global_rotation to the selection about centre (NULL: the box
// centre), then recomputes the box. No undo record.
void rotate_selected_with_global_matrix(point3_t *centre);

// Maps every point the selection scales to (p - centre) x factors + target,
// then refreshes normals and the box. No undo record.
void vorl_selection_scale(point3_t *centre, point3_t *factors, point3_t *target);
// Maps the box a1, a2 onto the box b1, b2 (an axis without extent in a
// takes b's extent as its factor), without / with an undo record ("size
// selection").
void selection_scale_to_bound(point3_t *a1, point3_t *a2, point3_t *b1, point3_t *b2);
int selected_scale_to_bound(point3_t *a1, point3_t *a2, point3_t *b1, point3_t *b2);
// vorl scale sx sy sz: scales about the box centre ("scale selection").
// Results: 0 with "scale: nothing selected" when the box is not valid.
int selected_scale(float sx, float sy, float sz);
// vorl size_to x y z: scales so that the box gets the size; a negative size
// or an axis without extent is left as it is ("size to"). Results: 0 with
// "size to: nothing selected" when the box is not valid.
int selection_size_to(point3_t *size);
int selection_size_to_f(float x, float y, float z);
// A scale whose factors cannot be divided out (a zero) is named "scale
// selected", "size-to" and "size selected" instead.

void scale_object_point(VorlObject *object, point3_t *factors);

// ===========================================================================
// snap.cpp: snapping vertices, aligning objects
// ===========================================================================

// Rounds each coordinate to the nearest multiple of the axis's spacing,
// halves away from zero; a spacing that is not a positive finite number
// leaves its coordinate as it is.
void snap_to_grid_float(point3_t *point, double gx, double gy, double gz);
// snap_to_grid_float with the grid preference, while gridsnap is on.
void snap_to_grid(point3_t *point);

// The vertex commands record the positions of every vertex the selection
// stands for (vorl_selection_get_vertices_all) as one undoable step before
// they move them; with no such vertex, or when the step is not pushed, they
// move nothing.
//
// vorl snaptogrid: every coordinate to the nearest multiple of the grid
// preference ("snap to grid"; gridsnap is not consulted). A grid that is
// not a positive number is refused with a dialog.
int selected_snap_to_grid();
// vorl snaptogether: all to their centroid, summed in double so that it is
// finite ("snap vertices together"); none shows the "select 2 or more
// vertices..." dialog.
int selected_snap_together();
// vorl snaptogetherdistance d: clusters of vertices within d of the first
// vertex not yet taken, each to its centroid ("snap together by distance").
// Side effects: status "vertices moved: %d (%d clusters)"; a centroid that
// overflows (sums in single precision) refuses the whole command with "snap
// together by distance: the result would not be finite".
int selected_snap_together_distance(float distance);
// vorl align_vertices_to_axis axis: the x (0), y (1) or z (2) coordinate to
// 0 ("align vertices"); another axis is refused with a status line.
int selected_vertices_align_to_axis(int axis);
// vorl align_objects x y z code: moves every other selected object, along
// the axes whose word is true, so that its reference point (code 0 box
// maximum, 1 box minimum, 2 box middle, 3 loc) meets the first selected
// object's ("align objects"). Refusals: "expected 4 parameters for align
// command" on standard output; dialogs for no axis, a code outside 0-3 and
// fewer than two objects. An object whose ancestor also moves moves once.
// The two object moves keep the positions they replace, as the transforms
// do; one that moves nothing or would leave a point at infinity pushes
// nothing.
int command_selected_objects_align(int argc, char **argv);
// vorl object_snap_together_by_vertices: moves the object of the first of
// two selected vertices by the second minus the first ("snap object by
// vertices"); dialogs unless there are exactly two in different objects.
int allign_objects_using_2_vert();

// Euclidean distance, computed in extended precision.
double points_dist(point3_t *p, point3_t *q);
// The point (of a list of point3_t *) nearest to p; NULL for an empty list.
point3_t *point_find_nearest(point3_t *p, listitem *points);
// A new list of the vertices within distance of p (in list order), and
// their centroid in out ((0, 0, 0) when none).
listitem *vertexlist_get_closest(listitem *vertices, point3_t *p, float distance, point3_t *out);
// The vertex of the list nearest to vertex within 2000, other than skip and
// any at exactly its position; NULL when none. Prints each distance and the
// result.
Vertex *find_closest(Vertex *vertex, listitem *vertices, Vertex *skip);
// The object's reference point for an alignment code (see align_objects;
// an object without any point uses its loc). Results: 1; 0 for another
// code, out untouched.
int align_get_by_point(VorlObject *object, int code, point3_t *out);

// ===========================================================================
// hide_lock.cpp: hiding and locking objects, and showing and unlocking them
// all again
// ===========================================================================

// New lists (free with list_free; the objects stay where they are):
// group mode, the children of the world that are selectable and not
// selected; object, surface and vertex mode, every object below the world
// that is selectable, has a vertex and is not selected (object mode) / has
// no selected surface / vertex; other modes NULL.
listitem *get_unselected_objects();
listitem *vorl_selection_get_unselected_objects();
// Group mode: the children of the world that are hidden or locked; other
// modes: every object of the tree that is, the world included.
listitem *get_hidden_objects();
// The same for locked objects only.
listitem *get_locked_objects();

// Each is one undoable step that hides (locks) the listed objects with
// their descendants; undo gives every object its own earlier flag and the
// selection back. Nothing to act on: the message with 0 and no step.
// vorl hide_selected / lock_selected: the part-selected objects, then the
// selection is cleared ("objects hidden: %d" / "objects locked: %d").
void hide_selected();
void lock_selected();
// vorl hide_unselected / lock_unselected: get_unselected_objects(); an
// object below them that holds part of the selection stays visible and
// unlocked.
void hide_unselected();
void lock_unselected();
// Takes the object out of the selection, then hides it as "hide selected".
void hide_object_undoable(VorlObject *object);
// vorl unhide / unlock: shows (unlocks) the whole tree as one step, "unhide
// all" / "unlock all"; undo hides (locks) again exactly the objects that
// were hidden (locked), each on its own. With none, only the message ("show
// all done" / "unlock all done").
void show_all();
void unlock_all();

// ===========================================================================
// scene_edit.cpp: deleting and copying the selection, and the clipboard
// ===========================================================================

// Objects outside the scene that the clipboard holds (owned), in the order
// they were copied; NULL when empty.
extern listitem *clipboard;

// Deletes the selection as one step named "delete" (group mode: the
// selected top-level objects; other modes: each part-selected top-level
// object is replaced by a copy of what is not selected, at its place, in
// surface mode at the end of the world's children). Undo appends the
// objects taken out, and redo the copies, at the end of the world's
// children. Results: 1 after the message "<name> done"; 0 after "delete: select
// something first" when nothing is selected or nothing can be deleted.
int delete_selection_with_undo(const char *name);
// vorl delete: delete_selection_with_undo("delete").
int delete_all_selected();
// Copies of what the selection stands for (group mode: the selected
// top-level objects; object mode: each selected object without a selected
// ancestor, with the selected objects below it; surface and vertex mode:
// the selected surfaces and vertices of each part-selected top-level
// object, in copies of its tree). Results: a new list of new objects
// outside the scene, normals computed; the caller owns both.
listitem *clone_selected();
// vorl duplicate: adds copies of the selection to the world as one step
// "duplicate" (they become the selection); moved by the grid-snapped offset
// of 20 pixels of the view under the mouse when shift_duplicated is on.
void selected_duplicate();
// vorl clipboard_copy: the clipboard's objects are deleted and it takes
// clone_selected() ("Selection copied to clipboard").
void clipboard_copy();
// vorl clipboard_cut: the same, then delete_selection_with_undo("cut").
void clipboard_cut();
// vorl clipboard_paste: adds copies of the clipboard's objects to the world
// as one step "paste"; the clipboard keeps its objects, so every paste adds
// the same ("Clipboard pasted"; "clipboard empty" when it is).
void clipboard_paste();

// ===========================================================================
// file_commands.cpp: loading native files, saving the scene or the selection
// ===========================================================================

// Whether path names a file to save or export to. An empty name (or NULL)
// names none: it is refused with the dialog "can't open file '' for
// writing" before anything is written. Results: 1, or 0 after the dialog.
int save_path_given(const char *path);
// vorl save_vorl path: "Saving Vorl file..." in the status line, then
// write_vorl(path). Results: write_vorl's (1 written, 0 after its dialog).
int command_save_vorl(const char *path);
// vorl save_selection_vorl path: "Saving Vorl file..." in the status line,
// then copies of the selection (clone_selected) in a temporary world,
// written with write_vorl_object and freed; the scene and the current file
// stay as they are. Results: write_vorl_object's.
int command_save_selection_vorl(const char *path);
// vorl load_vorl path: clears the selection, "Loading Vorl file..." in the
// status line, then vorl_world_import_file(path) (the suffix picks the
// importer). Results: its result.
int command_load_vorl(const char *path);

extern "C" {
// As load_vorl, without adding the model to the world: clears the
// selection, "Loading Vorl file..." in the status line, then
// vorl_import_file(path). Nothing in the program calls it: it is there for
// plug-ins and tools.
// Results: the model, not in the scene, which the caller then owns; NULL
// when nothing was imported.
VorlObject *command_load_vorl_object(const char *path);
}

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
// unique_names.cpp: object names not taken yet
// ===========================================================================

extern "C" {
// base when no string of names equals it, else base followed by the
// decimal counter ("%s%d") from start upwards until none does.
// Results: base itself, or a static buffer the next call overwrites.
const char *vorl_list_get_unique_object_name(const char *base, int start, listitem *names);
// base followed by the counter ("%s%02d") from start upwards until no
// object of the scene tree has that name; always numbered.
// Results: a static buffer the next call overwrites.
const char *vorl_world_get_unique_object_name(const char *base, int start);
}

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

// ===========================================================================
// plugin_scene.cpp: the scene as plug-ins read it
// ===========================================================================

// vorl_object_get_name and vorl_object_get_contents are in vorl_plugin.h.

// ===========================================================================
// web_browser.cpp: starting the web browser
// ===========================================================================

// vorl start_web_browser url: runs the preference web_browser (a Tcl list:
// the program and its options) with url as one more word, else
// /usr/bin/firefox when it exists, else shows a dialog saying that no
// browser is set. The browser runs detached, without a shell, so no part of
// url is ever interpreted.
void start_web_browser(const char *url);

// ===========================================================================
// file_registry.cpp: the importer and exporter registry
// ===========================================================================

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
// The built-in importers / exporters in their fixed order (start-up);
// the table is the formats' (formats/format_table.cpp).
void vorl_register_internal_file_importers();
void vorl_register_internal_file_exporters();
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
// importer's description. A settings function answering 0 cancels in
// silence.
VorlObject *vorl_import_file(const char *path);
// vorl load_file path: imports path and adds the model to the world, as
// one undo step "load file" that selects it; a loaded world gives its
// children, at the front of the world's, in file order. A loaded world with
// no children adds nothing and shows "Load file:\n\nThe file '%s' holds no
// objects.".
// Results: 1, or 0 when nothing was imported (an empty world included).
int vorl_world_import_file(const char *path);
// Asks the scripts' import dialog for a file, offering every importer.
// Results: the answer ("" when cancelled) valid until the next call; NULL
// without an interpreter.
const char *vorl_file_select_import_name(const char *title);
// vorl load_file_select title: the dialog, then vorl_world_import_file on a
// non-empty answer. Results: its result, or 0.
int vorl_file_select_import(const char *title);
// vorl exporter_write_file name path: runs the exporter of that name on
// the world (without its settings function); the command result is "OK",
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

// ===========================================================================
// object_commands.cpp: sub-commands on one object named by its handle
// ===========================================================================

// vorl object_* object ...: each looks the handle up in the scene tree
// first. A handle naming no object of the scene changes nothing and leaves
// the answer empty; object_get_children, object_find_bound and the
// object_is_* queries also print "<sub-command>: no object with handle
// <handle>". Results: 1 done, 0 refused.
//
// Answers: the name / data / url text; "poly", "group", "light", "world"
// or "uknkown" (joints too); loc as "%g %g %g"; the crease angle "%f"; the
// subdivision level "%d"; the handles of the vertices / surfaces /
// children, each followed by a blank; the object's own find_bound box as
// six "%f " (max, then min), empty when it counted no point.
int command_object_get_name(vorl_handle_t object);
int command_object_get_data(vorl_handle_t object);
int command_object_get_url(vorl_handle_t object);
int command_object_get_type(vorl_handle_t object);
int command_object_get_centre(vorl_handle_t object);
int command_object_get_crease_angle(vorl_handle_t object);
int command_object_get_subdivision_level(vorl_handle_t object);
int command_object_get_vertices(vorl_handle_t object);
int command_object_get_surfaces(vorl_handle_t object);
int command_object_get_children(vorl_handle_t object);
int command_object_find_bound(vorl_handle_t object);
// Sets the crease angle and recalculates the object's normals (no undo).
int command_object_set_crease_angle(vorl_handle_t object, float angle);
// One undoable step "change subdivision level"; a level the object refuses
// shows "subdivision failed" and pushes nothing, the level it has already
// pushes nothing. Results: add_undoable's (1 for the level it has).
int command_object_set_subdivision_level(vorl_handle_t object, int level);
int command_object_calc_normals(vorl_handle_t object);
int command_object_move_to_head(vorl_handle_t object);
int command_object_move_to_tail(vorl_handle_t object);
// "true" / "false". Kept as the scripts expect them, inverted:
// object_is_hidden answers the visible flag, object_is_locked "false" when
// locked, object_is_visible "false" when visible and not locked.
int command_object_is_selected(vorl_handle_t object);
int command_object_is_hidden(vorl_handle_t object);
int command_object_is_locked(vorl_handle_t object);
int command_object_is_visible(vorl_handle_t object);
// Hide / lock first take the object out of the selection; all four act on
// the object and its descendants. Not undoable.
int command_object_hide(vorl_handle_t object);
int command_object_unhide(vorl_handle_t object);
int command_object_lock(vorl_handle_t object);
int command_object_unlock(vorl_handle_t object);
// vorl_select_object / vorl_unselect_object.
int command_object_select(vorl_handle_t object);
int command_object_deselect(vorl_handle_t object);
// vorl set_current_object_data|name|url text: sets the text of the current
// object when there is one still in the scene. Results: 1 set, 0 none.
int set_current_object_data(const char *data);
int set_current_object_name(const char *name);
int set_current_object_url(const char *url);

// ===========================================================================
// scene_queries.cpp: sub-commands that query the selection, the scene and
// the program
// ===========================================================================

// The 3D cursor: (0, 0, 0) at start-up.
extern point3_t cursor;

// Each answers through the command result. Results: 1, or 0 when it
// refused or answered only a fallback.
//
// vorl get_world / get_current_object: a handle ("0" when there is no
// current object or it has left the scene).
int command_get_world();
int command_get_current_object();
// vorl get_selected_objects / get_lights: handles, each followed by a blank.
int command_get_selected_objects();
int command_get_lights();
// vorl selection_get_num_vertices|surfaces|objects: "%d".
int command_selection_get_num_vertices();
int command_selection_get_num_surfaces();
int command_selection_get_num_objects();
// vorl selection_get_info: "<objects> <surfaces> 0 <vertices>".
int command_selection_get_info();
// vorl get_selection_size / get_selection_centre: "%g %g %g" of the box,
// "0 0 0" when it is not valid.
int command_get_selection_size();
int command_get_selection_centre();
// vorl get_axis_from_selection: the unit vector from the second to the
// first of exactly two selected vertices ("got axis from vertices OK");
// "0 1 0" when the box is not valid and nothing for another count, both
// after the status line "get_selection_axis:  select two vertices or one
// edge first".
int command_get_axis_from_selection();
// vorl get_texture_repoff: the current object's texture repeat and offset
// "%f %f %f %f", "1.0 1.0 0.0 0.0" with no current object.
int command_get_texture_repoff();
// vorl get_3d_cursor: "%g %g %g".
int command_get_3d_cursor();
// vorl get_info: one line per object of the tree (indented, counts, a "*"
// when selected; addresses under -debug), count warnings, then the totals.
int command_get_info();
// vorl animator_get_current_time / animator_get_max_time: "%f".
int command_animator_get_current_time();
int command_animator_get_max_time();
// vorl get_platform / get_version_number ("%f") / get_version_string.
int command_get_platform();
int command_get_version_number();
int command_get_version_string();
// vorl palette_get_material index: the material's handle; empty (after the
// palette's line) for an index it has no entry for.
int command_palette_get_material(int index);

// ===========================================================================
// scene_actions.cpp: sub-commands that act on the scene as a whole
// ===========================================================================

// Results: 1, or 0 when nothing was done.
//
// vorl clear_all: destroys every undo and redo record, deletes the world
// and makes a new empty one, resets the hidden/locked flags, clears the
// selection (steps traced under -debug). No redraw.
int command_clear_all();
// vorl clear_selection: the undoable selection change "clear selection",
// then clears the selection and refreshes the status.
int command_clear_selection();
// vorl new_cube: a regular cube added to the world (not undoable); answers
// its handle.
int command_new_cube();
// vorl clone_selection: copies of the selection added to the world as the
// undo record "duplicate selection"; nothing for an empty selection.
int command_clone_selection();
// vorl move x y z / move_selection: selected_translate by the offset.
int move_selection(point3_t *offset);
int command_move(float x, float y, float z);
// vorl recalc_normals_all: object_calc_normals_force on the world.
int command_recalc_normals_all();
// vorl set_3d_cursor x y z: sets cursor.
int command_set_3d_cursor(float x, float y, float z);
// vorl execute command: prints "Vorl executing '<command>'" and runs it
// with system. Results: 0 when no shell could be started.
int command_execute(const char *command);
// vorl menu_credits: the credits in a message dialog.
int command_menu_credits();

// ===========================================================================
// entity_commands.cpp: sub-commands on entities, their classes and resources
// ===========================================================================

// Each answers through the command result; a handle that names nothing is
// refused with a line on standard output, an empty answer and 0.

// vorl entity_set_value entity resource_name value
int command_entity_set_value(vorl_handle_t entity, const char *name, const char *value);
// vorl entitymanager_get_all: every live entity, oldest first, each + " "
int command_entitymanager_get_all();
// vorl entitymanager_get_by_class classname: those of that own class
int command_entitymanager_get_by_class(const char *class_name);
// vorl entity_class_get_resources class: own resources, then the superclass's...
int command_entity_class_get_resources(vorl_handle_t klass);
// vorl resource_get_name|resource_get_type|resource_get_flags resource
int command_resource_get_name(vorl_handle_t resource);
int command_resource_get_type(vorl_handle_t resource);
int command_resource_get_flags(vorl_handle_t resource);
// The class's own resources only (no table row uses it).
int com_class_get_resources_local(vorl_handle_t klass);

// ===========================================================================
// selected_refresh.cpp: what the selection touches refreshed, its whole
// surfaces hidden or deleted
// ===========================================================================

// The same over every object that has something selected
// (vorl_selection_get_part_selected_objects): refresh; refresh only while
// the recalc_normals preference is on; the forced recalculation;
// refresh_subdivision; and the material refresh of the subdivided ones.
void selected_objects_refresh();
void selected_calc_normals();
void selected_calc_normals_force();
void selected_refresh_subdivisions();
void selected_refresh_subdivision_material();
// Sets subdivisions_dirty on every object that has something selected and
// on all its descendants, so their copies are rebuilt when next asked for.
void vorl_selected_dirty_subdivisions();
// surfacelist_delete_with_vertices on the surfaces the selection holds
// whole (find_selected_whole_surfaces). No undo record.
void selected_surfaces_delete_with_vertices();
// vorl surfaces_hide_selected: hides the surfaces the selection holds
// whole; when there was one, redraws and refreshes the status. No undo.
void surfaces_hide_selected();
// vorl surfaces_unhide_all: shows every surface of the scene, redraws and
// refreshes the status. No undo.
void surfaces_unhide_all();
// vorl entity_get_class|entity_get_class_name|entity_get_resource
// entity [name]: the class's handle, its name, the resource's handle ("0"
// when the class has none of that name). A handle naming no live entity
// prints "<sub-command>: no entity with handle <handle>" and answers
// nothing.
int command_entity_get_class(vorl_handle_t entity);
int command_entity_get_class_name(vorl_handle_t entity);
int command_entity_get_resource(vorl_handle_t entity, const char *name);
// vorl entity_get_value entity name: the value in its type's text form
// (int, boolean, uchar, ushort "%d"; entity a handle; float "%f"; string
// the text; point and rgb "%g %g %g"; list each item's handle and a
// blank). Refusals print their lines and answer nothing.
int command_entity_get_value(vorl_handle_t entity, const char *name);
