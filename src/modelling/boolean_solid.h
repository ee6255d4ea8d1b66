// boolean_solid.h: the boolean modeller's triangle solids in double
// precision, and the splitting of one solid's faces along another's.
//
// A boolean operation turns each of its two objects into a BObject (one
// BFace per triangle of the surfaces' triangulations), cuts every face of
// each solid that crosses a face of the other along the intersection, then
// classifies the pieces and reads the wanted ones back into objects.
// Every comparison uses the one tolerance kBooleanTolerance.
#pragma once

#include "model/object_class.h"
#include "model/vorl_array.h"

#include <cstdint>
#include <unordered_map>
#include <utility>
#include <vector>

constexpr double kBooleanTolerance = 1e-8;
// The boolean command's tolerances: points closer than this share of the
// diagonal of its inputs' box are one point.
constexpr double kBooleanRelativeTolerance = 1e-10;

struct Point3d_t {
    double x, y, z;
};

inline Point3d_t point3d_sub(const Point3d_t &a, const Point3d_t &b)
{
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
inline Point3d_t point3d_cross(const Point3d_t &a, const Point3d_t &b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
inline double point3d_dot(const Point3d_t &a, const Point3d_t &b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
// A float point in double precision.
inline Point3d_t to_double(const point3_t &p)
{
    return {(double)p.x, (double)p.y, (double)p.z};
}
// Euclidean distance.
double point3d_dist(const Point3d_t &p, const Point3d_t &q);
// p scaled to unit length; a zero vector becomes (1, 0, 0).
Point3d_t normalize_point3d(const Point3d_t &p);

// Vertex status codes.
enum {
    BVERTEX_UNKNOWN = 1,
    BVERTEX_INSIDE = 2,
    BVERTEX_OUTSIDE = 3,
    BVERTEX_BOUNDARY = 4
};

// Face status codes.
enum {
    BFACE_UNKNOWN = 1,
    BFACE_INSIDE = 2,
    BFACE_OUTSIDE = 3,
    BFACE_SAME = 5,
    BFACE_OPPOSITE = 6
};

// Where BFace::placePoint finds a point.
enum { BFACE_POINT_OFF = 0, BFACE_POINT_IN = 1, BFACE_POINT_ON_BORDER = 2 };

// BFace::flags: bit 0 is set once the face has been inverted.
enum { BFACE_INVERTED = 1 };

// Segment end and middle types.
enum {
    BSEGMENT_VERTEX = 1,
    BSEGMENT_FACE = 2,
    BSEGMENT_EDGE = 3
};

class BObject;
class BoxTree;

class BVertex {
public:
    Point3d_t position;
    int status; // BVERTEX_*

    BVertex(const Point3d_t &position, int status);
    // Slots of the scene's record slabs (record_new): a solid makes one
    // vertex and one face per triangle, too many for the system allocator.
    static void *operator new(size_t size);
    static void operator delete(void *block);
    // 1 when x, y and z each differ from the other's by less than the
    // tolerance (so always for the same vertex).
    int equals(const BVertex *other) const;
    int equals(const Point3d_t &point) const;
    void setStatus(int status);
    int getStatus() const { return status; }
    const Point3d_t &getPosition() const { return position; }
    // Sets this vertex's status only; nothing spreads to neighbours.
    void mark(int status);
};

// An axis-aligned box.
class BBound {
public:
    double xMax, xMin, yMax, yMin, zMax, zMin;

    BBound(const Point3d_t &p1, const Point3d_t &p2, const Point3d_t &p3);
    // The box of the solid's vertices; a solid without vertices prints
    // "BBound::BBound no vertices!" and gives the empty box at the origin.
    explicit BBound(const VorlArray<BVertex *> &vertices);
    // Neither box's minimum exceeds the other's maximum by more than the
    // tolerance, on every axis.
    bool overlap(const BBound &other) const;
    // Grows the box to hold point.
    void checkVertex(const Point3d_t &point);
    // 1 when other lies within this box.
    int isInside(const BBound &other) const;
    double diagonal() const;
};

// A triangle of a solid. Its corners belong to the solid.
class BFace {
public:
    BVertex *c1, *c2, *c3;
    BBound bound;
    Surface *surface;   // the surface it came from (not owned)
    int status;         // BFACE_*
    unsigned char flags; // BFACE_INVERTED
    Point3d_t normal;   // unit ((c2 - c1) x (c3 - c1)) at construction

    BFace(BVertex *c1, BVertex *c2, BVertex *c3, Surface *surface);
    // Record slab slots, as BVertex's.
    static void *operator new(size_t size);
    static void operator delete(void *block);
    const Point3d_t &getNormal() const { return normal; }
    int getStatus() const { return status; }
    // Heron's formula on the side lengths.
    double getArea() const;
    // The same three vertex pointers in the same cyclic order.
    int equals(const BFace *other) const;

    // Classification (boolean_classify.cpp).
    void invert();
    int simpleClassify();
    void rayTraceClassify(BObject *other);
    // The same with other's ray_tree (boolean_box_tree.h) built already.
    void rayTraceClassify(BObject *other, const BoxTree &tree);
    int hasPoint(const Point3d_t &point) const;
    // The same by the point's distances from the edges as seen along the
    // normal, each at least -tolerance on the inner side.
    int hasPoint(const Point3d_t &point, double tolerance) const;
    // The same, telling a point within the tolerance of an edge or a
    // corner (BFACE_POINT_ON_BORDER) from one inside (BFACE_POINT_IN).
    int placePoint(const Point3d_t &point, double tolerance) const;
    int linePositionInX(const Point3d_t &point, const Point3d_t &p1, const Point3d_t &p2) const;
    int linePositionInY(const Point3d_t &point, const Point3d_t &p1, const Point3d_t &p2) const;
    int linePositionInZ(const Point3d_t &point, const Point3d_t &p1, const Point3d_t &p2) const;

    // Diagnostic printer (standard output).
    void print() const;
};

// A line: a point and a unit direction.
class BLine {
public:
    Point3d_t point;
    Point3d_t direction;

    // The intersection line of the two faces' planes. When the normals are
    // parallel within the tolerance the planes have no line; the point is
    // then face1's c1, so that distances along the line stay small.
    BLine(const BFace *face1, const BFace *face2);
    BLine(const Point3d_t &direction, const Point3d_t &point);
    const Point3d_t &getPoint() const { return point; }
    const Point3d_t &getDirection() const { return direction; }
    // Where the line meets the plane through planePoint with the normal;
    // *ok 0 when it runs parallel off the plane (the line's point is given).
    Point3d_t computePlaneIntersection(const Point3d_t &normal, const Point3d_t &planePoint,
                                       int *ok) const;
    // Where the line meets the other; *ok 0 (and the origin) when no 2x2
    // system of the coordinates can be solved.
    Point3d_t computeLineIntersection(const BLine &other, int *ok) const;
    // |q - point|, negative when q lies behind the point along the line.
    double computePointToPointDistance(const Point3d_t &q) const;
    // Classification (boolean_classify.cpp).
    void perturbDirection();

    void print() const;
};

// The part of a line that lies in one face.
class BSegment {
public:
    const BLine *line;
    int endsSet;            // ends set so far, 0 to 2
    double startDist, endDist; // distances along the line, start <= end
    int startType, middleType, endType; // BSEGMENT_*
    BVertex *startVertex, *endVertex;   // a vertex end, or an edge's first vertex
    Point3d_t startPos, endPos;

    // s1 to s3: the signs (-1, 0, 1) of the face's vertices' distances from
    // the other face's plane.
    BSegment(const BLine *line, const BFace *face, int s1, int s2, int s3);
    // The two overlap by more than the tolerance along the line.
    bool intersect(const BSegment &other) const;

    const BLine *getLine() const { return line; }
    int getNumEndsSet() const { return endsSet; }
    double getStartDistance() const { return startDist; }
    double getEndDistance() const { return endDist; }
    int getStartType() const { return startType; }
    int getIntermediateType() const { return middleType; }
    int getEndType() const { return endType; }
    BVertex *getStartVertex() const { return startVertex; }
    BVertex *getEndVertex() const { return endVertex; }
    const Point3d_t &getStartPosition() const { return startPos; }
    const Point3d_t &getEndPosition() const { return endPos; }

    void print() const;

private:
    void setVertex(BVertex *vertex);
    void setEdge(BVertex *va, BVertex *vb);
    void swapEndsIfReversed();
};

// A solid: owns its vertices, its faces and its discarded faces (faces that
// splitting replaced; segments and callers may still point at them, so they
// live until the solid does).
class BObject {
public:
    VorlArray<BVertex *> vertices;
    VorlArray<BFace *> faces;
    VorlArray<BFace *> discarded;
    BBound bound;
    // The distance within which the classification takes a point to lie
    // on a plane or an edge; the boolean command sets it from the size of
    // its inputs.
    double tolerance = kBooleanTolerance;
    // newFace refuses faces of this area or less.
    double areaTolerance = kBooleanTolerance;

    // An empty solid, filled with addVertex / addFace; computeBound after.
    BObject();
    // One face per triangle of each polygon surface, over one vertex per
    // object vertex; sets every polygon surface's index word to 0. Its
    // tolerances are small shares of its box's diagonal, so that a small
    // object keeps all its faces.
    explicit BObject(VorlObject *object);
    ~BObject();
    BObject(const BObject &) = delete;
    BObject &operator=(const BObject &) = delete;

    int getNumFaces() const { return faces.count; }
    BFace *getFace(int i) const { return faces.items[i]; }
    VorlArray<BFace *> &getFaces() { return faces; }
    const BBound &getBound() const { return bound; }
    void computeBound();

    // The existing vertex equal to position (its status set when 1 to 4),
    // else a new one appended.
    BVertex *addVertex(const Point3d_t &position, int status);
    void addFace(BFace *face);
    // NULL when two corners are equal within the tolerance or the area is
    // not above the area tolerance; else a new face, not yet added.
    BFace *newFace(BVertex *c1, BVertex *c2, BVertex *c3, Surface *surface);
    // Moves face i to the discarded faces; the later faces move down
    // (outside splitFaces).
    void discardFace(int i);
    // Signed distance of the vertex from the face's plane.
    static double computeDistance(const BVertex *vertex, const BFace *face);

    // Cuts this solid's faces along the other's. Results: 1.
    int splitFaces(BObject *other);
    // Cuts face i along the overlap of segment1 (in face i) and segment2.
    void splitFace(int i, const BSegment &segment1, const BSegment &segment2);

    // The breaks. Each replaces face i by the listed faces (appended) only
    // when newFace accepts every one of them. Results: 1 when it broke.
    int breakFaceInTwoEdge(int i, const Point3d_t &x, int edge);
    int breakFaceInTwoVertex(int i, const Point3d_t &x, const BVertex *v);
    int breakFaceInThreeEdge(int i, const Point3d_t &x1, const Point3d_t &x2, int edge);
    int breakFaceInThreeInner(int i, const Point3d_t &x);
    int breakFaceInThreeVertex(int i, const Point3d_t &x, const BVertex *v);
    int breakFaceInThreeVertices(int i, const Point3d_t &x1, const Point3d_t &x2,
                                 const BVertex *vs, const BVertex *ve);
    int breakFaceInFour(int i, const Point3d_t &x1, const Point3d_t &x2, const BVertex *v);
    int breakFaceInFive(int i, const Point3d_t &x1, const Point3d_t &x2, int lined);

    // Classification (boolean_classify.cpp).
    void classifyFaces(BObject *other);
    void invertInsideFaces();

    // A new object with one triangle surface per face over three new
    // vertices.
    VorlObject *get_vorlobject() const;

private:
    friend class Corefinement;
    // While splitFaces runs, discardFace leaves a null in the face's place
    // (holes counts them) and splitFaces closes the gaps at its end.
    bool discardLeavesHole = false;
    int holes = 0;
    // Cells of the vertex index: addVertex finds equal vertices without a
    // walk over all of them. Most solids never look a vertex up, so the
    // index is built on the first look-up and kept up to date after it.
    struct CellKey {
        int64_t x, y, z;
        bool operator==(const CellKey &o) const { return x == o.x && y == o.y && z == o.z; }
    };
    struct CellHash {
        size_t operator()(const CellKey &k) const;
    };
    // Each cell's vertices with their places in vertices.
    std::unordered_map<CellKey, std::vector<std::pair<int, BVertex *>>, CellHash> cells;
    int indexed = 0; // vertices[0 .. indexed) are in cells
    CellKey cellOf(double x, double y, double z) const;
    void indexVertices();
    BVertex *findVertex(const Point3d_t &position);
    BVertex *appendVertex(const Point3d_t &position, int status);
    // Replaces face i by count new faces (at most 5), each three corners
    // numbered c1, c2, c3 of face i, then the vertices at points (at most
    // 2, made or found by addVertex as boundary vertices); only when
    // newFace accepts every one. Results: 1 when it did.
    int breakFace(int i, const Point3d_t *points, int point_count, const int (*pieces)[3],
                  int count);
};

// The two solids of one operation, owned.
class BooleanModeller {
public:
    BObject *first;
    BObject *second;

    BooleanModeller(BObject *first, BObject *second) : first(first), second(second) {}
    ~BooleanModeller();
    BooleanModeller(const BooleanModeller &) = delete;
    BooleanModeller &operator=(const BooleanModeller &) = delete;

    // Result assembly (boolean_classify.cpp).
    void groupObjectComponents(BObject *solid, VorlObject *target, int status1, int status2);
};

// Marking (boolean_marking.cpp).
// Clears every surface's mark of both objects, then marks each surface of a
// whose box overlaps b's box and a surface of b whose box overlaps it, and
// that surface of b. An object without vertices prints "no vertices".
void mark_objects(VorlObject *a, VorlObject *b);
