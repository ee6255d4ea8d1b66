// object_class.cpp: the scene object classes, their record, transforms and animation keys.
#include "model/object_class.h"

#include "model/alloc.h"
#include "model/corner_table.h"
#include "model/entity.h"
#include "model/hierarchy.h"
#include "model/list.h"
#include "model/matrix.h"
#include "model/notify.h"
#include "model/object.h"
#include "model/object_table.h"
#include "model/plugin_boundary.h"
#include "model/positions_notice.h"
#include "model/prefs_values.h"
#include "model/subdivision_level.h"
#include "model/vertex.h"
#include "model/weight_store.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// Descriptors of the object classes: each makes an instance of its class.
class VorlObjectClass : public VorlClass {
public:
    using VorlClass::VorlClass;
    // Each descriptor's new_instance returns a new object of its own class. That object's
    // constructor then looks up its registered class by name and sets its type, so registering the
    // descriptor is what links it to its instances.
    VorlEntity *new_instance() override { return new VorlObject(); }
};

class VorlGroupClass : public VorlClass {
public:
    using VorlClass::VorlClass;
    VorlEntity *new_instance() override { return new VorlGroup(); }
};

class VorlWorldClass : public VorlClass {
public:
    using VorlClass::VorlClass;
    VorlEntity *new_instance() override { return new VorlWorld(); }
};

class VorlLightObjectClass : public VorlClass {
public:
    using VorlClass::VorlClass;
    VorlEntity *new_instance() override { return new VorlLightObject(); }
};

// One resource of a class, its field given by its address in a probe
// instance.
struct ResourceRow {
    // The resource's name as the entity code will know it, with type holding a type name such as
    // "point", "float" or "list".
    const char *name;
    const char *type;
    // An address inside the probe instance, not an offset: add_resources subtracts the probe's
    // address to get the offset.
    const void *field;
    int size;
    // Handed to add_resource unchanged; the rows in this file use 0 or 1.
    int flags;
};

// The classes are polymorphic, so offsetof does not apply: a resource's
// offset is measured on a live instance, from the VorlEntity the entity code
// adds it to.
void add_resources(VorlClass *klass, const VorlEntity *probe, const ResourceRow *rows,
                   int row_count)
{
    for (int i = 0; i < row_count; i++) {
        // Worked example: if the probe's VorlEntity is at address A and the field is at A+40, the
        // offset passed on is 40. The cast to int assumes the field lies within the object.
        const int offset = (int)((const char *)rows[i].field - (const char *)probe);
        klass->add_resource(rows[i].name, rows[i].type, offset, rows[i].size, rows[i].flags);
    }
}

VorlClass *find_superclass_or_exit(const char *superclass_name, const char *class_name)
{
    // A superclass must be registered before its subclass: group needs object, world needs group,
    // and light needs object.
    VorlClass *superclass = vorl_find_class(superclass_name);
    if (!superclass) {
        printf("can't find superclass %s of class %s\n", superclass_name, class_name);
        // The program ends with status 0 rather than carrying on with a class that has no
        // superclass.
        exit(0);
    }
    return superclass;
}

void widen_box(point3_t *max, point3_t *min, const point3_t *p)
{
    // The max tests and the min tests are separate rather than else-if. This lets one point raise
    // max and lower min on the same axis, which is what happens when the caller starts from an
    // inverted box.
    if (p->x > max->x)
        max->x = p->x;
    if (p->y > max->y)
        max->y = p->y;
    if (p->z > max->z)
        max->z = p->z;
    if (p->x < min->x)
        min->x = p->x;
    if (p->y < min->y)
        min->y = p->y;
    if (p->z < min->z)
        min->z = p->z;
}

void add_to_point(point3_t *p, const point3_t *d)
{
    p->x += d->x;
    p->y += d->y;
    p->z += d->z;
}

