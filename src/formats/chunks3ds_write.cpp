// The direct 3DS writer: the chunk tree is built in memory, one named
// object per scene object with its triangles, material groups and texture
// coordinates, and every palette material; the file is written (little-
// endian, through save_file_safely) only once the whole tree is made.
#include "formats/formats.h"
#include "model/file_names.h"
#include "model/material.h"
#include "model/object_class.h"
#include "model/prefs_values.h"
#include "model/primitives.h"
#include "model/surface.h"
#include "model/vertex.h"
#include "model/world.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace {

using namespace chunk3ds;

// add_material_chunk sets this when a texture name had to be shortened; write_3ds clears it before
// an export and checks it afterwards.
bool warn_truncated_textures = false;

// An object without a name is written under an empty one.
const char *name_of(VorlObject *object)
{
    const char *name = vorl_object_get_name(object);
    return name ? name : "";
}

// The material's name in the file; textured and plain chunks of one
// palette entry differ by the "T" suffix.
std::string material_name(int index, VorlObject *object)
{
    // Without a palette name, the name is vorldefmat plus the index. A textured object adds T and
    // its texture index, so palette entry 2 with texture 1 becomes vorldefmat2T1, and the result
    // is cut to 15 characters. The same call names both material chunks and material groups, so
    // the two match.
    const char *palette_name = vorl_material_get_name_index(index);
    std::string name = palette_name && *palette_name ? palette_name
                                                      : "vorldefmat" + std::to_string(index);
    if (object && vorl_object_has_texture(object))
        name += "T" + std::to_string(vorl_object_get_texture_index(object));
    return name.substr(0, 15);
}

void add_colour(Save3dsChunk &parent, uint16_t id, const float *colour)
{
    // A colour is a chunk of its own kind holding one float-colour sub-chunk with three 4-byte
    // values.
    Save3dsChunk &floats = parent.add_chunk(id).add_chunk(kColourFloats);
    Save3dsData &data = floats.add_data(4, 3);
    for (int i = 0; i < 3; i++)
        data.add_float(colour[i]);
}

void add_percent(Save3dsChunk &parent, uint16_t id, int value)
{
    // The int passes through int16_t so a negative value keeps its two's-complement bits, which
    // the reader reads back as signed.
    parent.add_chunk(id).add_chunk(kPercent).add_u16((uint16_t)(int16_t)value);
}

// A material chunk of a palette entry; with an object that has a texture,
// the textured one.
void add_material_chunk(Save3dsChunk *editor, int index, VorlObject *object)
{
    // An index with no palette material writes nothing.
    VorlMaterial *palette = vorl_palette_get_material(index);
    if (!palette)
        return;
    Save3dsChunk &material = editor->add_chunk(kMaterial);
    material.add_chunk(kMaterialName).add_string(material_name(index, object).c_str());
    add_colour(material, kAmbient, palette->ambient);
    add_colour(material, kDiffuse, palette->diffuse);
    add_colour(material, kSpecular, palette->specular);
    // Shininess 0..128 is written as a percentage, so 64 gives 50; transparency 0..1 is written as
    // 0..100.
    add_percent(material, kShininess, (int)(palette->shininess * 100 / 128));
    add_percent(material, kTransparency, (int)(palette->transparency * 100));
    // Without a textured object the plain material ends here; with one, a map chunk follows
    // holding the name and the object's repeat and offset values.
    if (!object || !vorl_object_has_texture(object))
        return;
    Save3dsChunk &map = material.add_chunk(kTextureMap);
    bool shortened = false;
    map.add_chunk(kMapName).add_string(texture_name_3ds(object, &shortened).c_str());
    // Once set, the flag stays set for the rest of the export.
    warn_truncated_textures = warn_truncated_textures || shortened;
    map.add_chunk(kMapUScale).add_float(object->texture_repeat_x);
    map.add_chunk(kMapVScale).add_float(object->texture_repeat_y);
    map.add_chunk(kMapUOffset).add_float(object->texture_offset_x);
    map.add_chunk(kMapVOffset).add_float(object->texture_offset_y);
}

// Walks the scene tree and adds one named object chunk for each object that has triangles. It
// stops the export at the first object over the 3DS limits and records whether any surface had
// more than three corners.
class ObjectPass {
public:
    explicit ObjectPass(Save3dsChunk *editor) : editor_(editor) {}
    bool add(VorlObject *object);
    bool non_triangles = false;

private:
    bool refuse(VorlObject *object, int count, const char *what);
    void add_mesh(VorlObject *object, listitem *triangles, int count);
    std::string unique_name(const char *base);

    Save3dsChunk *editor_;
    std::unordered_set<std::string> used_names_;
};

