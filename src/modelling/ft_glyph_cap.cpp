// ft_glyph_cap.cpp: the caps of glyphs and the loops bounding them; see
// ft_glyph_cap.h.
#include "modelling/ft_glyph_cap.h"
#include "model/list.h"
#include "model/object.h"
#include "model/surface.h"
#include "model/vertex.h"

#include "modelling/exact_predicates.h"
#include "modelling/ft_glyph.h"

#include <deque>
#include <functional>
#include <unordered_map>
#include <unordered_set>
#include <utility>

namespace
{

struct PairHash {
    template <typename A, typename B> size_t operator()(const std::pair<A, B> &pair) const
    {
        const size_t first = std::hash<A>()(pair.first);
        return first ^ (std::hash<B>()(pair.second) + 0x9e3779b97f4a7c15ULL + (first << 6) +
                        (first >> 2));
    }
};

// The vertices of a cap and the outline points they were made from: the
// loops are traced over vertices and handed back as outline points, so that
// the walls are computed from the same numbers as the contours.
class CapPoints
{
  public:
    void add(Vertex *vertex, const FTPoint &point)
    {
        outline_.emplace(vertex, point);
        vertices_.emplace(std::make_pair(point.x, point.y), vertex);
    }
    const FTPoint &outline(Vertex *vertex) const { return outline_.at(vertex); }
    // Results: NULL for a point the tessellator did not deliver.
    Vertex *vertex_at(const FTPoint &point) const
    {
        auto found = vertices_.find(std::make_pair(point.x, point.y));
        return found == vertices_.end() ? nullptr : found->second;
    }

  private:
    std::unordered_map<Vertex *, FTPoint> outline_;
    std::unordered_map<std::pair<double, double>, Vertex *, PairHash> vertices_;
};

bool is_triangle_primitive(GLenum type)
{
    return type == GL_TRIANGLES || type == GL_TRIANGLE_STRIP || type == GL_TRIANGLE_FAN;
}

std::vector<Vertex *> corners_of(const Surface *surface)
{
    std::vector<Vertex *> corners;
    for (listitem *link = surface->corners; link; link = link->next)
        corners.push_back(static_cast<svertex_t *>(link->data)->vertex);
    return corners;
}

exact::Point2 plane_point(const Vertex *vertex)
{
    return {vertex->position.x, vertex->position.y};
}

// Every cap triangle is asked: read in place, without a copy of the corners.
bool has_zero_area(const Surface *surface)
{
    const listitem *first = surface->corners;
    auto at = [](const listitem *link) {
        return plane_point(static_cast<svertex_t *>(link->data)->vertex);
    };
    return exact::orient2d(at(first), at(first->next), at(first->next->next)) == 0;
}

// Whether m lies between a and b on their common line (the three distinct
// and collinear). Differences and products of floats are exact in double.
bool lies_between(const Vertex *m, const Vertex *a, const Vertex *b)
{
    const point3_t &p = m->position, &q = a->position, &r = b->position;
    return (double(q.x) - p.x) * (double(r.x) - p.x) + (double(q.y) - p.y) * (double(r.y) - p.y) <
           0;
}

// The tessellator, run without tolerance, makes triangles of zero area where
// the outline has collinear points, as along a stem whose edge the contour
// passes twice: they draw nothing, and the walls along the cap's boundary
// then touch the triangles beside them edge on edge. Each is taken out by
// flipping its long edge with the triangle across it, which splits that
// triangle at the middle corner; one on the cap's boundary is dropped, the
// boundary then running through its middle corner. The cap's outline is the
// same, and every edge still has its twin or is boundary.
class ZeroAreaRepair
{
  public:
    explicit ZeroAreaRepair(VorlObject *object) : object_(object)
    {
        for (listitem *link = object->surfacelist; link; link = link->next) {
            auto *triangle = static_cast<Surface *>(link->data);
            if (has_zero_area(triangle))
                queue_.push_back(triangle);
        }
        // Most caps have none: their edges need no table.
        if (queue_.empty())
            return;
        for (listitem *link = object->surfacelist; link; link = link->next)
            link_edges(static_cast<Surface *>(link->data));
    }

