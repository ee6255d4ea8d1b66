// material.cpp: materials, the palette and colour conversions.
#include "model/material.h"

#include "model/alloc.h"
#include "model/entity.h"
#include "model/finite_numbers.h"
#include "model/hierarchy.h"
#include "model/object_class.h"
#include "model/plugin_boundary.h"
#include "model/prefs_values.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <unordered_map>

namespace {

// The palette grows by at least this many entries whenever an append finds
// it full, and by its size once that is larger: a palette of n entries is
// built in O(n) copies, not O(n * n / 20).
constexpr int kPaletteGrowth = 20;

// The fifteen start-up colours; entry 1 (white) is the material of new
// surfaces.
const long kStartupColours[] = {
    0x000000, 0xffffff, 0xa04040, 0xff0000, 0xff7700, 0xffff00, 0x00ff00, 0x458674,
    0xa0c0e0, 0x0000ff, 0x82004b, 0xee80ee, 0x444444, 0x888888, 0xcccccc,
};

// Palette storage: a myalloc array of owned materials.
VorlMaterial **palette_items = nullptr;
int palette_count = 0;
int palette_capacity = 0;

// The registered descriptor; every material is constructed with it.
VorlClass *material_class = nullptr;

class VorlMaterialClass : public VorlClass {
public:
    VorlMaterialClass() : VorlClass("material", nullptr) {}
    VorlEntity *new_instance() override { return new VorlMaterial(); }
};

void name_changed(const VorlMaterial *material);
void values_changed(const VorlMaterial *material);

void replace_name(VorlMaterial *material, const char *name)
{
    char *copy = string_copy(name ? name : "");
    if (material->name)
        myfree(material->name);
    material->name = copy;
    name_changed(material);
}

// Prints the refusal for an index outside the palette.
bool palette_index_valid(int index)
{
    if (index >= 0 && index < palette_count)
        return true;
    printf("vorl_palette_get_material failed: entry %d is bigger than palette size (%d)\n", index,
           palette_count);
    return false;
}

void copy_colour(float *to, const float *from)
{
    to[0] = from[0];
    to[1] = from[1];
    to[2] = from[2];
}

void set_colour(float *to, float red, float green, float blue)
{
    to[0] = red;
    to[1] = green;
    to[2] = blue;
}

void fill_colour(float *to, double value)
{
    to[0] = to[1] = to[2] = static_cast<float>(value);
}

// Sets every field of the material to its default except the name.
void set_defaults(VorlMaterial *material)
{
    fill_colour(material->diffuse, 1.0);
    fill_colour(material->ambient, prefs.material_default_ambient);
    fill_colour(material->specular, prefs.material_default_specular);
    fill_colour(material->emissive, prefs.material_default_emissive);
    material->shininess = static_cast<float>(prefs.material_default_shininess);
    material->transparency = 0.0f;
    material->userdata = nullptr;
    material->index = 0;
    material->active_flag = 0;
    material->texture_id = -1;
}

// A colour value already scaled to 0..255, truncated. Clamped so that an
// out-of-range colour from a script or a file cannot spill into the
// neighbouring byte of a packed colour (NaN gives 0).
int clamp_byte(float scaled)
{
    if (!(scaled > 0.0f))
        return 0;
    if (scaled >= 255.0f)
        return 255;
    return static_cast<int>(scaled);
}

// A colour component at the palette's precision: its hundredths, truncated
// toward zero, the product taken in float like every colour here. Values
// beyond the range of the integer saturate; NaN has no hundredths (false).
bool hundredths_of(float component, int64_t *out)
{
    const float scaled = component * 100.0f;
    if (std::isnan(scaled))
        return false;
    if (scaled >= 9.2e18f)
        *out = INT64_MAX;
    else if (scaled <= -9.2e18f)
        *out = INT64_MIN;
    else
        *out = static_cast<int64_t>(scaled);
    return true;
}

// Colour components match when their hundredths are equal; NaN matches
// nothing.
bool hundredths_equal(const float *a, const float *b)
{
    for (int i = 0; i < 3; i++) {
        int64_t x, y;
        if (!hundredths_of(a[i], &x) || !hundredths_of(b[i], &y) || x != y)
            return false;
    }
    return true;
}

bool names_equal(const char *a, const char *b)
{
    return strcmp(a ? a : "", b ? b : "") == 0;
}

void print_line(const char *prefix, const char *name, const float *diffuse, const float *ambient,
                const float *emissive, const float *specular, float shininess,
                float transparency)
{
    printf("%s\"%s\" rgb %g %g %g  amb %g %g %g  emis %g %g %g  spec %g %g %g  shi %g  trans %g\n",
           prefix, name ? name : "", diffuse[0], diffuse[1], diffuse[2], ambient[0], ambient[1],
           ambient[2], emissive[0], emissive[1], emissive[2], specular[0], specular[1],
           specular[2], shininess, transparency);
}

// ---- the palette's search index ----

// What material_compare looks at, at its precision: equal keys are equal
// materials. Shininess and transparency compare exactly (their bits, with
// -0 as 0).
struct MaterialKey {
    std::array<int64_t, 12> hundredths;
    uint32_t shininess;
    uint32_t transparency;
    bool operator==(const MaterialKey &other) const
    {
        return hundredths == other.hundredths && shininess == other.shininess &&
               transparency == other.transparency;
    }
};

// A diffuse colour as rgb_to_index compares it: exactly.
struct ColourKey {
    std::array<uint32_t, 3> bits;
    bool operator==(const ColourKey &other) const { return bits == other.bits; }
};

uint64_t mix(uint64_t hash, uint64_t value)
{
    // FNV-1a over the value's bytes.
    for (int i = 0; i < 8; i++) {
        hash ^= (value >> (8 * i)) & 0xff;
        hash *= 1099511628211ULL;
    }
    return hash;
}

struct MaterialKeyHash {
    size_t operator()(const MaterialKey &key) const
    {
        uint64_t hash = 14695981039346656037ULL;
        for (int64_t value : key.hundredths)
            hash = mix(hash, static_cast<uint64_t>(value));
        hash = mix(hash, key.shininess);
        return mix(hash, key.transparency);
    }
};

struct ColourKeyHash {
    size_t operator()(const ColourKey &key) const
    {
        uint64_t hash = 14695981039346656037ULL;
        for (uint32_t value : key.bits)
            hash = mix(hash, value);
        return hash;
    }
};

// The bits of an exactly compared float. Results: false for NaN, which
// equals nothing.
bool exact_bits(float value, uint32_t *out)
{
    if (std::isnan(value))
        return false;
    if (value == 0.0f)
        value = 0.0f;
    memcpy(out, &value, sizeof *out);
    return true;
}

bool key_of(const float *diffuse, const float *ambient, const float *emissive,
            const float *specular, float shininess, float transparency, MaterialKey *key)
{
    const float *colours[4] = {diffuse, ambient, emissive, specular};
    for (int c = 0; c < 4; c++)
        for (int i = 0; i < 3; i++)
            if (!hundredths_of(colours[c][i], &key->hundredths[3 * c + i]))
                return false;
    return exact_bits(shininess, &key->shininess) &&
           exact_bits(transparency, &key->transparency);
}

bool key_of(const VorlMaterial *m, MaterialKey *key)
{
    return key_of(m->diffuse, m->ambient, m->emissive, m->specular, m->shininess, m->transparency,
                  key);
}

bool key_of(const material_template_t *t, MaterialKey *key)
{
    return key_of(t->diffuse, t->ambient, t->emissive, t->specular, t->shininess, t->transparency,
                  key);
}

bool key_of(const float *diffuse, ColourKey *key)
{
    for (int i = 0; i < 3; i++)
        if (!exact_bits(diffuse[i], &key->bits[i]))
            return false;
    return true;
}

// The two parts of the index: the values (materials, colours, the entries
// themselves) and the names.
enum class IndexPart { kValues, kNames };

// The first entry of each key the palette searches by, so that finding or
// adding a material costs the same whatever the palette's size. Appends keep
// it current; a change to an entry in place marks it stale, and the next
// search rebuilds it in one pass. The names are a part of their own, built
// only for a search by name: the reader renames an entry for every material
// line it reads, between searches by value.
struct PaletteIndex {
    bool stale = true;
    bool names_stale = true;
    std::unordered_map<MaterialKey, int, MaterialKeyHash> by_material;
    std::unordered_map<ColourKey, int, ColourKeyHash> by_colour;
    std::unordered_map<const VorlMaterial *, int> by_pointer;
    std::unordered_map<std::string, int> by_name;

