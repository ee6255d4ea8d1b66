// file_commands.h: loading native files, saving the scene or the selection; object names not taken yet
#pragma once

#include "model/plugin_api.h"

class VorlObject;

// ===========================================================================
// file_commands.cpp: loading native files, saving the scene or the selection
// ===========================================================================

// vorl save_vorl path: "Saving Vorl file..." in the status line, then
// write_vorl(path). Results: write_vorl's (1 written, 0 after its dialog).
int command_save_vorl(const char *path);
// vorl save_selection_vorl path: "Saving Vorl file..." in the status line,
// then copies of the selection (clone_selected, objects marked unwritten
// left out) in a temporary world,
// written with write_vorl_object and freed; the scene and the current file
// stay as they are. Results: write_vorl_object's.
int command_save_selection_vorl(const char *path);
// vorl load_vorl path: clears the selection, "Loading Vorl file..." in the
// status line, then vorl_world_import_file(path) (the suffix picks the
// importer). Results: its result.
int command_load_vorl(const char *path);

extern "C" {
// As load_vorl, without adding the model to the world: clears the
// selection, "Loading Vorl file..." in the status line, then
// vorl_import_file(path). Nothing in the program calls it: it is there for
// plug-ins and tools.
// Results: the model, not in the scene, which the caller then owns; NULL
// when nothing was imported.
VorlObject *command_load_vorl_object(const char *path);
}

// ===========================================================================
// unique_names.cpp: object names not taken yet
// ===========================================================================

extern "C" {
// base when no string of names equals it, else base followed by the
// decimal counter ("%s%d") from start upwards until none does.
// Results: base itself, or a static buffer the next call overwrites.
const char *vorl_list_get_unique_object_name(const char *base, int start, listitem *names);
// base followed by the counter ("%s%02d") from start upwards until no
// object of the scene tree has that name; always numbered.
// Results: a static buffer the next call overwrites.
const char *vorl_world_get_unique_object_name(const char *base, int start);
}
