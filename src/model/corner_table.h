// corner_table.h: a subdivided copy's surfaces, corners and vertices in flat
// arrays, kept with the copy so that the normals its moved vertices change
// are recalculated without walking its lists.
#pragma once

class VorlObject;

// What object->dirty_affected_surfaces_and_vertex() followed by
// object->calc_dirty_normals(1) do (normals.h), to the same bits, through
// the object's corner table, made by the first call and kept until the
// object's lists change (checked by their heads and counts) or
// forget_corner_table. For an object at level 0 without children whose
// every corner is at a vertex of its vertex list, each listed once (as a
// refined copy is). Results: false, with nothing done, for any other
// object.
bool recalc_moved_normals_by_table(VorlObject *object);
// Frees the object's table; for whoever changes its surfaces or corners.
void forget_corner_table(VorlObject *object);
