// collada_scene_stand_ins.cpp: STAND-INS, to be replaced by the scene,
// mesh and material code of the COLLADA importer. They read nothing and
// place nothing, so that the document model builds and runs on its own.
#include "formats/collada_document.h"

namespace collada {

void Image::load_texture() {}

void Profile_common::build_sampler_map() {}

void Effect::find_diffuse_texture(const TiXmlElement *) {}

void Library_Effects::make_palette_materials() {}

void Material::enter_in_material_table() {}

Matrix node_local_matrix(const TiXmlElement *)
{
    return kIdentity;
}

void handle_node(Node &, const Node *, VorlObject *) {}

} // namespace collada