animation_key *append_key(listitem **keys, int *key_count, float time, const point3_t *value)
{
    // When allocation fails, the list and the count are left as they were.
    animation_key *key = (animation_key *)myalloc(sizeof(animation_key));
    if (!key)
        return nullptr;
    key->time = time;
    key->value = *value;
    // If the key cannot be linked in, it is freed and the count is not touched. This keeps
    // key_count equal to the list's length.
    if (!list_add_item(keys, key)) {
        myfree(key);
        return nullptr;
    }
    (*key_count)++;
    return key;
}

// The value of a non-empty key list at time: the first key's value up to
// its time, linear between the keys around time, and extrapolated along the
// last two keys after the last one.
point3_t key_value_at(const listitem *keys, float time)
{
    const listitem *previous = nullptr;
    const listitem *link = keys;
    // The walk stops at the first key whose time is at or after time, or at the last key. Keys at
    // 0, 10 and 20 with time 10 stop at the key at 10, with the key at 0 as previous.
    while (link->next && time > ((const animation_key *)link->data)->time) {
        previous = link;
        link = link->next;
    }
    const animation_key *b = (const animation_key *)link->data;
    // There is no previous key when time is at or before the first key's time, or when the list
    // holds a single key.
    if (!previous)
        return b->value;
    const animation_key *a = (const animation_key *)previous->data;
    // Two keys at one time would divide by zero and spread NaN down the
    // tree: the later key holds from that time on.
    if (b->time == a->time)
        return b->value;
    // f runs from 0 at a to 1 at b and goes past 1 beyond the last key. For keys (0, value 0) and
    // (10, value 10), time 5 gives f = 0.5 and value 5, and time 15 gives f = 1.5 and value 15.
    const float f = (time - a->time) / (b->time - a->time);
    return {a->value.x + f * (b->value.x - a->value.x), a->value.y + f * (b->value.y - a->value.y),
            a->value.z + f * (b->value.z - a->value.z)};
}

// Rotation about x, y, z (radians) with a translation.
Matrix local_frame(const point3_t *rotation, const point3_t *position)
{
    Matrix m;
    // Rotation and translation are set on the same matrix, so the result rotates first and then
    // moves by position.
    m.setRotationRadians(rotation);
    m.setTranslation(position);
    return m;
}

// transform = the parent's transform (when there is a parent) x local.
void set_global_transform(VorlObject *object, const Matrix &local)
{
    // This reads the parent's transform as it stands, so the parent has to be updated first.
    // init_transform_recurse does this by walking the tree in preorder.
    if (object->parent) {
        object->transform = object->parent->transform;
        object->transform.postMultiply(local);
    } else {
        object->transform = local;
    }
}

} // namespace

// ---------------------------------------------------------------------------
// VorlObject
// ---------------------------------------------------------------------------

VorlObject::VorlObject()
    : being_deleted(0), visible(1), selected(0), locked(0), geometry_changed(0),
      subdivisions_dirty(1), normals_dirty(0), unwritten(0)
{
    // Runs for every subclass too, before the subclass constructor replaces klass and type. While
    // "object" is not yet registered, the lookup can find nothing, which is why the registration
    // probe sets klass itself.
    klass = vorl_find_class("object");
    type = OBJECT_NORMAL;
    // The name starts as an allocated empty string. If allocation fails it stays null, and readers
    // in this file guard against that with name ? name : "".
    name = (char *)myalloc(1);
    if (name)
        name[0] = '\0';
    crease = (float)prefs.default_crease_angle;
    folded = prefs.hier_start_folded;
    // The subdivision code never grows this storage: it holds the five
    // levels an object may have.
    subdivisions.reserve_exact(5);
}

