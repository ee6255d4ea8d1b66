// transform.cpp: moving, rotating and scaling the selection, with their undo records.
#include "shell/transform.h"

#include "model/alloc.h"
#include "model/bounds.h"
#include "model/finite_numbers.h"
#include "model/hierarchy.h"
#include "model/matrix.h"
#include "model/object_class.h"
#include "model/object_transform.h"
#include "model/prefs_values.h"
#include "model/vertex.h"
#include "model/world.h"
#include "shell/command_result.h"
#include "shell/dispatcher.h"
#include "shell/transform_targets.h"
#include "shell/undo.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <unordered_set>
#include <utility>
#include <vector>

namespace {

constexpr double kPi = 3.141592653589793;
// Words of rotate_full_axis_angle after the sub-command: axis, pivot, angle.
constexpr int kFullAxisAngleWords = 7;
// An axis shorter than this has no direction to turn about.
constexpr double kMinAxisLength = 1e-4;

float radians(float degrees)
{
    return (float)(degrees * kPi / 180);
}

// Normals and subdivided copies of what changed shape, while the
// recalc_normals preference is on.
void refresh_normals(const Targets &targets)
{
    if (!prefs.recalc_normals)
        return;
    // A refresh covers the object's descendants: an owner below another
    // is refreshed with it, not once more on its own.
    std::unordered_set<const VorlObject *> owners(targets.owners.begin(), targets.owners.end());
    NearestAncestor owner_above([&](const VorlObject *up) { return owners.count(up) > 0; });
    for (VorlObject *object : targets.owners)
        if (!owner_above.of(object->parent))
            object->refresh();
}

void translate_targets(const Targets &targets, point3_t vector)
{
    for (Vertex *vertex : targets.vertices)
        vorl_vertex_translate(vertex, &vector);
    for (VorlObject *object : targets.objects)
        translate_object(object, &vector);
}

// p = m (p - centre) + centre, in single precision.
void rotate_about(point3_t *p, const float *m, const point3_t &centre)
{
    point3_t d = {p->x - centre.x, p->y - centre.y, p->z - centre.z};
    matrix_rotate_point(m, &d);
    p->x = d.x + centre.x;
    p->y = d.y + centre.y;
    p->z = d.z + centre.z;
}

void rotate_tree(VorlObject *root, const float *m, const point3_t &centre)
{
    for (VorlObject *object : object_tree_preorder(root)) {
        rotate_about(&object->loc, m, centre);
        for (listitem *link = object->vertexlist; link; link = link->next) {
            Vertex *vertex = static_cast<Vertex *>(link->data);
            rotate_about(&vertex->position, m, centre);
            vertex->dirty = 1;
        }
        object->normals_dirty = 1;
        object_changed(object);
    }
}

void rotate_targets(const Targets &targets, const float *m, const point3_t &centre)
{
    for (Vertex *vertex : targets.vertices) {
        rotate_about(&vertex->position, m, centre);
        vertex->dirty = 1;
        vertex_changed(vertex);
    }
    for (VorlObject *object : targets.objects)
        rotate_tree(object, m, centre);
}

// p = (p - centre) x factors + target, per axis, in single precision.
void scale_point(point3_t *p, const point3_t &centre, const point3_t &factors,
                 const point3_t &target)
{
    p->x = (p->x - centre.x) * factors.x + target.x;
    p->y = (p->y - centre.y) * factors.y + target.y;
    p->z = (p->z - centre.z) * factors.z + target.z;
}

void scale_targets(const Targets &targets, const point3_t &centre, const point3_t &factors,
                   const point3_t &target)
{
    debugf("vorl_selection_scale\n");
    for (Vertex *vertex : targets.vertices) {
        scale_point(&vertex->position, centre, factors, target);
        vertex->dirty = 1;
        vertex_changed(vertex);
    }
    for (VorlObject *object : targets.objects) {
        debugf("object scale %s\n", object->name ? object->name : "");
        for (listitem *link = object->vertexlist; link; link = link->next) {
            Vertex *vertex = static_cast<Vertex *>(link->data);
            scale_point(&vertex->position, centre, factors, target);
            vertex->dirty = 1;
        }
        object_changed(object);
        scale_point(&object->loc, centre, factors, target);
    }
}

// The refreshes after a scale.
void scaled(const Targets &targets)
{
    debugf("vorl_selection_scale calc normals\n");
    refresh_normals(targets);
    debugf("vorl_selection_scale findbb\n");
    find_bounding_box();
    debugf("vorl_selection_scale done\n");
}

// Whether dividing by each factor can take a scale back: every factor has
// a finite reciprocal.
bool invertible(const point3_t &factors)
{
    for (float factor : {factors.x, factors.y, factors.z})
        if (factor == 0 || !std::isfinite(1.0f / factor))
            return false;
    return true;
}

// ---------------------------------------------------------------------------
// Undo records
// ---------------------------------------------------------------------------

// The base of the records below. A record takes what the selection stood
// for when it first runs, and keeps the positions it replaces: undo runs
// the inverse arithmetic (which also carries what follows the positions,
// such as surface centres and joints) and then puts the kept positions back
// exactly; redo runs the change again from them, so it gives what the first
// run gave. A change that moves nothing or would leave a point at infinity
// is dropped before it touches the scene, pushing nothing.
class UndoableSelectionTransform : public Undoable {
protected:
    // applied: the caller made the change before the push (a drag); start,
    // when given, is what the drag took at its press, emptied into the
    // record.
    UndoableSelectionTransform(Reach reach, bool applied, DragStart *start = nullptr)
        : reach_(reach), applied_(applied)
    {
        if (!start)
            return;
        targets = std::move(start->targets);
        before_ = std::move(start->before);
        taken_ = true;
    }

