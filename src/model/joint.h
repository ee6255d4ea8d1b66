// joint.h: joints (bones) and the translation to a parent's frame
#pragma once

#include "model/object_class.h"
#include "model/plugin_api.h"


// A bone: a group (type OBJECT_JOINT, class "joint") shown as a line from
// its parent joint, placed by its local position inside its parent's
// transform. Its loc, which the file keeps, follows the transform
// (init_transform); a move that changes loc alone (a rotation or a scale of
// a group, their undo) is followed by the frame before the next translate,
// and the joint is drawn and bounded at loc unless an animation pose
// (transform other than rest_transform) places it at its transform.
class VorlJoint : public VorlGroup {
public:
    // Side effects: prints "new bone".
    VorlJoint();
    // VorlObject::init_transform, then loc becomes the origin of the new
    // transform: the file keeps loc, so a joint is saved where it is drawn.
    void init_transform() override;
    // Moves the joint by a global offset: the frames of the joint's tree
    // first follow locs that moved alone; local_position is taken to global
    // coordinates through the parent's transform, moved and brought back,
    // then the transforms of the joint and its descendants are rebuilt
    // (init_transform_recurse), their locs with them; the children are not
    // moved otherwise. Side effects: prints each step. Results: false.
    bool translate_self(point3_t *delta) override;
    // Widens the box by the joint's position only (loc, or the translation
    // of a posed transform); children are not visited. Results: 1.
    int bound_self(point3_t *max, point3_t *min, BoundChildren *children) override;
    // The parent when it is a joint, else NULL.
    VorlJoint *get_parent_joint();
};

// Where a joint is drawn and bounded. loc is what the file keeps, and the
// origin of the rest transform as long as the joint's frame is current;
// moves that change loc alone (a rotation or a scale of its group, their
// undo) show at once. An animation pose places it by its transform.
point3_t joint_position(const VorlObject *joint);

// Registers "joint" with the superclass "group"; a missing "group" prints
// "can't find superclass group of class bone" and exits with status 0.
// Called by init_classes.
void init_and_register_class_joint();
// Gives the transforms of a tree whose locs are world values (a tree just
// read from a file): each joint's local position becomes its loc in its
// parent's transform (local rotation none), then every object below the
// root, and a joint root, gets its transform from its parent's (parents
// first), so that each joint is drawn and bounded at its loc.
void vorl_object_place_joints(VorlObject *root);

// out = p, plus the parent's loc when the object has a parent (translation
// only, one level).
void object_translation_local_to_global(VorlObject *object, const point3_t *p, point3_t *out);

extern "C" {
// A new joint through the class registry (prints "new bone"); NULL when
// the class is not registered.
VorlJoint *vorl_new_joint(void);
}
