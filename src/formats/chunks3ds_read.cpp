// The direct 3DS reader: meshes with their material groups and texture
// coordinates, and the materials, read from the chunks themselves; no
// keyframer. Every length, count and index is checked against the chunk
// that holds it.
#include "formats/formats.h"
#include "model/file_text.h"
#include "model/load_notes.h"
#include "model/material.h"
#include "model/object.h"
#include "model/object_class.h"
#include "model/prefs_values.h"
#include "model/texture.h"
#include "model/vertex.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace {

struct Material3ds {
    std::string name;
    float ambient[3] = {0, 0, 0}, diffuse[3] = {0, 0, 0}, specular[3] = {0, 0, 0};
    bool two_sided = false;
    std::string texture;
    float transparency = 0, shininess = 0;
};

struct Group3ds {
    std::string name;
    std::vector<uint16_t> faces;
};

struct Mesh3ds {
    std::string name;
    std::vector<point3_t> points;
    std::vector<uint16_t> faces; // a, b, c per face
    std::vector<float> texels;   // u, v per point
    float matrix[12] = {};
    bool has_matrix = false;
    std::vector<Group3ds> groups;
};

using namespace chunk3ds;

// Names keep at most 49 characters; a longer one is passed over to its
// end within the chunk.
constexpr size_t kNameRoom = 50;

// Reader3ds walks main, then editor, then named objects and materials, then their sub-chunks, each
// level calling next_chunk_3ds with its body's file offset so notes and errors give real offsets.
// A method that returns false leaves its message in error; notes about skipped or repeated parts
// do not stop the read.
class Reader3ds {
public:
    std::vector<Material3ds> materials;
    std::vector<Mesh3ds> meshes;
    std::string error;

    bool main(ByteReader &file);

private:
    // Puts the message and its offset into error and returns false, so callers can write return
    // fail(...).
    bool fail(const char *what, size_t at)
    {
        char text[160];
        snprintf(text, sizeof text, "%s at offset %zu", what, at);
        error = text;
        return false;
    }
    bool name(ByteReader &data, size_t at, std::string *out);
    // Tells a chunk of no kind the format knows; it is passed over.
    void tell_unknown(const Chunk3ds &chunk)
    {
        if (!is_known_chunk_3ds(chunk.id))
            load_note("3ds: chunk 0x%04X at offset %zu is of no kind the format knows - left "
                      "out\n",
                      (unsigned)chunk.id, chunk.offset);
    }
    // Each named object's bytes and offset: a copy of one is left out.
    std::unordered_map<std::string_view, size_t> objects_seen_;
    bool editor(Chunk3ds &chunk);
    bool named_object(Chunk3ds &chunk);
    bool mesh(ByteReader &data, size_t at, Mesh3ds *mesh);
    bool faces(Chunk3ds &chunk, Mesh3ds *mesh);
    bool material(Chunk3ds &chunk);
    bool colour(Chunk3ds &chunk, float *out);
    bool percent(Chunk3ds &chunk, float *out);
};

// Reads a zero-terminated name, keeping at most kNameRoom - 1 = 49 characters but consuming the
// rest up to the zero, so the reader ends just past the name. If the bytes run out before the
// zero, it fails with the offset given in at.
bool Reader3ds::name(ByteReader &data, size_t at, std::string *out)
{
    out->clear();
    while (!data.at_end()) {
        const char c = (char)data.u8();
        if (c == 0)
            return true;
        if (out->size() < kNameRoom - 1)
            out->push_back(c);
    }
    return fail("a name without its end", at);
}

