// dxf_circle_budget.cpp: the lowering of dxf_circle_points within one file.
#include "formats/dxf_circle_budget.h"

#include "model/count_bounds.h"
#include "model/load_notes.h"
#include "model/prefs_values.h"

#include <algorithm>
#include <cmath>

int DxfCircleBudget::next_points(double turns)
{
    const int wanted = prefs.dxf_circle_points;
    const double most = double(made_bounds().vertices);
    const double left = most - spent_;
    int points = wanted;
    // The +1 is the closing point. With most 1000, spent 960, wanted 64 and turns 1: 65 > 40, fit
    // = floor(39 / 1) = 39, so points = 39, and spent becomes 1000.
    if (wanted * turns + 1 > left) {
        const double fit = std::floor((left - 1) / turns);
        points = (int)std::min<double>(wanted, std::max<double>(kFewestCirclePoints, fit));
        if (points < wanted)
            load_default_note("DXF import: dxf_circle_points %d lowered to %d for a circle or "
                              "arc: the file's circles and arcs would make more than %lld "
                              "vertices\n",
                              wanted, points, (long long)most);
    }
    // Spent is charged even when points were raised to kFewestCirclePoints, so it can pass most.
    // After that, fit is negative and each later call gets 8 points.
    spent_ += std::ceil(points * turns) + 1;
    return points;
}
