// tcl_access.cpp: the interpreter's variables, its pending events and the main window's place.
#include "model/plugin_api.h"
#include "shell/tcl_bridge.h"

#include <tcl.h>
#include <tk.h>

Tcl_Interp *vorl_get_tcl_interp()
{
    return interp;
}

void tcl_update()
{
    tcl_call("update", nullptr);
}

void handle_tcl_events()
{
    if (!interp)
        return;
    // TCL_DONT_WAIT makes Tcl_DoOneEvent return 0 as soon as nothing is pending instead of
    // blocking, so the loop drains the queue and then returns.
    while (Tcl_DoOneEvent(TCL_DONT_WAIT)) {
    }
}

void tcl_set_int(const char *name, int value)
{
    if (!interp)
        return;
    // Global: a handler runs inside the scripts' procedures.
    if (!Tcl_SetVar2Ex(interp, name, nullptr, Tcl_NewIntObj(value),
                       TCL_GLOBAL_ONLY | TCL_LEAVE_ERR_MSG))
        tcl_trace_error(name);
}

void tcl_set_string(const char *name, const char *text)
{
    if (!interp)
        return;
    // A failed set is reported through tcl_trace_error under the variable's name, and nothing is
    // returned to the caller.
    if (!Tcl_SetVar(interp, name, text ? text : "", TCL_GLOBAL_ONLY | TCL_LEAVE_ERR_MSG))
        tcl_trace_error(name);
}

const char *tcl_get_string(const char *name)
{
    if (!interp)
        return nullptr;
    // The text belongs to the interpreter; a caller that keeps it should copy it before the
    // variable changes.
    return Tcl_GetVar(interp, name, TCL_GLOBAL_ONLY);
}

void tcl_get_window_coors(int *x, int *y)
{
    // Without the main window the outputs are not written, so callers should initialise them
    // first.
    if (!tkmainwindow)
        return;
    *x = Tk_X(tkmainwindow);
    *y = Tk_Y(tkmainwindow);
}

void tcl_get_window_size(int *width, int *height)
{
    if (!tkmainwindow)
        return;
    *width = Tk_Width(tkmainwindow);
    *height = Tk_Height(tkmainwindow);
}
