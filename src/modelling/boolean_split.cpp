// boolean_split.cpp: cutting one solid's faces along the faces of another:
// the intersection line of two faces, the segment of it in each face, and
// the breaks that replace a face by the pieces on either side of a segment.
#include "modelling/boolean_box_tree.h"
#include "modelling/boolean_solid.h"
#include "model/surface.h"
#include "shell/tcl_bridge.h"

#include <cmath>
#include <cstdio>
#include <memory>
#include <utility>
#include <vector>

namespace {

// Every sign, parallel, overlap and position test in this file uses this one tolerance.
const double tol = kBooleanTolerance;

double length(const Point3d_t &a)
{
    return std::sqrt(point3d_dot(a, a));
}

// Returns point + t * direction; with a unit direction, t is the distance moved along it.
Point3d_t along(const Point3d_t &point, const Point3d_t &direction, double t)
{
    return {point.x + t * direction.x, point.y + t * direction.y, point.z + t * direction.z};
}

// +0 for -0, so that the direction's signs do not depend on rounding.
double positive_zero(double v)
{
    return v == 0.0 ? 0.0 : v;
}

// Dead band of width tol on each side. For example, a distance of 0.5 * tol gives 0, so that
// corner counts as lying on the plane.
int sign_of(double distance)
{
    return distance > tol ? 1 : (distance < -tol ? -1 : 0);
}

// Only a strict 1/-1 pair counts, so an edge with a corner on the plane is left to setVertex and
// never reaches setEdge.
bool opposite_signs(int a, int b)
{
    return (a == 1 && b == -1) || (a == -1 && b == 1);
}

// Each coordinate is tested on its own, which is a box test rather than a Euclidean distance.
bool same_positions(const Point3d_t &a, const Point3d_t &b)
{
    return std::fabs(a.x - b.x) < tol && std::fabs(a.y - b.y) < tol && std::fabs(a.z - b.z) < tol;
}

// A solid never grows past this while splitting; splitting near-degenerate
// input could otherwise go on for millions of faces.
int split_face_cap(int start_count)
{
    // For example, a solid of 100 faces may grow to 20 * 100 + 10000 = 12000 faces.
    return 20 * start_count + 10000;
}

} // namespace

// ---------------------------------------------------------------------------
// BLine

BLine::BLine(const BFace *face1, const BFace *face2)
{
    const Point3d_t &n1 = face1->normal;
    const Point3d_t &n2 = face2->normal;
    // The cross product of the two normals lies in both planes, so it is the direction of their
    // common line.
    Point3d_t d = point3d_cross(n1, n2);
    d = {positive_zero(d.x), positive_zero(d.y), positive_zero(d.z)};
    if (length(d) >= tol) {
        // Each plane is written as n . p + d = 0, with the face's c1 taken as a point on it.
        double d1 = -point3d_dot(n1, face1->c1->position);
        double d2 = -point3d_dot(n2, face2->c1->position);
        // Sets to zero the first coordinate whose direction component is not negligible, then
        // solves the other two by Cramer's rule; that 2x2 determinant equals the same component of
        // d. For example, with x = 0 the result is y = (d2 n1.z - d1 n2.z) / d.x.
        if (std::fabs(d.x) > tol)
            point = {0.0, (d2 * n1.z - d1 * n2.z) / d.x, (d1 * n2.y - d2 * n1.y) / d.x};
        else if (std::fabs(d.y) > tol)
            point = {(d1 * n2.z - d2 * n1.z) / d.y, 0.0, (d2 * n1.x - d1 * n2.x) / d.y};
        else
            point = {(d2 * n1.y - d1 * n2.y) / d.z, (d1 * n2.x - d2 * n1.x) / d.z, 0.0};
    } else {
        // Parallel planes meet nowhere; a point near the faces keeps the
        // distances along the line precise.
        point = face1->c1->position;
    }
    direction = normalize_point3d(d);
}

