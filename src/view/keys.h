// keys.h: keyboard shortcuts in the views (keys.cpp) and the keyboard during a drag
// (drag_keys.cpp).
#pragma once

class VorlViewWin;

// The eye distance of anaglyph stereo pictures (0.005 at first).
extern float anaglyph_stereo_eyedist;

// A key pressed in the view of that id: key is one character (compared in
// upper case) or an X key-symbol name, qualifiers the X modifier mask.
// Ignored while a mouse button is held in a view and for an id that names
// no view. The perspective view takes every key; an orthographic view
// takes named keys and the characters of its letter table typed without
// Shift and Control. Results: 1 when the key was taken, else 0.
// vorl keypress viewid key qualifiers (no answer).
int handle_key_press(int view_id, const char *key, int qualifiers);
// vorl keypresswin tkpath key qualifiers: the same for the view of that
// window; a path that is no view's is ignored. Results: as
// handle_key_press.
int command_keypresswin(const char *tk_path, const char *key, int qualifiers);
// The perspective view's keys. Results: 1 when taken (a character typed
// with Shift or Control counts as taken and does nothing), 0 for a
// character without a row.
int handle_key_3d(VorlViewWin *view, const char *key, int shift, int control, int alt);
// The named keys (Up, Down, Left, Right, Delete, BackSpace, bracketright,
// bracketleft, braceright, braceleft, plus, minus; comma and period in the
// perspective view). Results: 0 for any other name.
int handle_special_key_press(VorlViewWin *view, const char *key, int qualifiers);
int handle_special_key_3d(VorlViewWin *view, const char *key, int shift, int control, int alt);
// Moves the selection by distance along the average normal of its whole
// surfaces as the step "move selection"; without whole surfaces it only
// says so ("move along normals: no whole surfaces selected").
void selected_move_surfaces_forward(float distance);
// anaglyph_stereo_eyedist up / down by 0.001, printed; the perspective
// views are redrawn.
void anaglyph_stereo_increase_eyedist();
void anaglyph_stereo_decrease_eyedist();
// drag_keys.cpp: while a mouse button is held in a drawing window (a view,
// the texture-coordinate editor), every key press of the application is
// dropped before any script binding sees it (the main window's shortcuts
// too). Installed once, with the Tcl side of the views.
void install_drag_key_guard();
// Button (1-3) went down in a drawing window; state is the press event's
// (the buttons held before it). It is held until its release reaches any
// window of the program.
void drag_button_pressed(unsigned button, unsigned state);