    void run()
    {
        // A flip can make new zero-area triangles only where several
        // corners lie on one line; the bound guards against flipping round
        // in circles there, dropping what is left.
        size_t flips_left = 4 * size_t(object_->numsurface) + 16;
        while (!queue_.empty()) {
            Surface *triangle = queue_.front();
            queue_.pop_front();
            // A triangle may wait more than once, and a drop is for good.
            if (dropped_.count(triangle) || !has_zero_area(triangle))
                continue;
            std::vector<Vertex *> c = corners_of(triangle);
            int middle = 0;
            while (middle < 2 && !lies_between(c[middle], c[(middle + 1) % 3], c[(middle + 2) % 3]))
                ++middle;
            Vertex *m = c[middle], *p = c[(middle + 1) % 3], *q = c[(middle + 2) % 3];
            auto across = edges_.find({q, p});
            if (across == edges_.end() || flips_left == 0) {
                unlink_edges(triangle);
                drop(triangle);
                continue;
            }
            --flips_left;
            // (m, p, q) and (q, p, y) become (m, p, y) and (q, m, y).
            Surface *other = across->second;
            unlink_edges(triangle);
            unlink_edges(other);
            Vertex *y = nullptr;
            for (Vertex *corner : corners_of(other))
                if (corner != p && corner != q)
                    y = corner;
            if (y == m) {
                // The same flat triangle both ways round: together nothing.
                drop(triangle);
                drop(other);
                continue;
            }
            surface_replace_vertex_all(triangle, q, y);
            surface_replace_vertex_all(other, p, m);
            for (Surface *changed : {triangle, other}) {
                link_edges(changed);
                if (has_zero_area(changed))
                    queue_.push_back(changed);
            }
        }
        listitem *dropped = nullptr, *tail = nullptr;
        for (Surface *triangle : dropOrder_)
            tail = list_add_item_fast(&dropped, tail, triangle);
        object_remove_surfaces(object_, dropped);
        list_free(&dropped);
        for (Surface *triangle : dropOrder_)
            surface_free(triangle);
    }

  private:
    void drop(Surface *triangle)
    {
        dropped_.insert(triangle);
        dropOrder_.push_back(triangle);
    }
    void link_edges(Surface *triangle)
    {
        const std::vector<Vertex *> c = corners_of(triangle);
        for (int i = 0; i < 3; ++i)
            edges_[{c[i], c[(i + 1) % 3]}] = triangle;
    }
    void unlink_edges(Surface *triangle)
    {
        const std::vector<Vertex *> c = corners_of(triangle);
        for (int i = 0; i < 3; ++i) {
            // Where the tessellator walks an edge twice the same way, the
            // map names the later triangle only.
            auto found = edges_.find({c[i], c[(i + 1) % 3]});
            if (found != edges_.end() && found->second == triangle)
                edges_.erase(found);
        }
    }

    VorlObject *object_;
    std::unordered_map<std::pair<Vertex *, Vertex *>, Surface *, PairHash> edges_;
    std::deque<Surface *> queue_;
    std::unordered_set<Surface *> dropped_;
    std::vector<Surface *> dropOrder_;
};

// Feeds the tessellation of the outline to the converter at z = 0, without
// triangles of zero area; when points is given, records where each vertex
// came from. The converter's object holds no other surfaces.
void add_face(VorlPointConverter &converter, FTVectoriser &vectoriser, bool twoSided,
              CapPoints *points)
{
    vectoriser.MakeMesh(1.0);
    const FTMesh *mesh = vectoriser.GetMesh();
    for (size_t t = 0; t < mesh->TesselationCount(); ++t) {
        const FTTesselation *tesselation = mesh->Tesselation(t);
        // The tessellator reports nothing else; the vertex is only taken by
        // a converter that knows the primitive.
        if (!is_triangle_primitive(tesselation->PolygonType()))
            continue;
        converter.initSurface(int(tesselation->PolygonType()), twoSided, false);
        for (size_t i = 0; i < tesselation->PointCount(); ++i) {
            const FTPoint &point = tesselation->Point(i);
            Vertex *vertex = new_vertex_set(float(point.x * kGlyphScale),
                                            float(point.y * kGlyphScale), 0);
            if (!vertex)
                continue;
            converter.addVertex(vertex, true);
            if (points)
                points->add(vertex, point);
        }
        converter.completeSurface();
    }
    ZeroAreaRepair(converter.object()).run();
}

// The boundary of a cap as edges in the contour direction, each walked once.
class CapBoundary
{
  public:
    // The edges of the triangles used once: an edge two triangles share runs
    // both ways and cancels. againstTriangles: walk each edge against the
    // triangles' own direction, with the fill on the right.
    CapBoundary(const std::vector<Surface *> &triangles, bool againstTriangles)
    {
        for (const Surface *triangle : triangles) {
            const std::vector<Vertex *> corners = corners_of(triangle);
            for (size_t i = 0; i < corners.size(); ++i)
                count(corners[i], corners[(i + 1) % corners.size()]);
        }
        for (const Edge &edge : edges_)
            for (int k = 0; k < edge.uses; ++k) {
                Vertex *from = againstTriangles ? edge.to : edge.from;
                Vertex *to = againstTriangles ? edge.from : edge.to;
                out_[from].push_back(walks_.size());
                walks_.push_back({from, to});
            }
    }

