// selection_marks.h: the select mode, the current object and vertex marks
#pragma once

#include "model/plugin_api.h"

class VorlObject;

// The object the selection last singled out; NULL after clear_selection
// and once it is deleted.
VorlObject *get_current_object();
void set_current_object(VorlObject *object);

// The vertex mark (Vertex::marked) is scratch space: every function that
// reads marks sets them first. Lists returned are new (free them with
// list_free); lists built by walking the tree come out in reverse
// depth-first order. Each object function covers the object and all its
// descendants.

// Sets the mark of the vertex of each corner of the list.
void mark_vertices_of_svertexlist(listitem *corners);
// Sets (bit 0 of value is 1) or clears the mark of every vertex.
void object_vertices_mark(VorlObject *object, int value);
// Sets or clears the mark of every vertex some surface uses.
void object_mark_referenced_vertices(VorlObject *object, int value);
// Per object: clears the marks of its vertices, then marks the vertices of
// its selected / unselected surfaces.
void object_mark_vertices_of_selected_surfaces(VorlObject *object);
void object_mark_vertices_of_unselected_surfaces(VorlObject *object);
// Prepend to *out: every marked vertex; every surface whose corners are all
// marked (one without corners too); every surface with a marked corner;
// every surface with a selected corner vertex (find_surfaces_with_selected_vertex
// is the same).
void object_get_vertices_marked(VorlObject *object, listitem **out);
void object_get_surfaces_fully_marked(VorlObject *object, listitem **out);
void object_get_surfaces_part_marked(VorlObject *object, listitem **out);
void object_get_surfaces_part_selected(VorlObject *object, listitem **out);
void find_surfaces_with_selected_vertex(VorlObject *object, listitem **out);
// Surface mode only: the vertices of the selected surfaces, each once (the
// world's marks are left on them). Other modes print
// "find_vertices_of_selected_surfaces not called in surface mode" and give
// NULL.
listitem *find_vertices_of_selected_surfaces();
// Clears every mark of the world, marks the corners' vertices and returns
// every surface of the world using a marked vertex.
listitem *find_surfaces_of_svertexlist(listitem *corners);
