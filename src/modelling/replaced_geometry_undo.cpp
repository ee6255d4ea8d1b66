// replaced_geometry_undo.cpp: the undo record of objects given new geometry, which keeps the old geometry itself rather than a copy of the world.
#include "model/hierarchy.h"
#include "model/normals.h"
#include "model/notify.h"
#include "model/object.h"
#include "modelling/modify_geometry.h"
#include "shell/selection.h"

#include <utility>

UndoableReplaceGeometry::UndoableReplaceGeometry(Change change) : change_(std::move(change))
{
    further_undos = 0;
}

UndoableReplaceGeometry::~UndoableReplaceGeometry()
{
    for (const Swap &swap : swaps_)
        object_free(swap.holder);
    vorl_selection_free(selection_before_);
    vorl_selection_free(selection_after_);
}

void UndoableReplaceGeometry::execute()
{
    selection_before_ = vorl_selection_get_snapshot();
    // The change may hold references into its caller, which has returned
    // by the time of any later call.
    Change change = std::move(change_);
    change_ = nullptr;
    change(*this);
    // No object given new geometry: no step, which would end every older one.
    if (swaps_.empty())
        abort();
}

void UndoableReplaceGeometry::replace(VorlObject *object, VorlObject *replacement)
{
    // Room first: once swapped, the swap must be written down.
    swaps_.reserve(swaps_.size() + 1);
    vorl_object_swap_geometry(object, replacement);
    swaps_.push_back({object, replacement});
    vorl_object_refresh(object);
}

bool UndoableReplaceGeometry::undo_partial()
{
    for (auto swap = swaps_.rbegin(); swap != swaps_.rend(); ++swap) {
        vorl_object_swap_geometry(swap->object, swap->holder);
        vorl_object_refresh(swap->object);
    }
    if (selection_before_)
        vorl_selection_restore_from_snapshot(selection_before_);
    return true;
}

void UndoableReplaceGeometry::undo()
{
    vorl_selection_free(selection_after_);
    selection_after_ = vorl_selection_get_snapshot();
    for (auto swap = swaps_.rbegin(); swap != swaps_.rend(); ++swap) {
        vorl_object_swap_geometry(swap->object, swap->holder);
        vorl_object_refresh(swap->object);
    }
    vorl_selection_restore_from_snapshot(selection_before_);
    redraw_all();
}

void UndoableReplaceGeometry::redo()
{
    for (const Swap &swap : swaps_) {
        vorl_object_swap_geometry(swap.object, swap.holder);
        vorl_object_refresh(swap.object);
    }
    vorl_selection_restore_from_snapshot(selection_after_);
    vorl_selection_free(selection_after_);
    selection_after_ = nullptr;
    redraw_all();
}
