// prefs.cpp: the preferences: their table, registry, defaults, Tcl links and file.
#include "shell/prefs.h"

#include "model/alloc.h"
#include "model/file_names.h"
#include "model/file_text.h"
#include "model/finite_numbers.h"
#include "model/prefs_values.h"
#include "model/vorl_array.h"
#include "shell/program.h"
#include "shell/tcl_bridge.h"

#include <tcl.h>
#include <tk.h>

#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

VorlArray<prefspec *> pref_array;

// The rows are in file order: the first four as the preferences file has
// always begun, then the rest of each type in turn.
#define PREF_ROW(flags, field) {#field, flags, &prefs.field, nullptr}
prefspec pref_key[] = {
    PREF_ROW(PREF_INT, num_surface_div),
    PREF_ROW(PREF_BOOLEAN, sphere_triangles),
    PREF_ROW(PREF_INT, extrude_num),
    PREF_ROW(PREF_DOUBLE, grid),
    PREF_ROW(PREF_INT, view3dmode),
    PREF_ROW(PREF_INT, meshx),
    PREF_ROW(PREF_INT, meshy),
    PREF_ROW(PREF_INT, vert_size),
    PREF_ROW(PREF_INT, vert_size_selected),
    PREF_ROW(PREF_INT, handle_size),
    PREF_ROW(PREF_INT, hole_percent),
    PREF_ROW(PREF_INT, undo_levels2),
    PREF_ROW(PREF_INT, revolve_degs),
    PREF_ROW(PREF_INT, sgi_anim_frames),
    PREF_ROW(PREF_INT, fov),
    PREF_ROW(PREF_INT, orth_xcursor),
    PREF_ROW(PREF_INT, spline_steps),
    PREF_ROW(PREF_INT, object_centre_size),
    PREF_ROW(PREF_INT, window_3d_width_percent),
    PREF_ROW(PREF_INT, window_3d_height_percent),
    PREF_ROW(PREF_INT, tcl_socket_port),
    PREF_ROW(PREF_INT, pick_pixel_range),
    PREF_ROW(PREF_INT, key_rotate_degs_3d),
    PREF_ROW(PREF_INT, snap_near_pixels),
    PREF_ROW(PREF_INT, revolve_segments),
    PREF_ROW(PREF_INT, grid_object_x),
    PREF_ROW(PREF_INT, grid_object_y),
    PREF_ROW(PREF_INT, ellipse_segments),
    PREF_ROW(PREF_INT, disk_segments),
    PREF_ROW(PREF_INT, cylinder_segments),
    PREF_ROW(PREF_INT, current_tip),
    PREF_ROW(PREF_INT, swap_3ds_yz),
    PREF_ROW(PREF_INT | PREF_NOSAVE, realtime_mirror),
    PREF_ROW(PREF_INT, subdivision_max_polys),
    PREF_ROW(PREF_INT, windowx),
    PREF_ROW(PREF_INT, windowy),
    PREF_ROW(PREF_INT, windowwidth),
    PREF_ROW(PREF_INT, windowheight),
    PREF_ROW(PREF_INT, proj0),
    PREF_ROW(PREF_INT, proj1),
    PREF_ROW(PREF_INT, proj2),
    PREF_ROW(PREF_INT, proj3),
    PREF_ROW(PREF_INT, boundbox_space),
    PREF_ROW(PREF_INT, lock_axis_threshold),
    PREF_ROW(PREF_INT, view_to_print),
    PREF_ROW(PREF_INT, info_decimal_precision),
    PREF_ROW(PREF_INT, subdiv_max_level),
    PREF_ROW(PREF_INT, blockx),
    PREF_ROW(PREF_INT, blocky),
    PREF_ROW(PREF_INT, blockz),
    PREF_ROW(PREF_INT, edge_alpha),
    PREF_ROW(PREF_INT, dxf_circle_points),
    PREF_ROW(PREF_INT, uv_default_texture_width),
    PREF_ROW(PREF_INT, uv_default_texture_height),
    PREF_ROW(PREF_INT, texture_update_tick),
    PREF_ROW(PREF_BOOLEAN, grid3d_show),
    PREF_ROW(PREF_BOOLEAN, show_vertices),
    PREF_ROW(PREF_BOOLEAN, show_drawgrid),
    PREF_ROW(PREF_BOOLEAN, show_objectcentres),
    PREF_ROW(PREF_BOOLEAN, gridsnap),
    PREF_ROW(PREF_BOOLEAN, wireframe_move),
    PREF_ROW(PREF_BOOLEAN, mesh_triangles),
    PREF_ROW(PREF_BOOLEAN, realtimecolour),
    PREF_ROW(PREF_BOOLEAN, independent_scaling),
    PREF_ROW(PREF_BOOLEAN, show_axis),
    PREF_ROW(PREF_BOOLEAN, output_vrml_normals),
    PREF_ROW(PREF_BOOLEAN, output_vrml_textures),
    PREF_ROW(PREF_BOOLEAN, handles_hollow),
    PREF_ROW(PREF_BOOLEAN, show_hidden_3d),
    PREF_ROW(PREF_BOOLEAN, fit_view_after_load),
    PREF_ROW(PREF_BOOLEAN, view3dtextures),
    PREF_ROW(PREF_BOOLEAN, draw_moving_vertices),
    PREF_ROW(PREF_BOOLEAN, headlight),
    PREF_ROW(PREF_BOOLEAN, balloon_help),
    PREF_ROW(PREF_BOOLEAN, gl_concave),
    PREF_ROW(PREF_BOOLEAN, allow_3d_spin),
    PREF_ROW(PREF_BOOLEAN, output_rib_header),
    PREF_ROW(PREF_BOOLEAN, rib_textures),
    PREF_ROW(PREF_BOOLEAN, pov_object_data),
    PREF_ROW(PREF_BOOLEAN, pov_use_object_data),
    PREF_ROW(PREF_BOOLEAN, pov_active_pointer),
    PREF_ROW(PREF_BOOLEAN, use_textures_for_background_images),
    PREF_ROW(PREF_BOOLEAN, show_vertices_3d),
    PREF_ROW(PREF_BOOLEAN, tk_strictmotif),
    PREF_ROW(PREF_BOOLEAN, recalc_normals),
    PREF_ROW(PREF_BOOLEAN, rotate_about_object_centre),
    PREF_ROW(PREF_BOOLEAN, show_window_labels),
    PREF_ROW(PREF_BOOLEAN, rib_use_object_data),
    PREF_ROW(PREF_BOOLEAN, show_selected_vertices_3d),
    PREF_ROW(PREF_BOOLEAN, show_selected_vertices),
    PREF_ROW(PREF_BOOLEAN, cylinder_has_ends),
    PREF_ROW(PREF_BOOLEAN, allow_socket_commands),
    PREF_ROW(PREF_BOOLEAN, show_3d_normals),
    PREF_ROW(PREF_BOOLEAN, middle_button_drags_view),
    PREF_ROW(PREF_BOOLEAN, windows_show_console),
    PREF_ROW(PREF_BOOLEAN, use_rgb_for_orth),
    PREF_ROW(PREF_BOOLEAN, snap_near),
    PREF_ROW(PREF_BOOLEAN, filled_orth),
    PREF_ROW(PREF_BOOLEAN, orth_textures),
    PREF_ROW(PREF_BOOLEAN, orth_headlight),
    PREF_ROW(PREF_BOOLEAN, right_button_zooms_view),
    PREF_ROW(PREF_BOOLEAN, show_surfaces),
    PREF_ROW(PREF_BOOLEAN, show_surfaces_3d),
    PREF_ROW(PREF_BOOLEAN, move_wireframe_orth),
    PREF_ROW(PREF_BOOLEAN, show_locked_3d),
    PREF_ROW(PREF_BOOLEAN, extrude_cap_end),
    PREF_ROW(PREF_BOOLEAN, extrude_delete_original),
    PREF_ROW(PREF_BOOLEAN, save_settings_on_exit),
    PREF_ROW(PREF_BOOLEAN, extrude_flip_cap),
    PREF_ROW(PREF_BOOLEAN, extrude_cap_end),
    PREF_ROW(PREF_BOOLEAN, show_normals_orth),
    PREF_ROW(PREF_BOOLEAN, triangulate_quads),
    PREF_ROW(PREF_BOOLEAN, show_startup_tips),
    PREF_ROW(PREF_BOOLEAN, shift_duplicated),
    PREF_ROW(PREF_BOOLEAN, reduce_keep_original),
    PREF_ROW(PREF_BOOLEAN, polygon_offset),
    PREF_ROW(PREF_BOOLEAN, uveditor_antialias),
    PREF_ROW(PREF_BOOLEAN, realtime_manipulation),
    PREF_ROW(PREF_BOOLEAN, optimize_3ds_import),
    PREF_ROW(PREF_BOOLEAN, printing_force_white_background),
    PREF_ROW(PREF_BOOLEAN, printing_scale_to_fit),
    PREF_ROW(PREF_BOOLEAN, printing_centre),
    PREF_ROW(PREF_BOOLEAN, vrml2_use_object_name_as_desc),
    PREF_ROW(PREF_BOOLEAN, preview_subdivisions_orth),
    PREF_ROW(PREF_BOOLEAN, preview_subdivisions_3d),
    PREF_ROW(PREF_BOOLEAN, show_proxy_subdivisions_3d),
    PREF_ROW(PREF_BOOLEAN, show_proxy_subdivisions_orth),
    PREF_ROW(PREF_BOOLEAN, zoom_accelerated),
    PREF_ROW(PREF_BOOLEAN, md2_swap_yz),
    PREF_ROW(PREF_BOOLEAN, show_view_controls),
    PREF_ROW(PREF_BOOLEAN, show_orth_axis),
    PREF_ROW(PREF_BOOLEAN, select_transparent),
    PREF_ROW(PREF_BOOLEAN, selected_surface_stipple),
    PREF_ROW(PREF_BOOLEAN, lock_move_axis),
    PREF_ROW(PREF_BOOLEAN, uveditor_tile),
    PREF_ROW(PREF_BOOLEAN, nav_select),
    PREF_ROW(PREF_BOOLEAN, show_render_button),
    PREF_ROW(PREF_BOOLEAN, uveditor_selected_surface_stipple),
    PREF_ROW(PREF_BOOLEAN, uveditor_unselected_surface_stipple),
    PREF_ROW(PREF_BOOLEAN | PREF_NOSAVE, allow_redraws),
    PREF_ROW(PREF_BOOLEAN, force_window_focus),
    PREF_ROW(PREF_BOOLEAN, allow_material_rename),
    PREF_ROW(PREF_BOOLEAN, vrml1_flexsim_mode),
    PREF_ROW(PREF_BOOLEAN, smooth_lines),
    PREF_ROW(PREF_BOOLEAN, smooth_surface_outlines),
    PREF_ROW(PREF_BOOLEAN, drag_cones),
    PREF_ROW(PREF_BOOLEAN, drag_cones_orth),
    PREF_ROW(PREF_BOOLEAN, subdiv_hard_boundaries),
    PREF_ROW(PREF_BOOLEAN, uv_map_keep_ratio),
    PREF_ROW(PREF_BOOLEAN, cleanup_bad_surfaces_after_vertex_delete),
    PREF_ROW(PREF_BOOLEAN, backup_vorl_file_overwrites),
    PREF_ROW(PREF_BOOLEAN, hier_start_folded),
    PREF_ROW(PREF_BOOLEAN, use_system_dialogs),
    PREF_ROW(PREF_BOOLEAN, use_system_file_dialogs),
    PREF_ROW(PREF_BOOLEAN, spacemouse_flip_walk_mode),
    PREF_ROW(PREF_BOOLEAN, spacemouse_flip_spin_mode),
    PREF_ROW(PREF_BOOLEAN, spacemouse_move_factor),
    PREF_ROW(PREF_BOOLEAN, spacemouse_rotate_factor),
    PREF_ROW(PREF_BOOLEAN, spacemouse_zoom_factor),
    PREF_ROW(PREF_BOOLEAN, show_locked_objects_as_wireframe),
    PREF_ROW(PREF_BOOLEAN, quenty_ui_mode),
    PREF_ROW(PREF_BOOLEAN, unix_save_on_crash),
    PREF_ROW(PREF_DOUBLE, drawgrid),
    PREF_ROW(PREF_DOUBLE, grid3d_square),
    PREF_ROW(PREF_DOUBLE, grid3d_size),
    PREF_ROW(PREF_DOUBLE, axis_size),
    PREF_ROW(PREF_DOUBLE, fit_view_factor),
    PREF_ROW(PREF_DOUBLE, init3d_x),
    PREF_ROW(PREF_DOUBLE, init3d_y),
    PREF_ROW(PREF_DOUBLE, init3d_z),
    PREF_ROW(PREF_DOUBLE, spike_factor),
    PREF_ROW(PREF_DOUBLE, lightx),
    PREF_ROW(PREF_DOUBLE, lighty),
    PREF_ROW(PREF_DOUBLE, lightz),
    PREF_ROW(PREF_DOUBLE, lightw),
    PREF_ROW(PREF_DOUBLE, font_char_offset),
    PREF_ROW(PREF_DOUBLE, zoom_factor_3d),
    PREF_ROW(PREF_DOUBLE, walk_move_speed),
    PREF_ROW(PREF_DOUBLE, walk_turn_speed),
    PREF_ROW(PREF_DOUBLE, mouse_rotate_degs),
    PREF_ROW(PREF_DOUBLE, convexhull_precision),
    PREF_ROW(PREF_DOUBLE, zoom_factor_2d),
    PREF_ROW(PREF_DOUBLE, pov_up_aspect),
    PREF_ROW(PREF_DOUBLE, pov_right_aspect),
    PREF_ROW(PREF_DOUBLE, background_image_zoom_factor),
    PREF_ROW(PREF_DOUBLE, size_show_normals),
    PREF_ROW(PREF_DOUBLE, grid_3d_line_width),
    PREF_ROW(PREF_DOUBLE, bb_line_width),
    PREF_ROW(PREF_DOUBLE, surface_line_width),
    PREF_ROW(PREF_DOUBLE, last_update_id),
    PREF_ROW(PREF_DOUBLE, snap_together_distance),
    PREF_ROW(PREF_DOUBLE, default_crease_angle),
    PREF_ROW(PREF_DOUBLE, revolve_offset),
    PREF_ROW(PREF_DOUBLE, bevel_indent),
    PREF_ROW(PREF_DOUBLE, bevel_out),
    PREF_ROW(PREF_DOUBLE, indent_distance),
    PREF_ROW(PREF_DOUBLE, move_normal_distance),
    PREF_ROW(PREF_DOUBLE, zoom_accelerated_factor),
    PREF_ROW(PREF_DOUBLE, surface_selected_line_width),
    PREF_ROW(PREF_DOUBLE, ogl_near),
    PREF_ROW(PREF_DOUBLE, ogl_far),
    {"3d_axis_line_width", PREF_DOUBLE, &prefs.threed_axis_line_width, nullptr},
    PREF_ROW(PREF_DOUBLE, mousewheel_factor),
    PREF_ROW(PREF_DOUBLE, whiteboard_accel),
    PREF_ROW(PREF_DOUBLE, material_default_ambient),
    PREF_ROW(PREF_DOUBLE, material_default_specular),
    PREF_ROW(PREF_DOUBLE, material_default_emissive),
    PREF_ROW(PREF_DOUBLE, material_default_shininess),
    PREF_ROW(PREF_DOUBLE, uv_move_x),
    PREF_ROW(PREF_DOUBLE, uv_move_y),
    PREF_ROW(PREF_DOUBLE, uv_shift_x),
    PREF_ROW(PREF_DOUBLE, uv_shift_y),
    PREF_ROW(PREF_DOUBLE, extrude_normal_distance),
    PREF_ROW(PREF_DOUBLE, uv_size_x),
    PREF_ROW(PREF_DOUBLE, uv_size_y),
    PREF_ROW(PREF_DOUBLE, sandio3d_move_factor),
    PREF_ROW(PREF_DOUBLE, sandio3d_move_pixels),
    PREF_ROW(PREF_DOUBLE, sandio3d_turn_degs),
    PREF_ROW(PREF_DOUBLE, sandio3d_zoom_factor),
    PREF_ROW(PREF_HEX, col_background),
    PREF_ROW(PREF_HEX, col_foreground),
    PREF_ROW(PREF_HEX, col_line),
    PREF_ROW(PREF_HEX, col_selline),
    PREF_ROW(PREF_HEX, col_vert),
    PREF_ROW(PREF_HEX, col_selvert),
    PREF_ROW(PREF_HEX, col_box),
    PREF_ROW(PREF_HEX, col_grid),
    PREF_ROW(PREF_HEX, col_axis),
    PREF_ROW(PREF_HEX, col_3dgrid),
    PREF_ROW(PREF_HEX, col_3dbackground),
    PREF_ROW(PREF_HEX, col_xaxis),
    PREF_ROW(PREF_HEX, col_yaxis),
    PREF_ROW(PREF_HEX, col_zaxis),
    PREF_ROW(PREF_HEX, col_edge),
    PREF_ROW(PREF_HEX, col_locked),
    PREF_ROW(PREF_HEX, uveditor_edgecol),
    PREF_ROW(PREF_HEX, uveditor_selectedcol),
    PREF_ROW(PREF_HEX, uveditor_bgcol),
    PREF_ROW(PREF_STRING, font_main),
    PREF_ROW(PREF_STRING, font_menu),
    PREF_ROW(PREF_STRING, font_bold),
    PREF_ROW(PREF_STRING, render_command_new),
    PREF_ROW(PREF_STRING, fontpath),
    PREF_ROW(PREF_STRING, pov_file_header),
    PREF_ROW(PREF_STRING, default_dir),
    PREF_ROW(PREF_STRING, load_file_path),
    PREF_ROW(PREF_STRING, save_file_path),
    PREF_ROW(PREF_STRING, texture_file_path),
    PREF_ROW(PREF_STRING, import_file_path),
    PREF_ROW(PREF_STRING, export_file_path),
    PREF_ROW(PREF_STRING, recentfiles0),
    PREF_ROW(PREF_STRING, recentfiles1),
    PREF_ROW(PREF_STRING, recentfiles2),
    PREF_ROW(PREF_STRING, recentfiles3),
    PREF_ROW(PREF_STRING, render_filename),
    PREF_ROW(PREF_STRING, render_type),
    PREF_ROW(PREF_STRING, render_command_param),
    PREF_ROW(PREF_STRING, object_library_path),
    PREF_ROW(PREF_STRING, ttfont_path),
    PREF_ROW(PREF_STRING, web_browser),
    PREF_ROW(PREF_STRING, view_label_0),
    PREF_ROW(PREF_STRING, view_label_1),
    PREF_ROW(PREF_STRING, view_label_2),
    PREF_ROW(PREF_STRING, view_label_3),
    PREF_ROW(PREF_STRING, view_label_4),
    PREF_ROW(PREF_STRING, view_label_5),
    PREF_ROW(PREF_STRING, view_label_6),
    {nullptr, 0, nullptr, nullptr},
};
#undef PREF_ROW