    // Entry i, the newest one searched: a key already held keeps its first
    // entry.
    void add(int i)
    {
        const VorlMaterial *material = palette_items[i];
        MaterialKey key;
        if (key_of(material, &key))
            by_material.emplace(key, i);
        ColourKey colour;
        if (key_of(material->diffuse, &colour))
            by_colour.emplace(colour, i);
        by_pointer.emplace(material, i);
    }
    void refresh(IndexPart part)
    {
        if (part == IndexPart::kValues && stale) {
            by_material.clear();
            by_colour.clear();
            by_pointer.clear();
            for (int i = 0; i < palette_count; i++)
                add(i);
            stale = false;
        }
        if (part == IndexPart::kNames && names_stale) {
            by_name.clear();
            for (int i = 0; i < palette_count; i++)
                if (palette_items[i]->name)
                    by_name.emplace(palette_items[i]->name, i);
            names_stale = false;
        }
    }
    void mark_stale(IndexPart part) { (part == IndexPart::kValues ? stale : names_stale) = true; }
    bool holds(const VorlMaterial *material) const
    {
        return stale || by_pointer.count(material) > 0;
    }
};

PaletteIndex palette_index;

// Marks the index after a change to a material in place: only a material of
// the palette matters (one being made is not searched yet).
void values_changed(const VorlMaterial *material)
{
    if (palette_index.holds(material))
        palette_index.stale = true;
}

void name_changed(const VorlMaterial *material)
{
    if (palette_index.holds(material))
        palette_index.names_stale = true;
}

// The entry that find gives from the current part of the index, checked
// with matches; a check that fails means that an entry changed behind the
// index's back: the part is rebuilt and asked again. Results: -1 when none.
template <typename Find, typename Matches>
int search_palette(IndexPart part, Find find, Matches matches)
{
    for (int attempt = 0; attempt < 2; attempt++) {
        palette_index.refresh(part);
        const int index = find();
        if (index < 0)
            return -1;
        if (index < palette_count && matches(palette_items[index]))
            return index;
        palette_index.mark_stale(part);
    }
    return -1;
}

template <typename Map, typename Key> int first_entry(const Map &map, const Key &key)
{
    auto found = map.find(key);
    return found == map.end() ? -1 : found->second;
}

// Returns false when no memory is left (myalloc has said so).
bool grow_palette()
{
    debugf("EXPANDING PALETTE \n");
    int capacity = palette_capacity + std::max(kPaletteGrowth, palette_capacity);
    auto **items = static_cast<VorlMaterial **>(
        myalloc(static_cast<int>(sizeof(VorlMaterial *) * capacity)));
    if (!items)
        return false;
    for (int i = 0; i < palette_count; i++)
        items[i] = palette_items[i];
    if (palette_items)
        myfree(palette_items);
    palette_items = items;
    palette_capacity = capacity;
    return true;
}

void mark_active(VorlObject *root, int *set_count)
{
    for (VorlObject *object : object_tree_preorder(root)) {
        int previous = -1;
        for (listitem *link = object->surfacelist; link; link = link->next) {
            int material = static_cast<Surface *>(link->data)->material;
            // Neighbouring surfaces mostly share a material: test each run
            // once.
            if (material == previous)
                continue;
            previous = material;
            if (material < palette_count && !palette_items[material]->active_flag) {
                palette_items[material]->active_flag = 1;
                (*set_count)++;
            }
        }
    }
}

// Appends a new material; frees it when the palette cannot take it.
int append_new(VorlMaterial *material)
{
    if (!material)
        return -1;
    int index = vorl_palette_append_material(material);
    if (index < 0)
        delete material;
    return index;
}

} // namespace

