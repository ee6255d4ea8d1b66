// triangle_records.h: an object's triangles as mesh records.
#pragma once

#include "model/plugin_api.h"

#include <functional>
#include <vector>

class VorlObject;

// triangle_mesh.cpp: the records of the object's triangles (its polygons
// split as they are drawn) in the order of its surfaces, each numbering
// its corners by their place in the object's vertex list; those with a
// repeated vertex, or one outside that list, are left out.
// vorl_object_get_meshtriangle_array gives the same records last first.
std::vector<VorlMeshTriangle_t> object_triangle_records(VorlObject *object);
// The same records given to each in the same order, one at a time rather
// than kept (a million triangles' records are 56 MB of fresh memory), until
// each returns false.
void visit_object_triangle_records(VorlObject *object,
                                   const std::function<bool(const VorlMeshTriangle_t &)> &each);
// Whether the object gives any record; as costly as numbering its vertices.
bool object_has_triangle_records(VorlObject *object);
