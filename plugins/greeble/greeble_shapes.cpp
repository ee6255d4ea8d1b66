/* greeble_shapes.cpp: the prototype shapes, custom prototype discovery and
 * the placement of one greeble onto a prepared target surface. */
#include "greeble_shapes.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <unordered_map>
#include <utility>

namespace greeble {

namespace {

const char kCustomMarker[] = "//CUSTOM_GREEBLE";
const size_t kCustomMarkerLength = sizeof(kCustomMarker) - 1;

const double kDegreesToRadians = M_PI / 180.0;

/* The wall texture coordinates, in corner order bottom i, bottom i+1,
 * top i+1, top i; also those of every rectangular top. */
const float kQuadU[4] = {0.0f, 1.0f, 1.0f, 0.0f};
const float kQuadV[4] = {1.0f, 1.0f, 0.0f, 0.0f};

struct OutlinePoint {
    float x, z;
};

/* A top surface of a built-in shape: four top-ring positions (0-based)
 * with their texture coordinates. */
struct TopFace {
    int ring[4];
    float u[4], v[4];
};

Surface *AddSurface(VorlObject *object)
{
    Surface *surface = new_surface();
    object_add_surface_head(object, surface);
    return surface;
}

/* Adds the vertices of one prism ring (bottom ring at y = 0, top ring at
 * y = 1) to the object, bottom first. */
void AddRing(VorlObject *object, const OutlinePoint *outline, int count, float y,
             std::vector<Vertex *> &ring)
{
    for (int i = 0; i < count; i++) {
        Vertex *vertex = new_vertex_set(outline[i].x, y, outline[i].z);
        object_add_vertex_head(object, vertex);
        ring.push_back(vertex);
    }
}

/* The walls around an outline: bottom i, bottom i+1, top i+1, top i, the
 * last one closing the outline. */
void AddWalls(VorlObject *object, Vertex *const *bottom, Vertex *const *top, int count)
{
    for (int i = 0; i < count; i++) {
        int next = (i + 1) % count;
        Surface *wall = AddSurface(object);
        Vertex *corners[4] = {bottom[i], bottom[next], top[next], top[i]};
        for (int c = 0; c < 4; c++)
            surface_add_vertex(wall, corners[c], kQuadU[c], kQuadV[c]);
    }
}

void AddTop(VorlObject *object, Vertex *const *top, const TopFace &face)
{
    Surface *surface = AddSurface(object);
    for (int c = 0; c < 4; c++)
        surface_add_vertex(surface, top[face.ring[c]], face.u[c], face.v[c]);
}

/* A single prism: its outline's bottom and top rings, its walls, then its
 * tops. */
void BuildPrism(VorlObject *object, const OutlinePoint *outline, int count, const TopFace *tops,
                int topCount)
{
    std::vector<Vertex *> bottom, top;
    AddRing(object, outline, count, 0.0f, bottom);
    AddRing(object, outline, count, 1.0f, top);
    AddWalls(object, bottom.data(), top.data(), count);
    for (int i = 0; i < topCount; i++)
        AddTop(object, top.data(), tops[i]);
}

const TopFace kSquareTop = {{0, 1, 2, 3}, {0.0f, 1.0f, 1.0f, 0.0f}, {1.0f, 1.0f, 0.0f, 0.0f}};

/* Makes a built-in shape: a new model object outside the world, built by
 * build, 1 high, with fit placement off. */
template <class Build> void BuildBuiltIn(CGreeble &prototype, Build build)
{
    prototype.ClearObject();
    prototype.fitAllowed = false;
    prototype.object = vorl_new_object();
    build(prototype.object);
    prototype.height = 1.0f;
    prototype.PopulateVSArray();
}

bool HasCustomMarker(const char *data)
{
    if (data == nullptr || data[0] == '\0')
        return false;
    const char *line = data;
    for (;;) {
        if (std::strncmp(line, kCustomMarker, kCustomMarkerLength) == 0)
            return true;
        line = std::strpbrk(line, "\r\n");
        if (line == nullptr)
            return false;
        line++;
    }
}

/* ---- working copy of a prototype during one placement ---- */

struct Bounds {
    float min[3];
    float max[3];
    float extent(int axis) const { return max[axis] - min[axis]; }
};

struct WorkingCopy {
    std::vector<point3_t> points;
    Bounds bounds = {{0, 0, 0}, {0, 0, 0}};