    // Traces the loop from the vertex while it has an edge not yet walked.
    void trace_from(Vertex *start, const CapPoints &points, std::vector<FTLoop> &loops)
    {
        while (Walk *first = next_walk(start)) {
            FTLoop loop;
            loop.push_back(points.outline(start));
            Walk *walk = first;
            // Balanced in- and out-edges at every vertex: the walk ends where
            // it began.
            while (walk) {
                walk->walked = true;
                if (walk->to == start)
                    break;
                loop.push_back(points.outline(walk->to));
                walk = next_walk(walk->to);
            }
            loops.push_back(std::move(loop));
        }
    }
    // Traces every loop not traced yet, in the order of the triangles.
    void trace_rest(const CapPoints &points, std::vector<FTLoop> &loops)
    {
        for (Walk &walk : walks_)
            if (!walk.walked)
                trace_from(walk.from, points, loops);
    }

  private:
    struct Edge {
        Vertex *from, *to;
        int uses;
    };
    struct Walk {
        Vertex *from, *to;
        bool walked = false;
    };

    void count(Vertex *from, Vertex *to)
    {
        auto back = index_.find({to, from});
        if (back != index_.end() && edges_[back->second].uses > 0) {
            edges_[back->second].uses--;
            return;
        }
        auto found = index_.emplace(std::make_pair(from, to), edges_.size());
        if (found.second)
            edges_.push_back({from, to, 0});
        edges_[found.first->second].uses++;
    }
    Walk *next_walk(Vertex *from)
    {
        auto found = out_.find(from);
        if (found == out_.end())
            return nullptr;
        for (size_t index : found->second)
            if (!walks_[index].walked)
                return &walks_[index];
        return nullptr;
    }

    // In order of first use, so that the loops come out the same every run.
    std::vector<Edge> edges_;
    std::unordered_map<std::pair<Vertex *, Vertex *>, size_t, PairHash> index_;
    std::vector<Walk> walks_;
    std::unordered_map<Vertex *, std::vector<size_t>> out_;
};

} // namespace

void add_glyph_face(VorlPointConverter &converter, FTVectoriser &vectoriser, bool twoSided)
{
    add_face(converter, vectoriser, twoSided, nullptr);
}

std::vector<FTLoop> add_glyph_caps(VorlPointConverter &converter, FTVectoriser &vectoriser,
                                   float depth)
{
    CapPoints points;
    add_face(converter, vectoriser, false, &points);
    std::vector<Surface *> front;
    for (listitem *link = converter.object()->surfacelist; link; link = link->next)
        front.push_back(static_cast<Surface *>(link->data));

    converter.initSurface(GL_TRIANGLES, false, false);
    for (const Surface *triangle : front) {
        const std::vector<Vertex *> corners = corners_of(triangle);
        // Turned over: the first corner, then the others backwards.
        for (size_t i = 0; i < corners.size(); ++i) {
            const point3_t &p = corners[(corners.size() - i) % corners.size()]->position;
            converter.addVertex(p.x, p.y, -depth);
        }
    }
    converter.completeSurface();

    const bool reverse = (vectoriser.ContourFlag() & FT_OUTLINE_REVERSE_FILL) != 0;
    CapBoundary boundary(front, !reverse);
    std::vector<FTLoop> loops;
    for (size_t c = 0; c < vectoriser.ContourCount(); ++c)
        for (const FTPoint &point : vectoriser.Contour(c)->Points())
            if (Vertex *vertex = points.vertex_at(point))
                boundary.trace_from(vertex, points, loops);
    boundary.trace_rest(points, loops);
    return loops;
}
