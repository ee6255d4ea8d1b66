// object_table.cpp: the objects of the scene tree, found by address in constant time.
#include "model/object_table.h"

#include "model/hierarchy.h"
#include "model/object_class.h"
#include "model/world.h"

#include <unordered_set>
#include <vector>

namespace {

struct SceneTable {
    // Every object below root, root excluded. Links and unlinks keep it
    // whatever the world global names meanwhile; a check rebuilds it when
    // that is another tree, or root was freed.
    const VorlObject *root = nullptr;
    bool valid = false;
    std::unordered_set<const VorlObject *> members;
};

// Never freed: objects are still destroyed by exit handlers, after static
// destructors may have run.
SceneTable &table()
{
    static SceneTable *scene = new SceneTable;
    return *scene;
}

bool in_tree(const SceneTable &scene, const VorlObject *object)
{
    return scene.valid && object &&
           (object == scene.root || scene.members.count(object) > 0);
}

// Calls visit on every object strictly below top; a leaf costs nothing.
template <class Visit>
void each_below(VorlObject *top, Visit &&visit)
{
    if (!top->childrenlist)
        return;
    const std::vector<VorlObject *> tree = object_tree_preorder(top);
    for (size_t i = 1; i < tree.size(); i++)
        visit(tree[i]);
}

void rebuild(SceneTable &scene)
{
    scene.members.clear();
    scene.root = world;
    scene.valid = true;
    each_below(world, [&](VorlObject *object) { scene.members.insert(object); });
}

// Child and everything below it join (or leave) the table when parent is
// in the tree.
void follow_link(const VorlObject *parent, VorlObject *child, bool linked)
{
    SceneTable &scene = table();
    if (!in_tree(scene, parent))
        return;
    auto follow = [&](VorlObject *object) {
        if (linked)
            scene.members.insert(object);
        else
            scene.members.erase(object);
    };
    follow(child);
    each_below(child, follow);
}

} // namespace

void object_table_linked(const VorlObject *parent, VorlObject *child)
{
    follow_link(parent, child, true);
}

void object_table_unlinked(const VorlObject *parent, VorlObject *child)
{
    follow_link(parent, child, false);
}

void object_table_forget(const VorlObject *object)
{
    SceneTable &scene = table();
    scene.members.erase(object);
    if (object == scene.root) {
        scene.members.clear();
        scene.valid = false;
    }
}

int object_table_holds(const VorlObject *object)
{
    if (!object || !world)
        return 0;
    SceneTable &scene = table();
    if (!scene.valid || scene.root != world)
        rebuild(scene);
    return in_tree(scene, object) ? 1 : 0;
}