    void measure()
    {
        if (points.empty()) {
            bounds = Bounds{{0, 0, 0}, {0, 0, 0}};
            return;
        }
        const point3_t &first = points.front();
        bounds = Bounds{{first.x, first.y, first.z}, {first.x, first.y, first.z}};
        for (const point3_t &p : points) {
            const float c[3] = {p.x, p.y, p.z};
            for (int axis = 0; axis < 3; axis++) {
                if (c[axis] < bounds.min[axis])
                    bounds.min[axis] = c[axis];
                if (c[axis] > bounds.max[axis])
                    bounds.max[axis] = c[axis];
            }
        }
    }

    /* Turns every point about y by radians: x' = x cos - z sin,
     * z' = x sin + z cos. */
    void turn(double radians)
    {
        const double c = std::cos(radians), s = std::sin(radians);
        for (point3_t &p : points) {
            const double x = p.x, z = p.z;
            p.x = static_cast<float>(x * c - z * s);
            p.z = static_cast<float>(x * s + z * c);
        }
    }

    void scale(float factor)
    {
        for (point3_t &p : points) {
            p.x *= factor;
            p.y *= factor;
            p.z *= factor;
        }
        measure();
    }

    /* Moves the points so that their bounds are centred on x = 0, z = 0
     * with the lowest y at 0. */
    void centre()
    {
        const float cx = bounds.min[0] + bounds.extent(0) * 0.5f;
        const float cz = bounds.min[2] + bounds.extent(2) * 0.5f;
        const float low = bounds.min[1];
        for (point3_t &p : points) {
            p.x -= cx;
            p.y -= low;
            p.z -= cz;
        }
        measure();
    }

