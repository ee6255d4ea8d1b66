// tcl_bridge.h: the Tcl interpreter: messages to the user, start-up of Tcl and Tk, access to its variables and events
#pragma once

struct Tcl_Interp;
struct UiHooks;

// ===========================================================================
// tcl_bridge.cpp: the Tcl interpreter and messages to the user
// ===========================================================================

// The interpreter, or NULL when the core runs headless (tests, start-up).
extern Tcl_Interp *interp;

// tcl_command is in vorl_plugin.h; message_dialog, display_message,
// display_status, set_progress_bar and tcl_call reach the scripts through
// these hooks (model/notify.h): each calls the script procedure of the
// same name (a dialog: tk_messageBox, its answer in ::tkms), and does
// nothing without an interpreter (a dialog's text is printed then). The
// status refresh is the status area's own (refresh_status_fields,
// shell/status.h), which the app wires in beside these.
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
// drawmode_preserve, scene_read_in_part, in that order) to Tcl variables of the same names, then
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