// ---------------------------------------------------------------------------
// VorlMaterial

VorlMaterial::VorlMaterial() : VorlGlobalEntity(material_class)
{
    set_defaults(this);
    name = string_copy("");
}

VorlMaterial::~VorlMaterial()
{
    if (name)
        myfree(name);
}

void VorlMaterial::init()
{
    set_defaults(this);
    replace_name(this, "");
    values_changed(this);
}

int VorlMaterial::set_value_check(VorlResource *resource, void *value)
{
    // A script or a plug-in is about to set a colour, the shininess, the
    // transparency or the name, from text or typed: the next search
    // rebuilds the index.
    values_changed(this);
    name_changed(this);
    return VorlEntity::set_value_check(resource, value);
}

VorlMaterial *VorlMaterial::duplicate()
{
    VorlMaterial *copy = vorl_new_material();
    if (!copy)
        return nullptr;
    replace_name(copy, name);
    copy_colour(copy->diffuse, diffuse);
    copy_colour(copy->ambient, ambient);
    copy_colour(copy->specular, specular);
    copy_colour(copy->emissive, emissive);
    copy->shininess = shininess;
    copy->transparency = transparency;
    copy->userdata = userdata;
    return copy;
}

void VorlMaterial::set_name(const char *new_name)
{
    replace_name(this, new_name);
}

