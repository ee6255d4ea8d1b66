// boolean_corefine.cpp: the cuts of two solids along each other, found
// from their faces as built, each cut face triangulated afresh with its
// cuts as edges, and the cuts' points too close for single precision made
// one.
#include "modelling/boolean_corefine.h"

#include "modelling/boolean_box_tree.h"
#include "modelling/face_triangulation.h"
#include "model/surface.h"
#include "model/vorl_array.h"
#include "shell/tcl_bridge.h"
#include "modelling/exact_predicates.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <unordered_map>
#include <utility>
#include <vector>

namespace {

exact::Point3 as_exact(const Point3d_t &p)
{
    return {p.x, p.y, p.z};
}

Point3d_t along(const Point3d_t &from, const Point3d_t &to, double t)
{
    return {from.x + t * (to.x - from.x), from.y + t * (to.y - from.y),
            from.z + t * (to.z - from.z)};
}

// The exact side of v against g's plane: +1 where g's normal points.
int side_of(const BFace *g, const BVertex *v)
{
    return exact::orient3d(as_exact(g->c1->position), as_exact(g->c2->position),
                           as_exact(g->c3->position), as_exact(v->position));
}

bool lexically_before(const Point3d_t &a, const Point3d_t &b)
{
    if (a.x != b.x)
        return a.x < b.x;
    if (a.y != b.y)
        return a.y < b.y;
    return a.z < b.z;
}

// Where the edge (u, v) crosses g's plane. The ends are taken in one order
// whichever face of the edge asks, so that the point comes out the same to
// the last bit.
Point3d_t edge_plane_point(const BVertex *u, const BVertex *v, const BFace *g)
{
    if (lexically_before(v->position, u->position))
        std::swap(u, v);
    const Point3d_t &o = g->c1->position;
    const Point3d_t n = point3d_cross(point3d_sub(g->c2->position, o), point3d_sub(g->c3->position, o));
    const double du = point3d_dot(n, point3d_sub(u->position, o));
    const double dv = point3d_dot(n, point3d_sub(v->position, o));
    const double t = std::min(1.0, std::max(0.0, du / (du - dv)));
    return along(u->position, v->position, t);
}

// One end of the stretch in which a face meets the other face's plane: a
// corner of the face (its vertex) or the crossing of one of its edges.
struct End {
    Point3d_t position;
    const BVertex *vertex; // the corner, or NULL
    double t;              // the place along the two planes' line
};

// The ends where face meets the plane of other, by the corners' exact
// sides. Results: their number (2 when the face crosses or lies along the
// plane, fewer when it only touches it).
int plane_ends(const BFace *face, const int sides[3], const BFace *other, End ends[2])
{
    const BVertex *corners[3] = {face->c1, face->c2, face->c3};
    int count = 0;
    for (int k = 0; k < 3 && count < 2; k++)
        if (sides[k] == 0)
            ends[count++] = {corners[k]->position, corners[k], 0};
    for (int k = 0; k < 3 && count < 2; k++) {
        const int next = (k + 1) % 3;
        if (sides[k] * sides[next] < 0)
            ends[count++] = {edge_plane_point(corners[k], corners[next], other), nullptr, 0};
    }
    return count;
}

void order_along(End ends[2], const Point3d_t &direction)
{
    for (int k = 0; k < 2; k++)
        ends[k].t = point3d_dot(direction, ends[k].position);
    if (ends[1].t < ends[0].t)
        std::swap(ends[0], ends[1]);
}

// Numbers of points in the cells of a grid, so that those near a point are
// found without a walk over all of them.
class PointCells {
public:
    explicit PointCells(double cell) : cell_(std::max(cell, 1e-300)) {}

    void add(const Point3d_t &p, int id) { cells_[key(p.x, p.y, p.z)].push_back(id); }
    // Calls visit(id) for every point in the cells that the box of half
    // width reach around p meets (a superset of the points within reach).
    template <class Visit> void visit_near(const Point3d_t &p, double reach, Visit visit) const
    {
        const Key low = key(p.x - reach, p.y - reach, p.z - reach);
        const Key high = key(p.x + reach, p.y + reach, p.z + reach);
        for (int64_t x = low.x; x <= high.x; x++)
            for (int64_t y = low.y; y <= high.y; y++)
                for (int64_t z = low.z; z <= high.z; z++) {
                    auto cell = cells_.find({x, y, z});
                    if (cell != cells_.end())
                        for (int id : cell->second)
                            visit(id);
                }
    }

private:
    struct Key {
        int64_t x, y, z;
        bool operator==(const Key &o) const { return x == o.x && y == o.y && z == o.z; }
    };
    struct KeyHash {
        size_t operator()(const Key &k) const
        {
            uint64_t h = uint64_t(k.x) * 0x9E3779B97F4A7C15ull;
            h ^= uint64_t(k.y) * 0xC2B2AE3D27D4EB4Full + (h << 6) + (h >> 2);
            h ^= uint64_t(k.z) * 0x165667B19E3779F9ull + (h << 6) + (h >> 2);
            return size_t(h);
        }
    };
    Key key(double x, double y, double z) const
    {
        return {int64_t(std::floor(x / cell_)), int64_t(std::floor(y / cell_)),
                int64_t(std::floor(z / cell_))};
    }

