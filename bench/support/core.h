// core.h: the core as the benchmarks need it, started once per process.
#pragma once

// Registers the classes, makes the world and the palette, the first time
// only.
void start_bench_core();

// Deletes every object of the world and empties the undo lists and the
// selection.
void empty_world();

struct VorlObject;
// Makes the object the world's only child, normals computed, with every
// surface of it selected in surface mode and no steps on either undo list.
// Results: the object.
VorlObject *alone_and_selected(VorlObject *object);
