// boolean.cpp: vorl boolean and UndoableRemoveAddObjects, the step that
// swaps the two inputs for the results.
#include "modelling/modelling.h"

#include "shell/shell.h"

#include <cmath>
#include <cstring>
#include <unordered_map>
#include <vector>

namespace {

struct OperationWord {
    const char *word;
    BooleanOperation operation;
};

const OperationWord kOperationWords[] = {
    {"union", kBooleanUnion}, {"intersect", kBooleanIntersect}, {"subtract", kBooleanSubtract},
    {"cut", kBooleanCut},     {"knife", kBooleanKnife},         {"knifecut", kBooleanKnifeCut},
};

bool has_line_surfaces(VorlObject *object)
{
    for (listitem *link = object->surfacelist; link; link = link->next)
        if (static_cast<Surface *>(link->data)->type != SURFACE_POLYGON)
            return true;
    return false;
}

// The message box of the first check the two objects fail, "" when they
// pass. An object with children is refused: the children would leave the
// scene with it and be freed with the step.
const char *refusal(VorlObject *a, VorlObject *b, BooleanOperation operation)
{
    if (a->type == OBJECT_GROUP || b->type == OBJECT_GROUP)
        return "Boolean: One of the objects is a group.  Switch to Object mode before using this "
               "function.";
    if (a->numchildren > 0 || b->numchildren > 0)
        return "Boolean: One of the objects has child objects.  Move them out of it before "
               "using this function.";
    if (a->numsurface == 0 || b->numsurface == 0)
        return "Boolean: One or more of the objects selected has no surfaces";
    if (has_line_surfaces(a) || has_line_surfaces(b))
        return "Boolean: non polygon surfaces detected (lines or polylines). Both objects must "
               "be made from polygons only.";
    if ((operation == kBooleanKnife || operation == kBooleanKnifeCut) && !vorl_object_is_closed(b))
        return "Knife: 2nd object has open edges - for knife operations, the second object must "
               "be a closed 3D object (no open edges).";
    return "";
}

// A directed edge by its ends' positions: the two pieces of knifecut meet
// along the cut on vertices of their own.
struct PositionEdge {
    float at[6];
    bool operator==(const PositionEdge &o) const
    {
        for (int k = 0; k < 6; k++)
            if (at[k] != o.at[k])
                return false;
        return true;
    }
    PositionEdge reversed() const
    {
        return {{at[3], at[4], at[5], at[0], at[1], at[2]}};
    }
};

struct PositionEdgeHash {
    size_t operator()(const PositionEdge &e) const
    {
        size_t h = 0;
        for (float v : e.at)
            h = h * 0x9E3779B1u + std::hash<float>()(v);
        return h;
    }
};

// Twice the polygon's area, by Newell's sum.
double double_area(const Surface *surface)
{
    double n[3] = {0, 0, 0};
    for (listitem *c = surface->corners; c; c = c->next) {
        const point3_t &p = static_cast<svertex_t *>(c->data)->vertex->position;
        listitem *next = c->next ? c->next : surface->corners;
        const point3_t &q = static_cast<svertex_t *>(next->data)->vertex->position;
        n[0] += (double(p.y) - q.y) * (double(p.z) + q.z);
        n[1] += (double(p.z) - q.z) * (double(p.x) + q.x);
        n[2] += (double(p.x) - q.x) * (double(p.y) + q.y);
    }
    return std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
}

// The objects' polygons together bound a solid: each edge is walked once
// each way, by two different polygons (no slit), and no polygon is flat
// (twice its area at most min_double_area, or fewer than three corners).
bool bound_a_solid(const std::vector<VorlObject *> &objects, double min_double_area)
{
    struct Use {
        int count = 0;
        const Surface *by = nullptr;
    };
    std::unordered_map<PositionEdge, Use, PositionEdgeHash> uses;
    for (VorlObject *object : objects)
        for (listitem *link = object->surfacelist; link; link = link->next) {
            const auto *surface = static_cast<Surface *>(link->data);
            if (surface->type != SURFACE_POLYGON)
                continue;
            if (surface->corner_count < 3 || double_area(surface) <= min_double_area)
                return false;
            for (listitem *c = surface->corners; c; c = c->next) {
                const point3_t &p = static_cast<svertex_t *>(c->data)->vertex->position;
                listitem *next = c->next ? c->next : surface->corners;
                const point3_t &q = static_cast<svertex_t *>(next->data)->vertex->position;
                Use &use = uses[{{p.x, p.y, p.z, q.x, q.y, q.z}}];
                use.count++;
                use.by = surface;
            }
        }
    for (const auto &entry : uses) {
        auto back = uses.find(entry.first.reversed());
        if (entry.second.count != 1 || back == uses.end() || back->second.count != 1 ||
            back->second.by == entry.second.by)
            return false;
    }
    return true;
}

// The square of the diagonal of the objects' joint box.
double squared_size(VorlObject *a, VorlObject *b)
{
    float lo[3] = {0, 0, 0}, hi[3] = {0, 0, 0};
    bool first = true;
    for (VorlObject *object : {a, b})
        for (listitem *v = object->vertexlist; v; v = v->next) {
            const point3_t &p = static_cast<Vertex *>(v->data)->position;
            const float at[3] = {p.x, p.y, p.z};
            for (int k = 0; k < 3; k++) {
                lo[k] = first || at[k] < lo[k] ? at[k] : lo[k];
                hi[k] = first || at[k] > hi[k] ? at[k] : hi[k];
            }
            first = false;
        }
    double sum = 0;
    for (int k = 0; k < 3; k++)
        sum += (double(hi[k]) - lo[k]) * (double(hi[k]) - lo[k]);
    return sum;
}

// Results of closed inputs that do not bound solids (knifecut's two
// pieces together) must not pass for a finished step.
bool results_hold_up(BooleanOperation operation, VorlObject *a, VorlObject *b,
                     VorlObject *primary, VorlObject *secondary)
{
    const double min_double_area = 1e-12 * squared_size(a, b);
    if (!bound_a_solid({a}, 0) || !bound_a_solid({b}, 0))
        return true;
    if (operation == kBooleanKnifeCut)
        return bound_a_solid({primary, secondary}, min_double_area);
    return bound_a_solid({primary}, min_double_area) &&
           (!secondary || bound_a_solid({secondary}, min_double_area));
}

} // namespace

