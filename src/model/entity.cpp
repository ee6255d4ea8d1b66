// entity.cpp: the entity class system (classes, typed resources, live entities).
#include "model/entity.h"

#include "model/alloc.h"
#include "model/camera.h"
#include "model/finite_numbers.h"
#include "model/joint.h"
#include "model/list.h"
#include "model/material.h"
#include "model/notify.h"
#include "model/object_class.h"
#include "model/texture.h"
#include "model/typed_numbers.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>
#include <string>
#include <unordered_map>
#include <vector>

// Registry that entity_of_handle and vorl_entity_exists consult; each VorlGlobalEntity adds itself
// on construction and removes itself on destruction, so a handle parsed from text only reaches an
// entity that is still registered.
VorlEntityList live_entities;
// Classes handed to vorl_register_class; vorl_find_class, class_of_handle and resource_of_handle
// each scan it linearly and answer the first match.
listitem *classlist = nullptr;

// For each entity in the list, the link in front of its own (NULL for the
// first), so that a removal can unlink without walking.
struct VorlEntityList::Index {
    // Invariant kept by add and remove: each listed entity maps to the link in front of its own,
    // and the head maps to NULL. Example: list C, B, A (newest first) maps C to NULL, B to C's
    // link and A to B's link.
    std::unordered_map<const VorlEntity *, listitem *> link_before;
};

namespace {

// printf's %s must never see NULL.
const char *printable(const char *text)
{
    return text ? text : "(null)";
}

// Raw address of the resource's storage: the entity's first byte plus the resource's byte offset,
// so offset 16 points 16 bytes into the entity object.
char *field_of(VorlEntity *entity, const VorlResource *resource)
{
    return reinterpret_cast<char *>(entity) + resource->offset;
}


// Text of a boolean resource: 1 or 0, -1 when it is none of the four words.
int parse_boolean(const char *text)
{
    // The words compare without case, the digits exactly, with no trimming: "TRUE" gives 1, "yes"
    // gives -1, and " 1" gives -1 because of its blank.
    if (!strcasecmp(text, "true") || !strcmp(text, "1"))
        return 1;
    if (!strcasecmp(text, "false") || !strcmp(text, "0"))
        return 0;
    return -1;
}

// Reads up to most words of text, separated by blanks, into values as every
// real word of a command is read (model/typed_numbers.h); values past the
// words given keep what they hold. A word that is not a number, one that is
// not finite (a NaN would be written into the saved file, which could then
// not be read back) and more words than most are refused, with a line.
// Results: true when read.
bool read_real_words(const char *text, const VorlResource *resource, float *values, int most)
{
    // Splits on any run of blanks; leading, trailing and repeated blanks make no empty words.
    std::vector<std::string> words;
    for (const char *at = text; *at;) {
        while (isspace((unsigned char)*at))
            at++;
        const char *end = at;
        while (*end && !isspace((unsigned char)*end))
            end++;
        if (end != at)
            words.emplace_back(at, end);
        at = end;
    }
    // Checked before any conversion: "1 2 3 4" for a point (most 3) is refused and nothing is
    // written.
    if ((int)words.size() > most) {
        printf("set_value_from_string: '%s' holds more than %d numbers for resource %s\n", text,
               most, printable(resource->name));
        return false;
    }
    // An empty text keeps a point as it is; a single number it leaves
    // without one.
    if (words.empty() && most == 1)
        words.emplace_back();
    // Staging area: values changes only after every word has converted, so a failure part way
    // leaves the caller's values as they were. most must not exceed 3, the size of this array.
    float read[3] = {};
    // For a float resource an empty text arrives here as one empty word, and typed_float_number
    // judges it like any other word.
    for (size_t i = 0; i < words.size(); i++) {
        switch (typed_float_number(words[i].c_str(), &read[i])) {
        case TypedFloat::Number:
            break;
        case TypedFloat::NotFinite:
            refuse_non_finite("entity_set_value", {NAN});
            return false;
        case TypedFloat::NotNumber:
            printf("set_value_from_string: '%s' is not a number for resource %s\n",
                   words[i].c_str(), printable(resource->name));
            return false;
        }
    }
    // Copies only the words given: for a point holding (1, 2, 3), the text "7 8" gives (7, 8, 3).
    std::copy(read, read + words.size(), values);
    return true;
}

} // namespace

