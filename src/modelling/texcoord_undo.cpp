// texcoord_undo.cpp: the undo record of texture-coordinate edits made in place.
#include "model/alloc.h"
#include "model/list.h"
#include "model/object_class.h"
#include "model/subdivision_level.h"
#include "model/vertex.h"
#include "modelling/modify_geometry.h"
#include "shell/undo.h"

#include <new>
#include <utility>
#include <vector>

namespace {

// One corner's texture coordinates at the time they were saved.
struct SavedCoords {
    svertex_t *corner;
    float u, v;
};

// Prepends a saved record for each corner of the list to *out.
// Results: false when memory ran out (what was saved stays on *out).
bool collect_svs(listitem *corners, listitem **out)
{
    for (listitem *link = corners; link; link = link->next) {
        auto *corner = static_cast<svertex_t *>(link->data);
        auto *saved = static_cast<SavedCoords *>(myalloc_record(sizeof(SavedCoords)));
        if (!saved)
            return false;
        *saved = {corner, corner->u, corner->v};
        if (!list_add_item_head(out, saved)) {
            myfree(saved);
            return false;
        }
    }
    return true;
}

void restore(listitem *saved_list)
{
    std::vector<VorlObject *> owners;
    for (listitem *link = saved_list; link; link = link->next) {
        auto *saved = static_cast<SavedCoords *>(link->data);
        saved->corner->u = saved->u;
        saved->corner->v = saved->v;
        VorlObject *owner = saved->corner->vertex ? saved->corner->vertex->owner : nullptr;
        if (owner && (owners.empty() || owners.back() != owner))
            owners.push_back(owner);
    }
    texture_coords_changed_once_each(std::move(owners));
    redraw_all();
}

} // namespace

UndoableChangeTextureCoords::UndoableChangeTextureCoords(listitem *surface_list,
                                                         listitem *corner_list)
{
    surfaces = list_clone(surface_list);
    corners = list_clone(corner_list);
    // A record that cannot put back every corner it was given would undo
    // only part of the edit.
    bool copied = (surfaces || !surface_list) && (corners || !corner_list);
    if (!copied || !record_texture_coords(&before))
        abort();
}

UndoableChangeTextureCoords::~UndoableChangeTextureCoords()
{
    list_free_all(&before);
    list_free_all(&after);
    list_free(&surfaces);
    list_free(&corners);
}

void UndoableChangeTextureCoords::execute() {}

bool UndoableChangeTextureCoords::undo_partial()
{
    return true;
}

void UndoableChangeTextureCoords::undo()
{
    // Taken once: every later redo gives back the state of the first undo.
    if (!after)
        record_texture_coords(&after);
    restore(before);
}

void UndoableChangeTextureCoords::redo()
{
    restore(after);
}

bool UndoableChangeTextureCoords::record_texture_coords(listitem **out)
{
    for (listitem *link = surfaces; link; link = link->next) {
        if (!collect_svs(static_cast<Surface *>(link->data)->corners, out)) {
            list_free_all(out);
            return false;
        }
    }
    if (!collect_svs(corners, out)) {
        list_free_all(out);
        return false;
    }
    return true;
}

int add_undo_texture_coords(const char *name, listitem *surfaces, listitem *corners)
{
    // Callers are C code: no exception may leave.
    auto *record = new (std::nothrow) UndoableChangeTextureCoords(surfaces, corners);
    if (!record)
        return 0;
    return add_undoable(name, record);
}
