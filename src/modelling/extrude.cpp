// extrude.cpp: extrusion.
#include "modelling/modelling.h"

// LATER(extrusion): the swept walls and caps.
int extrude_selected(point3_t *start, point3_t *end, int sections)
{
    return 0;
}
