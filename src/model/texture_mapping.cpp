// texture_mapping.cpp: automatic texture coordinates (planar by view, spherical with seam and pole fixes) and angle helpers.
#include "model/texture_mapping.h"

#include "model/alloc.h"
#include "model/bounds.h"
#include "model/object_class.h"
#include "model/vertex.h"

#include <cmath>
#include <cstdio>
#include <vector>

namespace {

constexpr float kPi = 3.14159265358979323846f;

// Corners within this distance of the pole axis (on both other axes) are
// on the pole: their turn about the axis means nothing.
constexpr float kPoleTolerance = 5e-6f;

// Starting values of the u range searches; every u a mapping writes lies
// well inside them.
constexpr float kRangeStartLow = 100.0f;
constexpr float kRangeStartHigh = -100.0f;

constexpr int kAxisX = 0;
constexpr int kAxisY = 1;
constexpr int kAxisZ = 2;

// Which normalised coordinate gives u and v, and whether it is turned
// round (1 - n).
struct PlanarRule {
    int u_axis;
    bool u_flipped;
    int v_axis;
    bool v_flipped;
};

// By code 0-5, as each view sees its side of the object, so that the back,
// right and bottom views show the texture unmirrored.
const PlanarRule kViewRules[6] = {
    {kAxisX, false, kAxisY, false}, // 0 front
    {kAxisZ, false, kAxisY, false}, // 1 left
    {kAxisX, false, kAxisZ, true},  // 2 top
    {kAxisX, true, kAxisY, false},  // 3 back
    {kAxisZ, true, kAxisY, false},  // 4 right
    {kAxisX, true, kAxisZ, true},   // 5 bottom
};

// By code 0-5 over a given box: opposite views share a rule.
const PlanarRule kBoxRules[6] = {
    {kAxisX, false, kAxisY, false}, // 0, 3
    {kAxisZ, false, kAxisY, false}, // 1, 4
    {kAxisX, false, kAxisZ, true},  // 2, 5
    {kAxisX, false, kAxisY, false},
    {kAxisZ, false, kAxisY, false},
    {kAxisX, false, kAxisZ, true},
};

constexpr int kPlanarCodes = 6;
constexpr int kSphericalCode = 6;

float component(const point3_t &p, int axis)
{
    return axis == kAxisX ? p.x : axis == kAxisY ? p.y : p.z;
}

float dot(const point3_t &a, const point3_t &b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

// Offsets and extents of 0 give 0: a flat object seen edge-on maps to one
// line of the texture, not to a division by zero.
float normalised(float coordinate, float minimum, float extent)
{
    if (coordinate == minimum || extent == 0.0f)
        return 0.0f;
    return (coordinate - minimum) / extent;
}

svertex_t *corner_at(listitem *link)
{
    return static_cast<svertex_t *>(link->data);
}

void clear_texture_coords(listitem *surfaces)
{
    for (listitem *s = surfaces; s; s = s->next) {
        surface_changed(static_cast<Surface *>(s->data));
        for (listitem *c = static_cast<Surface *>(s->data)->corners; c; c = c->next)
            corner_at(c)->u = corner_at(c)->v = 0.0f;
    }
}

// Every corner of the surfaces gets (0, 0), then, for codes 0-5, the
// planar coordinates of the rule over the box.
void map_planar(listitem *surfaces, int code, const PlanarRule *rules, const point3_t &minimum,
                const point3_t &extent, const point3_t &scale)
{
    clear_texture_coords(surfaces);
    if (code < 0 || code >= kPlanarCodes)
        return;
    const PlanarRule &rule = rules[code];
    for (listitem *s = surfaces; s; s = s->next) {
        for (listitem *c = static_cast<Surface *>(s->data)->corners; c; c = c->next) {
            svertex_t *corner = corner_at(c);
            const point3_t &p = corner->vertex->position;
            float n_u = component(scale, rule.u_axis) *
                        normalised(component(p, rule.u_axis), component(minimum, rule.u_axis),
                                   component(extent, rule.u_axis));
            float n_v = component(scale, rule.v_axis) *
                        normalised(component(p, rule.v_axis), component(minimum, rule.v_axis),
                                   component(extent, rule.v_axis));
            corner->u = rule.u_flipped ? 1.0f - n_u : n_u;
            corner->v = rule.v_flipped ? 1.0f - n_v : n_v;
        }
    }
}

// The pole, the reference direction (u's zero turn) and the side that
// tells the two half turns apart, by pole axis.
struct SphereFrame {
    point3_t pole;
    point3_t reference;
    point3_t side;
};

SphereFrame sphere_frame(int axis)
{
    if (axis == kAxisX)
        return {{1, 0, 0}, {0, 0, 1}, {0, -1, 0}};
    if (axis == kAxisZ)
        return {{0, 0, 1}, {0, 1, 0}, {-1, 0, 0}};
    return {{0, 1, 0}, {0, 0, 1}, {1, 0, 0}};
}

// The two axes across the pole axis, for the on-the-pole test.
void cross_axes(int axis, int *first, int *second)
{
    if (axis == kAxisX) {
        *first = kAxisY;
        *second = kAxisZ;
    } else if (axis == kAxisZ) {
        *first = kAxisY;
        *second = kAxisX;
    } else {
        *first = kAxisX;
        *second = kAxisZ;
    }
}

// u's turn about the pole as a fraction in [0, 1]: the angle from the
// reference direction, on one half turn or the other by the side.
float turn_about_pole(const SphereFrame &frame, const point3_t &d, float polar_angle)
{
    float across = std::sin(polar_angle);
    float towards_reference = dot(frame.reference, d);
    float x;
    // Only a direction along the pole has no turn; there the quotient is
    // +-infinity or not a number, both of which clamp.
    if (across == 0.0f)
        x = towards_reference < 0.0f ? -1.0f : 1.0f;
    else
        x = towards_reference / across;
    if (std::isnan(x) || x > 1.0f)
        x = 1.0f;
    else if (x < -1.0f)
        x = -1.0f;
    float t = std::acos(x) / (2.0f * kPi) + 0.5f;
    return dot(frame.side, d) > 0.0f ? t : 1.0f - t;
}

void map_spherical_corner(svertex_t *corner, int axis, const SphereFrame &frame,
                          const point3_t &centre)
{
    const point3_t &p = corner->vertex->position;
    point3_t d = {p.x - centre.x, p.y - centre.y, p.z - centre.z};
    normalize_point(&d);
    float polar_angle = std::acos(dot(frame.pole, d));
    float u;
    float v = 1.0f - polar_angle / kPi;
    bool named_axis = axis == kAxisX || axis == kAxisY || axis == kAxisZ;
    float along_pole = named_axis ? component(d, axis) : 0.0f;
    if (named_axis && (along_pole == 1.0f || along_pole == -1.0f))
        u = 0.5f;
    else
        u = turn_about_pole(frame, d, polar_angle);
    if (axis == kAxisZ) {
        u = 1.0f - u;
        v = -v;
    }
    corner->u = u;
    corner->v = v;
}

// Lowers every u of the surface by 1 when its range lies more beyond u = 1
// than below it.
void lower_when_mostly_beyond_one(Surface *surface, float lowest, float highest)
{
    if (highest - 1.0f <= 1.0f - lowest)
        return;
    for (listitem *c = surface->corners; c; c = c->next)
        corner_at(c)->u -= 1.0f;
}

// The u range of corners as the searches here take it: NaN is passed over,
// and of equal values (0 and -0) the first in corner order stays.
struct URange {
    float lowest = kRangeStartLow;
    float highest = kRangeStartHigh;

    // A u behind the corners already taken.
    void add(float u)
    {
        if (u < lowest)
            lowest = u;
        if (u > highest)
            highest = u;
    }
    // A u in front of the corners already taken.
    void add_in_front(float u)
    {
        if (u <= lowest)
            lowest = u;
        if (u >= highest)
            highest = u;
    }
    // The range of these corners and then of the later ones.
    URange then(const URange &later) const
    {
        URange both = *this;
        if (later.lowest < both.lowest)
            both.lowest = later.lowest;
        if (later.highest > both.highest)
            both.highest = later.highest;
        return both;
    }
};

} // namespace

void calc_texture_coors(VorlObject *object, int code)
{
    if (!object)
        return;
    debugf("calc_texture_coors\n");
    point3_t extent;
    point3_t minimum;
    find_object_size(object, &extent);
    find_object_min(object, &minimum);
    map_planar(object->surfacelist, code, kViewRules, minimum, extent, {1.0f, 1.0f, 1.0f});
    for (listitem *link = object->childrenlist; link; link = link->next)
        calc_texture_coors(static_cast<VorlObject *>(link->data), code);
}

void surfaces_calc_texture_coors_bound(listitem *surfaces, int code, const point3_t *min,
                                       const point3_t *max, const point3_t *scale)
{
    debugf("surfaces_calc_texture_coors_bound\n");
    if (code == kSphericalCode) {
        point3_t centre = {min->x + (max->x - min->x) / 2.0f, min->y + (max->y - min->y) / 2.0f,
                           min->z + (max->z - min->z) / 2.0f};
        map_spherical(surfaces, kAxisY, &centre);
        return;
    }
    point3_t extent = {std::fabs(max->x - min->x), std::fabs(max->y - min->y),
                       std::fabs(max->z - min->z)};
    map_planar(surfaces, code, kBoxRules, *min, extent, *scale);
}

void surfaces_calc_texture_coors(listitem *surfaces, int code)
{
    point3_t scale = {1.0f, 1.0f, 1.0f};
    surfaces_calc_texture_coors_bound(surfaces, code, &currentselection->min,
                                      &currentselection->max, &scale);
}

void map_spherical(listitem *surfaces, int axis, const point3_t *centre)
{
    SphereFrame frame = sphere_frame(axis);
    for (listitem *s = surfaces; s; s = s->next) {
        auto *surface = static_cast<Surface *>(s->data);
        surface_changed(surface);
        for (listitem *c = surface->corners; c; c = c->next)
            map_spherical_corner(corner_at(c), axis, frame, *centre);
        FixUVWrap(surface);
    }
    sphere_fix_polar_mapping(surfaces, axis, centre);
}

void FixUVWrap(Surface *surface)
{
    if (!surface->corners)
        return;
    surface_changed(surface);
    // Two corners lie 0.5 or more apart exactly when the range does; one
    // pass instead of comparing every pair of a large polygon.
    float lowest = INFINITY;
    float highest = -INFINITY;
    for (listitem *c = surface->corners; c; c = c->next) {
        float u = corner_at(c)->u;
        if (u < lowest)
            lowest = u;
        if (u > highest)
            highest = u;
    }
    if (!(highest - lowest >= 0.5f))
        return;
    URange wrapped;
    for (listitem *c = surface->corners; c; c = c->next) {
        svertex_t *corner = corner_at(c);
        if (corner->u < 0.5f)
            corner->u += 1.0f;
        wrapped.add(corner->u);
    }
    lower_when_mostly_beyond_one(surface, wrapped.lowest, wrapped.highest);
}

void sphere_fix_polar_mapping(listitem *surfaces, int axis, const point3_t *centre)
{
    int first;
    int second;
    cross_axes(axis, &first, &second);
    auto on_pole = [&](const svertex_t *corner) {
        const point3_t &p = corner->vertex->position;
        return std::fabs(component(p, first) - component(*centre, first)) < kPoleTolerance &&
               std::fabs(component(p, second) - component(*centre, second)) < kPoleTolerance;
    };
    // A pole corner takes the middle of the other corners' range as it
    // stands at its turn: the corners in front already fixed, those behind
    // not yet. The ranges behind each corner are gathered first, walking
    // backwards, so that a surface costs its corners once however many of
    // them lie on the pole.
    std::vector<svertex_t *> corners;
    std::vector<URange> behind; // behind[i]: the range of the corners after i
    for (listitem *s = surfaces; s; s = s->next) {
        auto *surface = static_cast<Surface *>(s->data);
        surface_changed(surface);
        corners.clear();
        for (listitem *c = surface->corners; c; c = c->next)
            corners.push_back(corner_at(c));
        behind.resize(corners.size());
        URange later;
        for (size_t i = corners.size(); i-- > 0;) {
            behind[i] = later;
            later.add_in_front(corners[i]->u);
        }
        URange fixed; // the corners in front, as they now stand
        for (size_t i = 0; i < corners.size(); i++) {
            if (corners.size() > 1 && on_pole(corners[i])) {
                URange others = fixed.then(behind[i]);
                corners[i]->u = (others.lowest + others.highest) / 2.0f;
            }
            fixed.add(corners[i]->u);
        }
        lower_when_mostly_beyond_one(surface, fixed.lowest, fixed.highest);
    }
}

float xyztoh(float x, float y, float)
{
    if (x == 0.0f && y == 0.0f)
        return 0.0f;
    if (y == 0.0f)
        return x < 0.0f ? kPi / 2.0f : -kPi / 2.0f;
    if (y < 0.0f)
        return kPi - std::atan(x / y);
    return -std::atan(x / y);
}

void xyztohp(float x, float y, float z, float *heading, float *pitch)
{
    *heading = xyztoh(x, z, y);
    if (x == 0.0f && z == 0.0f) {
        *pitch = y > 0.0f ? kPi / 2.0f : y < 0.0f ? -kPi / 2.0f : 0.0f;
        return;
    }
    *pitch = std::atan(y / std::sqrt(x * x + z * z));
}

float xyztoangle(float x, float y, float)
{
    const double full_turn = 2.0 * M_PI;
    double angle = std::atan2(double(y), double(x));
    if (angle < 0.0)
        angle += full_turn;
    // A tiny negative angle rounds up to a whole turn, which is 0.
    if (angle >= full_turn)
        angle = 0.0;
    printf("at %f %fdegs\n", angle, angle * 180.0 / M_PI);
    return float(angle / full_turn);
}