VorlClass *init_and_register_class_material()
{
    material_class = new VorlMaterialClass();

    // Offsets are measured on a real instance: offsetof is not defined for
    // a class with virtual functions.
    VorlMaterial probe;
    const char *base = reinterpret_cast<const char *>(static_cast<VorlEntity *>(&probe));
    auto offset = [base](const void *field) {
        return static_cast<int>(static_cast<const char *>(field) - base);
    };
    material_class->add_resource("diffuse", "rgb", offset(probe.diffuse), sizeof probe.diffuse, 0);
    material_class->add_resource("ambient", "rgb", offset(probe.ambient), sizeof probe.ambient, 0);
    material_class->add_resource("specular", "rgb", offset(probe.specular), sizeof probe.specular,
                                 0);
    material_class->add_resource("emissive", "rgb", offset(probe.emissive), sizeof probe.emissive,
                                 0);
    material_class->add_resource("shininess", "float", offset(&probe.shininess),
                                 sizeof probe.shininess, 0);
    material_class->add_resource("transparency", "float", offset(&probe.transparency),
                                 sizeof probe.transparency, 0);
    material_class->add_resource("name", "string", offset(&probe.name), sizeof probe.name, 0);
    vorl_register_class(material_class);
    return material_class;
}

// ---------------------------------------------------------------------------
// Colour helpers

float colour_byte_to_float(int byte)
{
    return static_cast<float>(byte) * (1.0f / 255);
}

int colour_float_to_byte(float component)
{
    return clamp_byte(component * 255.0f);
}

void create_palette()
{
    for (int i = 0; i < palette_count; i++)
        delete palette_items[i];
    if (palette_items)
        myfree(palette_items);
    palette_items = nullptr;
    palette_count = 0;
    palette_capacity = 0;
    // The old index goes with the old palette (a new one starts stale).
    palette_index = PaletteIndex();

    char name[32];
    for (int i = 0; i < static_cast<int>(sizeof kStartupColours / sizeof kStartupColours[0]); i++) {
        VorlMaterial *material = vorl_new_material_rgb(kStartupColours[i]);
        if (!material)
            continue;
        snprintf(name, sizeof name, "vorlmat%d", i);
        material->set_name(name);
        append_new(material);
    }
}

// ---------------------------------------------------------------------------
// Sub-command handlers

int command_new_palette_entry(int index)
{
    if (!palette_index_valid(index))
        return 0;
    VorlMaterial *copy = palette_items[index]->duplicate();
    return append_new(copy) >= 0;
}

int command_set_palette_entry(int index, float red, float green, float blue,
                              float ambient_red, float ambient_green, float ambient_blue,
                              float emissive_red, float emissive_green, float emissive_blue,
                              float specular_red, float specular_green, float specular_blue,
                              float shininess, float transparency)
{
    if (!palette_index_valid(index) ||
        refuse_non_finite("set_palette_entry",
                          {red, green, blue, ambient_red, ambient_green, ambient_blue, emissive_red,
                           emissive_green, emissive_blue, specular_red, specular_green,
                           specular_blue, shininess, transparency}))
        return 0;
    VorlMaterial *material = palette_items[index];
    set_colour(material->diffuse, red, green, blue);
    set_colour(material->ambient, ambient_red, ambient_green, ambient_blue);
    set_colour(material->emissive, emissive_red, emissive_green, emissive_blue);
    set_colour(material->specular, specular_red, specular_green, specular_blue);
    material->shininess = shininess;
    material->transparency = transparency;
    values_changed(material);
    // The renderer's material hook (cache_material) belongs here once the
    // renderer exists; it keeps no per-entry state yet.
    return 1;
}

