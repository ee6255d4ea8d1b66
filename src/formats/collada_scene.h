// collada_scene.h: what the COLLADA scene walk, mesh conversion and
// materials offer one another (collada_scene.cpp, collada_mesh.cpp,
// collada_materials.cpp) beyond the document model.
#pragma once

#include "formats/collada_document.h"
#include "formats/collada_matrix.h"

#include <map>
#include <string>
#include <vector>

namespace collada {

// Material symbol to material target ("#" and a material id), as a
// geometry instance binds them.
using BindingMap = std::map<std::string, std::string>;

// Bounds on the placement of one document, so that node instances cannot
// multiply it past memory or time: the deepest chain of nodes placed
// through child nodes and node instances, the node placements, and the
// corners of the objects made (each object counting as kObjectCorners
// more). Tests lower them.
struct PlacementLimits {
    size_t depth = 256;
    size_t placements = size_t(1) << 20;
    size_t corners = size_t(1) << 25;
};
extern PlacementLimits placement_limits;
constexpr size_t kObjectCorners = 64;

// ---- scene (collada_scene.cpp) ----

// The first node with that id in the node libraries, each top-level node
// searched with find_node_recurse; NULL when there is none.
Node *find_node_in_library(const std::string &id);
// node itself when its id is id, else the first hit among its child nodes
// searched the same way, in document order; NULL when there is none.
Node *find_node_recurse(Node &node, const std::string &id);
// The root matrix for the up_axis text: "Z_UP" (x, y, z) -> (x, z, -y),
// "X_UP" (x, y, z) -> (y, -x, z), anything else the identity.
Matrix axis_fix(const std::string &up_axis);

// ---- mesh conversion (collada_mesh.cpp) ----

// One corner read from an index list. valid is false when an index points
// past its source: surfaces using the corner are skipped.
struct CornerRecord {
    float x = 0, y = 0, z = 0;
    long position_index = 0;
    float u = 0, v = 0;
    bool valid = true;
};

// The inputs of one primitive element resolved against the mesh's sources.
struct InputSemanticSource {
    bool has_vertex = false, has_normal = false, has_texcoord = false;
    size_t vertex_offset = 0, normal_offset = 0, texcoord_offset = 0;
    size_t highest_offset = 0;
    size_t step = 1;
    size_t texcoord_stride = 0, position_stride = 0;
    std::string vertex_source_id, normal_source_id, texcoord_source_id;
    const std::vector<float> *texcoord_values = nullptr;
    const std::vector<float> *position_values = nullptr;
    // Why the element cannot be read ("" when it can).
    std::string problem;

    InputSemanticSource(const std::vector<Input> &inputs,
                        const std::map<std::string, const Source *> &sources,
                        const std::string &position_source_id);
};

// One record per group of step indices; a group cut short by the end of
// the list is dropped.
std::vector<CornerRecord> process_plist(const std::vector<Index> &indices,
                                        const InputSemanticSource &inputs);
// The geometry of the first geometry library with that id, or NULL.
const Geometry *find_geometry(const std::string &id);
// New objects for the geometry's first mesh; empty after "ERROR: can't find
// geometry %s in library" when there is no such geometry.
std::vector<VorlObject *> create_geometry_instance(const std::string &id,
                                                   const BindingMap &bindings);
// The textured objects in the order of their elements, then the shared
// object when it has a surface.
std::vector<VorlObject *> convert_to_vorl_object(const Mesh &mesh, const BindingMap &bindings);

// ---- materials (collada_materials.cpp) ----

// The palette index of a material's effect; 1 after "material %s not found
// in material library" for an unknown material, 1 for an effect without a
// palette material.
int lookup_vorl_material(const std::string &material_id);
// Results: true with the palette material and index the symbol is bound
// to; false, the outputs untouched, when the symbol is not bound.
bool get_vorl_material(const std::string &symbol, const BindingMap &bindings,
                       VorlMaterial **material, int *index);
// The file an image's init_from names: a "file:///" URL loses "file://",
// a drive letter loses the slash before it, and %-escapes are decoded;
// any other text is returned as it is. Results: false for a URL with a
// %-escape that is not two hex digits or decodes to a NUL.
bool image_file_name(const std::string &init_from, std::string *name, bool *is_url);

}  // namespace collada
