// read_in_part.h: the files that loads read only in part, and the scene
// that holds what was read of them.
#pragma once

// 1 while the scene holds a model that a load read only in part (linked to
// the scripts as scene_read_in_part, read-only): the scene then counts as
// changed, though it matches the file as far as the file could be read.
extern int scene_read_in_part;

// Notes that the load of the file at path read it only in part (the reader
// gave the read-in-part box): a later write over that very file asks first.
// The file is known by its device, inode, size and time of change, so
// another name for it (a relative path, a link) asks too, and a file
// written anew since (by this program or another) does not.
void read_in_part_note_file(const char *path);
// A load read the file at path whole (its parts found this time, say): a
// write over it no longer asks.
void read_in_part_forget_file(const char *path);
// The model of such a load went into the scene: scene_read_in_part and
// unsaved_changes become 1 and the scripts are told.
void read_in_part_mark_scene();
// The scene no longer holds such a model (cleared, or saved whole).
void read_in_part_clear_scene();
// Before the scene (or part of it) is written to path: when path is a file
// a load read only in part, asks whether to write over it and lose for good
// what could not be read (question_dialog; headless the answer is no).
// Results: 1 to go on (not such a file, or yes: the file is then forgotten);
// 0 after "file %s not written - it was read only in part" on the status
// line.
int read_in_part_confirm_overwrite(const char *path);