VorlObject::~VorlObject()
{
    // Releases this object's entry in the object table, its draw buffers, its position stencil,
    // its corner table and its weight store. This happens before the key lists and the subdivision
    // storage are freed.
    object_table_forget(this);
    notify_release_buffers(this);
    vorl_forget_position_stencil(this);
    forget_corner_table(this);
    forget_weight_store(this);
    // Keys are never shared: the records go with their lists.
    list_free_all(&position_key_list);
    // Each count is zeroed along with its list, so the pair stays consistent.
    num_position_keys = 0;
    list_free_all(&rotation_key_list);
    num_rotation_keys = 0;
    subdivisions.release();
}

void VorlObject::set_local_position(point3_t *p)
{
    // Only the field is stored: transform stays as it was until init_transform or
    // transform_to_time runs.
    local_position = *p;
}

void VorlObject::set_local_rotation(point3_t *p)
{
    local_rotation = *p;
}

animation_key *VorlObject::get_position_key_at(int i)
{
    return (animation_key *)list_get_item(position_key_list, i);
}

animation_key *VorlObject::get_rotation_key_at(int i)
{
    return (animation_key *)list_get_item(rotation_key_list, i);
}

animation_key *VorlObject::add_position_key(float time, point3_t *p)
{
    return append_key(&position_key_list, &num_position_keys, time, p);
}

animation_key *VorlObject::add_rotation_key(float time, point3_t *p)
{
    return append_key(&rotation_key_list, &num_rotation_keys, time, p);
}

void VorlObject::init_transform()
{
    // The local rotation and position form this object's frame, which is placed inside the
    // parent's current transform.
    set_global_transform(this, local_frame(&local_rotation, &local_position));
    // Only a root object's loc follows local_position; a child's loc is left as it is.
    if (!parent)
        loc = local_position;
    // A copy of the transform just built, taken before any animation changes it.
    rest_transform = transform;
}

void VorlObject::init_transform_recurse()
{
    // Parents before children, without recursion.
    for (VorlObject *object : object_tree_preorder(this))
        object->init_transform();
}

void VorlObject::transform_to_time(float time)
{
    // key_value_at reads the first link without checking it, so both lists must hold keys. An
    // object with keys of only one kind keeps its current transform.
    if (!position_key_list || !rotation_key_list)
        return;
    const point3_t key_position = key_value_at(position_key_list, time);
    const point3_t key_rotation = key_value_at(rotation_key_list, time);
    // The keyed frame is applied inside the local frame. Example: local_position (1,0,0) with no
    // rotation, and a key position of (0,2,0) with no key rotation, give a translation of (1,2,0).
    Matrix local = local_frame(&local_rotation, &local_position);
    local.postMultiply(local_frame(&key_rotation, &key_position));
    set_global_transform(this, local);
}

void VorlObject::translate(point3_t *d)
{
    // An object whose own move takes care of its children (a joint) is
    // not descended into.
    object_tree_walk(this, [d](VorlObject *object) { return object->translate_self(d); });
}

bool VorlObject::translate_self(point3_t *d)
{
    debugf("VorlObject::translate %s\n", name ? name : "");
    // The count is read before object_changed increments it. notify_positions_moved is then given
    // the value from before this move.
    const unsigned long long changes_before = change_count;
    object_changed(this);
    add_to_point(&loc, d);
    // Vertices are moved in place; surface centres are moved separately below, after the notice.
    for (listitem *l = vertexlist; l; l = l->next)
        add_to_point(&((Vertex *)l->data)->position, d);
    notify_positions_moved(this, changes_before);
    for (listitem *l = surfacelist; l; l = l->next)
        add_to_point(&((Surface *)l->data)->centre, d);
    if (subdivision_level != 0) {
        // The loop is bounded by both subdivision_count and the array's count, and empty slots are
        // skipped. Each copy's translate also moves whatever children that copy has.
        for (int i = 0; i < subdivision_count && i < subdivisions.count; i++)
            if (subdivisions.items[i])
                subdivisions.items[i]->translate(d);
    }
    // A plain object always lets its children follow; a subclass returning false keeps them in
    // place.
    return true;
}