// Used in setEdge for a face edge: the direction is va to vb and the point is va.
BLine::BLine(const Point3d_t &direction, const Point3d_t &point)
    : point(point), direction(normalize_point3d(direction))
{
}

// The magnitude is the full Euclidean distance and the sign comes from the projection onto
// direction. For points on the line this equals the parameter t: point + 3 * direction gives 3,
// and point - 3 * direction gives -3.
double BLine::computePointToPointDistance(const Point3d_t &q) const
{
    Point3d_t v = point3d_sub(q, point);
    double distance = length(v);
    return point3d_dot(v, direction) < 0.0 ? -distance : distance;
}

Point3d_t BLine::computePlaneIntersection(const Point3d_t &normal, const Point3d_t &planePoint,
                                          int *ok) const
{
    // Solves n . (point + t * direction) = n . planePoint, which gives t = -t0 / s.
    double t0 = point3d_dot(normal, point) - point3d_dot(normal, planePoint);
    double s = point3d_dot(normal, direction);
    // The line is parallel to the plane. ok is 1 only when the line lies within tol of the plane,
    // and point is returned either way.
    if (std::fabs(s) < tol) {
        *ok = std::fabs(t0) < tol ? 1 : 0;
        return point;
    }
    *ok = 1;
    return along(point, direction, -t0 / s);
}

// Uses only two coordinate equations, so the result is the meeting point only when the two lines
// are coplanar. The returned point lies on this line.
Point3d_t BLine::computeLineIntersection(const BLine &other, int *ok) const
{
    const Point3d_t &p = point, &d = direction;
    const Point3d_t &q = other.point, &e = other.direction;
    // point + t d = q + u e, solved in the first coordinate pair that
    // determines t.
    double det = e.x * d.y - d.x * e.y;
    double t;
    if (std::fabs(det) > tol) {
        t = (e.x * (q.y - p.y) - e.y * (q.x - p.x)) / det;
    } else {
        det = e.x * d.z - d.x * e.z;
        if (std::fabs(det) > tol) {
            t = (e.x * (q.z - p.z) - e.z * (q.x - p.x)) / det;
        } else {
            det = e.y * d.z - d.y * e.z;
            // All three determinants are negligible, so the directions are parallel and no single
            // point exists; ok is set to 0.
            if (std::fabs(det) <= tol) {
                *ok = 0;
                return {0.0, 0.0, 0.0};
            }
            t = (e.y * (q.z - p.z) - e.z * (q.y - p.y)) / det;
        }
    }
    *ok = 1;
    return along(p, d, t);
}

void BLine::print() const
{
    printf("line point %f %f %f direction %f %f %f\n", point.x, point.y, point.z, direction.x,
           direction.y, direction.z);
}

// ---------------------------------------------------------------------------
// BSegment

BSegment::BSegment(const BLine *line, const BFace *face, int s1, int s2, int s3)
    : line(line), endsSet(0), startDist(0), endDist(0), startType(0), middleType(0), endType(0),
      startVertex(nullptr), endVertex(nullptr), startPos{0, 0, 0}, endPos{0, 0, 0}
{
    // s1 to s3 are the signs of the face's corners against the other face's plane. A corner on the
    // plane becomes an end. When the other two corners lie on the same side, the line only touches
    // the face there, so the corner is set as both ends. splitFaces never passes three equal
    // signs, so both of those corners are nonzero in that case.
    if (s1 == 0) {
        setVertex(face->c1);
        if (s2 == s3)
            setVertex(face->c1);
    }
    if (s2 == 0) {
        setVertex(face->c2);
        if (s1 == s3)
            setVertex(face->c2);
    }
    if (s3 == 0) {
        setVertex(face->c3);
        if (s1 == s2)
            setVertex(face->c3);
    }
    // Any free ends come from edges whose corners are strictly on opposite sides. For example,
    // signs (1, 1, -1) make edges c2-c3 and c3-c1 the two ends, and signs (0, 1, -1) give c1 plus
    // edge c2-c3.
    if (endsSet < 2) {
        if (opposite_signs(s1, s2))
            setEdge(face->c1, face->c2);
        if (opposite_signs(s2, s3))
            setEdge(face->c2, face->c3);
        if (opposite_signs(s3, s1))
            setEdge(face->c3, face->c1);
    }
}

