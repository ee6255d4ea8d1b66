// plain_groups.h: the groups that stand for their children in object mode.
#pragma once

class VorlObject;

// Whether object is a group that holds no surfaces and no vertices of its
// own. In object mode such a group stands for the objects below it; a group
// that holds geometry (a VRML Separator that holds its shapes) is
// selected, picked and deleted as itself, as a polygon object is, or its
// geometry could never be.
bool object_is_plain_group(const VorlObject *object);

// Whether object is a group that holds surfaces or vertices of its own.
bool object_is_group_with_geometry(const VorlObject *object);
