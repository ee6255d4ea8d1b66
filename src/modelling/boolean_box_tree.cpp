// boolean_box_tree.cpp: the face box tree of the boolean modeller.
#include "modelling/boolean_box_tree.h"
#include "model/radix_sort.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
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

// The low 21 bits of v moved to every third bit, for interleaving.
uint64_t spread_bits(uint64_t v)
{
    v &= 0x1fffff;
    v = (v | v << 32) & 0x1f00000000ffffull;
    v = (v | v << 16) & 0x1f0000ff0000ffull;
    v = (v | v << 8) & 0x100f00f00f00f00full;
    v = (v | v << 4) & 0x10c30c30c30c30c3ull;
    v = (v | v << 2) & 0x1249249249249249ull;
    return v;
}

bool boxes_meet(const BoxTree::Box &a, const BoxTree::Box &b)
{
    for (int k = 0; k < 3; k++)
        if (a.lo[k] > b.hi[k] || b.lo[k] > a.hi[k])
            return false;
    return true;
}

// line_meets_box with a reciprocal multiplied for each division, every range
// widened by more than the two roundings can move it: never false where
// line_meets_box is true for the box or any box inside it, so it may prune the
// tree while line_meets_box alone decides which items count.
class LineProbe
{
  public:
    LineProbe(const Point3d_t &point, const Point3d_t &direction)
    {
        for (int k = 0; k < 3; k++) {
            p_[k] = coordinate(point, k);
            d_[k] = coordinate(direction, k);
            // Far from overflow and from a zero or infinite reciprocal;
            // any other component divides as line_meets_box does.
            const double magnitude = std::fabs(d_[k]);
            reciprocal_[k] = magnitude >= 1e-200 && magnitude <= 1e200 ? 1 / d_[k] : 0;
        }
    }

    bool may_meet(const BoxTree::Box &box) const
    {
        double enter = -HUGE_VAL, leave = HUGE_VAL;
        for (int k = 0; k < 3; k++) {
            if (d_[k] == 0.0) {
                if (p_[k] < box.lo[k] || p_[k] > box.hi[k])
                    return false;
                continue;
            }
            double t1, t2;
            if (reciprocal_[k] != 0) {
                t1 = (box.lo[k] - p_[k]) * reciprocal_[k];
                t2 = (box.hi[k] - p_[k]) * reciprocal_[k];
            } else {
                t1 = (box.lo[k] - p_[k]) / d_[k];
                t2 = (box.hi[k] - p_[k]) / d_[k];
            }
            if (t1 > t2)
                std::swap(t1, t2);
            enter = std::max(enter, t1 - (std::fabs(t1) * kWiden + kFloor));
            leave = std::min(leave, t2 + (std::fabs(t2) * kWiden + kFloor));
            if (enter > leave)
                return false;
        }
        return true;
    }

  private:
    // Relative: a reciprocal's and a product's rounding move a quotient by
    // under 3 units in the last place (2^-52 each); absolute, for quotients
    // too small to be rounded relatively.
    static constexpr double kWiden = 1e-14;
    static constexpr double kFloor = 1e-300;
    double p_[3], d_[3], reciprocal_[3];
};

} // namespace

// Slabs: the parameter ranges on which the line lies between each pair of
// the box's planes must share a point.
bool line_meets_box(const BoxTree::Box &box, const Point3d_t &point, const Point3d_t &direction)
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

BoxTree::BoxTree(std::vector<Box> boxes) : boxes_(std::move(boxes))
{
    const int count = (int)boxes_.size();
    if (count == 0)
        return;
    // The centres' box, each centre's place in it on a grid of 2^21 steps
    // per axis, and the places' bits interleaved: the Morton code.
    double lo[3], hi[3];
    for (int k = 0; k < 3; k++)
        lo[k] = hi[k] = (boxes_[0].lo[k] + boxes_[0].hi[k]) / 2;
    for (const Box &box : boxes_)
        for (int k = 0; k < 3; k++) {
            const double centre = (box.lo[k] + box.hi[k]) / 2;
            lo[k] = std::min(lo[k], centre);
            hi[k] = std::max(hi[k], centre);
        }
    const double steps = double((1 << 21) - 1);
    std::vector<std::pair<uint64_t, int>> codes(count);
    for (int i = 0; i < count; i++) {
        uint64_t code = 0;
        for (int k = 0; k < 3; k++) {
            const double centre = (boxes_[i].lo[k] + boxes_[i].hi[k]) / 2;
            // A box without a finite centre goes to the grid's corner: the
            // order only makes the tree good, never its answers right.
            const double t = (centre - lo[k]) / (hi[k] - lo[k]);
            const uint64_t place = t > 0 ? uint64_t(std::min(t, 1.0) * steps) : 0;
            code |= spread_bits(place) << k;
        }
        codes[i] = {code, i};
    }
    // The items ascend: equal codes stay in item order.
    radix_sort_by_key(codes);
    order_.resize(count);
    codes_.resize(count);
    for (int i = 0; i < count; i++) {
        order_[i] = codes[i].second;
        codes_[i] = codes[i].first;
    }
    // The boxes in the leaves' order, so that a leaf's are read in a row.
    std::vector<Box> in_order(count);
    for (int i = 0; i < count; i++)
        in_order[i] = boxes_[order_[i]];
    boxes_ = std::move(in_order);
    nodes_.reserve(2 * count);
    build(0, count);
    codes_.clear();
    codes_.shrink_to_fit();
}

int BoxTree::build(int first, int count)
{
    const int index = (int)nodes_.size();
    nodes_.push_back({});
    if (count <= kLeafSize) {
        Box box = boxes_[first];
        for (int i = first + 1; i < first + count; i++)
            box = merged(box, boxes_[i]);
        nodes_[index] = {box, first, count, -1, -1};
        return index;
    }
    // Split where the highest bit in which the range's codes differ turns
    // to 1: the halves are the two halves of a cell of the grid, so their
    // boxes seldom overlap. Equal codes are halved by count.
    const int last = first + count - 1;
    int half = count / 2;
    const uint64_t differ = codes_[first] ^ codes_[last];
    if (differ) {
        const uint64_t bit = uint64_t(1) << (63 - __builtin_clzll(differ));
        half = int(std::partition_point(codes_.begin() + first, codes_.begin() + last + 1,
                                        [bit](uint64_t code) { return !(code & bit); }) -
                   (codes_.begin() + first));
    }
    const int left = build(first, half);
    const int right = build(first + half, count - half);
    nodes_[index] = {merged(nodes_[left].box, nodes_[right].box), first, 0, left, right};
    return index;
}

template <class Meets> void BoxTree::collect(Meets meets, std::vector<int> &out) const
{
    collect(meets, meets, out);
}

template <class MayMeet, class Meets>
void BoxTree::collect(MayMeet may_meet, Meets meets, std::vector<int> &out) const
{
    out.clear();
    if (nodes_.empty())
        return;
    int stack[128];
    int depth = 0;
    stack[depth++] = 0;
    while (depth > 0) {
        const Node &node = nodes_[stack[--depth]];
        if (!may_meet(node.box))
            continue;
        if (node.count > 0) {
            for (int i = node.first; i < node.first + node.count; i++)
                if (meets(boxes_[i]))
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
    const LineProbe probe(point, direction);
    collect([&](const Box &box) { return probe.may_meet(box); },
            [&](const Box &box) { return line_meets_box(box, point, direction); }, out);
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
