// entity_commands.cpp: sub-commands on entities, their classes and resources.
#include "shell/entity_commands.h"

#include "model/entity.h"
#include "shell/command_result.h"
#include "shell/selection.h"

#include <cstdint>
#include <cstdio>

namespace {

// The refusal of a script handle that names nothing; the answer stays empty.
int refuse_handle(const char *command, const char *kind, vorl_handle_t handle)
{
    // Prints one line and returns 0, the refusal result, so each handler can simply return it;
    // nothing is appended, so the answer stays empty.
    printf("%s: no %s with handle %lld\n", command, kind, handle);
    return 0;
}

// ---------------------------------------------------------------------------
// entity_get_value: a resource's value in its text form
// ---------------------------------------------------------------------------

// The widest storage of any resource type, aligned for every one of them.
union ResourceValue {
    // Space for one value of any resource type; read_value fills the member that the resource's
    // type uses, and append_value reads back only that member.
    int32_t integer;
    float real;
    uint8_t byte;
    uint16_t half;
    char *text;
    VorlEntity *entity;
    listitem *list;
    // Holds the three components of a point or rgb resource.
    float triple[3];
};

// Appends the value in the text form of its resource's type. The checks go from int and boolean
// down to list. A type none of them names appends nothing, and the caller still returns 1.
void append_value(VorlResource *resource, const ResourceValue &value)
{
    // A boolean is stored as an int, so it is answered as 0 or 1 like any int.
    if (resource->is_type("int") || resource->is_type("boolean"))
        command_result_append_int(value.integer);
    else if (resource->is_type("entity"))
        command_result_append_handle(value.entity);
    else if (resource->is_type("uchar"))
        command_result_append_int(value.byte);
    else if (resource->is_type("ushort"))
        command_result_append_int(value.half);
    else if (resource->is_type("float"))
        command_result_append_float(value.real);
    else if (resource->is_type("string"))
        command_result_append_string(value.text);
    else if (resource->is_type("point") || resource->is_type("rgb"))
        command_result_appendf("%g %g %g", value.triple[0], value.triple[1], value.triple[2]);
    else if (resource->is_type("list"))
        command_result_append_handle_list(value.list);
}

} // namespace

// Unlike the getters, this answers with set_value_from_string's own result, so a refused name or
// value is that call's 0, not a refusal from here.
int command_entity_set_value(vorl_handle_t handle, const char *name, const char *value)
{
    VorlEntity *entity = entity_of_handle(handle);
    if (!entity)
        return refuse_handle("entity_set_value", "entity", handle);
    return entity->set_value_from_string(name, value);
}

int command_entitymanager_get_all()
{
    // The handles are appended before the list is freed. Reversing the order would append from
    // freed links.
    listitem *entities = live_entities.get_all();
    command_result_append_handle_list(entities);
    list_free(&entities);
    return 1;
}

int command_entitymanager_get_by_class(const char *class_name)
{
    // Same as get_all, with the same order of appending before freeing.
    listitem *entities = live_entities.get_by_class(class_name);
    command_result_append_handle_list(entities);
    list_free(&entities);
    return 1;
}

int command_entity_class_get_resources(vorl_handle_t handle)
{
    VorlClass *klass = class_of_handle(handle);
    if (!klass)
        return refuse_handle("entity_class_get_resources", "class", handle);
    // Walks up the superclass chain until it reaches a class with none. For class B whose
    // superclass is A, the answer is B's resources followed by A's.
    for (; klass; klass = klass->superclass)
        command_result_append_handle_list(klass->resources);
    return 1;
}

int com_class_get_resources_local(vorl_handle_t handle)
{
    VorlClass *klass = class_of_handle(handle);
    if (!klass)
        return refuse_handle("class_get_resources_local", "class", handle);
    // No superclass walk: only the resources this class declares itself.
    command_result_append_handle_list(klass->resources);
    return 1;
}

int command_resource_get_name(vorl_handle_t handle)
{
    VorlResource *resource = resource_of_handle(handle);
    if (!resource)
        return refuse_handle("resource_get_name", "resource", handle);
    command_result_append_string(resource->name);
    return 1;
}

int command_resource_get_type(vorl_handle_t handle)
{
    VorlResource *resource = resource_of_handle(handle);
    if (!resource)
        return refuse_handle("resource_get_type", "resource", handle);
    command_result_append_string(resource->type);
    return 1;
}

int command_resource_get_flags(vorl_handle_t handle)
{
    VorlResource *resource = resource_of_handle(handle);
    if (!resource)
        return refuse_handle("resource_get_flags", "resource", handle);
    command_result_append_int(resource->flags);
    return 1;
}

// ---------------------------------------------------------------------------
// Entity queries
// ---------------------------------------------------------------------------

int command_entity_get_class(vorl_handle_t handle)
{
    VorlEntity *entity = entity_of_handle(handle);
    if (!entity)
        return refuse_handle("entity_get_class", "entity", handle);
    // get_class's result is appended as it comes, with no check for null.
    command_result_append_handle(entity->get_class());
    return 1;
}

int command_entity_get_class_name(vorl_handle_t handle)
{
    VorlEntity *entity = entity_of_handle(handle);
    if (!entity)
        return refuse_handle("entity_get_class_name", "entity", handle);
    command_result_append_string(entity->get_class_name());
    return 1;
}

int command_entity_get_resource(vorl_handle_t handle, const char *name)
{
    VorlEntity *entity = entity_of_handle(handle);
    if (!entity)
        return refuse_handle("entity_get_resource", "entity", handle);
    VorlClass *klass = entity->get_class();
    // An entity with no class, or a name its class does not hold, appends a null handle instead of
    // refusing, and the result is still 1.
    command_result_append_handle(klass ? klass->get_resource(name) : nullptr);
    return 1;
}

int command_entity_get_value(vorl_handle_t handle, const char *name)
{
    VorlEntity *entity = entity_of_handle(handle);
    if (!entity) {
        // This refusal has its own text rather than refuse_handle's. It prints the handle in hex,
        // converted to unsigned long.
        printf("entity_get_value_as_string (%s): Entity %lx does not exist\n", name,
               (unsigned long)handle);
        return 0;
    }
    VorlClass *klass = entity->get_class();
    VorlResource *resource = klass ? klass->get_resource(name) : nullptr;
    // A missing resource prints two lines and leaves the answer empty.
    if (!resource) {
        const char *class_name = entity->get_class_name();
        printf("command_entity_get_value_as_string: resource '%s' not found in entity of class "
               "%s\n",
               name, class_name ? class_name : "(null)");
        printf("resource %s not found in object\n", name);
        return 0;
    }
    // Zeroed first, so the members that read_value does not write read as 0 rather than left-over
    // bytes. A false result from read_value (an unknown type) is refused with 0.
    ResourceValue value{};
    if (!entity->read_value(resource, &value)) {
        printf("unknown resource type (%s) in command_entity_get_value_as_string\n",
               resource->type ? resource->type : "(null)");
        return 0;
    }
    // The value's text form follows the resource's type string, not the union member that was
    // written.
    append_value(resource, value);
    return 1;
}
