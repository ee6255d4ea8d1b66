// mouse.cpp: the pointer in a view.
#include "view/drag.h"
#include "view/view.h"

DragInfo draginfo;
int lastmode = 0;
int mousedown = 0;

int event_mouse_is_pressed()
{
    return mousedown != 0;
}

// LATER(interaction): the edit and select modes' handling of presses, drags
// and releases (selection clicks and rubber bands, moves, resizes, rotations,
// drawing, walking) lands with the edit modes.
void VorlViewWin::handle_mouse_down(int x, int y, int button, int state, int time) {}

void VorlViewWin::handle_mouse_move(int x, int y, int time) {}

void VorlViewWin::handle_mouse_up(int x, int y, int button, int time) {}