bool Reader3ds::main(ByteReader &file)
{
    Chunk3ds chunk;
    // The file must start with one main chunk; its body begins 6 bytes in, after the two-byte id
    // and the four-byte length.
    if (!next_chunk_3ds(file, 0, &chunk, &error) || chunk.id != kMain) {
        // If reading the first chunk set its own error, that message is kept only when the id
        // already reads as main; otherwise the message says the file is not 3DS.
        if (error.empty() || chunk.id != kMain) {
            puts("Not 3ds data");
            error = "the file does not begin with the main chunk";
        }
        return false;
    }
    Chunk3ds sub;
    // The loop ends when no further sub-chunk can be read; an error set at that point turns the
    // ending into a failure, so the result comes from error and not from the loop.
    while (next_chunk_3ds(chunk.body, 6, &sub, &error)) {
        tell_unknown(sub);
        if (sub.id == kEditor && !editor(sub))
            return false;
    }
    // Bytes after the main chunk are only noted; the read still succeeds.
    if (error.empty() && !file.at_end())
        load_geometry_note("3ds: %zu bytes follow the main chunk's end at offset %zu - left out\n",
                           file.left(), file.offset());
    return error.empty();
}

bool Reader3ds::editor(Chunk3ds &chunk)
{
    Chunk3ds sub;
    // Repeated named objects are skipped here; named objects and materials are then passed on to
    // their readers.
    while (next_chunk_3ds(chunk.body, chunk.offset + 6, &sub, &error)) {
        tell_unknown(sub);
        if (sub.id == kNamedObject) {
            // The key is the named object's whole body, name and contents, so only a byte-for-byte
            // copy counts as a repeat; the string_view refers to the chunk's bytes without copying
            // them.
            const std::string_view bytes((const char *)sub.body.here(), sub.body.size());
            auto [first, added] = objects_seen_.emplace(bytes, sub.offset);
            if (!added) {
                load_note("3ds: the named object at offset %zu repeats the one at offset %zu - "
                          "left out\n",
                          sub.offset, first->second);
                continue;
            }
        }
        if (sub.id == kNamedObject && !named_object(sub))
            return false;
        if (sub.id == kMaterial && !material(sub))
            return false;
    }
    return error.empty();
}

bool Reader3ds::named_object(Chunk3ds &chunk)
{
    std::string object_name;
    // The body starts with the object's name, and its sub-chunks follow it.
    if (!name(chunk.body, chunk.offset + 6, &object_name))
        return false;
    // The file offset of the first byte after the name, so the offsets of the sub-chunks stay
    // absolute.
    const size_t rest_at = chunk.offset + 6 + chunk.body.offset();
    ByteReader rest = chunk.body.sub(chunk.body.left());
    FirstChunks3ds firsts;
    Chunk3ds sub;
    while (next_chunk_3ds(rest, rest_at, &sub, &error)) {
        tell_unknown(sub);
        if (sub.id != kTriangleMesh)
            continue;
        // A nonzero result gives the offset of an earlier mesh in this object; the extra mesh is
        // noted and still read as a Mesh3ds of its own.
        if (const size_t first = firsts.repeats(sub.id, sub.offset))
            load_note("3ds: named object %s holds a second mesh at offset %zu, read beside the one "
                      "at offset %zu\n",
                      object_name.c_str(), sub.offset, first);
        Mesh3ds read;
        read.name = object_name;
        if (!mesh(sub.body, sub.offset + 6, &read))
            return false;
        // Such a mesh is still kept, but it has no groups, so build_mesh makes no object from it.
        if (read.faces.empty() && !read.points.empty())
            load_geometry_note("3ds: mesh %s at offset %zu has %zu points and no faces - its points are "
                      "left out\n",
                      object_name.c_str(), sub.offset, read.points.size());
        // Without material groups, every face goes into one WG_DEFAULT group; with 4 faces it
        // lists 0, 1, 2, 3. build_mesh makes no missing-material note for that name.
        if (read.groups.empty() && !read.faces.empty()) {
            Group3ds all{"WG_DEFAULT", {}};
            for (size_t i = 0; i < read.faces.size() / 3; i++)
                all.faces.push_back((uint16_t)i);
            read.groups.push_back(std::move(all));
        } else if (!read.faces.empty()) {
            // Faces no group lists have no material, as in lib3ds.
            std::vector<bool> listed(read.faces.size() / 3);
            // faces() kept only group entries below the face count, so each entry falls within
            // listed.
            for (const Group3ds &group : read.groups)
                for (uint16_t face : group.faces)
                    listed[face] = true;
            // The empty name makes build_mesh skip the material lookup, so these faces get no
            // material and no note.
            Group3ds ungrouped{"", {}};
            for (size_t i = 0; i < listed.size(); i++)
                if (!listed[i])
                    ungrouped.faces.push_back((uint16_t)i);
            if (!ungrouped.faces.empty())
                read.groups.push_back(std::move(ungrouped));
        }
        meshes.push_back(std::move(read));
    }
    return error.empty();
}