    // The change, forward or back by its inverse arithmetic; no refresh.
    virtual void apply(bool forward) = 0;
    // Where the change sends one point.
    virtual point3_t map(const point3_t &p) const = 0;

    // The first run. Results: false, after abort(), when there is nothing
    // to change, when it changes nothing, or (with a message) when a result
    // would not be finite.
    bool run_first()
    {
        if (!taken_) {
            targets = collect_targets(reach_);
            taken_ = true;
        }
        if (targets.empty()) {
            abort();
            return false;
        }
        if (applied_)
            return true;
        keep_targets(before_, targets, reach_);
        switch (before_.classify([this](const point3_t &p) { return map(p); })) {
        case PointsUnder::kMove:
            started_ = true;
            apply(true);
            changed_ = true;
            return true;
        case PointsUnder::kNotFinite:
            display_message("%s: the result would not be finite", get_name());
            break;
        case PointsUnder::kStay:
            break;
        }
        before_.clear();
        abort();
        return false;
    }
    void run_back()
    {
        // A change made before the push: its positions after are kept at the
        // first undo, so that redo gives them back exactly. The positions
        // before it are those its drag kept at the press; without them the
        // inverse is all there is.
        if (applied_ && after_.empty())
            keep_targets(after_, targets, reach_);
        apply(false);
        before_.restore(targets.vertices);
    }
    void run_forward()
    {
        apply(true);
        after_.restore(targets.vertices);
    }
    bool moves_vertices() const { return !targets.vertices.empty(); }

public:
    // Once the change is made (or was made before the push) undo takes it
    // back whole; one that stopped part-way (memory ran out in a walk of a
    // tree) is taken back by the kept positions alone; before it, nothing
    // changed.
    bool undo_partial() override
    {
        if (changed_ || applied_)
            undo();
        else if (started_)
            before_.restore_stopped(targets.vertices);
        return true;
    }

protected:
    Targets targets;

private:
    Reach reach_;
    bool applied_;
    bool taken_ = false;
    bool started_ = false; // the first run began to change the scene
    bool changed_ = false; // by the first run
    KeptPositions before_;
    KeptPositions after_;
};

class UndoableTranslateSelection : public UndoableSelectionTransform {
public:
    UndoableTranslateSelection(const point3_t &v, int already, DragStart *start = nullptr)
        : UndoableSelectionTransform(Reach::kTree, already, start), moved_already(already),
          vector(v)
    {
    }

    void execute() override
    {
        if (!run_first())
            return;
        finish("move done");
    }
    void undo() override
    {
        run_back();
        finish("undo move done");
    }
    void redo() override
    {
        moved_already = 0;
        run_forward();
        finish("move done");
    }

