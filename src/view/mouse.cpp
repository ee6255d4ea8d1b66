// mouse.cpp: the pointer in a view.
#include "view/view.h"

// LATER(interaction): the edit and select modes' handling of presses, drags
// and releases (selection clicks and rubber bands, moves, resizes, rotations,
// drawing, walking) lands with the edit modes.
void VorlViewWin::handle_mouse_down(int x, int y, int button, int state, int time) {}

void VorlViewWin::handle_mouse_move(int x, int y, int time) {}

void VorlViewWin::handle_mouse_up(int x, int y, int button, int time) {}
