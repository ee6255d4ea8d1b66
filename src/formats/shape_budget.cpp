// shape_budget.cpp: what the shapes one file's entries generate may make.
#include "formats/shape_budget.h"

#include "model/count_bounds.h"
#include "model/load_notes.h"
#include "model/prefs_values.h"

#include <algorithm>
#include <cmath>

int ShapeBudget::next_points(double turns)
{
    const int wanted = prefs.dxf_circle_points;
    const double most = double(made_bounds().vertices);
    const double left = most - vertices_;
    int points = wanted;
    if (wanted * turns + 1 > left) {
        const double fit = std::floor((left - 1) / turns);
        points = (int)std::min<double>(wanted, std::max<double>(kFewestCirclePoints, fit));
        if (points < wanted)
            load_default_note("DXF import: dxf_circle_points %d lowered to %d for a circle or "
                              "arc: the file's circles, arcs and texts would make more than "
                              "%lld vertices\n",
                              wanted, points, (long long)most);
    }
    vertices_ += std::ceil(points * turns) + 1;
    // A circle or an arc is one line surface.
    surfaces_ += 1;
    return points;
}

bool ShapeBudget::take(double surfaces, double vertices)
{
    const MadeBounds most = made_bounds();
    if (surfaces_ + surfaces > double(most.surfaces) || vertices_ + vertices > double(most.vertices))
        return false;
    surfaces_ += surfaces;
    vertices_ += vertices;
    return true;
}
