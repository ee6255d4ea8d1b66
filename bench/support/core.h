// core.h: the core as the benchmarks need it, started once per process.
#pragma once

#include <string>

// Registers the classes, makes the world and the palette, the first time
// only.
void start_bench_core();

// Deletes every object of the world and empties the undo lists and the
// selection.
void empty_world();

struct VorlObject;
// Reads fd to its end into *out, closes it and waits for the child.
// Results: true when the child exited with status 0.
bool read_child(int fd, int child, std::string *out);
// The surfaces of the object and of all its descendants; 0 for NULL.
long surfaces_below(VorlObject *top);
// Prints a row of a load table, "label ms triangles", from an answer
// "ms triangles" ("failed" when it is not one).
void print_load_row(const char *label, const std::string &answer);
// Makes the object the world's only child, normals computed, with every
// surface of it selected in surface mode and no steps on either undo list.
// Results: the object.
VorlObject *alone_and_selected(VorlObject *object);
