// The VRML 1.0 scene builder: turns the parser's node tree into group
// objects, palette materials and textures.
#include "formats/vrml1_build.h"
#include "formats/shape_budget.h"

#include "model/alloc.h"
#include "model/count_bounds.h"
#include "model/hierarchy.h"
#include "model/load_notes.h"
#include "model/material.h"
#include "model/matrix.h"
#include "model/object.h"
#include "model/object_class.h"
#include "model/object_transform.h"
#include "model/primitives.h"
#include "model/surface.h"
#include "model/texture.h"
#include "model/vertex.h"
#include "shell/program.h"
#include "shell/transform.h"

#include <algorithm>
#include <cstdio>
#include <initializer_list>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>

std::vector<int> material_list;
int wrl_current_material = 1;

namespace {

const char *const kShapeNodes[] = {"AsciiText",
                                   "Cone",
                                   "Cube",
                                   "Cylinder",
                                   "DirectionalLight",
                                   "IndexedFaceSet",
                                   "IndexedLineSet",
                                   "OrthographicCamera",
                                   "PerspectiveCamera",
                                   "PointLight",
                                   "PointSet",
                                   "Sphere",
                                   "SpotLight",
                                   nullptr};
const char *const kTransformNodes[] = {"MatrixTransform", "Rotation", "Scale", "Transform",
                                       "Translation", nullptr};
// Shapes the builder makes nothing of.
const char *const kUnbuiltShapes[] = {"AsciiText", "Cone", "PointSet", nullptr};
const char *const kGroupingNodes[] = {"Group", "Separator", "Switch", "TransformSeparator",
                                      "WWWAnchor", "LOD", nullptr};

// What the builders keep about one object while an import builds it, so
// that sharing vertices and appending children and shapes stay linear.
struct ObjectBuild {
    explicit ObjectBuild(VorlObject *object) : ends(object) {}
    ObjectEnds ends;
    // The first vertex at each point, built on the first face set; vertices
    // appended since (by primitives) are caught up with from seen_tail.
    std::unique_ptr<VertexAtPoint> welder;
    listitem *seen_tail = nullptr;
    listitem *child_tail = nullptr;
};

// Where an earlier-sibling search for a type stopped among one parent's
// children: every child before `scanned` has been looked at, and `last` is
// the latest of them of the type (-1: none).
struct SiblingScan {
    std::string type;
    size_t scanned = 0;
    long last = -1;
};

struct BuildState {
    std::unordered_map<VorlObject *, std::unique_ptr<ObjectBuild>> objects;
    std::unordered_map<const wrl_node *, int> first_material;
    std::unordered_map<const wrl_node *, size_t> child_index;
    std::unordered_map<const wrl_node *, std::vector<SiblingScan>> scans;
    int depth = 0;
    bool too_deep = false;
    // What the file's spheres and cylinders make together: each takes the
    // segment preferences, and a file may hold a million of them.
    ShapeBudget shapes;
};

BuildState state;

ObjectBuild &build_of(VorlObject *object)
{
    std::unique_ptr<ObjectBuild> &entry = state.objects[object];
    if (!entry)
        entry = std::make_unique<ObjectBuild>(object);
    return *entry;
}

VertexAtPoint &welder_of(VorlObject *object)
{
    ObjectBuild &build = build_of(object);
    if (!build.welder) {
        build.welder = std::make_unique<VertexAtPoint>(object);
        build.seen_tail = nullptr;
        for (listitem *link = object->vertexlist; link; link = link->next)
            build.seen_tail = link;
        return *build.welder;
    }
    listitem *link = build.seen_tail ? build.seen_tail->next : object->vertexlist;
    for (; link; link = link->next) {
        build.welder->add(static_cast<Vertex *>(link->data));
        build.seen_tail = link;
    }
    return *build.welder;
}

void append_child(VorlObject *parent, VorlObject *child)
{
    ObjectBuild &build = build_of(parent);
    if (listitem *link = object_add_child_fast(parent, child, build.child_tail))
        build.child_tail = link;
}

// ---- field values, with the standard node's default where a node taken
// for it through "isA" lacks the field ----

const wrl_field *field_of(const wrl_node *node, const char *name, int type)
{
    const wrl_field *field = node->field(name);
    return field && field->type == type ? field : nullptr;
}

float float_of(const wrl_node *node, const char *name, float fallback)
{
    const wrl_field *field = field_of(node, name, WRL_SFFLOAT);
    return field ? field->number : fallback;
}

point3_t vec3_of(const wrl_node *node, const char *name, point3_t fallback)
{
    const wrl_field *field = field_of(node, name, WRL_SFVEC3F);
    return field ? field->vec : fallback;
}

const std::vector<int32_t> &longs_of(const wrl_node *node, const char *name)
{
    static const std::vector<int32_t> none;
    const wrl_field *field = field_of(node, name, WRL_MFLONG);
    return field ? field->longs : none;
}

const std::vector<point3_t> &points_of(const wrl_node *node, int type)
{
    static const std::vector<point3_t> none;
    const wrl_field *field = field_of(node, "point", type);
    return field ? field->points : none;
}

bool is_kind(const wrl_node *node, const char *const *names)
{
    return wrl_node_types(node, names) != nullptr;
}

bool is_kind(const wrl_node *node, const char *name)
{
    return wrl_node_type(node, name) != nullptr;
}

// Says what the builder left out of the node: the text, then the node and
// where it stands in the file.
void left_out(const wrl_node *node, const char *what,
              LoadNoteWeight weight = LoadNoteWeight::loss)
{
    // One kind per text and node type, so that what is left out of one node
    // type is not hidden behind another.
    const std::string kind = std::string(what) + "\n" + node->type;
    load_note_counted(weight, kind,
                      std::string(what) + " (" + node->type + " at line " +
                          std::to_string(node->line) + ")",
                      0);
}

// Turns the object's tree by angle about the axis, right-handed: the
// rotation service multiplies points as row vectors, hence the negation.
void rotate_tree(VorlObject *object, const float *rotation)
{
    set_global_matrix_angle_axis(rotation[0], rotation[1], rotation[2], -rotation[3]);
    rotate_object(object);
}

// Scales the object's tree about the origin. A scale of negative
// determinant mirrors the tree, so its surfaces' corner order is reversed
// to keep them facing out. A factor of 0 flattens every shape the scale
// applies to: it is applied, and told.
void scale_tree(const wrl_node *node, VorlObject *object, point3_t factors)
{
    if (factors.x == 0 || factors.y == 0 || factors.z == 0)
        left_out(node, "a scaleFactor of 0 flattens the shapes after it", LoadNoteWeight::geometry);
    scale_object_point(object, &factors);
    if ((double)factors.x * factors.y * factors.z < 0)
        object_reverse_normals(object);
}

// ---- objectification ----

// Splits one node's children after each shape that a transform follows:
// the transform and all after it go into a new Separator, which is split
// again the same way, in one pass over the children.
bool objectify_children(wrl_node *node, std::vector<wrl_node *> &pending)
{
    std::vector<std::unique_ptr<wrl_node>> children = std::move(node->children);
    node->children.clear();
    wrl_node *target = node;
    bool seen_shape = false;
    bool made_all = true;
    for (std::unique_ptr<wrl_node> &child : children) {
        if (seen_shape && made_all && is_kind(child.get(), kTransformNodes)) {
            std::unique_ptr<wrl_node> separator = wrl_new_standard_node("Separator");
            if (separator) {
                separator->parent = target;
                wrl_node *inner = separator.get();
                target->children.push_back(std::move(separator));
                target = inner;
                seen_shape = false;
            } else {
                printf("Panic: Could not find description for '%s'", "Separator");
                made_all = false;
            }
        }
        if (is_kind(child.get(), kShapeNodes))
            seen_shape = true;
        child->parent = target;
        pending.push_back(child.get());
        target->children.push_back(std::move(child));
    }
    return made_all;
}

// ---- the traversal ----

bool enter_group()
{
    if (state.too_deep)
        return false;
    if (state.depth >= kWrlMaxBuildDepth) {
        load_note("VRML nesting deeper than %d levels, import refused\n", kWrlMaxBuildDepth);
        state.too_deep = true;
        return false;
    }
    state.depth++;
    return true;
}

void build_children(wrl_node *node, VorlObject *object, int base)
{
    for (size_t i = 0; i < node->children.size() && !state.too_deep; i++) {
        wrl_node *child = node->children[i].get();
        state.child_index[child] = i;
        wrl_build_node(child, object, base);
    }
}

// Applies the transform children to the group's whole tree, the last
// first, which composes them as the file orders them.
void apply_transform_children(wrl_node *node, VorlObject *group)
{
    for (size_t i = node->children.size(); i-- > 0;) {
        wrl_node *child = node->children[i].get();
        if (is_kind(child, kTransformNodes))
            wrl_build_transform(child, group);
    }
}

// A Separator or another grouping node: a group object holding what its
// children build, moved by its transform children.
int build_group_object(wrl_node *node, VorlObject *object, int base, bool named)
{
    if (!enter_group())
        return 0;
    VorlObject *group = vorl_new_group();
    if (!group) {
        state.depth--;
        return 0;
    }
    if (named && !node->def_name.empty())
        object_set_name(group, node->def_name.c_str());
    append_child(object, group);
    build_children(node, group, base);
    apply_transform_children(node, group);
    state.depth--;
    return state.too_deep ? 0 : 1;
}

size_t index_in_parent(const wrl_node *node)
{
    auto known = state.child_index.find(node);
    if (known != state.child_index.end())
        return known->second;
    const auto &siblings = node->parent->children;
    for (size_t i = 0; i < siblings.size(); i++)
        if (siblings[i].get() == node)
            return i;
    return siblings.size();
}

// The latest child of the parent before position `before` of the type, or
// null. The traversal asks for ever later positions, so each parent's
// children are looked at once per type; an earlier position is searched
// directly.
wrl_node *previous_sibling_of_type(const wrl_node *parent, size_t before, const char *type)
{
    const auto &siblings = parent->children;
    std::vector<SiblingScan> &scans = state.scans[parent];
    SiblingScan *scan = nullptr;
    for (SiblingScan &each : scans)
        if (each.type == type)
            scan = &each;
    if (!scan) {
        scans.push_back({type, 0, -1});
        scan = &scans.back();
    }
    if (scan->scanned > before) {
        for (size_t i = before; i-- > 0;)
            if (is_kind(siblings[i].get(), type))
                return siblings[i].get();
        return nullptr;
    }
    for (; scan->scanned < before && scan->scanned < siblings.size(); scan->scanned++)
        if (is_kind(siblings[scan->scanned].get(), type))
            scan->last = long(scan->scanned);
    return scan->last >= 0 ? siblings[size_t(scan->last)].get() : nullptr;
}

// The primitive's own surfaces (those added before the old head) take the
// current material; the object gets the primitive's name.
void finish_primitive(VorlObject *object, listitem *old_head, const char *name)
{
    object_set_name(object, name);
    for (listitem *link = object->surfacelist; link && link != old_head; link = link->next)
        surface_set_col(static_cast<Surface *>(link->data), wrl_current_material);
}

// The corners of one face set, checked against the tables they index.
struct FaceSetTables {
    const std::vector<point3_t> &points;
    const std::vector<point3_t> *uv_points;  // null: no texture coordinates
    const std::vector<int32_t> *uv_index;
    size_t bad_corners = 0;
    bool bad_uv = false;
};

void add_corner(FaceSetTables &tables, VorlObject *object, Surface *surface, listitem *&tail,
                size_t k, int32_t index)
{
    if (index < 0 || size_t(index) >= tables.points.size()) {
        tables.bad_corners++;
        return;
    }
    float u = 0, v = 0;
    if (tables.uv_points) {
        const std::vector<int32_t> &uv_index = *tables.uv_index;
        if (k < uv_index.size() && uv_index[k] >= 0 &&
            size_t(uv_index[k]) < tables.uv_points->size()) {
            u = (*tables.uv_points)[size_t(uv_index[k])].x;
            v = (*tables.uv_points)[size_t(uv_index[k])].y;
        } else {
            tables.bad_uv = true;
        }
    }
    Vertex *vertex = welder_of(object).reuse(object, tables.points[size_t(index)]);
    if (!vertex)
        return;
    if (listitem *link = surface_add_vertex_fast(surface, vertex, u, v, tail))
        tail = link;
}

void assign_face_materials(wrl_node *node, int base, const std::vector<Surface *> &faces)
{
    const wrl_node *binding_node = wrl_find_previous_node(node, "MaterialBinding");
    const wrl_field *binding =
        binding_node ? field_of(binding_node, "value", WRL_SFENUM) : nullptr;
    const std::string value = binding ? binding->text : std::string("DEFAULT");
    const std::vector<int32_t> &indices = longs_of(node, "materialIndex");
    const bool indexed = !indices.empty() && !(indices.size() == 1 && indices[0] == -1);
    if (value == "PER_VERTEX_INDEXED")
        left_out(node, "can't handle PER_VERTEX_INDEXED material binding");
    else if (value != "PER_FACE_INDEXED" && value != "DEFAULT" && value != "OVERALL")
        left_out(node, ("material binding " + value + " not applied, faces keep the default "
                        "material").c_str());
    if (!indexed || value != "PER_FACE_INDEXED")
        return;
    // Count from the first material of the nearest Material node before the
    // face set, so that a later Material node's indices start at 0 again.
    if (const wrl_node *material = wrl_find_previous_node(node, "Material")) {
        auto first = state.first_material.find(material);
        if (first != state.first_material.end())
            base = first->second;
    }
    size_t unknown = 0;
    for (size_t k = 0; k < faces.size() && k < indices.size(); k++) {
        const long position = long(base) + long(indices[k]);
        const bool known = position >= 0 && size_t(position) < material_list.size();
        unknown += known ? 0 : 1;
        surface_set_col(faces[k], known ? material_list[size_t(position)] : 0);
    }
    if (unknown)
        left_out(node, (std::to_string(unknown) +
                        " faces name materials the Material node does not hold, material 0 "
                        "given").c_str());
    if (indices.size() < faces.size())
        left_out(node, (std::to_string(faces.size() - indices.size()) +
                        " faces have no materialIndex entry, they keep the default material")
                           .c_str());
}

// Nodes of geometry the traversal builds nothing of are said; cameras,
// lights and the properties found by the face sets are not geometry.
void tell_unbuilt(const wrl_node *node)
{
    const wrl_field *inlined = field_of(node, "name", WRL_SFSTRING);
    if (is_kind(node, kUnbuiltShapes))
        left_out(node, "shape not built", LoadNoteWeight::geometry);
    else if (is_kind(node, "WWWInline") && inlined && !inlined->text.empty())
        left_out(node, "inlined file not read", LoadNoteWeight::geometry);
}

}  // namespace

