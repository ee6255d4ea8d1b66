// drag_keys.cpp: the keyboard while a mouse button is held in a view.
//
// The scripts bind keys on the main window and on other toplevels as well
// as on the views (the Control shortcuts: undo, new, open, quit, ...); a key
// handled there while a drag is held would change the scene under it. So
// every key press is dropped before any binding sees it while the drag's
// button is held.
#include "view/drag.h"
#include "view/keys.h"

#include <tk.h>

namespace {

// The X state bits of buttons 1 to 5.
constexpr unsigned kButtonMasks = 0x1f00;

int drop_keys_during_drag(ClientData, XEvent *event)
{
    if (event->type != KeyPress || !event_mouse_is_pressed())
        return 0;
    // Only while a button is really down: a release that went to another
    // window (a dialog's grab) must not leave the keyboard dead.
    return (event->xkey.state & kButtonMasks) ? 1 : 0;
}

} // namespace

void install_drag_key_guard()
{
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    Tk_CreateGenericHandler(drop_keys_during_drag, nullptr);
}