    double cell_;
    std::unordered_map<Key, std::vector<int>, KeyHash> cells_;
};

bool within(const Point3d_t &a, const Point3d_t &b, double distance)
{
    return std::fabs(a.x - b.x) <= distance && std::fabs(a.y - b.y) <= distance &&
           std::fabs(a.z - b.z) <= distance;
}

// Points within the tolerance of each other share one number; the first
// position given stands for all of them.
class PointPool {
public:
    explicit PointPool(double tolerance) : tolerance_(tolerance), cells_(tolerance * 64) {}

    int add(const Point3d_t &p)
    {
        const int found = find(p);
        if (found >= 0)
            return found;
        points_.push_back(p);
        cells_.add(p, int(points_.size()) - 1);
        return int(points_.size()) - 1;
    }
    const Point3d_t &at(int id) const { return points_[id]; }

private:
    int find(const Point3d_t &p) const
    {
        int best = -1;
        cells_.visit_near(p, tolerance_, [&](int id) {
            if (within(points_[id], p, tolerance_) && (best < 0 || id < best))
                best = id;
        });
        return best;
    }

    double tolerance_;
    std::vector<Point3d_t> points_;
    PointCells cells_;
};

uint64_t pair_key(int a, int b)
{
    if (a > b)
        std::swap(a, b);
    return (uint64_t(uint32_t(a)) << 32) | uint32_t(b);
}

// The distance from p to the segment (u, v) when p lies beside its inside,
// with its place along it in *t; else a negative distance.
double distance_beside(const Point3d_t &p, const Point3d_t &u, const Point3d_t &v, double *t)
{
    const Point3d_t e = point3d_sub(v, u);
    const double length2 = point3d_dot(e, e);
    if (length2 == 0)
        return -1;
    *t = point3d_dot(point3d_sub(p, u), e) / length2;
    if (*t <= 0 || *t >= 1)
        return -1;
    const Point3d_t off = point3d_sub(p, along(u, v, *t));
    return std::sqrt(point3d_dot(off, off));
}

// The two axes a face is seen along: its normal's largest component is
// dropped, and the others taken so that the face turns counter-clockwise.
struct Projection {
    int u, v;
    explicit Projection(const Point3d_t &normal)
    {
        const double n[3] = {normal.x, normal.y, normal.z};
        int k = 0;
        for (int i = 1; i < 3; i++)
            if (std::fabs(n[i]) > std::fabs(n[k]))
                k = i;
        u = (k + 1) % 3;
        v = (k + 2) % 3;
        if (n[k] < 0)
            std::swap(u, v);
    }
    exact::Point2 operator()(const Point3d_t &p) const
    {
        const double c[3] = {p.x, p.y, p.z};
        return {c[u], c[v]};
    }
};

} // namespace

struct Corefinement::Work {
    BObject *solids[2];
    double tolerance;
    PointPool pool;
    // Per solid: the point number of each corner of a face that can meet
    // the other solid (its surface marked), and each face's cuts (pairs of
    // point numbers).
    std::unordered_map<const BVertex *, int> point_of[2];
    std::vector<std::vector<std::pair<int, int>>> cuts[2];

    Work(BObject *a, BObject *b, double tolerance)
        : solids{a, b}, tolerance(tolerance), pool(tolerance)
    {
        for (int s = 0; s < 2; s++) {
            const VorlArray<BFace *> &faces = solids[s]->faces;
            for (int i = 0; i < faces.count; i++)
                if (vorl_surface_is_marked(faces.items[i]->surface))
                    for (const BVertex *v : {faces.items[i]->c1, faces.items[i]->c2,
                                             faces.items[i]->c3})
                        if (!point_of[s].count(v))
                            point_of[s][v] = pool.add(v->position);
            cuts[s].resize(faces.count);
        }
    }