int wrl_objectify(wrl_node *node)
{
    if (!node)
        return 1;
    bool made_all = true;
    std::vector<wrl_node *> pending = {node};
    while (!pending.empty()) {
        wrl_node *next = pending.back();
        pending.pop_back();
        if (!objectify_children(next, pending))
            made_all = false;
    }
    return made_all ? 1 : 0;
}

int wrl_build_node(wrl_node *node, VorlObject *object, int base)
{
    if (state.too_deep)
        return 0;
    debugf("NODE %s\n", node->type.c_str());
    if (is_kind(node, "Material"))
        wrl_build_material(node, object);
    else if (is_kind(node, "Separator"))
        return wrl_build_separator(node, object, base);
    else if (is_kind(node, "IndexedFaceSet"))
        wrl_build_faceset(node, object, base, SURFACE_POLYGON);
    else if (is_kind(node, "IndexedLineSet"))
        wrl_build_faceset(node, object, base, SURFACE_LINE);
    else if (is_kind(node, kGroupingNodes))
        return wrl_build_group(node, object, base);
    else if (is_kind(node, "Sphere"))
        wrl_build_sphere(node, object);
    else if (is_kind(node, "Cylinder"))
        wrl_build_cylinder(node, object);
    else if (is_kind(node, "Cube"))
        wrl_build_cube(node, object);
    else if (is_kind(node, "Texture2"))
        wrl_build_texture(node, object);
    else
        tell_unbuilt(node);
    return 1;
}

