// The 3DS exporter through lib3ds: one lib3ds material per palette entry
// and texture used, one mesh per object and material, and a keyframer tree
// of object nodes that mirrors the object tree through "$$$DUMMY" nodes.
// Everything is built in memory; the file is written only when all of it
// succeeded, through save_file_safely.
#include "formats/formats.h"
#include "formats/lib3ds_support.h"
#include "model/alloc.h"
#include "model/file_names.h"
#include "model/material.h"
#include "model/object_class.h"
#include "model/prefs_values.h"
#include "model/primitives.h"
#include "model/texture.h"
#include "model/vertex.h"
#include "model/world.h"

#include <lib3ds/material.h>
#include <lib3ds/mesh.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

namespace {

// One 3DS material for each pair of palette entry and texture name that some surface uses. Two
// objects with the same palette entry but different textures get two materials.
struct LocalMaterial {
    int palette_index;
    std::string texture;
    Lib3dsMaterial *material;
};

// The position of a corner in a mesh's point table: its vertex and its
// texture coordinates.
struct TexturedPointKey {
    // u and v hold the raw bits of the texture coordinates, so the key compares them exactly. A
    // vertex gets one point per distinct (u, v), because a 3DS point carries a single texel.
    Vertex *vertex;
    uint32_t u, v;
    bool operator==(const TexturedPointKey &other) const
    {
        return vertex == other.vertex && u == other.u && v == other.v;
    }
};
struct TexturedPointKeyHash {
    size_t operator()(const TexturedPointKey &key) const
    {
        // Mixes the vertex pointer with both coordinate bit patterns, so keys that differ only in
        // u or v seldom collide.
        uint64_t h = (uint64_t)(uintptr_t)key.vertex * 0x9E3779B97F4A7C15ull;
        h ^= (h >> 31) + key.u * 0xBF58476D1CE4E5B9ull;
        h ^= (h >> 29) + key.v * 0x94D049BB133111EBull;
        return (size_t)(h ^ (h >> 32));
    }
};

// Copies the float's bytes into an integer instead of casting, so the exact bit pattern is kept.
uint32_t float_bits(float value)
{
    uint32_t bits;
    memcpy(&bits, &value, sizeof bits);
    return bits;
}

// Gives an empty string for an unnamed object, so the printf and snprintf calls below always get a
// string.
const char *object_name(VorlObject *object)
{
    const char *name = vorl_object_get_name(object);
    return name ? name : "";
}

// add_materials must run over a subtree before add_objects does, because add_objects reads the
// texture names it records. Everything made is kept in the vectors below until link_into_file
// hands it to the file.
class Lib3dsExport {
public:
    Lib3dsExport() : file_(lib3ds_file_new())
    {
        if (file_) {
            file_->master_scale = 1.0f;
            file_->frames = 1;
        }
    }
    // Linking first puts every material, mesh and node into the file's lists. lib3ds_file_free
    // then frees them too, even after an export that failed half way.
    ~Lib3dsExport()
    {
        if (file_) {
            link_into_file();
            lib3ds_file_free(file_);
        }
    }

    bool ready() const { return file_ != nullptr; }
    bool names_shortened() const { return names_shortened_; }
    bool add_materials(VorlObject *top);
    bool add_objects(VorlObject *top);
    // The file's bytes. Results: false when lib3ds could not write them.
    bool write(std::vector<unsigned char> *bytes);
    int material_count() const { return (int)locals_.size(); }

private:
    // A node and its parent node. Parent links and child lists are set only in link_into_file.
    struct NodeAt {
        Lib3dsNode *node;
        Lib3dsNode *parent;
    };

    // Palette index and texture name joined by a newline, e.g. 3 and "wood.jpg" give
    // "3\nwood.jpg".
    static std::string local_key(int palette_index, const std::string &texture)
    {
        return std::to_string(palette_index) + '\n' + texture;
    }
    const LocalMaterial *local_material(const Surface *surface, const std::string &texture) const
    {
        auto found = local_of_.find(local_key(surface->material, texture));
        return found == local_of_.end() ? nullptr : &locals_[found->second];
    }
    bool add_local_material(int palette_index, const std::string &texture);
    bool add_object(VorlObject *object, Lib3dsNode *parent, Lib3dsNode **dummy);
    bool add_mesh(VorlObject *object, Lib3dsNode *parent, const LocalMaterial &local,
                  const std::vector<Surface *> &triangles);
    std::string unique_mesh_name(const char *name);
    Lib3dsNode *add_node(const char *name, Lib3dsNode *parent);
    void link_into_file();