// Shows the message for whichever count is over the limit and returns false, which add passes
// straight up.
bool ObjectPass::refuse(VorlObject *object, int count, const char *what)
{
    if (!strcmp(what, "triangles"))
        message_dialog("3DS file will not be written.\n\nThis object has %d triangles. This more "
                       "than 65535 which this is the limit for 3DS files.\nSplit the object '%s' "
                       "into smaller parts and re-export.",
                       count, name_of(object));
    else
        message_dialog("3DS file will not be written.\n\nThis object needs %d points, more than "
                       "the 65535 a 3DS file can hold.\nSplit the object '%s' into smaller parts "
                       "and re-export.",
                       count, name_of(object));
    return false;
}

std::string ObjectPass::unique_name(const char *base)
{
    std::string name = base;
    // The first free name of base, base0, base1 and so on is taken, so with cube and cube0 already
    // used the next cube becomes cube1. The full name is recorded, but only its first 10
    // characters are returned.
    for (long long counter = 0; used_names_.count(name); counter++)
        name = base + std::to_string(counter);
    used_names_.insert(name);
    return name.substr(0, 10);
}

// The object pass over the tree, each object before its children.
bool ObjectPass::add(VorlObject *top)
{
    // Depth-first, each object before its children; children are pushed in reverse so the first
    // child is taken next.
    std::vector<VorlObject *> pending = {top};
    while (!pending.empty()) {
        VorlObject *object = pending.back();
        pending.pop_back();
        display_message("triangulating %s", name_of(object));
        listitem *triangles = vorl_object_get_triangle_surfaces(object);
        const int count = list_count(triangles);
        const bool textured = vorl_object_has_texture(object);
        // A textured object writes three unshared points per triangle, so 30000 triangles need
        // 90000 points; an untextured one writes its own vertices.
        const long long points = textured ? 3ll * count : object->numvert;
        // The point limit applies only to objects with triangles, since other objects write no
        // mesh.
        if (count > kMax3dsCount || (count > 0 && points > kMax3dsCount)) {
            // The triangle list is freed before refusing, and a refusal ends the whole walk.
            vorl_surfacelist_free(&triangles);
            return count > kMax3dsCount ? refuse(object, count, "triangles")
                                        : refuse(object, (int)points, "points");
        }
        // An object without triangles writes nothing, but its children are still visited.
        if (triangles)
            add_mesh(object, triangles, count);
        vorl_surfacelist_free(&triangles);
        std::vector<VorlObject *> children;
        for (listitem *link = object->childrenlist; link; link = link->next)
            children.push_back((VorlObject *)link->data);
        for (size_t i = children.size(); i-- > 0;)
            pending.push_back(children[i]);
    }
    return true;
}