    int point_number(int solid, const End &end)
    {
        return end.vertex ? point_of[solid].at(end.vertex) : pool.add(end.position);
    }

    void meet(int i, int j)
    {
        const BFace *f = solids[0]->faces.items[i];
        const BFace *g = solids[1]->faces.items[j];
        const int sf[3] = {side_of(g, f->c1), side_of(g, f->c2), side_of(g, f->c3)};
        if ((sf[0] > 0 && sf[1] > 0 && sf[2] > 0) || (sf[0] < 0 && sf[1] < 0 && sf[2] < 0))
            return;
        // Faces in one plane are not cut: the faces of the other solid
        // that leave that plane cut them where its part of the plane ends.
        if (sf[0] == 0 && sf[1] == 0 && sf[2] == 0)
            return;
        const int sg[3] = {side_of(f, g->c1), side_of(f, g->c2), side_of(f, g->c3)};
        if ((sg[0] > 0 && sg[1] > 0 && sg[2] > 0) || (sg[0] < 0 && sg[1] < 0 && sg[2] < 0))
            return;
        End ef[2], eg[2];
        if (plane_ends(f, sf, g, ef) < 2 || plane_ends(g, sg, f, eg) < 2)
            return;
        const Point3d_t direction = point3d_cross(f->normal, g->normal);
        order_along(ef, direction);
        order_along(eg, direction);
        const End &start = ef[0].t >= eg[0].t ? ef[0] : eg[0];
        const End &end = ef[1].t <= eg[1].t ? ef[1] : eg[1];
        if (end.t < start.t)
            return;
        const int solid_of_start = &start == &ef[0] ? 0 : 1;
        const int solid_of_end = &end == &ef[1] ? 0 : 1;
        const int p = point_number(solid_of_start, start);
        const int q = point_number(solid_of_end, end);
        if (p == q)
            return;
        cuts[0][i].push_back({p, q});
        cuts[1][j].push_back({p, q});
    }

    void find_cuts()
    {
        BObject *a = solids[0], *b = solids[1];
        if (!a->bound.overlap(b->bound))
            return;
        // Only b's faces of marked surfaces can be cut, in ascending order,
        // so that the tree's items found come in the order of b's faces.
        std::vector<int> cuttable;
        std::vector<BoxTree::Box> boxes;
        for (int j = 0; j < b->faces.count; j++)
            if (vorl_surface_is_marked(b->faces.items[j]->surface)) {
                cuttable.push_back(j);
                boxes.push_back(grown_box(b->faces.items[j]->bound, tolerance));
            }
        const BoxTree tree(std::move(boxes));
        std::vector<int> near;
        for (int i = 0; i < a->faces.count; i++) {
            const BFace *f = a->faces.items[i];
            if (!vorl_surface_is_marked(f->surface) || !f->bound.overlap(b->bound))
                continue;
            set_progress_bar_tick(a->faces.count, i);
            tree.overlapping(grown_box(f->bound, tolerance), near);
            for (int k : near)
                meet(i, cuttable[k]);
        }
        set_progress_bar(0);
    }
};

Corefinement::Corefinement(BObject *a, BObject *b)
    : work_(new Work(a, b, tolerance_for(a, b)))
{
    work_->find_cuts();
}

Corefinement::~Corefinement() = default;

double Corefinement::joint_diagonal(const BObject *a, const BObject *b)
{
    BBound joint = a->bound;
    joint.checkVertex({b->bound.xMin, b->bound.yMin, b->bound.zMin});
    joint.checkVertex({b->bound.xMax, b->bound.yMax, b->bound.zMax});
    return joint.diagonal();
}

double Corefinement::tolerance_for(const BObject *a, const BObject *b)
{
    return kBooleanRelativeTolerance * joint_diagonal(a, b);
}