int VorlObject::find_bound(point3_t *max, point3_t *min)
{
    // As translate: a stack of its own, and no descent below an object
    // whose bound leaves its children out.
    struct Pending {
        VorlObject *object;
        bool counted; // its points count in the answer
    };
    int point_count = 0;
    // The stack starts with this object, whose points count. Children are pushed in list order and
    // popped in reverse, which does not affect the box or the count.
    std::vector<Pending> pending{{this, true}};
    while (!pending.empty()) {
        Pending next = pending.back();
        pending.pop_back();
        // This is reset to Counted before every call, because VorlObject::bound_self leaves
        // *children untouched.
        BoundChildren children = BoundChildren::Counted;
        int points = next.object->bound_self(max, min, &children);
        if (next.counted)
            point_count += points;
        if (children != BoundChildren::None)
            for (listitem *l = next.object->childrenlist; l; l = l->next)
                pending.push_back(
                    {(VorlObject *)l->data, next.counted && children == BoundChildren::Counted});
    }
    return point_count;
}

int VorlObject::bound_self(point3_t *max, point3_t *min, BoundChildren *)
{
    int point_count = 0;
    for (listitem *l = vertexlist; l; l = l->next) {
        // The box grows from whatever max and min the caller passed in; nothing here resets them.
        widen_box(max, min, &((Vertex *)l->data)->position);
        point_count++;
    }
    return point_count;
}

void VorlObject::point_transform_local_to_global(point3_t *p)
{
    // Applies rotation and translation together, the inverse of point_transform_global_to_local
    // for a rigid transform.
    transform.transform_point3(p);
}

void VorlObject::point_transform_global_to_local(point3_t *p)
{
    const float *m = transform.m;
    // The translation is taken from m[12], m[13] and m[14] and removed first. Example: a pure
    // translation by (5,0,0) maps the global point (6,1,0) back to (1,1,0).
    const point3_t d = {p->x - m[12], p->y - m[13], p->z - m[14]};
    // The transpose of the rotation part: row r is column r.
    p->x = m[0] * d.x + m[1] * d.y + m[2] * d.z;
    p->y = m[4] * d.x + m[5] * d.y + m[6] * d.z;
    p->z = m[8] * d.x + m[9] * d.y + m[10] * d.z;
}

// ---------------------------------------------------------------------------
// VorlGroup, VorlWorld, VorlLightObject
// ---------------------------------------------------------------------------

VorlGroup::VorlGroup()
{
    // Replaces the "object" class and the OBJECT_NORMAL type set by the VorlObject constructor,
    // which runs first.
    klass = vorl_find_class("group");
    type = OBJECT_GROUP;
}

int VorlGroup::bound_self(point3_t *max, point3_t *min, BoundChildren *children)
{
    // A group with any contents is bounded like a plain object. With only children, it counts 0
    // points itself and leaves the children Counted.
    if (vertexlist || surfacelist || childrenlist)
        return VorlObject::bound_self(max, min, children);
    // An empty group still has a place in the scene.
    widen_box(max, min, &loc);
    return 0;
}

VorlWorld::VorlWorld()
{
    // The world derives from group, so an empty world also widens the box by its loc and counts
    // nothing.
    klass = vorl_find_class("world");
    type = OBJECT_WORLD;
}

VorlLightObject::VorlLightObject()
{
    klass = vorl_find_class("light");
    type = OBJECT_LIGHT;
    // Overwrites the empty name given by the VorlObject constructor.
    object_set_name(this, "light");
}

int VorlLightObject::bound_self(point3_t *max, point3_t *min, BoundChildren *children)
{
    // A light counts as the single point at loc; its vertices, if it has any, are not used.
    widen_box(max, min, &loc);
    *children = BoundChildren::Uncounted;
    return 1;
}