    int moved_already;
    point3_t vector;

private:
    void apply(bool forward) override
    {
        translate_targets(targets, forward ? vector : point3_t{-vector.x, -vector.y, -vector.z});
    }
    point3_t map(const point3_t &p) const override
    {
        return {p.x + vector.x, p.y + vector.y, p.z + vector.z};
    }
    void finish(const char *message)
    {
        if (moves_vertices())
            refresh_normals(targets);
        // Recomputed rather than shifted back: the selection may no longer
        // be what was moved.
        find_bounding_box();
        redraw_all();
        display_message("%s", message);
        display_status();
    }
};

// A rotation keeps its matrix; its inverse arithmetic is the transpose.
class UndoableRotation : public UndoableSelectionTransform {
public:
    UndoableRotation(const point3_t &pivot, bool applied, DragStart *start = nullptr)
        : UndoableSelectionTransform(Reach::kTree, applied, start), centre(pivot)
    {
    }

    point3_t centre;

protected:
    // The normals of what turned, after it turned.
    void turned()
    {
        find_bounding_box();
        display_message("calculating normals");
        refresh_normals(targets);
    }

    float matrix[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};

private:
    // Turns by the matrix or its inverse, made the global rotation.
    void apply(bool forward) override
    {
        if (forward)
            matrix_copy(matrix, global_rotation);
        else
            rotinvert(global_rotation, matrix);
        rotate_targets(targets, global_rotation, centre);
    }
    point3_t map(const point3_t &p) const override
    {
        point3_t q = p;
        rotate_about(&q, matrix, centre);
        return q;
    }
};

// The view's rotation by angle (radians) as the mouse tool turns: about the
// axis the view looks along. Results: false for a code other than 0-5.
bool view_rotation(int view, float angle, float *m)
{
    switch (view) {
    case 0: matrix_set_rotate(m, 0, 0, -angle); return true;
    case 1: matrix_set_rotate(m, angle, 0, 0); return true;
    case 2: matrix_set_rotate(m, 0, -angle, 0); return true;
    case 3: matrix_set_rotate(m, 0, 0, angle); return true;
    case 4: matrix_set_rotate(m, -angle, 0, 0); return true;
    case 5: matrix_set_rotate(m, 0, angle, 0); return true;
    default: return false;
    }
}

class UndoableRotateSelected : public UndoableRotation {
public:
    UndoableRotateSelected(float radians_angle, int view_code, const point3_t &pivot, int already,
                           DragStart *start = nullptr)
        : UndoableRotation(pivot, already, start), angle(radians_angle), view(view_code),
          rotated_already(already)
    {
        known_view = view_rotation(view, angle, matrix);
    }

    void execute() override
    {
        display_message("rotating...");
        if (!known_view) {
            display_message("rotate: unknown view %d", view);
            abort();
            return;
        }
        if (!run_first())
            return;
        if (!rotated_already)
            turned();
        finish();
        rotated_already = 0;
    }
    void undo() override
    {
        display_message("rotating...");
        run_back();
        turned();
        finish();
    }
    void redo() override
    {
        display_message("rotating...");
        run_forward();
        turned();
        finish();
    }

    float angle;
    int view;
    int rotated_already;

private:
    void finish()
    {
        find_bounding_box();
        redraw_all();
        display_message("rotation done");
        display_status();
    }

    bool known_view;
};

// A rotation the maker set as the global rotation, applied as one step.
// Only the angle-axis form redraws; the documented angles form does not.
class UndoableGlobalRotation : public UndoableRotation {
public:
    UndoableGlobalRotation(const point3_t &pivot, bool redraws_views)
        : UndoableRotation(pivot, false), redraws(redraws_views)
    {
        matrix_copy(global_rotation, matrix);
    }

    void execute() override
    {
        if (!run_first())
            return;
        finish();
    }
    void undo() override
    {
        run_back();
        finish();
    }
    void redo() override
    {
        run_forward();
        finish();
    }

private:
    void finish()
    {
        display_message("rotating...");
        turned();
        display_message("rotation done");
        if (redraws)
            redraw_all();
        display_status();
    }

    bool redraws;
};

// The rotation the maker set as the global rotation (angles about x, y, z
// in radians).
class UndoableRotateSelected3f : public UndoableGlobalRotation {
public:
    UndoableRotateSelected3f(const point3_t &radians_angles, const point3_t &pivot)
        : UndoableGlobalRotation(pivot, false), angles(radians_angles)
    {
    }

    point3_t angles;
};

// The rotation the maker set with set_global_matrix_angle_axis.
class UndoableRotateSelectedAxis : public UndoableGlobalRotation {
public:
    UndoableRotateSelectedAxis(const point3_t &about, float degrees, const point3_t &pivot)
        : UndoableGlobalRotation(pivot, true), axis(about), angle(degrees)
    {
    }

