// boolean_solid.cpp: the boolean modeller's solids, their vertices, faces
// and boxes.
#include "modelling/boolean_solid.h"
#include "model/alloc.h"
#include "model/object.h"
#include "model/object_class.h"
#include "model/surface.h"
#include "model/triangulate.h"
#include "model/vertex.h"
#include "model/vertex_places.h"
#include "model/vorl_array.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <new>
#include <utility>
#include <vector>

namespace {

// The fixed absolute tolerance behind BVertex::equals and BBound::overlap; BObject::tolerance,
// used by newFace, is scaled to each solid's size instead.
const double tol = kBooleanTolerance;

// Cells of the vertex index; larger than the tolerance, so an equal vertex
// lies in the same cell or a neighbour.
const double kCellSize = 1e-6;

int64_t cell_coordinate(double v)
{
    // floor, not truncation, so negative values go to the cell below: v = -0.5e-6 gives
    // floor(-0.5) = -1, while a cast alone would give 0 and put points on both sides of the origin
    // in cell 0.
    return (int64_t)std::floor(v / kCellSize);
}

void *record_slot(size_t size)
{
    // A null slot becomes std::bad_alloc, so the class operators new never return null and the
    // unique_ptr and try/catch guards in BObject see the failure as an exception.
    if (void *slot = record_new(size))
        return slot;
    throw std::bad_alloc();
}

} // namespace

double point3d_dist(const Point3d_t &p, const Point3d_t &q)
{
    Point3d_t d = point3d_sub(p, q);
    return std::sqrt(point3d_dot(d, d));
}

Point3d_t normalize_point3d(const Point3d_t &p)
{
    double length = std::sqrt(point3d_dot(p, p));
    // A degenerate triangle's zero cross product would otherwise divide 0 by 0 and give NaN
    // components.
    if (length == 0.0)
        return {1.0, 0.0, 0.0};
    return {p.x / length, p.y / length, p.z / length};
}

// ---------------------------------------------------------------------------
// BVertex

BVertex::BVertex(const Point3d_t &position, int status) : position(position), status(status) {}

void *BVertex::operator new(size_t size)
{
    return record_slot(size);
}

void BVertex::operator delete(void *block)
{
    record_delete(block);
}

int BVertex::equals(const Point3d_t &p) const
{
    // Compares each axis on its own, not the Euclidean distance: points 0.9e-8 apart on all three
    // axes are equal, though they lie about 1.56e-8 apart.
    return std::fabs(position.x - p.x) < tol && std::fabs(position.y - p.y) < tol &&
           std::fabs(position.z - p.z) < tol;
}

int BVertex::equals(const BVertex *other) const
{
    return other == this || equals(other->position);
}

void BVertex::setStatus(int new_status)
{
    // Values outside BVERTEX_UNKNOWN..BVERTEX_BOUNDARY leave the status unchanged; mark below sets
    // any value.
    if (new_status >= BVERTEX_UNKNOWN && new_status <= BVERTEX_BOUNDARY)
        status = new_status;
}

void BVertex::mark(int new_status)
{
    status = new_status;
}

// ---------------------------------------------------------------------------
// BBound

BBound::BBound(const Point3d_t &p1, const Point3d_t &p2, const Point3d_t &p3)
    : xMax(p1.x), xMin(p1.x), yMax(p1.y), yMin(p1.y), zMax(p1.z), zMin(p1.z)
{
    checkVertex(p2);
    checkVertex(p3);
}

BBound::BBound(const VorlArray<BVertex *> &vertices)
    : xMax(0), xMin(0), yMax(0), yMin(0), zMax(0), zMin(0)
{
    if (vertices.count == 0) {
        printf("BBound::BBound no vertices!\n");
        return;
    }
    const Point3d_t &p = vertices.items[0]->position;
    // Seeding from the first vertex rather than the zeros keeps a box far from the origin from
    // stretching out to it.
    xMax = xMin = p.x;
    yMax = yMin = p.y;
    zMax = zMin = p.z;
    for (int i = 1; i < vertices.count; i++)
        checkVertex(vertices.items[i]->position);
}