void ObjectPass::add_mesh(VorlObject *object, listitem *triangles, int count)
{
    // Numbers the triangles so that each triangle's index is its face number in the material
    // groups.
    vorl_surfacelist_set_indexes(triangles);
    Save3dsChunk &named = editor_->add_chunk(kNamedObject);
    named.add_string(unique_name(name_of(object)).c_str());
    Save3dsChunk &mesh = named.add_chunk(kTriangleMesh);
    const bool textured = vorl_object_has_texture(object);
    const bool swap = prefs.swap_3ds_yz != 0;
    // With the swap preference, (x, y, z) is written as (x, -z, y), which the reader turns back.
    auto add_point = [swap](Save3dsData &data, const point3_t &p) {
        data.add_float(p.x);
        data.add_float(swap ? -p.z : p.y);
        data.add_float(swap ? p.y : p.z);
    };

    display_message("vertex chunk...");
    // Textured: every triangle corner gets its own point, written in the same order as its u, v
    // pair, so point i and texture vertex i belong together; a missing corner writes zeros.
    if (textured) {
        Save3dsChunk &points = mesh.add_chunk(kPoints);
        points.add_u16((uint16_t)(3 * count));
        Save3dsData &positions = points.add_data(4, 9 * (size_t)count);
        Save3dsChunk &texels = mesh.add_chunk(kTexels);
        texels.add_u16((uint16_t)(3 * count));
        Save3dsData &uv = texels.add_data(4, 6 * (size_t)count);
        for (listitem *link = triangles; link; link = link->next) {
            Surface *triangle = (Surface *)link->data;
            if (triangle->corner_count != 3)
                printf("3d export - warning, found a surface which is not a triangle - numvert = "
                       "%d\nObject->optimise-surfaces to remove it.\n",
                       triangle->corner_count);
            listitem *corner = triangle->corners;
            for (int k = 0; k < 3; k++) {
                const svertex_t *at = corner ? (svertex_t *)corner->data : nullptr;
                add_point(positions, at ? at->vertex->position : point3_t{0, 0, 0});
                uv.add_float(at ? at->u : 0.0f);
                uv.add_float(at ? at->v : 0.0f);
                corner = corner ? corner->next : nullptr;
            }
        }
    } else {
        // Untextured: the vertices are numbered so the faces can refer into the shared point list.
        vertexlist_set_index(object->vertexlist);
        Save3dsChunk &points = mesh.add_chunk(kPoints);
        points.add_u16((uint16_t)object->numvert);
        Save3dsData &positions = points.add_data(4, 3 * (size_t)object->numvert);
        for (listitem *link = object->vertexlist; link; link = link->next)
            add_point(positions, ((Vertex *)link->data)->position);
    }

    display_message("face chunk...");
    Save3dsChunk &faces = mesh.add_chunk(kFaces);
    faces.add_u16((uint16_t)count);
    // Four 2-byte values per face: three point indices and a flags word.
    Save3dsData &corners = faces.add_data(2, 4 * (size_t)count);
    std::vector<int> materials; // in order of first use
    std::unordered_map<int, std::vector<uint16_t>> triangles_of;
    int number = 0;
    for (listitem *link = triangles; link; link = link->next, number++) {
        Surface *triangle = (Surface *)link->data;
        // Only the first three corners of a larger surface are written; the flag leads to a
        // warning after the export.
        if (triangle->corner_count > 3)
            non_triangles = true;
        listitem *corner = triangle->corners;
        for (int k = 0; k < 3; k++) {
            // Textured faces refer to their own points 3n, 3n+1 and 3n+2. Untextured faces use the
            // vertex index, and 0 is written for a missing or out-of-range vertex.
            long index = 3l * number + k;
            if (!textured) {
                const Vertex *vertex = corner ? ((svertex_t *)corner->data)->vertex : nullptr;
                index = vertex && vertex->index >= 0 && vertex->index < object->numvert
                            ? (long)vertex->index
                            : 0;
            }
            corners.add_u16((uint16_t)index);
            corner = corner ? corner->next : nullptr;
        }
        corners.add_u16(7);
        // Triangles are bucketed by material, and materials keeps the order of first use, so the
        // group chunks come out in that order.
        auto bucket = triangles_of.find(triangle->material);
        if (bucket == triangles_of.end()) {
            materials.push_back(triangle->material);
            bucket = triangles_of.emplace(triangle->material, std::vector<uint16_t>()).first;
        }
        bucket->second.push_back((uint16_t)triangle->index);
    }
    // One material-group chunk for each material used, named the way add_material_chunk names
    // materials so the reader can match them.
    for (int material : materials) {
        const std::vector<uint16_t> &listed = triangles_of[material];
        Save3dsChunk &group = faces.add_chunk(kMaterialGroup);
        group.add_string(material_name(material, object).c_str());
        group.add_u16((uint16_t)listed.size());
        Save3dsData &numbers = group.add_data(2, listed.size());
        for (uint16_t n : listed)
            numbers.add_u16(n);
    }
}

} // namespace

void Save3dsData::add_u16(uint16_t value)
{
    // Little-endian: low byte first.
    bytes_.push_back((unsigned char)(value & 0xFF));
    bytes_.push_back((unsigned char)(value >> 8));
}

void Save3dsData::add_u32(uint32_t value)
{
    for (int shift = 0; shift < 32; shift += 8)
        bytes_.push_back((unsigned char)(value >> shift));
}

void Save3dsData::add_float(float value)
{
    // The float's bits are copied unchanged and written as a little-endian 32-bit word.
    uint32_t bits;
    memcpy(&bits, &value, sizeof bits);
    add_u32(bits);
}

void Save3dsData::write(std::vector<unsigned char> *out) const
{
    out->insert(out->end(), bytes_.begin(), bytes_.end());
}

Save3dsData &Save3dsChunk::add_data(int element_size, size_t count)
{
    data_.emplace_back(element_size, count);
    return data_.back();
}

Save3dsChunk &Save3dsChunk::add_chunk(uint16_t id)
{
    // Children are held through unique_ptr, so the returned reference stays valid while later
    // children are added.
    children_.push_back(std::make_unique<Save3dsChunk>(id));
    return *children_.back();
}

void Save3dsChunk::add_string(const char *text)
{
    // The terminating zero is written too, so the string takes strlen + 1 bytes.
    Save3dsData &data = add_data(1, strlen(text) + 1);
    for (const char *c = text;; c++) {
        data.add_u8((uint8_t)*c);
        if (!*c)
            break;
    }
}

