// lscm.cpp: least-squares conformal maps. Each triangle asks the map to keep
// its angles (two equations over the u, v of its corners); two pinned
// vertices fix the map's place, turn and scale; the sparse solver finds the
// rest in the least-squares sense.
//
// Based on:
// - B. Levy, S. Petitjean, N. Ray, J. Maillot, "Least Squares Conformal Maps
//   for Automatic Texture Atlas Generation", SIGGRAPH 2002.
#include "uv/lscm.h"

#include "model/object_class.h"
#include "model/subdivision_level.h"
#include "model/vertex.h"
#include "modelling/modify_geometry.h"
#include "shell/selection.h"
#include "uv/opennl.h"
#include "uv/uv_edit_model.h"

#include <errno.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <limits>

namespace {

// Below this share of the box's diagonal an edge counts as a point, and
// below it squared twice a triangle's area counts as nothing: such a
// triangle has no angles to keep and would give the solver undefined
// coefficients.
constexpr double kDegenerate = 1e-10;

// The facet checks guard against programming errors only (every corner's
// vertex belongs to its object); they stay on in every build, so they
// report as a failed assert does and end the program.
[[noreturn]] void facet_check_failed(const char *condition, unsigned int line,
                                     const char *function)
{
    fprintf(stderr, "%s: %s:%u: %s: Assertion `%s' failed.\n", program_invocation_short_name,
            "src/lscm", line, function, condition);
    abort();
}

Vector3 point_of(const Vertex *vertex)
{
    return {vertex->position.x, vertex->position.y, vertex->position.z};
}

double length(const Vector3 &v)
{
    return std::sqrt(v * v);
}

// The projection directions for the box's extents: across the smallest
// (the first of equal ones in x, y, z order), u along the larger of the
// other two (the later one when they are equal).
void projection_axes(const Vector3 &extent, Vector3 *U, Vector3 *V)
{
    const Vector3 x(1, 0, 0), y(0, 1, 0), z(0, 0, 1);
    const double dx = extent.x, dy = extent.y, dz = extent.z;
    if (dx <= dy && dx <= dz) {
        *U = dy > dz ? y : z;
        *V = dy > dz ? z : y;
    } else if (dy <= dz) {
        *U = dx > dz ? x : z;
        *V = dx > dz ? z : x;
    } else {
        *U = dx > dy ? x : y;
        *V = dx > dy ? y : x;
    }
}

// The box of the mesh's points.
void box_of(const IndexedMesh &mesh, Vector3 *low, Vector3 *high)
{
    *low = {1e30, 1e30, 1e30};
    *high = {-1e30, -1e30, -1e30};
    for (const LVertex &v : mesh.vertex) {
        *low = {std::min(low->x, v.point.x), std::min(low->y, v.point.y),
                std::min(low->z, v.point.z)};
        *high = {std::max(high->x, v.point.x), std::max(high->y, v.point.y),
                 std::max(high->z, v.point.z)};
    }
}

bool fits_float(double value)
{
    return std::isfinite(value) && std::fabs(value) <= std::numeric_limits<float>::max();
}

// The mesh of one object and its solved coordinates.
struct Unwrap {
    VorlObject *object = nullptr;
    IndexedMesh mesh;
};

// Loads and solves the object. Results: false when a solved value does not
// fit a float.
bool unwrap(Unwrap &work)
{
    lscm_load_mesh(work.object, work.mesh);
    LSCM lscm(work.mesh);
    lscm.apply();
    for (const LVertex &v : work.mesh.vertex)
        if (!fits_float(v.tex_coord.x) || !fits_float(v.tex_coord.y))
            return false;
    return true;
}

void write_coords(const Unwrap &work)
{
    std::cerr << "Saving ..." << std::endl;
    const IndexedMesh &mesh = work.mesh;
    size_t k = 0;
    for (const Facet &facet : mesh.facet)
        for (unsigned int id : facet.ids) {
            svertex_t *corner = mesh.corner[k++];
            corner->u = static_cast<float>(mesh.vertex[id].tex_coord.x);
            corner->v = static_cast<float>(mesh.vertex[id].tex_coord.y);
        }
    vorl_object_texture_coords_changed(work.object);
}

// Unwraps the objects (those without vertices skipped) and writes them as
// one step. Results: 1 when coordinates were written.
int unwrap_objects(const std::vector<VorlObject *> &objects)
{
    std::vector<Unwrap> works;
    works.reserve(objects.size());
    for (VorlObject *object : objects) {
        if (!object->vertexlist) {
            std::cerr << "object_lscm: skipped an object without vertices" << std::endl;
            continue;
        }
        works.emplace_back();
        works.back().object = object;
        if (!unwrap(works.back())) {
            display_message("LSCM failed");
            return 0;
        }
    }
    listitem *surfaces = nullptr;
    for (const Unwrap &work : works)
        for (listitem *link = work.object->surfacelist; link; link = link->next)
            list_add_item_head(&surfaces, link->data);
    // No corner to write to: nothing changes and nothing is pushed.
    if (!surfaces) {
        display_message("unwrap: no surfaces to unwrap");
        return 0;
    }
    const int pushed = add_undo_texture_coords("lscm", surfaces, nullptr);
    list_free(&surfaces);
    if (!pushed)
        return 0;
    for (const Unwrap &work : works)
        write_coords(work);
    redraw_all();
    refresh_current_uveditor();
    display_message("texture coordinates unwrapped on objects: %d", (int)works.size());
    return 1;
}

} // namespace

