// snap.cpp: snapping selected vertices to the grid, together and onto an axis plane, and aligning objects.
#include "model/alloc.h"
#include "model/bounds.h"
#include "model/finite_numbers.h"
#include "model/hierarchy.h"
#include "model/notify.h"
#include "model/object_class.h"
#include "model/object_transform.h"
#include "model/prefs_values.h"
#include "model/typed_numbers.h"
#include "model/vertex.h"
#include "shell/selection.h"
#include "shell/transform.h"
#include "shell/undo.h"

#include <tcl.h>

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

namespace {

// A coordinate rounded to the nearest multiple of spacing, halves away
// from zero, in double. A spacing that is not a positive finite number
// leaves it alone: |v| / spacing would be meaningless.
float round_to_grid(float value, double spacing)
{
    if (!(spacing > 0) || !std::isfinite(spacing))
        return value;
    double snapped = std::floor(std::fabs((double)value) / spacing + 0.5) * spacing;
    // A multiple beyond float's range is no place a point can go.
    if (!(snapped <= FLT_MAX))
        return value;
    return (float)(value < 0 ? -snapped : snapped);
}

// Whether the points are the same to the bit: a snap that gives a vertex
// back its own coordinates has not moved it.
bool same_bits(const point3_t &a, const point3_t &b)
{
    return std::memcmp(&a, &b, sizeof(point3_t)) == 0;
}

bool grid_usable(double spacing)
{
    return spacing > 0 && std::isfinite(spacing);
}

// A word that says yes or no: a Tcl boolean ("true", "off", "1" ...), else
// a whole number that is not 0; any other word says no.
int word_flag(const char *word)
{
    int value = 0;
    if (Tcl_GetBoolean(nullptr, word, &value) == TCL_OK)
        return value;
    long long whole = 0;
    return typed_whole_number(word, LLONG_MIN, LLONG_MAX, &whole, Blanks::Around) && whole != 0;
}

point3_t difference(const point3_t &a, const point3_t &b)
{
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}

// Moves objects (each with everything below it), each by its own offset.
// The positions it replaces are kept: undo runs the opposite offsets (which
// carry surface centres and joints along) and then puts the kept positions
// back exactly, so that coordinates far apart come back bit for bit. A move
// that changes nothing or would leave a point at infinity is dropped before
// it touches the scene.
class UndoableObjectOffsets : public Undoable {
protected:
    UndoableObjectOffsets(std::vector<VorlObject *> moved, std::vector<point3_t> by)
        : offsets(std::move(by)), objects(std::move(moved))
    {
    }

    // Results: false, after abort(), when the move is dropped.
    bool run_first()
    {
        kept_.assign(objects.size(), KeptPositions());
        bool moves = false;
        for (size_t i = 0; i < objects.size(); i++) {
            kept_[i].keep_object(objects[i], true);
            const point3_t offset = offsets[i];
            PointsUnder under = kept_[i].classify([&offset](const point3_t &p) {
                return point3_t{p.x + offset.x, p.y + offset.y, p.z + offset.z};
            });
            if (under == PointsUnder::kNotFinite) {
                display_message("%s: the result would not be finite", get_name());
                return drop();
            }
            moves = moves || under == PointsUnder::kMove;
        }
        if (!moves)
            return drop();
        started_ = true;
        move(1);
        moved_ = true;
        settle();
        return true;
    }
    void run_back()
    {
        move(-1);
        for (const KeptPositions &kept : kept_)
            kept.restore();
        settle();
    }

public:
    // A move made whole is taken back by run_back; one that stopped
    // part-way (memory ran out in the walk of a tree) by the kept positions
    // alone.
    bool undo_partial() override
    {
        if (moved_) {
            run_back();
        } else if (started_) {
            for (const KeptPositions &kept : kept_)
                kept.restore_stopped();
            find_bounding_box();
        }
        return true;
    }

protected:
    std::vector<point3_t> offsets;
    std::vector<VorlObject *> objects;

private:
    bool drop()
    {
        kept_.clear();
        abort();
        return false;
    }
    void move(float sign)
    {
        for (size_t i = 0; i < objects.size(); i++) {
            point3_t offset = {sign * offsets[i].x, sign * offsets[i].y, sign * offsets[i].z};
            translate_object(objects[i], &offset);
        }
    }
    void settle()
    {
        find_bounding_box();
        redraw_all();
    }

