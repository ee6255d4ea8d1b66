// grid.cpp: the grids, origin axes and corner axis guide of the orthographic views.
#include "view/view.h"
#include "model/prefs_values.h"
#include "shell/transform.h"

namespace {

// Grid steps below this many pixels are skipped rather than thinned, so a
// zoomed-out view never draws thousands of lines.
constexpr float kMinGridStep = 5.0f;

constexpr int kColourGrid = 7;
constexpr int kColourAxis = 8;
constexpr int kColourFirstAxis = 11; // 11 x, 12 y, 13 z

// The corner guide of one view: two 22-pixel lines from a common corner,
// one per visible axis, and the three axis letters. y offsets count up from
// the bottom edge (pixel y = height - offset).
struct GuideLine {
    int axis, x1, y1, x2, y2;
};
struct GuideLetter {
    int axis, x, y;
};
struct Guide {
    GuideLine lines[2];
    GuideLetter letters[3];
};

const Guide kGuides[6] = {
    // 0 front
    {{{0, 12, 12, 34, 12}, {1, 12, 12, 12, 34}}, {{0, 34, 7}, {1, 7, 35}, {2, 7, 7}}},
    // 1 left
    {{{2, 12, 12, 34, 12}, {1, 12, 12, 12, 34}}, {{2, 34, 7}, {1, 7, 35}, {0, 7, 7}}},
    // 2 top
    {{{0, 12, 34, 34, 34}, {2, 12, 34, 12, 12}}, {{0, 34, 29}, {2, 7, 6}, {1, 7, 29}}},
    // 3 back
    {{{0, 34, 12, 12, 12}, {1, 34, 12, 34, 34}}, {{0, 7, 7}, {1, 29, 35}, {2, 29, 7}}},
    // 4 right
    {{{2, 34, 12, 12, 12}, {1, 34, 12, 34, 34}}, {{2, 7, 7}, {1, 29, 35}, {0, 29, 7}}},
    // 5 bottom
    {{{0, 12, 12, 34, 12}, {2, 12, 12, 12, 34}}, {{0, 34, 7}, {2, 7, 35}, {1, 7, 7}}},
};

const char *const kAxisLetters[3] = {"X", "Y", "Z"};

} // namespace

// Lines every spacing model units across the whole viewport, lying on
// multiples of the spacing whatever the pan. width 0 draws plain lines,
// otherwise lines of that width. Results: 1 when drawn.
int VorlViewWin::draw_grid_lines(double spacing, int width)
{
    if (!prefs.show_drawgrid)
        return 0;
    const float step = float(scale * spacing);
    if (!(step >= kMinGridStep))
        return 0;

    point3_t corner;
    xy2point(0, 0, &corner);
    snap_to_grid_float(&corner, spacing, spacing, spacing);
    int x0 = 0, y0 = 0;
    point2xy(&corner, &x0, &y0);
    int w = 0, h = 0;
    opengl_get_viewport_size(&w, &h);

    set_col(kColourGrid);
    for (float f = 0; f < w; f += step) {
        const int x = x0 + int(f);
        if (width > 0)
            draw_line_width(x, 0, x, h, width);
        else
            draw_line(x, 0, x, h);
    }
    for (float f = 0; f < h; f += step) {
        const int y = y0 + int(f);
        if (width > 0)
            draw_line_width(0, y, w, y, width);
        else
            draw_line(0, y, w, y);
    }
    return 1;
}

int VorlViewWin::draw_orth_snapgrid()
{
    return draw_grid_lines(prefs.grid, 0);
}

int VorlViewWin::draw_orth_grid()
{
    const int fine = draw_orth_snapgrid();
    if (!draw_grid_lines(prefs.drawgrid, fine ? 2 : 1))
        return 0;

    int w = 0, h = 0;
    opengl_get_viewport_size(&w, &h);
    const point3_t zero = {0, 0, 0};
    int ax = 0, ay = 0;
    point2xy(&zero, &ax, &ay);
    set_col(kColourAxis);
    draw_line_width(0, ay, w, ay, 2);
    draw_line_width(ax, 0, ax, h, 2);
    return 1;
}

void VorlViewWin::draw_axis_guide()
{
    if (!prefs.show_orth_axis || projection < 0 || projection > 5)
        return;
    int w = 0, h = 0;
    opengl_get_viewport_size(&w, &h);
    const Guide &guide = kGuides[projection];
    for (const GuideLine &line : guide.lines) {
        set_col(kColourFirstAxis + line.axis);
        draw_line_width(line.x1, h - line.y1, line.x2, h - line.y2, 2);
    }
    for (const GuideLetter &letter : guide.letters) {
        set_col(kColourFirstAxis + letter.axis);
        draw_text(letter.x, h - letter.y, kAxisLetters[letter.axis]);
    }
}
