// The 3DS importer through lib3ds: materials into the palette, the
// keyframer's object nodes into a tree of objects, one object per material
// of a mesh.
#include "formats/formats.h"
#include "formats/lib3ds_support.h"
#include "model/alloc.h"
#include "model/file_text.h"
#include "model/load_notes.h"
#include "model/material.h"
#include "model/object.h"
#include "model/object_class.h"
#include "model/prefs_values.h"
#include "model/texture.h"
#include "model/vertex.h"

#include <lib3ds/material.h>
#include <lib3ds/matrix.h>
#include <lib3ds/mesh.h>
#include <lib3ds/vector.h>

#include <cctype>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

struct FileFree {
    void operator()(Lib3dsFile *file) const { lib3ds_file_free(file); }
};

// A name lib3ds holds in a fixed buffer, read no further than the buffer.
std::string fixed_name(const char *name, size_t size)
{
    return std::string(name, strnlen(name, size));
}

class Lib3dsImport {
public:
    Lib3dsImport(Lib3dsFile *file, const char *path) : file_(file), path_(path) {}

    void add_materials();
    void add_missing_nodes();
    void build(Lib3dsNode *node, VorlObject *parent);
    // Builds, at the top level, the meshes no node has taken.
    void build_unnamed_meshes(VorlObject *container);

private:
    void build_mesh(Lib3dsNode *node, Lib3dsMesh *mesh, VorlObject *object);
    void set_texture(VorlObject *object, const char *name);

    Lib3dsFile *file_;
    const char *path_;
    Lib3dsMesh *mesh_of(const std::string &name);

    // The meshes of each name in the order lib3ds keeps them. Files from
    // other programs often give two meshes one name: the n-th node of a
    // name takes the n-th mesh of that name, so each mesh is built from its
    // own chunk; nodes beyond the meshes of their name are instances of the
    // first.
    struct SameName {
        std::vector<Lib3dsMesh *> meshes;
        size_t taken = 0;
    };
    std::unordered_map<std::string, SameName> meshes_;
    // The first material of each name, as lib3ds's lookup finds.
    std::unordered_map<std::string, Lib3dsMaterial *> materials_;
};

void Lib3dsImport::add_materials()
{
    for (Lib3dsMaterial *material = file_->materials; material; material = material->next) {
        material_template_t values;
        vorl_material_template_init(&values);
        memcpy(values.diffuse, material->diffuse, sizeof values.diffuse);
        memcpy(values.ambient, material->ambient, sizeof values.ambient);
        memcpy(values.specular, material->specular, sizeof values.specular);
        values.shininess = material->shininess * 128;
        values.transparency = material->transparency;
        material_template_zero_non_finite(&values);
        if (values.shininess == 0)
            values.shininess = (float)prefs.material_default_shininess;
        VorlMaterial *made = vorl_new_material_from_template(&values);
        const std::string name = fixed_name(material->name, sizeof material->name);
        if (made)
            vorl_material_set_name(made, name.c_str());
        material->user.i = made ? vorl_palette_append_material(made) : -1;
        materials_.emplace(name, material);
    }
    for (Lib3dsMesh *mesh = file_->meshes; mesh; mesh = mesh->next)
        meshes_[fixed_name(mesh->name, sizeof mesh->name)].meshes.push_back(mesh);
}

Lib3dsMesh *Lib3dsImport::mesh_of(const std::string &name)
{
    auto found = meshes_.find(name);
    if (found == meshes_.end())
        return nullptr;
    SameName &same = found->second;
    const size_t next = same.taken < same.meshes.size() ? same.taken++ : 0;
    return same.meshes[next];
}

void Lib3dsImport::build_unnamed_meshes(VorlObject *container)
{
    Lib3dsWord id = 0;
    for (Lib3dsMesh *mesh = file_->meshes; mesh; mesh = mesh->next) {
        const std::string name = fixed_name(mesh->name, sizeof mesh->name);
        SameName &same = meshes_[name];
        if (same.taken >= same.meshes.size() || same.meshes[same.taken] != mesh)
            continue;
        // The file has keyframer nodes, but none for this mesh: the node
        // made for it takes it (mesh_of), the next of its name.
        load_default_note("3ds import: no keyframer object node names mesh %s - it is placed as "
                          "stored, at the top level\n",
                          name.c_str());
        Lib3dsNode *node = new_lib3ds_object_node(id++);
        if (!node)
            return;
        snprintf(node->name, sizeof node->name, "%s", mesh->name);
        std::unique_ptr<Lib3dsNode, void (*)(Lib3dsNode *)> owned(node, lib3ds_node_free);
        build(node, container);
    }
}

