// boolean.cpp: vorl boolean and UndoableRemoveAddObjects, the step that
// swaps the two inputs for the results.
#include "modelling/boolean.h"

#include "model/edges.h"
#include "model/hierarchy.h"
#include "model/list.h"
#include "model/object.h"
#include "model/object_class.h"
#include "model/plain_groups.h"
#include "model/polygon_like.h"
#include "model/world.h"
#include "shell/selection.h"
#include "shell/undo.h"

#include "modelling/boolean_closure.h"

#include <cstring>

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

const char *const kParentRefusal = "Boolean: One of the objects has child objects.  Move them "
                                   "out of it before using this function.";

// The message box of the first check the two objects fail, "" when they
// pass. A group that holds geometry is taken as a polygon object is. An
// object with children is refused: the children would leave the scene with
// it and be freed with the step.
const char *refusal(VorlObject *a, VorlObject *b, BooleanOperation operation)
{
    if (object_is_plain_group(a) || object_is_plain_group(b))
        return "Boolean: One of the objects is a group.  Switch to Object mode before using this "
               "function.";
    if (a->numchildren > 0 || b->numchildren > 0)
        return kParentRefusal;
    if (a->numsurface == 0 || b->numsurface == 0)
        return "Boolean: One or more of the objects selected has no surfaces";
    if (has_line_surfaces(a) || has_line_surfaces(b))
        return "Boolean: non polygon surfaces detected (lines or polylines). Both objects must "
               "be made from polygons only.";
    // An inside-out solid would be taken as all the space around it: the
    // results would face inwards, with a negative volume.
    if (object_is_inside_out(a) || object_is_inside_out(b))
        return "Boolean: One of the objects is inside out (its surfaces face inwards).  Flip "
               "its surface normals before using this function.";
    if ((operation == kBooleanKnife || operation == kBooleanKnifeCut) && !vorl_object_is_closed(b))
        return "Knife: 2nd object has open edges - for knife operations, the second object must "
               "be a closed 3D object (no open edges).";
    return "";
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
    vorl_selection_free(selection_before);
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
    // While a and b are in the scene: in group mode the snapshot lists
    // the selected children of the world.
    if (!selection_before)
        selection_before = vorl_selection_get_snapshot();
    // Places are taken one removal at a time, so that undo, putting b back
    // before a, finds each index as it was.
    a_parent = a->parent;
    a_position = list_index(a_parent->childrenlist, a);
    object_remove_child_nocleanup(a_parent, a);
    b_parent = b->parent;
    b_position = list_index(b_parent->childrenlist, b);
    object_remove_child_nocleanup(b_parent, b);
    object_add_child(world, primary);
    if (secondary)
        object_add_child(world, secondary);
    clear_selection();
    vorl_select_object(primary);
    find_bounding_box();
    display_status();
    // Names the step: a bare "done" on the status line could be anything's.
    display_message("Boolean done");
    redraw_all();
    done = 1;
}

void UndoableRemoveAddObjects::undo()
{
    object_remove_child(primary->parent, primary);
    if (secondary)
        object_remove_child(world, secondary);
    object_add_child_at(b_parent, b, b_position);
    object_add_child_at(a_parent, a, a_position);
    vorl_selection_restore_from_snapshot(selection_before);
    display_status();
    redraw_all();
    done = 0;
}

bool UndoableRemoveAddObjects::undo_partial()
{
    for (VorlObject *result : {primary, secondary})
        if (result && result->parent)
            object_remove_child_nocleanup(result->parent, result);
    // b left after a: it goes back first, as in undo.
    if (b_parent && !b->parent)
        object_add_child_at(b_parent, b, b_position);
    if (a_parent && !a->parent)
        object_add_child_at(a_parent, a, a_position);
    if (selection_before)
        vorl_selection_restore_from_snapshot(selection_before);
    done = 0;
    return true;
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
        // An object with children brings them into the selection.
        const bool parent = objects_hold_polygon_like_parent(selected);
        list_free(&selected);
        message_dialog("%s", parent ? kParentRefusal : "Boolean: select 2 objects");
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
    BooleanFault fault = kBooleanSound;
    if (!boolean_make_results(operation, a, b, &primary, &secondary, &fault))
        return 0;
    // Nothing left (an intersection of solids apart, a difference by a
    // solid around the first): an empty object in place of both would lose
    // them for nothing.
    const bool empty = primary->numsurface == 0 && (!secondary || secondary->numsurface == 0);
    // A cut with one side empty cut nothing off: the other side is the
    // first object again, and the second would be lost for nothing.
    const bool one_side_empty = (operation == kBooleanCut || operation == kBooleanKnifeCut) &&
                                (primary->numsurface == 0 || secondary->numsurface == 0);
    const char *kept = nullptr;
    if (fault == kBooleanNotManifold)
        kept = "Boolean: the result would not be a manifold solid (the objects touch along an "
               "edge or at a point), so the objects were left as they were.";
    else if (empty)
        kept = "Boolean: the result would be empty, so the objects were left as they were.";
    else if (one_side_empty)
        kept = "Boolean: the second object cuts nothing off the first, so the objects were left "
               "as they were.";
    else if (fault == kBooleanOpen)
        kept = "Boolean: the result would not be a closed solid, so the objects were left as "
               "they were.";
    else if (fault == kBooleanCrossing)
        kept = "Boolean: the result would cross itself, so the objects were left as they were.";
    if (kept) {
        object_free(primary);
        if (secondary)
            object_free(secondary);
        message_dialog("%s", kept);
        return 0;
    }
    display_message("Boolean done");
    return add_undoable("Boolean", new UndoableRemoveAddObjects(a, b, primary, secondary));
}
