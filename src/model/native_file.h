// native_file.h: the native model file: writing, reading, and reading old versions
#pragma once

#include "model/plugin_api.h"

#include <string>
#include <cstdio>

class VorlObject;

// ===========================================================================
// native_write.cpp: writing the native model file
// ===========================================================================

// Saves the whole scene: write_vorl_object(path, world). path becomes the
// current file (the base of relative texture names) when the save
// succeeds. Results: write_vorl_object's.
int write_vorl(const char *path);
// Writes root and its descendants to path as a complete native file, with
// the materials their surfaces use and texture names relative to path; a
// descendant marked unwritten (vorl_object_set_unwritten: a plug-in's
// preview) is left out with its own descendants. The
// file is replaced only once it is completely written (save_file_safely):
// a failure leaves the old one.
// Results: 1; 0 after the dialog of the step that failed ("can't open file
// '%s' for writing", or an "An error occured when ..." text).
// Side effects: "written file %s" in the status line; the written objects'
// vertices are numbered in their index words; a corner whose vertex is not
// one of its object's own is left out with a "save_vorl_object: bad surface
// vertex index ..." line on stdout. A value that is not finite (nan, inf),
// which the reader would refuse the file for, is written as 0 (a texture
// repeat as 1; an object frame holding one as none, its vertices then in
// world values), and a dialog after the save says how many there were.
int write_vorl_object(const char *path, VorlObject *root);
// The same file written into an open stream (the emergency save), texture
// names relative to the current file, with no dialog (values that are not
// finite replaced all the same) and no status line. What the stream held is
// flushed first, then the text goes straight to its descriptor (through the
// stream when it has none); the stream is not closed.
// Results: 1; 0 when a write failed or root is NULL.
int write_vorl_stream(FILE *file, VorlObject *root);
// Appends to *materials (items are palette indexes) every index a surface
// of the object or of a descendant uses that the list does not hold yet,
// then sorts the list ascending.
void vorl_collect_materials(VorlObject *object, listitem **materials);
// Writes text (NULL as empty) in double quotes, with a backslash before
// every backslash and double quote; a line end is written as a blank.
// Results: 1; 0 when a write failed.
int output_string(FILE *file, const char *text);
// The file's word for an object type code: "world", "poly", "group",
// "light", "joint" (and "cube", "sphere" for 3 and 4); "poly" for any
// other code.
const char *objecttype_to_string(int type);

// ===========================================================================
// native_read.cpp: reading the native model file
// ===========================================================================

// Reads a native model file of any version: below 11 through
// readfile_vorl_old2, 11 and above with the current reader. Lines may be of
// any length and end in LF, CR or CR LF; object blocks nest to any depth
// (the reader keeps its own stack). Results: the top object of the file,
// in world values with its joints placed and its normals computed, not in
// the scene; NULL when the file cannot be opened (or is not a regular
// file), is no Vorl file (a header without a hexadecimal version
// included), names no object, or a fault of the file ends the read: a
// number that is not finite (or coordinates that add up beyond the range
// of float), a numvert count beyond the file, a surface block cut by the
// end of the file, a material beyond the palette indexes surfaces hold, a
// read error. Everything read is then freed, and one dialog names the file,
// the line and the fault.
// Side effects: path becomes the current file when an object was read
// (a NULL result leaves the current file as it was); palette entries are found
// or added for the MATERIAL lines (and named after them); the lights among
// the children read are registered; status lines "Loading Vorl file...",
// "calculating normals...", "Done." (or "no objects loaded"), the progress
// bar, and one line on stdout per fault of a line that the read skips; a
// file of a newer version than 11 shows the "newer version" dialog once it
// has loaded. What the read went on without (lines, words and numbers it
// could not read, objects, surfaces, corners and vertices left out, lines
// after the top object) is one note for the load's box (model/load_notes.h):
// from which line on, and how many of each. A vertex or corner line that
// is a keyword line ends the vertices or corners its count announced, and
// is read as what it is; so is a kids or OBJECT line inside a surface (the
// surface is left out).
VorlObject *readfile_vorl2(const char *path);
// The importer of ".vorl" files: readfile_vorl2(path).
VorlObject *vorl_import_vorl(const char *path);
// A rot line of either version is refused unless matrix_is_orthonormal
// with this tolerance (generous beside the six digits older writers kept),
// with kNotARotation as the reason.
constexpr float kRotationTolerance = 1e-3f;
constexpr const char *kNotARotation = "its rows are not of unit length at right angles";
// Opens a native file for reading, refusing anything but a regular file (a
// device or a pipe has no end to read up to). Results: the stream, or NULL
// with the reason in *reason.
FILE *native_file_open(const char *path, std::string *reason);
// The dialog of a read that yields nothing: "Load Vorl file:\n\nThe file
// '%s' could not be loaded:\nline %d: %s" with the path, line and reason.
void native_file_report_error(const char *path, int line, const char *reason);
// Turns a tree read from a file from parent-relative frames (loc, rot;
// vertices in the object's own frame) into world values, parents first.
void fix_trans(VorlObject *object);
// The type code of a type word after OBJECT: "world" 999, "poly" 0, "group"
// 1, "light" 2, "cube" 3, "sphere" 4, "joint" 5; 0 for any other word and
// for NULL.
int string_to_objecttype(const char *word);