bool BBound::overlap(const BBound &o) const
{
    // Boxes are apart only when a gap on some axis exceeds tol: xMax 1 and o.xMin 1 + 0.5e-8 still
    // overlap.
    return !(xMin > o.xMax + tol || o.xMin > xMax + tol || yMin > o.yMax + tol ||
             o.yMin > yMax + tol || zMin > o.zMax + tol || o.zMin > zMax + tol);
}

void BBound::checkVertex(const Point3d_t &p)
{
    if (p.x > xMax)
        xMax = p.x;
    if (p.x < xMin)
        xMin = p.x;
    if (p.y > yMax)
        yMax = p.y;
    if (p.y < yMin)
        yMin = p.y;
    if (p.z > zMax)
        zMax = p.z;
    if (p.z < zMin)
        zMin = p.z;
}

int BBound::isInside(const BBound &o) const
{
    // Inclusive and without tolerance, so a box equal to this one is inside it.
    return o.xMin >= xMin && o.xMax <= xMax && o.yMin >= yMin && o.yMax <= yMax &&
           o.zMin >= zMin && o.zMax <= zMax;
}

double BBound::diagonal() const
{
    const Point3d_t d = {xMax - xMin, yMax - yMin, zMax - zMin};
    return std::sqrt(point3d_dot(d, d));
}

// ---------------------------------------------------------------------------
// BFace

BFace::BFace(BVertex *c1, BVertex *c2, BVertex *c3, Surface *surface)
    : c1(c1), c2(c2), c3(c3), bound(c1->position, c2->position, c3->position), surface(surface),
      status(BFACE_UNKNOWN), flags(0)
{
    // Set once here; moving a corner later does not update it, and a zero-area triangle gets (1,
    // 0, 0).
    normal = normalize_point3d(
        point3d_cross(point3d_sub(c2->position, c1->position), point3d_sub(c3->position, c1->position)));
}

void *BFace::operator new(size_t size)
{
    return record_slot(size);
}

void BFace::operator delete(void *block)
{
    record_delete(block);
}

double BFace::getArea() const
{
    double a = point3d_dist(c1->position, c2->position);
    double b = point3d_dist(c2->position, c3->position);
    double c = point3d_dist(c3->position, c1->position);
    double s = (a + b + c) / 2.0;
    // With sides 3, 4 and 5, s = 6 and the product is 6 * 3 * 2 * 1 = 36, giving an area of 6.
    double product = s * (s - a) * (s - b) * (s - c);
    // Rounding can take a flat triangle's product just below zero.
    return product > 0.0 ? std::sqrt(product) : 0.0;
}

int BFace::equals(const BFace *o) const
{
    // Only the three rotations match; the same corners in reversed order (c1, c3, c2) face the
    // other way and are not equal.
    return (c1 == o->c1 && c2 == o->c2 && c3 == o->c3) ||
           (c1 == o->c2 && c2 == o->c3 && c3 == o->c1) ||
           (c1 == o->c3 && c2 == o->c1 && c3 == o->c2);
}

void BFace::print() const
{
    printf("face %p status %d flags %d normal %f %f %f\n", (const void *)this, status, flags,
           normal.x, normal.y, normal.z);
    const BVertex *corners[3] = {c1, c2, c3};
    for (const BVertex *v : corners)
        printf("  %f %f %f status %d\n", v->position.x, v->position.y, v->position.z, v->status);
}

// ---------------------------------------------------------------------------
// BObject: vertices and faces

size_t BObject::CellHash::operator()(const CellKey &k) const
{
    // The coordinates are cast to unsigned so that negative cells multiply with defined
    // wrap-around, and the shifts spread each step's bits before the next coordinate is mixed in.
    uint64_t h = (uint64_t)k.x * 0x9E3779B97F4A7C15ull;
    h ^= (uint64_t)k.y * 0xC2B2AE3D27D4EB4Full + (h << 6) + (h >> 2);
    h ^= (uint64_t)k.z * 0x165667B19E3779F9ull + (h << 6) + (h >> 2);
    return (size_t)h;
}

