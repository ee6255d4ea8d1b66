// views.cpp: the four views of the minimal scripts on screen, for the benchmarks that draw.
#include "support/views.h"

#include "model/entity.h"
#include "model/material.h"
#include "model/world.h"
#include "shell/dispatcher.h"
#include "shell/prefs.h"
#include "shell/tcl_bridge.h"
#include "view/view.h"

#include <tcl.h>
#include <tk.h>

#include <cstdlib>
#include <string>

bool start_views()
{
    static int started = -1;
    if (started >= 0)
        return started;
    started = 0;
    if (!getenv("DISPLAY"))
        return false;
    init_classes();
    world = new_world();
    init_prefs();
    Tcl_FindExecutable(nullptr);
    interp = Tcl_CreateInterp();
    if (Tcl_Init(interp) != TCL_OK || Tk_Init(interp) != TCL_OK ||
        vorl_views_init_tcl(interp) != TCL_OK)
        return false;
    register_vorl_command(interp);
    // The procedures the core calls in the scripts do nothing here.
    Tcl_Eval(interp, "proc unknown args {}");
    create_palette();
    const int projections[] = {0, 2, 4, 6};
    for (int id = 0; id < 4; id++) {
        // As the scripts make them: sharing their GL objects with the first,
        // named by its ident.
        std::string path = ".view" + std::to_string(id);
        std::string script = "togl " + path +
                             " -rgba true -double true -depth true -width 400 -height 300 -ident view" + std::to_string(id) +
                             (id ? " -sharelist view0;" : ";") + " grid " + path + " -row " + std::to_string(id / 2) +
                             " -column " + std::to_string(id % 2) + "; update";
        if (Tcl_Eval(interp, script.c_str()) != TCL_OK)
            return false;
        if (!make_tcl_window(path.c_str(), id, projections[id]))
            return false;
    }
    Tcl_Eval(interp, "update");
    init_view3d();
    started = 1;
    return true;
}