bool Reader3ds::mesh(ByteReader &data, size_t at, Mesh3ds *mesh)
{
    // Of each list the last is read.
    FirstChunks3ds lists;
    Chunk3ds sub;
    while (next_chunk_3ds(data, at, &sub, &error)) {
        ByteReader &body = sub.body;
        tell_unknown(sub);
        if (const char *list = mesh_list_3ds(sub.id))
            if (const size_t first = lists.repeats(sub.id, sub.offset))
                load_note("3ds: mesh %s holds a second %s list at offset %zu - the one at offset "
                          "%zu is left out\n",
                          mesh->name.c_str(), list, sub.offset, first);
        if (sub.id == kPoints) {
            // The count is 16 bits; has checks that count records of 12 bytes (three floats)
            // remain before the vector is sized, so 3 points need 36 bytes, and a false count
            // fails instead of reading past the chunk.
            const uint16_t count = body.u16le();
            if (body.failed() || !body.has(count, 12))
                return fail("a point list longer than its chunk", sub.offset);
            mesh->points.resize(count);
            for (point3_t &p : mesh->points)
                p = {body.f32le(), body.f32le(), body.f32le()};
        } else if (sub.id == kTexels) {
            // Each texture vertex is two floats, 8 bytes. Non-finite values become 0 here, while
            // points are kept as read and checked only after the objects are built.
            const uint16_t count = body.u16le();
            if (body.failed() || !body.has(count, 8))
                return fail("a texture vertex list longer than its chunk", sub.offset);
            mesh->texels.resize(2 * (size_t)count);
            for (float &value : mesh->texels)
                value = finite_or_zero(body.f32le());
        } else if (sub.id == kMeshMatrix) {
            // All twelve numbers are read before failed() is checked, so a short matrix fails the
            // whole read instead of keeping part of it.
            for (float &value : mesh->matrix)
                value = body.f32le();
            if (body.failed())
                return fail("a mesh matrix shorter than 12 numbers", sub.offset);
            mesh->has_matrix = true;
        } else if (sub.id == kFaces && !faces(sub, mesh)) {
            return false;
        }
    }
    return error.empty();
}

bool Reader3ds::faces(Chunk3ds &chunk, Mesh3ds *mesh)
{
    ByteReader &body = chunk.body;
    // Each face record is 8 bytes: three point indices and a flags word that is read and dropped.
    const uint16_t count = body.u16le();
    if (body.failed() || !body.has(count, 8))
        return fail("a face list longer than its chunk", chunk.offset);
    mesh->faces.resize(3 * (size_t)count);
    // A second face list replaces the first, and the groups found under the earlier list go with
    // it.
    mesh->groups.clear();
    for (size_t i = 0; i < count; i++) {
        for (int k = 0; k < 3; k++)
            mesh->faces[3 * i + k] = body.u16le();
        body.u16le(); // flags
    }
    // Material groups are sub-chunks that follow the face records inside the same chunk.
    const size_t rest_at = chunk.offset + 6 + body.offset();
    ByteReader rest = body.sub(body.left());
    // A face is built with the first group that lists it.
    std::vector<bool> grouped(count);
    Chunk3ds sub;
    while (next_chunk_3ds(rest, rest_at, &sub, &error)) {
        tell_unknown(sub);
        if (sub.id != kMaterialGroup)
            continue;
        Group3ds group;
        // A group whose name has no end is skipped, not fatal: name() set error through fail(),
        // and clearing it lets the loop go on.
        if (!name(sub.body, sub.offset + 6, &group.name)) {
            load_note("3ds: the material group at offset %zu has a name without its end - left "
                      "out\n",
                      sub.offset);
            error.clear();
            continue;
        }
        const uint16_t listed = sub.body.u16le();
        // The listed entries are 2 bytes each and must fit in what remains of the group chunk.
        if (sub.body.failed() || !sub.body.has(listed, 2)) {
            load_note("3ds: material group %s at offset %zu is shorter than its faces - left "
                      "out\n",
                      group.name.c_str(), sub.offset);
            continue;
        }
        // With a mesh of 4 faces and a group listing 2, 5, 2: face 2 is kept, 5 counts as bad, and
        // the second 2 counts as again.
        unsigned bad = 0, again = 0;
        for (unsigned i = 0; i < listed; i++) {
            const uint16_t face = sub.body.u16le();
            if (face >= count)
                bad++;
            else if (grouped[face])
                again++;
            else {
                grouped[face] = true;
                group.faces.push_back(face);
            }
        }
        if (bad)
            load_note("3ds: material group %s names %u faces the mesh does not have - left out\n",
                   group.name.c_str(), bad);
        if (again)
            load_note("3ds: material group %s at offset %zu names %u faces an earlier group "
                      "names - they keep the earlier one\n",
                      group.name.c_str(), sub.offset, again);
        // A group left with no faces is still kept; build_mesh gives it an object with no
        // surfaces.
        mesh->groups.push_back(std::move(group));
    }
    return error.empty();
}