// ===========================================================================
// native_legacy.cpp: reading native model files of versions 0 to 10
// ===========================================================================

// Longest text read_quoted_string keeps; its buffer holds one byte more.
constexpr int kQuotedStringMax = 254;

// Reads a model file of versions 0 to 10 (the fixed line layout) into a new
// object tree: world positions and rotations, palette materials, texture
// settings, normals computed; records nest to any depth. Results: the top
// object, not in the scene; NULL when the file cannot be opened ("can't
// open file for reading" and a dialog), is no Vorl file or of a version
// above 10 (dialogs), its top record fails, or a fault of the file ends
// the read (a number that is not finite, coordinates beyond the range of
// float, a numvert count beyond the file, a material beyond the palette
// indexes surfaces hold): one dialog then names the file, the line and why.
// Side effects: status lines "Loading Vorl file", "calculating normals...",
// "Done."; progress bar 0; palette entries added for new colours; a corner
// naming no vertex abandons (frees) its object with a printed line, and a
// failed child is left out while its parent goes on (a fault found after
// that names the abandoned record's line and reason first, since reading on
// started in the middle of it). A count that is no number ends the read;
// what it went on without is noted as readfile_vorl2 notes it: a number or
// word that could not be read, a vertex that is none where numvert said
// one is (its count then ends there), a number where a line's keyword
// stands, text after a string item's bytes, records after the top one.
VorlObject *readfile_vorl_old2(const char *path);
// Reads one quoted text from file: blanks skipped, then up to the closing
// double quote, a line end (consumed) or the end of the file; at most
// kQuotedStringMax characters are kept (buffer holds kQuotedStringMax + 1),
// the rest up to the end is consumed. No opening quote prints "expected a
// quoted string at line %d - read unquoted..." and the text is read as it
// stands. line (may be NULL) is the line counter: used in the message and
// advanced by each line end consumed. Results: 1.
int read_quoted_string(FILE *file, char *buffer, int *line = nullptr);
// Reads a material of versions 8 to 10 (a keyword, then the diffuse,
// ambient, emissive and specular colours as 0xRRGGBB, shininess and
// transparency). Results: the palette index found or added for it.
int read_vorl_material(FILE *file, int *line = nullptr);
// "polygon" 0, "closedline" 1, "line" 2, "tmesh" 3, any other word 0.
int string_to_surfacetype(const char *word);
// The word of a surface type 0 to 3; NULL for any other code.
const char *surfacetype_to_string(int type);
// Exchanges the first and third bytes of a packed colour (0xBBGGRR to
// 0xRRGGBB and back); the top byte of the result is 0.
long reverse_rgb(long colour);
