// boolean_classify.cpp: each face of a split solid found inside or outside
// the other solid, or on its surface facing the same or the opposite way.
#include "modelling/boolean_box_tree.h"
#include "modelling/boolean_solid.h"
#include "model/alloc.h"
#include "modelling/boolean.h"
#include "shell/tcl_bridge.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <cstdio>
#include <random>
#include <vector>

namespace {

const double kTolerance = kBooleanTolerance;
// Every boolean command starts the perturbation from the same seed.
const unsigned kBooleanRandomSeed = 1;
// A ray that keeps lying in faces' planes or meeting their edges gives up
// after this many turns.
const int kMaxPerturbations = 1000;
// Line positions of an edge against a point.
enum { LINE_UP = 7, LINE_DOWN = 8, LINE_ON = 9, LINE_NONE = 10 };

// The perturbation's own generator, so that a boolean result never
// depends on anybody else's use of rand.
std::minstd_rand &perturbation_random()
{
    static std::minstd_rand random(kBooleanRandomSeed);
    return random;
}

double dot(const Point3d_t &a, const Point3d_t &b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

// The edge (p1, p2) against the point, over the parameter axis s and the
// value axis t of a projection: where the edge crosses the point's s, is
// its t above, below or at the point's?
int line_position(double s, double t, double s1, double t1, double s2, double t2)
{
    if (std::fabs(s1 - s2) > kTolerance && ((s >= s1 && s <= s2) || (s <= s1 && s >= s2))) {
        const double at = t1 + (s - s1) / (s2 - s1) * (t2 - t1);
        if (at > t + kTolerance)
            return LINE_UP;
        if (at < t - kTolerance)
            return LINE_DOWN;
        return LINE_ON;
    }
    return LINE_NONE;
}

// Every corner of face lies in other's plane: within a thousandth of the
// solids' tolerance, far below the gap of surfaces that merely run close
// (their slivers' corners lie on the surface but off this face's plane),
// yet never below what rounding leaves in points cut at the corners' size.
bool in_plane_of(const BFace &face, const BFace &other, double tolerance)
{
    double largest = 0;
    for (const BVertex *corner : {face.c1, face.c2, face.c3})
        largest = std::max({largest, std::fabs(corner->position.x),
                            std::fabs(corner->position.y), std::fabs(corner->position.z)});
    const double within =
        std::max(1e-3 * tolerance, 64 * std::numeric_limits<double>::epsilon() * largest);
    for (const BVertex *corner : {face.c1, face.c2, face.c3})
        if (std::fabs(dot(other.normal, point3d_sub(corner->position, other.c1->position))) >=
            within)
            return false;
    return true;
}

} // namespace

void boolean_seed_random()
{
    perturbation_random().seed(kBooleanRandomSeed);
}

void BLine::perturbDirection()
{
    debugf("PURTURBING LINE %f %f %f\n", direction.x, direction.y, direction.z);
    std::minstd_rand &random = perturbation_random();
    // A value in [0, 1) scaled by 1e-5, as rand() / 2^31 would give.
    const double span = double(random.max() - random.min()) + 1.0;
    const float scale = 1e-5f;
    direction.x += double(random() - random.min()) / span * scale;
    direction.y += double(random() - random.min()) / span * scale;
    direction.z += double(random() - random.min()) / span * scale;
    debugf("PURTURBed LINE %f %f %f\n\n", direction.x, direction.y, direction.z);
}

int BFace::linePositionInX(const Point3d_t &point, const Point3d_t &p1, const Point3d_t &p2) const
{
    return line_position(point.y, point.z, p1.y, p1.z, p2.y, p2.z);
}

int BFace::linePositionInY(const Point3d_t &point, const Point3d_t &p1, const Point3d_t &p2) const
{
    return line_position(point.x, point.z, p1.x, p1.z, p2.x, p2.z);
}

int BFace::linePositionInZ(const Point3d_t &point, const Point3d_t &p1, const Point3d_t &p2) const
{
    return line_position(point.x, point.y, p1.x, p1.y, p2.x, p2.y);
}

int BFace::hasPoint(const Point3d_t &point) const
{
    int (BFace::*position)(const Point3d_t &, const Point3d_t &, const Point3d_t &) const;
    if (std::fabs(normal.x) > kTolerance)
        position = &BFace::linePositionInX;
    else if (std::fabs(normal.y) > kTolerance)
        position = &BFace::linePositionInY;
    else
        position = &BFace::linePositionInZ;
    const int results[3] = {(this->*position)(point, c1->position, c2->position),
                            (this->*position)(point, c2->position, c3->position),
                            (this->*position)(point, c3->position, c1->position)};
    bool up = false, down = false, on = false;
    for (int result : results) {
        up |= result == LINE_UP;
        down |= result == LINE_DOWN;
        on |= result == LINE_ON;
    }
    return (up && down) || on ? 1 : 0;
}

int BFace::hasPoint(const Point3d_t &point, double tolerance) const
{
    return placePoint(point, tolerance) != BFACE_POINT_OFF ? 1 : 0;
}

int BFace::placePoint(const Point3d_t &point, double tolerance) const
{
    // Seen along the normal's largest component, the point must lie within
    // the tolerance on the inner side of every edge: no edge is left out
    // for running along the projection's axis, so a point on the edge
    // between two faces lies in both.
    const double n[3] = {std::fabs(normal.x), std::fabs(normal.y), std::fabs(normal.z)};
    const int drop = n[0] >= n[1] && n[0] >= n[2] ? 0 : (n[1] >= n[2] ? 1 : 2);
    auto project = [drop](const Point3d_t &q, double out[2]) {
        const double c[3] = {q.x, q.y, q.z};
        out[0] = c[(drop + 1) % 3];
        out[1] = c[(drop + 2) % 3];
    };
    double corner[3][2], p[2];
    project(c1->position, corner[0]);
    project(c2->position, corner[1]);
    project(c3->position, corner[2]);
    project(point, p);
    auto cross = [](const double a[2], const double b[2], const double c[2]) {
        return (b[0] - a[0]) * (c[1] - a[1]) - (b[1] - a[1]) * (c[0] - a[0]);
    };
    const double turn = cross(corner[0], corner[1], corner[2]);
    if (turn == 0)
        return BFACE_POINT_OFF;
    bool on_border = false;
    for (int k = 0; k < 3; k++) {
        const double *from = corner[k], *to = corner[(k + 1) % 3];
        const double length = std::hypot(to[0] - from[0], to[1] - from[1]);
        const double inward = (turn > 0 ? 1 : -1) * cross(from, to, p);
        if (inward < -tolerance * length)
            return BFACE_POINT_OFF;
        on_border |= inward <= tolerance * length;
    }
    return on_border ? BFACE_POINT_ON_BORDER : BFACE_POINT_IN;
}

int BFace::simpleClassify()
{
    for (const BVertex *corner : {c1, c2, c3})
        if (corner->status == BVERTEX_INSIDE || corner->status == BVERTEX_OUTSIDE) {
            status = corner->status;
            return 1;
        }
    return 0;
}

void BFace::rayTraceClassify(BObject *other)
{
    rayTraceClassify(other, ray_tree(other));
}

void BFace::rayTraceClassify(BObject *other, const BoxTree &tree)
{
    // Distances against the other solid's tolerance; the cosines of
    // angles against the fixed one.
    const double tolerance = other->tolerance;
    const double kFlat = kBooleanTolerance;
    const Point3d_t centroid = {(c1->position.x + c2->position.x + c3->position.x) / 3,
                                (c1->position.y + c2->position.y + c3->position.y) / 3,
                                (c1->position.z + c2->position.z + c3->position.z) / 3};
    BLine ray(normal, centroid);
    double closest_distance = 1e9;
    const BFace *closest = nullptr;
    // The nearest hit so far lies on an edge or a corner of a face: there
    // faces turned towards the ray and away from it may meet, and which of
    // them comes first says nothing of whether the ray enters the solid.
    bool grazing = false;
    int perturbations = 0;
    // Turns the ray a little and looks again from the first face. Results:
    // false when it has turned too often.
    auto turn_ray = [&](std::vector<int> &near) {
        if (++perturbations > kMaxPerturbations) {
            printf("boolean: a face's ray kept lying in other faces' planes or meeting their "
                   "edges - face left unclassified\n");
            return false;
        }
        ray.perturbDirection();
        closest_distance = 1e9;
        closest = nullptr;
        grazing = false;
        tree.along_line(ray.getPoint(), ray.getDirection(), near);
        return true;
    };
    // Only the faces whose boxes the ray's line meets can stop it; they are
    // looked at in the solid's order.
    std::vector<int> near;
    tree.along_line(ray.getPoint(), ray.getDirection(), near);
    for (size_t k = 0;; k++) {
        if (k == near.size()) {
            // A nearest hit on an edge or a corner is cast again.
            if (!grazing || closest_distance < tolerance)
                break;
            if (!turn_ray(near))
                return;
            k = (size_t)-1;
            continue;
        }
        const BFace *face = other->getFace(near[k]);
        const double along = dot(face->normal, ray.getDirection());
        int ok = 0;
        const Point3d_t hit = ray.computePlaneIntersection(face->normal, face->c1->position, &ok);
        if (!ok)
            continue;
        const double distance = ray.computePointToPointDistance(hit);
        if (std::fabs(distance) < tolerance && std::fabs(along) < kFlat) {
            // The ray lies in the face's plane.
            if (!turn_ray(near))
                return;
            k = (size_t)-1;
        } else if (std::fabs(distance) < tolerance && std::fabs(along) > kFlat) {
            if (face->hasPoint(hit, tolerance)) {
                closest = face;
                closest_distance = 0;
                grazing = false;
                break;
            }
        } else if (std::fabs(distance) >= tolerance && std::fabs(along) > kFlat &&
                   distance > tolerance && distance < closest_distance + tolerance) {
            const int place = face->placePoint(hit, tolerance);
            if (place == BFACE_POINT_OFF)
                continue;
            // Hits within the tolerance of each other are one hit: on an
            // edge or a corner when any of them is.
            const bool tied = distance > closest_distance - tolerance;
            grazing = (tied && grazing) || place == BFACE_POINT_ON_BORDER;
            if (distance < closest_distance) {
                closest = face;
                closest_distance = distance;
            }
        }
    }
    if (!closest) {
        status = BFACE_OUTSIDE;
        return;
    }
    const double along = dot(closest->normal, ray.getDirection());
    if (std::fabs(closest_distance) < tolerance) {
        const double side = dot(closest->normal, point3d_sub(centroid, closest->c1->position));
        if (!in_plane_of(*this, *closest, tolerance) && side != 0) {
            // A sliver between cuts, its corners on the other surface but
            // not in this face of it: it lies on one side, however close.
            status = side < 0 ? BFACE_INSIDE : BFACE_OUTSIDE;
        } else if (along > kFlat) {
            status = BFACE_SAME;
        } else if (along < -kFlat) {
            status = BFACE_OPPOSITE;
        }
    } else if (along > kFlat) {
        status = BFACE_INSIDE;
    } else if (along < -kFlat) {
        status = BFACE_OUTSIDE;
    }
}

void BFace::invert()
{
    BVertex *first = c1;
    c1 = c2;
    c2 = first;
    flags |= BFACE_INVERTED;
}

void BObject::classifyFaces(BObject *other)
{
    const BoxTree tree = ray_tree(other);
    const int count = getNumFaces();
    for (int i = 0; i < count; i++) {
        set_progress_bar_tick(count, i);
        BFace *face = getFace(i);
        if (face->simpleClassify())
            continue;
        face->rayTraceClassify(other, tree);
        for (BVertex *corner : {face->c1, face->c2, face->c3})
            if (corner->status == BVERTEX_UNKNOWN)
                corner->mark(face->status);
    }
    set_progress_bar(0);
}

void BObject::invertInsideFaces()
{
    for (int i = 0; i < getNumFaces(); i++)
        if (getFace(i)->status == BFACE_INSIDE)
            getFace(i)->invert();
}