    /* Shifts x and z by a random amount inside the room a shrink from
     * before to the current bounds freed. */
    void randomOffset(const Bounds &before)
    {
        const float dx = before.max[0] - bounds.max[0];
        const float dz = before.max[2] - bounds.max[2];
        const float u1 = static_cast<float>(RandomUnit());
        const float u2 = static_cast<float>(RandomUnit());
        const float offsetX = 2.0f * u1 * dx - dx;
        const float offsetZ = 2.0f * u2 * dz - dz;
        for (point3_t &p : points) {
            p.x += offsetX;
            p.z += offsetZ;
        }
        measure();
    }
};

float DrawBetween(float low, float high)
{
    return low + static_cast<float>(RandomUnit()) * (high - low);
}

/* Even-odd test of (px, pz) against the closed polygon of count + 1
 * corners (the last repeating the first) in the x-z plane. */
bool InsidePolygon(const point3_t *polygon, int count, float px, float pz)
{
    bool inside = false;
    for (int i = 0; i < count; i++) {
        const point3_t &a = polygon[i];
        const point3_t &b = polygon[i + 1];
        if ((a.z <= pz && pz < b.z) || (b.z <= pz && pz < a.z)) {
            if (px < a.x + (b.x - a.x) * (pz - a.z) / (b.z - a.z))
                inside = !inside;
        }
    }
    return inside;
}

/* Rubber-sheets the footprint (bounds b0) onto the target's four corners:
 * (U, W) = (1, 0), (1, 1), (0, 1), (0, 0) land on C0, C1, C2, C3. The
 * point where the line A-B meets the line D-E is the bilinear point
 * A + W (B - A), computed directly so that a triangle target (C3 = C0,
 * where those lines can be parallel) needs no division by zero. */
bool WarpOntoTarget(WorkingCopy &copy, const Bounds &b0, const point3_t *c)
{
    const float spanX = b0.extent(0), spanZ = b0.extent(2);
    if (!(spanX > 0.0f) || !(spanZ > 0.0f))
        return false;
    for (point3_t &p : copy.points) {
        const float u = (p.x - b0.min[0]) / spanX;
        const float w = (p.z - b0.min[2]) / spanZ;
        const float ax = c[3].x + u * (c[0].x - c[3].x), az = c[3].z + u * (c[0].z - c[3].z);
        const float bx = c[2].x + u * (c[1].x - c[2].x), bz = c[2].z + u * (c[1].z - c[2].z);
        p.x = ax + w * (bx - ax);
        p.z = az + w * (bz - az);
    }
    copy.measure();
    return true;
}

/* Results: false for a footprint of zero width or depth, which has no
 * mapping onto the target. */
bool WarpPlacement(WorkingCopy &copy, const CTargetSurface &target, const CGreeble &prototype,
                   const PlacementSettings &settings)
{
    const Bounds b0 = copy.bounds;
    const float size = DrawBetween(settings.greebleSizeMin, settings.greebleSizeMax);
    for (point3_t &p : copy.points) {
        p.x *= size;
        p.z *= size;
    }
    copy.measure();
    copy.randomOffset(b0);
    if (!WarpOntoTarget(copy, b0, target.corners))
        return false;

    if (prototype.height != 0.0f) {
        const float h = DrawBetween(settings.greebleHeightMin, settings.greebleHeightMax);
        for (point3_t &p : copy.points)
            p.y = p.y / prototype.height * h * target.area;
        copy.measure();
    }
    return true;
}

/* Scales the copy uniformly into the target: its width, then its depth and
 * its footprint area, then down in steps of 0.05 until its footprint
 * rectangle lies inside the target polygon (at most 19 tests), then by the
 * random size, and offsets it randomly.
 * Results: false for a copy of zero width, which cannot be fitted. */
bool FitPlacement(WorkingCopy &copy, const CTargetSurface &target,
                  const PlacementSettings &settings)
{
    const float targetWidth = target.boundsMax.x - target.boundsMin.x;
    const float targetDepth = target.boundsMax.z - target.boundsMin.z;
    const float width = copy.bounds.extent(0);
    if (!(width > 0.0f))
        return false;

    copy.scale(targetWidth / width);
    copy.centre();
    const float depth = copy.bounds.extent(2);
    if (depth > targetDepth) {
        copy.scale(targetDepth / depth);
        copy.centre();
    }
    const float footprint = copy.bounds.extent(0) * copy.bounds.extent(2);
    if (footprint > target.area) {
        copy.scale(target.area / footprint);
        copy.centre();
    }

    const int cornerCount = target.surface != nullptr && target.surface->corner_count == 3 ? 3 : 4;
    point3_t polygon[5];
    for (int i = 0; i < cornerCount; i++)
        polygon[i] = target.corners[i];
    polygon[cornerCount] = polygon[0];

    const Bounds &b = copy.bounds;
    const OutlinePoint rectangle[4] = {
        {b.min[0], b.min[2]}, {b.min[0], b.max[2]}, {b.max[0], b.max[2]}, {b.max[0], b.min[2]}};
    float f = 1.0f;
    for (int test = 0; test < 19; test++) {
        bool inside = true;
        for (const OutlinePoint &corner : rectangle)
            inside = inside && InsidePolygon(polygon, cornerCount, corner.x * f, corner.z * f);
        if (inside)
            break;
        f -= 0.05f;
    }
    if (f < 0.999999f)
        copy.scale(f);

    const Bounds beforeSize = copy.bounds;
    copy.scale(DrawBetween(settings.greebleSizeMin, settings.greebleSizeMax));
    copy.randomOffset(beforeSize);
    return true;
}

void Transform(point3_t &p, const float m[3][3])
{
    const float x = p.x, y = p.y, z = p.z;
    p.x = m[0][0] * x + m[0][1] * y + m[0][2] * z;
    p.y = m[1][0] * x + m[1][1] * y + m[1][2] * z;
    p.z = m[2][0] * x + m[2][1] * y + m[2][2] * z;
}

bool AllFinite(const std::vector<point3_t> &points)
{
    for (const point3_t &p : points)
        if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z))
            return false;
    return true;
}

/* Creates the placed greeble's vertices and surfaces in the scene; warp
 * placement reverses every surface's corner order. */
