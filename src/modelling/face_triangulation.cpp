// face_triangulation.cpp: insertion of points and edges into a
// triangulation of one triangle, with Delaunay flips where they are free.
#include "modelling/face_triangulation.h"

#include <utility>

int FaceTriangulation::add_point(const exact::Point2 &p)
{
    points_.push_back(p);
    return int(points_.size()) - 1;
}

bool FaceTriangulation::start()
{
    // The corners 0, 1 and 2 must turn strictly counter-clockwise; fewer than three points, or
    // collinear or clockwise corners, leave the triangulation empty.
    if (points_.size() < 3 || orient(0, 1, 2) <= 0)
        return false;
    add(0, 1, 2);
    return true;
}

int FaceTriangulation::orient(int a, int b, int c) const
{
    return exact::orient2d(points_[a], points_[b], points_[c]);
}

int FaceTriangulation::across(int a, int b) const
{
    // The key puts a in the high 32 bits and b in the low 32 bits. Triangles are stored
    // counter-clockwise, so (a, b) finds the triangle on its left and (b, a) finds the neighbour
    // across it; an edge of the outer triangle has no neighbour on the outer side.
    auto found = by_edge_.find(directed(a, b));
    return found == by_edge_.end() ? -1 : found->second;
}

int FaceTriangulation::add(int a, int b, int c)
{
    // A triangle's index is its place in triangles_; removed triangles stay there marked dead, so
    // indices never shift.
    const int t = int(triangles_.size());
    triangles_.push_back({{a, b, c}, true});
    by_edge_[directed(a, b)] = t;
    by_edge_[directed(b, c)] = t;
    by_edge_[directed(c, a)] = t;
    return t;
}

void FaceTriangulation::remove(int t)
{
    Triangle &triangle = triangles_[t];
    triangle.alive = false;
    for (int k = 0; k < 3; k++) {
        auto found = by_edge_.find(directed(triangle.v[k], triangle.v[(k + 1) % 3]));
        // An entry is erased only while it still names t, so an edge already assigned to another
        // triangle keeps that entry.
        if (found != by_edge_.end() && found->second == t)
            by_edge_.erase(found);
    }
}

namespace {

// The corner of the triangle other than a and b.
int third_corner(const int v[3], int a, int b)
{
    for (int k = 0; k < 3; k++)
        if (v[k] != a && v[k] != b)
            return v[k];
    return v[0];
}

} // namespace

void FaceTriangulation::split_boundary(int from, int to, int p)
{
    // p lies on an outer edge, so only the triangle inside is split, and its two new triangles are
    // not legalized.
    split_triangle(from, to, p);
}

int FaceTriangulation::split_triangle(int from, int to, int p)
{
    const int t = across(from, to);
    if (t < 0)
        return -1;
    const int z = third_corner(triangles_[t].v, from, to);
    remove(t);
    // p lies on from-to, so both halves stay counter-clockwise: triangle (0,1,2) split on 0-1 at
    // point 3 gives (0,3,2) and (3,1,2).
    add(from, p, z);
    add(p, to, z);
    return z;
}

void FaceTriangulation::legalize(int p, int a, int b)
{
    // Each pending edge (x, y) is the side opposite p of the triangle (p, x, y).
    std::vector<std::pair<int, int>> todo{{a, b}};
    while (!todo.empty()) {
        const std::pair<int, int> edge = todo.back();
        todo.pop_back();
        const int x = edge.first, y = edge.second;
        const int mine = across(p, x);
        // theirs is the neighbour across x-y, reached by the reversed edge.
        const int theirs = across(y, x);
        // No flip happens on the outer boundary, on an edge whose triangle was replaced, or across
        // a kept edge.
        if (mine < 0 || theirs < 0 || fixed_.count(undirected(x, y)))
            continue;
        const int d = third_corner(triangles_[theirs].v, y, x);
        // Flip only a convex quadrilateral whose circle test asks for it.
        if (exact::incircle(points_[p], points_[x], points_[y], points_[d]) <= 0 ||
            orient(p, x, d) <= 0 || orient(p, d, y) <= 0)
            continue;
        remove(mine);
        remove(theirs);
        // The flip replaces the diagonal x-y with p-d, and the two new sides opposite p, x-d and
        // d-y, are checked in turn.
        add(p, x, d);
        add(p, d, y);
        todo.push_back({x, d});
        todo.push_back({d, y});
    }
}

void FaceTriangulation::split_edge(int a, int b, int p)
{
    // A kept edge stays kept in its two halves, so that legalize never flips them.
    if (fixed_.erase(undirected(a, b))) {
        fixed_.insert(undirected(a, p));
        fixed_.insert(undirected(p, b));
    }
    // The triangle (a, b, c) becomes (a, p, c) and (p, b, c), so b-c and c-a are the sides
    // opposite p; on the outer boundary one side has no triangle and is skipped.
    const int c = split_triangle(a, b, p);
    if (c >= 0) {
        legalize(p, b, c);
        legalize(p, c, a);
    }
    const int d = split_triangle(b, a, p);
    if (d >= 0) {
        legalize(p, a, d);
        legalize(p, d, b);
    }
}

