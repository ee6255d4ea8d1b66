// primitive_icosahedron.cpp: the icosahedron, built from its table of corners and triangles.
#include "model/primitives.h"

#include "model/normals.h"
#include "model/object.h"
#include "model/object_class.h"
#include "model/primitive_surfaces.h"
#include "model/texture_mapping.h"
#include "model/vertex.h"

using namespace primitive_surfaces;

namespace
{

constexpr float kIcoX = 0.525731086730957f;
constexpr float kIcoZ = 0.8506507873535156f;

const point3_t kIcoVertices[12] = {
    {-kIcoX, 0, kIcoZ}, {kIcoX, 0, kIcoZ},  {-kIcoX, 0, -kIcoZ}, {kIcoX, 0, -kIcoZ},
    {0, kIcoZ, kIcoX},  {0, kIcoZ, -kIcoX}, {0, -kIcoZ, kIcoX},  {0, -kIcoZ, -kIcoX},
    {kIcoZ, kIcoX, 0},  {-kIcoZ, kIcoX, 0}, {kIcoZ, -kIcoX, 0},  {-kIcoZ, -kIcoX, 0},
};

// The classic table lists its triangles clockwise seen from outside; they
// are built with the last two corners swapped so that the normals face out.
const int kIcoTriangles[20][3] = {
    {0, 4, 1}, {0, 9, 4},  {9, 5, 4},  {4, 5, 8},  {4, 8, 1},  {8, 10, 1}, {8, 3, 10},
    {5, 3, 8}, {5, 2, 3},  {2, 7, 3},  {7, 10, 3}, {7, 6, 10}, {7, 11, 6}, {11, 0, 6},
    {0, 1, 6}, {6, 1, 10}, {9, 0, 11}, {9, 11, 2}, {9, 2, 5},  {7, 2, 11},
};

} // namespace

VorlObject *create_ico()
{
    VorlObject *object = vorl_new_object();
    if (!object)
        return nullptr;
    Vertex *v[12];
    for (int i = 0; i < 12; i++) {
        point3_t p = kIcoVertices[i];
        v[i] = object_add_new_vertex(object, &p);
    }
    for (const auto &t : kIcoTriangles)
        object_add_surface(object,
                           make_surface({{v[t[0]], 0, 0}, {v[t[2]], 0, 0}, {v[t[1]], 0, 0}}));
    calc_texture_coors(object, 0);
    object_calc_normals_force(object);
    return object;
}
