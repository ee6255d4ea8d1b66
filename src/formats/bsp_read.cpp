// Reading Quake III levels: the plain polygon faces, one object per texture.
#include "formats/formats.h"
#include "model/alloc.h"
#include "model/file_names.h"
#include "model/hierarchy.h"
#include "model/load_notes.h"
#include "model/object.h"
#include "model/object_class.h"
#include "model/texture.h"

#include <cmath>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

const char *vorl_import_quake3bsp_info = "Quake3 BSP file loader 1.11, By Talbrook";

namespace {

constexpr int kLumpCount = 17;
constexpr int kTextureLump = 1;
constexpr int kVertexLump = 10;
constexpr int kMeshVertexLump = 11;
constexpr int kFaceLump = 13;
constexpr size_t kTextureBytes = 72;
constexpr size_t kTextureNameBytes = 64;
constexpr size_t kVertexBytes = 44;
constexpr size_t kMeshVertexBytes = 4;
constexpr size_t kFaceBytes = 104;
constexpr int32_t kPolygonFace = 1;
// Patches, meshes and billboards: kinds of face this reader does not build.
constexpr int32_t kLastFaceType = 4;
// The layout this reader knows.
constexpr int32_t kLayoutVersion = 46;

// The kinds of face after polygons, by type from 2, as the notes name them.
const char *const kUnbuiltFaceKinds[] = {"curved patches", "triangle meshes", "billboards"};

struct BspVertex {
    point3_t position;
    float u, v;
};

struct BspFace {
    int32_t texture, type, first_vertex, vertex_count;
    // The face's triangles: each three mesh vertices from the first, each
    // an offset from the face's first vertex.
    int32_t first_mesh_vertex, mesh_vertex_count;
};

struct Lump {
    size_t offset, length;
};

// The lumps of the directory, each checked to lie inside the file.
// Results: false with *reason set.
bool read_directory(ByteReader &reader, Lump *lumps, std::string *reason, int32_t *version)
{
    unsigned char magic[4];
    if (!reader.bytes(magic, 4) || memcmp(magic, "IBSP", 4) != 0) {
        *reason = "it does not begin with IBSP";
        return false;
    }
    *version = reader.i32le();
    for (int i = 0; i < kLumpCount; i++) {
        const int32_t offset = reader.i32le();
        const int32_t length = reader.i32le();
        if (reader.failed()) {
            *reason = "it ends inside its header";
            return false;
        }
        if (offset < 0 || length < 0 || (size_t)offset > reader.size() ||
            (size_t)length > reader.size() - (size_t)offset) {
            *reason = "lump " + std::to_string(i) + " lies outside the file";
            return false;
        }
        lumps[i] = {(size_t)offset, (size_t)length};
    }
    return true;
}

// A lump's bytes; bytes after its last whole record are told and left out.
ByteReader lump_reader(const std::vector<unsigned char> &bytes, const Lump &lump,
                       const char *what, size_t record_bytes)
{
    if (lump.length % record_bytes)
        load_note("BSP: the %s lump at offset %zu ends in %zu bytes that are not a whole "
                  "record - left out\n",
                  what, lump.offset, lump.length % record_bytes);
    return ByteReader(bytes.data() + lump.offset, lump.length);
}

// Each vertex in the program's axes: (x, y, z) becomes (x, z, -y), v
// becomes -v; texture coordinates that are not finite read as 0.
std::vector<BspVertex> read_vertices(ByteReader reader)
{
    std::vector<BspVertex> vertices(reader.size() / kVertexBytes);
    for (BspVertex &vertex : vertices) {
        ByteReader record = reader.sub(kVertexBytes);
        const float x = record.f32le(), y = record.f32le(), z = record.f32le();
        vertex.position = {x, z, -y};
        vertex.u = finite_or_zero(record.f32le());
        vertex.v = -finite_or_zero(record.f32le());
    }
    return vertices;
}

std::vector<BspFace> read_faces(ByteReader reader)
{
    std::vector<BspFace> faces(reader.size() / kFaceBytes);
    for (BspFace &face : faces) {
        ByteReader record = reader.sub(kFaceBytes);
        face.texture = record.i32le();
        record.i32le(); // effect
        face.type = record.i32le();
        face.first_vertex = record.i32le();
        face.vertex_count = record.i32le();
        face.first_mesh_vertex = record.i32le();
        face.mesh_vertex_count = record.i32le();
    }
    return faces;
}

std::vector<int32_t> read_mesh_vertices(ByteReader reader)
{
    std::vector<int32_t> offsets(reader.size() / kMeshVertexBytes);
    for (int32_t &offset : offsets)
        offset = reader.i32le();
    return offsets;
}

// The names of the texture records, each at most 64 bytes even when its
// field holds no zero byte. *records gets each record as its name and its
// surface flags and contents, the bytes after the name field.
std::vector<std::string> read_texture_names(ByteReader reader, std::vector<std::string> *records)
{
    std::vector<std::string> names(reader.size() / kTextureBytes);
    records->resize(names.size());
    for (size_t i = 0; i < names.size(); i++) {
        ByteReader record = reader.sub(kTextureBytes);
        const char *field = (const char *)record.here();
        names[i].assign(field, strnlen(field, kTextureNameBytes));
        (*records)[i] = names[i] + '\0';
        (*records)[i].append(field + kTextureNameBytes, kTextureBytes - kTextureNameBytes);
    }
    return names;
}

// Whether the face's mesh vertices lie in their table and name vertices of
// the face itself, so that its triangles can be taken from them.
bool has_mesh_triangles(const BspFace &face, const std::vector<int32_t> &mesh_vertices)
{
    if (face.first_mesh_vertex < 0 || face.mesh_vertex_count < 3 ||
        (size_t)face.first_mesh_vertex > mesh_vertices.size() ||
        (size_t)face.mesh_vertex_count > mesh_vertices.size() - (size_t)face.first_mesh_vertex)
        return false;
    const int32_t *offset = &mesh_vertices[(size_t)face.first_mesh_vertex];
    for (int32_t k = 0; k < face.mesh_vertex_count / 3 * 3; k++)
        if (offset[k] < 0 || offset[k] >= face.vertex_count)
            return false;
    return true;
}

// A triangle over the vertices a, b, c, each corner a vertex of its own,
// prepended with the triangle.
void add_triangle(VorlObject *object, const std::vector<BspVertex> &vertices, size_t a, size_t b,
                  size_t c)
{
    Surface *surface = new_surface();
    for (size_t at : {a, b, c}) {
        const BspVertex &source = vertices[at];
        point3_t position = source.position;
        surface_add_vertex(surface, object_add_new_vertex_head(object, &position), source.u,
                           source.v);
    }
    object_add_surface_head(object, surface);
}

// The triangles of a polygon face: those of its mesh vertices where it has
// them, since a fan (f, f + k + 1, f + k) over its vertices is right only
// for a convex polygon whose first vertex is a corner; the fan otherwise.
// Both take the file's corners in reverse order. Results: false when the
// face lists mesh vertices that cannot be its triangles, and was fanned.
bool add_face(VorlObject *object, const BspFace &face, const std::vector<BspVertex> &vertices,
              const std::vector<int32_t> &mesh_vertices)
{
    const size_t f = (size_t)face.first_vertex;
    if (has_mesh_triangles(face, mesh_vertices)) {
        const int32_t *offset = &mesh_vertices[(size_t)face.first_mesh_vertex];
        for (int32_t k = 0; k + 2 < face.mesh_vertex_count; k += 3)
            add_triangle(object, vertices, f + (size_t)offset[k], f + (size_t)offset[k + 2],
                         f + (size_t)offset[k + 1]);
        return true;
    }
    for (int32_t k = 1; k <= face.vertex_count - 2; k++)
        add_triangle(object, vertices, f, f + (size_t)k + 1, f + (size_t)k);
    return face.mesh_vertex_count == 0;
}

// A level lists each texture record and each polygon face once: a repeat
// makes an object that stays empty, or a face built twice over itself, and
// is told. Compilers give one shader name a record for each set of surface
// flags and contents its faces have, so only a record the same in all of
// them repeats one.
void tell_repeats(const std::vector<std::string> &names, const std::vector<std::string> &records,
                  const std::vector<BspFace> &faces)
{
    if (faces.empty())
        load_note("BSP: the level holds no faces.\n");
    std::unordered_map<std::string, size_t> first_record;
    for (size_t i = 0; i < records.size(); i++) {
        auto [first, added] = first_record.emplace(records[i], i);
        if (!added)
            load_note("BSP: texture record %zu repeats record %zu ('%s', its flags and contents "
                      "too); its object holds only the faces that name it.\n",
                      i, first->second, names[i].c_str());
    }
    struct FaceKey {
        size_t operator()(const BspFace &f) const
        {
            size_t h = 0;
            for (int32_t v : {f.texture, f.type, f.first_vertex, f.vertex_count,
                              f.first_mesh_vertex, f.mesh_vertex_count})
                h = h * 1000003u ^ (uint32_t)v;
            return h;
        }
        bool operator()(const BspFace &a, const BspFace &b) const
        {
            return a.texture == b.texture && a.type == b.type &&
                   a.first_vertex == b.first_vertex && a.vertex_count == b.vertex_count &&
                   a.first_mesh_vertex == b.first_mesh_vertex &&
                   a.mesh_vertex_count == b.mesh_vertex_count;
        }
    };
    std::unordered_map<BspFace, size_t, FaceKey, FaceKey> first_face;
    first_face.reserve(faces.size());
    for (size_t i = 0; i < faces.size(); i++) {
        // Only polygon faces are built. Other kinds, billboards above all,
        // share their vertex fields by design and differ in fields this key
        // leaves out, so a repeat among them says nothing of the file.
        if (faces[i].type != kPolygonFace)
            continue;
        auto [first, added] = first_face.emplace(faces[i], i);
        if (!added)
            load_note("BSP: face %zu repeats face %zu; it is built over it.\n", i, first->second);
    }
}

VorlObject *refuse(const char *path, const char *reason)
{
    load_note("Can't read BSP file %s: %s.\n", path, reason);
    return nullptr;
}

} // namespace