int command_edit_palette_entry(int index)
{
    if (!palette_index_valid(index))
        return 0;
    const VorlMaterial *m = palette_items[index];
    const float values[14] = {m->diffuse[0],  m->diffuse[1],  m->diffuse[2],  m->ambient[0],
                              m->ambient[1],  m->ambient[2],  m->emissive[0], m->emissive[1],
                              m->emissive[2], m->specular[0], m->specular[1], m->specular[2],
                              m->shininess,   m->transparency};
    char index_word[16];
    char words[14][64];
    snprintf(index_word, sizeof index_word, "%d", index);
    for (int i = 0; i < 14; i++)
        snprintf(words[i], sizeof words[i], "%f", values[i]);
    tcl_call("edit_colour_ui", index_word, words[0], words[1], words[2], words[3], words[4],
             words[5], words[6], words[7], words[8], words[9], words[10], words[11], words[12],
             words[13], nullptr);
    return 1;
}

// ---------------------------------------------------------------------------
// Exported functions

void long_rgb_to_floats(long rgb, float *red, float *green, float *blue)
{
    *red = colour_byte_to_float(static_cast<int>((rgb >> 16) & 0xff));
    *green = colour_byte_to_float(static_cast<int>((rgb >> 8) & 0xff));
    *blue = colour_byte_to_float(static_cast<int>(rgb & 0xff));
}

void long_rgb_to_floatv(long rgb, float *out)
{
    long_rgb_to_floats(rgb, &out[0], &out[1], &out[2]);
    out[3] = 1.0f;
}

long rgb_floats_to_long(float red, float green, float blue)
{
    return (static_cast<long>(colour_float_to_byte(red)) << 16) |
           (static_cast<long>(colour_float_to_byte(green)) << 8) |
           static_cast<long>(colour_float_to_byte(blue));
}

long rgb_floatv_to_long(const float *rgb)
{
    return rgb_floats_to_long(rgb[0], rgb[1], rgb[2]);
}

long rgb_float255v_to_long(const float *rgb)
{
    return (static_cast<long>(clamp_byte(rgb[0])) << 16) |
           (static_cast<long>(clamp_byte(rgb[1])) << 8) | static_cast<long>(clamp_byte(rgb[2]));
}

long rgb_floatv_to_long_sgi(const float *rgb)
{
    return rgb_floats_to_long(rgb[2], rgb[1], rgb[0]);
}

int vorl_get_num_palette(void)
{
    return palette_count;
}

VorlMaterial *vorl_palette_get_material(int index)
{
    return palette_index_valid(index) ? palette_items[index] : nullptr;
}

long index_to_rgb(int index)
{
    return palette_index_valid(index) ? rgb_floatv_to_long(palette_items[index]->diffuse) : 0;
}

long vorl_material_index_to_rgb(int index)
{
    return index_to_rgb(index);
}

void index_to_3f(int index, float *red, float *green, float *blue)
{
    if (!palette_index_valid(index))
        return;
    const float *diffuse = palette_items[index]->diffuse;
    *red = diffuse[0];
    *green = diffuse[1];
    *blue = diffuse[2];
}

const char *index_to_string(int index)
{
    static char text[16];
    if (!palette_index_valid(index))
        return nullptr;
    snprintf(text, sizeof text, "#%06lx", rgb_floatv_to_long(palette_items[index]->diffuse));
    return text;
}

int vorl_palette_get_mat_index(int index)
{
    return palette_index_valid(index) ? palette_items[index]->index : -1;
}

const char *vorl_material_get_name_index(int index)
{
    return palette_index_valid(index) ? palette_items[index]->name : nullptr;
}

int vorl_palette_set_material_name(int index, const char *name)
{
    if (!palette_index_valid(index))
        return 0;
    replace_name(palette_items[index], name);
    return 1;
}

int vorl_palette_append_material(VorlMaterial *material)
{
    return plugin_boundary<int>(__builtin_return_address(0), -1, [&]() -> int {
        if (!material)
            return -1;
        if (palette_count >= palette_capacity && !grow_palette())
            return -1;
        int index = palette_count;
        palette_items[palette_count++] = material;
        if (!palette_index.stale)
            palette_index.add(index);
        // Kept current rather than marked stale: a reader that looks up each
        // material line by name would otherwise rebuild it once per line.
        if (!palette_index.names_stale && material->name)
            palette_index.by_name.emplace(material->name, index);
        char colour_word[16], index_word[16];
        snprintf(colour_word, sizeof colour_word, "#%06lx", rgb_floatv_to_long(material->diffuse));
        snprintf(index_word, sizeof index_word, "%d", index);
        tcl_call("add_palette_button", colour_word, index_word, nullptr);
        return index;
    });
}

