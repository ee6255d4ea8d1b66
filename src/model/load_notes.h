// load_notes.h: what a reader says about the file it reads, kept for the
// message box the load ends with.
#pragma once

#include <string>

// Prints the text on standard output, as the readers' traces always were,
// and keeps it (without its trailing line ends) as a note of the file being
// read: why a reader refused the file, or what it left out of a file it read
// in part. The importer registry shows the notes to the user with the
// file's name once the reader returns (shell/file_registry.h).
void load_note(const char *format, ...) __attribute__((format(printf, 1, 2)));

// The notes kept since the last call, one a line (at most kMaxLoadNotes of
// them, then a line saying how many more there were), and forgets them.
// Results: "" when there were none.
std::string load_notes_take();

// The most notes a box lists: a damaged file may have a fault on every line.
constexpr int kMaxLoadNotes = 8;