namespace {

// The starting values of prefs, copied back by prefs_set_defaults.
const VorlPrefs kDefaultPrefs;

struct StringDefault {
    char *VorlPrefs::*field;
    const char *text;
};

// The run-time defaults of the built-in strings (web_browser is decided
// when the defaults are set).
const StringDefault kStringDefaults[] = {
    {&VorlPrefs::font_main, "-*-helvetica-medium-r-normal-*-11-*-*-*-*-*-*-*"},
    {&VorlPrefs::font_menu, "-*-helvetica-medium-r-normal-*-11-*-*-*-*-*-*-*"},
    {&VorlPrefs::font_bold, "-*-helvetica-bold-r-normal-*-20-*-*-*-*-*-*-*"},
    {&VorlPrefs::render_command_new, "povray"},
    {&VorlPrefs::fontpath, "./fontwire.vorl"},
    {&VorlPrefs::pov_file_header, ""},
    {&VorlPrefs::default_dir, ""},
    {&VorlPrefs::load_file_path, ""},
    {&VorlPrefs::save_file_path, ""},
    {&VorlPrefs::texture_file_path, ""},
    {&VorlPrefs::import_file_path, ""},
    {&VorlPrefs::export_file_path, ""},
    {&VorlPrefs::recentfiles0, ""},
    {&VorlPrefs::recentfiles1, ""},
    {&VorlPrefs::recentfiles2, ""},
    {&VorlPrefs::recentfiles3, ""},
    {&VorlPrefs::render_filename, "vorlpovfile.pov"},
    {&VorlPrefs::render_type, "POV"},
    {&VorlPrefs::render_command_param, "+UV +UL +A0.2 +FT32 &"},
    {&VorlPrefs::object_library_path, ""},
    {&VorlPrefs::ttfont_path, ""},
    {&VorlPrefs::view_label_0, "Front (xy)"},
    {&VorlPrefs::view_label_1, "Left (zy)"},
    {&VorlPrefs::view_label_2, "Top (xz)"},
    {&VorlPrefs::view_label_3, "Back (xy)"},
    {&VorlPrefs::view_label_4, "Right (zy)"},
    {&VorlPrefs::view_label_5, "Bottom (xz)"},
    {&VorlPrefs::view_label_6, "3D (xyz)"},
};

const char kFileName[] = ".vorlprefs";
const int kFileVersion = 12;
const int kMaxTokens = 20;
const char kBrowser[] = "/usr/bin/firefox";
// The longest line the file may hold (its line end not counted): a longer
// one is an error, so that a huge or endless file cannot exhaust memory.
// The writer leaves out what would not read back.
const size_t kMaxLineBytes = size_t(1) << 20;

// Counts that size what the primitives and edits allocate, bounded when read
// from the file so that a hostile file cannot make a shape of 2,000,000,000
// segments. Counts that are squared (sphere rings and meridians, mesh and
// block divisions) or multiply the user's geometry (revolve, spline) stop
// at 1024; counts of one outline stop at 65535, the corners a surface holds.
struct ReadBound {
    int VorlPrefs::*field;
    int most;
};

const ReadBound kReadBounds[] = {
    {&VorlPrefs::num_surface_div, 1024},
    {&VorlPrefs::meshx, 1024},
    {&VorlPrefs::meshy, 1024},
    {&VorlPrefs::blockx, 1024},
    {&VorlPrefs::blocky, 1024},
    {&VorlPrefs::blockz, 1024},
    {&VorlPrefs::revolve_segments, 1024},
    {&VorlPrefs::spline_steps, 1024},
    {&VorlPrefs::cylinder_segments, 65535},
    {&VorlPrefs::disk_segments, 65535},
    {&VorlPrefs::ellipse_segments, 65535},
    {&VorlPrefs::dxf_circle_points, 65535},
    {&VorlPrefs::grid_object_x, 65535},
    {&VorlPrefs::grid_object_y, 65535},
};

struct KeyName {
    const char *name;
    int code;
};

const KeyName keylist[] = {
    {"Up", 0}, {"Down", 0}, {"Left", 0}, {"Right", 0}, {"Space", 32}, {nullptr, 0},
};

// The type of a preference; the tests run in this order when a plug-in
// sets more than one type bit.
enum class PrefType { Int, Boolean, Double, Hex, String, Key, Unknown };

PrefType type_of(const prefspec *spec)
{
    int flags = spec->flags;
    if (flags & PREF_INT)
        return PrefType::Int;
    if (flags & PREF_BOOLEAN)
        return PrefType::Boolean;
    if (flags & PREF_DOUBLE)
        return PrefType::Double;
    if (flags & PREF_HEX)
        return PrefType::Hex;
    if (flags & PREF_STRING)
        return PrefType::String;
    if (flags & PREF_KEY)
        return PrefType::Key;
    return PrefType::Unknown;
}

bool is_builtin(const prefspec *spec)
{
    const char *value = static_cast<const char *>(spec->value);
    const char *first = reinterpret_cast<const char *>(&prefs);
    return value >= first && value < first + sizeof prefs;
}

class FileCloser {
public:
    explicit FileCloser(FILE *file) : file_(file) {}
    ~FileCloser() { fclose(file_); }
    FileCloser(const FileCloser &) = delete;
    FileCloser &operator=(const FileCloser &) = delete;

private:
    FILE *file_;
};

// Lines of up to kMaxLineBytes, the line end included; the last line may
// lack one.
class LineReader {
public:
    explicit LineReader(FILE *file) : file_(file) {}