// Keeps startDist <= endDist by moving every field of an end together; middleType describes the
// whole segment and stays as it is.
void BSegment::swapEndsIfReversed()
{
    if (startDist <= endDist)
        return;
    std::swap(startDist, endDist);
    std::swap(startType, endType);
    std::swap(startVertex, endVertex);
    std::swap(startPos, endPos);
}

// Fills the first free end; a third call changes nothing.
void BSegment::setVertex(BVertex *vertex)
{
    if (endsSet == 0) {
        startVertex = vertex;
        startType = BSEGMENT_VERTEX;
        startPos = vertex->position;
        startDist = line->computePointToPointDistance(startPos);
        endsSet = 1;
    } else if (endsSet == 1) {
        endVertex = vertex;
        endType = BSEGMENT_VERTEX;
        endPos = vertex->position;
        endDist = line->computePointToPointDistance(endPos);
        endsSet = 2;
        // The same vertex at both ends means the cut only touches the face at that point. Two
        // distinct vertices mean the cut runs along the edge between them.
        if (startVertex->equals(endVertex))
            middleType = BSEGMENT_VERTEX;
        else if (startType == BSEGMENT_VERTEX)
            middleType = BSEGMENT_EDGE;
        swapEndsIfReversed();
    }
}

void BSegment::setEdge(BVertex *va, BVertex *vb)
{
    if (endsSet >= 2)
        return;
    // The end's vertex is recorded as va, the edge's first corner; the edge is later identified
    // from that corner.
    BLine edge(point3d_sub(vb->position, va->position), va->position);
    int ok = 0;
    // The ok flag is not read, so the returned point is used as is.
    Point3d_t where = line->computeLineIntersection(edge, &ok);
    double distance = line->computePointToPointDistance(where);
    if (endsSet == 0) {
        startVertex = va;
        startType = BSEGMENT_EDGE;
        startPos = where;
        startDist = distance;
        // An edge crossing means the cut passes through the face's interior.
        middleType = BSEGMENT_FACE;
        endsSet = 1;
    } else {
        endVertex = va;
        endType = BSEGMENT_EDGE;
        endPos = where;
        endDist = distance;
        middleType = BSEGMENT_FACE;
        endsSet = 2;
        swapEndsIfReversed();
    }
}

bool BSegment::intersect(const BSegment &other) const
{
    // True only if the two intervals along the line overlap by more than tol. For example, [0, 1]
    // and [1, 2] give 1 < 1 + tol, so the result is false.
    return !(endDist < other.startDist + tol || other.endDist < startDist + tol);
}

void BSegment::print() const
{
    printf("segment ends %d start %d (%f: %f %f %f) middle %d end %d (%f: %f %f %f)\n", endsSet,
           startType, startDist, startPos.x, startPos.y, startPos.z, middleType, endType, endDist,
           endPos.x, endPos.y, endPos.z);
}

// ---------------------------------------------------------------------------
// Splitting

