// incremental_hull.h: the incremental (beneath-beyond) 3D convex hull over a
// point table, shared by the convex hull command (exact integer kernel) and
// the Delaunay triangulation (lifted points in doubles).
//
// The engine is a template over a kernel:
//
//   struct Kernel {
//       using Point = ...;   // copied into the engine's table
//       // +1 when p lies inside the face (a, b, c) (counter-clockwise seen
//       // from outside), -1 when p sees it (beyond its plane), 0 when the
//       // kernel calls them coplanar.
//       static int volume_sign(const Point &a, const Point &b, const Point &c,
//                              const Point &p);
//       // Whether a, b and c lie on one line (the first triangle's test).
//       static bool collinear(const Point &a, const Point &b, const Point &c);
//   };
//
// Point numbers are positions in the table. The first simplex follows the
// list order of the hull records: the list holds point 0, then the points
// from the last back to point 1. The first triple of that list that is not
// collinear is the first face; the first point after it (round the list)
// that is not coplanar with it is the apex. A start from a "double
// triangle" (the face and its reverse, the apex added as the first point)
// ends in the same tetrahedron, so one start serves both forms.
//
// The other points are added in a pseudo-random order drawn from the seed:
// list order makes sorted input (a mesh's rings) quadratic. Each point not
// yet added keeps one face it sees (its conflict face) and each face the
// points that keep it; a point that sees no face lies inside or on the hull
// and is dropped without a walk. Adding a point walks its visible region
// over face adjacency from its conflict face (the region is connected), puts
// a cone of faces over the region's rim and re-tests the points of the
// deleted faces against the cone only: a point beyond a deleted face that
// sees no cone face lies in the cone over the old hull from the new point,
// on the near side of that face's plane, so inside the new hull.
//
// The walk and the cone rely on the kernel being consistent: with exact
// signs the visible region is a disc whose rim passes each vertex once. A
// kernel with a tolerance should keep it small against the coordinates.
//
// An allocation failure (std::bad_alloc) is caught: the step answers
// out_of_memory and the engine holds no faces.
//
// Faces come out as triples of point numbers, counter-clockwise seen from
// outside, newest face first (the order of a list that grows at its head).
// A face whose plane holds a later point is kept (only faces the point
// strictly sees are replaced), so coplanar points on the hull's boundary
// can be vertices, as in the record-list form of the algorithm.
//
// Based on:
// - J. O'Rourke, "Computational Geometry in C", 2nd ed., Cambridge
//   University Press, 1998, chapter 4 (the incremental hull).
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <new>
#include <vector>

