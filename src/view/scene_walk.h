// scene_walk.h: depth-first walks of the object tree without recursion.
//
// A scene may be nested deeper than the call stack can hold (a chain of
// 100,000 groups is a legal scene), so the renderer's passes keep their
// place in the tree on a stack of their own.
#pragma once

#include "model/object_class.h"

#include <vector>

// Visits root and its descendants depth first, each object before its
// children and the children in list order, as a recursive walk would:
// enter(object, parent_state) runs on arrival and answers the state the
// object's children receive; leave(object, state) runs once the object's
// whole subtree is done. A child's next link is read after that child's
// subtree, so the order of every call is that of the recursive walk. Each
// object costs the same whatever its depth.
template <typename State, typename Enter, typename Leave>
void walk_scene(VorlObject *root, const State &root_state, Enter enter, Leave leave)
{
    struct Level {
        VorlObject *object;
        listitem *child; // the child being visited, NULL before the first
        State state;
    };
    std::vector<Level> stack;
    stack.push_back({root, nullptr, enter(root, root_state)});
    while (!stack.empty()) {
        Level &level = stack.back();
        level.child = level.child ? level.child->next : level.object->childrenlist;
        if (level.child) {
            VorlObject *child = static_cast<VorlObject *>(level.child->data);
            // enter runs before the push: the push may move level.
            State state = enter(child, level.state);
            stack.push_back({child, nullptr, state});
            continue;
        }
        leave(level.object, level.state);
        stack.pop_back();
    }
}

// The same walk for a pass that needs only each object in turn.
template <typename Visit> void walk_scene(VorlObject *root, Visit visit)
{
    walk_scene(
        root, 0,
        [&visit](VorlObject *object, int) {
            visit(object);
            return 0;
        },
        [](VorlObject *, int) {});
}