int BObject::splitFaces(BObject *other)
{
    // Returns 1 on every path, including when the bounds are disjoint and nothing is done.
    if (!bound.overlap(other->bound))
        return 1;
    const int cap = split_face_cap(faces.count);
    // The other's faces stay as they are meanwhile: index their boxes, grown
    // so that every pair overlap() accepts is among the candidates.
    std::vector<BoxTree::Box> boxes;
    boxes.reserve(other->faces.count);
    for (int j = 0; j < other->faces.count; j++)
        boxes.push_back(grown_box(other->faces.items[j]->bound, 2 * tol));
    // Built once, since the other solid's faces do not change during the loop.
    const BoxTree tree(std::move(boxes));
    std::vector<int> near;
    // A broken face leaves a hole in its place until the end, so that
    // breaking costs no move of the faces after it.
    discardLeavesHole = true;
    holes = 0;
    for (int i = 0; i < faces.count; i++) {
        // Counts only live faces, because holes still occupy slots in faces.count.
        if (faces.count - holes > cap) {
            printf("splitFaces: stopped at %d faces\n", faces.count - holes);
            break;
        }
        BFace *f = faces.items[i];
        if (!f || !f->bound.overlap(other->bound) || !vorl_surface_is_marked(f->surface))
            continue;
        set_progress_bar_tick(faces.count, i);
        tree.overlapping(grown_box(f->bound, 0), near);
        for (int j : near) {
            BFace *g = other->faces.items[j];
            if (!vorl_surface_is_marked(g->surface) || !f->bound.overlap(g->bound))
                continue;
            // These are the signs of f's corners against g's plane. Equal signs mean f lies wholly
            // on one side or in the plane, so g does not cut it.
            int f1 = sign_of(computeDistance(f->c1, g));
            int f2 = sign_of(computeDistance(f->c2, g));
            int f3 = sign_of(computeDistance(f->c3, g));
            if (f1 == f2 && f2 == f3)
                continue;
            int g1 = sign_of(computeDistance(g->c1, f));
            int g2 = sign_of(computeDistance(g->c2, f));
            int g3 = sign_of(computeDistance(g->c3, f));
            if (g1 == g2 && g2 == g3)
                continue;
            // Nearly parallel planes: their line is lost in rounding.
            if (length(point3d_cross(f->normal, g->normal)) < tol)
                continue;
            // The segments are the parts of the common line inside f and inside g; only their
            // overlap is cut into f.
            BLine line(f, g);
            BSegment s1(&line, f, f1, f2, f3);
            BSegment s2(&line, g, g1, g2, g3);
            if (!s1.intersect(s2))
                continue;
            splitFace(i, s1, s2);
            // The face is still in place when splitFace only marked vertices or chose no break, so
            // the next candidate g is tried.
            if (faces.items[i] == f)
                continue;
            // A piece equal to the face takes its place and goes on.
            if (f->equals(faces.items[faces.count - 1])) {
                // Reported at its place among the faces without holes.
                printf("*** removing end and inserting at i %d\n", i - (holes - 1));
                // Fills hole i with the last piece, shortening the list by one and removing one
                // hole. f itself is gone, so the candidate loop continues with the piece in its
                // place.
                faces.items[i] = faces.items[faces.count - 1];
                faces.count--;
                holes--;
                continue;
            }
            // The pieces, at the end, come up in their turn.
            break;
        }
    }
    discardLeavesHole = false;
    int kept = 0;
    // Compacts out the holes while keeping the remaining faces in order.
    for (int i = 0; i < faces.count; i++)
        if (faces.items[i])
            faces.items[kept++] = faces.items[i];
    faces.count = kept;
    holes = 0;
    return 1;
}

