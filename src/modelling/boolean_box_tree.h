// boolean_box_tree.h: a bounding volume hierarchy over the boxes of a
// solid's faces, so that the faces near a box or a line are found without a
// walk over all of them.
#pragma once

#include "modelling/boolean_solid.h"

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
    std::vector<Box> boxes_;
    std::vector<int> order_;
    std::vector<Node> nodes_;

    // While building: an item's box centre, kept beside it for the sorts.
    struct Centre {
        double at[3];
        int item;
    };
    int build(std::vector<Centre> &centres, int first, int count);
    template <class Meets> void collect(Meets meets, std::vector<int> &out) const;
};

// The bound grown by margin on every side.
BoxTree::Box grown_box(const BBound &bound, double margin);

// The boxes of the solid's faces, grown so that whatever a face's ray test
// may count as a hit of the face lies inside its box: the test projects the
// face along the first axis on which its normal is not nearly zero, so a
// face almost parallel to that axis accepts points far along it.
BoxTree ray_tree(const BObject *solid);