std::ostream &operator<<(std::ostream &out, const Vector3 &v)
{
    return out << v.x << ' ' << v.y << ' ' << v.z;
}

std::istream &operator>>(std::istream &in, Vector3 &v)
{
    return in >> v.x >> v.y >> v.z;
}

std::ostream &operator<<(std::ostream &out, const Vector2 &v)
{
    return out << v.x << ' ' << v.y;
}

std::istream &operator>>(std::istream &in, Vector2 &v)
{
    return in >> v.x >> v.y;
}

Facet *IndexedMesh::begin_facet()
{
    if (in_facet)
        facet_check_failed("!in_facet", __LINE__, "Facet* IndexedMesh::begin_facet()");
    facet.emplace_back();
    in_facet = true;
    return &facet.back();
}

void IndexedMesh::add_vertex_to_facet(unsigned int i)
{
    const char *function = "void IndexedMesh::add_vertex_to_facet(unsigned int)";
    if (!in_facet)
        facet_check_failed("in_facet", __LINE__, function);
    if (i >= vertex.size())
        facet_check_failed("i < vertex.size()", __LINE__, function);
    facet.back().ids.push_back(i);
}

void IndexedMesh::end_facet()
{
    if (!in_facet)
        facet_check_failed("in_facet", __LINE__, "void IndexedMesh::end_facet()");
    in_facet = false;
}

void lscm_load_mesh(VorlObject *object, IndexedMesh &mesh)
{
    std::cerr << "Loading ..." << std::endl;
    mesh.vertex.reserve(object->numvert);
    for (listitem *link = object->vertexlist; link; link = link->next) {
        auto *v = static_cast<Vertex *>(link->data);
        LVertex lv;
        lv.point = point_of(v);
        lv.vertex = v;
        lv.id = static_cast<int>(mesh.vertex.size());
        v->index = lv.id;
        mesh.vertex.push_back(lv);
    }
    mesh.facet.reserve(object->numsurface);
    for (listitem *link = object->surfacelist; link; link = link->next) {
        mesh.begin_facet();
        for (listitem *c = static_cast<Surface *>(link->data)->corners; c; c = c->next) {
            auto *corner = static_cast<svertex_t *>(c->data);
            // A vertex of another object names no vertex of this mesh.
            Vertex *v = corner->vertex;
            unsigned int id = static_cast<unsigned int>(mesh.vertex.size());
            if (v && v->owner == object && v->index >= 0 &&
                static_cast<size_t>(v->index) < mesh.vertex.size() &&
                mesh.vertex[v->index].vertex == v)
                id = static_cast<unsigned int>(v->index);
            mesh.corner.push_back(corner);
            mesh.add_vertex_to_facet(id);
        }
        mesh.end_facet();
    }
}

void LSCM::project()
{
    Vector3 low, high;
    box_of(mesh, &low, &high);
    Vector3 U, V;
    projection_axes(high - low, &U, &V);
    for (LVertex &v : mesh.vertex) {
        v.tex_coord = {v.point * U, v.point * V};
        v.locked = false;
    }
}

std::vector<unsigned int> LSCM::proper_triangles() const
{
    Vector3 low, high;
    box_of(mesh, &low, &high);
    const double diagonal = length(high - low);
    const double shortest = kDegenerate * diagonal;
    std::vector<unsigned int> triangles;
    for (const Facet &facet : mesh.facet) {
        for (size_t i = 1; i + 1 < facet.ids.size(); i++) {
            const unsigned int t[3] = {facet.ids[0], facet.ids[i], facet.ids[i + 1]};
            const Vector3 &p0 = mesh.vertex[t[0]].point, &p1 = mesh.vertex[t[1]].point,
                          &p2 = mesh.vertex[t[2]].point;
            const double smallest_edge =
                std::min({length(p1 - p0), length(p2 - p1), length(p0 - p2)});
            const double twice_area = length((p1 - p0) ^ (p2 - p0));
            if (!(smallest_edge > shortest) || !(twice_area > shortest * diagonal))
                continue;
            triangles.insert(triangles.end(), t, t + 3);
        }
    }
    return triangles;
}

void LSCM::apply()
{
    used_iterations = 0;
    elapsed_time = 0;
    project();
    const std::vector<unsigned int> triangles = proper_triangles();
    // Vertices no proper triangle uses keep their projection.
    std::vector<char> used(mesh.vertex.size(), 0);
    for (unsigned int id : triangles)
        used[id] = 1;
    for (LVertex &v : mesh.vertex)
        v.locked = !used[v.id];
    if (!triangles.empty())
        solve(triangles);
}

