// load_notes.h: what a reader says about the file it reads, kept for the
// message box the load ends with.
#pragma once

#include <cstdarg>
#include <string>

// Every note is printed on standard output, as the readers' traces always
// were, and kept (without its trailing line ends) for the box of the file
// being read: why a reader refused the file, what it left out of a file it
// read in part, or which value it took in place of one it could not read.
// The importer registry shows them with the file's name once the reader
// returns (shell/file_registry.h).
//
// A damaged file may repeat one fault on every line, so notes are kept by
// kind: a kind is told once, with the text of its first note and the count
// of the others. Unless a kind is given, the format is the kind, so a
// reader's every distinct message is a kind of its own.

// How much a note weighs: the box lists lost geometry first, then the
// other losses, then the values taken in place of others.
enum class LoadNoteWeight {
    geometry, // objects, surfaces or vertices of the file were left out
    loss,     // something else was left out, or the file is refused
    value,    // a value taken in place of one the file did not give
};

// A loss: something of the file was left out, or the file is refused.
void load_note(const char *format, ...) __attribute__((format(printf, 1, 2)));

// A loss of geometry: objects, surfaces or vertices of the file left out.
// Listed before every other note, whatever the order of the file, and
// never cut from the box.
void load_geometry_note(const char *format, ...) __attribute__((format(printf, 1, 2)));

// A value taken in place of one the file did not hold or that could not be
// read (a default, a number clamped): told after every loss.
void load_default_note(const char *format, ...) __attribute__((format(printf, 1, 2)));

// For readers' own note functions: the note of the format and arguments,
// of the kind kind (the format when null).
void load_note_v(bool loss, const char *kind, const char *format, va_list args)
    __attribute__((format(printf, 3, 0)));

// A note the reader has counted itself: text is its first case, more the
// number of the others of its kind.
void load_note_counted(bool loss, const std::string &kind, const std::string &text,
                       long long more);
void load_note_counted(LoadNoteWeight weight, const std::string &kind, const std::string &text,
                       long long more);

// The notes kept since the last call, one kind a line: the losses of
// geometry, then the other losses, each in the order first met, then the
// defaults; each kind as its first note, with " (and <n> more like it)"
// when it came more than once. Every loss of geometry is listed; past
// kMaxLoadNoteKinds kinds in all, a last line counts the other kinds left
// unlisted and their notes. Forgets them. Results: "" when there were none.
std::string load_notes_take();

// Whether any note since the last take is a loss.
bool load_notes_have_loss();

// The most kinds a box lists: the kinds are the readers' messages, so only
// a file that trips every one of them comes near.
constexpr int kMaxLoadNoteKinds = 64;
