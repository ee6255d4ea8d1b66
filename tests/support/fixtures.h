// fixtures.h: small scenes built in code for the tests (C++ tests and the Tcl test shell).
#pragma once

#include "model/object_class.h"

#include <vector>

namespace fixture {

// A fresh scene: the classes registered, a new empty world (the old one and
// every undo and redo record destroyed), nothing selected, group select
// mode, no lights. Preferences are left as they are.
void reset_scene();

// Builders: each returns a new object that is not in the scene yet, with
// its normals computed and loc (0, 0, 0).

// A cube of six outward-facing quads over eight shared vertices, from
// corner to corner + size. Vertices in this order (unit cube):
//   0 (0,0,0)  1 (1,0,0)  2 (1,1,0)  3 (0,1,0)
//   4 (0,0,1)  5 (1,0,1)  6 (1,1,1)  7 (0,1,1)
// Surfaces: bottom 0 3 2 1, top 4 5 6 7, front 0 1 5 4, back 2 3 7 6,
// left 0 4 7 3, right 1 2 6 5.
VorlObject *cube(const char *name, point3_t corner = {0, 0, 0}, float size = 1.0f);
// A grid of columns x rows quads in the XY plane facing +z, from corner, each
// cell size wide, over (columns + 1) x (rows + 1) shared vertices numbered
// row by row from the corner:
//
//   20--21--22--23--24
//    |   |   |   |   |
//   ...
//    0---1---2---3---4      quad (c, r) = v(c,r) v(c+1,r) v(c+1,r+1) v(c,r+1)
VorlObject *grid(const char *name, int columns = 4, int rows = 4, point3_t corner = {0, 0, 0},
                 float size = 1.0f);
// One triangle (origin, origin + x, origin + y).
VorlObject *triangle(const char *name, point3_t origin = {0, 0, 0});
// An object of the points, in order, and polygons of their indices; the
// polygons are added in order, each prepended as the program does.
VorlObject *mesh(const char *name, const std::vector<point3_t> &points,
                 const std::vector<std::vector<int>> &polygons);
// An open hemisphere of radius 1 about the origin, its pole at (0, 0, 1):
// a fan of segments triangles around the pole and rings - 1 bands of
// segments quads down to the rim at z = 0, over shared vertices, facing out.
VorlObject *hemisphere(const char *name, int segments, int rings);
VorlObject *group(const char *name);
VorlObject *light(const char *name, point3_t at = {0, 0, 0});

// Appends child to parent's children. Results: child.
VorlObject *add(VorlObject *parent, VorlObject *child);
// Appends the object to the world's children. Results: the object.
VorlObject *add_to_world(VorlObject *object);
// The first object of that name in the scene (depth first), or NULL.
VorlObject *find(const char *name);
// The object and all its descendants hidden / locked, as the program does.
void hide(VorlObject *object);
void lock(VorlObject *object);

// Named scenes, added to the world (whatever is there stays):
//   "cube"       cube "cube"
//   "two_cubes"  cubes "cube1" at the origin and "cube2" at (3, 0, 0)
//   "grid"       4 x 4 grid "grid"
//   "groups"     group "outer" > group "middle" > group "inner" > cube
//                "leaf" (three groups deep)
//   "chain"      triangles "link0" > "link1" > ... > "link29" (each the only
//                child of the one before), link i at (i, 0, 0)
//   "parent"     cube "body" with the child cubes "arm" at (2, 0, 0) and
//                "leg" at (0, -2, 0)
//   "light"      light "lamp" at (1, 2, 3)
//   "all"        every scene above, in this order
//   "far"        group "remote" (loc (5e8, 3, -2)) > cubes "speck" (size 1e-3 at
//                (0.1, 0.2, 0.3)) and "giant" (size 7 at (1e9, -1e9, 3e8)); triangle
//                "sliver" over (1e9, 1, 0.1), (1, 1e9, 0.3), (0.7, 0.2, -1e9)
//                (not part of "all")
//   "uv_sheet"   "sheet": the unit quads (0,0)-(1,1) and (1,0)-(2,1) at z 0;
//                their corners, from the
//                lower left counter-clockwise, have u, v (0.5, 0.1) (0.7, 0.1)
//                (0.7, 0.3) (0.5, 0.3) on the right quad and (0.2, 0.5)
//                (0.4, 0.5) (0.4, 0.9) (0.2, 0.9) on the left (not part of
//                "all")
// Results: the first object added to the world; NULL for an unknown name.
VorlObject *build_scene(const char *name);

// Registers, once per suffix, a texture loader for files of that suffix
// that reads nothing and makes a 1 x 1 black image: textures without image
// files.
void register_blank_texture_loader(const char *suffix);

// Places the object in the world at rotation R (3 x 3) and origin t, as the
// program keeps them, moving its vertices (given in its own frame) along.
void place(VorlObject *object, const float *R, point3_t t);
// The entities alive now (objects, palette materials, ...).
int live_entity_count();

} // namespace fixture
