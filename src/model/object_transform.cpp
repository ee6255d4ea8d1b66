// object_transform.cpp: moving and scaling an object with its descendants, without undo.
#include "model/object_transform.h"

#include "model/hierarchy.h"
#include "model/object_class.h"
#include "model/vertex.h"

// Passes straight to the object's virtual translate, so each object class decides how its
// descendants follow.
void translate_object(VorlObject *object, point3_t *v)
{
    object->translate(v);
}

void translate_objectlist(listitem *objects, point3_t *v)
{
    for (listitem *link = objects; link; link = link->next)
        translate_object(static_cast<VorlObject *>(link->data), v);
}

void translate_object_zero(VorlObject *object)
{
    // This negates the current location, so loc (2, -1, 3) is moved by (-2, 1, -3) and lands on
    // the origin.
    point3_t back = {-object->loc.x, -object->loc.y, -object->loc.z};
    translate_object(object, &back);
}

void translate_object_abs(VorlObject *object, point3_t *p)
{
    // Two moves rather than one: first to the origin, then by p, so loc ends at p whatever it was
    // before.
    translate_object_zero(object);
    translate_object(object, p);
}

void object_scale(VorlObject *root, float sx, float sy, float sz)
{
    // The root and every descendant are each visited once. Their loc values are multiplied about
    // the world origin, so sx = 2 takes loc.x 1.5 to 3. Normals and change marks are left as they
    // are.
    for (VorlObject *object : object_tree_preorder(root)) {
        object->loc.x *= sx;
        object->loc.y *= sy;
        object->loc.z *= sz;
        object->scale.x *= sx;
        object->scale.y *= sy;
        object->scale.z *= sz;
        for (listitem *link = object->vertexlist; link; link = link->next) {
            point3_t &p = static_cast<Vertex *>(link->data)->position;
            p.x *= sx;
            p.y *= sy;
            p.z *= sz;
        }
    }
}
