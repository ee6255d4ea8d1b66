// shell.h: records and cross-file declarations of the application shell.
#pragma once

#include "model/model.h"

#include <cstdarg>

struct Tcl_Interp;

// ===========================================================================
// prefs.cpp: preferences
// ===========================================================================

// The values of the built-in preferences, with their defaults. The core reads
// these fields directly; the scripts reach each one through its linked Tcl
// variable "prefs_<name>" (the field of "3d_axis_line_width" is
// threed_axis_line_width, since a name cannot start with a digit).
struct VorlPrefs {
    // int
    int num_surface_div = 16;
    int extrude_num = 1;
    int view3dmode = 0;
    int meshx = 8;
    int meshy = 8;
    int vert_size = 3;
    int vert_size_selected = 5;
    int handle_size = 12;
    int hole_percent = 50;
    int undo_levels2 = 50;
    int revolve_degs = 360;
    int sgi_anim_frames = 20;
    int fov = 50;
    int orth_xcursor = -1;
    int spline_steps = 4;
    int object_centre_size = 5;
    int window_3d_width_percent = 50;
    int window_3d_height_percent = 50;
    int tcl_socket_port = 1655;
    int pick_pixel_range = 6;
    int key_rotate_degs_3d = 10;
    int snap_near_pixels = 10;
    int revolve_segments = 12;
    int grid_object_x = 8;
    int grid_object_y = 8;
    int ellipse_segments = 16;
    int disk_segments = 12;
    int cylinder_segments = 12;
    int current_tip = 0;
    int swap_3ds_yz = 1;
    int realtime_mirror = 0;
    int subdivision_max_polys = 150000;
    int windowx = 0;
    int windowy = 0;
    int windowwidth = 800;
    int windowheight = 600;
    int proj0 = 0;
    int proj1 = 1;
    int proj2 = 2;
    int proj3 = 6;
    int boundbox_space = 20;
    int lock_axis_threshold = 4;
    int view_to_print = 3;
    int info_decimal_precision = 2;
    int subdiv_max_level = 3;
    int blockx = 3;
    int blocky = 3;
    int blockz = 3;
    int edge_alpha = 127;
    int dxf_circle_points = 60;
    int uv_default_texture_width = 256;
    int uv_default_texture_height = 256;
    int texture_update_tick = 4000.;
    // boolean
    int sphere_triangles = 0;
    int grid3d_show = 1;
    int show_vertices = 1;
    int show_drawgrid = 1;
    int show_objectcentres = 0;
    int gridsnap = 0;
    int wireframe_move = 0;
    int mesh_triangles = 0;
    int realtimecolour = 1;
    int independent_scaling = 1;
    int show_axis = 1;
    int output_vrml_normals = 0;
    int output_vrml_textures = 1;
    int handles_hollow = 0;
    int show_hidden_3d = 0;
    int fit_view_after_load = 1;
    int view3dtextures = 1;
    int draw_moving_vertices = 0;
    int headlight = 1;
    int balloon_help = 1;
    int gl_concave = 1;
    int allow_3d_spin = 1;
    int output_rib_header = 1;
    int rib_textures = 0;
    int pov_object_data = 1;
    int pov_use_object_data = 0;
    int pov_active_pointer = 1;
    int use_textures_for_background_images = 1;
    int show_vertices_3d = 1;
    int tk_strictmotif = 0;
    int recalc_normals = 1;
    int rotate_about_object_centre = 0;
    int show_window_labels = 1;
    int rib_use_object_data = 0;
    int show_selected_vertices_3d = 1;
    int show_selected_vertices = 1;
    int cylinder_has_ends = 1;
    int allow_socket_commands = 0;
    int show_3d_normals = 0;
    int middle_button_drags_view = 1;
    int windows_show_console = 0;
    int use_rgb_for_orth = 1;
    int snap_near = 0;
    int filled_orth = 1;
    int orth_textures = 1;
    int orth_headlight = 1;
    int right_button_zooms_view = 1;
    int show_surfaces = 1;
    int show_surfaces_3d = 1;
    int move_wireframe_orth = 0;
    int show_locked_3d = 1;
    int extrude_cap_end = 1;
    int extrude_delete_original = 1;
    int save_settings_on_exit = 1;
    int extrude_flip_cap = 0;
    int show_normals_orth = 0;
    int triangulate_quads = 0;
    int show_startup_tips = 1;
    int shift_duplicated = 1;
    int reduce_keep_original = 0;
    int polygon_offset = 1;
    int uveditor_antialias = 0;
    int realtime_manipulation = 1;
    int optimize_3ds_import = 1;
    int printing_force_white_background = 1;
    int printing_scale_to_fit = 1;
    int printing_centre = 1;
    int vrml2_use_object_name_as_desc = 0;
    int preview_subdivisions_orth = 1;
    int preview_subdivisions_3d = 1;
    int show_proxy_subdivisions_3d = 0;
    int show_proxy_subdivisions_orth = 0;
    int zoom_accelerated = 1;
    int md2_swap_yz = 1;
    int show_view_controls = 1;
    int show_orth_axis = 1;
    int select_transparent = 1;
    int selected_surface_stipple = 1;
    int lock_move_axis = 0;
    int uveditor_tile = 0;
    int nav_select = 0;
    int show_render_button = 0;
    int uveditor_selected_surface_stipple = 1;
    int uveditor_unselected_surface_stipple = 0;
    int allow_redraws = 1;
    int force_window_focus = 0;
    int allow_material_rename = 0;
    int vrml1_flexsim_mode = 0;
    int smooth_lines = 1;
    int smooth_surface_outlines = 0;
    int drag_cones = 1;
    int drag_cones_orth = 0;
    int subdiv_hard_boundaries = 1;
    int uv_map_keep_ratio = 1;
    int cleanup_bad_surfaces_after_vertex_delete = 1;
    int backup_vorl_file_overwrites = 1;
    int hier_start_folded = 1;
    int use_system_dialogs = 1;
    int use_system_file_dialogs = 1;
    int spacemouse_flip_walk_mode = 0;
    int spacemouse_flip_spin_mode = 0;
    int spacemouse_move_factor = 1;
    int spacemouse_rotate_factor = 1;
    int spacemouse_zoom_factor = 1;
    int show_locked_objects_as_wireframe = 1;
    int quenty_ui_mode = 0;
    int unix_save_on_crash = 1;
    // double
    double grid = 0.1;
    double drawgrid = 1;
    double grid3d_square = 1;
    double grid3d_size = 20;
    double axis_size = 1;
    double fit_view_factor = 0.8;
    double init3d_x = 0;
    double init3d_y = 0;
    double init3d_z = 5;
    double spike_factor = 0.2;
    double lightx = -100;
    double lighty = 10;
    double lightz = 100;
    double lightw = 0;
    double font_char_offset = 0.05;
    double zoom_factor_3d = 1.1;
    double walk_move_speed = 0.02;
    double walk_turn_speed = 0.05;
    double mouse_rotate_degs = 5;
    double convexhull_precision = 1e-05;
    double zoom_factor_2d = 1.05;
    double pov_up_aspect = 1;
    double pov_right_aspect = -1.33;
    double background_image_zoom_factor = 1.01;
    double size_show_normals = 0.2;
    double grid_3d_line_width = 1;
    double bb_line_width = 1;
    double surface_line_width = 1;
    double last_update_id = 0;
    double snap_together_distance = 0.05;
    double default_crease_angle = 45;
    double revolve_offset = 0;
    double bevel_indent = 0.05;
    double bevel_out = 0.05;
    double indent_distance = 0.1;
    double move_normal_distance = 0.1;
    double zoom_accelerated_factor = 1.01;
    double surface_selected_line_width = 1;
    double ogl_near = 0.05;
    double ogl_far = 1e+06;
    double threed_axis_line_width = 2;
    double mousewheel_factor = 4;
    double whiteboard_accel = 1;
    double material_default_ambient = 0.2;
    double material_default_specular = 0.2;
    double material_default_emissive = 0;
    double material_default_shininess = 128;
    double uv_move_x = 0.5;
    double uv_move_y = 0.5;
    double uv_shift_x = 0.1;
    double uv_shift_y = 0;
    double extrude_normal_distance = 1;
    double uv_size_x = 256;
    double uv_size_y = 256;
    double sandio3d_move_factor = 0.1;
    double sandio3d_move_pixels = 10;
    double sandio3d_turn_degs = 2;
    double sandio3d_zoom_factor = 5.;
    // hex
    int col_background = 0x555555;
    int col_foreground = 0xFFFFFF;
    int col_line = 0xAAAAAA;
    int col_selline = 0xFFFFFF;
    int col_vert = 0x0080FF;
    int col_selvert = 0x00FF00;
    int col_box = 0x00FF00;
    int col_grid = 0x454545;
    int col_axis = 0x777777;
    int col_3dgrid = 0xAAAAAA;
    int col_3dbackground = 0x555555;
    int col_xaxis = 0xDD0000;
    int col_yaxis = 0x00CC00;
    int col_zaxis = 0x6666DD;
    int col_edge = 0x333333;
    int col_locked = 0xBBBBBB;
    int uveditor_edgecol = 0xFFFFFF;
    int uveditor_selectedcol = 0x00FF00;
    int uveditor_bgcol = 0x555555;
    // string
    char * font_main = nullptr;
    char * font_menu = nullptr;
    char * font_bold = nullptr;
    char * render_command_new = nullptr;
    char * fontpath = nullptr;
    char * pov_file_header = nullptr;
    char * default_dir = nullptr;
    char * load_file_path = nullptr;
    char * save_file_path = nullptr;
    char * texture_file_path = nullptr;
    char * import_file_path = nullptr;
    char * export_file_path = nullptr;
    char * recentfiles0 = nullptr;
    char * recentfiles1 = nullptr;
    char * recentfiles2 = nullptr;
    char * recentfiles3 = nullptr;
    char * render_filename = nullptr;
    char * render_type = nullptr;
    char * render_command_param = nullptr;
    char * object_library_path = nullptr;
    char * ttfont_path = nullptr;
    char * web_browser = nullptr;
    char * view_label_0 = nullptr;
    char * view_label_1 = nullptr;
    char * view_label_2 = nullptr;
    char * view_label_3 = nullptr;
    char * view_label_4 = nullptr;
    char * view_label_5 = nullptr;
    char * view_label_6 = nullptr;
};