void Save3dsChunk::add_u16(uint16_t value)
{
    add_data(2, 1).add_u16(value);
}

void Save3dsChunk::add_float(float value)
{
    add_data(4, 1).add_float(value);
}

uint64_t Save3dsChunk::size() const
{
    // Six header bytes plus all data and, recursively, every child's size; this is the length
    // written in the header.
    uint64_t total = 6;
    for (const Save3dsData &data : data_)
        total += data.size();
    for (const auto &child : children_)
        total += child->size();
    return total;
}

bool Save3dsChunk::write(std::vector<unsigned char> *out) const
{
    const uint64_t length = size();
    // The length field is 32 bits, so a larger chunk fails the write, and a failure in any child
    // is passed up.
    if (length > UINT32_MAX)
        return false;
    Save3dsData header(1, 6);
    header.add_u16(id_);
    header.add_u32((uint32_t)length);
    header.write(out);
    for (const Save3dsData &data : data_)
        data.write(out);
    for (const auto &child : children_)
        if (!child->write(out))
            return false;
    return true;
}

// Adds one textured material chunk for each palette index that the object's surfaces use, named
// with the object's texture index.
void object_create_textured_material_chunks(VorlObject *object, Save3dsChunk *editor)
{
    if (!object || !vorl_object_has_texture(object))
        return;
    listitem *used = vorl_surfacelist_get_cols_used(object->surfacelist);
    for (listitem *link = used; link; link = link->next)
        add_material_chunk(editor, (int)(intptr_t)link->data, object);
    list_free(&used);
}

// Uses the same depth-first order as ObjectPass::add.
void collect_textured_materials(VorlObject *top, Save3dsChunk *editor)
{
    std::vector<VorlObject *> pending = {top};
    while (!pending.empty()) {
        VorlObject *object = pending.back();
        pending.pop_back();
        object_create_textured_material_chunks(object, editor);
        std::vector<VorlObject *> children;
        for (listitem *link = object->childrenlist; link; link = link->next)
            children.push_back((VorlObject *)link->data);
        for (size_t i = children.size(); i-- > 0;)
            pending.push_back(children[i]);
    }
}

int vorlSave3ds(const char *path, VorlObject *world)
{
    if (!path || !world)
        return 0;
    Save3dsChunk main(kMain);
    // A version chunk holding the 32-bit value 3.
    main.add_chunk(kVersion).add_data(4, 1).add_u32(3);
    Save3dsChunk &editor = main.add_chunk(kEditor);
    // Textured material chunks come first, then one plain chunk for every palette entry; material
    // groups refer to either through material_name.
    collect_textured_materials(world, &editor);
    for (int index = 0; index < vorl_get_num_palette(); index++)
        add_material_chunk(&editor, index, nullptr);
    ObjectPass objects(&editor);
    // A refused object ends the export before anything is written.
    if (!objects.add(world))
        return 0;
    std::vector<unsigned char> bytes;
    // The whole tree is turned into bytes in memory first, so a size failure leaves the target
    // file untouched.
    if (!main.write(&bytes)) {
        message_dialog("3DS file will not be written.\n\nThe model is larger than a 3DS file "
                       "can hold.");
        return 0;
    }
    // save_file_safely calls the lambda with the open file; the lambda reports success only when
    // every byte was written.
    const SaveResult saved = save_file_safely(path, [&](FILE *file) {
        return fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    });
    if (saved == SaveResult::CantOpen) {
        message_dialog("export 3ds: Failed to open '%s' for writing", path);
        return 0;
    }
    if (saved != SaveResult::Saved) {
        message_dialog("export 3ds: Failed to write '%s'", path);
        return 0;
    }
    // The non-triangle warning is shown only after a successful write.
    if (objects.non_triangles)
        message_dialog("The model just exported contains non-triangle faces (which 3ds does not "
                       "support).\nYou might want to select everything and "
                       "Surface->triangluate before re-exporting the model.");
    return 1;
}

int write_3ds(const char *path, VorlObject *world)
{
    // The flag is shared across exports, so it is cleared here before each one.
    warn_truncated_textures = false;
    display_message("exporting 3ds to %s...", path ? path : "");
    const int written = vorlSave3ds(path, world);
    if (warn_truncated_textures)
        message_dialog("Warning - one or more texture names needed to be shortened (8 characters "
                       "or fewer) for the 3DS file.\nThis could cause other software loading this "
                       "file to fail unless the textures\nare changed or renamed.\n\nNote that "
                       "some 3DS loading software requires that the textures\nreside in the same "
                       "folder as the .3ds file.");
    display_message(written ? "export 3DS done." : "export 3DS failed.");
    return written;
}
