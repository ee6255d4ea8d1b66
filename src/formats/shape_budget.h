// shape_budget.h: what the shapes a file's entries generate make together,
// bounded by the memory there is for one step.
#pragma once

#include <string>

// A DXF circle or arc takes dxf_circle_points, a DXF text the glyphs of the
// font model once per character, a VRML sphere or cylinder the segment
// preferences: a file of many of them multiplies a setting or a glyph by a
// count of its own (640 circles of 65535 points asked for more memory than
// there was). A reader keeps one budget per file for all of them: the
// memory there was for a step when the file's reading began, and the
// ceiling on counts one step makes.
class ShapeBudget
{
  public:
    ShapeBudget();

    // The points per turn of the next DXF circle or arc, of turns turns (1
    // for a circle): dxf_circle_points, until the file's shapes would make
    // more than fits; then what is left, and at last kFewestCirclePoints,
    // each lowering told in the load's notes with the count the circle
    // gets. Counts the points made (and an arc's closing one) as spent.
    int next_points(double turns);

    // Whether a shape of the given surfaces and vertices still fits in
    // what the file's shapes may make; when it does, it is spent.
    bool take(double surfaces, double vertices);

    // Points a circle still gets once the budget is spent: enough to show
    // a round shape, few enough that the file's own size bounds what its
    // circles make.
    static constexpr int kFewestCirclePoints = 8;

    // Why a shape take refused did not fit: "more than N surfaces or M
    // vertices" (the ceiling) or "more than fits in the X of memory there
    // is for them".
    std::string full_reason() const;

  private:
    // The points that still fit in the memory the budget started with.
    double vertices_left_in_memory() const;

    double surfaces_ = 0;
    double vertices_ = 0;
    double room_;
    char room_text_[32];
    bool refused_by_memory_ = false;
};
