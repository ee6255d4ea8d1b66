// throw_command.cpp: a Tcl extension for the GUI tests only. A test script
// loads it into the running program; it adds the run-time sub-command
// "vorl test_throw", whose handler throws, through the host's exported
// vorl_add_command, as a plug-in would.
#include "vorl_plugin.h"

#include <tcl.h>

#include <stdexcept>

extern "C" int Vorltestthrow_Init(Tcl_Interp *interp);

namespace {

int throw_from_handler()
{
    throw std::runtime_error("thrown by vorl test_throw");
}

} // namespace

extern "C" __attribute__((visibility("default"))) int Vorltestthrow_Init(Tcl_Interp *interp)
{
    vorl_add_command("test_throw", reinterpret_cast<vorl_command_func>(throw_from_handler));
    return TCL_OK;
}
