// greebler.cpp: the greeble generator: bevel pass, greeble pass and the
// result that goes into the world.
#include "greebler.h"

#include "geometry_routines.h"

#include <math.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>

#include <algorithm>
#include <array>

namespace greeble {

namespace {

// Moves the progress bar only when the percentage changes, so that a large
// selection does not send one update per surface.
class Progress {
  public:
    // Skips the update when the percentage is the same as the last one sent, so a loop that calls
    // Set once per surface moves the bar at most once per percent.
    void Set(int percent)
    {
        if (percent == last_)
            return;
        last_ = percent;
        set_progress_bar(percent);
    }

  private:
    // Starts at -1, which no real percentage equals, so the first Set, even Set(0), always reaches
    // the bar.
    int last_ = -1;
};

struct Point {
    float x, y, z;
};

Point Mid(const Point &a, const Point &b)
{
    return {(a.x + b.x) * 0.5f, (a.y + b.y) * 0.5f, (a.z + b.z) * 0.5f};
}

// The corner positions of surface, at most four.
int CornerPoints(Surface *surface, Point *points)
{
    // Reads at most four corners even when the surface has more; callers only pass surfaces of 3
    // or 4 corners, and the return value is how many of the array's entries were filled.
    int n = 0;
    for (listitem *l = surface->corners; l && n < 4; l = l->next) {
        const point3_t &p = static_cast<svertex_t *>(l->data)->vertex->position;
        points[n++] = {p.x, p.y, p.z};
    }
    return n;
}

float Distance(const Point &a, const Point &b, const Point &p)
{
    return line_seg_point_dist_3d(a.x, a.y, a.z, b.x, b.y, b.z, p.x, p.y, p.z);
}

// A corner closer than minWidth to an edge it does not touch.
bool IsThin(const Point *p, int n, float minWidth)
{
    // point, segment start, segment end (indices into p)
    static const int kTriangle[3][3] = {{0, 1, 2}, {1, 2, 0}, {2, 0, 1}};
    // Each quad corner is tested against the two edges it does not touch: corner 0 against edges
    // 1-2 and 2-3, corner 1 against 2-3 and 3-0, and so on. A triangle corner has only its
    // opposite edge.
    static const int kQuad[8][3] = {{0, 1, 2}, {0, 2, 3}, {1, 2, 3}, {1, 3, 0},
                                    {2, 3, 0}, {2, 0, 1}, {3, 0, 1}, {3, 1, 2}};
    // Any n other than 3 selects the quad table, which reads p[0] to p[3], so p must hold four
    // points.
    const int(*tests)[3] = n == 3 ? kTriangle : kQuad;
    int count = n == 3 ? 3 : 8;
    for (int i = 0; i < count; i++)
        if (Distance(p[tests[i][1]], p[tests[i][2]], p[tests[i][0]]) < minWidth)
            return true;
    return false;
}

// A normal that cannot orient a plinth or a greeble: zero length or not
// finite. Such surfaces would give collapsed or invalid geometry.
bool IsDegenerateNormal(const point3_t &n)
{
    float length2 = n.x * n.x + n.y * n.y + n.z * n.z;
    // !(length2 > 0) is also true for NaN, since every comparison with NaN is false; isfinite
    // rejects an infinite length. A normal of (0, 0, 0) gives length2 0 and counts as degenerate.
    return !(length2 > 0.0f) || !isfinite(length2);
}

int Truncate(double value)
{
    // Truncates toward zero; callers pass values that are not negative, so this equals the floor.
    // For example, 0.99 * 4 = 3.96 gives 3.
    return static_cast<int>(value);
}

void TurnAboutY(point3_t &p, float angle)
{
    // Turns p in the x-z plane by angle radians and leaves y unchanged. For example, (1, 0, 0)
    // turned by pi/2 becomes (0, 0, 1).
    float c = cosf(angle), s = sinf(angle);
    float x = p.x * c - p.z * s;
    float z = p.z * c + p.x * s;
    p.x = x;
    p.z = z;
}

} // namespace

// A time-based seed gives each generator different draws unless the command sets seed; Generate
// passes it to srand before its first draw.
CGreebler::CGreebler() : seed(static_cast<uint32_t>(time(nullptr))) {}

CGreebler::~CGreebler()
{
    ClearGreebleCollection();
}

void CGreebler::ClearGreebleCollection()
{
    // Each pop_back destroys a CGreeble, whose destructor deletes its model object.
    while (!greebleCollection.empty())
        greebleCollection.pop_back();
}

Surface *CGreebler::BevelSurface(listitem **objects, listitem **surfaces, listitem **vertices,
                                 Surface *surface, int count, const float *xs, const float *ys,
                                 const float *zs)
{
    int n = surface->corner_count;
    // t is a random factor in [bevelHeightMin, bevelHeightMax).
    float t = bevelHeightMin + RandomUnit() * (bevelHeightMax - bevelHeightMin);
    // The plinth height grows with the polygon's area from polygon_area_2_3d, divided by the
    // source surface's corner count. As a result, larger surfaces get taller plinths.
    float height = polygon_area_2_3d(count, xs, ys, zs) / n * t * 4;
    // A zero or negative area would leave the top on the base; the floor keeps the walls from
    // collapsing.
    if (height < 0.0001f)
        height = 0.0001f;
    // Each corner below moves toward the centroid by the fraction indent. For example, a corner at
    // x = 10 with the centroid at 0 and an indent of 0.1 ends at 9. The clamp keeps indent in [0,
    // 100].
    float indent = bevelIndentMin + RandomUnit() * (bevelIndentMax - bevelIndentMin);
    indent = indent < 0.0f ? 0.0f : indent > 100.0f ? 100.0f : indent;
    float cx, cy, cz;
    polygon_centroid_3d(count, xs, ys, zs, &cx, &cy, &cz);

    VorlObject *bevel = nullptr;
    if (separateObjects) {
        bevel = vorl_new_object();
        vorl_object_set_name(bevel, "bevel");
        list_add_item_head(objects, bevel);
    }
    // Every new vertex goes into the run's list, and also into the plinth's own object when there
    // is one.
    auto keepVertex = [&](Vertex *v) {
        list_add_item_head(vertices, v);
        if (bevel)
            object_add_vertex_head(bevel, v);
    };
    // Walls and cap take the source surface's properties before they are listed.
    auto keepSurface = [&](Surface *s) {
        surface_copy_properties(surface, s);
        list_add_item_head(surfaces, s);
        if (bevel)
            object_add_surface_head(bevel, s);
    };

    std::vector<Vertex *> base(count), top(count);
    const point3_t &normal = surface->normal;
    for (int i = 0; i < count; i++) {
        float x = xs[i] - (xs[i] - cx) * indent;
        float y = ys[i] - (ys[i] - cy) * indent;
        float z = zs[i] - (zs[i] - cz) * indent;
        base[i] = new_vertex_set(x, y, z);
        keepVertex(base[i]);
    }
    for (int i = 0; i < count; i++) {
        const point3_t &b = base[i]->position;
        // Each top corner is its base corner moved height along the source surface's normal, so
        // the plinth rises off the surface.
        top[i] = new_vertex_set(b.x + height * normal.x, b.y + height * normal.y,
                                b.z + height * normal.z);
        keepVertex(top[i]);
    }
    // One quad wall joins each base edge to the top edge above it. Every wall maps the whole
    // texture square, from (0, 1) at the first base corner to (0, 0) above it.
    for (int i = 0; i < count; i++) {
        int next = (i + 1) % count;
        Surface *wall = new_surface();
        surface_add_vertex(wall, base[i], 0, 1);
        surface_add_vertex(wall, base[next], 1, 1);
        surface_add_vertex(wall, top[next], 1, 0);
        surface_add_vertex(wall, top[i], 0, 0);
        keepSurface(wall);
    }
    Surface *cap = new_surface();
    // The cap takes the source surface's texture coordinates corner by corner. Any corners beyond
    // the source's own list get (0, 0).
    listitem *corner = surface->corners;
    for (int i = 0; i < count; i++) {
        float u = 0, v = 0;
        if (corner) {
            const svertex_t *sv = static_cast<svertex_t *>(corner->data);
            u = sv->u;
            v = sv->v;
            corner = corner->next;
        }
        surface_add_vertex(cap, top[i], u, v);
    }
    keepSurface(cap);

    if (bevel) {
        VorlObject *owner = surface->owner;
        // The plinth object takes the texture of the object that owns the source surface, when
        // that object has one.
        if (owner && vorl_object_has_texture(owner))
            object_texture_set(bevel, vorl_object_get_texture_index(owner));
    }
    // The cap is returned so that the greeble pass places greebles on the plinth's top rather than
    // on the original surface.
    return cap;
}

void CGreebler::DividedBevel(listitem **objects, listitem **surfaces, listitem **vertices,
                             Surface *surface, const float *xs, const float *ys,
                             const float *zs, std::vector<Surface *> &toGreeble)
{
    Point p[4];
    for (int i = 0; i < 4; i++)
        p[i] = {xs[i], ys[i], zs[i]};
    // turn(steps) rotates the corner order: after turn(1), p[0] is the old p[1]. Each pattern can
    // therefore start from any corner.
    auto turn = [&p](int steps) {
        Point old[4] = {p[0], p[1], p[2], p[3]};
        for (int i = 0; i < 4; i++)
            p[i] = old[(i + steps) % 4];
    };

    // About a third of the draws give pattern 0, which is two halves, turned by one corner half of
    // the time so the cut can run either way. Draws of 2/3 and above give pattern 1, which is four
    // quarters. The middle third gives pattern 2, which is one half and two quarters, turned by 0
    // to 3 corners.
    double u = RandomUnit();
    int pattern;
    if (u < 0.333333333333) {
        pattern = 0;
        if (RandomUnit() < 0.5)
            turn(1);
    } else if (u >= 0.666666666666) {
        pattern = 1;
    } else {
        pattern = 2;
        double w = RandomUnit();
        turn(w < 0.25 ? 1 : w < 0.5 ? 2 : w < 0.75 ? 3 : 0);
    }
    Point m12 = Mid(p[0], p[1]), m23 = Mid(p[1], p[2]), m34 = Mid(p[2], p[3]),
          m41 = Mid(p[3], p[0]);
    // The midpoint of the two diagonals' midpoints is the average of the four corners, which all
    // quarters share.
    Point c = Mid(Mid(p[0], p[2]), Mid(p[1], p[3]));

    // At most four quads; a plain array keeps the copies out of the heap.
    Point parts[4][4];
    int count = 0;
    // The parameter is named c2 so that it does not hide the centre point c.
    auto part = [&](Point a, Point b, Point c2, Point d) {
        Point *q = parts[count++];
        q[0] = a, q[1] = b, q[2] = c2, q[3] = d;
    };
    if (pattern == 0) {
        // The cut runs from the midpoint of edge 1-2 to the midpoint of edge 3-0. The first half
        // keeps edge 0-1 and the second keeps edge 2-3.
        part(p[0], p[1], m23, m41);
        part(m41, m23, p[2], p[3]);
    } else if (pattern == 1) {
        part(p[0], m12, c, m41);
        part(p[1], m23, c, m12);
        part(p[2], m34, c, m23);
        part(p[3], m41, c, m34);
    } else {
        part(p[0], p[1], m23, m41);
        part(p[2], m34, c, m23);
        part(p[3], m41, c, m34);
    }

    for (int k = 0; k < count; k++) {
        float px[4], py[4], pz[4];
        for (int i = 0; i < 4; i++) {
            px[i] = parts[k][i].x;
            py[i] = parts[k][i].y;
            pz[i] = parts[k][i].z;
        }
        // Every part bevels against the same source surface, so each part takes its normal,
        // properties and texture coordinates. Each cap becomes a greeble target.
        toGreeble.push_back(BevelSurface(objects, surfaces, vertices, surface, 4, px, py, pz));
    }
}

void PrepareTarget(Surface *surface, CTargetSurface &target)
{
    target.surface = surface;
    Point p[4];
    int n = CornerPoints(surface, p);
    // A triangle repeats its first corner as the fourth, so area, centroid and bounds are always
    // taken over four points.
    for (int i = n; i < 4; i++)
        p[i] = p[0];
    float xs[4], ys[4], zs[4];
    for (int i = 0; i < 4; i++) {
        xs[i] = p[i].x;
        ys[i] = p[i].y;
        zs[i] = p[i].z;
    }
    target.area = polygon_area_2_3d(4, xs, ys, zs);
    polygon_centroid_3d(4, xs, ys, zs, &target.centroid.x, &target.centroid.y,
                        &target.centroid.z);

    float m[3][3];
    // The corners are moved so the centroid is at the origin, then rotated so that the normal lies
    // along +y. This leaves the surface in the x-z plane.
    AlignmentRotation(surface->normal, false, m);
    for (int i = 0; i < 4; i++) {
        float d[3] = {xs[i] - target.centroid.x, ys[i] - target.centroid.y,
                      zs[i] - target.centroid.z};
        target.corners[i] = {m[0][0] * d[0] + m[0][1] * d[1] + m[0][2] * d[2],
                             m[1][0] * d[0] + m[1][1] * d[1] + m[1][2] * d[2],
                             m[2][0] * d[0] + m[2][1] * d[1] + m[2][2] * d[2]};
    }
    const point3_t &c1 = target.corners[0], &c2 = target.corners[1];
    // angle_rad_2d gets the points c1 and c2, and a point one unit along -x from c2. The result is
    // the turn applied to every corner below, and GreebleSurface reads it back on the way into the
    // scene.
    target.angle = angle_rad_2d(c1.x, c1.z, c2.x, c2.z, c2.x - 1, c2.z);
    target.boundsMin = target.boundsMax = {0, 0, 0};
    for (int i = 0; i < 4; i++) {
        point3_t &c = target.corners[i];
        TurnAboutY(c, target.angle);
        // The i == 0 case seeds the bounds from the first turned corner. The y bounds stay 0
        // because the local corners lie in y = 0.
        if (i == 0 || c.x < target.boundsMin.x)
            target.boundsMin.x = c.x;
        if (i == 0 || c.z < target.boundsMin.z)
            target.boundsMin.z = c.z;
        if (i == 0 || c.x > target.boundsMax.x)
            target.boundsMax.x = c.x;
        if (i == 0 || c.z > target.boundsMax.z)
            target.boundsMax.z = c.z;
    }
}

void CGreebler::LoadPrototypes(Prototypes &made)
{
    listitem *custom = nullptr;
    if (useCustom)
        gbxGetCustomObjects(&custom, vorl_get_world());
    int customCount = list_count(custom);
    // Custom prototypes count only when useCustom found at least one. Otherwise there are four
    // slots for the built-ins, even when useBuiltIn is off; those slots stay empty, and placing an
    // empty prototype creates no geometry.
    bool withCustom = useCustom && customCount > 0;
    // For example, three custom objects with built-ins on give 7 slots: built-ins in slots 0 to 3
    // and customs from slot 4. With built-ins off they give 3 slots, filled from slot 0.
    made.slots = withCustom ? customCount + (useBuiltIn ? 4 : 0) : 4;
    made.shapes = std::vector<CGreeble>(made.slots);
    std::vector<CGreeble> &prototypes = made.shapes;
    int prototypeCount = withCustom && !useBuiltIn ? 0 : 4;
    if (useBuiltIn) {
        prototypes[0].CreateCubic();
        prototypes[1].CreateL();
        prototypes[2].CreateT();
        prototypes[3].CreateIII();
    }
    if (withCustom) {
        for (listitem *l = custom; l; l = l->next) {
            CGreeble &slot = prototypes[prototypeCount];
            slot.LoadFromObject(static_cast<VorlObject *>(l->data));
            // A custom object with no vertices or no surfaces is cleared, and its slot is reused
            // by the next one. As a result, count can end below slots, with empty slots at the
            // end.
            if (slot.vertexCount == 0 || slot.surfaceCount == 0)
                slot.ClearObject();
            else
                prototypeCount++;
        }
    }
    // The prototypes hold their own deep copies, so the list of found objects is no longer needed.
    list_free(&custom);
    made.count = prototypeCount;
}

// The links at the head of a list down to (not including) old, the list's
// head before: what was prepended since.
static long PrependedSince(const listitem *head, const listitem *old)
{
    long count = 0;
    // Because new items are always prepended, walking from the new head to the old head counts
    // exactly the items added. old must still be in the list.
    for (; head != old; head = head->next)
        count++;
    return count;
}

bool CGreebler::GreeblePass(listitem **objects, listitem **surfaces, listitem **vertices,
                            const std::vector<Surface *> &toGreeble, Prototypes &made,
                            bool *passedOfSurfaces)
{
    int m = static_cast<int>(toGreeble.size());
    display_message("Greebling %d surfaces", m);
    std::vector<CGreeble> &prototypes = made.shapes;
    const size_t slots = made.slots;
    const int prototypeCount = made.count;

    PlacementSettings placement;
    placement.rotationStep = rotationStep;
    placement.greebleSizeMin = greebleSizeMin;
    placement.greebleSizeMax = greebleSizeMax;
    placement.greebleHeightMin = greebleHeightMin;
    placement.greebleHeightMax = greebleHeightMax;
    placement.fitCustom = fitCustom;
    placement.separateObjects = separateObjects;

    // What the run has made, bevels included: counted as it goes, since the
    // draws decide it, and the run is taken back once it passes the bound.
    long surfaceTotal = list_count(*surfaces), vertexTotal = list_count(*vertices);
    long mostSurfaces, mostVertices;
    vorl_get_made_bounds(&mostSurfaces, &mostVertices);
    Progress progress;
    // For example, min 1 and max 4 give a span of 4, and Truncate(u * 4) + 1 lies in 1 to 4.
    int span = greebleCountMax + 1 - greebleCountMin;
    for (int j = 0; j < m; j++) {
        // The greeble pass fills the second half of the bar, from 50 to 99.
        progress.Set(Truncate(static_cast<double>(j) / m * 50) + 50);
        // With randomGreeble set, a surface is passed over with a probability of 1 -
        // greebleFrequency.
        if (randomGreeble && RandomUnit() > greebleFrequency)
            continue;
        // A first draw below the maximum is replaced by a second draw; a first draw at the maximum
        // keeps it. This weights the maximum: with 1 to 4, P(4) = 1/4 + 3/4 * 1/4 = 7/16.
        int k = Truncate(RandomUnit() * span) + greebleCountMin;
        if (k < greebleCountMax)
            k = Truncate(RandomUnit() * span) + greebleCountMin;
        else
            k = greebleCountMax;

        CTargetSurface target;
        // The target is prepared once and reused for every greeble on this surface.
        PrepareTarget(toGreeble[j], target);
        for (int g = 0; g < k; g++) {
            // The index is drawn among the usable prototypes only. With a count of 0, it is always
            // slot 0. The clamp keeps the index inside shapes.
            int index = Truncate(RandomUnit() * prototypeCount);
            if (index >= static_cast<int>(slots))
                index = static_cast<int>(slots) - 1;
            listitem *oldSurfaces = *surfaces, *oldVertices = *vertices;
            if (!GreebleSurface(objects, surfaces, vertices, target, prototypes[index], placement))
                droppedCount++;
            // The totals are added after each greeble; a dropped greeble adds 0.
            surfaceTotal += PrependedSince(*surfaces, oldSurfaces);
            vertexTotal += PrependedSince(*vertices, oldVertices);
            // The run stops at the first greeble that passes either bound. The caller then takes
            // back everything, bevels included.
            if (surfaceTotal > mostSurfaces || vertexTotal > mostVertices) {
                *passedOfSurfaces = surfaceTotal > mostSurfaces;
                return false;
            }
        }
    }
    return true;
}

void CGreebler::TellPassed(bool ofSurfaces, int selected) const
{
    long mostSurfaces, mostVertices;
    vorl_get_made_bounds(&mostSurfaces, &mostVertices);
    // Greebling with a nonzero maximum suggests lowering that maximum; otherwise only plinths were
    // made, so the advice is about bevels.
    Tell("greeble : this run made more than the %ld %s one run makes now on the %d selected "
         "surfaces, and was taken back. %s",
         ofSurfaces ? mostSurfaces : mostVertices, ofSurfaces ? "surfaces" : "vertices", selected,
         greebleOn && greebleCountMax > 0 ? "Lower Maximum per surface or select fewer surfaces."
                                          : "Turn Bevel surfaces off or select fewer surfaces.");
}

void CGreebler::Tell(const char *format, ...) const
{
    char text[320];
    va_list args;
    va_start(args, format);
    // vsnprintf truncates any text longer than 319 characters to fit the buffer.
    vsnprintf(text, sizeof text, format, args);
    va_end(args);
    // A realtime preview runs at every change of a field: a box each time
    // would stand in the way of the typing that brings the count down.
    if (refusalInStatus)
        display_message("%s", text);
    else
        message_dialog("%s", text);
}

void CGreebler::TellSkipped() const
{
    // A kind whose count is 0 leaves its text empty, and is then left out of both the boxes and
    // the status line.
    char skipped[128] = "", thin[160] = "";
    if (skippedCount)
        snprintf(skipped, sizeof skipped,
                 "greeble : %d polygons with less than 3 sides or more than 4 sides were "
                 "skipped.",
                 skippedCount);
    if (thinCount)
        snprintf(thin, sizeof thin,
                 "greeble : %d polygons considered too small/thin (less than %g wide) were "
                 "skipped.",
                 thinCount, minWidth);
    if (!refusalInStatus) {
        for (const char *text : {skipped, thin})
            if (*text)
                message_dialog("%s", text);
        return;
    }
    // One status line for both, so that the second does not hide the first.
    if (*skipped || *thin)
        display_message("%s%s%s", skipped, *skipped && *thin ? " " : "", thin);
}

void CGreebler::TakeBack(listitem **objects, listitem **surfaces, listitem **vertices)
{
    // Separate objects hold what was made; otherwise one object gathers it
    // so that deleting it frees every record once.
    if (!separateObjects) {
        // Without separate objects, the new vertices and surfaces belong to no object. Gathering
        // them into one temporary object lets object_delete free them.
        VorlObject *gathered = vorl_new_object();
        object_add_vertices(gathered, *vertices);
        object_add_surfaces(gathered, *surfaces);
        object_delete(gathered);
    }
    // With separate objects, every plinth and greeble object holds its own records, so deleting
    // the objects frees them.
    for (listitem *l = *objects; l; l = l->next)
        object_delete(static_cast<VorlObject *>(l->data));
    list_free(objects);
    list_free(surfaces);
    list_free(vertices);
}

listitem *CGreebler::AssembleResult(bool final, listitem **objects, listitem *surfaces,
                                    listitem *vertices)
{
    listitem *result = nullptr;
    // An empty vertex list means no geometry was made.
    if (!vertices) {
        // Nothing was made; objects made for empty prototypes go too.
        for (listitem *l = *objects; l; l = l->next)
            object_delete(static_cast<VorlObject *>(l->data));
        list_free(objects);
        return nullptr;
    }
    if (!separateObjects) {
        VorlObject *object = vorl_new_object();
        vorl_object_set_name(object, "greeble");
        object_add_vertices(object, vertices);
        object_add_surfaces(object, surfaces);
        // The normals of the gathered object are recomputed before it enters the world.
        object_calc_normals_force(object);
        list_add_item_head(&result, object);
        // A final run adds the object as one undoable step whose result can fail. A preview adds
        // it directly, and the comma operator makes that branch count as 1.
        int added = final ? add_undoable_world_add_objectlist("greeble", result)
                          : (object_add_children(vorl_get_world(), result), 1);
        // On failure the object is deleted and the result list emptied, so the caller gets an
        // empty list.
        if (!added) {
            object_delete(object);
            list_free(&result);
        }
        return result;
    }
    VorlObject *group = vorl_new_group();
    vorl_object_set_name(group, "greebles");
    // The objects have no parent yet, so adding them in one go is the same
    // as moving each into the group, without a walk of the group per object.
    object_add_children(group, *objects);
    // Prepending while walking *objects reverses it. For example, objects [o3, o2, o1], made in
    // that reverse order, give result [o1, o2, o3], which is creation order; the group then goes
    // in front.
    for (listitem *l = *objects; l; l = l->next) {
        VorlObject *object = static_cast<VorlObject *>(l->data);
        list_add_item_head(&result, object);
        object_calc_normals_force(object);
    }
    list_free(objects);
    int added = final ? add_undoable_world_add_object("greeble", group)
                      : object_add_child(vorl_get_world(), group);
    // A failed add deletes the group and returns an empty list.
    if (!added) {
        object_delete(group);
        list_free(&result);
        return nullptr;
    }
    list_add_item_head(&result, group);
    return result;
}

bool CGreebler::BevelsFitBound(int selected) const
{
    // A surface bevels into at most four plinths of four walls, a cap and
    // eight vertices each: known before anything is made. What greebles
    // make depends on the draws, and is counted as they are made.
    if (!bevelOn)
        return true;
    // The worst case is assumed: four plinths per surface whenever division can happen, even for
    // triangles. For example, 1000 selected surfaces with division on give 4000 plinths, which is
    // 20000 surfaces and 32000 vertices.
    const double targets = double(selected) * (dividedBevelFrequency > 0 ? 4 : 1);
    const double surfaces = targets * 5, vertices = targets * 8;
    long mostSurfaces, mostVertices;
    vorl_get_made_bounds(&mostSurfaces, &mostVertices);
    if (surfaces <= mostSurfaces && vertices <= mostVertices)
        return true;
    // The plinths alone make this: the greeble counts play no part in it.
    const bool ofSurfaces = surfaces > mostSurfaces;
    Tell("greeble : these settings could make %.0f %s on the %d selected surfaces, "
         "more than the %ld one run makes now. %s",
         ofSurfaces ? surfaces : vertices, ofSurfaces ? "surfaces" : "vertices", selected,
         ofSurfaces ? mostSurfaces : mostVertices,
         dividedBevelFrequency > 0
             ? "Set Divided plinths (%) to 0, turn Bevel surfaces off or select fewer surfaces."
             : "Turn Bevel surfaces off or select fewer surfaces.");
    return false;
}

listitem *CGreebler::Generate(bool final)
{
    // The counters describe only this run.
    skippedCount = thinCount = droppedCount = 0;
    // The run goes on. With both passes off, every surface goes to toGreeble, nothing is made, and
    // the result is empty.
    if (!bevelOn && !greebleOn)
        Tell("greeble : neither beveling or greebling was selected; nothing to do");

    listitem *whole = vorl_selection_get_whole_surfaces_all();
    if (!whole) {
        Tell("greeble : no whole surfaces were selected.");
        return nullptr;
    }
    int n = list_count(whole);
    Prototypes prototypes;
    // Prototypes load before the bound check. A refused run then frees them when prototypes leaves
    // scope.
    if (greebleOn)
        LoadPrototypes(prototypes);
    if (!BevelsFitBound(n)) {
        list_free(&whole);
        return nullptr;
    }
    // The draws from here on start from seed, so the bevel and greeble choices follow from it.
    srand(seed);
    set_progress_bar(0);
    if (bevelOn)
        display_message("Beveling %d surfaces", n);
    else
        display_message("Evaluating %d surfaces", n);
    // When a greeble pass follows, the bevel loop uses only the first half of the progress bar.
    int span = greebleOn ? 50 : 100;

    listitem *objects = nullptr, *surfaces = nullptr, *vertices = nullptr;
    std::vector<Surface *> toGreeble;
    Progress progress;
    int i = 0;
    for (listitem *l = whole; l; l = l->next, i++) {
        progress.Set(Truncate(static_cast<double>(i) / n * span));
        Surface *surface = static_cast<Surface *>(l->data);
        int count = surface->corner_count;
        if (count != 3 && count != 4) {
            skippedCount++;
            continue;
        }
        Point p[4];
        CornerPoints(surface, p);
        // Thin surfaces and surfaces with degenerate normals share one counter and one report.
        if (IsThin(p, count, minWidth) || IsDegenerateNormal(surface->normal)) {
            thinCount++;
            continue;
        }
        float xs[4], ys[4], zs[4];
        for (int c = 0; c < count; c++) {
            xs[c] = p[c].x;
            ys[c] = p[c].y;
            zs[c] = p[c].z;
        }
        // An unbeveled surface is greebled directly. The bevel draw is made only when bevelOn and
        // randomBevel are both set.
        if (!bevelOn || (randomBevel && RandomUnit() > bevelFrequency)) {
            toGreeble.push_back(surface);
            continue;
        }
        // the draw is made for triangles too, so that they keep the sequence
        double u = RandomUnit();
        // u lies in [0, 1), so a frequency of 1 always divides a quad and 0 never does.
        if (count == 4 && dividedBevelFrequency > u)
            DividedBevel(&objects, &surfaces, &vertices, surface, xs, ys, zs, toGreeble);
        else
            toGreeble.push_back(
                BevelSurface(&objects, &surfaces, &vertices, surface, count, xs, ys, zs));
    }
    bool passedOfSurfaces = false;
    if (greebleOn &&
        !GreeblePass(&objects, &surfaces, &vertices, toGreeble, prototypes, &passedOfSurfaces)) {
        // A run that passed the bound leaves nothing behind. Its objects, vertices and surfaces
        // are freed before the message.
        TakeBack(&objects, &surfaces, &vertices);
        TellPassed(passedOfSurfaces, n);
        list_free(&whole);
        set_progress_bar(0);
        return nullptr;
    }

    // The made objects and records now belong to the result or have been deleted. What is freed
    // below is only the list links.
    listitem *result = AssembleResult(final, &objects, surfaces, vertices);
    list_free(&surfaces);
    list_free(&vertices);
    list_free(&whole);

    TellSkipped();
    set_progress_bar(0);
    return result;
}

int isect_2d(const point2_t *p1, const point2_t *p2, const point2_t *p3, const point2_t *p4,
             point2_t *out)
{
    // In double, so that nearly parallel segments keep their crossing.
    const double ax = p2->x - p1->x, ay = p2->y - p1->y;
    const double bx = p4->x - p3->x, by = p4->y - p3->y;
    const double cx = p3->x - p1->x, cy = p3->y - p1->y;
    // The cross product of the two directions is zero when the lines are parallel or a segment has
    // zero length.
    const double denominator = ax * by - ay * bx;
    if (denominator == 0 || !isfinite(denominator)) {
        *out = *p1;
        return 0;
    }
    // For example, p1 (0, 0), p2 (2, 0), p3 (1, -1) and p4 (1, 1) give a denominator of 4 and t =
    // u = 0.5. out is then (1, 0) and the result is 1.
    const double t = (cx * by - cy * bx) / denominator; // along p1p2
    const double u = (cx * ay - cy * ax) / denominator; // along p3p4
    out->x = static_cast<float>(p1->x + t * ax);
    out->y = static_cast<float>(p1->y + t * ay);
    return t >= 0 && t <= 1 && u >= 0 && u <= 1;
}

void vorlvlist2arr(listitem *list, int *count, float *xs, float *ys, float *zs)
{
    // Starting at *count lets several vertex lists be packed one after another into the same
    // arrays.
    int i = *count;
    for (listitem *l = list; l; l = l->next, i++) {
        const point3_t &p = static_cast<Vertex *>(l->data)->position;
        xs[i] = p.x;
        ys[i] = p.y;
        zs[i] = p.z;
    }
    *count = i;
}

int point_in_poly(const point2_t *polygon, int n, const point2_t *point)
{
    int inside = 0;
    for (int i = 0; i < n; i++) {
        // On the last edge, b is polygon[n], the repeated first corner.
        const point2_t &a = polygon[i], &b = polygon[i + 1];
        // Edges that span the point's height, each end counted on one side
        // only, so a corner at that height is crossed once.
        if ((a.y > point->y) == (b.y > point->y))
            continue;
        const double x = a.x + (static_cast<double>(point->y) - a.y) * (b.x - a.x) / (b.y - a.y);
        // For example, in the square (0,0) (1,0) (1,1) (0,1), with (0,0) repeated, the point (0.5,
        // 0.5) sees one crossing to its right at x = 1, so inside becomes 1.
        if (point->x < x)
            inside = !inside;
    }
    return inside;
}

} // namespace greeble