BObject::CellKey BObject::cellOf(double x, double y, double z) const
{
    return {cell_coordinate(x), cell_coordinate(y), cell_coordinate(z)};
}

void BObject::indexVertices()
{
    // indexed persists between calls, so each call adds only the vertices appended since the last
    // look-up, each entry keeping its place in vertices.
    for (; indexed < vertices.count; indexed++) {
        const Point3d_t &p = vertices.items[indexed]->position;
        cells[cellOf(p.x, p.y, p.z)].push_back({indexed, vertices.items[indexed]});
    }
}

BVertex *BObject::findVertex(const Point3d_t &p)
{
    indexVertices();
    // The cells the tolerance box around p reaches (usually one).
    CellKey low = cellOf(p.x - tol, p.y - tol, p.z - tol);
    CellKey high = cellOf(p.x + tol, p.y + tol, p.z + tol);
    BVertex *found = nullptr;
    // Starts past every index, so any equal vertex found replaces it.
    int found_order = vertices.count;
    for (int64_t x = low.x; x <= high.x; x++)
        for (int64_t y = low.y; y <= high.y; y++)
            for (int64_t z = low.z; z <= high.z; z++) {
                auto cell = cells.find({x, y, z});
                if (cell == cells.end())
                    continue;
                // The earliest equal vertex, as a walk in order would find.
                for (const auto &entry : cell->second)
                    if (entry.first < found_order && entry.second->equals(p)) {
                        found = entry.second;
                        found_order = entry.first;
                    }
            }
    return found;
}

BVertex *BObject::appendVertex(const Point3d_t &position, int status)
{
    // If vertices.append throws, the unique_ptr frees the vertex through BVertex::operator delete;
    // ownership passes to the solid only after the append succeeds.
    std::unique_ptr<BVertex> vertex(new BVertex(position, status));
    vertices.append(vertex.get());
    return vertex.release();
}

BVertex *BObject::addVertex(const Point3d_t &position, int status)
{
    BVertex *existing = findVertex(position);
    if (existing) {
        // A found vertex keeps its position; only its status may change, and only to a value from
        // 1 to 4.
        existing->setStatus(status);
        return existing;
    }
    return appendVertex(position, status);
}

// Takes the face: it is freed should memory run out.
void BObject::addFace(BFace *face)
{
    try {
        faces.append(face);
    } catch (...) {
        delete face;
        throw;
    }
}

BFace *BObject::newFace(BVertex *c1, BVertex *c2, BVertex *c3, Surface *surface)
{
    // Uses the solid's own tolerance, not tol, so corner merging scales with the input's size.
    auto equal = [this](const BVertex *u, const BVertex *v) {
        return u == v || (std::fabs(u->position.x - v->position.x) < tolerance &&
                          std::fabs(u->position.y - v->position.y) < tolerance &&
                          std::fabs(u->position.z - v->position.z) < tolerance);
    };
    if (equal(c1, c2) || equal(c2, c3) || equal(c3, c1))
        return nullptr;
    BFace *face = new BFace(c1, c2, c3, surface);
    // Strictly above: a face whose area equals areaTolerance is refused too.
    if (face->getArea() > areaTolerance)
        return face;
    delete face;
    return nullptr;
}

void BObject::discardFace(int i)
{
    BFace *face = faces.items[i];
    discarded.append(face);
    // Leaving a null keeps the indices of later faces unchanged while splitFaces is walking them.
    if (discardLeavesHole) {
        faces.items[i] = nullptr;
        holes++;
        return;
    }
    // The face that was at i + 1 is now at i, so a loop over faces must look at i again after a
    // discard.
    for (int k = i + 1; k < faces.count; k++)
        faces.items[k - 1] = faces.items[k];
    faces.count--;
}

double BObject::computeDistance(const BVertex *vertex, const BFace *face)
{
    // Because the normal has unit length, this is the true distance, positive on the side the
    // normal points to.
    return point3d_dot(face->normal, vertex->position) - point3d_dot(face->normal, face->c1->position);
}

void BObject::computeBound()
{
    bound = BBound(vertices);
}

// ---------------------------------------------------------------------------
// BObject: construction

