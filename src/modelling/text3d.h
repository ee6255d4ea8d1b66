// text3d.h: text from a font model and 3D text in a TrueType font
#pragma once

class VorlObject;

// ===========================================================================
// font_model_text.cpp: text from a font model
// ====================================================================

// A font model is a native model file whose objects are the glyphs, each
// named by the one character it draws. It is read from the preference
// fontpath (a path, opened as it stands) when a text is first made and
// again whenever fontpath has changed; it never joins the world.

// Reads the font model from fontpath in place of the one loaded (deleted
// first). The current model file stays what it was, and the reader's
// dialogs are not shown. Results: 1 and the status "font loaded"; 0 after
// the line "no font loaded", with no font model loaded.
int setup_font();
// The object itself when its name is name, else the first object so named
// among its descendants, depth first with each object before its children
// (children in order). A NULL object stands for the world. Results: NULL
// when none is.
VorlObject *find_named_object(const char *name, VorlObject *object);
// A new object named text (not in the world) whose children are copies of
// the glyphs of its characters, in text order. Each copy is moved so that
// its loc is the pen, which starts at the origin and then moves right by
// the copy's extent along x plus font_char_offset; a blank moves the pen
// 0.5, a line feed takes it back to x 0 and down by the largest glyph
// height so far. A character without a glyph prints "no font char for
// <c>" and is skipped. Results: NULL after "no chars created" when no copy
// was made, and after "Loading font file '<path>'" and "create_text: no
// font loaded" when the font model cannot be read (it is tried again the
// next time).
VorlObject *create_text(const char *text);
// What create_text(text) would make, counted from the font model without
// making it: the surfaces and vertices of its characters' glyphs. Results:
// false, after create_text's messages, when the font model cannot be read.
bool text_made_counts(const char *text, double *surfaces, double *vertices);
// vorl add_text / create_text text: create_text's object joins the world
// selected, as one undoable step "add text", and the views are redrawn.
// Nothing made pushes nothing. Results: the object, or NULL.
VorlObject *add_text(const char *text);

// ===========================================================================
// ttfont_command.cpp: 3D text in a TrueType font
// ===========================================================================

// vorl ttfont_create_text <font path> <text> <object type> <point size>
// <extrude depth> <bevel depth> <bevel angle> <font detail>: a group of
// glyph copies, one per character of the (UTF-8) text, added as the
// undoable step "create 3D/2D text" and selected. Refusals say why in a
// "ttfont: ..." message box and change nothing (a font file that cannot
// be read is named, with what is wrong with it); a font detail above 100 is
// taken as 100 and one below 2 as 2, said on standard output and, once the
// text is made, on the status line. Results: 1 when the text was made.
int ttfont_create_text(int argc, char **argv);
