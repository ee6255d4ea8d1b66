// draw_objects.cpp: new objects drawn with the mouse.
#include "view/drag.h"
#include "view/view.h"

VorlObject *created_object = nullptr;

// LATER(drawing): click-drawn polygons and lines, drag-drawn shapes, lights.
void draw_object_press(VorlViewWin *view) {}

void draw_object_motion(VorlViewWin *view, point3_t p) {}

void draw_object_release(VorlViewWin *view, int button, point3_t p) {}

void cancel_draw_object() {}
