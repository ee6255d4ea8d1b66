// transform_targets.cpp: what a transform of the selection acts on, and what a drag keeps of it
// at its press.
#include "shell/transform_targets.h"

#include "model/hierarchy.h"
#include "model/object_class.h"
#include "model/vertex.h"
#include "model/world.h"
#include "model/bounds.h"

#include <unordered_set>

namespace {

void collect_selected_vertices(VorlObject *root, Targets &targets)
{
    for (VorlObject *object : object_tree_preorder(root))
        for (listitem *link = object->vertexlist; link; link = link->next) {
            Vertex *vertex = static_cast<Vertex *>(link->data);
            if (vertex->selected)
                targets.vertices.push_back(vertex);
        }
}

// The corner vertices of the selected surfaces, each once however many of
// those surfaces share it.
void collect_surface_vertices(VorlObject *root, Targets &targets)
{
    std::unordered_set<Vertex *> seen;
    for (VorlObject *object : object_tree_preorder(root))
        for (listitem *link = object->surfacelist; link; link = link->next) {
            Surface *surface = static_cast<Surface *>(link->data);
            if (!surface->selected)
                continue;
            for (listitem *corner = surface->corners; corner; corner = corner->next) {
                Vertex *vertex = static_cast<svertex_t *>(corner->data)->vertex;
                if (vertex && seen.insert(vertex).second)
                    targets.vertices.push_back(vertex);
            }
        }
}

// Object mode. A translation or rotation of an object carries its
// descendants along, so only the topmost selected objects are taken: a
// selected child of a selected parent moves once.
void collect_selected_objects(VorlObject *root, Reach reach, Targets &targets)
{
    object_tree_walk(root, [&](VorlObject *object) {
        if (!object->selected)
            return true;
        targets.objects.push_back(object);
        return reach != Reach::kTree;
    });
}

void collect_tree(VorlObject *root, Targets &targets)
{
    for (VorlObject *object : object_tree_preorder(root))
        targets.objects.push_back(object);
}

void collect_vertex_owners(Targets &targets)
{
    // The vertices come object by object: one lookup per run of an owner.
    std::unordered_set<VorlObject *> seen;
    VorlObject *previous = nullptr;
    for (Vertex *vertex : targets.vertices) {
        if (!vertex->owner || vertex->owner == previous)
            continue;
        previous = vertex->owner;
        if (seen.insert(previous).second)
            targets.owners.push_back(previous);
    }
}

} // namespace

Targets collect_targets(Reach reach)
{
    Targets targets;
    if (!world)
        return targets;
    switch (selectmode) {
    case kSelectVertex:
        collect_selected_vertices(world, targets);
        collect_vertex_owners(targets);
        break;
    case kSelectSurface:
        collect_surface_vertices(world, targets);
        collect_vertex_owners(targets);
        break;
    case kSelectObject:
        collect_selected_objects(world, reach, targets);
        targets.owners = targets.objects;
        break;
    case kSelectGroup:
        for (listitem *link = world->childrenlist; link; link = link->next) {
            VorlObject *top = static_cast<VorlObject *>(link->data);
            if (!top->selected)
                continue;
            targets.owners.push_back(top);
            if (reach == Reach::kTree)
                targets.objects.push_back(top);
            else
                collect_tree(top, targets);
        }
        break;
    default:
        break;
    }
    return targets;
}

void keep_targets(KeptPositions &kept, const Targets &targets, Reach reach)
{
    kept.keep_vertices(targets.vertices);
    for (VorlObject *object : targets.objects)
        kept.keep_object(object, reach == Reach::kTree);
}

std::unique_ptr<DragStart> keep_drag_start()
{
    std::unique_ptr<DragStart> start(new DragStart);
    start->targets = collect_targets(Reach::kTree);
    keep_targets(start->before, start->targets, Reach::kTree);
    return start;
}
