// failing_allocations.h: the test shell's command that makes one allocation fail
#pragma once

struct Tcl_Interp;

// Creates the Tcl command fail_allocation in the interpreter:
//   fail_allocation N SCRIPT
// runs SCRIPT with the N-th allocation of the core (myalloc, its records,
// and operator new) failing as though memory had run out (N = 0: none
// fails); answers the number of allocations made while it ran and whether
// the N-th came (1) or not (0). The script's own errors are the command's.
void register_failing_allocations(Tcl_Interp *tcl);
