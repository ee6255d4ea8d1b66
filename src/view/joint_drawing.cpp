// joint_drawing.cpp: a joint (bone) drawn with GL as a line and points from its parent.
#include "model/joint.h"
#include "view/view.h"

#include <GL/gl.h>

namespace {

void vertex_at(const point3_t &p)
{
    glVertex3f(p.x, p.y, p.z);
}

// A joint with no parent is yellow whether or not it is selected. A joint with a parent uses
// colour 5 when selected and magenta otherwise.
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

void draw_joint(VorlJoint *joint, int selected)
{
    const point3_t p = joint_position(joint);
    VorlJoint *parent_joint = joint->get_parent_joint();
    // Without a parent, q equals p, so the line has zero length and only one point is drawn.
    const point3_t q = parent_joint ? joint_position(parent_joint) : p;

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
    // Resets the colour to white so the drawing that follows is not tinted with the bone colour.
    glColor3f(1, 1, 1);
}