// ---------------------------------------------------------------------------
// Resources and classes
// ---------------------------------------------------------------------------

int resource_type_storage_size(const char *type)
{
    // Bytes that read_value and write_value move per type word. A boolean is stored as a 32-bit
    // int, and point and rgb as three floats (12 bytes).
    static const struct {
        const char *word;
        int size;
    } kStorage[] = {
        {"int", (int)sizeof(int32_t)},
        {"entity", (int)sizeof(VorlEntity *)},
        {"float", (int)sizeof(float)},
        {"uchar", (int)sizeof(uint8_t)},
        {"ushort", (int)sizeof(uint16_t)},
        {"boolean", (int)sizeof(int32_t)},
        {"string", (int)sizeof(char *)},
        {"point", (int)(3 * sizeof(float))},
        {"rgb", (int)(3 * sizeof(float))},
        {"list", (int)sizeof(listitem *)},
    };
    // A NULL or unknown type gives 0, which read_value and write_value take as failure.
    if (!type)
        return 0;
    for (const auto &row : kStorage)
        if (!strcmp(row.word, type))
            return row.size;
    return 0;
}

// The resource keeps its own copies of name and type, made by string_copy.
VorlResource::VorlResource(const char *name, const char *type, int offset, int size, int flags)
    : name(string_copy(name)), type(string_copy(type)), offset(offset), size(size), flags(flags)
{
}

// False when either word is NULL; otherwise an exact, case-sensitive compare.
int VorlResource::is_type(const char *word) const
{
    return type && word && !strcmp(type, word);
}

VorlClass::VorlClass(const char *name, VorlClass *superclass)
    : name(string_copy(name)), superclass(superclass)
{
}

// Searches this class's own resources first, then walks up the superclasses, so a subclass
// resource hides a superclass one of the same name. Among duplicates in one list, the first in
// list order wins.
VorlResource *VorlClass::get_resource(const char *resource_name)
{
    if (!resource_name)
        return nullptr;
    for (listitem *link = resources; link; link = link->next) {
        VorlResource *resource = static_cast<VorlResource *>(link->data);
        if (resource->name && !strcmp(resource->name, resource_name))
            return resource;
    }
    return superclass ? superclass->get_resource(resource_name) : nullptr;
}

// The base class makes nothing; vorl_new_entity reports the NULL this returns.
VorlEntity *VorlClass::new_instance()
{
    printf("new_instance for class %s - method MUST be overridden by subclasses\n",
           printable(name));
    return nullptr;
}

int VorlClass::is_class(const char *class_name) const
{
    return name && class_name && !strcmp(name, class_name);
}

// There is no duplicate-name check: a second resource of the same name is still added, and
// get_resource answers whichever comes first in the list.
VorlResource *VorlClass::add_resource(const char *resource_name, const char *type, int offset,
                                      int size, int flags)
{
    debugf("adding resource to class: %s, name %s type %s, offset %d, size %d\n",
           printable(name), printable(resource_name), printable(type), offset, size);
    VorlResource *resource = new VorlResource(resource_name, type, offset, size, flags);
    list_add_item(&resources, resource);
    return resource;
}

// ---------------------------------------------------------------------------
// Entities
// ---------------------------------------------------------------------------

VorlEntity::VorlEntity(VorlClass *klass) : klass(klass)
{
    // The entity is still built with a NULL class; get_resource then answers NULL and the typed
    // accessors fail.
    if (!klass)
        printf("VorlEntity::VorlEntity: new entity with NULL class is illegal");
}

// Base check accepts every value; subclasses override it to veto. On a veto set_value answers 0,
// while set_value_from_string answers 1 without writing.
int VorlEntity::set_value_check(VorlResource *resource, void *value)
{
    return 1;
}

