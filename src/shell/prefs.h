// prefs.h: preferences: the built-in table, the registry, the file and the Tcl links
#pragma once

#include "model/plugin_api.h"
#include "model/vorl_array.h"

#include <string>

// The record of the built-in preferences' values is model/prefs_values.h.

// The built-in preferences over prefs, in file order, ended by a row with a
// NULL name. Their default column is unused: the defaults are the values
// VorlPrefs starts with, and the run-time string defaults.
extern prefspec pref_key[];
// Every registered preference in registration order, which is lookup order
// and file order; entries are never removed.
extern VorlArray<prefspec *> pref_array;

// Registers every row of pref_key, then prefs_set_defaults (call once).
void init_prefs();
// Sets an allocated preference (PREF_ALLOC) to its default: a string gets a
// new Tcl-allocated copy (the old text freed unless empty). Any other prints
// "prefs_set_pref_default - can't use this on non-allocated prefs (%s)".
void prefs_set_pref_default(prefspec *spec);
// vorl prefs_set_defaults: every allocated preference back to its default,
// prefs to its starting values, and each built-in string to a new
// Tcl-allocated copy of its run-time default (web_browser is
// "/usr/bin/firefox" when that file exists now, else "").
void prefs_set_defaults();
// Links every registered preference in order (vorl_tcl_link_pref).
void prefs_link_to_tcl();
// Unlinks the Tcl variable "prefs_<name>" of spec.
void vorl_tcl_unlink_pref(prefspec *spec);
// vorl add_pref name default: registers a string preference whose storage
// the host allocates (PREF_STRING | PREF_ALLOC) with a copy of default_text
// as its default and value, and links it. A name already registered is
// refused with a line, and that preference keeps its value. Answers
// nothing.
void tcl_add_pref(const char *name, const char *default_text);

// The character code of a one-character text, else of the key name (Up,
// Down, Left, Right, Space; any case), else 0.
int sym_to_key(const char *text);
// The key name of code, else a one-character text (a static buffer).
const char *key_to_sym(int code);

// HOME/.vorlprefs. Results: "" when HOME is not set, after
// message_dialog("can't get environment variable HOME") when report is on.
std::string prefs_get_prefs_filename(bool report = true);
// Reads HOME/.vorlprefs, else VORL_HOME/.vorlprefs, into the registered
// preferences (names not registered yet are skipped: the start-up reads the
// file again once plug-ins and scripts have added theirs). The argument is
// unused. Without HOME it reads nothing, silently: the start-up says so.
// A line that is not a name and a value, or is longer than the limit, is
// printed and skipped; so is a number that is not finite ("prefs file (line
// N) - <name>: numbers must be finite"), a text that is not the whole of a
// number of the preference's type (prefs_detail::value_as_typed: "", "-",
// "0x", "0x12G", "FF0000", an int written "1e2" or "12.7", an int past 32
// bits, a boolean "99999999999"), a negative count and a value
// outside the preference's range: the value read before stays. A count
// past its largest value is lowered to it, with a line. A UTF-8 byte-order mark before the magic is
// skipped. A file refused whole is noted for prefs_keep_refused_file, and
// its dialog says where the copy will be.
// Results: 1 when the file was read to its end, was empty, was from the
// old "VRLP" version or HOME is not set; 0 when there is no file, the magic
// is foreign or the version 11 or older (a dialog says so; the defaults
// stay), the first line is longer than the limit, or the file cannot be
// read (printed; the lines before it have taken effect).
int load_prefs_file(int unused);
// What a read refuses (a file refused whole, a line skipped, a value that
// is no number, not finite or out of its preference's range, which keeps
// its earlier value) and the counts it lowers to their largest values are
// printed as they are met and told in one box when the read ends. Start-up reads the file before the window is up, and again
// after the plug-ins: prefs_hold_refusals keeps the box of each read (the
// later replacing the earlier) until prefs_show_held_refusals shows it.
void prefs_hold_refusals();
void prefs_show_held_refusals();
// vorl save_settings: writes every preference not flagged PREF_NOSAVE to
// HOME/.vorlprefs ("VLPR 12", then "name value" lines in registration
// order). The file is replaced only once it is completely written (through
// a temporary file in its directory; a symbolic link is followed to its
// target; an existing target that is not a regular file is written
// directly). windowx, windowy, windowwidth and windowheight first take the
// main window's place and size when it is mapped.
// Results: 1 and the line "Settings have been saved to <path>"; 0 after a
// message_dialog when HOME is not set or the file cannot be written (an
// existing file then stays as it was), or when a file that the last read
// refused could not be copied aside first. A double that is not finite is
// left out with a line.
int save_prefs();

// ===========================================================================
// prefs_refused_file.cpp: the user's copy of a file that could not be read
// ===========================================================================

// Notes how the read of the preferences file at path went. A file refused
// whole is copied aside before the next save over it.
// Results: for a refused file, the sentence that tells the user where the
// copy is kept; else "".
std::string prefs_note_file_read(const std::string &path, bool refused);
// Called before a save over path: a file refused there is first copied to
// the name prefs_note_file_read gave, once.
// Results: false, after a message_dialog, when the copy could not be made:
// the save must not replace the file.
bool prefs_keep_refused_file(const std::string &path);

// ===========================================================================
// prefs_finite_links.cpp: linked number preferences take only numbers
// ===========================================================================

// Watches the Tcl variable linked to the int, hex, double or boolean of
// spec. A script's write is read by the file's rule; the link is then given
// the number read (Tcl alone reads "010" as 8 and refuses "08"). One that is
// no value of its type as typed (Tcl's link alone takes "", "-", "+", ".",
// "0x" and "1e" as 0 or 1, and wraps 2^31 to 2^32-1), or that lies outside
// the preference's range, is refused: "<variable>:
// <why>" on the status line (prefs_value_as_typed's words), a Tcl error
// ("variable must have integer value", "variable must have real value",
// "variable must have boolean value", "numbers must be finite" or "value
// out of range"), and the old value stays. So is a count past its largest
// value ("<variable>: the value must be at most 1024"). Does nothing
// without an interpreter, for other types or when already watched.
void prefs_guard_link(const char *variable, const prefspec *spec);
// Stops watching variable.
void prefs_unguard_link(const char *variable);

// Prints "name flags" per registered preference. Results: their number.
int vorl_prefs_list();
// Prints "Name <name> addr <value address>" per registered preference.
void print_prefs();
// Unlinks and frees every registered preference (at exit only): afterwards
// nothing is registered.
void prefs_free_prefs();

// Getters by name (any case). A missing preference or one of another type
// prints a line on standard error and gives -1 (NULL for texts).
extern "C" {
int vorl_prefs_get_int(const char *name);
int vorl_prefs_get_hex(const char *name);
double vorl_prefs_get_double(const char *name);
int vorl_prefs_get_boolean(const char *name); // 0 or 1
const char *vorl_prefs_get_string(const char *name); // the value itself
// The key's name, or a one-character text (static buffer).
const char *vorl_prefs_get_key(const char *name);
// The first registered preference of that name (any case), or NULL.
prefspec *vorl_prefs_get_spec(const char *name);
// Registers a preference whose storage the host allocates (PREF_ALLOC is
// added to flags; default_value as for prefs_append_prefspec) and links it.
// Results: the new description, NULL for an unknown type.
prefspec *vorl_create_and_link_pref(const char *name, int flags, void *default_value);
// Frees text from vorl_pref_alloc_string; NULL and "" are left alone.
void vorl_pref_free_string(char *text);
}
