/* brickport.h: the brickport plug-in's state and the functions its files
 * share: options, importer and exporter, multi-part files and the search
 * for model files. */
#ifndef BRICKPORT_H
#define BRICKPORT_H

#include "vorl_plugin.h"

#include "brick_support.h"

#include <stdio.h>

#include <string>

namespace brickport {

/* ---- brickport_plugin.cpp: plug-in state and options ---- */

/* The plug-in directory given at load, every backslash turned into a
 * slash. */
extern std::string vorl_plugin_path;
/* Values of the string preferences brickport_base_path (root directory of
 * the part library) and brickport_settings (the option string): texts from
 * the Tcl allocator, linked to prefs_brickport_*; a script may replace
 * them at any time, so read them afresh and never keep the pointer. */
extern char *brickport_base_path;
extern char *brickport_settings;

/* Whether option position is on: its character in brickport_settings is
 * exactly '1'. Positions beyond the text's end (or a negative position)
 * are off. */
bool test_opt(int position);
/* Turns option position off ('0') where the option string reaches it;
 * beyond its end the option is off already. */
void clear_opt(int position);

/* ---- brick_import.cpp ---- */

/*
 * Asks the user for the options and the part library (the script's
 * brk_settings). Results: false when the user cancels.
 */
bool brk_ask_settings();
/*
 * Reads a brick model (".brk", ".dat" or ".mpd") with its sub-files, with
 * the options as they stand. An import that makes nothing shows so in the
 * status line instead of "Done.".
 * Results: the container object holding the model, not in the scene; NULL
 * after a note in the load's box (vorl_load_note), with nothing made, for
 * a model that would make more surfaces and lines, or follow more sub-file
 * placements, than one step of the host makes (vorl_get_made_bounds).
 */
VorlObject *brickport_read(const char *path);
/*
 * brk_ask_settings, then brickport_read.
 * Results: as brickport_read; NULL when the user cancels.
 */
VorlObject *brickport_import(const char *path);

/* ---- brick_files.cpp: multi-part files and the file search ---- */

/* Every path opened by brk_open, in opening order, duplicates included. */
extern xlist_t<std::string> file_list;
/* The file an import reads first (the first section of a multi-part
 * file); brk_open searches its directory. */
extern split_path_t main_file;
/* The file the user named (the multi-part file itself, not its section);
 * brk_open searches its directory too, and with no part library set that
 * directory stands for the library. */
extern split_path_t model_file;

/*
 * Splits a multi-part file (extension "mpd" in any case) into one file per
 * section in a private directory made anew under the system's temporary
 * directory (TMPDIR), so that imports running at once never share one; the
 * last split's directory is removed first. Sections with an unsafe name are
 * skipped with a load note.
 * Results: the path of the first section written; "" when the file is not
 * a multi-part file, cannot be opened or has no section (the temporary
 * directory is then removed).
 */
std::string brickport_mpd(const char *path);
/*
 * Writes the sections of the multi-part file path into the existing
 * directory, each as a plain file: a section named with folders
 * ("s/x.dat") goes into "s%2Fx.dat". A section name that is empty, begins
 * with '-' or has a part "." or "..", or whose file cannot be created anew
 * (an existing file or link of that name is never opened), skips its
 * section with a load note. Each line of a section ends in a line feed,
 * whatever its end in the file. brk_open finds the sections of the last split
 * by their names in any case, with either folder separator.
 * Results: the path of the first section written, "" when none.
 */
std::string split_mpd(FILE *file, const std::string &directory);
/* Removes the temporary directory of the last brickport_mpd, if any. */
void remove_mpd_directory();
/* The temporary directory of the last brickport_mpd; "" once removed. */
const std::string &mpd_directory();

/*
 * Opens a model file for reading, searching: a section of the multi-part
 * file split last (split_mpd); the name as given; the main
 * file's directory; the model file's directory; PARTS, P and MODELS under
 * brickport_base_path, or under the model file's directory when no part
 * library is set (a model shipped with its parts). Each
 * place is also tried with the name's backslashes turned into slashes and
 * then with that name in lower case, and the library folders also in
 * lower case. Only regular files are opened.
 * Results: the stream, NULL when none is found.
 * Side effects: the opened path is appended to file_list.
 *
 * Within one import (from the first call while file_list is empty) a name
 * is found where it was found first, and a file of up to 4 MiB is read from
 * disk once: the stream answered is then a memory stream over its bytes.
 * Such a stream has no file descriptor (fileno is -1): read it with stdio
 * only, and take its size with brk_file_size.
 */
FILE *brk_open(const char *name);
/* The size in bytes of a stream from brk_open (memory streams included);
 * its read position is kept. -1 when it cannot be told. */
long long brk_file_size(FILE *file);

/*
 * Writes every file of file_list once, in order, as the sections of one
 * multi-part file "<directory><name>-complete.mpd" beside path. The file is
 * replaced only once it has been written completely.
 * Results: true when written; false after a note in the load's box.
 */
bool complete_mpd(const char *path);

} // namespace brickport

#endif /* BRICKPORT_H */