// Called only by set_value_from_string, after write_value; set_value never calls it.
void VorlEntity::set_value_done(VorlResource *resource, void *value) {}

void VorlEntity::set_class(VorlClass *new_class)
{
    if (!new_class)
        printf("VorlEntity::set_class: entity with NULL class is illegal");
    klass = new_class;
}

const char *VorlEntity::get_class_name() const
{
    return klass ? klass->get_name() : nullptr;
}

int VorlEntity::is_class(const char *class_name) const
{
    return klass && klass->is_class(class_name);
}

VorlResource *VorlEntity::get_resource(const char *resource_name)
{
    if (!klass) {
        printf("VorlEntity::get_resource: entity %lu has no class!\n", address_of(this));
        return nullptr;
    }
    return klass->get_resource(resource_name);
}

// Adds to the class, not the entity, so every entity of that class gains the resource.
VorlResource *VorlEntity::add_resource(const char *resource_name, const char *type, int offset,
                                       int size, int flags)
{
    return klass ? klass->add_resource(resource_name, type, offset, size, flags) : nullptr;
}

// The registered size is not trusted for the copy: resources over pointer
// fields were registered as 4 bytes and some int resources lie over
// pointers, so the type word alone decides how many bytes move.
int VorlEntity::read_value(VorlResource *resource, void *buffer)
{
    int size = resource_type_storage_size(resource->type);
    if (size == 0)
        return 0;
    memcpy(buffer, field_of(this, resource), size);
    return 1;
}

// A string field holds a char pointer. The new copy is stored before the old text is freed, so the
// entity owns exactly one copy.
int VorlEntity::write_value(VorlResource *resource, const void *value)
{
    char *field = field_of(this, resource);
    if (resource->is_type("string")) {
        // Copy before freeing: the new text may be the old one.
        char *copy = string_copy(static_cast<const char *>(value));
        char *old;
        memcpy(&old, field, sizeof old);
        memcpy(field, &copy, sizeof copy);
        if (old)
            myfree(old);
        return 1;
    }
    // Other types move as many bytes as the type word gives, the same count read_value uses.
    int size = resource_type_storage_size(resource->type);
    if (size == 0) {
        printf("write_res_value: unknown resource type %s for resource %s\n",
               printable(resource->type), printable(resource->name));
        return 0;
    }
    // A NULL value is refused only after the type check, so an unknown type still prints its line.
    if (!value)
        return 0;
    // memmove rather than memcpy, so a value that overlaps the field itself (such as the field's
    // own address) still copies correctly.
    memmove(field, value, size);
    return 1;
}

// Checks run in this order: resource exists, type word matches, not read-only, subclass check,
// then the write. The type must match exactly; an int is never taken for a boolean.
int VorlEntity::set_value(const char *resource_name, const char *type, const void *value)
{
    VorlResource *resource = get_resource(resource_name);
    if (!resource) {
        printf("VorlEntity set_value_of_type: resource %s not found in entity\n",
               printable(resource_name));
        return 0;
    }
    if (!resource->is_type(type)) {
        printf("VorlEntity set_value_of_type: resource %s not type '%s' (type is %s)\n",
               printable(resource_name), printable(type), printable(resource->type));
        return 0;
    }
    if (resource->flags & kResourceReadOnly) {
        printf("VorlEntity set_value_of_type: resource %s is read-only\n",
               printable(resource_name));
        return 0;
    }
    // Typed values keep the class's bounds as text does.
    if (!set_value_check(resource, const_cast<void *>(value)))
        return 0;
    return write_value(resource, value);
}

// No read-only check here: read-only resources can be read. The buffer must hold the type's
// storage size, such as 12 bytes for a point.
int VorlEntity::get_value(const char *resource_name, const char *type, void *buffer)
{
    VorlResource *resource = get_resource(resource_name);
    if (!resource) {
        printf("VorlEntity get_value_of_type: resource %s not found in entity\n",
               printable(resource_name));
        return 0;
    }
    if (!resource->is_type(type)) {
        printf("VorlEntity get_value_of_type: resource %s not type '%s' (type is %s)\n",
               printable(resource_name), printable(type), printable(resource->type));
        return 0;
    }
    return read_value(resource, buffer);
}

