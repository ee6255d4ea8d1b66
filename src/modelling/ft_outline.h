// ft_outline.h: glyph outlines flattened to polylines, tessellated with the
// GLU tessellator, and OpenGL-style primitive streams turned into the
// surfaces of one object. Coordinates are the outline's own units (26.6
// values taken as plain numbers); nothing here knows about fonts or layout.
#pragma once

#include "model/object_class.h"
#include "model/vertex.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_GLYPH_H
#include FT_OUTLINE_H

#include <GL/glu.h>

#include <cmath>
#include <cstddef>
#include <deque>
#include <map>
#include <tuple>

struct FTPoint {
    double x = 0, y = 0, z = 0;

    FTPoint() = default;
    FTPoint(double px, double py, double pz) : x(px), y(py), z(pz) {}
    bool operator==(const FTPoint &other) const
    {
        return x == other.x && y == other.y && z == other.z;
    }
    bool operator!=(const FTPoint &other) const { return !(*this == other); }
};

// A growable array of plain values: the capacity becomes 256 when first
// needed and doubles after that, so a glyph costs only a few allocations.
template <typename T>
class FTVector {
public:
    FTVector() = default;
    FTVector(const FTVector &) = delete;
    FTVector &operator=(const FTVector &) = delete;
    ~FTVector() { delete[] items_; }

    void reserve(size_t capacity)
    {
        if (capacity <= capacity_)
            return;
        T *items = new T[capacity];
        for (size_t i = 0; i < size_; ++i)
            items[i] = items_[i];
        delete[] items_;
        items_ = items;
        capacity_ = capacity;
    }
    void push_back(const T &item)
    {
        if (size_ == capacity_)
            reserve(capacity_ == 0 ? 256 : capacity_ * 2);
        items_[size_++] = item;
    }
    void clear() { size_ = 0; }
    void pop_back() { --size_; }
    size_t size() const { return size_; }
    size_t capacity() const { return capacity_; }
    bool empty() const { return size_ == 0; }
    T &operator[](size_t i) { return items_[i]; }
    const T &operator[](size_t i) const { return items_[i]; }
    const T &back() const { return items_[size_ - 1]; }
    T *begin() { return items_; }
    T *end() { return items_ + size_; }
    const T *begin() const { return items_; }
    const T *end() const { return items_ + size_; }

private:
    size_t capacity_ = 0;
    size_t size_ = 0;
    T *items_ = nullptr;
};

// The step every curve is flattened with when the given one is not positive.
constexpr float kFTDefaultBezierStep = 0.2f;
// The finest curve detail: a hundred pieces a curve. Finer, a letter as
// tall as the screen looks the same, and only costs surfaces.
constexpr double kFTMostCurvePieces = 100.0;
// The smallest step used.
constexpr double kFTMinBezierStep = 1.0 / kFTMostCurvePieces;
// The least bend of a point inside a flattened curve, as a part of the
// outline's extent (the largest coordinate of its control box): see
// FTContour.
constexpr double kFTCurveBendPart = 1.0 / 4096.0;

// The glyphs' grid step is a power of two of about a 4096th of the em:
// coarser, thin strokes and tight curves lose their shape; finer, lines
// reach less far before their floats round the letters (FTFont).
constexpr double kFTLetterGridCells = 4096.0;

// Where a glyph's points are put: scaled in x and y about the origin, then
// rounded to multiples of the step (outline units, a power of two).
struct FTOutlineGrid {
    double step = 1.0;
    double scale = 1.0;
    bool operator==(const FTOutlineGrid &other) const
    {
        return step == other.step && scale == other.scale;
    }
    bool operator!=(const FTOutlineGrid &other) const { return !(*this == other); }
};

