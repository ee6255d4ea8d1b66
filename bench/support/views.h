// views.h: the four views of the minimal scripts on screen, for the benchmarks that draw.
#pragma once

// Tk, Togl and four 400 x 300 views (ids 0 front, 1 top, 2 right, 3
// perspective) in a 2 x 2 grid, with the vorl command, made once per
// process. Needs an X server (Xvfb will do). Results: false without a
// display, Tk or Togl.
bool start_views();