void LSCM::pin()
{
    // The least and greatest u among the free vertices, the first in order
    // on ties; when they are one vertex, the one farthest from it, or any
    // other, so that two distinct vertices fix the map.
    LVertex *least = nullptr, *most = nullptr;
    for (LVertex &v : mesh.vertex) {
        if (v.locked)
            continue;
        if (!least || v.tex_coord.x < least->tex_coord.x)
            least = &v;
        if (!most || v.tex_coord.x > most->tex_coord.x)
            most = &v;
    }
    if (least == most) {
        double farthest = -1;
        for (LVertex &v : mesh.vertex) {
            const Vector2 d = v.tex_coord - least->tex_coord;
            const double distance = d.x * d.x + d.y * d.y;
            if (!v.locked && &v != least && distance > farthest) {
                farthest = distance;
                most = &v;
            }
        }
    }
    least->locked = true;
    most->locked = true;
}

void LSCM::solve(const std::vector<unsigned int> &triangles)
{
    pin();
    const NLuint n = static_cast<NLuint>(mesh.vertex.size());
    nlNewContext();
    nlSolverParameteri(NL_SOLVER, NL_CG);
    nlSolverParameteri(NL_PRECONDITIONER, NL_PRECOND_JACOBI);
    std::cerr << "Using Jacobi pre-conditioned conjugate gradient" << std::endl;
    nlSolverParameteri(NL_NB_VARIABLES, static_cast<NLint>(2 * n));
    nlSolverParameteri(NL_LEAST_SQUARES, NL_TRUE);
    nlSolverParameteri(NL_MAX_ITERATIONS, static_cast<NLint>(5 * n));
    nlSolverParameterd(NL_THRESHOLD, 1e-10);

    nlBegin(NL_SYSTEM);
    for (const LVertex &v : mesh.vertex) {
        nlSetVariable(2 * v.id, v.tex_coord.x);
        nlSetVariable(2 * v.id + 1, v.tex_coord.y);
        if (v.locked) {
            nlLockVariable(2 * v.id);
            nlLockVariable(2 * v.id + 1);
        }
    }
    nlBegin(NL_MATRIX);
    for (size_t t = 0; t < triangles.size(); t += 3)
        setup_conformal_map_relations(mesh.vertex[triangles[t]], mesh.vertex[triangles[t + 1]],
                                      mesh.vertex[triangles[t + 2]]);
    nlEnd(NL_MATRIX);
    nlEnd(NL_SYSTEM);

    std::cerr << "Solving ..." << std::endl;
    nlSolve();
    for (LVertex &v : mesh.vertex)
        v.tex_coord = {nlGetVariable(2 * v.id), nlGetVariable(2 * v.id + 1)};
    NLint iterations = 0;
    nlGetIntergerv(NL_USED_ITERATIONS, &iterations);
    used_iterations = iterations;
    nlGetDoublev(NL_ELAPSED_TIME, &elapsed_time);
    std::cerr << "Solver time: " << elapsed_time << std::endl;
    nlDeleteContext(nlGetCurrent());
}

void LSCM::setup_conformal_map_relations(LVertex &a, LVertex &b, LVertex &c)
{
    const Vector3 &p0 = a.point, &p1 = b.point, &p2 = c.point;
    // The triangle in its own frame: p0 the origin, p1 on the x axis.
    Vector3 X = p1 - p0;
    const double x1 = length(X);
    X = {X.x / x1, X.y / x1, X.z / x1};
    Vector3 Z = X ^ (p2 - p0);
    const double z_length = length(Z);
    Z = {Z.x / z_length, Z.y / z_length, Z.z / z_length};
    const Vector3 Y = Z ^ X;
    const double x2 = (p2 - p0) * X;
    const double y2 = (p2 - p0) * Y;

    const NLuint u0 = 2 * a.id, v0 = u0 + 1;
    const NLuint u1 = 2 * b.id, v1 = u1 + 1;
    const NLuint u2 = 2 * c.id, v2 = u2 + 1;

    nlBegin(NL_ROW);
    nlCoefficient(u0, x2 - x1);
    nlCoefficient(v0, -y2);
    nlCoefficient(u1, -x2);
    nlCoefficient(v1, y2);
    nlCoefficient(u2, x1);
    nlEnd(NL_ROW);

    nlBegin(NL_ROW);
    nlCoefficient(u0, y2);
    nlCoefficient(v0, x2 - x1);
    nlCoefficient(u1, -y2);
    nlCoefficient(v1, -x2);
    nlCoefficient(v2, x1);
    nlEnd(NL_ROW);
}

int selected_object_lscm()
{
    listitem *selected = vorl_selection_get_objects_ordered();
    std::vector<VorlObject *> objects;
    for (listitem *link = selected; link; link = link->next)
        objects.push_back(static_cast<VorlObject *>(link->data));
    list_free(&selected);
    if (objects.empty()) {
        display_message("unwrap: no objects selected");
        return 0;
    }
    return unwrap_objects(objects);
}

int do_lscm(VorlObject *object)
{
    return unwrap_objects({object});
}
