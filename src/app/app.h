// app.h: the program's entry (startup.cpp).
#pragma once

// The program: options, installation directory, classes and world, Tcl/Tk,
// preferences, scripts, ... in their fixed order, then the main loop.
// Side effects: -help and a failure to start Tcl/Tk end the process here
// (status 0 and 1); otherwise only a script's exit ends it.
[[noreturn]] void vorl_main(int argc, char **argv);
