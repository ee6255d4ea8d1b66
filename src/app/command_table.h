// command_table.h: the static table of vorl sub-commands (command_table.cpp)
// and the classifiers of its rows; the row record is shell/dispatcher.h.
#pragma once

#include "shell/dispatcher.h"

// The built-in sub-commands in their documented order; a row's handler and
// typed_call change only through vorl_replace_command_function.
extern command_t commands[];
extern const int num_commands;

// Whether the sub-command only reads: a static row of a query, help, list or
// a redraw, with its own handler. Those may run while an undo, redo or push
// is in progress; every other row, and every run-time sub-command, may
// change the scene and is refused then.
int command_only_reads(const command_t *command);
