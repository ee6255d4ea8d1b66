// unwritten_objects.cpp: unwritten objects set aside while a file is written.
#include "model/unwritten_objects.h"

#include "model/hierarchy.h"
#include "model/list.h"

UnwrittenSetAside::UnwrittenSetAside(VorlObject *root)
{
    object_tree_walk(root, [&](VorlObject *object) {
        if (object == root || !object->unwritten || !object->parent)
            return true;
        places_.push_back({object, object->parent, 0});
        return false; // its descendants go with it
    });
    // Taken out in tree order, each place counted among the children left.
    for (Place &place : places_) {
        place.position = list_index(place.parent->childrenlist, place.object);
        object_remove_child_nocleanup(place.parent, place.object);
    }
}

UnwrittenSetAside::~UnwrittenSetAside()
{
    // Last out, first back: each finds its siblings as they were.
    for (auto it = places_.rbegin(); it != places_.rend(); ++it)
        if (!object_add_child_at(it->parent, it->object, it->position))
            object_add_child(it->parent, it->object);
}