void Lib3dsImport::add_missing_nodes()
{
    if (file_->nodes)
        return;
    printf("no nodes in file - fixing...\n");
    std::vector<Lib3dsNode *> nodes;
    Lib3dsWord id = 0;
    for (Lib3dsMesh *mesh = file_->meshes; mesh; mesh = mesh->next) {
        Lib3dsNode *node = new_lib3ds_object_node(id++);
        if (!node)
            break;
        snprintf(node->name, sizeof node->name, "%s", mesh->name);
        nodes.push_back(node);
    }
    file_->nodes = link_sorted_by_name(nodes);
    printf("added %d nodes\n", (int)nodes.size());
}

void Lib3dsImport::build(Lib3dsNode *node, VorlObject *parent)
{
    // A camera or light is not built, but the objects hung below it are:
    // their node matrices place them in the world.
    if (node->type != LIB3DS_OBJECT_NODE) {
        for (Lib3dsNode *child = node->childs; child; child = child->next)
            build(child, parent);
        return;
    }
    const std::string name = fixed_name(node->name, sizeof node->name);
    VorlObject *object = nullptr;
    Lib3dsMesh *mesh = nullptr;
    if (name == "$$$DUMMY") {
        object = new_object(OBJECT_GROUP);
        const std::string instance =
            fixed_name(node->data.object.instance, sizeof node->data.object.instance);
        if (!instance.empty())
            vorl_object_set_name(object, instance.c_str());
    } else {
        mesh = mesh_of(name);
        if (mesh && mesh->faces == 0 && mesh->points > 0)
            load_geometry_note("3ds import: mesh %s has %u points and no faces - its points are left out\n",
                      name.c_str(), (unsigned)mesh->points);
        if (!mesh || mesh->faces == 0) {
            debugf("made new (empty) object %s\n", name.c_str());
            object = vorl_new_object();
            mesh = nullptr;
        }
    }
    if (mesh) {
        // The object is made, named and placed by build_mesh.
        object = nullptr;
        build_mesh(node, mesh, parent);
        return;
    }
    if (!object)
        return;
    object_add_child(parent, object);
    for (Lib3dsNode *child = node->childs; child; child = child->next)
        build(child, object);
}

void Lib3dsImport::build_mesh(Lib3dsNode *node, Lib3dsMesh *mesh, VorlObject *parent)
{
    // Mesh points into the node's frame: the node's matrix without its
    // pivot, after undoing the mesh's own matrix.
    Lib3dsMatrix transform, mesh_inverse;
    lib3ds_matrix_copy(transform, node->matrix);
    const float *pivot = node->data.object.pivot;
    lib3ds_matrix_translate_xyz(transform, -pivot[0], -pivot[1], -pivot[2]);
    lib3ds_matrix_copy(mesh_inverse, mesh->matrix);
    // A singular mesh matrix has no inverse: it would fold the points onto
    // a plane or a point, so they are taken as stored.
    if (lib3ds_matrix_inv(mesh_inverse))
        lib3ds_matrix_mult(transform, mesh_inverse);
    else
        load_default_note("3ds import: the matrix of mesh %s is singular - its points are taken "
                          "as stored\n",
                          fixed_name(mesh->name, sizeof mesh->name).c_str());
    std::vector<point3_t> points(mesh->points);
    for (Lib3dsDword i = 0; i < mesh->points; i++) {
        Lib3dsVector out;
        lib3ds_vector_transform(out, transform, mesh->pointL[i].pos);
        points[i] = prefs.swap_3ds_yz ? point3_t{out[0], out[2], -out[1]}
                                      : point3_t{out[0], out[1], out[2]};
    }

    // The faces of each material, the materials in order of first use. A
    // face naming a point (or a texel) the mesh does not have is left out.
    std::vector<std::string> material_names;
    std::unordered_map<std::string, std::vector<Lib3dsDword>> faces_of;
    unsigned bad_faces = 0;
    for (Lib3dsDword i = 0; i < mesh->faces; i++) {
        const Lib3dsFace &face = mesh->faceL[i];
        bool good = true;
        for (Lib3dsWord point : face.points)
            good = good && point < mesh->points && (mesh->texels == 0 || point < mesh->texels);
        if (!good) {
            bad_faces++;
            continue;
        }
        const std::string material = fixed_name(face.material, sizeof face.material);
        auto bucket = faces_of.find(material);
        if (bucket == faces_of.end()) {
            material_names.push_back(material);
            bucket = faces_of.emplace(material, std::vector<Lib3dsDword>()).first;
        }
        bucket->second.push_back(i);
    }
    if (bad_faces)
        load_geometry_note("3ds import: %u faces of mesh %s name points it does not have - left out\n",
                  bad_faces, fixed_name(mesh->name, sizeof mesh->name).c_str());
    debugf("number of materials = %d\n", (int)material_names.size());

    const bool single = material_names.size() == 1 && !node->childs;
    VorlObject *object = single ? vorl_new_object() : new_object(OBJECT_GROUP);
    const std::string name = fixed_name(node->name, sizeof node->name);
    if (!name.empty())
        vorl_object_set_name(object, name.c_str());
    object_add_child(parent, object);

    for (const std::string &material_name : material_names) {
        debugf("loading geom for material %s\n", material_name.c_str());
        VorlObject *target = object;
        if (!single) {
            target = vorl_new_object();
            if (!material_name.empty())
                vorl_object_set_name(target, material_name.c_str());
            object_add_child(object, target);
        }
        Lib3dsMaterial *material = nullptr;
        if (!material_name.empty()) {
            auto found = materials_.find(material_name);
            material = found == materials_.end() ? nullptr : found->second;
            if (!material)
                load_default_note("3ds import: mesh %s names material %s, which the file does "
                                  "not hold - its faces take the default material\n",
                                  fixed_name(mesh->name, sizeof mesh->name).c_str(),
                                  material_name.c_str());
        }
        VertexAtPoint welder(target);
        for (Lib3dsDword index : faces_of[material_name]) {
            const Lib3dsFace &face = mesh->faceL[index];
            Surface *surface = new_surface();
            for (Lib3dsWord point : face.points) {
                Vertex *vertex = welder.reuse(target, points[point]);
                const float u = mesh->texels ? finite_or_zero(mesh->texelL[point][0]) : 0.0f;
                const float v = mesh->texels ? finite_or_zero(mesh->texelL[point][1]) : 0.0f;
                surface_add_vertex(surface, vertex, u, v);
            }
            object_add_surface_head(target, surface);
            surface_set_shading(surface, 1);
            if (material && material->user.i >= 0) {
                surface_set_col(surface, material->user.i);
                surface_set_twosided(surface, material->two_sided ? 1 : 0);
            }
        }
        if (material && material->texture1_map.name[0])
            set_texture(target, material->texture1_map.name);
    }
    for (Lib3dsNode *child = node->childs; child; child = child->next)
        build(child, object);
}

