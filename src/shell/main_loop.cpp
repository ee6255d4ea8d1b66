// main_loop.cpp: the main loop and the exit handler.
#include "shell/shell.h"

#include <tcl.h>
#include <tk.h>

#include <cstdio>
#include <exception>

void exiting()
{
    // Tcl's exit handler comes first, while Tcl still works; the atexit
    // call that follows (or an exit() from C) finds the work done.
    static bool done = false;
    if (done)
        return;
    done = true;
    debugf("exiting\n");
    unload_plugins();
}

void win_mainloop()
{
    Tk_MainLoop();
}

void vorl_mainloop()
{
    // Read once: changing the preference later takes effect at the next start.
    if (prefs.unix_save_on_crash && !install_crash_handler())
        printf("the emergency save could not be set up\n");
    let_crash_signals_reach_this_thread();
    for (;;) {
        try {
            win_mainloop();
        } catch (const std::exception &) {
            message_dialog("Exception in the mainloop code of Vorl");
        }
        // Tk's loop returns at once while no main window is left: that is
        // the end of the program, not a reason to spin.
        if (Tk_GetNumMainWindows() == 0)
            Tcl_Exit(0);
    }
}