int vorl_palette_remove_material(VorlMaterial *material)
{
    int index = vorl_material_to_palette_index(material);
    if (index < 0) {
        debugf("vorl_palette_remove_material: material not found\n");
        return 0;
    }
    for (int i = index; i < palette_count - 1; i++)
        palette_items[i] = palette_items[i + 1];
    palette_count--;
    // Every later entry has a new index.
    palette_index.stale = palette_index.names_stale = true;
    char size_word[16];
    snprintf(size_word, sizeof size_word, "%d", palette_count);
    tcl_call("remove_palette_button", size_word, nullptr);
    return 1;
}

int vorl_material_to_palette_index(VorlMaterial *material)
{
    return search_palette(IndexPart::kValues, [&] { return first_entry(palette_index.by_pointer, material); },
                          [&](const VorlMaterial *entry) { return entry == material; });
}

int rgb_to_index(long rgb)
{
    float wanted[3];
    long_rgb_to_floats(rgb, &wanted[0], &wanted[1], &wanted[2]);
    ColourKey key;
    key_of(wanted, &key); // bytes over 255 are never NaN
    int index = search_palette(IndexPart::kValues, [&] { return first_entry(palette_index.by_colour, key); },
                               [&](const VorlMaterial *entry) {
                                   const float *diffuse = entry->diffuse;
                                   return diffuse[0] == wanted[0] && diffuse[1] == wanted[1] &&
                                          diffuse[2] == wanted[2];
                               });
    if (index >= 0)
        return index;
    return append_new(vorl_new_material_rgb(rgb));
}

int vorl_palette_find_material(material_template_t *material_template)
{
    MaterialKey key;
    // A template with NaN matches nothing.
    if (!key_of(material_template, &key))
        return -1;
    return search_palette(IndexPart::kValues, [&] { return first_entry(palette_index.by_material, key); },
                          [&](VorlMaterial *entry) {
                              return material_compare(entry, material_template) != 0;
                          });
}

int vorl_palette_get_new_material_index(material_template_t *material_template)
{
    int index = vorl_palette_find_material(material_template);
    if (index >= 0)
        return index;
    return append_new(vorl_new_material_from_template(material_template));
}

int vorl_palette_get_new_material_index2(material_template_t *material_template,
                                         const char *name)
{
    // Only the first matching entry is considered: an equal material
    // further on with the right name is not looked for.
    int index = vorl_palette_find_material(material_template);
    if (index >= 0 && names_equal(palette_items[index]->name, name))
        return index;
    VorlMaterial *material = vorl_new_material_from_template(material_template);
    if (!material)
        return -1;
    material->set_name(name);
    return append_new(material);
}

int vorl_palette_find_material_by_name(const char *name)
{
    if (!name)
        return -1;
    const std::string key = name;
    return search_palette(IndexPart::kNames, [&] { return first_entry(palette_index.by_name, key); },
                          [&](const VorlMaterial *entry) {
                              return entry->name && strcmp(entry->name, name) == 0;
                          });
}

int vorl_palette_set_active_flags(VorlObject *object)
{
    for (int i = 0; i < palette_count; i++)
        palette_items[i]->active_flag = 0;
    int set_count = 0;
    if (object)
        mark_active(object, &set_count);
    return set_count;
}

VorlMaterial *vorl_new_material()
{
    return static_cast<VorlMaterial *>(vorl_new_entity("material"));
}

VorlMaterial *vorl_new_material_rgb(long rgb)
{
    VorlMaterial *material = vorl_new_material();
    if (material)
        long_rgb_to_floats(rgb, &material->diffuse[0], &material->diffuse[1],
                           &material->diffuse[2]);
    return material;
}

VorlMaterial *vorl_new_material_from_template(material_template_t *material_template)
{
    return plugin_boundary<VorlMaterial *>(__builtin_return_address(0), nullptr, [&]() -> VorlMaterial * {
        VorlMaterial *material = vorl_new_material();
        if (!material || !material_template)
            return material;
        copy_colour(material->diffuse, material_template->diffuse);
        copy_colour(material->ambient, material_template->ambient);
        copy_colour(material->specular, material_template->specular);
        copy_colour(material->emissive, material_template->emissive);
        material->shininess = material_template->shininess;
        material->transparency = material_template->transparency;
        return material;
    });
}