void Emit(listitem **objects, listitem **surfaces, listitem **vertices,
          const WorkingCopy &copy, const CTargetSurface &target, const CGreeble &prototype,
          bool reverseCorners, bool separateObjects)
{
    VorlObject *object = nullptr;
    if (separateObjects) {
        object = vorl_new_object();
        vorl_object_set_name(object, "greeble");
        list_add_item_head(objects, object);
    }

    std::vector<Vertex *> sceneVertices;
    sceneVertices.reserve(copy.points.size());
    for (const point3_t &p : copy.points) {
        Vertex *vertex = new_vertex_set(p.x, p.y, p.z);
        sceneVertices.push_back(vertex);
        list_add_item_head(vertices, vertex);
        if (object != nullptr)
            object_add_vertex_head(object, vertex);
    }

    for (const PrototypeSurface &record : prototype.surfaces) {
        Surface *surface = new_surface();
        for (const PrototypeCorner &corner : record.corners) {
            Vertex *vertex = sceneVertices[static_cast<size_t>(corner.vertex)];
            if (reverseCorners)
                surface_add_vertex_head(surface, vertex, corner.u, corner.v);
            else
                surface_add_vertex(surface, vertex, corner.u, corner.v);
        }
        if (target.surface != nullptr)
            surface_copy_properties(target.surface, surface);
        list_add_item_head(surfaces, surface);
        if (object != nullptr)
            object_add_surface_head(object, surface);
    }

    if (object == nullptr)
        return;
    if (prototype.textureIndex >= 0) {
        object_texture_set(object, prototype.textureIndex);
    } else if (target.surface != nullptr) {
        VorlObject *owner = object_of_surface(target.surface);
        if (owner != nullptr && vorl_object_has_texture(owner))
            object_texture_set(object, vorl_object_get_texture_index(owner));
    }
}

} // namespace

/* ---- CGreeble ---- */

CGreeble::~CGreeble()
{
    ClearObject();
}

CGreeble::CGreeble(CGreeble &&other) noexcept
{
    *this = std::move(other);
}

CGreeble &CGreeble::operator=(CGreeble &&other) noexcept
{
    if (this != &other) {
        ClearObject();
        vertices = std::move(other.vertices);
        surfaces = std::move(other.surfaces);
        vertexCount = other.vertexCount;
        surfaceCount = other.surfaceCount;
        textureIndex = other.textureIndex;
        fitAllowed = other.fitAllowed;
        object = other.object;
        height = other.height;
        other.object = nullptr;
        other.vertices.clear();
        other.surfaces.clear();
        other.vertexCount = other.surfaceCount = 0;
        other.height = 0.0f;
    }
    return *this;
}

void CGreeble::ClearObject()
{
    if (object != nullptr) {
        object_delete(object);
        object = nullptr;
        vertices.clear();
        surfaces.clear();
        vertexCount = 0;
        surfaceCount = 0;
    }
    height = 0.0f;
}

void CGreeble::PopulateVSArray()
{
    vertices.clear();
    surfaces.clear();
    vertexCount = surfaceCount = 0;
    if (object == nullptr)
        return;

    /* Each vertex's first position in the array (a map keeps the first
     * insertion), so that corners find their index in constant time. */
    std::unordered_map<const Vertex *, int> indexOf;
    indexOf.reserve(static_cast<size_t>(vorl_object_get_num_vertices(object)));
    for (listitem *item = vorl_object_get_vertexlist(object); item; item = item->next) {
        Vertex *vertex = static_cast<Vertex *>(item->data);
        indexOf.emplace(vertex, static_cast<int>(vertices.size()));
        vertices.push_back({vertex->position.x, vertex->position.y, vertex->position.z, vertex});
    }
    for (listitem *item = vorl_object_get_surfacelist(object); item; item = item->next) {
        const Surface *surface = static_cast<const Surface *>(item->data);
        PrototypeSurface record;
        record.corners.reserve(surface->corner_count);
        for (listitem *c = surface->corners; c; c = c->next) {
            const svertex_t *corner = static_cast<const svertex_t *>(c->data);
            auto found = indexOf.find(corner->vertex);
            /* A corner at a vertex the object does not hold has no index:
             * it is left out rather than pointing outside the array. */
            if (found != indexOf.end())
                record.corners.push_back({found->second, corner->u, corner->v});
        }
        record.cornerCount = static_cast<int>(record.corners.size());
        surfaces.push_back(std::move(record));
    }
    vertexCount = static_cast<unsigned int>(vertices.size());
    surfaceCount = static_cast<unsigned int>(surfaces.size());
}

void CGreeble::CreateCubic()
{
    static const OutlinePoint outline[4] = {{-0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, -0.5f}, {-0.5f, -0.5f}};
    BuildBuiltIn(*this, [](VorlObject *model) { BuildPrism(model, outline, 4, &kSquareTop, 1); });
}

