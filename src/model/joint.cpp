// joint.cpp: joints (bones), their class, bounds and moves; translation to a parent.
#include "model/joint.h"

#include "model/entity.h"
#include "model/hierarchy.h"
#include "model/matrix.h"
#include "model/object_class.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

class VorlJointClass : public VorlClass {
public:
    using VorlClass::VorlClass;
    VorlEntity *new_instance() override { return new VorlJoint(); }
};

point3_t origin_of(const Matrix &transform)
{
    return {transform.m[12], transform.m[13], transform.m[14]};
}

bool posed(const VorlObject *object)
{
    return memcmp(object->transform.m, object->rest_transform.m, sizeof object->transform.m) != 0;
}

// loc no longer at the origin of the rest transform: something moved the
// joint by its loc, and its frame has yet to follow.
bool loc_moved(const VorlObject *object)
{
    const point3_t origin = origin_of(object->rest_transform);
    return origin.x != object->loc.x || origin.y != object->loc.y || origin.z != object->loc.z;
}

// The local position that puts the joint at its loc inside its parent's
// transform.
void local_position_from_loc(VorlObject *joint)
{
    point3_t local = joint->loc;
    if (joint->parent)
        joint->parent->point_transform_global_to_local(&local);
    joint->local_position = local;
}

// Before a joint's frame is used: each joint of the tree whose loc moved,
// and every joint below one, takes its local position from its loc; the
// transforms are rebuilt parents first, so that each joint's frame is
// where its loc says.
void frames_follow_locs(VorlObject *root)
{
    std::vector<int> depths;
    const std::vector<VorlObject *> tree = object_tree_preorder(root, &depths);
    int moved_from = -1; // depth of the highest joint on the path that moved
    for (size_t i = 0; i < tree.size(); i++) {
        VorlObject *object = tree[i];
        if (moved_from >= depths[i])
            moved_from = -1;
        if (dynamic_cast<VorlJoint *>(object) && (moved_from >= 0 || loc_moved(object))) {
            if (moved_from < 0)
                moved_from = depths[i];
            local_position_from_loc(object);
        }
        if (moved_from >= 0)
            object->init_transform();
    }
}

} // namespace

point3_t joint_position(const VorlObject *joint)
{
    return posed(joint) ? origin_of(joint->transform) : joint->loc;
}

VorlJoint::VorlJoint()
{
    printf("new bone\n");
    klass = vorl_find_class("joint");
    type = OBJECT_JOINT;
}

void VorlJoint::init_transform()
{
    VorlObject::init_transform();
    loc = origin_of(transform);
}

VorlJoint *VorlJoint::get_parent_joint()
{
    // The type word is what marks a joint; the cast makes sure the record
    // really is one before the caller reads it as such.
    if (!parent || parent->type != OBJECT_JOINT)
        return nullptr;
    return dynamic_cast<VorlJoint *>(parent);
}

int VorlJoint::bound_self(point3_t *max, point3_t *min, BoundChildren *children)
{
    *children = BoundChildren::None;
    const point3_t p = joint_position(this);
    if (p.x > max->x)
        max->x = p.x;
    if (p.y > max->y)
        max->y = p.y;
    if (p.z > max->z)
        max->z = p.z;
    if (p.x < min->x)
        min->x = p.x;
    if (p.y < min->y)
        min->y = p.y;
    if (p.z < min->z)
        min->z = p.z;
    return 1;
}

// local_position lives in the parent's frame, so the global offset is
// applied there: through the parent's transform and back.
bool VorlJoint::translate_self(point3_t *delta)
{
    // A rotation or a scale may have moved locs that the frames have not
    // followed: the move starts from where the joints are saved and drawn.
    frames_follow_locs(this);
    printf("trans joint %f %f %f\n", delta->x, delta->y, delta->z);
    printf("local pos %f %f %f\n", local_position.x, local_position.y, local_position.z);
    point3_t q = local_position;
    if (parent)
        parent->point_transform_local_to_global(&q);
    printf("local pos in global %f %f %f\n", q.x, q.y, q.z);
    q.x += delta->x;
    q.y += delta->y;
    q.z += delta->z;
    printf("local pos in global translated %f %f %f\n", q.x, q.y, q.z);
    if (parent)
        parent->point_transform_global_to_local(&q);
    printf("local pos back in local %f %f %f\n", q.x, q.y, q.z);
    set_local_position(&q);
    if (parent)
        parent->point_transform_local_to_global(&q);
    printf("ANDSER in global %f %f %f\n", q.x, q.y, q.z);
    init_transform_recurse();
    return false;
}

void init_and_register_class_joint()
{
    VorlClass *superclass = vorl_find_class("group");
    if (!superclass) {
        printf("can't find superclass group of class bone\n");
        exit(0);
    }
    vorl_register_class(new VorlJointClass("joint", superclass));
}

void object_translation_local_to_global(VorlObject *object, const point3_t *p, point3_t *out)
{
    *out = *p;
    if (object->parent) {
        out->x += object->parent->loc.x;
        out->y += object->parent->loc.y;
        out->z += object->parent->loc.z;
    }
}

void vorl_object_place_joints(VorlObject *root)
{
    for (VorlObject *object : object_tree_preorder(root)) {
        if (dynamic_cast<VorlJoint *>(object)) {
            local_position_from_loc(object);
            object->local_rotation = {0, 0, 0};
        } else if (object == root) {
            // Without a parent init_transform would take loc from the local
            // position, which ordinary objects leave at the origin.
            continue;
        }
        object->init_transform();
    }
}

VorlJoint *vorl_new_joint(void)
{
    return static_cast<VorlJoint *>(vorl_new_entity("joint"));
}
