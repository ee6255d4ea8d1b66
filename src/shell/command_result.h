// command_result.h: the answer of the current sub-command
#pragma once

#include "model/plugin_api.h"

// The answer is one heap string (or none) owned here; Tcl receives it as
// the sub-command's result.
extern "C" {
// The answer, or NULL when there is none.
char *command_result_get();
// Replaces the answer by a copy of text (none for NULL); returns it.
char *command_result_set(const char *text);
void command_result_clear();
// Appends text (NULL changes nothing; a missing answer counts as ""); returns
// the answer.
char *command_result_append_string(const char *text);
// Appends printf-formatted text of any length.
void command_result_appendf(const char *format, ...) __attribute__((format(printf, 1, 2)));
void command_result_append_int(int value);     // "%d"
void command_result_append_hex(int value);     // "%x"
void command_result_append_float(float value); // "%f"
// Appends the handle of p (its address as a 64-bit decimal).
void command_result_append_handle(const void *p);
}
// Appends the handle of each item, each followed by a blank.
void command_result_append_handle_list(listitem *items);

// handle_of and handle_parse are in model/entity.h.