int wrl_build_separator(wrl_node *node, VorlObject *object, int base)
{
    return build_group_object(node, object, base, true);
}

int wrl_build_group(wrl_node *node, VorlObject *object, int base)
{
    return build_group_object(node, object, base, false);
}

int wrl_build_faceset(wrl_node *node, VorlObject *object, int base, int surface_type)
{
    const wrl_node *coordinates =
        node->parent ? wrl_find_previous_node(node, "Coordinate3") : nullptr;
    if (!coordinates) {
        left_out(node, "no coor3 preceeding faceset", LoadNoteWeight::geometry);
        return 0;
    }
    const wrl_node *texture_coordinates = wrl_find_previous_node(node, "TextureCoordinate2");
    const std::vector<point3_t> *uv_points = nullptr;
    if (texture_coordinates) {
        uv_points = &points_of(texture_coordinates, WRL_MFVEC2F);
        if (uv_points->empty()) {
            left_out(node, "no uv points in TextureCoordinate2");
            uv_points = nullptr;
        }
    }
    if (!node->def_name.empty())
        object_set_name(object, node->def_name.c_str());
    const std::vector<point3_t> &points = points_of(coordinates, WRL_MFVEC3F);
    if (points.empty()) {
        left_out(node, "no points in coor3", LoadNoteWeight::geometry);
        return 0;
    }
    const std::vector<int32_t> &coord_index = longs_of(node, "coordIndex");
    if (coord_index.empty()) {
        left_out(node, "coordIndex holds no faces, none built (its group may be left empty)",
                 LoadNoteWeight::geometry);
        return 0;
    }
    const std::vector<int32_t> &uv_index = longs_of(node, "textureCoordIndex");
    if (uv_points && uv_index.empty()) {
        left_out(node, "wrl_build_faceset texture coords without texture coordinate index");
        uv_points = nullptr;
    }
    // A textureCoordIndex left at its default indexes the texture
    // coordinates with coordIndex, as Inventor and Coin read it; lines are
    // not textured, and take none.
    const bool uv_by_coord_index = uv_index.size() == 1 && uv_index[0] == -1;
    if (uv_by_coord_index && surface_type == SURFACE_LINE)
        uv_points = nullptr;
    FaceSetTables tables{points, uv_points, uv_by_coord_index ? &coord_index : &uv_index};
    std::vector<Surface *> faces;
    Surface *surface = new_surface();
    listitem *tail = nullptr;
    for (size_t k = 0; k < coord_index.size() && surface; k++) {
        if (coord_index[k] != -1)
            add_corner(tables, object, surface, tail, k, coord_index[k]);
        const bool ends = coord_index[k] == -1 || k + 1 == coord_index.size();
        if (!ends || surface->corner_count == 0)
            continue;
        object_add_surface_head(object, surface);
        surface_set_type(surface, surface_type);
        faces.push_back(surface);
        surface = k + 1 < coord_index.size() ? new_surface() : nullptr;
        tail = nullptr;
    }
    if (surface)
        surface_free(surface);
    if (tables.bad_corners)
        left_out(node, ("wrl_build_faceset - coordIndex outside the points of coor3, " +
                        std::to_string(tables.bad_corners) + " corners left out")
                           .c_str(),
                 LoadNoteWeight::geometry);
    if (tables.bad_uv)
        left_out(node, "wrl_build_faceset - textureCoordIndex outside the TextureCoordinate2 "
                       "points, corners get 0 0");
    assign_face_materials(node, base, faces);
    return 1;
}

