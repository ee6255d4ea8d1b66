// shape_budget.cpp: what the shapes one file's entries generate may make.
#include "formats/shape_budget.h"

#include "model/count_bounds.h"
#include "model/load_notes.h"
#include "model/memory_room.h"
#include "model/prefs_values.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

namespace
{

// A point of an outline is a vertex and a corner of its one surface, each
// about a vertex record's size.
double bytes_per_point()
{
    return 2 * bytes_to_make(0, 1);
}

} // namespace

// room_ is read once, when the budget is made, so every later check compares against the memory
// there was at the start of the file's reading, not the memory left now.
ShapeBudget::ShapeBudget() : room_(memory_for_steps())
{
    // The figure is formatted once so that the lowering notes and full_reason quote the same text.
    snprintf(room_text_, sizeof room_text_, "%s", bytes_text(room_).text);
}

double ShapeBudget::vertices_left_in_memory() const
{
    // The bytes of the surfaces spent come off the room, the rest is divided into points, and the
    // vertices spent come off that; once spending passes the room, the result goes negative.
    return (room_ - bytes_to_make(surfaces_, 0)) / bytes_per_point() - vertices_;
}

int ShapeBudget::next_points(double turns)
{
    const int wanted = prefs.dxf_circle_points;
    const double most = double(made_bounds().vertices);
    const double in_memory = vertices_left_in_memory();
    // The tighter of the two limits wins, and it decides which reason the note gives.
    const bool by_memory = in_memory < most - vertices_;
    const double left = by_memory ? in_memory : most - vertices_;
    int points = wanted;
    // A shape of turns turns needs points*turns points plus a closing one: with wanted 64, turns
    // 0.5 and left 20, 33 > 20, so fit = floor(19 / 0.5) = 38, and 38 * 0.5 + 1 = 20 fits.
    if (wanted * turns + 1 > left) {
        const double fit = std::floor((left - 1) / turns);
        // The result is never above wanted and never below kFewestCirclePoints, even when fit is
        // smaller or negative.
        points = (int)std::min<double>(wanted, std::max<double>(kFewestCirclePoints, fit));
        if (points < wanted) {
            char note[256];
            const std::string reason = by_memory ? std::string("than fits in the ") + room_text_ +
                                                       " of memory there is for them"
                                                 : std::to_string((long long)most) + " vertices";
            snprintf(note, sizeof note,
                     "DXF import: dxf_circle_points %d lowered to %d for a circle or arc: the "
                     "file's circles, arcs and texts would make more %s",
                     wanted, points, reason.c_str());
            // One kind per count, so that each count is told as it is given.
            load_note_counted(false, "dxf circle points lowered to " + std::to_string(points), note,
                              0);
        }
    }
    // The points are counted even when the floor gave more than was left, so vertices_ can pass
    // both limits.
    vertices_ += std::ceil(points * turns) + 1;
    // A circle or an arc is one line surface.
    surfaces_ += 1;
    return points;
}

bool ShapeBudget::take(double surfaces, double vertices)
{
    const MadeBounds most = made_bounds();
    // Reset on each call, so full_reason explains the latest refusal.
    refused_by_memory_ = false;
    if (surfaces_ + surfaces > double(most.surfaces) || vertices_ + vertices > double(most.vertices))
        return false;
    // The shape's surfaces, as bytes turned into points, join its vertices against what is left.
    if (bytes_to_make(surfaces, 0) / bytes_per_point() + vertices > vertices_left_in_memory()) {
        refused_by_memory_ = true;
        return false;
    }
    surfaces_ += surfaces;
    vertices_ += vertices;
    return true;
}

std::string ShapeBudget::full_reason() const
{
    if (refused_by_memory_)
        return std::string("more than fits in the ") + room_text_ + " of memory there is for them";
    const MadeBounds most = made_bounds();
    return "more than " + std::to_string(most.surfaces) + " surfaces or " +
           std::to_string(most.vertices) + " vertices";
}
