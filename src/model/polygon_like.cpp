// polygon_like.cpp: the objects taken as polygon objects.
#include "model/polygon_like.h"

#include "model/list.h"
#include "model/object_class.h"
#include "model/plain_groups.h"

bool object_is_polygon_like(const VorlObject *object)
{
    // Groups with no surfaces and no vertices of their own are left out; they stand for their
    // children.
    return object->type == OBJECT_NORMAL || object_is_group_with_geometry(object);
}

bool objects_hold_polygon_like_parent(listitem *objects)
{
    for (listitem *link = objects; link; link = link->next) {
        const auto *object = static_cast<const VorlObject *>(link->data);
        // The first match ends the walk. An empty list, or one with no such parent, gives false.
        if (object_is_polygon_like(object) && object->childrenlist)
            return true;
    }
    return false;
}