void CGreeble::CreateL()
{
    static const OutlinePoint outline[6] = {{-0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.0f},
                                            {0.0f, 0.0f},  {0.0f, -0.5f}, {-0.5f, -0.5f}};
    static const TopFace tops[2] = {
        {{0, 1, 2, 3}, {0.0f, 1.0f, 1.0f, 0.5f}, {1.0f, 1.0f, 0.5f, 0.5f}},
        {{3, 4, 5, 0}, {0.5f, 0.5f, 0.0f, 0.0f}, {0.5f, 0.0f, 0.0f, 1.0f}},
    };
    BuildBuiltIn(*this, [](VorlObject *model) { BuildPrism(model, outline, 6, tops, 2); });
}

void CGreeble::CreateT()
{
    static const float a = 0.16666666f, b = 0.33333334f, c = 0.6666666f;
    static const OutlinePoint outline[8] = {{-a, 0.5f},    {a, 0.5f},      {a, 0.0f},
                                            {0.5f, 0.0f},  {0.5f, -0.5f},  {-0.5f, -0.5f},
                                            {-0.5f, 0.0f}, {-a, 0.0f}};
    static const TopFace tops[3] = {
        {{0, 1, 2, 7}, {b, c, c, b}, {1.0f, 1.0f, 0.5f, 0.5f}},
        {{2, 3, 4, 5}, {c, 1.0f, 1.0f, 0.0f}, {0.5f, 0.5f, 0.0f, 0.0f}},
        {{5, 6, 7, 2}, {0.0f, 0.0f, b, c}, {0.0f, 0.5f, 0.5f, 0.5f}},
    };
    BuildBuiltIn(*this, [](VorlObject *model) { BuildPrism(model, outline, 8, tops, 3); });
}

void CGreeble::CreateIII()
{
    /* Three bars from z = -0.4 to 0.4: all bottom rings, then all top
     * rings, then the walls of each bar, then the tops. */
    static const float bars[3][2] = {{-0.4f, -0.2f}, {-0.1f, 0.1f}, {0.2f, 0.4f}};
    BuildBuiltIn(*this, [](VorlObject *model) {
        OutlinePoint outlines[3][4];
        for (int bar = 0; bar < 3; bar++) {
            const float x0 = bars[bar][0], x1 = bars[bar][1];
            outlines[bar][0] = {x0, 0.4f};
            outlines[bar][1] = {x1, 0.4f};
            outlines[bar][2] = {x1, -0.4f};
            outlines[bar][3] = {x0, -0.4f};
        }
        std::vector<Vertex *> bottom, top;
        for (const auto &outline : outlines)
            AddRing(model, outline, 4, 0.0f, bottom);
        for (const auto &outline : outlines)
            AddRing(model, outline, 4, 1.0f, top);
        for (int bar = 0; bar < 3; bar++)
            AddWalls(model, &bottom[bar * 4], &top[bar * 4], 4);
        for (int bar = 0; bar < 3; bar++)
            AddTop(model, &top[bar * 4], kSquareTop);
    });
}

void CGreeble::LoadFromObject(VorlObject *source)
{
    ClearObject();
    fitAllowed = true;
    object = object_clone(source);
    if (object == nullptr) {
        textureIndex = -1;
        return;
    }

    listitem *list = vorl_object_get_vertexlist(object);
    if (list != nullptr) {
        const point3_t &first = static_cast<Vertex *>(list->data)->position;
        point3_t low = first, high = first;
        for (listitem *item = list; item; item = item->next) {
            const point3_t &p = static_cast<Vertex *>(item->data)->position;
            low.x = std::fmin(low.x, p.x);
            low.y = std::fmin(low.y, p.y);
            low.z = std::fmin(low.z, p.z);
            high.x = std::fmax(high.x, p.x);
            high.y = std::fmax(high.y, p.y);
            high.z = std::fmax(high.z, p.z);
        }
        height = high.y - low.y;
        const float cx = low.x + (high.x - low.x) * 0.5f;
        const float cz = low.z + (high.z - low.z) * 0.5f;
        for (listitem *item = list; item; item = item->next) {
            point3_t &p = static_cast<Vertex *>(item->data)->position;
            p.x -= cx;
            p.y -= low.y;
            p.z -= cz;
        }
    }

    textureIndex = vorl_object_has_texture(source) ? vorl_object_get_texture_index(source) : -1;
    PopulateVSArray();
}

/* ---- custom prototypes ---- */

