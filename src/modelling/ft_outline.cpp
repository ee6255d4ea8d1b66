// ft_outline.cpp: flattening glyph contours, tessellating them, and turning
// primitive streams into surfaces.
#include "modelling/ft_outline.h"
#include "model/normals.h"
#include "model/object.h"
#include "model/object_class.h"
#include "model/surface.h"
#include "model/vertex.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

// ---- FTContour ----

namespace {

bool onCurve(char tag)
{
    // Bit 0 set: on the curve (FreeType's tag 3 included).
    return (FT_CURVE_TAG(tag) & FT_CURVE_TAG_ON) != 0;
}

bool isConic(char tag)
{
    return FT_CURVE_TAG(tag) == FT_CURVE_TAG_CONIC;
}

double contourStep(double step)
{
    if (!(step > 0))
        return kFTDefaultBezierStep;
    return step < kFTMinBezierStep ? kFTMinBezierStep : step;
}

} // namespace

FTContour::FTContour(const FT_Vector *points, const char *tags, unsigned count, double stepSize,
                     double leastBend)
    : step(contourStep(stepSize)), minBend(leastBend)
{
    const size_t n = count;
    auto point = [&](size_t i) { return FTPoint(points[i % n].x, points[i % n].y, 0); };
    // The curve closes on the first point emitted; before there is one, on
    // the contour's point at that index.
    auto firstOr = [&](size_t i) { return pointList.empty() ? point(i) : pointList[0]; };
    auto setControl = [&](int k, const FTPoint &p) {
        controlPoints[k][0] = static_cast<float>(p.x);
        controlPoints[k][1] = static_cast<float>(p.y);
    };

    for (size_t i = 0; i < n; ++i) {
        if (n < 2 || onCurve(tags[i])) {
            AddPoint(FTPoint(points[i].x, points[i].y, 0));
            continue;
        }
        FTPoint control = point(i);
        FTPoint previous = (i == 0 || pointList.empty()) ? point(n - 1) : pointList.back();
        FTPoint next = i == n - 1 ? firstOr(0) : point(i + 1);

        if (isConic(tags[i])) {
            // Runs of conic controls imply on-curve points at their midpoints.
            while (i + 1 < n && isConic(tags[i + 1])) {
                FTPoint middle((static_cast<float>(control.x) + static_cast<float>(next.x)) * 0.5f,
                               (static_cast<float>(control.y) + static_cast<float>(next.y)) * 0.5f,
                               0);
                setControl(0, previous);
                setControl(1, control);
                setControl(2, middle);
                evaluateCurve(2);
                ++i;
                previous = middle;
                control = point(i);
                next = i == n - 1 ? firstOr(0) : point(i + 1);
            }
            setControl(0, previous);
            setControl(1, control);
            setControl(2, next);
            evaluateCurve(2);
        } else {
            FTPoint end = i + 2 >= n ? firstOr(i + 2) : point(i + 2);
            setControl(0, previous);
            setControl(1, control);
            setControl(2, next);
            setControl(3, end);
            evaluateCurve(3);
            ++i;
        }
    }
    // A contour is a loop: a last point equal to the first is the first again
    // (a closing curve ends there when the step divides 1).
    if (pointList.size() > 1 && pointList.back() == pointList[0])
        pointList.pop_back();
}

void FTContour::SnapToGrid(const FTOutlineGrid &grid)
{
    size_t kept = 0;
    for (size_t i = 0; i < pointList.size(); ++i) {
        const FTPoint &point = pointList[i];
        const FTPoint snapped(snap_to_grid(point.x * grid.scale, grid.step),
                              snap_to_grid(point.y * grid.scale, grid.step), point.z);
        if (kept == 0 || pointList[kept - 1] != snapped)
            pointList[kept++] = snapped;
    }
    while (kept > 1 && pointList[kept - 1] == pointList[0])
        --kept;
    while (pointList.size() > kept)
        pointList.pop_back();
}

void FTContour::AddPoint(const FTPoint &p)
{
    if (pointList.empty() || pointList.back() != p)
        pointList.push_back(p);
}