VorlObject *vorl_import_quake3bsp(char *path)
{
    display_message("importing Quake BSP file");
    std::vector<unsigned char> bytes;
    if (!path || !read_whole_file(path, &bytes)) {
        load_note("Can't open BSP file %s\n", path ? path : "");
        return nullptr;
    }
    ByteReader reader(bytes);
    Lump lumps[kLumpCount];
    std::string reason;
    int32_t version = 0;
    if (!read_directory(reader, lumps, &reason, &version))
        return refuse(path, reason.c_str());
    // Other versions may lay out their records otherwise.
    if (version != kLayoutVersion)
        load_note("BSP: the file is of version %d; it was read as version %d.\n", (int)version,
                  (int)kLayoutVersion);
    const std::vector<BspVertex> vertices =
        read_vertices(lump_reader(bytes, lumps[kVertexLump], "vertex", kVertexBytes));
    const std::vector<BspFace> faces =
        read_faces(lump_reader(bytes, lumps[kFaceLump], "face", kFaceBytes));
    const std::vector<int32_t> mesh_vertices = read_mesh_vertices(
        lump_reader(bytes, lumps[kMeshVertexLump], "mesh vertex", kMeshVertexBytes));
    std::vector<std::string> records;
    const std::vector<std::string> names = read_texture_names(
        lump_reader(bytes, lumps[kTextureLump], "texture", kTextureBytes), &records);
    bytes = std::vector<unsigned char>();
    for (const BspVertex &vertex : vertices)
        if (!std::isfinite(vertex.position.x) || !std::isfinite(vertex.position.y) ||
            !std::isfinite(vertex.position.z))
            return refuse(path, "its positions lie beyond the range of numbers");
    if (names.empty())
        return refuse(path, "it holds no textures, and faces are read by their texture");
    tell_repeats(names, records, faces);

    display_message("converting...");
    // The polygon faces of each texture in file order, sorted out once.
    std::vector<std::vector<size_t>> faces_of(names.size());
    size_t skipped = 0;
    size_t polygons = 0;
    size_t unknown = 0;
    // Of each kind not built: how many, and the first.
    size_t unbuilt[kLastFaceType - kPolygonFace] = {};
    size_t first_unbuilt[kLastFaceType - kPolygonFace] = {};
    for (size_t i = 0; i < faces.size(); i++) {
        const BspFace &face = faces[i];
        unknown += face.type < kPolygonFace || face.type > kLastFaceType;
        if (face.type > kPolygonFace && face.type <= kLastFaceType &&
            !unbuilt[face.type - kPolygonFace - 1]++)
            first_unbuilt[face.type - kPolygonFace - 1] = i;
        if (face.type != kPolygonFace)
            continue;
        polygons++;
        const size_t vertex_total = vertices.size();
        const bool inside = face.texture >= 0 && (size_t)face.texture < names.size() &&
                            face.first_vertex >= 0 && face.vertex_count >= 0 &&
                            (size_t)face.first_vertex <= vertex_total &&
                            (size_t)face.vertex_count <= vertex_total - (size_t)face.first_vertex;
        if (!inside) {
            skipped++;
            continue;
        }
        faces_of[(size_t)face.texture].push_back(i);
    }
    // The level loads without them: the user must know it is not whole.
    if (skipped)
        load_geometry_note("BSP: %zu of its %zu polygon faces refer to vertices or textures the file "
                  "does not hold and were left out.\n",
                  skipped, polygons);
    for (int32_t type = kPolygonFace + 1; type <= kLastFaceType; type++)
        if (const size_t count = unbuilt[type - kPolygonFace - 1])
            load_note_counted(LoadNoteWeight::geometry, std::string("bsp unbuilt ") + kUnbuiltFaceKinds[type - 2],
                              "BSP: " + std::to_string(count) + " " +
                                  kUnbuiltFaceKinds[type - 2] + " (faces of type " +
                                  std::to_string(type) + ", the first face " +
                                  std::to_string(first_unbuilt[type - kPolygonFace - 1]) +
                                  ") were left out: only polygon faces are built.",
                              0);
    if (unknown)
        load_geometry_note("BSP: %zu faces of a type other than 1 to 4 were left out.\n", unknown);

    char *directory = (char *)myalloc((int)(strlen(path) + 257));
    const std::string search_from = std::string(vorl_filename_get_path(path, directory)) + "/../";
    myfree(directory);

    VorlObject *level = vorl_new_world();
    listitem *tail = nullptr;
    size_t fanned = 0, uneven = 0;
    for (size_t t = 0; t < names.size(); t++) {
        VorlObject *object = vorl_new_object();
        tail = object_add_child_fast(level, object, tail);
        for (size_t i : faces_of[t]) {
            fanned += !add_face(object, faces[i], vertices, mesh_vertices);
            uneven += faces[i].mesh_vertex_count % 3 != 0;
        }
        search_and_set_texture(object, search_from.c_str(), (names[t] + ".jpg").c_str());
        object_calc_normals_force(object);
    }
    if (fanned)
        load_note("BSP: %zu polygon faces list triangles that are not their own; their corners "
                  "were joined in a fan instead.\n",
                  fanned);
    if (uneven)
        load_note("BSP: %zu polygon faces list mesh vertices that are not whole triangles; "
                  "the vertices after the last whole one were left out.\n",
                  uneven);
    display_message("done.");
    return level;
}
