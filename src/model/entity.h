// entity.h: the entity class system: entities, their classes and typed fields, and handles
#pragma once

#include "model/plugin_api.h"

// Sub-command handlers take handle words (objects, entities, classes,
// resources) as vorl_handle_t: the full 64-bit value of the word, which the
// handler looks up before use. Answers name handles with
// command_result_append_handle.
typedef long long vorl_handle_t;

// ===========================================================================
// entity.cpp: the entity class system
// ===========================================================================

// One typed field of an entity class.
class VorlResource {
public:
    char *name = nullptr;
    char *type = nullptr;
    int offset = 0; // byte position of the field inside the entity
    int size = 0;   // bytes of the field as registered (reads go by the type word)
    int flags = 0;  // kResourceReadOnly: derived, never set by name

    VorlResource() = default;
    VorlResource(const char *name, const char *type, int offset, int size, int flags);
    int is_type(const char *word) const;
};

// VorlResource::flags bit of a derived value (a count, a type code, an owned
// reference): set only by the operations that keep it consistent.
constexpr int kResourceReadOnly = 1;

// Bytes a value of the type word occupies in an entity: int, float and
// boolean 4, uchar 1, ushort 2, point and rgb 12, entity, string and list a
// pointer; 0 for an unknown word. Reads and writes copy exactly this much.
int resource_type_storage_size(const char *type);

// The descriptor of an entity class. Descriptors live until the program ends.
class VorlClass {
public:
    char *name = nullptr;
    VorlClass *superclass = nullptr;
    listitem *resources = nullptr; // VorlResource*, in the order added

    VorlClass() = default;
    VorlClass(const char *name, VorlClass *superclass);
    // The first resource of that name in this class, else in the superclass
    // chain; NULL at the root.
    virtual VorlResource *get_resource(const char *resource_name);
    // A new instance; the base prints a line and returns NULL (abstract).
    virtual VorlEntity *new_instance();

    const char *get_name() const { return name; }
    VorlClass *get_superclass() const { return superclass; }
    listitem *get_resources() const { return resources; }
    // 1 when this class (not a superclass) has the name.
    int is_class(const char *class_name) const;
    // Appends a new resource (trace line under -debug); returns it.
    VorlResource *add_resource(const char *resource_name, const char *type, int offset, int size,
                               int flags);
};

// The root of every entity.
class VorlEntity {
public:
    VorlClass *klass = nullptr;

    VorlEntity() = default;
    explicit VorlEntity(VorlClass *klass);
    virtual ~VorlEntity() = default;
    virtual void finalize() {}
    // Called before a resource is set by name (from text or a typed value);
    // 0 vetoes the change. Classes keep their bounds here.
    virtual int set_value_check(VorlResource *resource, void *value);
    // Called after a resource was set from text.
    virtual void set_value_done(VorlResource *resource, void *value);

    VorlClass *get_class() const { return klass; }
    // A NULL class prints a line and is stored anyway.
    void set_class(VorlClass *new_class);
    // NULL for an entity without class.
    const char *get_class_name() const;
    // 1 when the entity's own class has the name (superclasses not considered).
    int is_class(const char *class_name) const;
    // The class's resource of that name or NULL; no class prints a line.
    VorlResource *get_resource(const char *resource_name);
    // Adds the resource to the entity's class (shared by all its instances).
    VorlResource *add_resource(const char *resource_name, const char *type, int offset, int size,
                               int flags);
    // Copies the storage size of the resource's type word into buffer.
    // Results: 1; 0 (nothing copied) for an unknown type word.
    int read_value(VorlResource *resource, void *buffer);
    // Stores *value (storage form of the type; for string the text itself,
    // copied, the old text freed). Results: 1; 0 and a line for an unknown
    // type word.
    int write_value(VorlResource *resource, const void *value);
    // write_value by name after checking the type word and set_value_check.
    // Results: 1; 0 and a line when the resource is missing, of another type
    // or read-only, 0 when the check vetoes. set_value_done is not called.
    int set_value(const char *resource_name, const char *type, const void *value);
    // Copies the value into buffer (storage size of type) after the same
    // checks as set_value; 0 and a line leave buffer untouched.
    int get_value(const char *resource_name, const char *type, void *buffer);
    // Sets a resource from its text form, through set_value_check and
    // set_value_done. Results: 1 when set, vetoed, or refused for a list; 0
    // and a line for a missing or read-only resource, an unknown type word, a
    // boolean text that is none of true/false/1/0 or an entity text naming
    // no live entity (the old value stays in those cases).
    int set_value_from_string(const char *resource_name, const char *text);
};