    std::vector<KeptPositions> kept_;
    bool started_ = false; // the first run began to move objects
    bool moved_ = false;   // and moved them all
};

// Moves one object by its vector.
class UndoableTranslateObject : public UndoableObjectOffsets {
public:
    UndoableTranslateObject(const point3_t &v, VorlObject *moved)
        : UndoableObjectOffsets({moved}, {v}), vector(v), object(moved)
    {
    }

    void execute() override
    {
        if (run_first())
            display_status();
    }
    void undo() override
    {
        run_back();
        display_status();
    }
    void redo() override { execute(); }

    point3_t vector;
    VorlObject *object;
};

// Moves each object by its own offset.
class UndoableTranslateObjects : public UndoableObjectOffsets {
public:
    UndoableTranslateObjects(std::vector<VorlObject *> moved, std::vector<point3_t> by)
        : UndoableObjectOffsets(std::move(moved), std::move(by)), count((int)objects.size())
    {
    }

    void execute() override
    {
        if (!run_first())
            return;
        display_message("move-objects done");
        display_status();
    }
    void undo() override
    {
        run_back();
        display_message("undo move-objects done");
        display_status();
    }
    void redo() override { execute(); }

    int count;
};

struct Cluster {
    std::vector<Vertex *> members;
    point3_t centre;
};

bool has_nan(const point3_t &p)
{
    return std::isnan(p.x) || std::isnan(p.y) || std::isnan(p.z);
}

// The clusters of snap together by distance, in the order they form: the
// first vertex not yet taken gathers every untaken vertex within distance
// of it (not of the vertices it gathers), its members in selection order.
// Positions are only read, so the clusters can be planned before anything
// moves. The candidates of a finite distance come from a grid, and a
// non-finite coordinate is never within one of anything; an infinite
// distance scans on from each seed that has no NaN.
std::vector<Cluster> plan_clusters(const std::vector<Vertex *> &vertices, float distance)
{
    std::vector<Cluster> clusters;
    // A negative or NaN distance leaves every vertex alone, even its own seed.
    if (!(distance >= 0))
        return clusters;
    const bool finite_distance = std::isfinite(distance);
    std::optional<VertexGrid> grid;
    if (finite_distance)
        grid.emplace(vertices, distance);
    std::vector<bool> taken(vertices.size(), false);
    std::vector<uint32_t> members;
    for (size_t first = 0; first < vertices.size(); first++) {
        if (taken[first])
            continue;
        taken[first] = true;
        point3_t *seed = &vertices[first]->position;
        members.clear();
        auto consider = [&](uint32_t i) {
            if ((i != first && taken[i]) ||
                !(points_dist(seed, &vertices[i]->position) <= distance))
                return;
            taken[i] = true;
            members.push_back(i);
        };
        if (finite_distance) {
            if (!is_finite_point(*seed))
                continue;
            grid->visit_near(*seed, consider);
            std::sort(members.begin(), members.end());
        } else if (!has_nan(*seed)) {
            for (size_t i = first; i < vertices.size(); i++)
                consider((uint32_t)i);
        }
        if (members.empty())
            continue;
        Cluster cluster;
        point3_t sum = {0, 0, 0};
        for (uint32_t i : members) {
            cluster.members.push_back(vertices[i]);
            sum.x += vertices[i]->position.x;
            sum.y += vertices[i]->position.y;
            sum.z += vertices[i]->position.z;
        }
        float count = (float)cluster.members.size();
        cluster.centre = {sum.x / count, sum.y / count, sum.z / count};
        clusters.push_back(std::move(cluster));
    }
    return clusters;
}

std::vector<Vertex *> to_vector(listitem *vertices)
{
    std::vector<Vertex *> result;
    for (listitem *link = vertices; link; link = link->next)
        result.push_back(static_cast<Vertex *>(link->data));
    return result;
}

// The positions of the listed vertices before a snap moves them (see
// add_undoable_vertex_positions_since). Results: NULL, with the list
// freed, for no vertices or no memory.
listitem *keep_positions_or_free(listitem **vertices)
{
    listitem *kept = nullptr;
    try {
        kept = keep_vertex_positions(*vertices);
    } catch (...) {
        list_free(vertices);
        throw;
    }
    if (!kept)
        list_free(vertices);
    return kept;
}

} // namespace

