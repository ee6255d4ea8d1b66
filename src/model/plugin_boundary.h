// plugin_boundary.h: no exception crosses into a plug-in's C frames
#pragma once

#include "model/alloc.h"

// Whether the code at address lies outside the program's own image: in a
// plug-in, which is C and may have no unwind tables.
bool called_from_plugin(const void *address);

// Runs the body of a host function of the plug-in interface. Called from
// the program's own code, the body runs as it is (running out of memory
// throws, to where the word running is taken back). Called from a
// plug-in, every exception stops here: the function answers on_failure
// (NULL or 0, as vorl_plugin.h documents), and the word running learns that
// memory ran out. caller: __builtin_return_address(0) of the host function.
template <class Result, class Body>
Result plugin_boundary(const void *caller, Result on_failure, Body &&body)
{
    if (!called_from_plugin(caller))
        return body();
    try {
        return body();
    } catch (...) {
        note_allocation_failure();
    }
    return on_failure;
}

template <class Body> void plugin_boundary(const void *caller, Body &&body)
{
    if (!called_from_plugin(caller)) {
        body();
        return;
    }
    try {
        body();
    } catch (...) {
        note_allocation_failure();
    }
}