namespace {

// At most this many points a curve: the step is never below kFTMinBezierStep.
constexpr int kMostCurvePoints = int(kFTMostCurvePieces) + 1;

// De Casteljau in single precision over the first `degree + 1` control
// points, at t.
FTPoint curve_point(const float controls[4][2], int degree, float t)
{
    float bezier[4][2];
    for (int j = 0; j <= degree; ++j)
        bezier[j][0] = controls[j][0], bezier[j][1] = controls[j][1];
    for (int level = degree; level > 0; --level)
        for (int j = 0; j < level; ++j)
            for (int c = 0; c < 2; ++c)
                bezier[j][c] = (1 - t) * bezier[j][c] + t * bezier[j + 1][c];
    return FTPoint(bezier[0][0], bezier[0][1], 0);
}

// How far the corner b of the control polygon a, b, c turns it: the height
// of the triangle over its longer leg. A quadratic curve cut into n pieces
// of equal t has each inner point at least this / n² off the line through
// its neighbours.
double corner_bend(const float a[2], const float b[2], const float c[2])
{
    const double ux = double(b[0]) - a[0], uy = double(b[1]) - a[1];
    const double vx = double(c[0]) - b[0], vy = double(c[1]) - b[1];
    const double leg = std::max(std::hypot(ux, uy), std::hypot(vx, vy));
    return leg == 0 ? 0 : std::fabs(ux * vy - uy * vx) / leg;
}

} // namespace

void FTContour::evaluateCurve(int degree)
{
    // The curve is cut into no more pieces than keep every inner point
    // minBend off the line through its neighbours. A cubic's turn changes
    // along it: it is cut as its sharper corner allows, so that an S keeps
    // its shape, and points near where it turns over bend it less.
    double curveStep = step;
    if (minBend > 0) {
        double bend = corner_bend(controlPoints[0], controlPoints[1], controlPoints[2]);
        if (degree == 3)
            bend = std::max(bend, corner_bend(controlPoints[1], controlPoints[2], controlPoints[3]));
        const double pieces = std::max(1.0, std::floor(std::sqrt(bend / minBend)));
        if (pieces < 1.0 / step)
            curveStep = 1.0 / pieces;
    }
    for (int k = 0; k <= 1.0 / curveStep && k < kMostCurvePoints; ++k)
        AddPoint(curve_point(controlPoints, degree, static_cast<float>(curveStep * k)));
}

// ---- FTTesselation and FTMesh ----

FTTesselation::FTTesselation(GLenum type) : polygonType(type)
{
    pointList.reserve(256);
}

FTMesh::FTMesh(double grid) : grid(grid)
{
    tesselationList.reserve(256);
}

FTMesh::~FTMesh()
{
    for (FTTesselation *tesselation : tesselationList)
        delete tesselation;
    delete currentTesselation;
}

void FTMesh::Begin(GLenum type)
{
    delete currentTesselation;
    currentTesselation = new FTTesselation(type);
}

void FTMesh::AddPoint(double x, double y, double z)
{
    if (currentTesselation)
        currentTesselation->AddPoint(x, y, z);
}

double *FTMesh::Combine(double x, double y, double z)
{
    tempPointList.emplace_back(snap_to_grid(x, grid), snap_to_grid(y, grid), z);
    return &tempPointList.back().x;
}

void FTMesh::End()
{
    if (!currentTesselation)
        return;
    tesselationList.push_back(currentTesselation);
    currentTesselation = nullptr;
}

const FTTesselation *FTMesh::Tesselation(size_t i) const
{
    return i < tesselationList.size() ? tesselationList[i] : nullptr;
}

void ftglBegin(GLenum type, void *data)
{
    static_cast<FTMesh *>(data)->Begin(type);
}

void ftglVertex(void *vertexData, void *data)
{
    const double *p = static_cast<const double *>(vertexData);
    static_cast<FTMesh *>(data)->AddPoint(p[0], p[1], p[2]);
}