void BObject::splitFace(int i, const BSegment &segment1, const BSegment &segment2)
{
    BFace *face = faces.items[i];
    Point3d_t startPos, endPos;
    int startType, endType;
    double startDist, endDist;
    // The cut is the overlap of both segments: the later of the two starts and the earlier of the
    // two ends. An end taken from segment2 lies where segment1 is in its middle, so that end gets
    // segment1's middleType.
    if (segment2.startDist > segment1.startDist + tol) {
        startDist = segment2.startDist;
        startType = segment1.middleType;
        startPos = segment2.startPos;
    } else {
        startDist = segment1.startDist;
        startType = segment1.startType;
        startPos = segment1.startPos;
    }
    if (segment1.endDist - tol > segment2.endDist) {
        endDist = segment2.endDist;
        endType = segment1.middleType;
        endPos = segment2.endPos;
    } else {
        endDist = segment1.endDist;
        endType = segment1.endType;
        endPos = segment1.endPos;
    }
    // Vertices always come from segment1, because they name corners or edges of this face.
    BVertex *startVertex = segment1.startVertex;
    BVertex *endVertex = segment1.endVertex;
    const int middleType = segment1.middleType;

    if (startType == BSEGMENT_VERTEX)
        startVertex->setStatus(BVERTEX_BOUNDARY);
    if (endType == BSEGMENT_VERTEX)
        endVertex->setStatus(BVERTEX_BOUNDARY);
    // With both ends at corners no new point is needed; marking those corners is the whole effect.
    if (startType == BSEGMENT_VERTEX && endType == BSEGMENT_VERTEX)
        return;

    BVertex *c1 = face->c1, *c2 = face->c2, *c3 = face->c3;
    if (middleType == BSEGMENT_EDGE) {
        int splitEdge;
        // Edge 1 is c1-c2, edge 2 is c2-c3, and edge 3 is c3-c1.
        if ((startVertex == c1 && endVertex == c2) || (startVertex == c2 && endVertex == c1))
            splitEdge = 1;
        else if ((startVertex == c2 && endVertex == c3) || (startVertex == c3 && endVertex == c2))
            splitEdge = 2;
        else
            splitEdge = 3;
        // A corner at one end, or equal distances, gives one new point and two pieces. Otherwise
        // the two points are ordered so that x1 lies toward the edge's first corner in c1 to c2 to
        // c3 order.
        if (startType == BSEGMENT_VERTEX)
            breakFaceInTwoEdge(i, endPos, splitEdge);
        else if (endType == BSEGMENT_VERTEX)
            breakFaceInTwoEdge(i, startPos, splitEdge);
        else if (startDist == endDist)
            breakFaceInTwoEdge(i, endPos, splitEdge);
        else if ((startVertex == c1 && endVertex == c2) || (startVertex == c2 && endVertex == c3) ||
                 (startVertex == c3 && endVertex == c1))
            breakFaceInThreeEdge(i, startPos, endPos, splitEdge);
        else
            breakFaceInThreeEdge(i, endPos, startPos, splitEdge);
        return;
    }
    // Only a cut that passes through the interior breaks the face; a single touched corner is left
    // as it is.
    if (middleType != BSEGMENT_FACE)
        return;
    // The edge end's vertex is the first corner of the crossed edge, as setEdge recorded it; each
    // break uses it to find that edge.
    const int V = BSEGMENT_VERTEX, E = BSEGMENT_EDGE, F = BSEGMENT_FACE;
    if (startType == V && endType == E)
        breakFaceInTwoVertex(i, endPos, endVertex);
    else if (startType == E && endType == V)
        breakFaceInTwoVertex(i, startPos, startVertex);
    else if (startType == V && endType == F)
        breakFaceInThreeVertex(i, endPos, startVertex);
    else if (startType == F && endType == V)
        breakFaceInThreeVertex(i, startPos, endVertex);
    else if (startType == E && endType == E)
        breakFaceInThreeVertices(i, startPos, endPos, startVertex, endVertex);
    else if (startType == E && endType == F)
        breakFaceInFour(i, startPos, endPos, startVertex);
    else if (startType == F && endType == E)
        breakFaceInFour(i, endPos, startPos, endVertex);
    else if (startType == F && endType == F) {
        // Both ends fall on one interior point, so the face is fanned around it.
        if (same_positions(startPos, endPos)) {
            breakFaceInThreeInner(i, startPos);
            return;
        }
        // The vertex the segment points at most directly.
        Point3d_t segment = point3d_sub(startPos, endPos);
        const BVertex *corners[3] = {c1, c2, c3};
        double value[3];
        // The unnormalized segment scales all three values by the same factor, so the comparison
        // still picks the corner whose direction best matches the segment. Ties fall to corner 3.
        for (int k = 0; k < 3; k++)
            value[k] = std::fabs(
                point3d_dot(segment, normalize_point3d(point3d_sub(endPos, corners[k]->position))));
        int lined;
        if (value[0] > value[1] && value[0] > value[2])
            lined = 1;
        else if (value[1] > value[2] && value[1] > value[0])
            lined = 2;
        else
            lined = 3;
        const Point3d_t &linedPos = corners[lined - 1]->position;
        // The points are passed so that x2 is always the end nearer the chosen corner;
        // breakFaceInFive joins that corner to x2.
        if (point3d_dist(linedPos, endPos) < point3d_dist(linedPos, startPos))
            breakFaceInFive(i, startPos, endPos, lined);
        else
            breakFaceInFive(i, endPos, startPos, lined);
    }
}

