// entity_commands.h: sub-commands on entities, their classes and resources
#pragma once

#include "model/entity.h"

// Each answers through the command result; a handle that names nothing is
// refused with a line on standard output, an empty answer and 0.

// vorl entity_set_value entity resource_name value
int command_entity_set_value(vorl_handle_t entity, const char *name, const char *value);
// vorl entitymanager_get_all: every live entity, oldest first, each + " "
int command_entitymanager_get_all();
// vorl entitymanager_get_by_class classname: those of that own class
int command_entitymanager_get_by_class(const char *class_name);
// vorl entity_class_get_resources class: own resources, then the superclass's...
int command_entity_class_get_resources(vorl_handle_t klass);
// vorl resource_get_name|resource_get_type|resource_get_flags resource
int command_resource_get_name(vorl_handle_t resource);
int command_resource_get_type(vorl_handle_t resource);
int command_resource_get_flags(vorl_handle_t resource);
// The class's own resources only (no table row uses it).
int com_class_get_resources_local(vorl_handle_t klass);