// ---------------------------------------------------------------------------
// The grid
// ---------------------------------------------------------------------------

void snap_to_grid_float(point3_t *point, double gx, double gy, double gz)
{
    point->x = round_to_grid(point->x, gx);
    point->y = round_to_grid(point->y, gy);
    point->z = round_to_grid(point->z, gz);
}

void snap_to_grid(point3_t *point)
{
    if (prefs.gridsnap)
        snap_to_grid_float(point, prefs.grid, prefs.grid, prefs.grid);
}

int selected_snap_to_grid()
{
    const double spacing = prefs.grid;
    if (!grid_usable(spacing)) {
        message_dialog("snap to grid: the grid spacing (%g) must be a positive number", spacing);
        return 0;
    }
    listitem *vertices = vorl_selection_get_vertices_all();
    if (!vertices) {
        display_message("snap to grid: no vertices selected");
        return 0;
    }
    listitem *kept = keep_positions_or_free(&vertices);
    if (!kept)
        return 0;
    int moved = 0;
    for (listitem *link = vertices; link; link = link->next) {
        Vertex *vertex = static_cast<Vertex *>(link->data);
        point3_t p = vertex->position;
        snap_to_grid_float(&p, spacing, spacing, spacing);
        moved += !same_bits(p, vertex->position);
        vertex_set_point(vertex, &p);
    }
    list_free(&vertices);
    // Every vertex on the grid already: no step.
    if (!add_undoable_vertex_positions_since("snap to grid", kept)) {
        display_message("snap to grid: every selected vertex is on the grid already");
        return 0;
    }
    selected_calc_normals();
    find_bounding_box();
    redraw_and_show_status();
    display_message("snap to grid: vertices moved: %d", moved);
    return 1;
}

// ---------------------------------------------------------------------------
// Snapping vertices together and onto an axis plane
// ---------------------------------------------------------------------------

int selected_snap_together()
{
    listitem *vertices = vorl_selection_get_vertices_all();
    if (!vertices) {
        message_dialog("select 2 or more vertices.\nall vertices will move to the same position "
                       "of the first selected");
        return 0;
    }
    listitem *kept = keep_positions_or_free(&vertices);
    if (!kept)
        return 0;
    // They meet at their centroid, whatever the dialog above says. Summed
    // in double: a float sum of large coordinates would overflow, and the
    // centroid of finite points is finite.
    double sum_x = 0, sum_y = 0, sum_z = 0;
    int count = 0;
    for (listitem *link = vertices; link; link = link->next, count++) {
        const point3_t &p = static_cast<Vertex *>(link->data)->position;
        sum_x += p.x;
        sum_y += p.y;
        sum_z += p.z;
    }
    point3_t centre = {(float)(sum_x / count), (float)(sum_y / count), (float)(sum_z / count)};
    int moved = 0;
    for (listitem *link = vertices; link; link = link->next) {
        Vertex *vertex = static_cast<Vertex *>(link->data);
        moved += !same_bits(centre, vertex->position);
        vertex_set_point(vertex, &centre);
    }
    list_free(&vertices);
    // All at one point already: no step.
    if (!add_undoable_vertex_positions_since("snap vertices together", kept)) {
        display_message("snap together: the selected vertices are at one point already");
        return 0;
    }
    find_bounding_box();
    selected_calc_normals();
    redraw_and_show_status();
    display_message("snap together: vertices moved: %d", moved);
    return 1;
}