// ---------------------------------------------------------------------------
// Breaks

namespace {

// The corners of a new face: the face's c1 to c3 and the new points X1, X2
// (X when there is one).
enum { C1, C2, C3, X1, X2, X = X1 };
using Piece = int[3];

} // namespace

// pieces index into corners through the enum. The new points become boundary vertices in the slots
// X1 and X2.
int BObject::breakFace(int i, const Point3d_t *points, int point_count, const Piece *pieces,
                       int count)
{
    BFace *face = faces.items[i];
    BVertex *corners[5] = {face->c1, face->c2, face->c3, nullptr, nullptr};
    for (int k = 0; k < point_count; k++)
        corners[X1 + k] = addVertex(points[k], BVERTEX_BOUNDARY);
    // If any newFace call fails, the pieces already made are freed and the face is left in place,
    // with 0 returned.
    std::unique_ptr<BFace> made[5];
    for (int k = 0; k < count; k++) {
        made[k].reset(newFace(corners[pieces[k][0]], corners[pieces[k][1]],
                              corners[pieces[k][2]], face->surface));
        if (!made[k])
            return 0;
    }
    // The old face is discarded before the pieces are added. splitFaces takes the last added piece
    // to be faces.items[faces.count - 1].
    discardFace(i);
    for (int k = 0; k < count; k++)
        addFace(made[k].release());
    return 1;
}

int BObject::breakFaceInTwoEdge(int i, const Point3d_t &x, int edge)
{
    // Each row splits one edge at X. Every piece keeps the c1 to c2 to c3 turning of the original
    // face, so its normal points the same way.
    static const Piece pieces[3][2] = {
        {{C1, X, C3}, {X, C2, C3}},
        {{C2, X, C1}, {X, C3, C1}},
        {{C3, X, C2}, {X, C1, C2}},
    };
    return breakFace(i, &x, 1, pieces[edge - 1], 2);
}

int BObject::breakFaceInTwoVertex(int i, const Point3d_t &x, const BVertex *v)
{
    BFace *face = faces.items[i];
    // v is the first corner of the crossed edge, so c1 selects edge 1 (c1-c2).
    int edge = v->equals(face->c1) ? 1 : (v->equals(face->c2) ? 2 : 3);
    return breakFaceInTwoEdge(i, x, edge);
}

int BObject::breakFaceInThreeEdge(int i, const Point3d_t &x1, const Point3d_t &x2, int edge)
{
    // X1 lies toward the edge's first corner and X2 toward its second. The middle piece joins both
    // points to the opposite corner.
    static const Piece pieces[3][3] = {
        {{C1, X1, C3}, {X1, X2, C3}, {X2, C2, C3}},
        {{C2, X1, C1}, {X1, X2, C1}, {X2, C3, C1}},
        {{C3, X1, C2}, {X1, X2, C2}, {X2, C1, C2}},
    };
    const Point3d_t points[2] = {x1, x2};
    return breakFace(i, points, 2, pieces[edge - 1], 3);
}

int BObject::breakFaceInThreeInner(int i, const Point3d_t &x)
{
    static const Piece pieces[3] = {{C1, C2, X}, {C2, C3, X}, {C3, C1, X}};
    return breakFace(i, &x, 1, pieces, 3);
}