namespace {

using Cut = std::pair<int, int>;

// The cuts' points of one solid's faces that are not corners: those
// within the tolerance of a face's edge, by edge (the face on the other
// side takes them too), and the others, by face.
struct CutPoints {
    std::unordered_map<uint64_t, std::vector<int>> on_edge;
    std::vector<std::vector<int>> inner;
};

// The face's pieces, in point numbers, counter-clockwise as the face: its
// triangle with the points on its edges, the points inside it and its
// cuts put in.
std::vector<std::array<int, 3>> pieces_of(const BFace *f, const int corner[3],
                                          std::vector<int> edge_points[3],
                                          const std::vector<int> &inner,
                                          const std::vector<Cut> &cuts, const PointPool &pool)
{
    const Projection project(f->normal);
    FaceTriangulation triangulation;
    std::vector<int> point_numbers;
    std::unordered_map<int, int> local_of;
    auto local = [&](int p) {
        point_numbers.push_back(p);
        const int l = triangulation.add_point(project(pool.at(p)));
        local_of[p] = l;
        return l;
    };
    for (int k = 0; k < 3; k++)
        local(corner[k]);
    if (!triangulation.start())
        return {{corner[0], corner[1], corner[2]}}; // flat as seen: left whole
    for (int k = 0; k < 3; k++) {
        std::vector<int> &along_edge = edge_points[k];
        const Point3d_t &u = pool.at(corner[k]);
        const Point3d_t e = point3d_sub(pool.at(corner[(k + 1) % 3]), u);
        auto place = [&](int p) { return point3d_dot(point3d_sub(pool.at(p), u), e); };
        std::sort(along_edge.begin(), along_edge.end(),
                  [&](int x, int y) { return place(x) < place(y); });
        along_edge.erase(std::unique(along_edge.begin(), along_edge.end()), along_edge.end());
        int from = k;
        for (int p : along_edge) {
            const int l = local(p);
            triangulation.split_boundary(from, (k + 1) % 3, l);
            from = l;
        }
    }
    for (int p : inner)
        triangulation.insert_point(local(p));
    for (const Cut &c : cuts) {
        auto x = local_of.find(c.first), y = local_of.find(c.second);
        if (x != local_of.end() && y != local_of.end())
            triangulation.insert_edge(x->second, y->second);
    }
    std::vector<std::array<int, 3>> pieces = triangulation.triangles();
    for (auto &t : pieces)
        for (int &corner_number : t)
            corner_number = point_numbers[corner_number];
    return pieces;
}

} // namespace

void Corefinement::cut(BObject *solid)
{
    Work &w = *work_;
    const int s = solid == w.solids[0] ? 0 : 1;
    const std::vector<std::vector<Cut>> &cuts = w.cuts[s];
    const int face_count = solid->faces.count;
    // Results: false for a face that cannot meet the other solid.
    auto corners_of = [&](const BFace *f, int out[3]) {
        const BVertex *corner[3] = {f->c1, f->c2, f->c3};
        for (int k = 0; k < 3; k++) {
            auto found = w.point_of[s].find(corner[k]);
            if (found == w.point_of[s].end())
                return false;
            out[k] = found->second;
        }
        return true;
    };

    CutPoints points;
    points.inner.resize(face_count);
    for (int i = 0; i < face_count; i++) {
        if (cuts[i].empty())
            continue;
        int corner[3];
        if (!corners_of(solid->faces.items[i], corner))
            continue;
        std::vector<int> ends;
        for (const Cut &c : cuts[i]) {
            ends.push_back(c.first);
            ends.push_back(c.second);
        }
        std::sort(ends.begin(), ends.end());
        ends.erase(std::unique(ends.begin(), ends.end()), ends.end());
        for (int p : ends) {
            if (p == corner[0] || p == corner[1] || p == corner[2])
                continue;
            bool edge_point = false;
            for (int k = 0; k < 3 && !edge_point; k++) {
                double t;
                const double d = distance_beside(w.pool.at(p), w.pool.at(corner[k]),
                                                 w.pool.at(corner[(k + 1) % 3]), &t);
                if (d >= 0 && d <= w.tolerance) {
                    points.on_edge[pair_key(corner[k], corner[(k + 1) % 3])].push_back(p);
                    edge_point = true;
                }
            }
            if (!edge_point)
                points.inner[i].push_back(p);
        }
    }

    // Each cut face (cut itself, or with points on an edge) replaced by its
    // pieces, over new boundary vertices at the cuts' points.
    std::vector<BFace *> kept, pieces;
    kept.reserve(face_count);
    std::unordered_map<int, BVertex *> made;
    for (int i = 0; i < face_count; i++) {
        BFace *f = solid->faces.items[i];
        int corner[3];
        if (!corners_of(f, corner)) {
            kept.push_back(f);
            continue;
        }
        std::vector<int> edge_points[3];
        bool touched = !cuts[i].empty();
        for (int k = 0; k < 3; k++) {
            auto found = points.on_edge.find(pair_key(corner[k], corner[(k + 1) % 3]));
            if (found != points.on_edge.end()) {
                edge_points[k] = found->second;
                touched = true;
            }
        }
        if (!touched) {
            kept.push_back(f);
            continue;
        }
        BVertex *const corner_vertex[3] = {f->c1, f->c2, f->c3};
        auto vertex_at = [&](int p) {
            for (int k = 0; k < 3; k++)
                if (corner[k] == p)
                    return corner_vertex[k];
            BVertex *&vertex = made[p];
            if (!vertex)
                vertex = solid->appendVertex(w.pool.at(p), BVERTEX_BOUNDARY);
            return vertex;
        };
        for (const Cut &c : cuts[i]) {
            vertex_at(c.first)->setStatus(BVERTEX_BOUNDARY);
            vertex_at(c.second)->setStatus(BVERTEX_BOUNDARY);
        }
        for (const auto &t : pieces_of(f, corner, edge_points, points.inner[i], cuts[i], w.pool)) {
            BVertex *v[3] = {vertex_at(t[0]), vertex_at(t[1]), vertex_at(t[2])};
            if (v[0] == v[1] || v[1] == v[2] || v[2] == v[0])
                continue;
            BFace *piece = new BFace(v[0], v[1], v[2], f->surface);
            piece->normal = f->normal; // one plane: the pieces keep its normal
            pieces.push_back(piece);
        }
        solid->discarded.append(f);
    }
    solid->faces.count = 0;
    for (BFace *f : kept)
        solid->faces.append(f);
    for (BFace *f : pieces)
        solid->faces.append(f);
}