bool FaceTriangulation::insert_point(int p)
{
    for (size_t t = 0; t < triangles_.size(); t++) {
        if (!triangles_[t].alive)
            continue;
        const int a = triangles_[t].v[0], b = triangles_[t].v[1], c = triangles_[t].v[2];
        // Each sign tells on which side of one counter-clockwise edge p lies, and a negative sign
        // puts p outside.
        const int o[3] = {orient(a, b, p), orient(b, c, p), orient(c, a, p)};
        if (o[0] < 0 || o[1] < 0 || o[2] < 0)
            continue;
        const int zeros = (o[0] == 0) + (o[1] == 0) + (o[2] == 0);
        // Two zero signs mean p coincides with a corner.
        if (zeros >= 2)
            return false;
        if (zeros == 1) {
            // The zero marks the edge from v[k] to v[k+1]; for example, signs {1,0,1} give k=1,
            // the edge b-c.
            const int k = o[0] == 0 ? 0 : (o[1] == 0 ? 1 : 2);
            split_edge(triangles_[t].v[k], triangles_[t].v[(k + 1) % 3], p);
            return true;
        }
        // A point strictly inside splits its triangle in three, and each old edge is then
        // legalized.
        remove(int(t));
        add(a, b, p);
        add(b, c, p);
        add(c, a, p);
        legalize(p, a, b);
        legalize(p, b, c);
        legalize(p, c, a);
        return true;
    }
    return false;
}

void FaceTriangulation::fill_pocket(int a, int b, const std::vector<int> &chain, size_t from,
                                    size_t to)
{
    // An empty range of the chain leaves a-b with nothing to join.
    if (from >= to)
        return;
    // The chain point whose circle with a and b holds no other.
    size_t c = from;
    for (size_t k = from + 1; k < to; k++) {
        const int turn = orient(a, b, chain[c]);
        // The corners are ordered counter-clockwise for the circle test, by the side of a-b on
        // which chain[c] lies.
        const int inside = turn > 0
                               ? exact::incircle(points_[a], points_[b], points_[chain[c]],
                                                 points_[chain[k]])
                               : exact::incircle(points_[a], points_[chain[c]], points_[b],
                                                 points_[chain[k]]);
        if (inside > 0)
            c = k;
    }
    // The chain points before c are filled against a-chain[c], and the points after c against
    // chain[c]-b.
    fill_pocket(a, chain[c], chain, from, c);
    fill_pocket(chain[c], b, chain, c + 1, to);
    // A point right of a->b needs the order (a, c, b) to stay counter-clockwise.
    if (orient(a, b, chain[c]) < 0)
        add(a, chain[c], b);
    else
        add(a, b, chain[c]);
}

bool FaceTriangulation::insert_edge(int a, int b)
{
    // The guard caps the rounds at one more than the number of points.
    for (size_t guard = 0; a != b && guard <= points_.size(); guard++) {
        // If the edge is already present in either direction, it is only marked as kept.
        if (across(a, b) >= 0 || across(b, a) >= 0) {
            fixed_.insert(undirected(a, b));
            return true;
        }
        // The triangle at a that the edge leaves through, or a point on the
        // edge next to a.
        int start = -1, x = -1, y = -1, next = -1;
        for (size_t t = 0; t < triangles_.size() && start < 0 && next < 0; t++) {
            const Triangle &triangle = triangles_[t];
            if (!triangle.alive)
                continue;
            int k = 0;
            while (k < 3 && triangle.v[k] != a)
                k++;
            if (k == 3)
                continue;
            const int u = triangle.v[(k + 1) % 3], w = triangle.v[(k + 2) % 3];
            const int ou = orient(a, b, u), ow = orient(a, b, w);
            // A positive dot product puts q on b's side of a, not behind it.
            auto ahead = [&](int q) {
                const exact::Point2 &pa = points_[a], &pb = points_[b], &pq = points_[q];
                return (pq.u - pa.u) * (pb.u - pa.u) + (pq.v - pa.v) * (pb.v - pa.v) > 0;
            };
            // A point exactly on the segment ahead splits it, and the walk carries on from that
            // point.
            if (ou == 0 && ahead(u))
                next = u;
            else if (ow == 0 && ahead(w))
                next = w;
            else if (ou < 0 && ow > 0) {
                start = int(t);
                x = u;
                y = w;
            }
        }
        if (next >= 0) {
            fixed_.insert(undirected(a, next));
            a = next;
            continue;
        }
        if (start < 0)
            return false;
        // Walk across the triangles the edge passes through, the points
        // right and left of it in two chains.
        std::vector<int> dead{start}, right{x}, left{y};
        int end = -1;
        while (end < 0) {
            // x stays right of the line and y stays left, so x-y is the edge being crossed.
            if (fixed_.count(undirected(x, y)))
                return false;
            const int t = across(y, x);
            if (t < 0)
                return false;
            const int z = third_corner(triangles_[t].v, y, x);
            dead.push_back(t);
            // When z is b, the orientation test is skipped and the walk ends.
            const int oz = z == b ? 0 : orient(a, b, z);
            if (oz == 0)
                end = z;
            else if (oz < 0)
                right.push_back(z), x = z;
            else
                left.push_back(z), y = z;
        }
        // Every crossed triangle is dropped, and each side's chain is then retriangulated against
        // the new piece a-end.
        for (int t : dead)
            remove(t);
        fill_pocket(a, end, right, 0, right.size());
        fill_pocket(a, end, left, 0, left.size());
        fixed_.insert(undirected(a, end));
        a = end;
    }
    // The result is false if the guard ran out before the walk reached b.
    return a == b;
}

std::vector<std::array<int, 3>> FaceTriangulation::triangles() const
{
    std::vector<std::array<int, 3>> out;
    for (const Triangle &t : triangles_)
        if (t.alive)
            out.push_back({t.v[0], t.v[1], t.v[2]});
    return out;
}