int wrl_build_material(wrl_node *node, VorlObject *)
{
    static const char *const kNames[] = {"diffuseColor", "ambientColor", "specularColor",
                                         "emissiveColor"};
    const wrl_field *colours[4];
    for (int c = 0; c < 4; c++)
        colours[c] = field_of(node, kNames[c], WRL_MFCOLOR);
    const wrl_field *shininess = field_of(node, "shininess", WRL_MFFLOAT);
    const wrl_field *transparency = field_of(node, "transparency", WRL_MFFLOAT);
    // A node taken for a Material through "isA" without one of its fields
    // gets that field's standard default.
    static const Vorlrgb_t kDefaultColour[4] = {
        {0.8f, 0.8f, 0.8f}, {0.2f, 0.2f, 0.2f}, {0, 0, 0}, {0, 0, 0}};
    std::vector<Vorlrgb_t> colour_lists[4];
    for (int c = 0; c < 4; c++)
        colour_lists[c] = colours[c] ? colours[c]->colors : std::vector<Vorlrgb_t>{kDefaultColour[c]};
    const std::vector<float> shininess_list = shininess ? shininess->floats : std::vector<float>{0.2f};
    const std::vector<float> transparency_list =
        transparency ? transparency->floats : std::vector<float>{0.0f};

    const int first = int(material_list.size());
    state.first_material[node] = first;
    size_t count = std::max(shininess_list.size(), transparency_list.size());
    for (const auto &list : colour_lists)
        count = std::max(count, list.size());
    material_template_t made = {};
    float *targets[4] = {made.diffuse, made.ambient, made.specular, made.emissive};
    for (size_t i = 0; i < count; i++) {
        for (int c = 0; c < 4; c++) {
            const std::vector<Vorlrgb_t> &list = colour_lists[c];
            if (list.empty())
                continue;
            const Vorlrgb_t &colour = list[std::min(i, list.size() - 1)];
            targets[c][0] = colour.r;
            targets[c][1] = colour.g;
            targets[c][2] = colour.b;
        }
        if (!shininess_list.empty())
            made.shininess = shininess_list[std::min(i, shininess_list.size() - 1)] * 128;
        if (!transparency_list.empty())
            made.transparency = transparency_list[std::min(i, transparency_list.size() - 1)];
        wrl_current_material = vorl_palette_get_new_material_index(&made);
        material_list.push_back(wrl_current_material);
    }
    return first;
}

