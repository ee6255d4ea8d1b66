// world.cpp: the root of the scene and the registry of its lights.
#include "model/world.h"

#include "model/entity.h"
#include "model/hierarchy.h"
#include "model/list.h"
#include "model/object_class.h"

VorlObject *world = nullptr;
listitem *lights = nullptr;

namespace {

// The lights of the scene, each object before its children.
listitem *lights_of_scene()
{
    listitem *found = nullptr;
    listitem *tail = nullptr;
    for (VorlObject *object : object_tree_preorder(world))
        if (object_is_light(object))
            tail = list_add_item_fast(&found, tail, object);
    return found;
}

} // namespace

VorlObject *new_world()
{
    return dynamic_cast<VorlObject *>(vorl_new_entity("world"));
}

VorlObject *vorl_get_world()
{
    return world;
}

int object_is_light(VorlEntity *entity)
{
    return entity && entity->klass && entity->klass->is_class("light");
}

int objectlist_contains_light(listitem *entities)
{
    for (listitem *link = entities; link; link = link->next)
        if (object_is_light((VorlEntity *)link->data))
            return 1;
    return 0;
}

listitem *register_light(VorlObject *light)
{
    return list_add_item(&lights, light);
}

int unregister_light(VorlObject *object)
{
    // A light may have been registered more than once; a link left behind
    // would name freed memory once the light is deleted.
    while (list_remove_item(&lights, object))
        ;
    return 0;
}

listitem *vorl_get_lights_list()
{
    return lights;
}

listitem *scan_lights()
{
    list_free(&lights);
    lights = lights_of_scene();
    return lights;
}

listitem *find_lights()
{
    return lights_of_scene();
}