// One contour flattened to a closed polyline, no point the same as the one
// before it (the first counts as after the last). The points and tags are
// the contour's own (FreeType tags: FT_CURVE_TAG on, conic or cubic);
// indices wrap around the contour, so a malformed one never reads past its
// ends.
//
// A curve is cut into the pieces of the step, but never into more than keep
// each inner point at least minBend (outline units) off the line through
// its neighbours: then t runs in steps of 1/pieces. Finer, the points of a
// gentle or short curve lie in a line but for the last bits of their
// floats; the cap triangles between them are slivers that face either way
// once the glyph is moved to its place in the text, and the glyph solid
// crosses itself. A minBend of 0 cuts every curve as the step says.
class FTContour {
public:
    FTContour(const FT_Vector *points, const char *tags, unsigned count, double step,
              double minBend = 0.0);

    size_t PointCount() const { return pointList.size(); }
    const FTPoint &Point(size_t i) const { return pointList[i]; }
    const FTVector<FTPoint> &Points() const { return pointList; }
    // Scales every point about the origin and rounds it to the nearest
    // point of the grid, then drops each point the same as the one before.
    void SnapToGrid(const FTOutlineGrid &grid);

private:
    void AddPoint(const FTPoint &p);
    // Adds the points of the quadratic (degree 2) or cubic (3) curve over
    // controlPoints at t = step × k, k = 0, 1, ... while k ≤ 1/step, those
    // that bend the outline enough.
    void evaluateCurve(int degree);

    FTVector<FTPoint> pointList;
    double step;
    double minBend;
    float controlPoints[4][2];
};

// The primitives the tessellator reported: GL_TRIANGLES (4),
// GL_TRIANGLE_STRIP (5) or GL_TRIANGLE_FAN (6), with their points.
class FTTesselation {
public:
    explicit FTTesselation(GLenum type);

    void AddPoint(double x, double y, double z) { pointList.push_back(FTPoint(x, y, z)); }
    size_t PointCount() const { return pointList.size(); }
    const FTPoint &Point(size_t i) const { return pointList[i]; }
    GLenum PolygonType() const { return polygonType; }

private:
    FTVector<FTPoint> pointList;
    GLenum polygonType;
};

// The nearest multiple of grid.
inline double snap_to_grid(double value, double grid)
{
    return std::nearbyint(value / grid) * grid;
}

class FTMesh {
public:
    // Points the tessellator makes where edges cross are put on the grid
    // (outline units) like the contours' points.
    explicit FTMesh(double grid = 1.0);
    FTMesh(const FTMesh &) = delete;
    FTMesh &operator=(const FTMesh &) = delete;
    ~FTMesh();

    void Begin(GLenum type);
    void AddPoint(double x, double y, double z);
    // A point the tessellator made where edges cross; the mesh keeps it.
    // Results: its three coordinates.
    double *Combine(double x, double y, double z);
    void End();
    void Error(GLenum code) { err = code; }

    size_t TesselationCount() const { return tesselationList.size(); }
    // Results: NULL when i is out of range.
    const FTTesselation *Tesselation(size_t i) const;
    GLenum ErrorCode() const { return err; }

private:
    FTTesselation *currentTesselation = nullptr;
    FTVector<FTTesselation *> tesselationList;
    std::deque<FTPoint> tempPointList; // stable addresses
    GLenum err = 0;
    double grid;
};

// The GLU tessellator callbacks; data is the FTMesh being filled.
void ftglBegin(GLenum type, void *data);
void ftglVertex(void *vertexData, void *data);
void ftglCombine(GLdouble coords[3], void *vertexData[4], GLfloat weight[4], void **outData,
                 void *data);
void ftglEnd(void *data);
void ftglError(GLenum errCode, void *data);

// The flattened contours of one glyph outline and its last tessellation.
// The outline's arrays stay FreeType's; contours whose end indices do not
// fit the outline and contours that flatten to nothing are left out.
//
// Every point, of the contours and of the tessellation, lies on a grid of
// outline units (a power of two), after the contours are scaled as the grid
// says. A glyph is copied to its place in a line by adding the pen, on the
// grid too, to floats: the sum is exact as long as the line stays within
// 2^24 grid steps, so the copy is the glyph moved, and no triangle turns
// over by a rounding.
class FTVectoriser {
public:
    // A glyph of any other format than an outline gives no contours.
    FTVectoriser(FT_Glyph glyph, float step, const FTOutlineGrid &grid = FTOutlineGrid());
    FTVectoriser(const FT_Outline &outline, float step,
                 const FTOutlineGrid &grid = FTOutlineGrid());
    FTVectoriser(const FTVectoriser &) = delete;
    FTVectoriser &operator=(const FTVectoriser &) = delete;
    ~FTVectoriser();