    Lib3dsFile *file_;
    bool names_shortened_ = false;
    bool linked_ = false;
    int name_numbering_ = 0;
    // Ids count from 0 in every file written.
    Lib3dsWord next_node_id_ = 0;
    std::vector<LocalMaterial> locals_;
    // Maps local_key to an index in locals_.
    std::unordered_map<std::string, size_t> local_of_;
    // Filled by add_materials. If add_object reads an object that is missing here, the lookup
    // inserts an empty texture name and no local material is found.
    std::unordered_map<VorlObject *, std::string> texture_of_;
    // Names already given out, so that two materials or two meshes never share a name in the file.
    std::unordered_set<std::string> material_names_, mesh_names_;
    // Made for the file, linked into it once, at the end.
    std::vector<Lib3dsMaterial *> materials_;
    std::vector<Lib3dsMesh *> meshes_;
    std::vector<NodeAt> nodes_;
};

// The material pass: an object's children before the object itself, with
// a stack of its own, as the scene may be nested deeper than the call
// stack allows.
bool Lib3dsExport::add_materials(VorlObject *top)
{
    // The bool says whether the object's children are already pushed. The second pop of an object
    // therefore comes after all of its descendants.
    std::vector<std::pair<VorlObject *, bool>> pending = {{top, false}};
    while (!pending.empty()) {
        auto [object, children_done] = pending.back();
        pending.pop_back();
        if (!children_done) {
            pending.push_back({object, true});
            std::vector<VorlObject *> children;
            for (listitem *link = object->childrenlist; link; link = link->next)
                children.push_back((VorlObject *)link->data);
            // Children are pushed in reverse so that they pop in list order.
            for (size_t i = children.size(); i-- > 0;)
                pending.push_back({children[i], false});
            continue;
        }
        // May set names_shortened_ when the texture name must be cut to fit 3DS.
        const std::string texture = texture_name_3ds(object, &names_shortened_);
        texture_of_[object] = texture;
        for (listitem *link = object->surfacelist; link; link = link->next) {
            const Surface *surface = (Surface *)link->data;
            if (local_material(surface, texture))
                continue;
            if (add_local_material(surface->material, texture))
                continue;
            printf("failed creating local material?!\n");
            // Walks parent links up from the failing object and prints each ancestor below top.
            for (VorlObject *at = object; at != top; at = at->parent)
                printf("material saving failed at child object %s\n", object_name(at));
            printf("material saving failed at object %s\n", object_name(top));
            return false;
        }
    }
    return true;
}

bool Lib3dsExport::add_local_material(int palette_index, const std::string &texture)
{
    // A palette index at or past the palette's end gives no material, so the export fails.
    VorlMaterial *palette = palette_index < vorl_get_num_palette()
                                ? vorl_palette_get_material(palette_index)
                                : nullptr;
    if (!palette) {
        printf("Saving lib3ds material failed?!\n");
        return false;
    }
    Lib3dsMaterial *material = lib3ds_material_new();
    if (!material)
        return false;
    // Kept before any later step so the destructor frees it through the file.
    materials_.push_back(material);
    // Room for the characters, leaving the last byte for the terminator.
    const size_t room = sizeof material->name - 1;
    std::string name = std::string(palette->get_name()).substr(0, room);
    if (material_names_.count(name)) {
        const std::string base = name;
        // For a taken name, a counter is tried from 0. Names up to 50 characters get the digits
        // appended. Longer names have the digits written over the characters from position 50
        // onward, so they keep their length. For example, "Red" taken tries "Red0", then "Red1".
        // Every candidate is cut back to room.
        const size_t at = std::min(base.size(), (size_t)50);
        for (long counter = 0; counter <= 9999999; counter++) {
            const std::string digits = std::to_string(counter);
            std::string candidate = base.substr(0, at) + digits;
            if (base.size() > at + digits.size())
                candidate += base.substr(at + digits.size());
            name = candidate.substr(0, room);
            if (!material_names_.count(name))
                break;
        }
    }
    material_names_.insert(name);
    snprintf(material->name, sizeof material->name, "%s", name.c_str());
    for (int i = 0; i < 3; i++) {
        material->diffuse[i] = palette->diffuse[i];
        material->ambient[i] = palette->ambient[i];
        material->specular[i] = palette->specular[i];
    }
    // The fourth component of each colour is set to 0.
    material->diffuse[3] = material->ambient[3] = material->specular[3] = 0;
    // The palette stores shininess on a scale 128 times larger than the one written here.
    material->shininess = palette->shininess / 128;
    material->transparency = palette->transparency;
    snprintf(material->texture1_map.name, sizeof material->texture1_map.name, "%s",
             texture.c_str());
    material->shading = LIB3DS_GOURAUD;
    // The index is the position the material is about to take in locals_.
    local_of_.emplace(local_key(palette_index, texture), locals_.size());
    locals_.push_back({palette_index, texture, material});
    return true;
}

std::string Lib3dsExport::unique_mesh_name(const char *base)
{
    // Mesh names are cut to 10 characters. An empty name becomes "unnamed".
    std::string name = std::string(*base ? base : "unnamed").substr(0, 10);
    if (!mesh_names_.count(name))
        return name;
    debugf("a mesh with name %s already exists - renaming\n", name.c_str());
    // A clash pads the name with '0' to 10 characters and puts a counter over its tail. For
    // example, if "box" is taken, counter 12 gives "box0000012". The counter is shared by all
    // names, so it never restarts.
    name.resize(10, '0');
    do {
        const std::string digits = std::to_string(name_numbering_++);
        name = name.substr(0, 10 - std::min<size_t>(10, digits.size())) + digits;
    } while (mesh_names_.count(name));
    debugf("using name %s\n", name.c_str());
    return name;
}

Lib3dsNode *Lib3dsExport::add_node(const char *name, Lib3dsNode *parent)
{
    // Node ids follow creation order and start from 0.
    Lib3dsNode *node = new_lib3ds_object_node(next_node_id_++);
    if (!node)
        return nullptr;
    snprintf(node->name, sizeof node->name, "%s", name);
    if (parent)
        node->parent_id = parent->node_id;
    nodes_.push_back({node, parent});
    return node;
}

// The object pass, parents before their children.
bool Lib3dsExport::add_objects(VorlObject *top)
{
    // Top-level objects have no parent node. Each object's children are hung under the dummy node
    // made for that object.
    std::vector<std::pair<VorlObject *, Lib3dsNode *>> pending = {{top, nullptr}};
    while (!pending.empty()) {
        auto [object, parent] = pending.back();
        pending.pop_back();
        // Stays null for an object without children, because no dummy is made then.
        Lib3dsNode *dummy = nullptr;
        if (!add_object(object, parent, &dummy)) {
            for (VorlObject *at = object; at != top; at = at->parent)
                printf("Error while saving object %s", object_name(at));
            return false;
        }
        std::vector<VorlObject *> children;
        for (listitem *link = object->childrenlist; link; link = link->next)
            children.push_back((VorlObject *)link->data);
        for (size_t i = children.size(); i-- > 0;)
            pending.push_back({children[i], dummy});
    }
    return true;
}

bool Lib3dsExport::add_object(VorlObject *object, Lib3dsNode *parent, Lib3dsNode **dummy)
{
    // A null object is passed over and does not stop the export.
    if (!object) {
        printf("WARNING: NULL object\n");
        return true;
    }
    debugf("saving 3ds object %s\n", object_name(object));
    const std::string &texture = texture_of_[object];

    // The local materials in the order the surfaces meet them.
    std::vector<const LocalMaterial *> used;
    // One bucket of triangles per local material that this object's surfaces use.
    std::unordered_map<const LocalMaterial *, std::vector<Surface *>> triangles_of;
    for (listitem *link = object->surfacelist; link; link = link->next) {
        const LocalMaterial *local = local_material((Surface *)link->data, texture);
        if (!local)
            printf("ERROR: cannot find material for %s\n", object_name(object));
        else if (triangles_of.emplace(local, std::vector<Surface *>()).second)
            used.push_back(local);
    }
    // The triangle list is asked for only when some material was found, and it is freed below
    // whether the meshes succeed or not.
    listitem *triangles = used.empty() ? nullptr : vorl_object_get_triangle_surfaces(object);
    if (!used.empty() && !triangles)
        debugf("no surfaces in %s\n", object_name(object));
    for (listitem *link = triangles; link; link = link->next) {
        Surface *triangle = (Surface *)link->data;
        // Triangles whose material has no bucket go into no mesh.
        auto bucket = triangles_of.find(local_material(triangle, texture));
        if (bucket != triangles_of.end())
            bucket->second.push_back(triangle);
    }
    bool good = true;
    for (const LocalMaterial *local : used) {
        // Makes one mesh and one node per material, in the order the surfaces first used them.
        good = add_mesh(object, parent, *local, triangles_of[local]);
        if (!good)
            break;
    }
    vorl_surfacelist_free(&triangles);
    if (!good)
        return false;

    // The dummy node is a sibling of the object's mesh nodes. Its instance name carries the
    // object's name, and the object's children are placed under it.
    if (object->childrenlist) {
        *dummy = add_node("$$$DUMMY", parent);
        if (!*dummy)
            return false;
        const std::string instance = unique_mesh_name(object_name(object));
        snprintf((*dummy)->data.object.instance, sizeof(*dummy)->data.object.instance, "%s",
                 instance.c_str());
    }
    return true;
}

bool Lib3dsExport::add_mesh(VorlObject *object, Lib3dsNode *parent, const LocalMaterial &local,
                            const std::vector<Surface *> &triangles)
{
    // A name is chosen even when there are no triangles, but only a mesh that is actually made
    // reserves it.
    const std::string name = unique_mesh_name(object_name(object));
    if (triangles.empty()) {
        debugf("no usable surfaces in %s for current material\n", object_name(object));
        return true;
    }
    // The point table: each vertex with each of its texture coordinates.
    std::unordered_map<TexturedPointKey, Lib3dsWord, TexturedPointKeyHash> point_of;
    std::vector<const svertex_t *> points;
    std::vector<const Surface *> faces;
    std::vector<Lib3dsWord> corners;
    for (const Surface *triangle : triangles) {
        // Faces that are not triangles are skipped before any of their corners are added, so
        // corners keeps exactly three entries per face in faces.
        if (triangle->corner_count != 3) {
            printf("Oops - must have 3 vertices per surface. have: %d\n", triangle->corner_count);
            continue;
        }
        for (listitem *link = triangle->corners; link; link = link->next) {
            const svertex_t *corner = (svertex_t *)link->data;
            TexturedPointKey key{corner->vertex, float_bits(corner->u), float_bits(corner->v)};
            auto found = point_of.find(key);
            if (found == point_of.end()) {
                found = point_of.emplace(key, (Lib3dsWord)points.size()).first;
                points.push_back(corner);
            }
            // Corners that share a vertex and its exact u and v reuse one point index.
            corners.push_back(found->second);
        }
        faces.push_back(triangle);
    }
    // Face corners are stored as Lib3dsWord, so a mesh with more points or faces than kMax3dsCount
    // cannot be addressed, and the whole export stops.
    if (points.size() > (size_t)kMax3dsCount || faces.size() > (size_t)kMax3dsCount) {
        message_dialog("3DS file will not be written.\n\nThe object '%s' needs more than 65535 "
                       "points or triangles for one material, which is the limit for 3DS "
                       "files.\nSplit the object into smaller parts and re-export.",
                       object_name(object));
        return false;
    }

    Lib3dsMesh *mesh = lib3ds_mesh_new(name.c_str());
    if (!mesh)
        return false;
    // Recorded before its lists are allocated, so a failure below still leaves the mesh to be
    // freed with the file.
    meshes_.push_back(mesh);
    mesh_names_.insert(name);
    const bool textured = vorl_object_has_texture(object);
    if (!lib3ds_mesh_new_point_list(mesh, (Lib3dsDword)points.size()) ||
        (textured && !lib3ds_mesh_new_texel_list(mesh, (Lib3dsDword)points.size())) ||
        !lib3ds_mesh_new_face_list(mesh, (Lib3dsDword)faces.size()))
        return false;
    for (size_t i = 0; i < points.size(); i++) {
        const point3_t &p = points[i]->vertex->position;
        float *out = mesh->pointL[i].pos;
        out[0] = p.x;
        // With swap_3ds_yz set, (x, y, z) is written as (x, -z, y). The importer maps (x, y, z)
        // back as (x, z, -y), so a round trip gives the same point.
        out[1] = prefs.swap_3ds_yz ? -p.z : p.y;
        out[2] = prefs.swap_3ds_yz ? p.y : p.z;
        // Texels are written only when the object has a texture, matching the texel list allocated
        // above.
        if (textured) {
            mesh->texelL[i][0] = points[i]->u;
            mesh->texelL[i][1] = points[i]->v;
        }
    }
    for (size_t i = 0; i < faces.size(); i++) {
        Lib3dsFace &face = mesh->faceL[i];
        snprintf(face.material, sizeof face.material, "%s", local.material->name);
        for (int k = 0; k < 3; k++)
            face.points[k] = corners[3 * i + k];
        // A smooth surface goes into smoothing group 1; any other surface goes into none.
        face.smoothing = faces[i]->smooth ? 1 : 0;
    }
    // The mesh node has the same name as the mesh and sits under the parent's dummy node, or at
    // the top level.
    return add_node(name.c_str(), parent) != nullptr;
}

// lib3ds keeps its lists sorted by name; they are linked once here.
void Lib3dsExport::link_into_file()
{
    if (linked_)
        return;
    linked_ = true;
    file_->materials = link_sorted_by_name(materials_);
    file_->meshes = link_sorted_by_name(meshes_);
    std::vector<Lib3dsNode *> top;
    std::unordered_map<Lib3dsNode *, std::vector<Lib3dsNode *>> children;
    for (const NodeAt &at : nodes_) {
        // Parent pointers and child lists are set only here, from nodes_, after every node exists.
        at.node->parent = at.parent;
        if (at.parent)
            children[at.parent].push_back(at.node);
        else
            top.push_back(at.node);
    }
    for (auto &[parent, list] : children)
        parent->childs = link_sorted_by_name(list);
    file_->nodes = link_sorted_by_name(top);
}

bool Lib3dsExport::write(std::vector<unsigned char> *bytes)
{
    // Linking is needed before writing. The linked_ flag stops the destructor from linking a
    // second time.
    link_into_file();
    Lib3dsMemory memory;
    // The file is written to memory first, so a failed write leaves no partial file on disk.
    if (!memory.io() || !lib3ds_file_write(file_, memory.io()) || memory.error())
        return false;
    *bytes = memory.bytes();
    return true;
}

} // namespace

