// vrml1_build.h: the VRML 1.0 scene builder and importer. The parser's node
// tree (vrml1_parse.h) is rearranged so that within a grouping node the
// transforms come before the shapes, then built into group objects,
// palette materials and textures.
#pragma once

#include "formats/vrml1_parse.h"
#include "model/object_class.h"

#include <vector>

// The palette index of every material the Material nodes of the current
// import made, in the order they were made; emptied when the import ends.
extern std::vector<int> material_list;
// The palette index of the last material made; the primitives take it. It
// starts at 1 and lives from one import to the next.
extern int wrl_current_material;
// Deepest nesting of group objects a build makes; deeper trees are refused.
constexpr int kWrlMaxBuildDepth = 1000;

// Moves every transform that follows a shape, and the nodes after it, into
// a new Separator in its place, throughout the subtree. Results: 1; 0
// after a message when no Separator could be made.
int wrl_objectify(wrl_node *node);
// Builds the node into the object. Results: 1; 0 once the tree has proved
// too deep to build (the message is printed once).
int wrl_build_node(wrl_node *node, VorlObject *object, int base);

int wrl_build_separator(wrl_node *node, VorlObject *object, int base);
int wrl_build_group(wrl_node *node, VorlObject *object, int base);
// Surface type 0 for faces, 2 for lines. Results: 1 when built, else 0.
int wrl_build_faceset(wrl_node *node, VorlObject *object, int base, int surface_type);
// Results: the position of its first material in material_list, or -1.
int wrl_build_material(wrl_node *node, VorlObject *object);
// One transform node of any kind, applied to the object's whole tree.
void wrl_build_transform(wrl_node *node, VorlObject *object);
void wrl_build_translation(wrl_node *node, VorlObject *object);
void wrl_build_rotation(wrl_node *node, VorlObject *object);
void wrl_build_scale(wrl_node *node, VorlObject *object);
void wrl_build_matrix(wrl_node *node, VorlObject *object);
void wrl_build_cube(wrl_node *node, VorlObject *object);
void wrl_build_cylinder(wrl_node *node, VorlObject *object);
void wrl_build_sphere(wrl_node *node, VorlObject *object);
void wrl_build_texture(wrl_node *node, VorlObject *object);
// Appends a vertex per point of a Coordinate3 node. Results: their number.
int wrl_build_vertices(wrl_node *node, VorlObject *object);
// The nearest earlier sibling of the node, or of one of its ancestors, of
// the type (isA counts); NULL when none.
wrl_node *wrl_find_previous_node(wrl_node *node, const char *type_name);
// Forgets what the builders keep about the objects of one import (vertex
// tables, material positions) and empties material_list.
void wrl_build_reset();

// The importer: a new world container, or NULL when the file could not be
// read.
extern const char vorl_import_vrml_info[];
VorlObject *vorl_import_vrml(char *path);