void gbxGetCustomObjects(listitem **list, VorlObject *parent)
{
    /* Depth first, children in order, without recursion: a stack of the
     * next sibling to visit at each level. */
    std::vector<listitem *> pending;
    pending.push_back(vorl_object_get_childrenlist(parent));
    while (!pending.empty()) {
        listitem *item = pending.back();
        if (item == nullptr) {
            pending.pop_back();
            continue;
        }
        pending.back() = item->next;
        VorlObject *child = static_cast<VorlObject *>(item->data);
        listitem *grandchildren = vorl_object_get_childrenlist(child);
        if (grandchildren != nullptr)
            pending.push_back(grandchildren);
        else if (HasCustomMarker(vorl_object_get_data(child)))
            list_add_item_head(list, child);
    }
}

/* ---- placement ---- */

double RandomUnit()
{
    return std::rand() / 2147483648.0;
}

void AlignmentRotation(const point3_t &normal, bool inverse, float m[3][3])
{
    double ax = -normal.z, ay = 0.0, az = normal.x;
    if (inverse) {
        ax = -ax;
        az = -az;
    }
    const double axisLength = std::sqrt(ax * ax + az * az);
    if (axisLength != 0.0) {
        ax /= axisLength;
        az /= axisLength;
    }
    const double length =
        std::sqrt(double(normal.x) * normal.x + double(normal.y) * normal.y + double(normal.z) * normal.z);
    double c, oneMinusC, s;
    if (length == 0.0) {
        c = 0.0;
        oneMinusC = 1.0;
        s = 1.0;
    } else {
        c = normal.y / length;
        if (c < -1.0) {
            c = -1.0;
            oneMinusC = 2.0;
            s = 0.0;
        } else if (c > 1.0) {
            c = 1.0;
            oneMinusC = 0.0;
            s = 0.0;
        } else {
            oneMinusC = 1.0 - c;
            s = std::sqrt(1.0 - c * c);
        }
    }
    const double a[3] = {ax, ay, az};
    for (int i = 0; i < 3; i++)
        for (int j = 0; j < 3; j++)
            m[i][j] = static_cast<float>(oneMinusC * a[i] * a[j] + (i == j ? c : 0.0));
    /* (i, j, k) = (x, y, z), (y, z, x), (z, x, y): minus s a_k; transposed
     * pairs: plus s a_k. */
    for (int i = 0; i < 3; i++) {
        const int j = (i + 1) % 3, k = (i + 2) % 3;
        m[i][j] = static_cast<float>(m[i][j] - s * a[k]);
        m[j][i] = static_cast<float>(m[j][i] + s * a[k]);
    }
}

bool GreebleSurface(listitem **objects, listitem **surfaces, listitem **vertices,
                    const CTargetSurface &target, const CGreeble &prototype,
                    const PlacementSettings &settings)
{
    WorkingCopy copy;
    copy.points.reserve(prototype.vertices.size());
    for (const PrototypeVertex &v : prototype.vertices)
        copy.points.push_back({v.x, v.y, v.z});
    copy.measure();

    /* The draw is made whatever the step, so that the random sequence does
     * not depend on it; a step of 0 or below turns nothing. */
    const double turnDraw = RandomUnit();
    if (settings.rotationStep > 0.0f) {
        const double step = settings.rotationStep;
        const double k = std::trunc(turnDraw * 360.0 / step);
        if (k != 0.0) {
            copy.turn(k * step * kDegreesToRadians);
            copy.measure();
        }
    }

    /* An empty prototype has nothing to place; it still makes its (empty)
     * object below. */
    const bool fit = settings.fitCustom && prototype.fitAllowed;
    if (!copy.points.empty()) {
        const bool placed = fit ? FitPlacement(copy, target, settings)
                                : WarpPlacement(copy, target, prototype, settings);
        if (!placed)
            return false;
    }

    copy.turn(-target.angle);
    if (target.surface != nullptr) {
        float back[3][3];
        AlignmentRotation(target.surface->normal, true, back);
        for (point3_t &p : copy.points)
            Transform(p, back);
    }
    for (point3_t &p : copy.points) {
        p.x += target.centroid.x;
        p.y += target.centroid.y;
        p.z += target.centroid.z;
    }
    if (!AllFinite(copy.points))
        return false;

    Emit(objects, surfaces, vertices, copy, target, prototype, !fit, settings.separateObjects);
    return true;
}

} // namespace greeble
