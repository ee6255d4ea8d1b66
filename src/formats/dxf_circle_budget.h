// dxf_circle_budget.h: the points a DXF file's circles and arcs are made
// with, bounded by what they make together.
#pragma once

// dxf_circle_points sizes every circle and arc of a file, so that a file of
// many circles and a large setting multiply: 640 circles of 65535 points
// asked for more memory than there was. A reader keeps one budget per file.
class DxfCircleBudget
{
  public:
    // The points per turn of the next circle or arc, of turns turns (1 for
    // a circle): the preference, until the file's circles and arcs would
    // make more vertices than one step makes; then what is left, and at
    // last kFewestCirclePoints, the lowering told in the load's notes.
    // Counts the points made (and an arc's closing one) as spent.
    int next_points(double turns);

    // Points a circle still gets once the budget is spent: enough to show
    // a round shape, few enough that the file's own size bounds what its
    // circles make.
    static constexpr int kFewestCirclePoints = 8;

  private:
    double spent_ = 0;
};
