// keys_test.cpp: keys pressed in an orthographic and the perspective view, without X.
#include "view/drag.h"
#include "model/alloc.h"
#include "model/bounds.h"
#include "model/camera.h"
#include "model/object.h"
#include "model/object_class.h"
#include "model/prefs_values.h"
#include "model/world.h"
#include "shell/dispatcher.h"
#include "shell/prefs.h"
#include "shell/selection.h"
#include "shell/tcl_bridge.h"
#include "view/keys.h"
#include "view/view.h"

#include "support/commands.h"
#include "support/fixtures.h"
#include "support/ui_sink.h"
#include "view/view_recorder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

namespace
{

// The preferences the keys flip, each linked to its Tcl variable.
int *const kToggled[] = {
    &prefs.preview_subdivisions_orth,
    &prefs.preview_subdivisions_3d,
    &prefs.show_drawgrid,
    &prefs.grid3d_show,
    &prefs.show_normals_orth,
    &prefs.show_3d_normals,
    &prefs.orth_textures,
    &prefs.view3dtextures,
    &prefs.filled_orth,
    &prefs.view3dmode,
};
// Names in the same order as kToggled, index for index: observe() pairs them by position and
// SetUp() traces "prefs_" plus each name, so a new preference goes into both arrays at the same
// index.
const char *const kToggledNames[] = {
    "preview_subdivisions_orth",
    "preview_subdivisions_3d",
    "show_drawgrid",
    "grid3d_show",
    "show_normals_orth",
    "show_3d_normals",
    "orth_textures",
    "view3dtextures",
    "filled_orth",
    "view3dmode",
};

std::string num(double v)
{
    // Room for "%.4g" of any double: a sign, four digits, a point and an exponent.
    char text[32];
    snprintf(text, sizeof text, "%.4g", v);
    return text;
}

// Joins the three coordinates with commas, as in the walk camera's start "0,0,5".
std::string point(const point3_t &p)
{
    return num(p.x) + "," + num(p.y) + "," + num(p.z);
}

// What a key can change, as name=value words.
using State = std::vector<std::pair<std::string, std::string>>;

// Reads every value a key may change into name/value pairs whose order and count never depend on
// the scene, which lets changes() compare entry i with entry i.
State observe(const VorlViewWin &front, const VorlViewWin &persp)
{
    State state;
    for (size_t i = 0; i < sizeof kToggled / sizeof kToggled[0]; i++)
        state.emplace_back(kToggledNames[i], std::to_string(*kToggled[i]));
    // Globals, read directly so their change shows even though no view records it: 'e' gives
    // mode=2 and 'r' mode=1 in the table.
    state.emplace_back("mode", std::to_string(mode));
    state.emplace_back("selectmode", std::to_string(selectmode));
    // Objects/surfaces/vertices: "0/6/0" once 's' turns the selected cube into its six selected
    // surfaces.
    state.emplace_back("selected", std::to_string(currentselection->num_objects) + "/" +
                                       std::to_string(currentselection->num_surfaces) + "/" +
                                       std::to_string(currentselection->num_vertices));
    // Looked up by name each time, so a deleted cube reads "gone" instead of being dereferenced.
    VorlObject *cube = fixture::find("cube");
    state.emplace_back("cube", !cube ? "gone" : cube->visible ? "shown" : "hidden");
    // Seeded with extremes near the float range's limits so that any bound found replaces them;
    // the call takes max before min.
    point3_t max = {-3.4028e38f, -3.4028e38f, -3.4028e38f};
    point3_t min = {3.4028e38f, 3.4028e38f, 3.4028e38f};
    find_object_bound(world, &max, &min);
    // Minimum first: the unit cube grown by ']' reads "-0.05,-0.05,-0.05..1.05,1.05,1.05".
    state.emplace_back("box", point(min) + ".." + point(max));
    state.emplace_back("front.scale", num(front.scale));
    state.emplace_back("front.origin", num(front.origin[0]) + "," + num(front.origin[1]) + "," +
                                           num(front.origin[2]));
    // Offsets as integers and the scale through num(): Alt+Up gives "0,-1,1" and Shift+Alt+Up
    // scales 1 by 1.01.
    state.emplace_back("front.image", std::to_string(front.background_image_xoffset) + "," +
                                          std::to_string(front.background_image_yoffset) + "," +
                                          num(front.background_image_scale));
    // Only the perspective view is read through its camera; the orthographic one through its own
    // scale and origin.
    const VorlCamera &camera = *persp.camera;
    // Two angles only: an orbit Up gives "-10,0" and Left "0,-10".
    state.emplace_back("camera.rotation", num(camera.rotation.x) + "," + num(camera.rotation.y));
    state.emplace_back("camera.scale", num(camera.scale));
    state.emplace_back("camera.location", point(camera.location));
    state.emplace_back("camera.direction", point(camera.direction));
    // 0 or 1, set by kWalk; the '1' and '2' keys only report through ui_view_camera_set_walk, so
    // the table expects no state change for them.
    state.emplace_back("camera.walk", std::to_string(camera.walk_vehicle));
    // Reset to 0.005 by prepare() and TearDown(), so comma and period read 0.004 and 0.006.
    state.emplace_back("eyedist", num(anaglyph_stereo_eyedist));
    return state;
}

// The words of after that differ from before.
std::string changes(const State &before, const State &after)
{
    // Both states must come from observe(), so they share length and order; names are taken from
    // after.
    std::string out;
    // Changed words are separated by single spaces; an unchanged state gives "", the table's way
    // of saying a key changed nothing.
    for (size_t i = 0; i < after.size(); i++)
        if (after[i].second != before[i].second)
            out += (out.empty() ? "" : " ") + after[i].first + "=" + after[i].second;
    return out;
}

// Skips leading newlines, then cuts at the next one: "\nObject hierarchy:\n..." gives "Object
// hierarchy:".
std::string first_line(const std::string &text)
{
    const size_t start = text.find_first_not_of('\n');
    // Empty text or text of newlines only gives "", matching the table's empty printed field.
    if (start == std::string::npos)
        return "";
    // When no newline follows, find returns npos and substr clamps, so the rest of the text is
    // returned whole.
    return text.substr(start, text.find('\n', start) - start);
}

// The scene each case starts from; prepare() builds it.
enum Setup { kNothing, kCube, kTopFace, kOneVertex, kWalk, kButtonHeld };

// One key press and everything it should cause; an empty string expects nothing changed, called,
// redrawn or printed.
struct KeyCase {
    const char *command; // keypresswin or keypress
    const char *window;  // .front (projection 0, id 0) or .persp (id 3)
    // A character (Escape as "\x1b", "\x7f") or a key name such as "Up" or "bracketright"; the
    // last case's empty key must be ignored.
    const char *key;
    // Qualifiers add up: 5 is Shift with Control, 9 Shift with Alt.
    int qualifiers; // Shift 1, Control 4, Alt 8
    Setup setup;
    // What changed, then the scripts' procedures called (linked: a linked
    // variable's write trace), the views redrawn and the first line printed.
    const char *state;
    // In the form calls() produces: each procedure with its arguments, joined by "; ", with
    // set_redo_string left out.
    const char *calls;
    // "front", "persp", "front persp" in that order, or "".
    const char *redrawn;
    const char *printed;
};

// Worked numbers in the cases: an orthographic pan moves the origin 20 against the arrow (Up gives
// y -20, Left x +20); Control+Up multiplies scale 100 by 1.1 to 110, Control+Down divides it to
// 90.91; walk Left turns direction (0,0,-1) by 5 degrees to (-sin 5, 0, -cos 5) =
// (-0.08716,0,-0.9962), and Shift triples that to 15 degrees, giving 0.2588 and 0.9659; walk Up
// moves z from 5 to 4.8, and with Shift five times as far, to 4.
const KeyCase kKeyCases[] = {
    // Orthographic letters: either case, neither Shift nor Control; each
    // ends with the status refresh (sync_ui).
    {"keypresswin", ".front", "w", 0, kNothing, "filled_orth=0",
     "linked prefs_filled_orth 0; display_message {wireframe view}; sync_ui", "front", ""},
    {"keypresswin", ".front", "W", 0, kNothing, "filled_orth=0",
     "linked prefs_filled_orth 0; display_message {wireframe view}; sync_ui", "front", ""},
    {"keypresswin", ".front", "W", 1, kNothing, "", "", "", ""},
    {"keypresswin", ".front", "w", 4, kNothing, "", "", "", ""},
    {"keypresswin", ".front", "w", 8, kNothing, "filled_orth=0",
     "linked prefs_filled_orth 0; display_message {wireframe view}; sync_ui", "front", ""},
    {"keypresswin", ".front", "d", 0, kNothing, "preview_subdivisions_orth=0",
     "linked prefs_preview_subdivisions_orth 0; display_message {subdivision preview off}; sync_ui",
     "front", ""},
    {"keypresswin", ".front", "g", 0, kNothing, "show_drawgrid=0",
     "linked prefs_show_drawgrid 0; display_message {grid OFF}; sync_ui", "front", ""},
    {"keypresswin", ".front", "n", 0, kNothing, "show_normals_orth=1",
     "linked prefs_show_normals_orth 1; display_message {display of normals ON}; sync_ui", "front",
     ""},
    {"keypresswin", ".front", "t", 0, kNothing, "orth_textures=0",
     "linked prefs_orth_textures 0; display_message {textures OFF}; sync_ui", "front", ""},
    {"keypresswin", ".front", "1", 0, kNothing, "", "", "", ""},
    {"keypresswin", ".front", "2", 0, kNothing, "", "", "", ""},
    {"keypresswin", ".front", "p", 0, kNothing, "", "", "", ""},
    {"keypresswin", ".front", "e", 0, kCube, "mode=2",
     "set_draw_mode_ui extrude; display_message {drag selection in orth window to extrude}; "
     "sync_ui",
     "front persp", ""},
    {"keypresswin", ".front", "r", 0, kCube, "mode=1",
     "set_draw_mode_ui rotate; display_message rotate; sync_ui", "front persp", ""},
    // A select mode is an undoable step.
    {"keypresswin", ".front", "s", 0, kCube, "selectmode=2 selected=0/6/0",
     "set_undo_string {change select mode}; display_message {nothing selected}; display_message "
     "{select mode set to 'surface'}; set_select_mode_ui surface; sync_ui",
     "front persp", ""},
    // Escape clears the selection without an undo step.
    {"keypresswin", ".front", "\x1b", 0, kCube, "selected=0/0/0",
     "display_message {nothing selected}; sync_ui", "front persp", ""},
    {"keypresswin", ".front", "\x7f", 0, kCube, "selected=0/0/0 cube=gone box=0,0,0..0,0,0",
     "display_message {deleting selection}; display_message {nothing selected}; sync_ui; "
     "set_undo_string delete; display_message {delete done}; sync_ui",
     "front persp", ""},
    {"keypresswin", ".front", "h", 0, kCube, "selected=0/0/0 cube=hidden",
     "display_message {nothing selected}; sync_ui; display_message {objects hidden: 1}; "
     "set_undo_string {hide selected}; sync_ui",
     "front persp", ""},
    {"keypresswin", ".front", "f", 0, kCube, "front.scale=240 front.origin=-120,-120,-120",
     "display_message {viewing selection}; sync_ui", "front", ""},
    {"keypresswin", ".front", "?", 0, kNothing, "", "sync_ui", "", "Object hierarchy:"},
    // Bevel pushes the top out by bevel_out; indent keeps it in its plane.
    {"keypresswin", ".front", "b", 0, kTopFace, "box=0,0,0..1,1,1.05",
     "display_message {bevelling 1 surfaces...}; set_progress_bar 100; display_message {nothing "
     "selected}; set_progress_bar 0; display_message {surfaces beveled: 1}; sync_ui; "
     "set_undo_string bevel; sync_ui",
     "front persp", ""},
    // Combine wants two surfaces or more: one is refused with a dialog,
    // whose cause the status line repeats.
    {"keypresswin", ".front", "c", 0, kTopFace, "",
     "display_message {finding edges}; tk_messageBox {Combine surfaces: select two or more "
     "adjacent surfaces}; sync_ui; display_message {Combine surfaces: select two or more "
     "adjacent surfaces}; sync_ui",
     "", ""},
    {"keypresswin", ".front", "i", 0, kTopFace, "",
     "display_message {indenting 1 surfaces...}; set_progress_bar 100; display_message {nothing "
     "selected}; set_progress_bar 0; display_message {surfaces indented: 1}; sync_ui; "
     "set_undo_string indent; sync_ui",
     "front persp", ""},
    // Orthographic named keys: pan 20 (50 with Shift), zoom with Control,
    // the background image with Alt.
    {"keypresswin", ".front", "Up", 0, kNothing, "front.origin=0,-20,0", "", "front", ""},
    {"keypresswin", ".front", "Up", 1, kNothing, "front.origin=0,-50,0", "", "front", ""},
    {"keypresswin", ".front", "Left", 0, kNothing, "front.origin=20,0,0", "", "front", ""},
    {"keypresswin", ".front", "Right", 1, kNothing, "front.origin=-50,0,0", "", "front", ""},
    {"keypresswin", ".front", "Down", 0, kNothing, "front.origin=0,20,0", "", "front", ""},
    {"keypresswin", ".front", "Up", 4, kNothing, "front.scale=110", "", "front", ""},
    {"keypresswin", ".front", "Up", 5, kNothing, "front.scale=150", "", "front", ""},
    {"keypresswin", ".front", "Down", 4, kNothing, "front.scale=90.91", "", "front", ""},
    {"keypresswin", ".front", "Left", 4, kNothing, "front.origin=20,0,0", "", "front", ""},
    {"keypresswin", ".front", "Up", 8, kNothing, "front.image=0,-1,1", "", "front", ""},
    {"keypresswin", ".front", "Up", 9, kNothing, "front.image=0,0,1.01", "", "front", ""},
    {"keypresswin", ".front", "Down", 9, kNothing, "front.image=0,0,0.9901", "", "front", ""},
    {"keypresswin", ".front", "Left", 1 << 17, kNothing, "front.image=1,0,1", "", "front", ""},
    {"keypresswin", ".front", "Right", 8, kNothing, "front.image=-1,0,1", "", "front", ""},
    {"keypresswin", ".front", "Delete", 0, kCube, "selected=0/0/0 cube=gone box=0,0,0..0,0,0",
     "display_message {deleting selection}; display_message {nothing selected}; sync_ui; "
     "set_undo_string delete; display_message {delete done}",
     "front persp", ""},
    {"keypresswin", ".front", "bracketright", 0, kCube, "box=-0.05,-0.05,-0.05..1.05,1.05,1.05",
     "display_message {size done}; sync_ui; set_undo_string {scale selection}", "front persp", ""},
    {"keypresswin", ".front", "braceleft", 0, kCube, "box=0.25,0.25,0.25..0.75,0.75,0.75",
     "display_message {size done}; sync_ui; set_undo_string {scale selection}", "front persp", ""},
    {"keypresswin", ".front", "plus", 0, kTopFace, "box=0,0,0..1,1,1.1",
     "display_message {move done}; sync_ui; set_undo_string {move selection}", "front persp", ""},
    {"keypresswin", ".front", "minus", 0, kTopFace, "box=0,0,0..1,1,0.9",
     "display_message {move done}; sync_ui; set_undo_string {move selection}", "front persp", ""},
    {"keypresswin", ".front", "plus", 0, kOneVertex, "",
     "display_message {move along normals: no whole surfaces selected}", "", ""},
    {"keypresswin", ".front", "period", 0, kNothing, "", "", "", ""},
    {"keypresswin", ".front", "F5", 0, kNothing, "", "", "", ""},

    // Perspective letters: no status refresh; the toggles redraw the
    // perspective views.
    {"keypresswin", ".persp", "w", 0, kNothing, "view3dmode=1",
     "linked prefs_view3dmode 1; display_message {wireframe view}", "persp", ""},
    {"keypresswin", ".persp", "W", 1, kNothing, "", "", "", ""},
    {"keypresswin", ".persp", "d", 0, kNothing, "preview_subdivisions_3d=0",
     "linked prefs_preview_subdivisions_3d 0; display_message {subdivision preview OFF in 3D "
     "window}",
     "persp", ""},
    {"keypresswin", ".persp", "g", 0, kNothing, "grid3d_show=0",
     "linked prefs_grid3d_show 0; display_message {grid OFF}", "persp", ""},
    {"keypresswin", ".persp", "n", 0, kNothing, "show_3d_normals=1",
     "linked prefs_show_3d_normals 1; display_message {display of normals ON in 3D window}",
     "persp", ""},
    {"keypresswin", ".persp", "t", 0, kNothing, "view3dtextures=0",
     "linked prefs_view3dtextures 0; display_message {textures OFF in 3D window}", "persp", ""},
    {"keypresswin", ".persp", "2", 0, kNothing, "", "ui_view_camera_set_walk 3 1", "", ""},
    {"keypresswin", ".persp", "1", 0, kWalk, "", "ui_view_camera_set_walk 3 0", "", ""},
    {"keypresswin", ".persp", "p", 0, kNothing, "", "", "",
     "camera location 0.000000 0.000000 5.000000"},
    {"keypresswin", ".persp", "e", 0, kCube, "mode=2",
     "set_draw_mode_ui extrude; display_message {drag selection in an orth window to extrude}",
     "front persp", ""},
    {"keypresswin", ".persp", "\x1b", 0, kCube, "", "", "", ""},
    {"keypresswin", ".persp", "b", 0, kTopFace, "box=0,0,0..1,1,1.05",
     "display_message {bevelling 1 surfaces...}; set_progress_bar 100; display_message {nothing "
     "selected}; set_progress_bar 0; display_message {surfaces beveled: 1}; sync_ui; "
     "set_undo_string bevel",
     "front persp", ""},
    // Orbit camera: spins by key_rotate_degs_3d, zooms with Control.
    {"keypresswin", ".persp", "Left", 0, kNothing, "camera.rotation=0,-10", "", "persp", ""},
    {"keypresswin", ".persp", "Right", 9, kNothing, "camera.rotation=0,10", "", "persp", ""},
    {"keypresswin", ".persp", "Up", 0, kNothing, "camera.rotation=-10,0", "", "persp", ""},
    {"keypresswin", ".persp", "Down", 1, kNothing, "camera.rotation=10,0", "", "persp", ""},
    {"keypresswin", ".persp", "Up", 4, kNothing, "camera.scale=1.1", "", "persp", ""},
    {"keypresswin", ".persp", "Down", 4, kNothing, "camera.scale=0.9091", "", "persp", ""},
    // Walk camera: moves by move_dist (0.2, times 5 with Shift), turns by
    // move_angle (5 degrees, times 3 with Shift).
    {"keypresswin", ".persp", "Up", 0, kWalk, "camera.location=0,0,4.8", "", "persp", ""},
    {"keypresswin", ".persp", "Up", 1, kWalk, "camera.location=0,0,4", "", "persp", ""},
    {"keypresswin", ".persp", "Down", 0, kWalk, "camera.location=0,0,5.2", "", "persp", ""},
    {"keypresswin", ".persp", "Up", 8, kWalk, "camera.location=0,0.2,5", "", "persp", ""},
    {"keypresswin", ".persp", "Down", 8, kWalk, "camera.location=0,-0.2,5", "", "persp", ""},
    {"keypresswin", ".persp", "Left", 8, kWalk, "camera.location=-0.2,0,5", "", "persp", ""},
    {"keypresswin", ".persp", "Right", 9, kWalk, "camera.location=1,0,5", "", "persp", ""},
    {"keypresswin", ".persp", "Left", 0, kWalk, "camera.direction=-0.08716,0,-0.9962", "", "persp",
     ""},
    {"keypresswin", ".persp", "Right", 1, kWalk, "camera.direction=0.2588,0,-0.9659", "", "persp",
     ""},
    {"keypresswin", ".persp", "Up", 4, kWalk, "camera.direction=0,0.08716,-0.9962", "", "persp",
     ""},
    {"keypresswin", ".persp", "Down", 4, kWalk, "camera.direction=0,-0.08716,-0.9962", "", "persp",
     ""},
    // Other named keys.
    {"keypresswin", ".persp", "comma", 0, kNothing, "eyedist=0.004", "", "persp",
     "anaglyph_stereo_eyedist 0.004000"},
    {"keypresswin", ".persp", "period", 0, kNothing, "eyedist=0.006", "", "persp",
     "anaglyph_stereo_eyedist 0.006000"},
    {"keypresswin", ".persp", "bracketleft", 0, kCube, "box=0.05,0.05,0.05..0.95,0.95,0.95",
     "display_message {size done}; sync_ui; set_undo_string {scale selection}", "front persp", ""},
    {"keypresswin", ".persp", "BackSpace", 0, kCube, "selected=0/0/0 cube=gone box=0,0,0..0,0,0",
     "display_message {deleting selection}; display_message {nothing selected}; sync_ui; "
     "set_undo_string delete; display_message {delete done}",
     "front persp", ""},
    {"keypresswin", ".persp", "F5", 0, kNothing, "", "", "", ""},

    // By view id; an unknown window or id, and any key while a button is
    // held, is ignored.
    {"keypress", "0", "g", 0, kNothing, "show_drawgrid=0",
     "linked prefs_show_drawgrid 0; display_message {grid OFF}; sync_ui", "front", ""},
    {"keypress", "3", "g", 0, kNothing, "grid3d_show=0",
     "linked prefs_grid3d_show 0; display_message {grid OFF}", "persp", ""},
    {"keypress", "9", "g", 0, kNothing, "", "", "", ""},
    {"keypresswin", ".nowhere", "g", 0, kNothing, "", "", "", ""},
    {"keypresswin", ".front", "g", 0, kButtonHeld, "", "", "", ""},
    {"keypresswin", ".persp", "Left", 0, kButtonHeld, "", "", "", ""},
    {"keypresswin", ".front", "", 0, kNothing, "", "", "", ""},
};

// Shared by every case: prefs, mode and the scripts' recording are set up per test and restored
// afterwards, since keys write globals.
class Keys : public ::testing::Test
{
  protected:
    static void SetUpTestSuite()
    {
        // A function-local static flag, so init_prefs runs at most once per process even if suite
        // set-up runs again.
        static bool registered = false;
        if (!registered) {
            init_prefs();
            registered = true;
        }
    }
    // Order matters: prefs and mode are saved before anything changes them, redraws are allowed so
    // views record "redraw", and the Tcl links must exist before traces are added to their
    // variables.
    void SetUp() override
    {
        fixture::reset_scene();
        saved_prefs = prefs;
        saved_mode = mode;
        prefs.allow_redraws = 1;
        register_vorl_command(interp);
        prefs_link_to_tcl();
        // A write trace calls its command with the variable name, element and operation appended;
        // args takes them, and the value is read from the global after the write, so a toggle
        // records "linked prefs_filled_orth 0".
        ui.eval("proc linked {name args} {lappend ::ui_calls [list linked $name [set ::$name]]}");
        // For each name this builds, for example, "trace add variable ::prefs_show_drawgrid write
        // {linked prefs_show_drawgrid}".
        for (const char *name : kToggledNames) {
            const std::string variable = std::string("prefs_") + name;
            ui.eval(
                ("trace add variable ::" + variable + " write {linked " + variable + "}").c_str());
        }
    }
    // Undoes what a case may leave: a held button from kButtonHeld, mode from 'e' or 'r', toggled
    // prefs, the eye distance from comma or period, and the scene.
    void TearDown() override
    {
        mousedown = 0;
        mode = saved_mode;
        prefs = saved_prefs;
        anaglyph_stereo_eyedist = 0.005f;
        fixture::reset_scene();
    }
    // Every procedure call recorded but the redo menu's, in order, as
    // "proc words" joined by "; ".
    std::string calls()
    {
        // lmap drops set_redo_string records by continue and turns each remaining record back into
        // words such as "display_message {grid OFF}"; the results are joined with "; ".
        return ui.eval("join [lmap call $::ui_calls {\n"
                       "    if {[lindex $call 0] eq {set_redo_string}} continue\n"
                       "    string trim [lrange $call 0 end]\n"
                       "}] {; }");
    }

