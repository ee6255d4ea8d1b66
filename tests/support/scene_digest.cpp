// scene_digest.cpp: the scene as one text, so that tests can compare whole scenes.
#include "support/scene_digest.h"
#include "model/bounds.h"
#include "model/hierarchy.h"
#include "model/native_file.h"
#include "model/object_class.h"
#include "model/vertex.h"
#include "model/world.h"
#include "modelling/exact_predicates.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

// A float that reads back as the same float.
std::string exact(float value)
{
    // Nine significant digits are enough for any float; for example, 0.1f prints as 0.100000001.
    char text[32];
    snprintf(text, sizeof text, "%.9g", value);
    return text;
}

std::string point(const point3_t &p)
{
    return exact(p.x) + " " + exact(p.y) + " " + exact(p.z);
}

// A surface's own attributes and its corners' texture coordinates, for
// the digest that holds them.
std::string surface_attributes(const Surface *surface)
{
    // Each attribute is printed as its number, then the corners' u and v follow in corner order.
    std::string text = " material " + std::to_string(surface->material) + " type " +
                       std::to_string(surface->type) + " smooth " +
                       std::to_string(surface->smooth) + " twosided " +
                       std::to_string(surface->twosided) + " uv";
    for (listitem *c = surface->corners; c; c = c->next) {
        const svertex_t *corner = static_cast<svertex_t *>(c->data);
        text += " " + exact(corner->u) + " " + exact(corner->v);
    }
    return text;
}

std::string object_attributes(const VorlObject *object)
{
    return " texture " + std::to_string(object->has_texture) + " " +
           std::to_string(object->texture_index) + " repeat " + exact(object->texture_repeat_x) +
           " " + exact(object->texture_repeat_y) + " offset " + exact(object->texture_offset_x) +
           " " + exact(object->texture_offset_y);
}

// Vertex and surface lines are built, sorted, then appended, so list order drops out. Surfaces
// name their corners by position instead of by list number, which would change along with vertex
// order.
void append_one_sorted(std::string &out, VorlObject *object, int depth, bool attributes)
{
    const std::string indent(2 * depth, ' ');
    out += indent + "object \"" + (object->name ? object->name : "") + "\" type " +
           std::to_string(object->type) + " loc " + point(object->loc) + " visible " +
           std::to_string(object->visible) + " locked " + std::to_string(object->locked) +
           " selected " + std::to_string(object->selected) +
           (attributes ? object_attributes(object) : "") + "\n";
    std::vector<std::string> lines;
    for (listitem *link = object->vertexlist; link; link = link->next) {
        const Vertex *vertex = static_cast<Vertex *>(link->data);
        lines.push_back(indent + "  vertex " + point(vertex->position) + " selected " +
                        std::to_string(vertex->selected) + "\n");
    }
    // The sort compares whole lines as strings; vertices with the same position and selection give
    // identical lines and stay duplicates.
    std::sort(lines.begin(), lines.end());
    for (const std::string &line : lines)
        out += line;
    lines.clear();
    for (listitem *link = object->surfacelist; link; link = link->next) {
        const Surface *surface = static_cast<Surface *>(link->data);
        std::string line = indent + "  surface";
        for (listitem *c = surface->corners; c; c = c->next)
            line += " (" + point(static_cast<svertex_t *>(c->data)->vertex->position) + ")";
        lines.push_back(line + " selected " + std::to_string(surface->selected) + " hidden " +
                        std::to_string(surface->hidden) +
                        (attributes ? surface_attributes(surface) : "") + "\n");
    }
    std::sort(lines.begin(), lines.end());
    for (const std::string &line : lines)
        out += line;
}

// These wrappers fix the attributes flag so that each matches the three-argument function that
// append_tree takes.
void append_one_any_order(std::string &out, VorlObject *object, int depth)
{
    append_one_sorted(out, object, depth, false);
}

void append_one_with_attributes(std::string &out, VorlObject *object, int depth)
{
    append_one_sorted(out, object, depth, true);
}

void append_one(std::string &out, VorlObject *object, int depth)
{
    const std::string indent(2 * depth, ' ');
    out += indent + "object \"" + (object->name ? object->name : "") + "\" type " +
           std::to_string(object->type) + " loc " + point(object->loc) + " visible " +
           std::to_string(object->visible) + " locked " + std::to_string(object->locked) +
           " selected " + std::to_string(object->selected) + "\n";

    // Maps each vertex to its index in vertexlist, so a corner prints as that index.
    std::unordered_map<const Vertex *, int> position_of;
    int position = 0;
    for (listitem *link = object->vertexlist; link; link = link->next) {
        const Vertex *vertex = static_cast<Vertex *>(link->data);
        position_of.emplace(vertex, position++);
        out += indent + "  vertex " + point(vertex->position) + " selected " +
               std::to_string(vertex->selected) + "\n";
    }
    for (listitem *link = object->surfacelist; link; link = link->next) {
        const Surface *surface = static_cast<Surface *>(link->data);
        out += indent + "  surface";
        for (listitem *c = surface->corners; c; c = c->next) {
            auto found = position_of.find(static_cast<svertex_t *>(c->data)->vertex);
            out += found == position_of.end() ? " ?" : " " + std::to_string(found->second);
        }
        out += " selected " + std::to_string(surface->selected) + " hidden " +
               std::to_string(surface->hidden) + "\n";
    }
}

// Each object of the tree with append_one, children after their parent:
// without recursion, so that the trees of the deep-file tests fit the stack.
void append_tree(std::string &out, VorlObject *root, int root_depth,
                 void (*append_one)(std::string &, VorlObject *, int))
{
    std::vector<int> depths;
    // depths[i] is the depth of tree[i] below root and is added to root_depth for indentation.
    const std::vector<VorlObject *> tree = object_tree_preorder(root, &depths);
    for (size_t i = 0; i < tree.size(); i++)
        append_one(out, tree[i], root_depth + depths[i]);
}

} // namespace

std::string object_digest(VorlObject *object, int depth)
{
    std::string out;
    append_tree(out, object, depth, append_one);
    return out;
}

namespace {

// Reads the global selectmode and the counts in currentselection, so currentselection must be set
// when a digest is taken.
std::string selection_line()
{
    return "mode " + std::to_string(selectmode) + " selected v" +
           std::to_string(currentselection->num_vertices) + " s" +
           std::to_string(currentselection->num_surfaces) + " o" +
           std::to_string(currentselection->num_objects) + "\n";
}

} // namespace

std::string scene_digest()
{
    // The selection line comes first even when there is no world.
    return selection_line() + (world ? object_digest(world) : "no world\n");
}

std::string scene_digest_any_order()
{
    std::string out = selection_line();
    if (!world)
        return out + "no world\n";
    append_tree(out, world, 0, append_one_any_order);
    return out;
}

std::string scene_digest_with_attributes()
{
    std::string out = selection_line();
    if (!world)
        return out + "no world\n";
    append_tree(out, world, 0, append_one_with_attributes);
    return out;
}

// Writes through an anonymous temporary file, rewinds it, and reads it back in 4096-byte blocks. A
// tmpfile failure returns "", which looks the same as an empty save.
std::string saved_scene()
{
    FILE *file = tmpfile();
    if (!file)
        return "";
    write_vorl_stream(file, world);
    rewind(file);
    std::string text;
    char block[4096];
    for (size_t got; (got = fread(block, 1, sizeof block, file)) > 0;)
        text.append(block, got);
    fclose(file);
    return text;
}
