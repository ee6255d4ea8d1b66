// main_loop.cpp: the main loop and the exit handler.
#include "model/alloc.h"
#include "shell/plugin_host.h"
#include "shell/program.h"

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
    arm_crash_save();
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
