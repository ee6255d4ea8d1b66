// file_names.h: file names, safe saving and the current model file
#pragma once

#include <functional>
#include <string>
#include <vector>
#include <cstddef>
#include <cstdio>

// ===========================================================================
// safe_file.cpp: writing a file so that a failed save keeps the old one
// ===========================================================================

enum class SaveResult { Saved, CantOpen, CantWrite };

// Writes path through write (false when a write failed): into a temporary
// file in the same directory, flushed, synced and closed with every result
// checked, then renamed over the target, keeping an existing file's mode. A
// symbolic link is followed to its file first; an existing target that is
// not a regular file (a device, a pipe) is written in place.
// Results: CantOpen when no file could be created, CantWrite when a write,
// the close or the rename failed; the old file is then left as it was.
SaveResult save_file_safely(const std::string &path, const std::function<bool(FILE *)> &write);
// The same for files that belong together: every file is written to its
// temporary one before any is renamed over its target, so that a failure
// while writing any of them leaves all the old files as they were. writers[i]
// writes paths[i], in order; the first failure stops the save. (A rename
// failing after an earlier one succeeded cannot be undone: the files
// renamed so far stay new.)
// Results: as save_file_safely; *failed (when given) gets the position of
// the file that failed.
SaveResult save_files_safely(const std::vector<std::string> &paths,
                             const std::vector<std::function<bool(FILE *)>> &writers,
                             size_t *failed = nullptr);

// ===========================================================================
// current_file.cpp: the model file last read or written
// ===========================================================================

// Records path as the current model file: its full name, its directory (no
// trailing separator; "" for a bare file name) and its file part.
// Side effects: trace lines "path %s" (the directory) and "name %s".
void set_current_file(const char *path);
// The parts of the current file; "" before any was recorded.
const char *current_file_path();
const char *current_file_directory();
const char *current_file_part();

// ===========================================================================
// file_names.cpp: file-name and heap-string utilities
// ===========================================================================

// "/" and "\" both separate directories. Functions writing to out need it
// large enough: the length of the result plus one.
extern "C" {
// 1 for "/..." and for a drive letter ("c:\...", "c:/..."), else 0.
int vorl_filename_has_abs_path(const char *name);
// 1 when name begins with "..", "./" or ".\" or holds a separator, else 0.
int vorl_filename_has_relative_path(const char *name);
// out = dir, "/" unless dir ends in a separator, file; an empty or NULL dir
// gives file. out may be file itself. Results: out.
char *vorl_filename_concat_path_file(const char *dir, const char *file, char *out);
// out = the part after the last separator (all of path without one).
char *vorl_filename_get_file(const char *path, char *out);
// out = the part before the last separator; without one, the working
// directory (out must then hold 256 bytes; "" when it is longer).
char *vorl_filename_get_path(const char *path, char *out);
// Points into path after its last "\" when it has one, else after its last
// "/", else at path.
const char *vorl_basename(const char *path);
// Points at the last "." of name (the suffix with its dot); NULL when there
// is none or name is one character long.
const char *string_get_suffix(const char *name);
// 1 when stat succeeds, else 0.
int vorl_file_exists(const char *path);
// The size stat gives, 0 when it fails.
long long vorl_get_filesize(const char *path);
// Every "/" becomes "\", in place. Results: text.
char *vorl_backslash_string(char *text);
// *text (myalloc, may be NULL) becomes a new string: *text followed by
// tail; the old one is freed. Results: the new string; NULL (and *text
// unchanged) when memory runs out.
char *string_append_string(char **text, const char *tail);
// Frees *text and stores a copy of value (NULL for NULL).
void string_set_value(char **text, const char *value);
}
