// boolean_box_tree.cpp: the face box tree of the boolean modeller.
#include "modelling/boolean_box_tree.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace
{

const double tol = kBooleanTolerance;
// Items per leaf.
const int kLeafSize = 4;

double coordinate(const Point3d_t &p, int axis)
{
    return axis == 0 ? p.x : (axis == 1 ? p.y : p.z);
}

BoxTree::Box merged(const BoxTree::Box &a, const BoxTree::Box &b)
{
    BoxTree::Box m;
    for (int k = 0; k < 3; k++) {
        m.lo[k] = std::min(a.lo[k], b.lo[k]);
        m.hi[k] = std::max(a.hi[k], b.hi[k]);
    }
    return m;
}

bool boxes_meet(const BoxTree::Box &a, const BoxTree::Box &b)
{
    for (int k = 0; k < 3; k++)
        if (a.lo[k] > b.hi[k] || b.lo[k] > a.hi[k])
            return false;
    return true;
}

// Slabs: the parameter ranges on which the line lies between each pair of
// the box's planes must share a point.
bool line_meets(const BoxTree::Box &box, const Point3d_t &point, const Point3d_t &direction)
{
    double enter = -HUGE_VAL, leave = HUGE_VAL;
    for (int k = 0; k < 3; k++) {
        const double p = coordinate(point, k), d = coordinate(direction, k);
        if (d == 0.0) {
            if (p < box.lo[k] || p > box.hi[k])
                return false;
            continue;
        }
        double t1 = (box.lo[k] - p) / d, t2 = (box.hi[k] - p) / d;
        if (t1 > t2)
            std::swap(t1, t2);
        enter = std::max(enter, t1);
        leave = std::min(leave, t2);
        if (enter > leave)
            return false;
    }
    return true;
}

} // namespace

BoxTree::BoxTree(std::vector<Box> boxes) : boxes_(std::move(boxes))
{
    const int count = (int)boxes_.size();
    std::vector<Centre> centres(count);
    for (int i = 0; i < count; i++) {
        for (int k = 0; k < 3; k++)
            centres[i].at[k] = (boxes_[i].lo[k] + boxes_[i].hi[k]) / 2;
        centres[i].item = i;
    }
    // Halving never leaves a leaf of fewer than two items (a node of five
    // splits two and three), so there are at most count nodes.
    nodes_.reserve(count);
    if (count > 0)
        build(centres, 0, count);
    order_.resize(count);
    for (int i = 0; i < count; i++)
        order_[i] = centres[i].item;
}

int BoxTree::build(std::vector<Centre> &centres, int first, int count)
{
    const int index = (int)nodes_.size();
    nodes_.push_back({});
    if (count <= kLeafSize) {
        Box box = boxes_[centres[first].item];
        for (int i = first + 1; i < first + count; i++)
            box = merged(box, boxes_[centres[i].item]);
        nodes_[index] = {box, first, count, -1, -1};
        return index;
    }
    // Halve the items at the median of their centres on the axis along
    // which the centres spread most.
    double lo[3], hi[3];
    for (int k = 0; k < 3; k++)
        lo[k] = hi[k] = centres[first].at[k];
    for (int i = first + 1; i < first + count; i++)
        for (int k = 0; k < 3; k++) {
            lo[k] = std::min(lo[k], centres[i].at[k]);
            hi[k] = std::max(hi[k], centres[i].at[k]);
        }
    int axis = 0;
    for (int k = 1; k < 3; k++)
        if (hi[k] - lo[k] > hi[axis] - lo[axis])
            axis = k;
    const int half = count / 2;
    std::nth_element(centres.begin() + first, centres.begin() + first + half,
                     centres.begin() + first + count,
                     [axis](const Centre &a, const Centre &b) { return a.at[axis] < b.at[axis]; });
    const int left = build(centres, first, half);
    const int right = build(centres, first + half, count - half);
    nodes_[index] = {merged(nodes_[left].box, nodes_[right].box), first, 0, left, right};
    return index;
}

template <class Meets> void BoxTree::collect(Meets meets, std::vector<int> &out) const
{
    out.clear();
    if (nodes_.empty())
        return;
    int stack[128];
    int depth = 0;
    stack[depth++] = 0;
    while (depth > 0) {
        const Node &node = nodes_[stack[--depth]];
        if (!meets(node.box))
            continue;
        if (node.count > 0) {
            for (int i = node.first; i < node.first + node.count; i++)
                if (meets(boxes_[order_[i]]))
                    out.push_back(order_[i]);
        } else {
            stack[depth++] = node.left;
            stack[depth++] = node.right;
        }
    }
    std::sort(out.begin(), out.end());
}

void BoxTree::overlapping(const Box &query, std::vector<int> &out) const
{
    collect([&](const Box &box) { return boxes_meet(box, query); }, out);
}

void BoxTree::along_line(const Point3d_t &point, const Point3d_t &direction,
                         std::vector<int> &out) const
{
    collect([&](const Box &box) { return line_meets(box, point, direction); }, out);
}

BoxTree::Box grown_box(const BBound &b, double margin)
{
    return {{b.xMin - margin, b.yMin - margin, b.zMin - margin},
            {b.xMax + margin, b.yMax + margin, b.zMax + margin}};
}

BoxTree ray_tree(const BObject *solid)
{
    const BBound &b = solid->bound;
    const double extent = std::max({std::fabs(b.xMin), std::fabs(b.xMax), std::fabs(b.yMin),
                                    std::fabs(b.yMax), std::fabs(b.zMin), std::fabs(b.zMax)});
    // The tolerance of the test with room for rounding.
    const double slack = 4 * tol * (1 + extent);
    std::vector<BoxTree::Box> boxes;
    boxes.reserve(solid->getNumFaces());
    for (int i = 0; i < solid->getNumFaces(); i++) {
        const BFace *face = solid->getFace(i);
        const Point3d_t &n = face->normal;
        const int axis = std::fabs(n.x) > tol ? 0 : (std::fabs(n.y) > tol ? 1 : 2);
        BoxTree::Box box = grown_box(face->bound, slack);
        const double across = std::fabs(n.x) + std::fabs(n.y) + std::fabs(n.z);
        const double normal_along = std::fabs(coordinate(n, axis));
        const double reach = normal_along > 0 ? slack * across / normal_along : HUGE_VAL;
        box.lo[axis] -= reach;
        box.hi[axis] += reach;
        boxes.push_back(box);
    }
    return BoxTree(std::move(boxes));
}