int VorlObject::set_value_check(VorlResource *resource, void *value)
{
    // Any other resource, or a call missing its resource, name or value, passes with 1 and nothing
    // done.
    if (!resource || !value || !resource->name || strcmp(resource->name, "subdivision_level"))
        return 1;
    // The level indexes the cache of subdivided copies (room for five), so
    // it takes the way that bounds it and keeps the cache; the raw write
    // that follows stores the same byte.
    const int level = *static_cast<const uint8_t *>(value);
    if (set_subdivision_level(level))
        return 1;
    printf("object '%s': subdivision level %d refused\n", name ? name : "", level);
    return 0;
}

// ---------------------------------------------------------------------------
// Class registration
// ---------------------------------------------------------------------------

void init_and_register_class_object()
{
    // The root class: it has no superclass, so it must be registered before every other class in
    // this file.
    VorlClass *object_class = new VorlObjectClass("object", nullptr);
    VorlObject probe;
    // The probe's constructor looked up "object", which is not registered yet, so klass is pointed
    // at the new descriptor directly.
    probe.klass = object_class;
    const ResourceRow rows[] = {
        {"loc", "point", &probe.loc, sizeof probe.loc, 0},
        {"crease", "float", &probe.crease, sizeof probe.crease, 0},
        {"subdivision_level", "uchar", &probe.subdivision_level, sizeof probe.subdivision_level,
         0},
        {"data", "string", &probe.data, sizeof probe.data, 0},
        {"url", "string", &probe.url, sizeof probe.url, 0},
        {"showname", "boolean", &probe.showname, sizeof probe.showname, 0},
        {"numvert", "int", &probe.numvert, sizeof probe.numvert, 1},
        {"numsurface", "int", &probe.numsurface, sizeof probe.numsurface, 1},
        {"numchildren", "int", &probe.numchildren, sizeof probe.numchildren, 1},
        {"type", "ushort", &probe.type, sizeof probe.type, 1},
        {"vertexlist", "list", &probe.vertexlist, sizeof probe.vertexlist, 1},
        {"surfacelist", "list", &probe.surfacelist, sizeof probe.surfacelist, 1},
        {"childrenlist", "list", &probe.childrenlist, sizeof probe.childrenlist, 1},
        {"local_rotation", "point", &probe.local_rotation, sizeof probe.local_rotation, 0},
        {"local_position", "point", &probe.local_position, sizeof probe.local_position, 0},
        {"position_key_list", "list", &probe.position_key_list, sizeof probe.position_key_list,
         0},
        {"rotation_key_list", "list", &probe.rotation_key_list, sizeof probe.rotation_key_list,
         0},
        {"folded", "boolean", &probe.folded, sizeof probe.folded, 0},
    };
    // The row count comes from the array size, so adding a row needs no other change.
    add_resources(object_class, &probe, rows, sizeof rows / sizeof rows[0]);
    // The constructor allocated the probe's name, and the destructor leaves texts to object
    // deletion. The name is therefore freed here, before the probe goes out of scope.
    myfree(probe.name);
    probe.name = nullptr;
    // Registration comes last, once every resource offset has been added.
    vorl_register_class(object_class);
}

void init_and_register_class_group()
{
    VorlClass *superclass = find_superclass_or_exit("object", "group");
    vorl_register_class(new VorlGroupClass("group", superclass));
}

void init_and_register_class_world()
{
    VorlClass *superclass = find_superclass_or_exit("group", "world");
    vorl_register_class(new VorlWorldClass("world", superclass));
}

