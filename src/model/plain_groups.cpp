// plain_groups.cpp: the groups that stand for their children in object mode.
#include "model/plain_groups.h"

#include "model/object_class.h"

bool object_is_plain_group(const VorlObject *object)
{
    return object->type == OBJECT_GROUP && !object->surfacelist && !object->vertexlist;
}

bool object_is_group_with_geometry(const VorlObject *object)
{
    return object->type == OBJECT_GROUP && (object->surfacelist || object->vertexlist);
}
