// vrml97_peer.cpp: reads a VRML 97 file with Coin, an independent reader of
// the format, and prints for each node instanced at the top level (PROTO
// definitions left out) the number of coordinate points it holds; with
// --x-range first, also the least and the greatest x of those points, as
// "%.9g" writes them (enough digits for any float). Exits 1 when Coin
// reports a read error, 2 when the file cannot be opened.
#include <Inventor/SoDB.h>
#include <Inventor/SoInput.h>
#include <Inventor/VRMLnodes/SoVRMLCoordinate.h>
#include <Inventor/errors/SoReadError.h>
#include <Inventor/fields/SoMFVec3f.h>
#include <Inventor/fields/SoMFNode.h>
#include <Inventor/fields/SoSFNode.h>
#include <Inventor/lists/SoFieldList.h>
#include <Inventor/misc/SoChildList.h>
#include <Inventor/misc/SoProto.h>
#include <Inventor/nodes/SoSeparator.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <set>

namespace {

int read_errors = 0;

void count_error(const SoError *error, void *)
{
    read_errors++;
    fprintf(stderr, "%s\n", error->getDebugString().getString());
}

// The points of every Coordinate node under node, reached through its node
// fields and children; a node reached twice (a group's children are both)
// counts once. The points' x values widen [*low, *high].
int points_under(SoNode *node, std::set<SoNode *> *seen, float *low, float *high)
{
    if (!node || !seen->insert(node).second)
        return 0;
    if (node->isOfType(SoVRMLCoordinate::getClassTypeId())) {
        const SoMFVec3f &points = static_cast<SoVRMLCoordinate *>(node)->point;
        for (int k = 0; k < points.getNum(); k++) {
            *low = std::min(*low, points[k][0]);
            *high = std::max(*high, points[k][0]);
        }
        return points.getNum();
    }
    int total = 0;
    SoFieldList fields;
    node->getFields(fields);
    for (int i = 0; i < fields.getLength(); i++) {
        SoField *field = fields[i];
        if (field->isOfType(SoSFNode::getClassTypeId())) {
            total += points_under(static_cast<SoSFNode *>(field)->getValue(), seen, low, high);
        } else if (field->isOfType(SoMFNode::getClassTypeId())) {
            SoMFNode *nodes = static_cast<SoMFNode *>(field);
            for (int k = 0; k < nodes->getNum(); k++)
                total += points_under((*nodes)[k], seen, low, high);
        }
    }
    if (SoChildList *children = node->getChildren())
        for (int k = 0; k < children->getLength(); k++)
            total += points_under((*children)[k], seen, low, high);
    return total;
}

} // namespace

int main(int argc, char **argv)
{
    SoDB::init();
    SoReadError::setHandlerCallback(count_error, nullptr);
    const bool x_range = argc == 3 && strcmp(argv[1], "--x-range") == 0;
    SoInput input;
    if (argc != 2 + x_range || !input.openFile(argv[1 + x_range]))
        return 2;
    SoSeparator *root = SoDB::readAll(&input);
    if (!root || read_errors)
        return 1;
    root->ref();
    std::set<SoNode *> seen;
    for (int i = 0; i < root->getNumChildren(); i++)
        if (!root->getChild(i)->isOfType(SoProto::getClassTypeId())) {
            float low = INFINITY, high = -INFINITY;
            const int count = points_under(root->getChild(i), &seen, &low, &high);
            if (x_range)
                printf("%d %.9g %.9g\n", count, low, high);
            else
                printf("%d\n", count);
        }
    root->unref();
    return 0;
}