int boolean_operation_of(const char *word, BooleanOperation *out)
{
    for (const OperationWord &known : kOperationWords)
        if (word && !strcmp(word, known.word)) {
            *out = known.operation;
            return 1;
        }
    return 0;
}

UndoableRemoveAddObjects::~UndoableRemoveAddObjects()
{
    if (done) {
        object_free(a);
        object_free(b);
    } else {
        object_free(primary);
        if (secondary)
            object_free(secondary);
    }
}

void UndoableRemoveAddObjects::execute()
{
    a_parent = a->parent;
    b_parent = b->parent;
    object_remove_child_nocleanup(a_parent, a);
    object_remove_child_nocleanup(b_parent, b);
    object_add_child(world, primary);
    if (secondary)
        object_add_child(world, secondary);
    clear_selection();
    vorl_select_object(primary);
    find_bounding_box();
    display_status();
    display_message("done");
    redraw_all();
    done = 1;
}

void UndoableRemoveAddObjects::undo()
{
    object_remove_child(primary->parent, primary);
    if (secondary)
        object_remove_child(world, secondary);
    object_add_child(a_parent, a);
    object_add_child(b_parent, b);
    clear_selection();
    vorl_select_object(a);
    vorl_select_object(b);
    find_bounding_box();
    display_status();
    redraw_all();
    done = 0;
}

int command_do_boolean(int argc, char **argv)
{
    // The word first: a mistyped one must not read as a finished step.
    BooleanOperation operation;
    if (argc < 2) {
        message_dialog("Boolean: no operation given (union, intersect, subtract, cut, knife or "
                       "knifecut)");
        return 0;
    }
    if (!boolean_operation_of(argv[1], &operation)) {
        message_dialog("Boolean: unknown operation '%s' (union, intersect, subtract, cut, knife "
                       "or knifecut)",
                       argv[1]);
        return 0;
    }
    listitem *selected = vorl_selection_get_objects_ordered();
    if (list_count(selected) != 2) {
        list_free(&selected);
        message_dialog("Boolean: select 2 objects");
        return 0;
    }
    auto *a = static_cast<VorlObject *>(selected->data);
    auto *b = static_cast<VorlObject *>(selected->next->data);
    list_free(&selected);
    const char *refused = refusal(a, b, operation);
    if (*refused) {
        message_dialog("%s", refused);
        return 0;
    }
    VorlObject *primary = nullptr, *secondary = nullptr;
    if (!boolean_make_results(operation, a, b, &primary, &secondary))
        return 0;
    if (!results_hold_up(operation, a, b, primary, secondary)) {
        object_free(primary);
        if (secondary)
            object_free(secondary);
        message_dialog("Boolean: the result would not be a closed solid, so the objects were "
                       "left as they were.");
        return 0;
    }
    display_message("Boolean done");
    return add_undoable("Boolean", new UndoableRemoveAddObjects(a, b, primary, secondary));
}