    point3_t axis;
    float angle; // degrees
};

// A scale maps p to (p - centre) x factors + target. One whose factors
// cannot be divided out (a zero flattens) is taken back by the kept
// positions alone.
class UndoableScale : public UndoableSelectionTransform {
public:
    UndoableScale(const point3_t &from, const point3_t &by, const point3_t &to,
                  DragStart *start = nullptr)
        : UndoableSelectionTransform(Reach::kOwn, false, start), centre(from), factors(by),
          target(to)
    {
    }

    void execute() override
    {
        if (!run_first())
            return;
        finish_forward();
    }
    void undo() override
    {
        run_back();
        scaled(targets);
        redraw_all();
        display_message("size done");
        display_status();
    }
    void redo() override
    {
        run_forward();
        finish_forward();
    }

    point3_t centre;
    point3_t factors;
    point3_t target;

private:
    void apply(bool forward) override
    {
        if (forward) {
            scale_targets(targets, centre, factors, target);
        } else if (invertible(factors)) {
            point3_t inverse = {1 / factors.x, 1 / factors.y, 1 / factors.z};
            scale_targets(targets, target, inverse, centre);
        }
    }
    point3_t map(const point3_t &p) const override
    {
        point3_t q = p;
        scale_point(&q, centre, factors, target);
        return q;
    }
    void finish_forward()
    {
        scaled(targets);
        redraw_all();
        // A flattening scale says so too: the status line would still name
        // the step before.
        display_message("size done");
        // The size read-out shows the box the scale left.
        display_status();
    }
};

// Pushes the scale under name, or under flat_name when its factors cannot
// be divided out.
int push_scale(const point3_t &centre, const point3_t &factors, const point3_t &target,
               const char *name, const char *flat_name, DragStart *start = nullptr)
{
    UndoableScale *record = new UndoableScale(centre, factors, target, start);
    return add_undoable(invertible(factors) ? name : flat_name, record);
}

// The scale that maps the box a1, a2 onto the box b1, b2. Results: false,
// after a message, when the corners or the factors are not finite.
bool bound_scale(point3_t *a1, point3_t *a2, point3_t *b1, point3_t *b2, point3_t *centre,
                 point3_t *factors, point3_t *target)
{
    if (refuse_non_finite("size selection", {a1->x, a1->y, a1->z, a2->x, a2->y, a2->z, b1->x,
                                             b1->y, b1->z, b2->x, b2->y, b2->z}))
        return false;
    point3_t source_size, target_size;
    find_box_centre(a1, a2, centre);
    find_box_size(a1, a2, &source_size);
    find_box_centre(b1, b2, target);
    find_box_size(b1, b2, &target_size);
    // An axis without source extent takes the target size itself.
    factors->x = source_size.x != 0 ? target_size.x / source_size.x : target_size.x;
    factors->y = source_size.y != 0 ? target_size.y / source_size.y : target_size.y;
    factors->z = source_size.z != 0 ? target_size.z / source_size.z : target_size.z;
    return !refuse_non_finite("size selection", {factors->x, factors->y, factors->z});
}

// What the dispatcher answers to a wrong count of words.
int refuse_word_count(int argc, char **argv, int expected)
{
    const command_t *row = find_command("rotate_full_axis_angle");
    const char *usage = row && row->usage ? row->usage : "(null)";
    for (int i = 0; i < argc; i++)
        printf("arg[%d] = '%s'\n", i, argv[i]);
    command_result_set("");
    command_result_appendf(
        "incorrect number of args for %s (should be %d, got %d) - usage:\n    %s",
        "rotate_full_axis_angle", expected, argc - 1, usage);
    printf("%s\n", command_result_get());
    return 0;
}

} // namespace

// ---------------------------------------------------------------------------
// Translation
// ---------------------------------------------------------------------------

int selected_translate(point3_t *v, DragStart *start)
{
    if (refuse_non_finite("move", {v->x, v->y, v->z}))
        return 0;
    debugf("translate all selected\n");
    return add_undoable("move selection", new UndoableTranslateSelection(*v, 0, start));
}

int selected_translate_moved_already(point3_t *v, DragStart *start, const char *name)
{
    if (refuse_non_finite("move", {v->x, v->y, v->z}))
        return 0;
    debugf("translate all selected\n");
    return add_undoable(name, new UndoableTranslateSelection(*v, 1, start));
}