// A list of entities, newest first, indexed so that exists and remove take
// constant time (every handle a script sends is checked here).
class VorlEntityList {
public:
    constexpr VorlEntityList() = default;
    // Puts the entity first; an entity already in the list stays where it is.
    void add(VorlEntity *entity);
    // Results: 1 when the entity was in the list and is removed, else 0.
    int remove(VorlEntity *entity);
    int exists(const VorlEntity *entity) const;
    // A new list of every entity, oldest first (caller frees with list_free).
    listitem *get_all() const;
    // As get_all, only entities whose own class has the name.
    listitem *get_by_class(const char *class_name) const;
    // One line per entity on standard output.
    void print() const;

private:
    struct Index;
    listitem *entities = nullptr; // newest first
    Index *index = nullptr;       // made on first add; never freed
};

// Every VorlGlobalEntity alive, newest first.
extern VorlEntityList live_entities;
// Every registered VorlClass*, in registration order.
extern listitem *classlist;

// Registers the built-in classes; runs once at start-up, before the world
// is created. Later calls do nothing.
void init_classes();

// An entity that is in live_entities from construction to destruction.
class VorlGlobalEntity : public VorlEntity {
public:
    VorlGlobalEntity();
    explicit VorlGlobalEntity(VorlClass *klass);
    ~VorlGlobalEntity() override;
};

// Handle words of the scripts (64-bit addresses, see shell/dispatcher.h) looked up
// before use: the entity, class or resource they name, or NULL when they
// name none (nothing is dereferenced before the match).
VorlEntity *entity_of_handle(vorl_handle_t handle);
VorlClass *class_of_handle(vorl_handle_t handle);
VorlResource *resource_of_handle(vorl_handle_t handle);
// The handle that names p to the scripts.
vorl_handle_t handle_of(const void *p);
// A handle word read as a 64-bit decimal ("1.5" gives 1, "abc" and NULL 0);
// the caller still looks it up before use.
vorl_handle_t handle_parse(const char *text);

extern "C" {
// Class registry. vorl_register_class appends to classlist;
// vorl_new_entity returns NULL with a line for an unknown or abstract class.
void vorl_register_class(VorlClass *klass);
VorlClass *vorl_find_class(const char *name);
VorlEntity *vorl_new_entity(const char *class_name);

// C interface over entities (the float and rgb readers plug-ins use are in
// vorl_plugin.h). Setters and getters answer 1, or 0 with a printed line
// when the resource is missing or of another type; a getter that answers 0
// leaves its buffer untouched.
VorlClass *vorl_entity_get_class(VorlEntity *entity);
const char *vorl_entity_get_class_name(VorlEntity *entity);
int vorl_entity_is_class(VorlEntity *entity, const char *class_name);
// 1 when the entity is in live_entities.
int vorl_entity_exists(VorlEntity *entity);
VorlResource *vorl_entity_get_resource(VorlEntity *entity, const char *name);
int vorl_entity_set_value(VorlEntity *entity, const char *name, const char *type,
                          const void *value);
int vorl_entity_set_int_value(VorlEntity *entity, const char *name, int value);
int vorl_entity_set_float_value(VorlEntity *entity, const char *name, float value);
int vorl_entity_set_boolean_value(VorlEntity *entity, const char *name, int value);
int vorl_entity_set_list_value(VorlEntity *entity, const char *name, listitem *value);
int vorl_entity_set_rgb_value(VorlEntity *entity, const char *name, const float value[3]);
int vorl_entity_set_point_value(VorlEntity *entity, const char *name, const float value[3]);
// Stores a copy of text.
int vorl_entity_set_string_value(VorlEntity *entity, const char *name, const char *text);
int vorl_entity_set_entity_value(VorlEntity *entity, const char *name, VorlEntity *other);
int vorl_entity_get_value(VorlEntity *entity, const char *name, const char *type, void *buffer);
int vorl_entity_get_int_value(VorlEntity *entity, const char *name, int *out);
int vorl_entity_get_entity_value(VorlEntity *entity, const char *name, VorlEntity **out);
int vorl_entity_get_boolean_value(VorlEntity *entity, const char *name, int *out);
// The entity's own text (not a copy), possibly NULL.
int vorl_entity_get_string_value(VorlEntity *entity, const char *name, char **out);
int vorl_entity_get_list_value(VorlEntity *entity, const char *name, listitem **out);
int vorl_entity_get_point_value(VorlEntity *entity, const char *name, float out[3]);
int vorl_entity_set_value_from_string(VorlEntity *entity, const char *name, const char *text);
}
