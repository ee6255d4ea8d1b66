// surface_rings.cpp: the shape of a surface and the run of the surface-replacing commands.
#include "modelling/surface_rings.h"
#include "model/count_bounds.h"
#include "model/list.h"
#include "model/object_class.h"
#include "model/surface.h"
#include "model/vector_area.h"
#include "model/vertex.h"
#include "modelling/modify_geometry.h"
#include "shell/selection.h"

#include <cmath>

namespace
{

point3_t minus(const point3_t &a, const point3_t &b)
{
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}

point3_t cross(const point3_t &a, const point3_t &b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

} // namespace

// The normal is the vector area divided by its length. The test !(length > 0) also turns down a
// NaN length. On that path the normal stays zero, but corners and points are already filled.
bool surface_shape(Surface *surface, SurfaceShape *shape)
{
    shape->corners.clear();
    shape->points.clear();
    for (listitem *link = surface->corners; link; link = link->next) {
        auto *corner = static_cast<svertex_t *>(link->data);
        shape->corners.push_back(corner);
        shape->points.push_back(corner->vertex->position);
    }
    const VectorArea area = surface_vector_area(surface);
    const double length = area.length();
    shape->normal = {0, 0, 0};
    if (!(length > 0))
        return false;
    shape->normal = {float(area.x / length), float(area.y / length), float(area.z / length)};
    return true;
}

// Neighbours wrap around: with n = 4 and k = 0 the previous corner is index 3. Take a unit square
// (0,0),(1,0),(1,1),(0,1) with normal +z: corner 0 gives to_next (1,0,0), to_prev (0,1,0), cross
// (0,0,1) and turn 1. A point midway along a straight side gives 0. The shape must hold at least
// one point, and k must be below n.
float corner_turn(const SurfaceShape &shape, size_t k, point3_t *to_next, point3_t *to_prev)
{
    const size_t n = shape.points.size();
    const point3_t &at = shape.points[k];
    *to_next = minus(shape.points[(k + 1) % n], at);
    *to_prev = minus(shape.points[(k + n - 1) % n], at);
    normalize_point(to_next);
    normalize_point(to_prev);
    const point3_t c = cross(*to_next, *to_prev);
    return c.x * shape.normal.x + c.y * shape.normal.y + c.z * shape.normal.z;
}

// Returns null when new_surface fails, since properties are copied only into a surface that
// exists.
Surface *surface_like(Surface *source)
{
    SurfaceMade surface(new_surface());
    if (surface.get())
        surface_copy_properties(source, surface.get());
    return surface.release();
}

SurfaceEditRun::SurfaceEditRun(UndoableModifyGeometry &record, listitem *surfaces)
    : record_(record), surfaces_(surfaces)
{
}

SurfaceEditRun::~SurfaceEditRun()
{
    list_free(&surfaces_);
}

// Counts are summed in double so that large selections cannot overflow. For example, three
// 4-corner surfaces with surfaces {1, 2} give 1*12 + 2*3 = 18.
bool SurfaceEditRun::fits(const char *what, PerSurface surfaces, PerSurface vertices) const
{
    double corners = 0, count = 0;
    for (listitem *link = surfaces_; link; link = link->next) {
        corners += static_cast<Surface *>(link->data)->corner_count;
        count++;
    }
    return made_from_selection_fits(what, surfaces.per_corner * corners + surfaces.each * count,
                                    vertices.per_corner * corners + vertices.each * count);
}

void SurfaceEditRun::vertex_made(VorlObject *object, Vertex *vertex)
{
    object->geometry_changed = 1;
    // The tail is kept so that each append lands at the end of the record's list, in the order the
    // items are made, without walking the list. A failed append leaves the tail as it was.
    if (listitem *link = list_add_item_fast(&record_.added_vertices, vertex_tail_, vertex))
        vertex_tail_ = link;
}

void SurfaceEditRun::surface_made(VorlObject *object, Surface *surface)
{
    surface->needs_recalc = 1;
    object->geometry_changed = 1;
    if (listitem *link = list_add_item_fast(&record_.added_surfaces, surface_tail_, surface))
        surface_tail_ = link;
}

// Unlinked all together in finish: one at a time would walk an object's
// list for each.
void SurfaceEditRun::surface_replaced(VorlObject *, Surface *surface)
{
    if (listitem *link = list_add_item_fast(&record_.removed_surfaces, removed_tail_, surface))
        removed_tail_ = link;
}

bool SurfaceEditRun::cancelled(const char *message)
{
    if (!record_.user_break())
        return false;
    // The replaced surfaces are still in their objects: out first, so that
    // undo puts each back once. What undo takes out is then nobody's.
    record_.unlink_removed_surfaces();
    record_.undo();
    // After undo the added surfaces and vertices are out of their objects, so they are freed here.
    // removed_surfaces loses only its links.
    vorl_surfacelist_free(&record_.added_surfaces);
    vorl_vertexlist_free(&record_.added_vertices);
    list_free(&record_.removed_surfaces);
    set_progress_bar(0);
    display_message("%s", message);
    record_.abort();
    return true;
}

void SurfaceEditRun::finish(listitem *select)
{
    record_.unlink_removed_surfaces();
    clear_selection();
    if (select)
        vorl_selection_select_by_surfaces(select);
    // Normals are computed after the selection is rebuilt, so they follow what select stands for.
    selected_calc_normals();
    find_bounding_box();
    set_progress_bar(0);
    redraw_all();
}