    // The next line, or NULL at the end of the file, on a read error or for
    // a line that is too long (too_long() tells; the rest of that line is
    // read past without being kept, so that reading can go on after it).
    char *next()
    {
        line_.clear();
        too_long_ = false;
        int c;
        while ((c = getc(file_)) != EOF) {
            if (c != '\n' && line_.size() >= kMaxLineBytes) {
                too_long_ = true;
                while ((c = getc(file_)) != EOF && c != '\n') {
                }
                return nullptr;
            }
            line_.push_back((char)c);
            if (c == '\n')
                break;
        }
        return line_.empty() ? nullptr : &line_[0];
    }
    bool too_long() const { return too_long_; }

private:
    FILE *file_;
    std::string line_;
    bool too_long_ = false;
};

// Opens path for reading when it is a regular file (a symbolic link is
// followed to one). A FIFO would block the start-up and a device such as
// /dev/zero would feed one endless line; O_NONBLOCK keeps the open itself
// from waiting on a FIFO. Results: the file, or NULL with *not_regular set
// when something else is there.
FILE *open_regular_file(const std::string &path, bool *not_regular)
{
    *not_regular = false;
    int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return nullptr;
    struct stat status;
    if (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        *not_regular = true;
        close(fd);
        return nullptr;
    }
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    FILE *file = fdopen(fd, "r");
    if (!file)
        close(fd);
    return file;
}

// The preferences file at path, when it is one; says so when something
// other than a regular file stands there.
FILE *open_prefs_file(const std::string &path)
{
    bool not_regular = false;
    FILE *file = open_regular_file(path, &not_regular);
    if (not_regular)
        printf("%s is not a regular file - not read as preferences\n", path.c_str());
    return file;
}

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

// VORL_HOME, which is also the working directory once the start-up has
// set it.
const char *install_dir()
{
    return VORL_HOME ? VORL_HOME : ".";
}

// ---------------------------------------------------------------------------
// Reading values
// ---------------------------------------------------------------------------

// A finite number truncated toward zero, clamped to int (a conversion out
// of range would be undefined).
int int_from_number(double number)
{
    if (number >= (double)INT_MAX)
        return INT_MAX;
    if (number <= (double)INT_MIN)
        return INT_MIN;
    return (int)number;
}

// "TRUE" and "FALSE" in any case, else a number whose whole part is not 0.
int boolean_from_text(const char *text, double number)
{
    if (strcasecmp(text, "TRUE") == 0)
        return 1;
    if (strcasecmp(text, "FALSE") == 0)
        return 0;
    return number >= 1.0 || number <= -1.0;
}

// A string preference's cell gets a copy of text, its old string freed.
void replace_string(void *value, const char *text)
{
    char **cell = static_cast<char **>(value);
    vorl_pref_free_string(*cell);
    *cell = vorl_pref_alloc_string(text);
}

// The count bounded as kReadBounds says, with a line when it was too large.
int bounded_count(const prefspec *spec, int count, int line)
{
    for (const ReadBound &bound : kReadBounds) {
        if (spec->value != &(prefs.*bound.field) || count <= bound.most)
            continue;
        printf("prefs file (line %d) - %s %d is more than %d - %d used\n", line, spec->name, count,
               bound.most, bound.most);
        return bound.most;
    }
    return count;
}

void set_from_text(prefspec *spec, const char *text, int line)
{
    void *value = spec->value;
    if (!value)
        return;
    PrefType type = type_of(spec);
    double number = atof(text);
    // A NaN or an infinity would reach the scene, and every save would
    // write it back: the value read before stays.
    if (type == PrefType::Int || type == PrefType::Boolean || type == PrefType::Double) {
        std::string where = "prefs file (line " + std::to_string(line) + ") - " + spec->name;
        if (refuse_non_finite(where.c_str(), {number}, NonFiniteNotice::AlsoPrinted))
            return;
    }
    switch (type) {
    case PrefType::Int:
        *static_cast<int *>(value) = bounded_count(spec, int_from_number(number), line);
        break;
    case PrefType::Boolean:
        *static_cast<int *>(value) = boolean_from_text(text, number);
        break;
    case PrefType::Double:
        *static_cast<double *>(value) = number;
        break;
    case PrefType::Hex: {
        // With or without "0x"; a value without a hex digit keeps the old
        // one.
        char *end = nullptr;
        unsigned long number = strtoul(text, &end, 16);
        if (end == text) {
            printf("prefs file (line %d) - '%s' is not a hex value for %s - ignored\n", line,
                   text, spec->name);
            break;
        }
        if (number > 0xFFFFFFFFul)
            number = 0xFFFFFFFFul;
        *static_cast<int *>(value) = (int)(uint32_t)number;
        break;
    }
    case PrefType::String:
        replace_string(value, text);
        break;
    case PrefType::Key:
        *static_cast<char *>(value) = (char)sym_to_key(text);
        break;
    case PrefType::Unknown:
        break;
    }
}

// ---------------------------------------------------------------------------
// Writing the file
// ---------------------------------------------------------------------------

// "%f" where it reads back as the same number, else all the digits.
void write_double(std::string *line, double number)
{
    char text[512];
    snprintf(text, sizeof text, "%f", number);
    if (strtod(text, nullptr) != number)
        snprintf(text, sizeof text, "%.17g", number);
    *line += text;
}

// Quoted, with \" and \\ escaped, and line ends as \n and \r so that a
// value stays on its line.
void write_quoted(std::string *line, const char *text)
{
    *line += '"';
    for (const char *p = text ? text : ""; *p; p++) {
        switch (*p) {
        case '"':
            *line += "\\\"";
            break;
        case '\\':
            *line += "\\\\";
            break;
        case '\n':
            *line += "\\n";
            break;
        case '\r':
            *line += "\\r";
            break;
        default:
            *line += *p;
        }
    }
    *line += '"';
}

// Results: false when any write failed.
bool write_prefs(FILE *file)
{
    CNumericLocale c_numbers;
    fprintf(file, "VLPR %d\n", kFileVersion);
    std::string line;
    for (int i = 0; i < pref_array.count; i++) {
        const prefspec *spec = pref_array.items[i];
        const void *value = spec->value;
        PrefType type = type_of(spec);
        if ((spec->flags & PREF_NOSAVE) || !value || type == PrefType::Unknown)
            continue;
        line = spec->name;
        line += ' ';
        char number[32];
        switch (type) {
        case PrefType::Int:
            snprintf(number, sizeof number, "%d", *static_cast<const int *>(value));
            line += number;
            break;
        case PrefType::Boolean:
            line += *static_cast<const int *>(value) ? "TRUE" : "FALSE";
            break;
        case PrefType::Double:
            // Only the core can store one (the reader and the links refuse
            // it); written, it would come back at every start.
            if (!is_finite_number(*static_cast<const double *>(value))) {
                printf("preference %s is not a finite number - not saved\n", spec->name);
                continue;
            }
            write_double(&line, *static_cast<const double *>(value));
            break;
        case PrefType::Hex:
            snprintf(number, sizeof number, "0x%X", *static_cast<const unsigned *>(value));
            line += number;
            break;
        case PrefType::String:
            write_quoted(&line, *static_cast<char *const *>(value));
            break;
        case PrefType::Key:
            line += key_to_sym(*static_cast<const unsigned char *>(value));
            break;
        case PrefType::Unknown:
            break;
        }
        // The reader stops at a line it cannot take, losing every later one.
        if (line.size() > kMaxLineBytes) {
            printf("preference %s is longer than a line of the preferences file may be - not "
                   "saved\n",
                   spec->name);
            continue;
        }
        line += '\n';
        fputs(line.c_str(), file);
    }
    return !ferror(file);
}

// The main window's place and size, only while it is shown: a withdrawn
// window reports 1x1 at 0,0.
void store_window_geometry()
{
    if (!interp)
        return;
    Tcl_InterpState state = Tcl_SaveInterpState(interp, TCL_OK);
    Tk_Window main_window = Tk_MainWindow(interp);
    if (main_window && Tk_IsMapped(main_window)) {
        prefs.windowx = Tk_X(main_window);
        prefs.windowy = Tk_Y(main_window);
        prefs.windowwidth = Tk_Width(main_window);
        prefs.windowheight = Tk_Height(main_window);
    }
    Tcl_RestoreInterpState(interp, state);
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
    if (!text)
        text = "";
    size_t length = strlen(text);
    char *copy = Tcl_Alloc((unsigned)length + 1);
    memcpy(copy, text, length + 1);
    return copy;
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
}

void init_prefs()
{
    for (prefspec *row = pref_key; row->name; row++)
        prefs_append_prefspec(row);
    prefs_set_defaults();
}

void prefs_set_defaults()
{
    for (int i = 0; i < pref_array.count; i++) {
        prefspec *spec = pref_array.items[i];
        if (spec->flags & PREF_ALLOC) {
            prefs_set_pref_default(spec);
        } else if (is_builtin(spec) && type_of(spec) == PrefType::String) {
            char **cell = static_cast<char **>(spec->value);
            vorl_pref_free_string(*cell);
            *cell = nullptr;
        }
    }
    prefs = kDefaultPrefs;
    for (const StringDefault &string_default : kStringDefaults)
        prefs.*string_default.field = vorl_pref_alloc_string(string_default.text);
    struct stat status;
    prefs.web_browser = vorl_pref_alloc_string(stat(kBrowser, &status) == 0 ? kBrowser : "");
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
    } else if (link_type == TCL_LINK_DOUBLE) {
        prefs_guard_finite_link(variable.c_str(), static_cast<double *>(registered->value));
    }
    Tcl_RestoreInterpState(interp, state);
}