void weld_close_cut_points(BObject *a, int a_originals, BObject *b, int b_originals,
                           double distance)
{
    if (!(distance > 0) || !std::isfinite(distance))
        return;
    struct Point {
        BVertex *vertex;
        bool original; // a vertex of the objects, which stays where it is
    };
    // The new points, and the corners of the faces cut, the only original
    // points that new ones lie close to (more than once: a corner of
    // several faces is looked at as often).
    std::vector<Point> points;
    for (const auto &[solid, originals] : {std::make_pair(a, a_originals), {b, b_originals}}) {
        for (int i = originals; i < solid->vertices.count; i++)
            points.push_back({solid->vertices.items[i], false});
        for (int i = 0; i < solid->discarded.count; i++) {
            const BFace *cut = solid->discarded.items[i];
            for (BVertex *corner : {cut->c1, cut->c2, cut->c3})
                points.push_back({corner, true});
        }
    }
    PointCells cells(distance);
    for (int i = 0; i < int(points.size()); i++)
        cells.add(points[i].vertex->position, i);

    // A new point goes to the nearest original point within the distance;
    // the others within the distance of each other become one, at the
    // least of their positions, so that the copies of a point of a cut in
    // both solids go to the same place.
    std::vector<int> parent(points.size());
    std::iota(parent.begin(), parent.end(), 0);
    auto root = [&parent](int i) {
        while (parent[i] != i)
            i = parent[i] = parent[parent[i]];
        return i;
    };
    std::vector<const BVertex *> to_original(points.size(), nullptr);
    std::vector<int> close;
    for (int i = 0; i < int(points.size()); i++) {
        if (points[i].original)
            continue;
        const Point3d_t &p = points[i].vertex->position;
        double nearest = 0;
        close.clear();
        cells.visit_near(p, distance, [&](int j) {
            const Point3d_t &q = points[j].vertex->position;
            if (j == i || !within(p, q, distance))
                return;
            if (!points[j].original) {
                close.push_back(j);
                return;
            }
            const double d = point3d_dist(p, q);
            const BVertex *&best = to_original[i];
            if (!best || d < nearest || (d == nearest && lexically_before(q, best->position))) {
                best = points[j].vertex;
                nearest = d;
            }
        });
        if (!to_original[i])
            for (int j : close)
                parent[root(j)] = root(i);
    }
    // The least position of each group of new points, then every new point
    // moved; an original found for a point wins over its group.
    std::vector<const BVertex *> least(points.size(), nullptr);
    for (int i = 0; i < int(points.size()); i++) {
        if (points[i].original || to_original[i])
            continue;
        const BVertex *&at = least[root(i)];
        if (!at || lexically_before(points[i].vertex->position, at->position))
            at = points[i].vertex;
    }
    std::vector<Point3d_t> moved(points.size());
    for (int i = 0; i < int(points.size()); i++)
        if (!points[i].original)
            moved[i] = to_original[i] ? to_original[i]->position : least[root(i)]->position;
    for (int i = 0; i < int(points.size()); i++)
        if (!points[i].original)
            points[i].vertex->position = moved[i];
}
