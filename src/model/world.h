// world.h: the world and the light registry
#pragma once

#include "model/plugin_api.h"

class VorlEntity;
class VorlObject;

// The root of the scene; never deleted by the clean-up cascades. Deleting
// it sets this to NULL.
extern VorlObject *world;
// The scene's lights (links owned, lights not), rebuilt by scan_lights.
extern listitem *lights;

// A new entity of class "world"; the caller stores it in world.
VorlObject *new_world();
// 1 when the entity's own class is "light" (subclasses do not count).
int object_is_light(VorlEntity *entity);
int objectlist_contains_light(listitem *entities);
// Appends to lights, without a check for repeats. Results: the new link.
listitem *register_light(VorlObject *light);
// Removes every link naming the object from lights. Results: 0.
int unregister_light(VorlObject *object);
// The registry list itself (not a copy).
listitem *vorl_get_lights_list();
// Rebuilds lights from the world's tree (each object before its children).
// Results: the list.
listitem *scan_lights();
// A new list as scan_lights would build; lights is untouched. The caller
// frees it with list_free.
listitem *find_lights();
