// One textured object of surfaces of every kind the drawing tells apart.
#include "support/surface_kinds.h"
#include "model/object.h"
#include "model/object_class.h"
#include "model/vertex.h"

#include <cmath>

namespace fixture {

// Built once on the first call and kept until the program ends; textured_surfaces walks it in this
// order, adding one surface per entry.
const std::vector<SurfaceKind> &surface_kinds()
{
    // Corner counts stay within 1..7 because textured_surfaces takes corner i from a ring of seven
    // vertices.
    static const std::vector<SurfaceKind> kinds = {
        {"open line", SURFACE_LINE, 3, false},
        {"closed line", SURFACE_CLOSEDLINE, 3, false},
        {"one corner", SURFACE_POLYGON, 1, false},
        {"two corners", SURFACE_POLYGON, 2, false},
        {"one-sided triangle", SURFACE_POLYGON, 3, false},
        {"one-sided quad", SURFACE_POLYGON, 4, false},
        {"one-sided heptagon", SURFACE_POLYGON, 7, false},
        {"two-sided triangle", SURFACE_POLYGON, 3, true},
        {"two-sided quad", SURFACE_POLYGON, 4, true},
        {"two-sided heptagon", SURFACE_POLYGON, 7, true},
    };
    return kinds;
}

float u_at(point3_t p)
{
    // Maps x from -1..1 onto 0..1; for example, the ring vertex at turn 0, (1, 0), gets u = 1.
    return (p.x + 1) / 2;
}

float v_at(point3_t p)
{
    // The same for y; the vertex at (1, 0) gets v = 0.5.
    return (p.y + 1) / 2;
}

VorlObject *textured_surfaces(const std::vector<SurfaceKind> &kinds)
{
    VorlObject *object = vorl_new_object();
    vorl_object_set_name(object, "textured kinds");
    std::vector<Vertex *> ring;
    // Seven points at turns of 2π/7 from (1, 0). Every surface reuses the first few of these, so
    // the surfaces share vertices.
    for (int i = 0; i < 7; i++) {
        const double turn = 2 * M_PI * i / 7;
        point3_t p = {float(std::cos(turn)), float(std::sin(turn)), 0};
        ring.push_back(object_add_new_vertex(object, &p));
    }
    for (const SurfaceKind &kind : kinds) {
        Surface *surface = new_surface();
        for (int i = 0; i < kind.corners; i++) {
            const point3_t p = ring[(size_t)i]->position;
            surface_add_vertex(surface, ring[(size_t)i], u_at(p), v_at(p));
        }
        surface_set_type(surface, kind.type);
        surface_set_twosided(surface, kind.twosided);
        object_add_surface(object, surface);
    }
    // Normals are forced only after every surface is added, so each surface's normal comes from
    // its final corners.
    object_calc_normals_force(object);
    object->has_texture = 1;
    object->texture_index = 0;
    return object;
}

} // namespace fixture