void ftglCombine(GLdouble coords[3], void * /*vertexData*/[4], GLfloat /*weight*/[4],
                 void **outData, void *data)
{
    *outData = static_cast<FTMesh *>(data)->Combine(coords[0], coords[1], coords[2]);
}

void ftglEnd(void *data)
{
    static_cast<FTMesh *>(data)->End();
}

void ftglError(GLenum errCode, void *data)
{
    static_cast<FTMesh *>(data)->Error(errCode);
}

// ---- FTVectoriser ----

namespace {

const FT_Outline *outlineOf(FT_Glyph glyph)
{
    if (!glyph || glyph->format != FT_GLYPH_FORMAT_OUTLINE)
        return nullptr;
    return &reinterpret_cast<FT_OutlineGlyph>(glyph)->outline;
}

} // namespace

FTVectoriser::FTVectoriser(FT_Glyph glyph, float step, const FTOutlineGrid &grid)
    : bezierStep(step), grid(grid)
{
    if (const FT_Outline *source = outlineOf(glyph)) {
        outline = *source;
        ProcessContours();
    }
}

FTVectoriser::FTVectoriser(const FT_Outline &source, float step, const FTOutlineGrid &grid)
    : outline(source), bezierStep(step), grid(grid)
{
    ProcessContours();
}

FTVectoriser::~FTVectoriser()
{
    for (FTContour *contour : contourList)
        delete contour;
    delete mesh;
}

void FTVectoriser::ProcessContours()
{
    const int points = outline.n_points;
    if (!outline.points || !outline.tags || !outline.contours || points <= 0)
        return;
    // Scaled with the outline, so that a glyph of any size keeps the same
    // curve points; its floats keep 24 bits, this bend twelve of them.
    FT_BBox box;
    FT_Outline_Get_CBox(&outline, &box);
    const double extent = std::max({std::labs(box.xMin), std::labs(box.xMax), std::labs(box.yMin),
                                    std::labs(box.yMax)});
    minBend = extent * kFTCurveBendPart;
    int start = 0;
    for (int c = 0; c < outline.n_contours; ++c) {
        const int end = outline.contours[c];
        if (end < start || end >= points)
            continue; // indices that do not fit the outline
        auto *contour = new FTContour(outline.points + start, outline.tags + start,
                                      static_cast<unsigned>(end - start + 1), bezierStep,
                                      minBend);
        start = end + 1;
        contour->SnapToGrid(grid);
        if (contour->PointCount() == 0) {
            delete contour;
            continue;
        }
        contourList.push_back(contour);
    }
}

const FTContour *FTVectoriser::Contour(size_t i) const
{
    return i < contourList.size() ? contourList[i] : nullptr;
}

size_t FTVectoriser::PointCount() const
{
    size_t count = 0;
    for (const FTContour *contour : contourList)
        count += contour->PointCount();
    return count;
}

void FTVectoriser::MakeMesh(double zNormal)
{
    delete mesh;
    mesh = new FTMesh(grid.step);

    GLUtesselator *tess = gluNewTess();
    if (!tess)
        return;
    gluTessCallback(tess, GLU_TESS_BEGIN_DATA, reinterpret_cast<_GLUfuncptr>(ftglBegin));
    gluTessCallback(tess, GLU_TESS_VERTEX_DATA, reinterpret_cast<_GLUfuncptr>(ftglVertex));
    gluTessCallback(tess, GLU_TESS_COMBINE_DATA, reinterpret_cast<_GLUfuncptr>(ftglCombine));
    gluTessCallback(tess, GLU_TESS_END_DATA, reinterpret_cast<_GLUfuncptr>(ftglEnd));
    gluTessCallback(tess, GLU_TESS_ERROR_DATA, reinterpret_cast<_GLUfuncptr>(ftglError));

    const bool evenOdd = (outline.flags & FT_OUTLINE_EVEN_ODD_FILL) != 0;
    gluTessProperty(tess, GLU_TESS_WINDING_RULE,
                    evenOdd ? GLU_TESS_WINDING_ODD : GLU_TESS_WINDING_NONZERO);
    gluTessProperty(tess, GLU_TESS_TOLERANCE, 0);
    gluTessNormal(tess, 0, 0, zNormal);

    gluTessBeginPolygon(tess, mesh);
    for (FTContour *contour : contourList) {
        gluTessBeginContour(tess);
        for (size_t p = 0; p < contour->PointCount(); ++p) {
            // The point is both the location and the vertex data; GLU copies
            // the location and hands the data back to ftglVertex.
            auto *coords = const_cast<GLdouble *>(&contour->Point(p).x);
            gluTessVertex(tess, coords, coords);
        }
        gluTessEndContour(tess);
    }
    gluTessEndPolygon(tess);
    gluDeleteTess(tess);
}