void Lib3dsImport::set_texture(VorlObject *object, const char *stored)
{
    const std::string name = fixed_name(stored, sizeof(Lib3dsTextureMap::name));
    std::string lower = name;
    for (char &c : lower)
        c = (char)tolower((unsigned char)c);
    // 3DS files name in capitals what often lies on disk in small letters;
    // the name as stored is the one kept when neither file is there.
    const bool lower_only = lower != name && !search_texture(path_, name.c_str()) &&
                            search_texture(path_, lower.c_str());
    if (!search_and_set_texture(object, path_, (lower_only ? lower : name).c_str()))
        printf("(3ds_import) texture not found: %s\n", name.c_str());
}

} // namespace

VorlObject *do_lib3ds_load(char *path)
{
    std::vector<unsigned char> bytes;
    std::string problem;
    if (!path || !read_whole_file(path, &bytes)) {
        load_note("can't open file '%s' for reading\n", path ? path : "");
        return nullptr;
    }
    if (!check_3ds_for_lib3ds(&bytes, &problem)) {
        load_note("3ds import: %s\n", problem.c_str());
        printf("can't open file '%s' for reading\n", path);
        return nullptr;
    }
    std::unique_ptr<Lib3dsFile, FileFree> file(lib3ds_file_new());
    Lib3dsMemory memory(&bytes);
    if (!file || !memory.io() || !lib3ds_file_read(file.get(), memory.io()) || memory.error()) {
        load_note("can't open file '%s' for reading\n", path);
        return nullptr;
    }
    lib3ds_file_eval(file.get(), 0);
    display_message("Loading .3ds file...");
    VorlObject *container = new_object(OBJECT_WORLD);
    const std::string own_path = path;
    Lib3dsImport import(file.get(), own_path.c_str());
    import.add_materials();
    import.add_missing_nodes();
    for (Lib3dsNode *node = file->nodes; node; node = node->next)
        import.build(node, container);
    import.build_unnamed_meshes(container);
    // Points that are not finite, or keyframer matrices that make them so.
    if (object_tree_find_non_finite(container)) {
        load_note("3ds import: a position lies beyond the range of numbers\n");
        printf("can't open file '%s' for reading\n", path);
        object_free(container);
        return nullptr;
    }
    display_message("Calculating normals...");
    object_calc_normals_force(container);
    display_message("Done.");
    return container;
}
