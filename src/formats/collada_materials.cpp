// collada_materials.cpp: COLLADA images into textures, effects into palette
// materials, the material table, and a primitive's material symbol into a
// palette index.
#include "formats/collada_scene.h"
#include "model/material.h"
#include "model/texture.h"
#include "model/texture_load_report.h"

#include <tinyxml.h>

#include <cstdio>

namespace collada {

namespace {

// The value 0 to 15 of one hexadecimal digit in either case, or -1 for any other character, which
// image_file_name takes as a malformed escape.
int hex_digit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

}  // namespace

bool image_file_name(const std::string &init_from, std::string *name, bool *is_url)
{
    *is_url = init_from.compare(0, 8, "file:///") == 0;
    if (!*is_url) {
        *name = init_from;
        return true;
    }
    // file:///home/u/a.bmp is /home/u/a.bmp; file:///C:/tex/a.bmp is C:/tex/a.bmp.
    std::string path = init_from.substr(7);
    // Only a letter at index 1 followed by ':' at index 2 counts as a drive, and only then is the
    // leading '/' dropped.
    if (path.size() >= 3 && path[2] == ':' &&
        ((path[1] >= 'A' && path[1] <= 'Z') || (path[1] >= 'a' && path[1] <= 'z')))
        path.erase(0, 1);
    name->clear();
    for (size_t i = 0; i < path.size(); i++) {
        if (path[i] != '%') {
            *name += path[i];
            continue;
        }
        // high is -1 unless two characters follow the '%', so path[i + 2] is never read past the
        // end.
        int high = i + 2 < path.size() ? hex_digit(path[i + 1]) : -1;
        int low = high >= 0 ? hex_digit(path[i + 2]) : -1;
        if (low < 0 || (high == 0 && low == 0))
            return false;
        *name += char(high * 16 + low);
        // Steps over the two digits just decoded.
        i += 2;
    }
    return true;
}

// Records the image id's texture index in imagetexturemap, where find_diffuse_texture looks it up,
// so images are loaded before effects. Only the first source counts; no entry is made when the
// name can't be decoded or no index is got.
void Image::load_texture()
{
    if (sources.empty())
        return;
    const std::string &text = sources.front().text;
    std::string name;
    bool is_url;
    if (!image_file_name(text, &name, &is_url)) {
        printf("unable to find texture file '%s' for model '%s'\n", text.c_str(),
               geometry_filename.c_str());
        return;
    }
    // A URL names its file outright, so it is not searched for relative to the model.
    if (is_url) {
        int texture = add_new_texture_opt(name.c_str(), name.c_str());
        if (texture != -1)
            imagetexturemap[id] = texture;
        return;
    }
    // A plain name is searched for starting from the model file's own path.
    const char *found = search_texture(geometry_filename.c_str(), name.c_str());
    if (!found) {
        printf("unable to find texture file '%s' for model '%s'\n", name.c_str(),
               geometry_filename.c_str());
        texture_not_loaded(name.c_str(), texture_not_found_reason(geometry_filename.c_str(),
                                                                  name.c_str()));
        // The name is kept for the objects that use the image: a save
        // writes it back.
        const int kept = texture_register_unread(name.c_str(), name.c_str());
        if (kept != -1)
            imagetexturemap[id] = kept;
        return;
    }
    const std::string path = found;
    int texture = add_new_texture_opt(path.c_str(), path.c_str());
    // A file found but not loadable is still registered by path, as a missing one is, so its name
    // is kept.
    if (texture == -1)
        texture = texture_register_unread(path.c_str(), path.c_str());
    if (texture != -1)
        imagetexturemap[id] = texture;
}

// Resolves each sampler sid to an image id in two hops: the sampler names a surface sid, the
// surface names the image. Only the first sampler and surface of a newparam count, and a later
// newparam with the same sid overwrites. Example: sampler s1 from surf1, surface surf1 from img1,
// gives sampler_map[s1] = img1; with no surf1 it maps to "", which find_diffuse_texture takes as
// no texture.
void Profile_common::build_sampler_map()
{
    std::map<std::string, std::string> sampler_sources, surface_images;
    for (const NewParam &parameter : parameters) {
        if (!parameter.samplers.empty()) {
            const NPSampler2D &sampler = parameter.samplers.front();
            sampler_sources[parameter.sid] = sampler.sources.empty() ? "" : sampler.sources.front().text;
        }
        if (!parameter.surfaces.empty()) {
            const NPSurface &surface = parameter.surfaces.front();
            surface_images[parameter.sid] = surface.sources.empty() ? "" : surface.sources.front().text;
        }
    }
    for (const auto &sampler : sampler_sources) {
        auto surface = surface_images.find(sampler.second);
        sampler_map[sampler.first] = surface == surface_images.end() ? "" : surface->second;
    }
}

// Follows the first diffuse texture attribute through the first profile's sampler_map, then
// imagetexturemap; texture_index stays -1 at any missing link. build_sampler_map and
// Image::load_texture run before this.
void Effect::find_diffuse_texture(const TiXmlElement *xml)
{
    texture_index = -1;
    if (profiles.empty())
        return;
    const TiXmlElement *diffuse = find_xml_node_recurse(xml, "diffuse");
    const TiXmlElement *texture = diffuse ? find_xml_node_recurse(diffuse, "texture") : nullptr;
    const char *sampler = texture ? texture->Attribute("texture") : nullptr;
    if (!sampler)
        return;
    const std::map<std::string, std::string> &samplers = profiles.front().sampler_map;
    auto image = samplers.find(sampler);
    if (image == samplers.end() || image->second.empty())
        return;
    auto loaded = imagetexturemap.find(image->second);
    if (loaded != imagetexturemap.end())
        texture_index = loaded->second;
}

namespace {

// The first blinn, else phong, else lambert shading of the effect's first
// technique; NULL when there is none.
const MatDetails *effect_shading(const Effect &effect)
{
    if (effect.profiles.empty() || effect.profiles.front().techniques.empty())
        return nullptr;
    const Technique &technique = effect.profiles.front().techniques.front();
    for (const element<MatDetails> *shadings : {&technique.blinn, &technique.phong, &technique.lambert})
        if (!shadings->empty())
            return &shadings->front();
    return nullptr;
}

// A colour given with fewer than three values (or only as a texture)
// leaves the default.
void take_colour(const element<Color> &colours, float out[3])
{
    if (colours.empty() || colours.front().colour.size() < 3)
        return;
    // Only the first three values are copied; a fourth (alpha) is not used.
    for (int i = 0; i < 3; i++)
        out[i] = colours.front().colour[i];
}

}  // namespace

// Each effect with a blinn, phong or lambert shading gets a new palette material and an
// effect_table entry under its id; effects without one get no entry, which lookup_vorl_material
// later reports. Colours not given keep the template's initial values, and texture_index is taken
// as find_diffuse_texture left it.
void Library_Effects::make_palette_materials()
{
    for (const Effect &effect : effects) {
        const MatDetails *shading = effect_shading(effect);
        if (!shading)
            continue;
        material_template_t colours;
        vorl_material_template_init(&colours);
        take_colour(shading->diffuse, colours.diffuse);
        take_colour(shading->ambient, colours.ambient);
        take_colour(shading->specular, colours.specular);
        int index = vorl_palette_get_new_material_index2(&colours, effect.id.c_str());
        if (effect.texture_index != -1) {
            VorlMaterial *material = vorl_palette_get_material(index);
            if (material)
                material->texture_id = effect.texture_index;
        }
        effect_table[effect.id] = index;
    }
}

// Drops the url's first character (the '#' of a local reference): url #fx1 gives
// material_table[id] = fx1. Only the first instance_effect counts.
void Material::enter_in_material_table()
{
    if (instance_effects.empty())
        return;
    const std::string &url = instance_effects.front().url;
    if (url.empty()) {
        note("material %s: instance_effect without url skipped\n", id.c_str());
        return;
    }
    material_table[id] = url.substr(1);
}

// Two hops, material id to effect id, then effect id to palette index; a miss at either gives
// palette index 1, the default material, after a note.
int lookup_vorl_material(const std::string &material_id)
{
    auto material = material_table.find(material_id);
    if (material == material_table.end()) {
        note("material %s not found in material library\n", material_id.c_str());
        return 1;
    }
    auto effect = effect_table.find(material->second);
    if (effect == effect_table.end()) {
        note("material %s: effect %s has no blinn, phong or lambert shading that is read, the "
             "default material given\n",
             material_id.c_str(), material->second.c_str());
        return 1;
    }
    return effect->second;
}

// False, with both outputs left as they were, when the symbol is unbound or bound to an empty
// target; convert_element then keeps index 1.
bool get_vorl_material(const std::string &symbol, const BindingMap &bindings,
                       VorlMaterial **material, int *index)
{
    auto bound = bindings.find(symbol);
    if (bound == bindings.end() || bound->second.empty())
        return false;
    std::string material_id = bound->second.substr(1);
    // A one-character target leaves nothing after the cut, so the symbol itself is looked up as
    // the material id.
    if (material_id.empty())
        material_id = symbol;
    *index = lookup_vorl_material(material_id);
    *material = vorl_palette_get_material(*index);
    return true;
}

}  // namespace collada