void wrl_build_transform(wrl_node *node, VorlObject *object)
{
    if (is_kind(node, "MatrixTransform"))
        wrl_build_matrix(node, object);
    else if (is_kind(node, "Translation"))
        wrl_build_translation(node, object);
    else if (is_kind(node, "Rotation"))
        wrl_build_rotation(node, object);
    else if (is_kind(node, "Scale"))
        wrl_build_scale(node, object);
    else {
        if (const wrl_field *scale = field_of(node, "scaleFactor", WRL_SFVEC3F))
            scale_tree(node, object, scale->vec);
        if (const wrl_field *rotation = field_of(node, "rotation", WRL_SFROTATION))
            rotate_tree(object, rotation->rotation);
        if (const wrl_field *translation = field_of(node, "translation", WRL_SFVEC3F)) {
            point3_t by = translation->vec;
            translate_object(object, &by);
        }
        wrl_build_matrix(node, object);
        const point3_t centre = vec3_of(node, "center", {0, 0, 0});
        const wrl_field *orientation = field_of(node, "scaleOrientation", WRL_SFROTATION);
        if (centre.x != 0 || centre.y != 0 || centre.z != 0 ||
            (orientation && orientation->rotation[3] != 0))
            left_out(node, "center and scaleOrientation not applied");
    }
}

