// lscm.h: least-squares conformal unwrapping of whole objects and the seam
// flag of vertices.
#pragma once

#include "model/object_class.h"
#include "model/vertex.h"
#include "shell/undo.h"

#include <iosfwd>
#include <utility>
#include <vector>

// ===========================================================================
// Small vectors of doubles
// ===========================================================================

struct Vector3 {
    double x = 0, y = 0, z = 0;
    Vector3() = default;
    Vector3(double x_in, double y_in, double z_in) : x(x_in), y(y_in), z(z_in) {}
};
inline Vector3 operator+(const Vector3 &a, const Vector3 &b)
{
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}
inline Vector3 operator-(const Vector3 &a, const Vector3 &b)
{
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
// Dot product.
inline double operator*(const Vector3 &a, const Vector3 &b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
// Cross product.
inline Vector3 operator^(const Vector3 &a, const Vector3 &b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

struct Vector2 {
    double x = 0, y = 0;
    Vector2() = default;
    Vector2(double x_in, double y_in) : x(x_in), y(y_in) {}
};
inline Vector2 operator+(const Vector2 &a, const Vector2 &b)
{
    return {a.x + b.x, a.y + b.y};
}
inline Vector2 operator-(const Vector2 &a, const Vector2 &b)
{
    return {a.x - b.x, a.y - b.y};
}

// The components in order, separated by one blank.
std::ostream &operator<<(std::ostream &out, const Vector3 &v);
std::istream &operator>>(std::istream &in, Vector3 &v);
std::ostream &operator<<(std::ostream &out, const Vector2 &v);
std::istream &operator>>(std::istream &in, Vector2 &v);

// ===========================================================================
// lscm.cpp: the unwrap mesh and the conformal map
// ===========================================================================

// One vertex of the unwrap mesh.
struct LVertex {
    Vector3 point;        // the scene vertex's position
    Vector2 tex_coord;    // the unwrapped u, v
    Vertex *vertex = nullptr;
    bool locked = false;  // keeps its projected u, v
    int id = 0;           // its place in IndexedMesh::vertex
};

// One polygon of the unwrap mesh: vertex ids in corner order.
struct Facet {
    std::vector<unsigned int> ids;
};

// The unwrap mesh of one object: a vertex per scene vertex (in the order of
// the object's vertex list) and a facet per surface (in the order of its
// surface list). corner[k] is the scene corner of the k-th id over all
// facets in order, which is where the solved u, v are written back.
class IndexedMesh {
public:
    // Ends the program with an assertion failure when a facet is open.
    Facet *begin_facet();
    // Ends the program unless a facet is open and i names a vertex.
    void add_vertex_to_facet(unsigned int i);
    // Ends the program unless a facet is open.
    void end_facet();

    std::vector<LVertex> vertex;
    std::vector<Facet> facet;
    std::vector<svertex_t *> corner;
    bool in_facet = false;
};

// Fills the mesh from the object's vertices and surfaces (every surface,
// whatever its type). Uses the vertices' index words. Side effects: prints
// "Loading ..." on standard error.
void lscm_load_mesh(VorlObject *object, IndexedMesh &mesh);

// The conformal map of one mesh.
class LSCM {
public:
    explicit LSCM(IndexedMesh &mesh_in) : mesh(mesh_in) {}
    // Projects every vertex onto the plane across its box's smallest extent
    // (ties go to the first of x, y, z), pins the vertices of least and
    // greatest u among those the triangles use, locks the vertices no
    // proper triangle uses, and solves for the rest: tex_coord of every
    // vertex. Triangles whose edges or area are negligible against the
    // box's diagonal are left out. Side effects: the solver's progress
    // lines on standard error.
    void apply();
    // Adds the two equations of the triangle (a, b, c) to the open matrix.
    void setup_conformal_map_relations(LVertex &a, LVertex &b, LVertex &c);

    // What the last apply did: the solver's iterations (0 when nothing was
    // solved) and its seconds as the solver context reports them.
    int used_iterations = 0;
    double elapsed_time = 0;

private:
    void project();
    void pin();
    // Fan triangles of the facets that are not degenerate, as id triples.
    std::vector<unsigned int> proper_triangles() const;
    void solve(const std::vector<unsigned int> &triangles);

    IndexedMesh &mesh;
};

// vorl object_lscm: unwraps each selected object (in selection order) and
// writes the coordinates into every corner, as one undoable step
// ("lscm"), and redraws the views and the texture-coordinate editor
// (refresh_current_uveditor). Objects without vertices are skipped with a line on
// standard error. When any solved value is not a finite float, nothing is
// written or pushed and "LSCM failed" is shown. The status line counts the
// objects unwrapped ("texture coordinates unwrapped on objects: %d"), or
// says that no object is selected or that there was no surface.
int selected_object_lscm();
// The same for one object. Results: 1 when the object got new coordinates.
int do_lscm(VorlObject *object);

// ===========================================================================
// uv_seams.cpp: the seam flag
// ===========================================================================

// The seam flags of vertices before and after a change: undo writes the
// old flags back, execute (and so redo) writes the new one.
class UndoableVertexSeams : public Undoable {
public:
    // Saves the vertices' flags now; set_to is the flag execute writes.
    UndoableVertexSeams(listitem *vertices, int set_to);
    void execute() override;
    void undo() override;

private:
    std::vector<std::pair<Vertex *, unsigned char>> before;
    unsigned char after;
};

// vorl vertices_set_uv_seam: sets (set odd) or clears the seam flag of every
// vertex the selection stands for, as one undoable step "set seams" (pushed
// even for no vertices), and shows "seams set on %d vertices" ("seams
// cleared on %d vertices" when it clears).
int selected_vertices_set_uv_seam(int set);
