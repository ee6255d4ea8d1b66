// object_centres.cpp: placing objects at their centres.
#include "model/object.h"

#include "model/bounds.h"
#include "model/hierarchy.h"
#include "model/list.h"
#include "model/object_class.h"
#include "model/world.h"

#include <cmath>

namespace {

constexpr float kSearchSentinel = 3.4028e38f;

void centre_of_extent(VorlObject *object, bool minimum_corner)
{
    point3_t max = {-kSearchSentinel, -kSearchSentinel, -kSearchSentinel};
    point3_t min = {kSearchSentinel, kSearchSentinel, kSearchSentinel};
    find_object_bound(object, &max, &min);
    if (minimum_corner) {
        object->loc = min;
    } else {
        object->loc.x = min.x + (max.x - min.x) / 2;
        object->loc.y = min.y + (max.y - min.y) / 2;
        object->loc.z = min.z + (max.z - min.z) / 2;
    }
}

void average_of_children(VorlObject *object)
{
    point3_t sum = {0, 0, 0};
    int count = 0;
    for (listitem *link = object->childrenlist; link; link = link->next, count++) {
        const point3_t &loc = ((VorlObject *)link->data)->loc;
        sum.x += loc.x;
        sum.y += loc.y;
        sum.z += loc.z;
    }
    if (count == 0)
        return;
    object->loc = {sum.x / count, sum.y / count, sum.z / count};
}

// Whether the object's loc is the centre of what it holds, so that it may
// be recomputed: polygon objects and groups. The loc of a light, a camera
// or a joint is where it stands (it holds no vertices to centre on), and
// the world is never moved.
bool centred_by_contents(const VorlObject *object)
{
    return object != world && (object->type == OBJECT_NORMAL || object->type == OBJECT_GROUP);
}

// The object's location at the least corner of its children's locations, or
// of its own extent without children.
void set_mincentre(VorlObject *object)
{
    if (!centred_by_contents(object))
        return;
    if (object->numchildren > 0) {
        point3_t min = {kSearchSentinel, kSearchSentinel, kSearchSentinel};
        for (listitem *link = object->childrenlist; link; link = link->next) {
            const point3_t &loc = ((VorlObject *)link->data)->loc;
            min.x = fminf(min.x, loc.x);
            min.y = fminf(min.y, loc.y);
            min.z = fminf(min.z, loc.z);
        }
        object->loc = min;
    } else if (object->numvert > 0) {
        centre_of_extent(object, true);
    } else {
        object->loc = {0, 0, 0};
    }
}

} // namespace

// ---------------------------------------------------------------------------
// Centres
// ---------------------------------------------------------------------------

void object_calculate_centre(VorlObject *object)
{
    if (!centred_by_contents(object))
        return;
    if (object->numvert > 0)
        centre_of_extent(object, false);
    else if (object->numchildren > 0)
        average_of_children(object);
}

void object_calculate_centre_recurse(VorlObject *root)
{
    // Children before their parents: a parent averages its children's.
    const std::vector<VorlObject *> tree = object_tree_preorder(root);
    for (auto each = tree.rbegin(); each != tree.rend(); ++each) {
        VorlObject *object = *each;
        if (!centred_by_contents(object))
            continue;
        object->loc = {0, 0, 0};
        if (object->numchildren > 0)
            average_of_children(object);
        else if (object->numvert > 0)
            centre_of_extent(object, false);
    }
}

void object_calculate_mincentre(VorlObject *root)
{
    const std::vector<VorlObject *> tree = object_tree_preorder(root);
    for (auto each = tree.rbegin(); each != tree.rend(); ++each)
        set_mincentre(*each);
}
