// polygon_like.cpp: the objects taken as polygon objects.
#include "model/polygon_like.h"

#include "model/object_class.h"
#include "model/plain_groups.h"

bool object_is_polygon_like(const VorlObject *object)
{
    return object->type == OBJECT_NORMAL || object_is_group_with_geometry(object);
}