int selected_snap_together_distance(float distance)
{
    listitem *list = vorl_selection_get_vertices_all();
    std::vector<Vertex *> vertices = to_vector(list);
    std::vector<Cluster> clusters = plan_clusters(vertices, distance);
    for (const Cluster &cluster : clusters) {
        // Each addition in single precision, as documented: a sum of large
        // coordinates can overflow.
        if (!is_finite_point(cluster.centre)) {
            display_message("snap together by distance: the result would not be finite");
            list_free(&list);
            return 0;
        }
    }
    listitem *kept = clusters.empty() ? nullptr : keep_positions_or_free(&list);
    if (!clusters.empty() && !kept)
        return 0;
    int moved = 0;
    if (!clusters.empty()) {
        display_message("snapping together...");
        for (Cluster &cluster : clusters) {
            for (Vertex *vertex : cluster.members) {
                moved += !same_bits(cluster.centre, vertex->position);
                vertex_set_point(vertex, &cluster.centre);
            }
        }
    }
    // Clusters at their centres already (a vertex alone is one): no step.
    if (kept && add_undoable_vertex_positions_since("snap together by distance", kept)) {
        selected_calc_normals();
        find_bounding_box();
        redraw_all();
    }
    list_free(&list);
    display_message("vertices moved: %d (%d clusters)", moved, (int)clusters.size());
    if (!clusters.empty())
        display_status();
    return 1;
}

int selected_vertices_align_to_axis(int axis)
{
    if (axis < 0 || axis > 2) {
        display_message("align vertices: unknown axis %d", axis);
        return 0;
    }
    listitem *vertices = vorl_selection_get_vertices_all();
    const int count = list_count(vertices);
    listitem *kept = keep_positions_or_free(&vertices);
    if (count > 0 && !kept)
        return 0;
    int aligned = 0;
    for (listitem *link = vertices; link; link = link->next) {
        Vertex *vertex = static_cast<Vertex *>(link->data);
        point3_t p = vertex->position;
        (axis == 0 ? p.x : axis == 1 ? p.y : p.z) = 0;
        aligned += !same_bits(p, vertex->position);
        vertex_set_point(vertex, &p);
    }
    list_free(&vertices);
    // On the plane already: no step.
    const bool moved = kept && add_undoable_vertex_positions_since("align vertices", kept);
    if (moved) {
        selected_calc_normals();
        find_bounding_box();
    }
    if (count > 0 && !moved)
        display_message("align vertices: the selected vertices are on the plane already");
    else
        display_message("%d vertices aligned to axis", aligned);
    if (moved)
        redraw_all();
    return 1;
}

// ---------------------------------------------------------------------------
// Aligning objects
// ---------------------------------------------------------------------------

int command_selected_objects_align(int argc, char **argv)
{
    if (argc != 5) {
        printf("expected 4 parameters for align command\n");
        return 0;
    }
    const int x = word_flag(argv[1]);
    const int y = word_flag(argv[2]);
    const int z = word_flag(argv[3]);
    // A code that is not the whole of a number from 0 to 3 is refused,
    // never read in part ("1.5", "abc") or wrapped into it.
    long long whole = -1;
    const int code = typed_whole_number(argv[4], 0, 3, &whole, Blanks::Around) ? (int)whole : -1;
    if (!x && !y && !z) {
        message_dialog("Align: select one or more positions to be aligned.");
        return 0;
    }
    if (code < 0 || code > 3) {
        message_dialog("Align: unknown alignment code %s", argv[4]);
        return 0;
    }
    debugf("align %d %d %d %d\n", x, y, z, code);

    listitem *selected = vorl_selection_get_objects_ordered();
    if (list_count(selected) < 2) {
        message_dialog("Align: select two or more objects.\nObjects will be aligned relative to "
                       "the first that was selected");
        list_free(&selected);
        return 0;
    }
    VorlObject *first = static_cast<VorlObject *>(selected->data);
    debugf("first object is %s\n", first->name ? first->name : "");
    point3_t reference;
    align_get_by_point(first, code, &reference);

    std::unordered_set<const VorlObject *> moving;
    for (listitem *link = selected->next; link; link = link->next)
        moving.insert(static_cast<VorlObject *>(link->data));
    // An object below a moving one is carried along by it and must not
    // move a second time.
    NearestAncestor moving_above([&](const VorlObject *up) { return moving.count(up) > 0; });
    std::vector<VorlObject *> objects;
    std::vector<point3_t> offsets;
    for (listitem *link = selected->next; link; link = link->next) {
        VorlObject *object = static_cast<VorlObject *>(link->data);
        if (moving_above.of(object->parent))
            continue;
        point3_t p;
        align_get_by_point(object, code, &p);
        objects.push_back(object);
        offsets.push_back({x ? reference.x - p.x : 0, y ? reference.y - p.y : 0,
                           z ? reference.z - p.z : 0});
    }
    list_free(&selected);
    if (objects.empty())
        return 0;
    return add_undoable("align objects",
                        new UndoableTranslateObjects(std::move(objects), std::move(offsets)));
}