bool Reader3ds::material(Chunk3ds &chunk)
{
    // The sub-chunks fill one Material3ds. A later chunk of the same kind overwrites an earlier
    // one, and any failing sub-chunk stops the whole file read.
    Material3ds read;
    Chunk3ds sub;
    while (next_chunk_3ds(chunk.body, chunk.offset + 6, &sub, &error)) {
        bool good = true;
        tell_unknown(sub);
        switch (sub.id) {
        case kMaterialName:
            good = name(sub.body, sub.offset + 6, &read.name);
            break;
        case kAmbient:
            good = colour(sub, read.ambient);
            break;
        case kDiffuse:
            good = colour(sub, read.diffuse);
            break;
        case kSpecular:
            good = colour(sub, read.specular);
            break;
        case kShininess:
            good = percent(sub, &read.shininess);
            break;
        case kTransparency:
            good = percent(sub, &read.transparency);
            break;
        // This chunk carries no data; its presence alone sets two_sided.
        case kTwoSided:
            read.two_sided = true;
            break;
        case kTextureMap: {
            Chunk3ds map;
            // The map's own sub-chunks are walked only while good holds; the map name becomes the
            // texture, and the last kMapName wins.
            while (good && next_chunk_3ds(sub.body, sub.offset + 6, &map, &error)) {
                tell_unknown(map);
                if (map.id == kMapName)
                    good = name(map.body, map.offset + 6, &read.texture);
            }
            // Catches an error that next_chunk_3ds set inside the map, which ends the inner loop
            // without changing good.
            good = good && error.empty();
            break;
        }
        default:
            break;
        }
        if (!good)
            return false;
    }
    // An error left by the loop means the material chunk was malformed, so nothing from it is
    // kept.
    if (!error.empty())
        return false;
    // Materials are kept in file order, including unnamed ones, which are kept under an empty
    // name.
    materials.push_back(std::move(read));
    return true;
}

// The last colour chunk inside counts.
bool Reader3ds::colour(Chunk3ds &chunk, float *out)
{
    Chunk3ds sub;
    while (next_chunk_3ds(chunk.body, chunk.offset + 6, &sub, &error)) {
        tell_unknown(sub);
        // Float colours are copied as read; byte colours go through colour_byte_to_float. Either
        // kind replaces what an earlier colour sub-chunk wrote, and with neither present out keeps
        // its previous value.
        if (sub.id == kColourFloats) {
            float values[3] = {sub.body.f32le(), sub.body.f32le(), sub.body.f32le()};
            if (sub.body.failed())
                return fail("a colour shorter than three numbers", sub.offset);
            std::copy(values, values + 3, out);
        } else if (sub.id == kColourBytes) {
            int values[3] = {sub.body.u8(), sub.body.u8(), sub.body.u8()};
            if (sub.body.failed())
                return fail("a colour shorter than three bytes", sub.offset);
            for (int i = 0; i < 3; i++)
                out[i] = colour_byte_to_float(values[i]);
        }
    }
    return error.empty();
}