void selection_translate(point3_t *v)
{
    Targets targets = collect_targets(Reach::kTree);
    translate_targets(targets, *v);
    if (!targets.vertices.empty())
        refresh_normals(targets);
}

namespace {

// Whether something is selected; else says so under the word's name. A
// transform of nothing pushes no step and would leave the status line
// naming the step before.
bool refuse_empty_selection(const char *word)
{
    if (currentselection->valid)
        return false;
    display_message("%s: nothing selected", word);
    return true;
}

} // namespace

int selection_move_to_f(float x, float y, float z)
{
    if (refuse_empty_selection("move to"))
        return 0;
    if (refuse_non_finite("move to", {x, y, z}))
        return 0;
    const point3_t &centre = currentselection->centre;
    point3_t v = {x - centre.x, y - centre.y, z - centre.z};
    return selected_translate(&v);
}

void translate_pointlist(listitem *points, point3_t *v)
{
    for (listitem *link = points; link; link = link->next) {
        point3_t *p = static_cast<point3_t *>(link->data);
        p->x += v->x;
        p->y += v->y;
        p->z += v->z;
    }
}

// ---------------------------------------------------------------------------
// Rotation
// ---------------------------------------------------------------------------

int axis_to_view(int axis)
{
    switch (axis) {
    case 0: return 1;
    case 1: return 2;
    default: return 0;
    }
}

int rotate_selected(float degrees, int view, point3_t *centre, DragStart *start)
{
    if (refuse_non_finite("rotate", {degrees}) ||
        (centre && refuse_non_finite("rotate", {centre->x, centre->y, centre->z})))
        return 0;
    display_message("rotating...");
    const point3_t pivot = centre ? *centre : currentselection->centre;
    return add_undoable("rotate selected",
                        new UndoableRotateSelected(radians(degrees), view, pivot, 0, start));
}

int rotate_selected_rotated_already(float degrees, int view, point3_t *centre,
                                    DragStart *start)
{
    if (refuse_non_finite("rotate", {degrees}) ||
        (centre && refuse_non_finite("rotate", {centre->x, centre->y, centre->z})))
        return 0;
    display_message("rotating...");
    const point3_t pivot = centre ? *centre : currentselection->centre;
    return add_undoable("rotate selected",
                        new UndoableRotateSelected(radians(degrees), view, pivot, 1, start));
}

int selection_rotate_axis_angle(float axis, float degrees)
{
    if (refuse_empty_selection("rotate"))
        return 0;
    if (refuse_non_finite("rotate", {axis, degrees}))
        return 0;
    // Truncated as an int would; a value beyond int's range names no axis.
    int axis_index = std::fabs(axis) < 1e9f ? (int)axis : -1;
    return rotate_selected(degrees, axis_to_view(axis_index), &currentselection->centre);
}

int rotate_selection_f(float rx, float ry, float rz)
{
    if (refuse_empty_selection("rotate"))
        return 0;
    if (refuse_non_finite("rotate", {rx, ry, rz}))
        return 0;
    point3_t angles = {radians(rx), radians(ry), radians(rz)};
    set_global_matrix_rotate(angles.x, angles.y, angles.z);
    return add_undoable("rotate selection",
                        new UndoableRotateSelected3f(angles, currentselection->centre));
}

int rotate_selection_about_f(float rx, float ry, float rz, float x, float y, float z)
{
    if (refuse_empty_selection("rotate about"))
        return 0;
    if (refuse_non_finite("rotate about", {rx, ry, rz, x, y, z}))
        return 0;
    point3_t angles = {radians(rx), radians(ry), radians(rz)};
    set_global_matrix_rotate(angles.x, angles.y, angles.z);
    return add_undoable("rotate about", new UndoableRotateSelected3f(angles, {x, y, z}));
}