extern VorlPrefs prefs;

// ===========================================================================
// tcl_bridge.cpp: the Tcl interpreter and messages to the user
// ===========================================================================

// The interpreter, or NULL when the core runs headless (tests, start-up).
extern Tcl_Interp *interp;
// The last percentage sent to the progress bar.
extern int current_progress;

// tcl_command, message_dialog, display_message, display_status and
// set_progress_bar are in vorl_plugin.h.

// Calls the script procedure proc with each following text as one word of
// its own (no substitution of any kind: outside text is safe here), in the
// global frame; the list ends with nullptr.
// Results: the interpreter's result text (valid until the next evaluation),
// also after an error; "" with no interpreter.
// Side effects: a Tcl error prints the report of tcl_trace_error.
const char *tcl_call(const char *proc, ...) __attribute__((sentinel));
// Prints "TCL ERROR IN Vorl in <where>:" with the interpreter's result and
// the stack trace (errorInfo).
void tcl_trace_error(const char *where);
// Moves the progress bar to done / total in whole tens of percent: sends
// only a non-zero multiple of 10 that differs from current_progress; a
// total of 0 or less sends nothing.
void set_progress_bar_tick(int total, int done);
// Whether the user asked a long operation to stop: always 0, so nothing
// that polls it is ever interrupted.
int check_escape_pressed();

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