int VorlEntity::set_value_from_string(const char *resource_name, const char *text)
{
    // Looks the name up on the class directly, so a missing class or resource gives this
    // function's own message.
    VorlResource *resource = klass ? klass->get_resource(resource_name) : nullptr;
    if (!resource) {
        printf("VorlEntity::set_value_from_string: resource '%s' not found in entity of class "
               "%s\n",
               printable(resource_name), printable(get_class_name()));
        return 0;
    }
    // NULL text is handled as the empty text from here on.
    if (!text)
        text = "";
    debugf("Entity %lx set_value_from_string res %s, type %s, value '%s'\n", address_of(this),
           printable(resource->name), printable(resource->type), text);
    // Answers 1 although nothing is written.
    if (resource->is_type("list")) {
        printf("set_value_from_string: operation not possible with list resource type\n");
        return 1;
    }
    // A derived value written directly would break what derives it: a
    // view's camera would be freed twice, numvert would size edge tables
    // wrongly, an object's type would change its class's behaviour.
    if (resource->flags & kResourceReadOnly) {
        printf("VorlEntity::set_value_from_string: resource '%s' is read-only in entity of "
               "class %s\n",
               printable(resource_name), printable(get_class_name()));
        return 0;
    }

    // The converted value, in the storage form write_value takes.
    union {
        int32_t word;
        float real;
        uint8_t byte;
        uint16_t half;
        float triple[3];
        VorlEntity *entity;
    } value;
    void *value_address = &value;

    // A word that is not a whole number, or one past int's range, is
    // refused rather than read in part or wrapped ("1e2" would be 1,
    // 4294967298 would be 2); within it, the narrow types keep their low
    // bits.
    long long whole = 0;
    // Parsed once for all three integer types. Within int's range, the narrow types keep their low
    // bits: "300" into a uchar stores 44, "-1" stores 255, and "70000" into a ushort stores 4464.
    if ((resource->is_type("int") || resource->is_type("uchar") || resource->is_type("ushort")) &&
        !typed_whole_number(text, INT_MIN, INT_MAX, &whole, Blanks::Around)) {
        printf("set_value_from_string: '%s' is not an integer from %d to %d for resource %s\n",
               text, INT_MIN, INT_MAX, printable(resource->name));
        return 0;
    }
    if (resource->is_type("int")) {
        value.word = (int32_t)whole;
    } else if (resource->is_type("entity")) {
        // A script word must not plant an arbitrary pointer: only 0 or a
        // live entity is stored.
        vorl_handle_t handle = handle_parse(text);
        // handle_parse gives 0 for "0" and for a text with no leading digits, such as "abc";
        // either stores a NULL entity without error.
        value.entity = handle ? entity_of_handle(handle) : nullptr;
        if (handle && !value.entity) {
            printf("set_value_from_string: no entity '%s' for resource %s\n", text,
                   printable(resource->name));
            return 0;
        }
    } else if (resource->is_type("float")) {
        if (!read_real_words(text, resource, &value.real, 1))
            return 0;
    } else if (resource->is_type("uchar")) {
        value.byte = (uint8_t)whole;
    } else if (resource->is_type("ushort")) {
        value.half = (uint16_t)whole;
    } else if (resource->is_type("boolean")) {
        int flag = parse_boolean(text);
        if (flag < 0) {
            printf("unknown value for boolean resource %s: '%s'\n", printable(resource->name),
                   text);
            return 0;
        }
        value.word = flag;
    } else if (resource->is_type("string")) {
        // write_value copies this text, so the caller keeps ownership of its own string.
        value_address = const_cast<char *>(text);
    } else if (resource->is_type("point") || resource->is_type("rgb")) {
        // Numbers missing from the text keep their old components.
        read_value(resource, value.triple);
        if (!read_real_words(text, resource, value.triple, 3))
            return 0;
    } else {
        printf("set_value_from_string: unknown resource type %s for resource %s\n",
               printable(resource->type), printable(resource->name));
        return 0;
    }

    // A veto ends the call with 1, and neither write_value nor set_value_done runs.
    if (!set_value_check(resource, value_address))
        return 1;
    write_value(resource, value_address);
    set_value_done(resource, value_address);
    return 1;
}

