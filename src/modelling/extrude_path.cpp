// extrude_path.cpp: a profile swept along a path into a new object, with a
// mitred ring wherever the path turns.
#include "model/alloc.h"
#include "model/count_bounds.h"
#include "model/list.h"
#include "model/object.h"
#include "model/object_class.h"
#include "model/polygon_like.h"
#include "model/surface.h"
#include "model/vertex.h"
#include "modelling/extrude.h"
#include "shell/selection.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <vector>

namespace {

struct Vec3 {
    double x, y, z;
};

Vec3 vec(const point3_t &p)
{
    return {p.x, p.y, p.z};
}

point3_t point(const Vec3 &v)
{
    return {float(v.x), float(v.y), float(v.z)};
}

Vec3 operator+(const Vec3 &a, const Vec3 &b)
{
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}

Vec3 operator-(const Vec3 &a, const Vec3 &b)
{
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}

Vec3 operator*(double s, const Vec3 &v)
{
    return {s * v.x, s * v.y, s * v.z};
}

double dot(const Vec3 &a, const Vec3 &b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

Vec3 cross(const Vec3 &a, const Vec3 &b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

double cosine(const Vec3 &p, const Vec3 &q)
{
    const double lengths = std::sqrt(dot(p, p)) * std::sqrt(dot(q, q));
    return lengths == 0 ? 0 : dot(p, q) / lengths;
}

bool is_zero(const point3_t &p)
{
    return p.x == 0 && p.y == 0 && p.z == 0;
}

// Two directions closer than about a millionth of a radian to one line (or
// one of them zero) count as parallel: the nearest points of lines along
// them are not worth solving for.
bool nearly_parallel(const Vec3 &u, const Vec3 &w)
{
    const Vec3 n = cross(u, w);
    return dot(n, n) <= 1e-12 * dot(u, u) * dot(w, w);
}

Vertex *vertex_at(listitem *link)
{
    return static_cast<Vertex *>(link->data);
}

void trace(const char *format, ...) __attribute__((format(printf, 1, 2)));
void trace(const char *format, ...)
{
    if (!debug)
        return;
    va_list args;
    va_start(args, format);
    vfprintf(stderr, format, args);
    va_end(args);
}

// A new list of new vertices, one at map(position) of each listed vertex.
template <class Map> listitem *mapped_list(listitem *list, Map &&map)
{
    listitem *out = nullptr;
    listitem *tail = nullptr;
    for (listitem *link = list; link; link = link->next) {
        const point3_t at = map(vertex_at(link)->position);
        Vertex *vertex = new_vertex_set(at.x, at.y, at.z);
        if (!vertex)
            continue;
        if (listitem *added = list_add_item_fast(&out, tail, vertex))
            tail = added;
        else
            vertex_free(vertex);
    }
    return out;
}

} // namespace

void eap_get_vector(Vertex *a, Vertex *b, point3_t *out)
{
    *out = point(vec(b->position) - vec(a->position));
}

double eap_get_vector_product(const point3_t *p, const point3_t *q)
{
    return dot(vec(*p), vec(*q));
}

double eap_get_vector_length(const point3_t *p)
{
    return std::sqrt(dot(vec(*p), vec(*p)));
}

void eap_get_vector_axis(const point3_t *p, const point3_t *q, point3_t *out)
{
    if (!out)
        return;
    Vec3 axis = cross(vec(*p), vec(*q));
    const double length = std::sqrt(dot(axis, axis));
    if (length != 0)
        axis = (1 / length) * axis;
    *out = point(axis);
}

double eap_get_vector_cos_angle(const point3_t *p, const point3_t *q)
{
    return cosine(vec(*p), vec(*q));
}

double eap_get_vector_cos_angleV(Vertex *a, Vertex *b)
{
    return cosine(vec(a->position), vec(b->position));
}

int eap_matrix_xlines(double matrix[][4], int i, int j)
{
    for (int k = 0; k < 4; k++) {
        const double kept = matrix[i][k];
        matrix[i][k] = matrix[j][k];
        matrix[j][k] = kept;
    }
    return 1;
}

int eap_calc_utri(double matrix[3][4])
{
    for (int column = 0; column < 3; column++) {
        int pivot = column;
        for (int row = column + 1; row < 3; row++)
            if (std::fabs(matrix[row][column]) > std::fabs(matrix[pivot][column]))
                pivot = row;
        if (matrix[pivot][column] == 0)
            return 0;
        if (pivot != column)
            eap_matrix_xlines(matrix, pivot, column);
        for (int row = column + 1; row < 3; row++) {
            const double factor = matrix[row][column] / matrix[column][column];
            for (int k = column; k < 4; k++)
                matrix[row][k] -= factor * matrix[column][k];
        }
    }
    for (int row = 2; row >= 0; row--) {
        double value = matrix[row][3];
        for (int k = row + 1; k < 3; k++)
            value -= matrix[row][k] * matrix[k][3];
        matrix[row][3] = value / matrix[row][row];
    }
    return 1;
}

listitem *eap_vtx_list_from_surface(Surface *surface)
{
    listitem *out = nullptr;
    listitem *tail = nullptr;
    int number = 0;
    for (listitem *link = surface ? surface->corners : nullptr; link; link = link->next) {
        const point3_t at = static_cast<svertex_t *>(link->data)->vertex->position;
        trace("eap_vtx_list_from_surface1(): #%03d : (%f,%f,%f)\n", number, at.x, at.y, at.z);
        Vertex *vertex = new_vertex_set(at.x, at.y, at.z);
        listitem *added = vertex ? list_add_item_fast(&out, tail, vertex) : nullptr;
        if (added) {
            tail = added;
            trace("eap_vtx_list_from_surface2(): #%03d : (%f,%f,%f)\n", number, at.x, at.y,
                  at.z);
        } else {
            vertex_free(vertex);
        }
        number++;
    }
    return out;
}

void eap_vtx_list_get_centre(listitem *list, point3_t *out)
{
    Vec3 sum = {0, 0, 0};
    int count = 0;
    for (listitem *link = list; link; link = link->next, count++)
        sum = sum + vec(vertex_at(link)->position);
    *out = count ? point((1.0 / count) * sum) : point3_t{0, 0, 0};
    trace("eap_vtx_list_get_centre(): (%f,%f,%f)\n", out->x, out->y, out->z);
}

void eap_vtx_list_add_to_object(VorlObject *object, listitem *list)
{
    ObjectEnds ends(object);
    eap_vtx_list_add_to_object(ends, list, nullptr);
}

int eap_vtx_list_add_to_object(ObjectEnds &ends, listitem *list, std::vector<Vertex *> *added)
{
    int count = 0;
    for (listitem *link = list; link; link = link->next) {
        const point3_t at = vertex_at(link)->position;
        Vertex *vertex = new_vertex_set(at.x, at.y, at.z);
        if (!vertex)
            continue;
        if (!ends.add_vertex(vertex)) {
            vertex_free(vertex);
            continue;
        }
        if (added)
            added->push_back(vertex);
        count++;
    }
    return count;
}

listitem *eap_vtx_list_move(listitem *list, const point3_t *d)
{
    const Vec3 by = vec(*d);
    return mapped_list(list, [&](const point3_t &p) { return point(vec(p) + by); });
}

void eap_vtx_list_get_normal(listitem *list, const point3_t *centre, point3_t *out)
{
    const Vec3 c = vec(*centre);
    Vec3 sum = {0, 0, 0};
    for (listitem *link = list; link && link->next; link = link->next) {
        Vec3 n = cross(vec(vertex_at(link)->position) - c, vec(vertex_at(link->next)->position) - c);
        const double length = std::sqrt(dot(n, n));
        if (length != 0)
            sum = sum + (1 / length) * n;
    }
    const double length = std::sqrt(dot(sum, sum));
    *out = length != 0 ? point((1 / length) * sum) : point3_t{0, 0, 0};
    trace("eap_vtx_list_get_normal(): (%f,%f,%f)\n", out->x, out->y, out->z);
}

listitem *eap_vtx_list_rotate(listitem *list, const point3_t *centre, const point3_t *axis,
                              double cosine)
{
    // Any turn up to a half turn: a corner sharper than a right angle needs
    // all of it for the ring to come out square to the next segment. The
    // cosine may stray a rounding step outside -1 ... 1.
    const double c = std::clamp(cosine, -1.0, 1.0);
    const double s = std::sqrt(1 - c * c);
    trace("extrude_along_path(): rotating with center (%f,%f,%f) with S=%e\n", centre->x,
          centre->y, centre->z, s);
    const double x = axis->x, y = axis->y, z = axis->z, t = 1 - c;
    const double r[3][3] = {{x * x * t + c, x * y * t - z * s, x * z * t + y * s},
                            {y * x * t + z * s, y * y * t + c, y * z * t - x * s},
                            {z * x * t - y * s, z * y * t + x * s, z * z * t + c}};
    const Vec3 o = vec(*centre);
    return mapped_list(list, [&](const point3_t &p) {
        const Vec3 q = vec(p) - o;
        const Vec3 turned = {r[0][0] * q.x + r[0][1] * q.y + r[0][2] * q.z,
                             r[1][0] * q.x + r[1][1] * q.y + r[1][2] * q.z,
                             r[2][0] * q.x + r[2][1] * q.y + r[2][2] * q.z};
        return point(o + turned);
    });
}

Vertex *vtx_line_intersection(const Vertex *a, const Vertex *b, const Vertex *c, const Vertex *d)
{
    const Vec3 pa = vec(a->position), u = vec(b->position) - pa;
    const Vec3 w = vec(d->position) - vec(c->position);
    // Parallel lines (the same direction, opposite ones, or a line that is
    // a point) have no single nearest point: the end of a -> b stands for it.
    if (nearly_parallel(u, w))
        return new_vertex_set(b->position.x, b->position.y, b->position.z);
    const Vec3 n = cross(u, w), rhs = vec(c->position) - pa;
    double matrix[3][4] = {{u.x, -w.x, n.x, rhs.x}, {u.y, -w.y, n.y, rhs.y},
                           {u.z, -w.z, n.z, rhs.z}};
    if (!eap_calc_utri(matrix))
        return new_vertex_set(b->position.x, b->position.y, b->position.z);
    const point3_t at = point(pa + matrix[0][3] * u);
    return new_vertex_set(at.x, at.y, at.z);
}

listitem *eap_eap_vtx_list_get_intersection(listitem *l1, listitem *l2, listitem *l3,
                                            listitem *l4)
{
    listitem *out = nullptr;
    listitem *tail = nullptr;
    for (; l1 && l2 && l3 && l4; l1 = l1->next, l2 = l2->next, l3 = l3->next, l4 = l4->next)
        if (Vertex *vertex =
                vtx_line_intersection(vertex_at(l1), vertex_at(l2), vertex_at(l3), vertex_at(l4))) {
            if (listitem *added = list_add_item_fast(&out, tail, vertex))
                tail = added;
            else
                vertex_free(vertex);
        }
    return out;
}

namespace {

int refuse(const char *line, const char *dialog)
{
    fputs(line, stderr);
    message_dialog("%s", dialog);
    return 0;
}

int refuse_shape()
{
    return refuse("extrude_along_path(): must have exactly one surface and no children!\n",
                  "extrude path: objects must have exactly one surface and no children.");
}

// Whether the object can be a profile or a path; refuses it when not.
bool usable(VorlObject *object)
{
    if (object->numsurface != 1 || !object->surfacelist || object->childrenlist) {
        refuse_shape();
        return false;
    }
    // A group that holds its surface is taken as a polygon object is.
    if (!object_is_polygon_like(object)) {
        refuse("extrude_along_path(): object must be of type OBJECT_NORMAL!\n",
               "extrude path: objects must be have polygons.");
        return false;
    }
    return true;
}

Surface *only_surface(VorlObject *object)
{
    return static_cast<Surface *>(object->surfacelist->data);
}

// How the path goes on from one segment to the next.
enum class Turn { kStraight, kCorner, kBack };

// At a turn by the angle a the mitre reaches tan(a/2) times as far along
// the segments as the profile reaches across the turn. Beyond this bound
// (a turn within about a tenth of a degree of straight back) the ring's
// float corners would lie so far out that rounding would lose the
// profile's shape (a half turn puts them at infinity): such a path counts
// as turning back on itself.
constexpr double kLongestMitre = 1000;

Turn turn_of(const point3_t &d, const point3_t &d2)
{
    // Parallel covers a cosine of exactly 1, and steps along one line that
    // rounding left a hair apart, which a turn about their cross product
    // would only spoil.
    const Vec3 u = vec(d), w = vec(d2);
    if (nearly_parallel(u, w))
        return dot(u, w) > 0 ? Turn::kStraight : Turn::kBack;
    // tan(a/2) = |u x w| / (|u| |w| + u . w), without a division that a
    // turn right back would make infinite.
    const Vec3 n = cross(u, w);
    const double across = std::sqrt(dot(n, n));
    const double along = std::sqrt(dot(u, u)) * std::sqrt(dot(w, w)) + dot(u, w);
    return across > kLongestMitre * along ? Turn::kBack : Turn::kCorner;
}

point3_t minus(const point3_t &a, const point3_t &b)
{
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}

// The points the sweep walks: the path's corners, and for a closed path
// the first two again, so that it turns at every corner. Refuses a path
// with a segment of no length or one that turns back on itself, which have
// no turn to mitre (or one too long to hold). Results: false when refused.
bool walk_points(Surface *path, bool closed, std::vector<point3_t> *points)
{
    for (listitem *link = path->corners; link; link = link->next)
        points->push_back(static_cast<svertex_t *>(link->data)->vertex->position);
    if (closed) {
        points->push_back((*points)[0]);
        points->push_back((*points)[1]);
    }
    for (size_t k = 1; k < points->size(); k++)
        if (is_zero(minus((*points)[k], (*points)[k - 1]))) {
            refuse("extrude_along_path(): path has repeated points!\n",
                   "extrude path: path has repeated points.");
            return false;
        }
    for (size_t k = 2; k < points->size(); k++)
        if (turn_of(minus((*points)[k - 1], (*points)[k - 2]),
                    minus((*points)[k], (*points)[k - 1])) == Turn::kBack) {
            refuse("extrude_along_path(): path turns back on itself!\n",
                   "extrude path: path turns back on itself.");
            return false;
        }
    return true;
}

// The profile points turned about their centre to face along d.
listitem *aligned_profile(listitem *profile, const point3_t &centre, const point3_t &normal,
                          const point3_t &d)
{
    const double c = eap_get_vector_cos_angle(&normal, &d);
    point3_t axis;
    eap_get_vector_axis(&normal, &d, &axis);
    // A zero axis: the normal is along d already, or the profile has none.
    if (c == 1 || is_zero(axis)) {
        trace("extrude_along_path(): template and first segment of path are aligned.\n");
        const point3_t none = {0, 0, 0};
        return eap_vtx_list_move(profile, &none);
    }
    trace("extrude_along_path(): aligning template with first segment of path axis  (%f,%f,%f) "
          "angle %f.\n",
          axis.x, axis.y, axis.z, std::acos(c) * 180 / M_PI);
    return eap_vtx_list_rotate(profile, &centre, &axis, c);
}

// The rings of the sweep, stored in the new object as they come.
class Rings {
public:
    Rings(VorlObject *object, size_t size) : ends_(object), size_(size) {}
    void store(listitem *ring)
    {
        if (size_t(eap_vtx_list_add_to_object(ends_, ring, &vertices_)) != size_)
            complete_ = false;
        count_++;
    }
    bool complete() const { return complete_; }
    // Quads between ring k and ring k + 1, and with closed_path between the
    // last ring and the first; around the closing edge with closed_profile.
    void join(bool closed_profile, bool closed_path)
    {
        if (size_ == 0 || count_ < 2)
            return;
        const size_t bands = closed_path ? count_ : count_ - 1;
        for (size_t k = 0; k < bands; k++) {
            Vertex **r0 = &vertices_[k * size_];
            Vertex **r1 = &vertices_[((k + 1) % count_) * size_];
            for (size_t j = 1; j < size_; j++)
                quad(r0[j - 1], r0[j], r1[j], r1[j - 1]);
            if (closed_profile)
                quad(r0[size_ - 1], r0[0], r1[0], r1[size_ - 1]);
        }
    }

private:
    void quad(Vertex *a, Vertex *b, Vertex *c, Vertex *d)
    {
        Surface *surface = new_surface();
        if (!surface)
            return;
        listitem *tail = nullptr;
        for (Vertex *vertex : {a, b, c, d})
            tail = surface_add_vertex_fast(surface, vertex, 0, 0, tail);
        if (!ends_.add_surface(surface))
            surface_free(surface);
    }

    ObjectEnds ends_;
    size_t size_;
    size_t count_ = 0;
    bool complete_ = true;
    std::vector<Vertex *> vertices_; // ring k at k * size_
};

// Sweeps the profile along the walk into the object. Results: false when
// memory ran out on the way.
bool sweep(VorlObject *object, listitem *profile, size_t corners, bool closed_profile,
           const std::vector<point3_t> &walk, bool closed_path)
{
    point3_t centre, normal;
    eap_vtx_list_get_centre(profile, &centre);
    eap_vtx_list_get_normal(profile, &centre, &normal);
    point3_t d = minus(walk[1], walk[0]);
    if (eap_get_vector_product(&normal, &d) < 0)
        normal = {-normal.x, -normal.y, -normal.z};

    Rings rings(object, corners);
    listitem *a = aligned_profile(profile, centre, normal, d);
    if (!closed_path) {
        trace("extrude_along_path(): store the tmpl.\n");
        rings.store(a);
    }
    listitem *b = eap_vtx_list_move(a, &d);
    point3_t joint = centre;
    for (size_t k = 2; k < walk.size(); k++) {
        const point3_t d2 = minus(walk[k], walk[k - 1]);
        joint = {joint.x + d.x, joint.y + d.y, joint.z + d.z};
        trace("extrude_along_path(): PP is (%f,%f,%f).\n", joint.x, joint.y, joint.z);
        if (turn_of(d, d2) == Turn::kStraight) {
            trace("extrude_along_path(): store vl3 and advance.\n");
            rings.store(b);
            vorl_vertexlist_free(&a);
            a = b;
            b = eap_vtx_list_move(a, &d2);
        } else {
            point3_t axis;
            eap_get_vector_axis(&d, &d2, &axis);
            trace("extrude_along_path(): rotate around (%f,%f,%f).\n", axis.x, axis.y, axis.z);
            listitem *e = eap_vtx_list_rotate(b, &joint, &axis, eap_get_vector_cos_angle(&d, &d2));
            listitem *f = eap_vtx_list_move(e, &d2);
            trace("extrude_along_path(): intersect, store and advance.\n");
            listitem *mitre = eap_eap_vtx_list_get_intersection(a, b, e, f);
            rings.store(mitre);
            vorl_vertexlist_free(&mitre);
            vorl_vertexlist_free(&a);
            vorl_vertexlist_free(&b);
            a = e;
            b = f;
        }
        d = d2;
    }
    if (!closed_path)
        rings.store(b);
    vorl_vertexlist_free(&a);
    vorl_vertexlist_free(&b);
    if (!rings.complete())
        return false;
    rings.join(closed_profile, closed_path);
    return true;
}

} // namespace

int vorl_extrude_along_path()
{
    listitem *selected = vorl_selection_get_objects_ordered();
    const int count = list_count(selected);
    trace("extrude_along_path(): selection contains %d objects\n", count);
    VorlObject *profile_object = count == 2 ? static_cast<VorlObject *>(selected->data) : nullptr;
    VorlObject *path_object =
        count == 2 ? static_cast<VorlObject *>(selected->next->data) : nullptr;
    // An object with children brings them into the selection.
    const bool parent = count != 2 && objects_hold_polygon_like_parent(selected);
    list_free(&selected);
    if (parent)
        return refuse_shape();
    if (count != 2)
        return refuse("extrude_along_path(): can only operate on exactly two objects!\n",
                      "extrude path: can only operate on exactly two objects. Select the "
                      "profile then shift-select the path.");
    if (!usable(profile_object) || !usable(path_object))
        return 0;

    Surface *profile = only_surface(profile_object);
    Surface *path = only_surface(path_object);
    const bool closed_profile = profile->type != SURFACE_LINE;
    const bool closed_path = path->type != SURFACE_LINE;
    trace("extrude_along_path(): tmpl is %s\n", closed_profile ? "closed" : "open");
    trace("extrude_along_path(): path is %s\n", closed_path ? "closed" : "open");
    if (path->corner_count < 3)
        return refuse("extrude_along_path(): path must have at least 3 vertices!\n",
                      "extrude path: path must have at least 3 vertices.");
    // A profile of one point would give quads over a single vertex.
    if (profile->corner_count < 2)
        return refuse("extrude_along_path(): profile must have at least 2 vertices!\n",
                      "extrude path: profile must have at least 2 vertices.");
    // A ring of the profile at each corner of the path, joined by a quad per
    // profile edge.
    const double rings = double(profile->corner_count) * path->corner_count;
    if (!made_counts_fit("extrude path", rings, rings))
        return 0;
    std::vector<point3_t> walk;
    if (!walk_points(path, closed_path, &walk))
        return 0;
    object_calc_normals_force(profile_object);

    VorlObject *result = new_object(OBJECT_NORMAL);
    if (!result)
        return 0;
    listitem *points = eap_vtx_list_from_surface(profile);
    const bool made =
        sweep(result, points, size_t(list_count(points)), closed_profile, walk, closed_path);
    vorl_vertexlist_free(&points);
    if (!made) {
        fputs("extrude_along_path(): out of memory!\n", stderr);
        object_free(result);
        return 0;
    }
    object_calc_normals_force(result);
    const int pushed = add_undoable_world_add_object("Extrude along path", result);
    // A push refused unexecuted leaves the object with us.
    if (!pushed && !result->parent)
        object_free(result);
    redraw_all();
    return pushed;
}