static_assert(sizeof(FTPoint) == 3 * sizeof(double), "FTPoint is read as three doubles");

// ---- VorlFTVertexTree ----

int VorlFTVertexTree::compare(const Vertex *vertex, float x, float y, float z)
{
    const point3_t &p = vertex->position;
    const float here[3] = {p.x, p.y, p.z};
    const float there[3] = {x, y, z};
    for (int c = 0; c < 3; ++c) {
        if (there[c] < here[c])
            return -1;
        if (there[c] > here[c])
            return 1;
    }
    return 0;
}

int VorlFTVertexTree::insertVertex(Vertex *&vertex)
{
    const point3_t &p = vertex->position;
    auto inserted = vertices.emplace(Key(p.x, p.y, p.z), vertex);
    if (inserted.second)
        return 1;
    Vertex *held = inserted.first->second;
    if (held != vertex) {
        vertex_free(vertex);
        vertex = held;
    }
    return 0;
}

Vertex *VorlFTVertexTree::insertVertex(float x, float y, float z)
{
    Vertex *vertex = new_vertex_set(x, y, z);
    if (vertex)
        insertVertex(vertex);
    return vertex;
}

Vertex *VorlFTVertexTree::findVertex(float x, float y, float z) const
{
    auto found = vertices.find(Key(x, y, z));
    return found == vertices.end() ? nullptr : found->second;
}

// ---- VorlPointConverter ----

VorlPointConverter::VorlPointConverter(bool useTree, double creaseAngle)
    : object_(new_object(OBJECT_NORMAL)), useTree_(useTree), creaseAngle_(creaseAngle)
{
    if (useTree_)
        tree_ = new VorlFTVertexTree;
}

VorlPointConverter::~VorlPointConverter()
{
    discardOpenSurface();
    delete tree_;
    if (object_)
        object_free(object_);
}

void VorlPointConverter::discardOpenSurface()
{
    if (surface_ && !completed_)
        surface_free(surface_);
    surface_ = nullptr;
}

void VorlPointConverter::initSurface(int type, bool twoSided, bool smooth)
{
    discardOpenSurface();
    twoSided_ = twoSided;
    smooth_ = smooth;
    type_ = type;
    completed_ = false;
    switch (type) {
    case GL_LINE_LOOP:
        surface_ = new_surface();
        surface_set_type(surface_, SURFACE_CLOSEDLINE);
        break;
    case GL_TRIANGLES:
    case GL_QUADS:
    case GL_QUAD_STRIP:
        pendingCount_ = 0;
        break;
    case GL_TRIANGLE_STRIP:
        parity_ = 0;
        pending_[0] = pending_[1] = pending_[2] = pending_[3] = nullptr;
        break;
    case GL_TRIANGLE_FAN:
        pending_[0] = pending_[1] = pending_[2] = pending_[3] = nullptr;
        break;
    default:
        std::printf("VorlPointConverter: unsupported polygon ID %d\n", type);
        type_ = -1;
        break;
    }
}

bool VorlPointConverter::addVertex(double x, double y, double z, bool /*add*/)
{
    if (type_ == -1 || !object_)
        return completed_;
    // A vertex made here belongs to no one else: the object always takes it.
    Vertex *vertex = new_vertex_set(static_cast<float>(x), static_cast<float>(y), static_cast<float>(z));
    if (!vertex)
        return completed_;
    return addVertex(vertex, true);
}

