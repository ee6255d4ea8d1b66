// models.h: large models built in code for the benchmarks.
#pragma once

#include "model/object_class.h"

// A near-square grid of quads in the XY plane, each split into two
// triangles: at least `triangles` triangles over shared vertices, 0.01 apart,
// their z a little uneven. Not in any scene.
VorlObject *triangle_grid(int triangles);
// A world whose only child is triangle_grid(triangles): one per size, built
// on first use and kept for the process.
VorlObject *grid_world(int triangles);
// columns x rows quads in the XY plane over shared vertices, 0.01 apart,
// facing +z. Not in any scene.
VorlObject *quad_grid(int columns, int rows);