BObject::BObject() : bound({0, 0, 0}, {0, 0, 0}, {0, 0, 0}) {}

// Delegating, so that the solid made so far is freed should memory run out.
BObject::BObject(VorlObject *object) : BObject()
{
    // Each object vertex's solid vertex, by the vertex's number.
    VertexPlaces places;
    std::vector<BVertex *> solid_vertex;
    solid_vertex.reserve(object->numvert);
    for (listitem *link = object->vertexlist; link; link = link->next) {
        Vertex *vertex = (Vertex *)link->data;
        // Grows the table to places.size() before writing at; resize fills new entries with null,
        // which solid_vertex_of tests below.
        const size_t at = places.place(vertex);
        solid_vertex.resize(places.size());
        solid_vertex[at] = appendVertex(to_double(vertex->position), BVERTEX_UNKNOWN);
    }
    // An object without vertices keeps the default tolerances. A diagonal of 10 gives a tolerance
    // of 1e-9 and an area tolerance of 1e-18.
    if (vertices.count > 0) {
        computeBound();
        tolerance = kBooleanRelativeTolerance * bound.diagonal();
        areaTolerance = tolerance * tolerance;
    }
    auto solid_vertex_of = [&](Vertex *vertex) {
        const size_t at = places.place(vertex);
        solid_vertex.resize(places.size());
        // A null entry is a vertex not in the object's vertex list; addVertex merges it with an
        // equal solid vertex if one exists.
        if (!solid_vertex[at])
            // A corner the tessellator made where edges cross.
            solid_vertex[at] = addVertex(to_double(vertex->position), BVERTEX_UNKNOWN);
        return solid_vertex[at];
    };
    std::vector<Vertex *> corners;
    for (listitem *link = object->surfacelist; link; link = link->next) {
        Surface *surface = (Surface *)link->data;
        if (surface->type != SURFACE_POLYGON)
            continue;
        vorl_surface_set_index(surface, 0);
        corners.clear();
        surface_triangle_vertices(surface, &corners);
        // Only whole triples are read: with 7 corners, c takes 0 and 3, and the seventh corner is
        // ignored.
        for (size_t c = 0; c + 2 < corners.size(); c += 3) {
            BVertex *v1 = solid_vertex_of(corners[c]);
            BVertex *v2 = solid_vertex_of(corners[c + 1]);
            BVertex *v3 = solid_vertex_of(corners[c + 2]);
            // Degenerate triangles come back null and are dropped without a face.
            BFace *face = newFace(v1, v2, v3, surface);
            if (face)
                addFace(face);
        }
    }
    // Recomputed here so the box also covers the vertices added while the faces were read.
    computeBound();
}

BObject::~BObject()
{
    // Faces and discarded faces are freed separately; a null left by a hole is harmless, since
    // deleting null does nothing.
    for (int i = 0; i < faces.count; i++)
        delete faces.items[i];
    for (int i = 0; i < discarded.count; i++)
        delete discarded.items[i];
    for (int i = 0; i < vertices.count; i++)
        delete vertices.items[i];
    // Frees the arrays' own storage only after the objects they point to have been deleted.
    faces.release();
    discarded.release();
    vertices.release();
}

VorlObject *BObject::get_vorlobject() const
{
    VorlObject *object = new_object(OBJECT_NORMAL);
    // Corners shared between faces are not merged; each face gets three new vertices, narrowed
    // from double to float.
    for (int i = 0; i < faces.count; i++) {
        const BFace *face = faces.items[i];
        Vertex *corners[3];
        const BVertex *solid_corners[3] = {face->c1, face->c2, face->c3};
        for (int k = 0; k < 3; k++) {
            const Point3d_t &p = solid_corners[k]->position;
            point3_t position = {(float)p.x, (float)p.y, (float)p.z};
            corners[k] = object_add_new_vertex(object, &position);
        }
        Surface *surface = new_surface();
        surface_add_tri_refs(surface, corners[0], corners[1], corners[2]);
        object_add_surface(object, surface);
    }
    return object;
}

BooleanModeller::~BooleanModeller()
{
    // The modeller owns both solids and deletes them here.
    delete first;
    delete second;
}
