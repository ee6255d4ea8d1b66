// joint.cpp: joints (bones), their class, bounds, moves and drawing; translation to a parent.
#include "model/model.h"
#include "view/view.h"

#include <GL/gl.h>

#include <cstdio>
#include <cstdlib>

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

void vertex_at(const point3_t &p)
{
    glVertex3f(p.x, p.y, p.z);
}

void set_bone_colour(const VorlJoint *parent_joint, int selected)
{
    if (!parent_joint) {
        glColor3f(1, 1, 0);
        return;
    }
    if (selected)
        set_col(5);
    else
        glColor3f(1, 0, 1);
}

} // namespace

VorlJoint::VorlJoint()
{
    printf("new bone\n");
    klass = vorl_find_class("joint");
    type = OBJECT_JOINT;
}

VorlJoint *VorlJoint::get_parent_joint()
{
    // The type word is what marks a joint; the cast makes sure the record
    // really is one before the caller reads it as such.
    if (!parent || parent->type != OBJECT_JOINT)
        return nullptr;
    return dynamic_cast<VorlJoint *>(parent);
}

int VorlJoint::find_bound(point3_t *max, point3_t *min)
{
    const point3_t p = origin_of(transform);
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
void VorlJoint::translate(point3_t *delta)
{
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
}

void VorlJoint::render(int selected)
{
    const point3_t p = origin_of(transform);
    VorlJoint *parent_joint = get_parent_joint();
    const point3_t q = parent_joint ? origin_of(parent_joint->transform) : p;

    glDisable(GL_TEXTURE_2D);
    glLineWidth(2);
    set_bone_colour(parent_joint, selected);
    glBegin(GL_LINES);
    vertex_at(p);
    vertex_at(q);
    glEnd();

    glPointSize(5);
    set_bone_colour(parent_joint, selected);
    glBegin(GL_POINTS);
    vertex_at(p);
    if (parent_joint)
        vertex_at(q);
    glEnd();
    glColor3f(1, 1, 1);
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

VorlJoint *vorl_new_joint(void)
{
    return static_cast<VorlJoint *>(vorl_new_entity("joint"));
}