int com_selection_rotate_full_axis_angle(int argc, char **argv)
{
    if (argc != kFullAxisAngleWords + 1)
        return refuse_word_count(argc, argv, kFullAxisAngleWords);
    float words[kFullAxisAngleWords];
    if (!command_real_words("rotate_full_axis_angle", kFullAxisAngleWords, argv + 1, words))
        return 0;
    // Words 1-3 the axis, 4-6 the pivot, 7 the angle, as the usage says.
    const point3_t axis = {words[0], words[1], words[2]};
    const point3_t centre = {words[3], words[4], words[5]};
    const float degrees = words[6];
    debugf("com_selection_rotate_full_axis_angle %f %f %f  %f %f %f   %f\n", axis.x, axis.y,
           axis.z, centre.x, centre.y, centre.z, degrees);
    if (refuse_non_finite("rotate about axis", {axis.x, axis.y, axis.z, centre.x, centre.y,
                                                centre.z, degrees}))
        return 0;
    double length = std::sqrt((double)axis.x * axis.x + (double)axis.y * axis.y +
                              (double)axis.z * axis.z);
    if (length < kMinAxisLength) {
        display_message("rotate about axis: the axis has no direction");
        return 0;
    }
    set_global_matrix_angle_axis(axis.x, axis.y, axis.z, radians(degrees));
    return add_undoable("rotate about axis", new UndoableRotateSelectedAxis(axis, degrees, centre));
}

void rotate_selected_with_global_matrix(point3_t *centre)
{
    const point3_t pivot = centre ? *centre : currentselection->centre;
    rotate_targets(collect_targets(Reach::kTree), global_rotation, pivot);
    find_bounding_box();
}

// ---------------------------------------------------------------------------
// Scaling
// ---------------------------------------------------------------------------

void vorl_selection_scale(point3_t *centre, point3_t *factors, point3_t *target)
{
    const Targets targets = collect_targets(Reach::kOwn);
    scale_targets(targets, *centre, *factors, *target);
    scaled(targets);
}

void selection_scale_to_bound(point3_t *a1, point3_t *a2, point3_t *b1, point3_t *b2)
{
    point3_t centre, factors, target;
    if (bound_scale(a1, a2, b1, b2, &centre, &factors, &target))
        vorl_selection_scale(&centre, &factors, &target);
}

void object_scale_to_bound(VorlObject *object, point3_t *a1, point3_t *a2, point3_t *b1,
                           point3_t *b2)
{
    point3_t centre, factors, target;
    if (!object || !bound_scale(a1, a2, b1, b2, &centre, &factors, &target))
        return;
    Targets targets;
    targets.objects.push_back(object);
    targets.owners.push_back(object);
    scale_targets(targets, centre, factors, target);
    scaled(targets);
}

int selected_scale_to_bound(point3_t *a1, point3_t *a2, point3_t *b1, point3_t *b2,
                            DragStart *start)
{
    point3_t centre, factors, target;
    if (!bound_scale(a1, a2, b1, b2, &centre, &factors, &target))
        return 0;
    return push_scale(centre, factors, target, "size selection", "size selected", start);
}

int selected_scale(float sx, float sy, float sz)
{
    if (refuse_empty_selection("scale"))
        return 0;
    if (refuse_non_finite("scale", {sx, sy, sz}))
        return 0;
    const point3_t centre = currentselection->centre;
    return push_scale(centre, {sx, sy, sz}, centre, "scale selection", "scale selected");
}

int selection_size_to(point3_t *size)
{
    if (refuse_empty_selection("size to"))
        return 0;
    if (refuse_non_finite("size to", {size->x, size->y, size->z}))
        return 0;
    const point3_t &box = currentselection->size;
    point3_t factors = {1, 1, 1};
    // A negative size leaves its axis as it is.
    if (box.x > 0 && size->x >= 0)
        factors.x = size->x / box.x;
    if (box.y > 0 && size->y >= 0)
        factors.y = size->y / box.y;
    if (box.z > 0 && size->z >= 0)
        factors.z = size->z / box.z;
    if (refuse_non_finite("size to", {factors.x, factors.y, factors.z}))
        return 0;
    const bool negative = size->x < 0 || size->y < 0 || size->z < 0;
    const char *kept_axis = negative ? " (a negative size leaves its axis as it is)" : "";
    // Scaled by 1, (p - c) + c is not always p: no step, and no rounding.
    if (factors.x == 1 && factors.y == 1 && factors.z == 1) {
        display_message("size to: nothing to change%s", kept_axis);
        return 0;
    }
    const point3_t centre = currentselection->centre;
    if (!push_scale(centre, factors, centre, "size to", "size-to"))
        return 0;
    if (negative)
        display_message("size done%s", kept_axis);
    return 1;
}

int selection_size_to_f(float x, float y, float z)
{
    point3_t size = {x, y, z};
    return selection_size_to(&size);
}

void scale_object_point(VorlObject *object, point3_t *factors)
{
    object_scale(object, factors->x, factors->y, factors->z);
}