int allign_objects_using_2_vert()
{
    listitem *vertices = vorl_selection_get_vertices_ordered();
    if (list_count(vertices) != 2) {
        list_free(&vertices);
        message_dialog("select two vertices - both of diff objects\n");
        return 0;
    }
    Vertex *a = static_cast<Vertex *>(vertices->data);
    Vertex *b = static_cast<Vertex *>(vertices->next->data);
    list_free(&vertices);
    if (a->owner == b->owner) {
        message_dialog("both vertices must be in different objects\n");
        return 0;
    }
    return add_undoable("snap object by vertices",
                        new UndoableTranslateObject(difference(b->position, a->position), a->owner));
}

// ---------------------------------------------------------------------------
// Geometric queries
// ---------------------------------------------------------------------------

double points_dist(point3_t *p, point3_t *q)
{
    long double dx = (long double)p->x - q->x;
    long double dy = (long double)p->y - q->y;
    long double dz = (long double)p->z - q->z;
    return (double)sqrtl(dx * dx + dy * dy + dz * dz);
}

point3_t *point_find_nearest(point3_t *p, listitem *points)
{
    if (!points)
        return nullptr;
    if (!points->next)
        return static_cast<point3_t *>(points->data);
    point3_t *nearest = nullptr;
    double best = kBoundEmpty;
    for (listitem *link = points; link; link = link->next) {
        point3_t *candidate = static_cast<point3_t *>(link->data);
        double distance = points_dist(p, candidate);
        if (distance < best) {
            best = distance;
            nearest = candidate;
        }
    }
    return nearest;
}

listitem *vertexlist_get_closest(listitem *vertices, point3_t *p, float distance, point3_t *out)
{
    listitem *close = nullptr;
    point3_t sum = {0, 0, 0};
    int count = 0;
    for (listitem *link = vertices; link; link = link->next) {
        Vertex *vertex = static_cast<Vertex *>(link->data);
        if (!(points_dist(p, &vertex->position) <= distance))
            continue;
        list_add_item(&close, vertex);
        sum.x += vertex->position.x;
        sum.y += vertex->position.y;
        sum.z += vertex->position.z;
        count++;
    }
    *out = count ? point3_t{sum.x / count, sum.y / count, sum.z / count} : point3_t{0, 0, 0};
    return close;
}

Vertex *find_closest(Vertex *vertex, listitem *vertices, Vertex *skip)
{
    Vertex *nearest = nullptr;
    double best = 2000;
    for (listitem *link = vertices; link; link = link->next) {
        Vertex *candidate = static_cast<Vertex *>(link->data);
        const point3_t &p = candidate->position;
        const point3_t &q = vertex->position;
        if (candidate == skip || (p.x == q.x && p.y == q.y && p.z == q.z))
            continue;
        double distance = points_dist(&vertex->position, &candidate->position);
        printf("%lx %lx dist %f\n", address_of(vertex), address_of(candidate), distance);
        if (distance < best) {
            best = distance;
            nearest = candidate;
        }
    }
    printf("near %lx\n", address_of(nearest));
    return nearest;
}

int align_get_by_point(VorlObject *object, int code, point3_t *out)
{
    if (code < 0 || code > 3)
        return 0;
    if (code == 3) {
        *out = object->loc;
        return 1;
    }
    point3_t max = {-kBoundEmpty, -kBoundEmpty, -kBoundEmpty};
    point3_t min = {kBoundEmpty, kBoundEmpty, kBoundEmpty};
    find_object_bound(object, &max, &min);
    // An object with no point at all stands at its centre.
    if (max.x < min.x) {
        *out = object->loc;
        return 1;
    }
    if (code == 0)
        *out = max;
    else if (code == 1)
        *out = min;
    else
        find_box_centre(&max, &min, out);
    return 1;
}