void init_and_register_class_light()
{
    VorlClass *superclass = find_superclass_or_exit("object", "light");
    // Only the light's own five rows are added to this descriptor.
    VorlClass *light_class = new VorlLightObjectClass("light", superclass);
    VorlLightObject probe;
    probe.klass = light_class;
    const ResourceRow rows[] = {
        {"diffuse", "point", &probe.diffuse, sizeof probe.diffuse, 0},
        {"ambient", "point", &probe.ambient, sizeof probe.ambient, 0},
        {"specular", "point", &probe.specular, sizeof probe.specular, 0},
        {"exponent", "float", &probe.exponent, sizeof probe.exponent, 0},
        {"cutoff", "float", &probe.cutoff, sizeof probe.cutoff, 0},
    };
    add_resources(light_class, &probe, rows, sizeof rows / sizeof rows[0]);
    // The light constructor named the probe "light", so that text is freed here for the same
    // reason as the object probe's.
    myfree(probe.name);
    probe.name = nullptr;
    vorl_register_class(light_class);
}

// ---------------------------------------------------------------------------
// Creation functions and plain wrappers
// ---------------------------------------------------------------------------

VorlObject *vorl_new_object(void)
{
    // The caller's return address and nullptr are handed to plugin_boundary along with the work.
    // The static_cast relies on the "object" class making a VorlObject, which VorlObjectClass
    // does.
    return plugin_boundary<VorlObject *>(__builtin_return_address(0), nullptr, [&]() -> VorlObject * {
        return static_cast<VorlObject *>(vorl_new_entity("object"));
    });
}

VorlObject *vorl_new_group(void)
{
    return plugin_boundary<VorlObject *>(__builtin_return_address(0), nullptr, [&]() -> VorlObject * {
        return static_cast<VorlObject *>(vorl_new_entity("group"));
    });
}

VorlObject *new_group(void)
{
    // Same result as vorl_new_group, including its pass through plugin_boundary.
    return vorl_new_group();
}

VorlObject *vorl_new_world(void)
{
    // Calls vorl_new_entity directly, without plugin_boundary.
    return static_cast<VorlObject *>(vorl_new_entity("world"));
}

VorlObject *new_object(int type)
{
    return plugin_boundary<VorlObject *>(__builtin_return_address(0), nullptr, [&]() -> VorlObject * {
        // OBJECT_NORMAL, or any type not listed below, gives the "object" class.
        const char *class_name = "object";
        if (type == OBJECT_GROUP)
            class_name = "group";
        else if (type == OBJECT_LIGHT)
            class_name = "light";
        else if (type == OBJECT_WORLD)
            class_name = "world";
        VorlObject *object = static_cast<VorlObject *>(vorl_new_entity(class_name));
        // Unlike vorl_new_object, this also names the object after its class, so
        // new_object(OBJECT_GROUP) returns a group named "group".
        if (object)
            object_set_name(object, class_name);
        return object;
    });
}

void vorl_object_set_local_position(VorlObject *object, point3_t *p)
{
    // Goes through the virtual call, so a subclass override applies.
    object->set_local_position(p);
}

void vorl_object_set_local_rotation(VorlObject *object, point3_t *p)
{
    object->local_rotation = *p;
}

animation_key *vorl_object_add_position_key(VorlObject *object, float time, point3_t *p)
{
    return object->add_position_key(time, p);
}

animation_key *vorl_object_add_rotation_key(VorlObject *object, float time, point3_t *p)
{
    return object->add_rotation_key(time, p);
}

void vorl_object_init_transform(VorlObject *object)
{
    object->init_transform();
}

void vorl_object_init_transform_recurse(VorlObject *object)
{
    object->init_transform_recurse();
}

int vorl_object_find_bound(VorlObject *object, point3_t *max, point3_t *min)
{
    // The box is widened from the caller's starting values, and the return value is the number of
    // points counted.
    return object->find_bound(max, min);
}

void vorl_object_dirty_all_normals(VorlObject *object)
{
    object->normals_dirty = 1;
}

void vorl_object_set_userdata(VorlObject *object, void *userdata)
{
    // The destructor leaves userdata alone: whatever it points to stays the caller's to manage.
    object->userdata = userdata;
}

void *vorl_object_get_userdata(VorlObject *object)
{
    return object->userdata;
}