void vorl_tcl_unlink_pref(prefspec *spec)
{
    if (!interp || !spec || !spec->name)
        return;
    std::string variable = std::string("prefs_") + spec->name;
    prefs_unguard_finite_link(variable.c_str());
    Tcl_UnlinkVar(interp, variable.c_str());
}

void prefs_link_to_tcl()
{
    for (int i = 0; i < pref_array.count; i++)
        vorl_tcl_link_pref(pref_array.items[i]);
}

// ---------------------------------------------------------------------------
// The file
// ---------------------------------------------------------------------------

std::string prefs_get_prefs_filename(bool report)
{
    const char *home = getenv("HOME");
    if (!home) {
        if (report)
            message_dialog("can't get environment variable %s", "HOME");
        return std::string();
    }
    return std::string(home) + "/" + kFileName;
}

int load_prefs_file(int unused)
{
    std::string path = prefs_get_prefs_filename(false);
    if (path.empty())
        return 1;
    FILE *file = open_prefs_file(path);
    if (!file) {
        const char *home = install_dir();
        printf("no Vorl settings file at %s - looking in $VORL_HOME (%s).\n", path.c_str(), home);
        path = std::string(home) + "/" + kFileName;
        file = open_prefs_file(path);
        if (!file) {
            printf("No settings file found at \"%s\"\n - using default setup. That's OK, a file "
                   "will be created when settings are saved.\n",
                   path.c_str());
            return 0;
        }
    }
    FileCloser closer(file);
    LineReader reader(file);
    CNumericLocale c_numbers;
    debugf("reading settings from %s.\n", path.c_str());

    auto too_long = [&](int line) {
        printf("error reading prefs file %s (line %d) - line longer than %zu bytes\n", path.c_str(),
               line, kMaxLineBytes);
        return 0;
    };
    // A file refused whole leaves every setting at its default, which the
    // next save would write over the user's file: it is copied aside first.
    // (The one in VORL_HOME is never saved over.)
    const bool saved_over = path == prefs_get_prefs_filename(false);
    auto refused = [&]() { return saved_over ? prefs_note_file_read(path, true) : ""; };
    auto not_valid = [&]() {
        std::string copy = refused();
        message_dialog("'%s' is not a valid Vorl prefs file.%s%s", path.c_str(),
                       copy.empty() ? "" : "\n", copy.c_str());
        return 0;
    };
    char *text = reader.next();
    if (!text) {
        if (reader.too_long()) {
            too_long(1);
            return not_valid();
        }
        printf("empty preferences file!\n");
        return 1;
    }
    // Editors that write UTF-8 may put a byte-order mark before the magic.
    if (strncmp(text, "\xEF\xBB\xBF", 3) == 0)
        text += 3;
    char *words[kMaxTokens];
    int count = 0;
    if (vorl_get_tokens(text, &count, words, kMaxTokens) < 0)
        printf("Warning: problem reading vorl preference file - too many tokens near line %d\n", 1);
    if (count > 0 && strcmp(words[0], "VRLP") == 0) {
        message_dialog("'%s' is a prefs file from an old version of Vorl.\nsave-settings to "
                       "replace it.\n%s",
                       path.c_str(), refused().c_str());
        return 1;
    }
    if (count == 0 || strcmp(words[0], "VLPR") != 0)
        return not_valid();
    if (count < 2 || atoi(words[1]) <= 11) {
        message_dialog("The prefs file is from an older version of Vorl.\nsave-settings to "
                       "replace it.\n%s",
                       refused().c_str());
        return 0;
    }
    prefs_note_file_read(path, false);

    for (int line = 2;; line++) {
        text = reader.next();
        if (!text) {
            // Skipped, as a malformed line is.
            if (reader.too_long()) {
                too_long(line);
                continue;
            }
            if (ferror(file)) {
                printf("error reading prefs file %s (line %d)\n", path.c_str(), line);
                return 0;
            }
            debugf("prefs file %s loaded OK.\n", path.c_str());
            return 1;
        }
        if (text[0] == '\n' || text[0] == '#')
            continue;
        std::string shown(text, strcspn(text, "\r\n"));
        if (tokenize_line(text, &count, words, kMaxTokens, true) < 0)
            printf("Warning: problem reading vorl preference file - too many tokens on line %d\n",
                   line);
        // A blank line (also a CRLF one) is no record.
        if (count == 0)
            continue;
        // One bad line is skipped: stopping here would leave every later
        // setting at its default, and the next save would write those
        // defaults over the user's values.
        if (count != 2) {
            printf("error reading prefs file (line %d) - expected token value pair - actually "
                   "found %d items '%s'\n",
                   line, count, shown.c_str());
            continue;
        }
        debugf("%d '%s' '%s'\n", line, words[0], words[1]);
        prefspec *spec = vorl_prefs_get_spec(words[0]);
        if (!spec) {
            debugf("prefs token '%s' in prefs file (line %d) - ignored (it may no longer be used "
                   "or be read later on second read after plugins are loaded)\n",
                   words[0], line);
            continue;
        }
        set_from_text(spec, words[1], line);
    }
}

int save_prefs()
{
    store_window_geometry();
    std::string path = prefs_get_prefs_filename();
    if (path.empty() || !prefs_keep_refused_file(path))
        return 0;
    switch (save_file_safely(path, write_prefs)) {
    case SaveResult::CantOpen:
        message_dialog("can't open preferences file '%s' for writing - settings not saved\n",
                       path.c_str());
        return 0;
    case SaveResult::CantWrite:
        message_dialog("error writing preferences file '%s' - settings not saved\n",
                       path.c_str());
        return 0;
    case SaveResult::Saved:
        break;
    }
    printf("Settings have been saved to %s\n", path.c_str());
    return 1;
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