// ---------------------------------------------------------------------------
// The live-entity list
// ---------------------------------------------------------------------------

void VorlEntityList::add(VorlEntity *entity)
{
    // The index is created on the first add; until then remove and exists answer 0.
    if (!index)
        index = new Index;
    // An entity already listed is ignored, so each entity appears at most once.
    if (index->link_before.count(entity))
        return;
    // The newest entity goes at the head; the code below relies on link->next being the former
    // head.
    listitem *link = list_add_item_head(&entities, entity);
    if (!link)
        return;
    // The former head now has the new link in front of it.
    if (link->next)
        index->link_before[static_cast<VorlEntity *>(link->next->data)] = link;
    index->link_before[entity] = nullptr;
}

// Constant time through the index. Example: in C, B, A, removing B takes before = C's link and
// from = &C->next; A's entry then becomes C's link.
int VorlEntityList::remove(VorlEntity *entity)
{
    if (!index)
        return 0;
    auto found = index->link_before.find(entity);
    if (found == index->link_before.end())
        return 0;
    listitem *before = found->second;
    index->link_before.erase(found);
    // from is the pointer that holds the entity's link: the list head when there is no
    // predecessor.
    listitem **from = before ? &before->next : &entities;
    // Read before the unlink changes the list, because the follower's index entry must be fixed
    // afterwards.
    listitem *after = (*from)->next;
    // The entity's link is the first one from *from, so this does not walk.
    list_remove_item(from, entity);
    if (after)
        index->link_before[static_cast<VorlEntity *>(after->data)] = before;
    return 1;
}

int VorlEntityList::exists(const VorlEntity *entity) const
{
    return index && index->link_before.count(entity) ? 1 : 0;
}

// Building by head insertion reverses the newest-first storage, so the result is oldest first. The
// caller gets new links but not the entities.
listitem *VorlEntityList::get_all() const
{
    listitem *oldest_first = nullptr;
    for (listitem *link = entities; link; link = link->next)
        list_add_item_head(&oldest_first, link->data);
    return oldest_first;
}

// Same order as get_all, keeping only entities whose class name matches exactly; a superclass name
// does not match.
listitem *VorlEntityList::get_by_class(const char *class_name) const
{
    listitem *oldest_first = nullptr;
    for (listitem *link = entities; link; link = link->next)
        if (static_cast<VorlEntity *>(link->data)->is_class(class_name))
            list_add_item_head(&oldest_first, link->data);
    return oldest_first;
}

void VorlEntityList::print() const
{
    for (listitem *link = entities; link; link = link->next) {
        VorlEntity *entity = static_cast<VorlEntity *>(link->data);
        if (entity->klass)
            printf(" Entity of class '%s' (%lx) = %lx\n", printable(entity->klass->name),
                   address_of(entity->klass), address_of(entity));
        else
            printf(" Entity of class UNDEFINED = %lx\n", address_of(entity));
    }
}

// Every VorlGlobalEntity registers itself, so only these are reachable by handle.
VorlGlobalEntity::VorlGlobalEntity()
{
    live_entities.add(this);
}

VorlGlobalEntity::VorlGlobalEntity(VorlClass *klass) : VorlEntity(klass)
{
    live_entities.add(this);
}

VorlGlobalEntity::~VorlGlobalEntity()
{
    debugf("entity destructor (%s)\n", printable(get_class_name()));
    // Leaving the registry makes the address unreachable through entity_of_handle from now on.
    live_entities.remove(this);
}

// ---------------------------------------------------------------------------
// Handles
// ---------------------------------------------------------------------------