    // Copies taken in SetUp() and written back in TearDown().
    VorlPrefs saved_prefs;
    int saved_mode = 0;
    UiSink ui;
};

// Every setup starts from a reset scene holding one unit cube named "cube", with mode 0 and eye
// distance 0.005, so no case sees another's effects.
void prepare(Setup setup, RecordingView &persp)
{
    fixture::reset_scene();
    VorlObject *cube = fixture::add_to_world(fixture::cube("cube"));
    mode = 0;
    anaglyph_stereo_eyedist = 0.005f;
    switch (setup) {
    case kCube:
        // The whole cube; Escape, delete and hide then expect the counts to drop to 0/0/0.
        vorl_select_object(cube);
        break;
    case kTopFace:
        // Surface mode is set before selecting; the bevel, plus and minus cases expect only the
        // box's top at z 1 to move, so surface 1 is that face.
        selectmode = kSelectSurface;
        vorl_selection_select_by_surface(object_get_surface_at(cube, 1));
        break;
    case kOneVertex: {
        selectmode = kSelectVertex;
        // A one-item list on the stack: the cube's vertex 6 and a null next pointer that ends the
        // list.
        listitem single = {object_get_vertex_at(cube, 6), nullptr};
        vorl_selection_select_vertexlist(&single);
        break;
    }
    case kWalk:
        // Only the perspective camera changes, which is why the test makes the views before
        // calling prepare().
        persp.camera->walk_vehicle = 1;
        break;
    case kButtonHeld:
        // A held button; the test clears it after each key, and TearDown() clears it again.
        mousedown = 1;
        break;
    case kNothing:
        break;
    }
}

// Each key in its view: what it changed, what the scripts were told, which
// views were redrawn and what was printed.
TEST_F(Keys, KeyTableInOrthographicAndPerspectiveViews)
{
    // Prefs as SetUp() left them; each case restarts from this, so toggles never add up: the front
    // 'g' and keypress "0" 'g' cases both expect show_drawgrid=0.
    const VorlPrefs defaults = prefs;
    for (const KeyCase &c : kKeyCases) {
        SCOPED_TRACE(std::string(c.command) + " " + c.window + " '" + c.key + "' " +
                     std::to_string(c.qualifiers));
        prefs = defaults;
        // Fresh views for each case, so pan, zoom and camera start over and their recorded calls
        // belong to this case alone; the keypress cases address them by ids "0" and "3".
        RecordingView front(0, 0), persp(3, 6);
        // The names are what keypresswin's window argument must match; ".nowhere" matches neither.
        front.name = string_copy(".front");
        persp.name = string_copy(".persp");
        prepare(c.setup, persp);
        // Taken after prepare(), so the setup itself is never reported as a change.
        const State before = observe(front, persp);
        // Clears what prepare() recorded, such as selection messages, so only the key's calls and
        // redraws are compared.
        ui.clear();
        front.calls.clear();
        persp.calls.clear();

        // Captures stdout around the key and its idle work, for the cases that print ('p', '?',
        // comma, period).
        testing::internal::CaptureStdout();
        // Every case, ignored ones included, expects an empty answer; qualifiers go as decimal
        // text.
        EXPECT_EQ(answer({c.command, c.window, c.key, std::to_string(c.qualifiers)}), "");
        // Runs work queued for idle time, so its effects are in place before the checks.
        run_idle();
        const std::string printed = testing::internal::GetCapturedStdout();
        // Cleared before observing, so a held button cannot reach the next case.
        mousedown = 0;

        EXPECT_EQ(changes(before, observe(front, persp)), c.state);
        EXPECT_EQ(calls(), c.calls);
        // Built in a fixed order, so the result is "front persp" whichever view redrew first.
        std::string redrawn;
        if (!front.of("redraw").empty())
            redrawn = "front";
        if (!persp.of("redraw").empty())
            redrawn += redrawn.empty() ? "persp" : " persp";
        EXPECT_EQ(redrawn, c.redrawn);
        EXPECT_EQ(first_line(printed), c.printed);
    }
}

} // namespace