void wrl_build_translation(wrl_node *node, VorlObject *object)
{
    point3_t by = vec3_of(node, "translation", {0, 0, 0});
    translate_object(object, &by);
}

void wrl_build_rotation(wrl_node *node, VorlObject *object)
{
    if (const wrl_field *rotation = field_of(node, "rotation", WRL_SFROTATION))
        rotate_tree(object, rotation->rotation);
}

void wrl_build_scale(wrl_node *node, VorlObject *object)
{
    scale_tree(node, object, vec3_of(node, "scaleFactor", {1, 1, 1}));
}

// p becomes p M + t, M the matrix's 3x3 block and t its translation. A
// block of negative determinant mirrors, and reverses the corner order as
// a scale does.
void wrl_build_matrix(wrl_node *node, VorlObject *object)
{
    const wrl_field *matrix = field_of(node, "matrix", WRL_SFMATRIX);
    if (!matrix)
        return;
    point3_t t = {matrix->matrix.translation[0], matrix->matrix.translation[1],
                  matrix->matrix.translation[2]};
    translate_object(object, &t);
    object_rotate_matrix(object, matrix->matrix.rotation, &t);
    const double determinant = matrix_determinant(matrix->matrix.rotation);
    if (determinant < 0)
        object_reverse_normals(object);
    // Like a scale of 0, a singular block flattens what it applies to.
    if (determinant == 0)
        left_out(node, "a matrix of determinant 0 flattens the shapes after it",
                 LoadNoteWeight::geometry);
    const float *column4 = matrix->matrix.column4;
    if (column4[0] != 0 || column4[1] != 0 || column4[2] != 0 || column4[3] != 1)
        left_out(node, "matrix column m14 m24 m34 m44 other than 0 0 0 1 not applied");
}