vorl_handle_t handle_of(const void *p)
{
    // A handle is the address read as an integer; entity_of_handle reverses this cast only for
    // registered entities.
    return (vorl_handle_t)(uintptr_t)p;
}

vorl_handle_t handle_parse(const char *text)
{
    // Base 10, and text after the digits is ignored: "123abc" gives 123, and "abc" gives 0.
    return text ? strtoll(text, nullptr, 10) : 0;
}

VorlEntity *entity_of_handle(vorl_handle_t handle)
{
    // The cast only forms a key for the index; nothing is read through it
    // unless the index holds it.
    VorlEntity *candidate = reinterpret_cast<VorlEntity *>(static_cast<intptr_t>(handle));
    return live_entities.exists(candidate) ? candidate : nullptr;
}

VorlClass *class_of_handle(vorl_handle_t handle)
{
    // Each class is compared by address handle; a handle that is no registered class gives NULL.
    for (listitem *link = classlist; link; link = link->next)
        if (handle_of(link->data) == handle)
            return static_cast<VorlClass *>(link->data);
    return nullptr;
}

VorlResource *resource_of_handle(vorl_handle_t handle)
{
    // Only each class's own resources are scanned, so an inherited resource is found through the
    // class that declared it.
    for (listitem *klass = classlist; klass; klass = klass->next)
        for (listitem *link = static_cast<VorlClass *>(klass->data)->resources; link;
             link = link->next)
            if (handle_of(link->data) == handle)
                return static_cast<VorlResource *>(link->data);
    return nullptr;
}

// ---------------------------------------------------------------------------
// Class registry
// ---------------------------------------------------------------------------

void init_classes()
{
    // Registering twice would give every class a second descriptor.
    static bool registered = false;
    if (registered)
        return;
    registered = true;

    // This order fixes the order of classlist, and through it which class vorl_find_class answers
    // when two share a name.
    init_and_register_class_object();
    init_and_register_class_group();
    init_and_register_class_world();
    init_and_register_class_light();
    init_and_register_class_joint();
    init_and_register_class_camera();
    init_and_register_class_material();
    init_and_register_class_image();
    notify_register_view_classes();
}

void vorl_register_class(VorlClass *klass)
{
    // A NULL class is ignored; registering the same class twice lists it twice.
    if (!klass)
        return;
    debugf("vorl_register_class: %s\n", printable(klass->name));
    list_add_item(&classlist, klass);
}

// A NULL name never matches, because is_class requires both names.
VorlClass *vorl_find_class(const char *name)
{
    for (listitem *link = classlist; link; link = link->next) {
        VorlClass *klass = static_cast<VorlClass *>(link->data);
        if (klass->is_class(name))
            return klass;
    }
    return nullptr;
}

VorlEntity *vorl_new_entity(const char *class_name)
{
    debugf("NEW ENTITY of class %s\n", printable(class_name));
    VorlClass *klass = vorl_find_class(class_name);
    if (!klass) {
        printf("vorl_new_entity: no class of name '%s' was found\n", printable(class_name));
        return nullptr;
    }
    // Subclasses override new_instance; a class that does not override it gives NULL here.
    VorlEntity *entity = klass->new_instance();
    if (!entity)
        printf("vorl_new_entity: new_instance for class '%s' returned NULL - class is probably "
               "abstract, or new_instance method has not been supplied.",
               printable(class_name));
    return entity;
}

// ---------------------------------------------------------------------------
// C interface
// ---------------------------------------------------------------------------

VorlClass *vorl_entity_get_class(VorlEntity *entity)
{
    return entity ? entity->get_class() : nullptr;
}

const char *vorl_entity_get_class_name(VorlEntity *entity)
{
    return entity ? entity->get_class_name() : nullptr;
}

int vorl_entity_is_class(VorlEntity *entity, const char *class_name)
{
    return entity ? entity->is_class(class_name) : 0;
}

int vorl_entity_exists(VorlEntity *entity)
{
    return live_entities.exists(entity);
}

