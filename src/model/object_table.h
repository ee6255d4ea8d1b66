// object_table.h: the objects of the scene tree, found by address in constant time.
//
// Handles that scripts and plug-ins send are checked against the scene
// (object_exists) before use; walking the tree for each check made a script
// that visits every object quadratic. The table holds every object below
// the world. The tree's links and unlinks keep it (hierarchy.cpp), the
// object's destructor drops its address; when the world global is set to
// another tree, the next check rebuilds it by one walk from the new world.
#pragma once

class VorlObject;

// After child was linked under parent: when parent is in the scene, child
// and everything below it join the table (a walk of child's subtree).
void object_table_linked(const VorlObject *parent, VorlObject *child);
// After child left parent (its own children still below it): when parent
// is in the scene, child and everything below it leave the table.
void object_table_unlinked(const VorlObject *parent, VorlObject *child);
// From the object's destructor: the address names nothing from now on.
void object_table_forget(const VorlObject *object);
// Results: 1 when object is the world or lies below it, else 0. The
// pointer is only compared, never read.
int object_table_holds(const VorlObject *object);
