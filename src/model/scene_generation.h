// scene_generation.h: a count that moves whenever records of the scene are
// freed (vertices, corners, surfaces, objects, subdivided copies), the
// cache of subdivided copies is rebuilt, or surfaces or objects are hidden
// (out of reach of the edits of the selection). Whoever keeps pointers into the
// scene from one event to the next (a mouse drag) takes the count with them
// and takes them again when it has moved, whatever made the change: an undo
// step, a script, a redraw that rebuilt a stale copy. One increment at each
// free, so a million freed records cost a million adds.
#pragma once

#include <cstdint>

inline uint64_t scene_generation = 0;

inline void scene_records_changed()
{
    ++scene_generation;
}