void VorlPointConverter::addCorners(Vertex *a, Vertex *b, Vertex *c, Vertex *d)
{
    completed_ = true;
    // The tree may have merged neighbouring corners into one vertex: the
    // repeats are dropped, and what is left of fewer than three corners
    // would be no surface but a fold with an edge from a point to itself.
    Vertex *corners[4];
    int count = 0;
    for (Vertex *vertex : {a, b, c, d})
        if (vertex && (count == 0 || corners[count - 1] != vertex))
            corners[count++] = vertex;
    while (count > 1 && corners[count - 1] == corners[0])
        --count;
    if (count < 3)
        return;
    Surface *surface = new_surface();
    for (int i = 0; i < count; ++i)
        surface_add_vertex(surface, corners[i], 0, 0);
    surface_set_twosided(surface, twoSided_);
    surface_set_shading(surface, smooth_);
    object_add_surface(object_, surface);
}

bool VorlPointConverter::addVertex(Vertex *&vertex, bool add)
{
    if (type_ == -1 || !object_)
        return completed_;
    if (tree_) {
        if (tree_->insertVertex(vertex))
            object_add_vertex_head(object_, vertex);
    } else if (add) {
        object_add_vertex_head(object_, vertex);
    }

    switch (type_) {
    case GL_LINE_LOOP:
        surface_add_vertex(surface_, vertex, 0, 0);
        break;
    case GL_TRIANGLES:
        pending_[pendingCount_++] = vertex;
        if (pendingCount_ == 3) {
            addCorners(pending_[0], pending_[1], pending_[2], nullptr);
            pendingCount_ = 0;
        }
        break;
    case GL_TRIANGLE_STRIP:
        pending_[0] = pending_[1];
        pending_[1] = pending_[2];
        pending_[2] = vertex;
        if (pending_[0]) {
            if (parity_ == 0)
                addCorners(pending_[0], pending_[1], pending_[2], nullptr);
            else
                addCorners(pending_[2], pending_[1], pending_[0], nullptr);
            parity_ = 1 - parity_;
        }
        break;
    case GL_TRIANGLE_FAN:
        if (!pending_[0]) {
            pending_[0] = vertex;
            break;
        }
        pending_[1] = pending_[2];
        pending_[2] = vertex;
        if (pending_[1])
            addCorners(pending_[0], pending_[1], pending_[2], nullptr);
        break;
    case GL_QUADS:
        pending_[pendingCount_++] = vertex;
        if (pendingCount_ == 4) {
            addCorners(pending_[0], pending_[1], pending_[2], pending_[3]);
            pendingCount_ = 0;
        }
        break;
    case GL_QUAD_STRIP:
        pending_[pendingCount_++] = vertex;
        if (pendingCount_ == 4) {
            addCorners(pending_[0], pending_[1], pending_[3], pending_[2]);
            pending_[0] = pending_[2];
            pending_[1] = pending_[3];
            pendingCount_ = 2;
        }
        break;
    }
    return completed_;
}

void VorlPointConverter::completeSurface()
{
    if (!surface_ || completed_ || !object_)
        return;
    surface_set_twosided(surface_, twoSided_);
    surface_set_shading(surface_, smooth_);
    object_add_surface(object_, surface_);
    surface_ = nullptr;
    completed_ = true;
}

VorlObject *VorlPointConverter::finalizeObject()
{
    discardOpenSurface();
    VorlObject *object = object_;
    object_ = nullptr;
    // Its vertices are the caller's now: nothing may merge into them.
    if (tree_)
        tree_->clear();
    if (!object)
        return nullptr;
    if (creaseAngle_ >= 0)
        vorl_object_set_crease_angle(object, static_cast<float>(creaseAngle_));
    object_calc_normals(object);
    return object;
}

void VorlPointConverter::reuse(int objectType)
{
    discardOpenSurface();
    if (object_)
        object_free(object_);
    object_ = new_object(objectType);
    delete tree_;
    tree_ = useTree_ ? new VorlFTVertexTree : nullptr;
    type_ = -1;
    pendingCount_ = 0;
}