int lib3ds_export(const char *path)
{
    if (!path)
        return 0;
    // Keeps a copy of the path for the messages and the save below.
    const std::string own_path = path;
    Lib3dsExport out;
    if (!out.ready())
        return 0;
    VorlObject *world = vorl_get_world();
    std::vector<VorlObject *> top;
    for (listitem *link = world ? world->childrenlist : nullptr; link; link = link->next)
        top.push_back((VorlObject *)link->data);
    // All materials are made before any object, because add_objects reads the texture names that
    // this pass records.
    for (VorlObject *object : top)
        if (!out.add_materials(object)) {
            printf("Saving materials failed\n");
            return 0;
        }
    debugf("Added %d materials\n", out.material_count());
    display_message("Creating 3DS data structures");
    for (VorlObject *object : top)
        if (!out.add_objects(object)) {
            printf("saving failed\n");
            return 0;
        }
    display_message("Creating 3DS file");
    std::vector<unsigned char> bytes;
    const bool made = out.write(&bytes);
    // save_file_safely is reached only when the bytes were made, and the export counts as done
    // only when it reports Saved.
    if (!made || save_file_safely(own_path, [&](FILE *file) {
                     return fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
                 }) != SaveResult::Saved) {
        message_dialog("lib3ds_file_save(file, %s) failed\n", own_path.c_str());
        return 0;
    }
    display_message("Saving to %s succeeded.", own_path.c_str());
    // names_shortened is set by texture_name_3ds during the material pass, so the warning comes
    // only after a successful save.
    if (out.names_shortened())
        message_dialog("Warning - one or more texture names needed to be shortened for the 3DS "
                       "file.\nThis could cause other software loading this file to fail unless "
                       "the textures\nare changed or renamed.\n\nNote that some 3DS loading "
                       "software requires that the textures\nreside in the same folder as the "
                       ".3ds file.");
    return 1;
}

int lib3ds_export_world(char *path, VorlObject *world)
{
    (void)world;
    return lib3ds_export(path);
}
