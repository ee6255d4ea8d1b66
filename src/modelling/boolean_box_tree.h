// boolean_box_tree.h: a bounding volume hierarchy over the boxes of a
// solid's faces, so that the faces near a box or a line are found without a
// walk over all of them. It is built as a linear BVH (Lauterbach et al.,
// "Fast BVH Construction on GPUs", 2009): the items sorted along the Morton
// curve of their box centres, then split where the codes' highest
// differing bit turns.
#pragma once

#include "modelling/boolean_solid.h"

#include <cstdint>
#include <vector>

class BoxTree
{
  public:
    struct Box {
        double lo[3], hi[3];
    };

    // Item i is boxes[i].
    explicit BoxTree(std::vector<Box> boxes);

    // The items whose box meets query (edges included), ascending.
    void overlapping(const Box &query, std::vector<int> &out) const;
    // The items whose box the whole line point + t direction meets,
    // ascending.
    void along_line(const Point3d_t &point, const Point3d_t &direction,
                    std::vector<int> &out) const;

  private:
    struct Node {
        Box box;
        int first, count; // a leaf's items: order_[first .. first + count)
        int left, right;  // an inner node's children
    };
    std::vector<Box> boxes_; // item order_[i]'s box is boxes_[i]
    std::vector<int> order_;
    std::vector<Node> nodes_;

    // While building: the Morton code of each item of order_.
    std::vector<uint64_t> codes_;
    // The node over order_[first .. first + count), split down to leaves.
    int build(int first, int count);
    template <class Meets> void collect(Meets meets, std::vector<int> &out) const;
    // The same with may_meet, true wherever meets is for a box or any box
    // inside it, pruning the nodes.
    template <class MayMeet, class Meets>
    void collect(MayMeet may_meet, Meets meets, std::vector<int> &out) const;
};

// Whether the whole line point + t direction meets the box (its edges
// included): the test along_line keeps an item by.
bool line_meets_box(const BoxTree::Box &box, const Point3d_t &point, const Point3d_t &direction);

// The bound grown by margin on every side.
BoxTree::Box grown_box(const BBound &bound, double margin);

// The boxes of the solid's faces, grown so that whatever a face's ray test
// may count as a hit of the face lies inside its box: the test projects the
// face along the first axis on which its normal is not nearly zero, so a
// face almost parallel to that axis accepts points far along it.
BoxTree ray_tree(const BObject *solid);