// The last percentage inside counts; none gives 0.
bool Reader3ds::percent(Chunk3ds &chunk, float *out)
{
    *out = 0;
    Chunk3ds sub;
    while (next_chunk_3ds(chunk.body, chunk.offset + 6, &sub, &error)) {
        tell_unknown(sub);
        if (sub.id != kPercent)
            continue;
        // The value is signed 16-bit, so a negative percentage is kept: 50 becomes 0.5 and -10
        // becomes -0.1.
        const int16_t value = sub.body.i16le();
        if (sub.body.failed())
            return fail("a percentage shorter than two bytes", sub.offset);
        *out = value / 100.0f;
    }
    return error.empty();
}

// palette_index is -1 when no palette material could be made. texture points at the Material3ds
// held in reader.materials, which lives until vorl_import_3ds returns.
struct MaterialUse {
    int palette_index;
    const std::string *texture;
};

// One object per material group of the mesh, appended to the container.
void build_mesh(const Mesh3ds &mesh, const std::unordered_map<std::string, MaterialUse> &materials,
                const char *path, VorlObject *container)
{
    // The points are copied so the axis swap leaves the mesh unchanged. The swap turns (x, y, z)
    // into (x, z, -y), the inverse of the writer's swap, so (1, 2, 3) is read as (1, 3, -2).
    std::vector<point3_t> points = mesh.points;
    if (prefs.swap_3ds_yz)
        for (point3_t &p : points)
            p = {p.x, p.z, -p.y};
    const bool textured = !mesh.texels.empty();
    unsigned bad_faces = 0;
    for (const Group3ds &group : mesh.groups) {
        // Each group becomes its own object under the mesh's name, so one mesh with three groups
        // gives three sibling objects.
        VorlObject *object = vorl_new_object();
        vorl_object_set_name(object, mesh.name.c_str());
        // A welder is made per group, so vertices are shared by position only within one object.
        VertexAtPoint welder(object);
        for (uint16_t face : group.faces) {
            const uint16_t *index = &mesh.faces[3 * (size_t)face];
            bool good = true;
            // A face is used only when all three indices name an existing point and, in a textured
            // mesh, an existing texture vertex; any other face is counted and skipped.
            for (int k = 0; k < 3; k++)
                good = good && index[k] < points.size() &&
                       (!textured || index[k] < mesh.texels.size() / 2);
            if (!good) {
                bad_faces++;
                continue;
            }
            const uint16_t a = index[0], b = index[1], c = index[2];
            if (b == a || b == c)
                printf("bad 3ds triangle indices (non-unique) %d %d %d \n", a, b, c);
            Vertex *corner[3];
            // With the optimize preference, corners at one position share a vertex, but a face
            // whose corners coincide gets fresh vertices so it keeps three distinct ones.
            if (prefs.optimize_3ds_import) {
                // Shared by position, but three vertices of its own per face.
                corner[0] = welder.reuse(object, points[a]);
                corner[1] = welder.reuse(object, points[b]);
                if (corner[1] == corner[0])
                    corner[1] = object_add_new_vertex(object, &points[b]);
                corner[2] = welder.reuse(object, points[c]);
                if (corner[2] == corner[0] || corner[2] == corner[1])
                    corner[2] = object_add_new_vertex(object, &points[c]);
            } else {
                // Without that preference, every corner is a new vertex added at the head of the
                // list.
                for (int k = 0; k < 3; k++)
                    corner[k] = object_add_new_vertex_head(object, &points[index[k]]);
            }
            Surface *surface = new_surface();
            surface_set_shading(surface, 1);
            for (int k = 0; k < 3; k++) {
                // In an untextured mesh, every corner gets u = v = 0.
                const float u = textured ? mesh.texels[2 * index[k]] : 0.0f;
                const float v = textured ? mesh.texels[2 * index[k] + 1] : 0.0f;
                surface_add_vertex(surface, corner[k], u, v);
            }
            object_add_surface_head(object, surface);
        }
        // Ungrouped faces, which have an empty name, skip the lookup. WG_DEFAULT is exempt from
        // the note because named_object makes that name itself.
        auto material = group.name.empty() ? materials.end() : materials.find(group.name);
        if (!group.name.empty() && group.name != "WG_DEFAULT" && material == materials.end())
            load_default_note("3ds: mesh %s names material %s, which the file does not hold - "
                              "its faces take the default material\n",
                              mesh.name.c_str(), group.name.c_str());
        if (material != materials.end()) {
            // A palette_index of -1 means no colour index is set here.
            if (material->second.palette_index >= 0)
                object_set_col_index(object, material->second.palette_index);
            // The texture name is searched for relative to the 3DS file's path.
            if (!material->second.texture->empty())
                search_and_set_texture(object, path, material->second.texture->c_str());
        }
        object_add_child(container, object);
    }
    if (bad_faces)
        load_geometry_note("3ds: %u faces of mesh %s name points it does not have - left out\n", bad_faces,
               mesh.name.c_str());
}

} // namespace

