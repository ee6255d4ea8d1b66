// material.h: materials and the palette
#pragma once

#include "model/entity.h"
#include "model/plugin_api.h"

class VorlObject;

// A palette material (entity class "material"). Colours are red, green,
// blue from 0 to 1; the defaults come from the material_default_*
// preferences when the material is made.
class VorlMaterial : public VorlGlobalEntity {
public:
    float diffuse[3] = {1, 1, 1};
    float ambient[3];
    float specular[3];
    float emissive[3];
    float shininess;
    float transparency = 0.0f;
    char *name = nullptr;     // myalloc text, never NULL once constructed
    void *userdata = nullptr; // free for the caller
    int index = 0;            // number an exporter gives the material
    int active_flag = 0;      // set by vorl_palette_set_active_flags
    int texture_id = -1;      // texture registry index, -1 = none

    VorlMaterial();
    ~VorlMaterial() override;

    // Every field back to its default, with a new empty name.
    void init();
    // A new material with a copy of the name, the colours, shininess,
    // transparency and userdata; index, active_flag and texture_id default.
    VorlMaterial *duplicate();
    // Stores a copy of name (NULL counts as empty).
    void set_name(const char *name);
    const char *get_name() const { return name; }
    void set_userdata(void *data) { userdata = data; }
    void *get_userdata() const { return userdata; }
    // A resource about to be set by name: the palette's search index is told.
    int set_value_check(VorlResource *resource, void *value) override;
};

// material_template_t is in vorl_plugin.h (plug-ins fill it).

// Makes the "material" class descriptor with its seven resources and
// registers it; called by init_classes.
VorlClass *init_and_register_class_material();

// The single conversion of a colour byte (0..255) to a float: byte times
// the float 1/255. Every reader of packed colours uses it, so that equal
// bytes always give equal floats (rgb_to_index compares exactly).
float colour_byte_to_float(int byte);
// A float colour component to a byte: times 255, truncated, clamped to
// 0..255 (NaN gives 0).
int colour_float_to_byte(float component);

// Empties the palette (freeing its materials) and appends the fifteen
// start-up materials "vorlmat0".."vorlmat14".
// Side effects: add_palette_button for each entry.
void create_palette();

// Handlers of the sub-commands "new_palette_entry", "set_palette_entry" and
// "edit_palette_entry". An invalid index prints the palette message and
// changes nothing; results: 1 done, 0 refused.
//
// vorl new_palette_entry index: appends a duplicate of the entry.
int command_new_palette_entry(int index);
// vorl set_palette_entry index r g b  ar ag ab  er eg eb  sr sg sb  shi trans:
// note the words give emissive before specular.
int command_set_palette_entry(int index, float red, float green, float blue,
                              float ambient_red, float ambient_green, float ambient_blue,
                              float emissive_red, float emissive_green, float emissive_blue,
                              float specular_red, float specular_green, float specular_blue,
                              float shininess, float transparency);
// vorl edit_palette_entry index: calls the script procedure edit_colour_ui
// with the index, diffuse, ambient, emissive, specular, shininess and
// transparency of the entry.
int command_edit_palette_entry(int index);