// A primitive's sizes are lengths: one of 0 or less would build it flat or
// inside out. Such a primitive is left out and told. Results: whether
// every size named is above 0.
bool sizes_positive(const wrl_node *node, std::initializer_list<std::pair<const char *, float>> sizes)
{
    for (const auto &size : sizes) {
        const float value = float_of(node, size.first, size.second);
        if (value > 0)
            continue;
        left_out(node, (std::string("a ") + size.first + " of 0 or less: shape not built").c_str(),
                 LoadNoteWeight::geometry);
        return false;
    }
    return true;
}

// Whether the shape still fits in what the file's spheres and cylinders may
// make together; one past it is left out and told.
bool shape_fits(const wrl_node *node, const ShapeMade &made)
{
    if (state.shapes.take(made.surfaces, made.vertices))
        return true;
    left_out(node,
             ("the file's spheres and cylinders would make " + state.shapes.full_reason() +
              ": shape not built")
                 .c_str(),
             LoadNoteWeight::geometry);
    return false;
}

void wrl_build_cube(wrl_node *node, VorlObject *object)
{
    if (!sizes_positive(node, {{"width", 2}, {"height", 2}, {"depth", 2}}))
        return;
    listitem *old_head = object->surfacelist;
    object_add_cube_view(build_of(object).ends, float_of(node, "width", 2),
                         float_of(node, "height", 2), float_of(node, "depth", 2));
    finish_primitive(object, old_head, "Cube");
}

void wrl_build_cylinder(wrl_node *node, VorlObject *object)
{
    if (!sizes_positive(node, {{"radius", 1}, {"height", 2}}))
        return;
    if (!shape_fits(node, cylinder_view_made(1, 1)))
        return;
    listitem *old_head = object->surfacelist;
    // View-plane code 2: the axis runs along y; both ends closed.
    object_add_cylinder_view(object, 2, float_of(node, "radius", 1), float_of(node, "height", 2),
                             1, 1);
    finish_primitive(object, old_head, "Cylinder");
}

void wrl_build_sphere(wrl_node *node, VorlObject *object)
{
    if (!sizes_positive(node, {{"radius", 1}}))
        return;
    if (!shape_fits(node, sphere_view_made()))
        return;
    listitem *old_head = object->surfacelist;
    object_add_sphere_view(build_of(object).ends, float_of(node, "radius", 1));
    finish_primitive(object, old_head, "Sphere");
}

void wrl_build_texture(wrl_node *node, VorlObject *object)
{
    const wrl_field *filename = field_of(node, "filename", WRL_SFSTRING);
    const std::string name = filename ? filename->text : std::string();
    const wrl_field *image = field_of(node, "image", WRL_SFIMAGE);
    if (image && !image->image.pixels.empty())
        left_out(node, "image held in the file not read");
    // Without a file name there is no file to look for.
    if (name.empty())
        return;
    if (search_and_set_texture(object, current_filename.c_str(), name.c_str()))
        printf("got texture %s\n", name.c_str());
    else
        printf("failed to find texture %s\n", name.c_str());
}

int wrl_build_vertices(wrl_node *node, VorlObject *object)
{
    const std::vector<point3_t> &points = points_of(node, WRL_MFVEC3F);
    if (points.empty()) {
        printf("no points in coor3\n");
        return 0;
    }
    ObjectBuild &build = build_of(object);
    for (point3_t point : points)
        if (Vertex *vertex = new_vertex_set(point.x, point.y, point.z))
            build.ends.add_vertex(vertex);
    return int(points.size());
}

wrl_node *wrl_find_previous_node(wrl_node *node, const char *type_name)
{
    for (const wrl_node *at = node; at && at->parent; at = at->parent)
        if (wrl_node *found = previous_sibling_of_type(at->parent, index_in_parent(at), type_name))
            return found;
    return nullptr;
}

void wrl_build_reset()
{
    state = BuildState();
    material_list.clear();
}