VorlResource *vorl_entity_get_resource(VorlEntity *entity, const char *name)
{
    // An entity with no class and a NULL entity give the same message and NULL.
    if (!entity || !entity->klass) {
        printf("vorl_entity_get_resource: no class found for entity");
        return nullptr;
    }
    VorlResource *resource = entity->klass->get_resource(name);
    if (!resource)
        printf("vorl_entity_get_resource: resource %s not found in entity\n", printable(name));
    return resource;
}

int vorl_entity_set_value(VorlEntity *entity, const char *name, const char *type,
                          const void *value)
{
    return entity ? entity->set_value(name, type, value) : 0;
}

int vorl_entity_set_int_value(VorlEntity *entity, const char *name, int value)
{
    // Passed as int32_t so that it matches the 4 bytes the int storage size moves.
    int32_t word = value;
    return vorl_entity_set_value(entity, name, "int", &word);
}

int vorl_entity_set_float_value(VorlEntity *entity, const char *name, float value)
{
    return vorl_entity_set_value(entity, name, "float", &value);
}

int vorl_entity_set_boolean_value(VorlEntity *entity, const char *name, int value)
{
    int32_t word = value;
    return vorl_entity_set_value(entity, name, "boolean", &word);
}

int vorl_entity_set_list_value(VorlEntity *entity, const char *name, listitem *value)
{
    // The address of the local head pointer is passed, so the list head itself is stored and the
    // list is not copied.
    return vorl_entity_set_value(entity, name, "list", &value);
}

int vorl_entity_set_rgb_value(VorlEntity *entity, const char *name, const float value[3])
{
    // The array must hold three floats; 12 bytes are read from it.
    return vorl_entity_set_value(entity, name, "rgb", value);
}

int vorl_entity_set_point_value(VorlEntity *entity, const char *name, const float value[3])
{
    return vorl_entity_set_value(entity, name, "point", value);
}

int vorl_entity_set_string_value(VorlEntity *entity, const char *name, const char *text)
{
    // The text is passed itself, not its address; write_value stores a copy.
    return vorl_entity_set_value(entity, name, "string", text);
}

int vorl_entity_set_entity_value(VorlEntity *entity, const char *name, VorlEntity *other)
{
    // The address of the pointer is passed, so the pointer value itself is stored in the field.
    return vorl_entity_set_value(entity, name, "entity", &other);
}

int vorl_entity_get_value(VorlEntity *entity, const char *name, const char *type, void *buffer)
{
    return entity ? entity->get_value(name, type, buffer) : 0;
}

int vorl_entity_get_int_value(VorlEntity *entity, const char *name, int *out)
{
    return vorl_entity_get_value(entity, name, "int", out);
}

int vorl_entity_get_entity_value(VorlEntity *entity, const char *name, VorlEntity **out)
{
    return vorl_entity_get_value(entity, name, "entity", out);
}

int vorl_entity_get_float_value(VorlEntity *entity, const char *name, float *out)
{
    return vorl_entity_get_value(entity, name, "float", out);
}

int vorl_entity_get_boolean_value(VorlEntity *entity, const char *name, int *out)
{
    return vorl_entity_get_value(entity, name, "boolean", out);
}

// out receives the stored pointer, not a copy; the entity frees that text at the next string write
// to this resource.
int vorl_entity_get_string_value(VorlEntity *entity, const char *name, char **out)
{
    return vorl_entity_get_value(entity, name, "string", out);
}

int vorl_entity_get_list_value(VorlEntity *entity, const char *name, listitem **out)
{
    return vorl_entity_get_value(entity, name, "list", out);
}

int vorl_entity_get_rgb_value(VorlEntity *entity, const char *name, float out[3])
{
    return vorl_entity_get_value(entity, name, "rgb", out);
}

int vorl_entity_get_point_value(VorlEntity *entity, const char *name, float out[3])
{
    return vorl_entity_get_value(entity, name, "point", out);
}

int vorl_entity_set_value_from_string(VorlEntity *entity, const char *name, const char *text)
{
    return entity ? entity->set_value_from_string(name, text) : 0;
}