void vorl_material_get_template(VorlMaterial *material, material_template_t *material_template)
{
    vorl_material_template_init(material_template);
    if (!material)
        return;
    copy_colour(material_template->diffuse, material->diffuse);
    copy_colour(material_template->ambient, material->ambient);
    copy_colour(material_template->specular, material->specular);
    copy_colour(material_template->emissive, material->emissive);
    material_template->shininess = material->shininess;
    material_template->transparency = material->transparency;
}

void vorl_material_template_init(material_template_t *material_template)
{
    fill_colour(material_template->diffuse, 1.0);
    fill_colour(material_template->ambient, prefs.material_default_ambient);
    fill_colour(material_template->specular, prefs.material_default_specular);
    fill_colour(material_template->emissive, prefs.material_default_emissive);
    material_template->shininess = static_cast<float>(prefs.material_default_shininess);
    material_template->transparency = 0.0f;
}

VorlMaterial *vorl_material_duplicate(VorlMaterial *material)
{
    return material ? material->duplicate() : nullptr;
}

void vorl_material_init_rgb(VorlMaterial *material, long rgb)
{
    if (!material)
        return;
    material->init();
    long_rgb_to_floats(rgb, &material->diffuse[0], &material->diffuse[1], &material->diffuse[2]);
    values_changed(material);
}

void vorl_material_set_name(VorlMaterial *material, const char *name)
{
    if (material)
        material->set_name(name);
}

const char *vorl_material_get_name(VorlMaterial *material)
{
    return material ? material->get_name() : nullptr;
}

void vorl_material_set_userdata(VorlMaterial *material, void *data)
{
    if (material)
        material->set_userdata(data);
}

void *vorl_material_get_userdata(VorlMaterial *material)
{
    return material ? material->get_userdata() : nullptr;
}

void vorl_material_set_active_flag(VorlMaterial *material, int flag)
{
    if (material)
        material->active_flag = flag;
}

int vorl_material_get_active_flag(VorlMaterial *material)
{
    return material ? material->active_flag : 0;
}

void vorl_material_set_index(VorlMaterial *material, int index)
{
    if (material)
        material->index = index;
}

int vorl_material_get_index(VorlMaterial *material)
{
    return material ? material->index : 0;
}

int material_compare(VorlMaterial *material, material_template_t *material_template)
{
    // Fields are compared by name: the template keeps specular before
    // emissive, the material the other way round in files and commands.
    return hundredths_equal(material->diffuse, material_template->diffuse) &&
           hundredths_equal(material->ambient, material_template->ambient) &&
           hundredths_equal(material->emissive, material_template->emissive) &&
           hundredths_equal(material->specular, material_template->specular) &&
           material->transparency == material_template->transparency &&
           material->shininess == material_template->shininess;
}

int material_compare_name(VorlMaterial *material, material_template_t *material_template,
                          const char *name)
{
    return names_equal(material->name, name) && material_compare(material, material_template);
}

void material_add(VorlMaterial *a, VorlMaterial *b)
{
    values_changed(a);
    for (int i = 0; i < 3; i++) {
        a->diffuse[i] += b->diffuse[i];
        a->ambient[i] += b->ambient[i];
        a->specular[i] += b->specular[i];
        a->emissive[i] += b->emissive[i];
    }
    a->shininess += b->shininess;
    a->transparency += b->transparency;
}

void material_divide(VorlMaterial *material, int n)
{
    // Averaging over no materials: leave the sum as it is rather than
    // turn every field into infinity or NaN.
    if (n == 0)
        return;
    values_changed(material);
    float divisor = static_cast<float>(n);
    for (int i = 0; i < 3; i++) {
        material->diffuse[i] /= divisor;
        material->ambient[i] /= divisor;
        material->specular[i] /= divisor;
        material->emissive[i] /= divisor;
    }
    material->shininess /= divisor;
    material->transparency /= divisor;
}

void print_material(VorlMaterial *material)
{
    print_line("MATERIAL ", material->name, material->diffuse, material->ambient,
               material->emissive, material->specular, material->shininess,
               material->transparency);
}

void print_material_template(material_template_t *material_template)
{
    print_line("MATERIAL TEMPLATE", "", material_template->diffuse, material_template->ambient,
               material_template->emissive, material_template->specular,
               material_template->shininess, material_template->transparency);
}

void print_palette()
{
    for (int i = 0; i < palette_count; i++)
        print_material(palette_items[i]);
}
