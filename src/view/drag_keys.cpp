// drag_keys.cpp: the keyboard while a mouse button is held in a window that
// drags (a view, the texture-coordinate editor).
//
// The scripts bind keys on the main window and on other toplevels as well
// as on the drawing windows (the Control shortcuts: undo, new, open, quit,
// ...); a key handled there while a drag is held would change the scene
// under it. So every key press is dropped before any binding sees it while
// a button pressed in a drawing window is held. The buttons are followed
// from their own press and release events: a key event's state cannot tell,
// since one made by `event generate` names no buttons.
#include "view/keys.h"

#include <tk.h>

namespace {

// The X state bits of buttons 1 to 5.
constexpr unsigned kButtonMasks = 0x1f00;

// Bit n - 1: button n (1-3) went down in a drawing window and has not come
// up since.
unsigned held_buttons = 0;

unsigned bit_of(unsigned button)
{
    return button >= 1 && button <= 3 ? 1u << (button - 1) : 0;
}

int drop_keys_during_drag(ClientData, XEvent *event)
{
    // A release anywhere ends the hold: one that went to another window
    // (a dialog's grab) must not leave the keyboard dead.
    if (event->type == ButtonRelease)
        held_buttons &= ~bit_of(event->xbutton.button);
    return event->type == KeyPress && held_buttons != 0 ? 1 : 0;
}

} // namespace

void drag_button_pressed(unsigned button, unsigned state)
{
    // A press with no button held before it: a release that never reached
    // this program is forgotten.
    if (!(state & kButtonMasks))
        held_buttons = 0;
    held_buttons |= bit_of(button);
}

void install_drag_key_guard()
{
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    Tk_CreateGenericHandler(drop_keys_during_drag, nullptr);
}