VorlObject *vorl_import_3ds(const char *path)
{
    // The whole file is read into memory first; all parsing works on this buffer, and nothing is
    // built until the parse has succeeded.
    display_message("Loading 3DS file...");
    set_progress_bar(0);
    std::vector<unsigned char> bytes;
    if (!path || !read_whole_file(path, &bytes)) {
        printf("Failed to open %s\n", path ? path : "");
        return nullptr;
    }
    Reader3ds reader;
    ByteReader file(bytes);
    // A failed parse builds nothing: neither an object nor palette entries.
    if (!reader.main(file)) {
        if (!reader.error.empty())
            load_note("3ds: %s\n", reader.error.c_str());
        printf("Failed to parse %s\n", path);
        set_progress_bar(0);
        return nullptr;
    }
    display_message("Creating data structures...");
    set_progress_bar(40);
    VorlObject *container = vorl_new_object();
    // The first material of each name is the one a group finds.
    std::unordered_map<std::string, MaterialUse> materials;
    // Every material becomes a palette entry, even when its name repeats; only the map keeps just
    // the first material of each name.
    for (const Material3ds &read : reader.materials) {
        material_template_t values;
        memcpy(values.diffuse, read.diffuse, sizeof values.diffuse);
        memcpy(values.ambient, read.ambient, sizeof values.ambient);
        memcpy(values.specular, read.specular, sizeof values.specular);
        values.emissive[0] = values.emissive[1] = values.emissive[2] = 0;
        // The reader stores shininess as 0..1 from the percentage, and it is scaled to 0..128
        // here, so 50% gives 0.5 and then 64. The writer divides by 128 again.
        values.shininess = read.shininess * 128;
        values.transparency = read.transparency;
        material_template_zero_non_finite(&values);
        VorlMaterial *made = vorl_new_material_from_template(&values);
        int index = -1;
        if (made) {
            vorl_material_set_name(made, read.name.c_str());
            index = vorl_palette_append_material(made);
        }
        // read.texture is held by address, not copied, so the map must not outlive reader.
        materials.emplace(read.name, MaterialUse{index, &read.texture});
    }
    for (const Mesh3ds &mesh : reader.meshes)
        build_mesh(mesh, materials, path, container);
    // Non-finite point coordinates get through the parse; this check rejects the whole model and
    // frees it.
    if (object_tree_find_non_finite(container)) {
        load_note("3ds: a position lies beyond the range of numbers\n");
        printf("Failed to parse %s\n", path);
        object_free(container);
        set_progress_bar(0);
        return nullptr;
    }
    set_progress_bar(80);
    display_message("calculating normals...");
    // Normals are computed only once every object is in place.
    object_calc_normals_force(container);
    set_progress_bar(100);
    set_progress_bar(0);
    display_message("done.");
    return container;
}

int load_3ds_file(const char *path)
{
    // A failed import is reported by a dialog and gives 0; a successful one frees the model and
    // gives 1.
    VorlObject *read = vorl_import_3ds(path);
    if (!read) {
        message_dialog("failed to load 3ds file %s", path ? path : "");
        return 0;
    }
    object_free(read);
    return 1;
}
