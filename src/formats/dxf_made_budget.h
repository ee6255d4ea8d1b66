// dxf_made_budget.h: what a DXF file's circles, arcs and texts make
// together, bounded by what one step makes.
#pragma once

// A circle or an arc takes dxf_circle_points, a text the glyphs of the
// font model once per character: a file of many of them multiplies a
// setting or a glyph by a count of its own (640 circles of 65535 points
// asked for more memory than there was). A reader keeps one budget per
// file for all of them.
class DxfMadeBudget
{
  public:
    // The points per turn of the next circle or arc, of turns turns (1 for
    // a circle): the preference, until the file's shapes would make more
    // vertices than one step makes; then what is left, and at last
    // kFewestCirclePoints, the lowering told in the load's notes. Counts
    // the points made (and an arc's closing one) as spent.
    int next_points(double turns);

    // Whether a shape of the given surfaces and vertices still fits in
    // what the file's shapes may make; when it does, it is spent.
    bool take(double surfaces, double vertices);

    // Points a circle still gets once the budget is spent: enough to show
    // a round shape, few enough that the file's own size bounds what its
    // circles make.
    static constexpr int kFewestCirclePoints = 8;

  private:
    double surfaces_ = 0;
    double vertices_ = 0;
};
