// collada_scene.cpp: COLLADA node transforms and the placement of the node
// tree: matrices down the tree, the up-axis fix at the roots, geometry
// instances turned into named objects in scene coordinates, node
// instances looked up in the node libraries.
#include "formats/collada_scene.h"
#include "model/alloc.h"
#include "model/hierarchy.h"
#include "model/matrix.h"
#include "model/object.h"
#include "model/object_class.h"
#include "model/vertex.h"

#include <tinyxml.h>

#include <cstdio>
#include <cstring>

namespace collada {

namespace {

// Values each transform element needs.
struct TransformKind {
    const char *name;
    size_t values;
};
const TransformKind kTransforms[] = {
    {"rotate", 4}, {"translate", 3}, {"scale", 3}, {"lookat", 9}, {"matrix", 16},
};

// Applies one transform element to m. A rotate element lists the axis x, y, z and then the angle,
// so v[3] is passed first. A name that is none of the first four is read as matrix, its 16 values
// taken as rows.
void apply_transform(Matrix &m, const char *name, const float *v)
{
    if (!strcmp(name, "rotate"))
        matrix_rotate(m, v[3], v[0], v[1], v[2]);
    else if (!strcmp(name, "translate"))
        matrix_translate(m, v[0], v[1], v[2]);
    else if (!strcmp(name, "scale"))
        matrix_scale(m, v[0], v[1], v[2]);
    else if (!strcmp(name, "lookat"))
        matrix_look_at(m, v, v + 3, v + 6);
    else
        m = matrix_from_rows(v);
}

}  // namespace

Matrix node_local_matrix(const TiXmlElement *xml)
{
    // Starts from the identity, so a null element, or one without transform children, gives the
    // identity.
    Matrix m = matrix_identity();
    for (const TiXmlElement *child = xml ? xml->FirstChildElement() : nullptr; child;
         child = child->NextSiblingElement()) {
        const char *name = child->Value();
        const TransformKind *kind = nullptr;
        for (const TransformKind &candidate : kTransforms)
            if (!strcmp(name, candidate.name))
                kind = &candidate;
        // Child elements not in kTransforms, such as instance_geometry or node, add nothing to the
        // matrix.
        if (!kind)
            continue;
        std::vector<float> values;
        // An element whose text GetValueArray rejects is skipped, and m stays as it was before it.
        if (!GetValueArray(child->GetText(), values, child->Row()))
            continue;
        // Too few values skips the whole element, because apply_transform reads kind->values of
        // them. For example, a translate with 2 numbers is skipped.
        if (values.size() < kind->values) {
            note("node %s: %s with %zu of its %zu values skipped\n",
                   xml->Attribute("id") ? xml->Attribute("id") : "", name, values.size(),
                   kind->values);
            continue;
        }
        // Too many values only warns. A rotate with 5 numbers still uses its first four, since
        // apply_transform reads no further.
        if (values.size() > kind->values)
            note("node %s: %s of %zu values, where it takes %zu: the ones after them left out\n",
                 xml->Attribute("id") ? xml->Attribute("id") : "", name, values.size(),
                 kind->values);
        apply_transform(m, name, values.data());
    }
    return m;
}

Matrix axis_fix(const std::string &up_axis)
{
    // The up_axis text is compared exactly, so any other spelling falls through to the identity.
    if (up_axis == "Z_UP")
        return {1, 0, 0, 0, 0, 0, -1, 0, 0, 1, 0, 0, 0, 0, 0, 1};
    if (up_axis == "X_UP")
        return {0, -1, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    return matrix_identity();
}

Node *find_node_recurse(Node &node, const std::string &id)
{
    // Depth first, with a node before its children, so an outer node hides a deeper node with the
    // same id.
    if (node.id == id)
        return &node;
    for (Node &child : node.nodes)
        if (Node *found = find_node_recurse(child, id))
            return found;
    return nullptr;
}

Node *find_node_in_library(const std::string &id)
{
    // Libraries are searched in order, so a hit anywhere in an earlier library wins over a
    // top-level node of a later one.
    for (Library_Nodes &library : library_nodes)
        for (Node &node : library.nodes)
            if (Node *found = find_node_recurse(node, id))
                return found;
    return nullptr;
}

namespace {

// What the placements into one world container have used, so that node
// instances cannot multiply a document past memory: kept while the
// container is the same and not empty (a new import starts empty).
struct PlacementBudget {
    // The container the counts belong to. Any other container resets the counts in begin_root.
    const VorlObject *container = nullptr;
    // Passed to object_add_child_fast as the place to append after. Null means no such place is
    // known.
    listitem *tail = nullptr;  // of the container's children
    size_t placements = 0;
    // The corners of the placed objects, with kObjectCorners more counted for each object.
    size_t corners = 0;
    // Set on the first overrun, so later spends fail without repeating the note.
    bool exhausted = false;
};
PlacementBudget budget;

}  // namespace

PlacementLimits placement_limits;

void reset_placement_budget()
{
    budget = PlacementBudget();
}

namespace {

void begin_root(VorlObject *container)
{
    // The counts carry on only while the container is the same and still has children. An emptied
    // or new world starts again from 0.
    if (budget.container != container || !container->childrenlist) {
        budget = PlacementBudget();
        budget.container = container;
    }
    // Once other code has appended after the remembered tail, that tail is no longer last, so the
    // hint is dropped.
    if (budget.tail && budget.tail->next)
        budget.tail = nullptr;  // found again by the next append
}

bool spend(size_t placements, size_t corners)
{
    if (budget.exhausted)
        return false;
    // The check comes before adding, so a request that would cross either limit is refused whole.
    // For example, with 33554000 corners used of 33554432, an object of 500 corners fails.
    if (budget.placements + placements > placement_limits.placements ||
        budget.corners + corners > placement_limits.corners) {
        note("COLLADA: node instances make more than %zu nodes or %zu corners; the rest is "
               "skipped\n",
               placement_limits.placements, placement_limits.corners);
        budget.exhausted = true;
        return false;
    }
    budget.placements += placements;
    budget.corners += corners;
    return true;
}

size_t corner_count(VorlObject *object)
{
    // Every object costs kObjectCorners, so even an empty one uses budget. Surfaces of 3 and 4
    // corners make 64 + 7 = 71.
    size_t corners = kObjectCorners;
    for (listitem *link = object->surfacelist; link; link = link->next)
        corners += ((Surface *)link->data)->corner_count;
    return corners;
}

BindingMap binding_map(const InstanceGeometry &instance)
{
    BindingMap bindings;
    // Only the first bind_material and its first technique are read. A repeated symbol keeps its
    // last target.
    if (instance.bind_materials.empty() || instance.bind_materials.front().techniques.empty())
        return bindings;
    for (const InstanceMaterial &binding : instance.bind_materials.front().techniques.front().instance_materials)
        bindings[binding.symbol] = binding.target;
    return bindings;
}

void place_geometry(const Node &node, const InstanceGeometry &instance, VorlObject *container)
{
    if (instance.url.empty()) {
        note("node %s: instance_geometry without url skipped\n", node.id.c_str());
        return;
    }
    // substr(1) drops the first character of the url, the "#" of a local reference.
    std::vector<VorlObject *> objects = create_geometry_instance(instance.url.substr(1), binding_map(instance));
    // A mirroring placement (a negative scale) would leave the surfaces
    // facing inward: their corner order is reversed with it. A scale of 0
    // flattens them: they are placed so, and told.
    const double determinant = matrix_upper_determinant(node.global);
    const bool mirrored = determinant < 0;
    if (determinant == 0 && !objects.empty())
        note("node %s: a scale or matrix of determinant 0 flattens its geometry\n",
             node.id.c_str());
    for (size_t i = 0; i < objects.size(); i++) {
        VorlObject *object = objects[i];
        // The first object over budget is freed together with all the objects after it. Objects
        // already added stay in the container.
        if (!spend(0, corner_count(object))) {
            for (size_t j = i; j < objects.size(); j++)
                object_free(objects[j]);
            return;
        }
        vorl_object_set_name(object, node.name.c_str());
        for (listitem *link = object->vertexlist; link; link = link->next) {
            Vertex *vertex = (Vertex *)link->data;
            // Vertices are moved into scene coordinates by the node's global matrix.
            vertex->position = transform_point3(node.global, vertex->position);
        }
        if (mirrored)
            object_reverse_normals(object);
        // Appending after budget.tail avoids walking the child list. A null result means the
        // object was not added, so it is freed here.
        listitem *added = object_add_child_fast(container, object, budget.tail);
        if (added)
            budget.tail = added;
        else
            object_free(object);
    }
}

// ancestors: the nodes placed on the way here, this one excluded.
void place(Node &node, const Node *parent, VorlObject *container, std::vector<const Node *> &ancestors)
{
    // Every visit costs one placement, even one the depth check then refuses.
    if (!spend(1, 0))
        return;
    // The depth counts the placed ancestors. With the default 256, a node that has 256 of them is
    // skipped together with everything under it.
    if (ancestors.size() >= placement_limits.depth) {
        note("node %s: placed more than %zu levels deep; skipped\n", node.id.c_str(),
               placement_limits.depth);
        return;
    }
    // A root takes the up-axis fix as its parent matrix, so every global matrix contains the fix.
    // The result is stored in the node, so a library node placed twice holds the matrix of its
    // latest placement.
    node.global = matrix_multiply(parent ? parent->global : axis_fix(global_axis), node.local);
    for (const InstanceGeometry &instance : node.instance_geometries)
        place_geometry(node, instance, container);
    if (node.controllers)
        note("node %s: %zu instance_controller (skinned or morphed geometry) not read\n",
             node.id.c_str(), node.controllers);
    // From here on this node counts as an ancestor of everything it places, for both the cycle
    // check and the depth limit.
    ancestors.push_back(&node);
    for (const InstanceNode &instance : node.instance_nodes) {
        if (instance.url.empty()) {
            note("node %s: instance_node without url skipped\n", node.id.c_str());
            continue;
        }
        const std::string id = instance.url.substr(1);
        Node *found = find_node_in_library(id);
        if (!found) {
            debugf("failed to find node in library (%s)\n", id.c_str());
            note("node %s: instance_node %s not in the node libraries, skipped\n",
                 node.id.c_str(), id.c_str());
            continue;
        }
        // Only an ancestor is refused. A instancing B twice places B twice, while B instancing A
        // is skipped.
        bool cycle = false;
        for (const Node *ancestor : ancestors)
            cycle = cycle || ancestor == found;
        if (cycle) {
            note("node %s: instance of its own ancestor %s skipped\n", node.id.c_str(), id.c_str());
            continue;
        }
        // The library node is placed under this node, and its global matrix is built on this
        // node's global.
        place(*found, &node, container, ancestors);
    }
    for (Node &child : node.nodes)
        place(child, &node, container, ancestors);
    ancestors.pop_back();
}

}  // namespace

void handle_node(Node &node, const Node *parent, VorlObject *container)
{
    // Only a root call, with no parent, checks the container and the budget.
    if (!parent)
        begin_root(container);
    // Each call starts an empty chain, so the depth limit and the cycle check count from the node
    // given here.
    std::vector<const Node *> ancestors;
    place(node, parent, container, ancestors);
}

}  // namespace collada