    size_t ContourCount() const { return contourList.size(); }
    // Results: NULL when i is out of range.
    const FTContour *Contour(size_t i) const;
    // The flattened points of all contours together.
    size_t PointCount() const;
    // The outline flags (FT_OUTLINE_EVEN_ODD_FILL, FT_OUTLINE_REVERSE_FILL, ...).
    int ContourFlag() const { return outline.flags; }

    // Tessellates the filled outline into a new mesh, replacing the last
    // one; the even-odd fill flag selects the odd winding rule.
    void MakeMesh(double zNormal = 1.0);
    const FTMesh *GetMesh() const { return mesh; }

private:
    void ProcessContours();

    FT_Outline outline{};
    // The least bend of a curve point kept (FTContour), from the extent.
    double minBend = 0.0;
    FTVector<FTContour *> contourList;
    FTMesh *mesh = nullptr;
    float bezierStep;
    FTOutlineGrid grid;
};

// Vertices by their exact coordinates: a vertex at a point already held is
// replaced by the one held. Refers to the vertices, owns none.
class VorlFTVertexTree {
public:
    // -1, 0 or 1 as (x, y, z) is below, at or above the vertex, comparing x,
    // then y, then z.
    static int compare(const Vertex *vertex, float x, float y, float z);

    // Results: 1 when the vertex was taken in; 0 when one at its point was
    // already held: unless it is that very vertex, the given one is freed
    // and vertex names the held one.
    int insertVertex(Vertex *&vertex);
    // A new vertex at (x, y, z) inserted as above. Results: the held vertex.
    Vertex *insertVertex(float x, float y, float z);
    Vertex *findVertex(float x, float y, float z) const;
    void clear() { vertices.clear(); }

private:
    using Key = std::tuple<float, float, float>;
    std::map<Key, Vertex *> vertices;
};

// Builds the surfaces of one object from a stream of primitives: 2 line
// loop, 4 triangles, 5 triangle strip, 6 triangle fan, 7 quads, 8 quad
// strip (the GL_* values).
class VorlPointConverter {
public:
    // With the tree, vertices at the same point become one vertex. A
    // crease angle below 0 leaves the object's own.
    explicit VorlPointConverter(bool useTree = true, double creaseAngle = -1.0);
    VorlPointConverter(const VorlPointConverter &) = delete;
    VorlPointConverter &operator=(const VorlPointConverter &) = delete;
    ~VorlPointConverter();

    void initSurface(int type, bool twoSided, bool smooth);
    // A new vertex at the point (single precision), passed on as below.
    bool addVertex(double x, double y, double z, bool add = true);
    // When the tree holds a vertex at the same point, the given one is freed
    // and vertex names the held one: keep using the reference. add false:
    // the vertex is the object's already. A triangle or quad whose corners
    // the tree merged keeps each vertex once in a row, and makes no surface
    // with fewer than three left. Results: whether the vertex completed a
    // primitive.
    bool addVertex(Vertex *&vertex, bool add);
    void completeSurface();
    // Hands the object over with its normals computed; the converter holds
    // none after that.
    VorlObject *finalizeObject();
    void reuse(int objectType);

    VorlObject *object() const { return object_; }

private:
    void addCorners(Vertex *a, Vertex *b, Vertex *c, Vertex *d);
    void discardOpenSurface();

    VorlObject *object_;
    Surface *surface_ = nullptr;
    Vertex *pending_[4] = {nullptr, nullptr, nullptr, nullptr};
    int type_ = -1;
    int parity_ = 0;
    int pendingCount_ = 0;
    bool completed_ = false;
    bool twoSided_ = false;
    bool smooth_ = true;
    VorlFTVertexTree *tree_ = nullptr;
    bool useTree_;
    double creaseAngle_;
};