// The handle that names p to the scripts.
vorl_handle_t handle_of(const void *p);
// A handle word read as a 64-bit decimal ("1.5" gives 1, "abc" and NULL 0);
// the caller still looks it up before use.
vorl_handle_t handle_parse(const char *text);

// ===========================================================================
// command_table.cpp: the static table of vorl sub-commands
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

// The letter templates the dispatcher can call (besides NULL and "argv").
inline constexpr const char *kAcceptedTemplates[] = {
    "d",   "f",   "s",    "dd",  "df",  "ddd",  "dsd",    "dss",     "ss",
    "ssd", "sss", "dsss", "sd",  "sdd", "ds",   "ff",     "fff",     "fffd",
    "ffffff", "dffffff", "dffffffffffffff"};

// ===========================================================================
// dispatcher.cpp: the vorl command and its dispatcher
// ===========================================================================

// The run-time sub-commands (command_t *, owned, never removed), newest
// first.
extern listitem *usercommands;

// Runs one sub-command; word 0 is the sub-command. More than 20 words, an
// unknown word, a wrong count of words and an unknown template letter are
// refused. Results: 0 for a refusal, else 1 (also for no words and for a
// template that cannot be called).
// Side effects: the answer is freed first and then holds the handler's
// answer, or the refusal's text; refusals print on standard output.
int do_command(int argc, char **argv);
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

// vorl help command: the word, a blank, its usage, a line end and its help;
// "" for an unknown word; a usage line for other than one word.
int command_help(int argc, char **argv);
// vorl list: a line per sub-command, run-time ones first (newest first):
// "name usage help", the static rows with the help in double quotes.
int command_list();

// ===========================================================================
// selection_query.cpp: selection queries, marks and region selection
// ===========================================================================

// Sets (bit 0 of value is 1) or clears the mark of every vertex of the object
// and of all its descendants.
void object_vertices_mark(VorlObject *object, int value);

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
int add_undoable_opt(const char *name, Undoable *record, int cleanup);
// add_undoable_opt with cleanup 1.
int add_undoable(const char *name, Undoable *record);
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