namespace incremental_hull {

enum class Status {
    done,
    collinear,     // every triple of the list is collinear
    coplanar,      // every point lies in the plane of the first face
    out_of_memory, // an allocation failed; nothing was kept
};

template <class Kernel> class Hull {
public:
    using Point = typename Kernel::Point;

    explicit Hull(std::vector<Point> points, std::uint64_t seed = 0x5eedc0de)
        : points_(std::move(points)), seed_(seed)
    {
    }

    // Builds the first tetrahedron. Results: done, collinear, coplanar or
    // out_of_memory.
    Status first_simplex()
    {
        try {
            return build_first_simplex();
        } catch (const std::bad_alloc &) {
            release();
            return Status::out_of_memory;
        }
    }

    // Adds every point the first simplex did not take. Results: done or
    // out_of_memory (the faces are then gone).
    Status add_remaining()
    {
        try {
            add_all();
            return Status::done;
        } catch (const std::bad_alloc &) {
            release();
            return Status::out_of_memory;
        }
    }

    // Both steps. Results: as first_simplex, then as add_remaining.
    Status build()
    {
        Status status = first_simplex();
        return status == Status::done ? add_remaining() : status;
    }

    // The hull's faces as point-number triples, counter-clockwise seen from
    // outside, newest first.
    std::vector<std::array<int, 3>> faces() const
    {
        std::vector<std::array<int, 3>> result;
        std::vector<int> order;
        order.reserve(faces_.size());
        for (int f = 0; f < int(faces_.size()); f++)
            if (faces_[f].alive)
                order.push_back(f);
        // creation stamps are unique; newest first
        std::vector<std::pair<std::int64_t, int>> keyed;
        keyed.reserve(order.size());
        for (int f : order)
            keyed.push_back({-faces_[f].stamp, f});
        std::sort(keyed.begin(), keyed.end());
        result.reserve(keyed.size());
        for (const auto &k : keyed)
            result.push_back(faces_[k.second].v);
        return result;
    }

    const std::vector<Point> &points() const { return points_; }

private:
    static constexpr int none = -1;

    // A point waiting in a face's list, with a copy of its coordinates so
    // that re-testing a list reads memory in order.
    struct Entry {
        int number;
        Point point;
    };

    struct Face {
        std::array<int, 3> v;  // counter-clockwise seen from outside
        std::array<int, 3> nb; // nb[i]: the face across edge v[i] -> v[i+1]
        std::vector<Entry> conflicts; // the points that keep this face
        std::int64_t stamp = 0;
        std::uint32_t generation = 0; // counts the reuses of this slot
        int visit = 0;
        bool alive = true;
    };

    int sign(int f, const Point &p) const
    {
        const Face &face = faces_[f];
        return Kernel::volume_sign(points_[face.v[0]], points_[face.v[1]], points_[face.v[2]], p);
    }

    int new_face(int a, int b, int c)
    {
        int f;
        if (!free_faces_.empty()) {
            f = free_faces_.back();
            free_faces_.pop_back();
            Face &face = faces_[f];
            face.conflicts.clear(); // keeps its capacity
            face.generation++;
            face.visit = 0;
            face.alive = true;
        } else {
            faces_.emplace_back();
            f = int(faces_.size()) - 1;
        }
        faces_[f].v = {a, b, c};
        faces_[f].stamp = next_stamp_++;
        return f;
    }

    // The first face among candidates that the point sees becomes its
    // conflict face. A point that sees none is inside and left alone: its
    // conflict face is then dead or of an older generation.
    template <class Faces> void assign(const Entry &entry, const Faces &candidates)
    {
        for (int f : candidates)
            if (sign(f, entry.point) < 0) {
                conflict_[entry.number] = f;
                generation_[entry.number] = faces_[f].generation;
                faces_[f].conflicts.push_back(entry);
                return;
            }
    }

    // The point's conflict face, or none.
    int conflict_of(int p) const
    {
        const int f = conflict_[p];
        return f != none && faces_[f].alive && faces_[f].generation == generation_[p] ? f : none;
    }

    Status build_first_simplex()
    {
        const int n = int(points_.size());
        if (n < 3)
            return Status::collinear;
        // the record list: point 0, then n-1 down to 1
        std::vector<int> list(n);
        list[0] = 0;
        for (int i = 1; i < n; i++)
            list[i] = n - i;
        int a = 0;
        while (Kernel::collinear(points_[list[a]], points_[list[(a + 1) % n]],
                                 points_[list[(a + 2) % n]])) {
            if ((a + 1) % n == 0)
                return Status::collinear;
            a++;
        }
        const int A = list[a], B = list[(a + 1) % n], C = list[(a + 2) % n];
        int d = (a + 3) % n;
        int side = 0;
        for (; d != a; d = (d + 1) % n) {
            side = Kernel::volume_sign(points_[A], points_[B], points_[C], points_[list[d]]);
            if (side != 0)
                break;
        }
        if (d == a)
            return Status::coplanar;
        const int D = list[d];

        faces_.reserve(size_t(2) * n + 8);
        added_.assign(n, 0);
        conflict_.assign(n, none);
        generation_.assign(n, 0);
        added_[A] = added_[B] = added_[C] = added_[D] = 1;

        // the base, turned so that D lies inside it
        std::array<int, 3> base = {A, B, C};
        if (side < 0)
            std::swap(base[1], base[2]);
        const int f0 = new_face(base[0], base[1], base[2]);
        // a cone face over each base edge, running the edge the other way
        std::array<int, 3> cone;
        for (int i = 0; i < 3; i++)
            cone[i] = new_face(base[(i + 1) % 3], base[i], D);
        for (int i = 0; i < 3; i++) {
            faces_[f0].nb[i] = cone[i];
            Face &face = faces_[cone[i]];
            face.nb[0] = f0;
            face.nb[1] = cone[(i + 2) % 3]; // across base[i] -> D
            face.nb[2] = cone[(i + 1) % 3]; // across D -> base[i+1]
        }
        // the points not taken, in the engine's order
        order_.clear();
        order_.reserve(n);
        for (int i = 0; i < n; i++)
            if (!added_[i])
                order_.push_back(i);
        std::uint64_t state = seed_;
        for (size_t i = order_.size(); i > 1; i--) {
            size_t j = size_t(splitmix(state) % i);
            std::swap(order_[i - 1], order_[j]);
        }
        // the other points sorted into the four faces' lists, sized first
        const std::array<int, 4> first = {f0, cone[0], cone[1], cone[2]};
        std::vector<signed char> seen(n, -1);
        std::array<size_t, 4> count = {0, 0, 0, 0};
        for (int p = 0; p < n; p++)
            if (!added_[p])
                for (int k = 0; k < 4; k++)
                    if (sign(first[k], points_[p]) < 0) {
                        seen[p] = k;
                        count[k]++;
                        break;
                    }
        for (int k = 0; k < 4; k++)
            faces_[first[k]].conflicts.reserve(count[k]);
        for (int p = 0; p < n; p++)
            if (seen[p] >= 0) {
                const int f = first[seen[p]];
                conflict_[p] = f;
                faces_[f].conflicts.push_back(Entry{p, points_[p]});
            }
        first_done_ = true;
        return Status::done;
    }

    void add_all()
    {
        if (!first_done_)
            return;
        std::vector<int> visible, stack, cone;
        std::vector<int> cone_from(points_.size(), none), cone_to(points_.size(), none);
        for (int p : order_) {
            const int start = conflict_of(p);
            if (start == none)
                continue; // inside or on the hull
            added_[p] = 1;
            const Point &point = points_[p];
            // the visible region, from the conflict face over adjacency
            visit_++;
            visible.clear();
            stack.clear();
            stack.push_back(start);
            faces_[start].visit = visit_;
            while (!stack.empty()) {
                int f = stack.back();
                stack.pop_back();
                visible.push_back(f);
                for (int nb : faces_[f].nb)
                    if (faces_[nb].visit != visit_ && faces_[nb].visit != -visit_) {
                        faces_[nb].visit = visit_;
                        if (sign(nb, point) < 0)
                            stack.push_back(nb);
                        else
                            faces_[nb].visit = -visit_; // seen, not visible
                    }
            }
            // a cone face over each rim edge, in the visible face's direction
            cone.clear();
            for (int f : visible)
                for (int i = 0; i < 3; i++) {
                    int g = faces_[f].nb[i];
                    if (faces_[g].visit == visit_)
                        continue;
                    int a = faces_[f].v[i], b = faces_[f].v[(i + 1) % 3];
                    int c = new_face(a, b, p);
                    faces_[c].nb[0] = g;
                    Face &other = faces_[g];
                    for (int k = 0; k < 3; k++)
                        if (other.v[k] == b && other.v[(k + 1) % 3] == a)
                            other.nb[k] = c;
                    cone_from[a] = c;
                    cone_to[b] = c;
                    cone.push_back(c);
                }
            for (int c : cone) {
                Face &face = faces_[c];
                face.nb[1] = cone_from[face.v[1]]; // across b -> p
                face.nb[2] = cone_to[face.v[0]];   // across p -> a
            }
            // the points of the visible faces look at the cone only
            for (int f : visible) {
                Face &face = faces_[f];
                for (const Entry &entry : face.conflicts)
                    if (entry.number != p)
                        assign(entry, cone);
                face.conflicts.clear();
                face.alive = false;
                free_faces_.push_back(f);
            }
        }
    }

    void release()
    {
        faces_.clear();
        faces_.shrink_to_fit();
        free_faces_.clear();
        free_faces_.shrink_to_fit();
        conflict_.clear();
        generation_.clear();
        order_.clear();
        added_.clear();
        first_done_ = false;
    }

    static std::uint64_t splitmix(std::uint64_t &state)
    {
        std::uint64_t z = (state += 0x9e3779b97f4a7c15ull);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
        return z ^ (z >> 31);
    }

    std::vector<Point> points_;
    std::uint64_t seed_;
    std::vector<Face> faces_;
    std::vector<int> free_faces_;
    std::vector<int> conflict_;              // per point: its conflict face, or none
    std::vector<std::uint32_t> generation_; // per point: that face's generation
    std::vector<int> order_;         // the points after the first simplex
    std::vector<char> added_;
    std::int64_t next_stamp_ = 0;
    int visit_ = 0;
    bool first_done_ = false;
};

} // namespace incremental_hull