int BObject::breakFaceInThreeVertex(int i, const Point3d_t &x, const BVertex *v)
{
    // Every row holds the same three triangles around X, only rotated. The row decides which of
    // them is added last.
    static const Piece pieces[3][3] = {
        {{C1, C2, X}, {C2, C3, X}, {C3, C1, X}},
        {{C2, C3, X}, {C3, C1, X}, {C1, C2, X}},
        {{C3, C1, X}, {C1, C2, X}, {C2, C3, X}},
    };
    BFace *face = faces.items[i];
    int row = v->equals(face->c1) ? 0 : (v->equals(face->c2) ? 1 : 2);
    return breakFace(i, &x, 1, pieces[row], 3);
}

int BObject::breakFaceInThreeVertices(int i, const Point3d_t &x1, const Point3d_t &x2,
                                      const BVertex *vs, const BVertex *ve)
{
    // X1 lies on the edge starting at vs and X2 on the edge starting at ve. The corner shared by
    // those two edges is cut off, for example C2 in row 0.
    static const Piece pieces[6][3] = {
        {{C1, X1, X2}, {C1, X2, C3}, {X1, C2, X2}}, // vs c1, ve c2
        {{C1, X2, X1}, {C1, X1, C3}, {X2, C2, X1}}, // vs c2, ve c1
        {{C2, X1, X2}, {C2, X2, C1}, {X1, C3, X2}}, // vs c2, ve c3
        {{C2, X2, X1}, {C2, X1, C1}, {X2, C3, X1}}, // vs c3, ve c2
        {{C3, X1, X2}, {C3, X2, C2}, {X1, C1, X2}}, // vs c3, ve c1
        {{C3, X2, X1}, {C3, X1, C2}, {X2, C1, X1}}, // else
    };
    BFace *face = faces.items[i];
    const BVertex *c1 = face->c1, *c2 = face->c2, *c3 = face->c3;
    int row;
    if (vs->equals(c1) && ve->equals(c2))
        row = 0;
    else if (vs->equals(c2) && ve->equals(c1))
        row = 1;
    else if (vs->equals(c2) && ve->equals(c3))
        row = 2;
    else if (vs->equals(c3) && ve->equals(c2))
        row = 3;
    else if (vs->equals(c3) && ve->equals(c1))
        row = 4;
    else
        row = 5;
    const Point3d_t points[2] = {x1, x2};
    return breakFace(i, points, 2, pieces[row], 3);
}

int BObject::breakFaceInFour(int i, const Point3d_t &x1, const Point3d_t &x2, const BVertex *v)
{
    // X1 lies on the edge starting at v and X2 is inside the face. The four pieces fan around X2.
    static const Piece pieces[3][4] = {
        {{C1, X1, X2}, {X1, C2, X2}, {C2, C3, X2}, {C3, C1, X2}},
        {{C2, X1, X2}, {X1, C3, X2}, {C3, C1, X2}, {C1, C2, X2}},
        {{C3, X1, X2}, {X1, C1, X2}, {C1, C2, X2}, {C2, C3, X2}},
    };
    BFace *face = faces.items[i];
    int row = v->equals(face->c1) ? 0 : (v->equals(face->c2) ? 1 : 2);
    const Point3d_t points[2] = {x1, x2};
    return breakFace(i, points, 2, pieces[row], 4);
}

int BObject::breakFaceInFive(int i, const Point3d_t &x1, const Point3d_t &x2, int lined)
{
    // X1 and X2 are both inside the face. The lined corner (C1 in row 0) is joined only to X2, the
    // nearer point.
    static const Piece pieces[3][5] = {
        {{C2, C3, X1}, {C2, X1, X2}, {C3, X2, X1}, {C2, X2, C1}, {C3, C1, X2}},
        {{C3, C1, X1}, {C3, X1, X2}, {C1, X2, X1}, {C3, X2, C2}, {C1, C2, X2}},
        {{C1, C2, X1}, {C1, X1, X2}, {C2, X2, X1}, {C1, X2, C3}, {C2, C3, X2}},
    };
    const Point3d_t points[2] = {x1, x2};
    return breakFace(i, points, 2, pieces[lined - 1], 5);
}