extern "C" {

// Packed colours are 0xRRGGBB. The float-to-packed conversions truncate
// each component times 255 (see colour_float_to_byte).
void long_rgb_to_floats(long rgb, float *red, float *green, float *blue);
// As long_rgb_to_floats into out[0..2]; out[3] (alpha) becomes 1.0, so out
// must hold four floats.
void long_rgb_to_floatv(long rgb, float *out);
long rgb_floats_to_long(float red, float green, float blue);
long rgb_floatv_to_long(const float *rgb);
// Components already in 0..255 (truncated, clamped).
long rgb_float255v_to_long(const float *rgb);
// Bytes in the other order: 0xBBGGRR.
long rgb_floatv_to_long_sgi(const float *rgb);

// By-index palette access. An index outside 0 .. size - 1 prints
// "vorl_palette_get_material failed: entry %d is bigger than palette size
// (%d)" and gives the failure value named below, changing nothing.

// Diffuse colour of the entry packed as 0xRRGGBB; 0 for an invalid index.
long index_to_rgb(int index);
long vorl_material_index_to_rgb(int index);
// Diffuse colour of the entry; the outputs stay as they were for an
// invalid index.
void index_to_3f(int index, float *red, float *green, float *blue);
// Diffuse colour of the entry as "#rrggbb" in one static buffer that the
// next call overwrites; NULL for an invalid index.
const char *index_to_string(int index);
// The entry's index field; -1 for an invalid index.
int vorl_palette_get_mat_index(int index);
// The entry's name; NULL for an invalid index.
const char *vorl_material_get_name_index(int index);
// Gives the entry a copy of name (NULL counts as empty); 1, or 0 for an
// invalid index.
int vorl_palette_set_material_name(int index, const char *name);

// Removes the first entry holding the material, moving later entries down
// by one, and calls remove_palette_button with the new size; the material
// is not freed. Results: 1, or 0 (and a trace line) when absent.
// Hazard: every surface that uses a later index silently changes colour.
// Nothing in the core calls it; it stays for plug-ins.
int vorl_palette_remove_material(VorlMaterial *material);
// Position of the material pointer in the palette, or -1.
int vorl_material_to_palette_index(VorlMaterial *material);
// Index of the first entry whose diffuse colour equals the packed colour
// exactly (bytes through colour_byte_to_float); when none does, a new
// material of that colour is appended and its index returned.
int rgb_to_index(long rgb);
// Index of the first entry matching the template (material_compare), or -1.
int vorl_palette_find_material(material_template_t *material_template);
// The first matching entry's index; when none matches, a new material made
// from the template is appended and its index returned.
int vorl_palette_get_new_material_index(material_template_t *material_template);
// The first entry matching the template is taken only when its name equals
// name; otherwise (or when none matches) a new material from the template,
// named name, is appended. Results: the index.
int vorl_palette_get_new_material_index2(material_template_t *material_template,
                                         const char *name);
// Index of the first entry whose name equals name exactly, or -1 (also for
// a NULL name).
int vorl_palette_find_material_by_name(const char *name);
// Clears active_flag on every entry, then sets it on the entry of every
// surface of the object and its descendants. Results: the number of
// entries set.
int vorl_palette_set_active_flags(VorlObject *object);

// vorl_new_entity("material"); NULL when the class is not registered.
VorlMaterial *vorl_new_material();
// A new material with the defaults and the packed diffuse colour.
VorlMaterial *vorl_new_material_rgb(long rgb);
// Fills the template with the defaults (vorl_material_template_init), then
// with the material's colours, shininess and transparency.
void vorl_material_get_template(VorlMaterial *material, material_template_t *material_template);
// Diffuse 1, 1, 1; ambient, specular, emissive and shininess from the
// material_default_* preferences; transparency 0.
void vorl_material_template_init(material_template_t *material_template);
VorlMaterial *vorl_material_duplicate(VorlMaterial *material);
// Every field back to its default, then the packed diffuse colour.
void vorl_material_init_rgb(VorlMaterial *material, long rgb);
void vorl_material_set_name(VorlMaterial *material, const char *name);
const char *vorl_material_get_name(VorlMaterial *material);
void vorl_material_set_userdata(VorlMaterial *material, void *data);
void *vorl_material_get_userdata(VorlMaterial *material);
void vorl_material_set_active_flag(VorlMaterial *material, int flag);
int vorl_material_get_active_flag(VorlMaterial *material);
void vorl_material_set_index(VorlMaterial *material, int index);
int vorl_material_get_index(VorlMaterial *material);

// 1 when the material matches the template, else 0: each colour component
// of both, times 100 and truncated toward zero, is equal, and shininess and
// transparency are exactly equal.
int material_compare(VorlMaterial *material, material_template_t *material_template);
// 1 when the name equals the material's and material_compare holds.
int material_compare_name(VorlMaterial *material, material_template_t *material_template,
                          const char *name);
// Adds b's colour components, shininess and transparency to a's.
void material_add(VorlMaterial *a, VorlMaterial *b);
// Divides the colour components, shininess and transparency by n; n = 0
// changes nothing.
void material_divide(VorlMaterial *material, int n);
// One "MATERIAL ..." line on stdout (diffuse, ambient, emissive, specular).
void print_material(VorlMaterial *material);
void print_material_template(material_template_t *material_template);
void print_palette();

} // extern "C"
