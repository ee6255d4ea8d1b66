// surface_attributes.cpp: material, shading, sides and type of the selected surfaces, their
// facing and their first corner, as undoable steps over the surfaces selected when given.
#include "modelling/surface_attributes.h"

#include "model/list.h"
#include "model/normals.h"
#include "model/object_class.h"
#include "model/prefs_values.h"
#include "model/surface.h"
#include "shell/undo.h"

#include <algorithm>
#include <unordered_set>
#include <utility>

// Lets one undo record class serve material, shading, sides and type: the record reads and writes
// surfaces only through get and set, and takes every message from here. Each format string with a
// count takes one int.
struct SurfaceAttribute {
    int (*get)(Surface *surface);
    void (*set)(Surface *surface, int value);
    // What execute says before and after (with the count), and what undo
    // says before and after (with the count).
    const char *setting;
    const char *set_count;
    const char *restoring;
    const char *restored_count;
    // What execute says when every surface has the value already.
    const char *unchanged;
    // Whether a change reshapes subdivided copies (else only their
    // materials follow).
    bool reshapes;
};

namespace {

// A function of the same shape as the other getters, so that kMaterial can hold it as its get
// pointer.
int get_material(Surface *surface)
{
    return surface->material;
}

// Not reshaping: a material change leaves subdivided copies standing and only refreshes their
// materials.
const SurfaceAttribute kMaterial = {
    get_material,
    surface_set_col,
    "setting material on surfaces...",
    "col set on surfaces: %d",
    "restoring surface materials",
    "col set on surfaces: %d",
    "set surface material: the selected surfaces have it already",
    false,
};
const SurfaceAttribute kShading = {
    surface_get_shading,
    surface_set_shading,
    "setting shading on surfaces...",
    "new shading set on surfaces: %d",
    "restoring surface shading",
    "shading set on surfaces: %d",
    "set surface shading: the selected surfaces have it already",
    false,
};
const SurfaceAttribute kTwoSided = {
    surface_get_twosided,
    surface_set_twosided,
    "setting sides on surfaces...",
    "new sides set on surfaces: %d",
    "restoring surface sides",
    "sides set on surfaces: %d",
    "set surface sides: the selected surfaces have it already",
    false,
};
// The only reshaping attribute, since refine_surface makes different surfaces for a line, a closed
// line and a polygon; the owners' copies are marked dirty instead.
const SurfaceAttribute kType = {
    surface_get_type,
    surface_set_type,
    "setting surface type on surfaces...",
    "new type set on surfaces: %d",
    "restoring surface types",
    "type set on surfaces: %d",
    "set surface type: the selected surfaces have it already",
    true,
};

// The whole surfaces the selection stands for now.
std::vector<Surface *> selected_whole_surfaces()
{
    // The pointers are copied out when a record is made, so execute, undo and redo act on the
    // surfaces selected then, whatever the selection later becomes.
    std::vector<Surface *> surfaces;
    ListLinks list(vorl_selection_get_whole_surfaces_all());
    for (listitem *link = list.head; link; link = link->next)
        surfaces.push_back(static_cast<Surface *>(link->data));
    return surfaces;
}

// Each object that holds one of the surfaces, once.
std::vector<VorlObject *> owners_of(const std::vector<Surface *> &surfaces)
{
    std::vector<VorlObject *> owners;
    // Keeps owners in the order first met, each once; surfaces with no owner are skipped.
    std::unordered_set<VorlObject *> seen;
    for (Surface *surface : surfaces)
        if (surface->owner && seen.insert(surface->owner).second)
            owners.push_back(surface->owner);
    return owners;
}

// The owners' normals after their corner lists changed (while the
// recalc_normals preference is on); their subdivided copies are rebuilt
// when next asked for.
void refresh_reshaped(const std::vector<Surface *> &surfaces)
{
    for (VorlObject *owner : owners_of(surfaces)) {
        // Marked dirty whatever the preference, so copies are rebuilt even when normals are not
        // refreshed here.
        owner->subdivisions_dirty = 1;
        if (prefs.recalc_normals)
            owner->refresh();
    }
}

} // namespace

// ---------------------------------------------------------------------------
// Attribute records
// ---------------------------------------------------------------------------

UndoableSurfacesSetAttribute::UndoableSurfacesSetAttribute(const SurfaceAttribute &attribute,
                                                           std::vector<Surface *> surfaces,
                                                           int value)
    : attribute(attribute), surfaces(std::move(surfaces)), value(value)
{
}

// Used by execute and redo; undo sets each surface back to its own old value instead.
void UndoableSurfacesSetAttribute::set_all(int new_value)
{
    for (Surface *surface : surfaces)
        attribute.set(surface, new_value);
}

void UndoableSurfacesSetAttribute::refresh()
{
    // Each owner is visited once, and redraw_all runs once after all of them rather than per
    // owner.
    for (VorlObject *owner : owners_of(surfaces)) {
        if (attribute.reshapes)
            owner->subdivisions_dirty = 1;
        else if (owner->is_subdivided())
            vorl_object_refresh_subdivision_material(owner);
    }
    redraw_all();
}

void UndoableSurfacesSetAttribute::execute()
{
    display_message("%s", attribute.setting);
    // Checked before the all_of below, which would be true on an empty list and report "already"
    // instead of a count of 0.
    if (surfaces.empty()) {
        // A step that changes nothing is not worth an undo.
        display_message(attribute.set_count, 0);
        abort();
        return;
    }
    // When no surface would change, the step is abandoned with no old values recorded.
    if (std::all_of(surfaces.begin(), surfaces.end(),
                    [this](Surface *surface) { return attribute.get(surface) == value; })) {
        display_message("%s", attribute.unchanged);
        abort();
        return;
    }
    // Cleared so a repeated execute does not append; old_values[i] always belongs to surfaces[i].
    old_values.clear();
    old_values.reserve(surfaces.size());
    for (Surface *surface : surfaces)
        old_values.push_back(attribute.get(surface));
    set_all(value);
    refresh();
    display_message(attribute.set_count, int(surfaces.size()));
    display_status();
}

void UndoableSurfacesSetAttribute::undo()
{
    display_message("%s", attribute.restoring);
    // Bounded by both sizes, so if fewer old values were recorded than there are surfaces, only
    // those surfaces are set back.
    for (size_t i = 0; i < surfaces.size() && i < old_values.size(); i++)
        attribute.set(surfaces[i], old_values[i]);
    refresh();
    display_message(attribute.restored_count, int(surfaces.size()));
    display_status();
}

// Reapplies value without rereading old values, relying on those execute stored; it prints no
// count.
void UndoableSurfacesSetAttribute::redo()
{
    set_all(value);
    refresh();
    display_status();
}

// Each subclass only binds its attribute table; all behaviour lives in the base.
UndoableSurfacesSetCol::UndoableSurfacesSetCol(std::vector<Surface *> surfaces, int material)
    : UndoableSurfacesSetAttribute(kMaterial, std::move(surfaces), material)
{
}

UndoableSurfacesSetShading::UndoableSurfacesSetShading(std::vector<Surface *> surfaces,
                                                       int smooth)
    : UndoableSurfacesSetAttribute(kShading, std::move(surfaces), smooth)
{
}

UndoableSurfacesSetTwoSided::UndoableSurfacesSetTwoSided(std::vector<Surface *> surfaces,
                                                         int twosided)
    : UndoableSurfacesSetAttribute(kTwoSided, std::move(surfaces), twosided)
{
}

UndoableSurfacesSetType::UndoableSurfacesSetType(std::vector<Surface *> surfaces, int type)
    : UndoableSurfacesSetAttribute(kType, std::move(surfaces), type)
{
}

int selected_set_surface_col_index(int material)
{
    // The range is inclusive at both ends; outside it no record is made and 0 is returned.
    if (material < 0 || material > kMaxMaterialIndex) {
        display_message("set surface material: the material must be 0 to %d",
                        kMaxMaterialIndex);
        return 0;
    }
    return add_undoable("set surface material",
                new UndoableSurfacesSetCol(selected_whole_surfaces(), material));
}

int selected_set_surface_shading(int smooth)
{
    // Any nonzero request is stored as 1, as is the sides value below.
    return add_undoable("set surface shading",
                new UndoableSurfacesSetShading(selected_whole_surfaces(), smooth != 0));
}

int selected_set_surface_twosided(int twosided)
{
    return add_undoable("set surface sides",
                new UndoableSurfacesSetTwoSided(selected_whole_surfaces(), twosided != 0));
}

int selected_set_surface_type(int type)
{
    // No record is made for a type outside SURFACE_POLYGON to SURFACE_LINE.
    if (type < SURFACE_POLYGON || type > SURFACE_LINE) {
        display_message("set surface type: the type must be 0, 1 or 2");
        return 0;
    }
    return add_undoable("set surface type", new UndoableSurfacesSetType(selected_whole_surfaces(), type));
}

// ---------------------------------------------------------------------------
// Facing and corner order
// ---------------------------------------------------------------------------

UndoableFlipNormals::UndoableFlipNormals(std::vector<Surface *> surfaces)
    : surfaces(std::move(surfaces))
{
}

// Also serves as undo, since reversing a surface twice gives back its first facing.
void UndoableFlipNormals::execute()
{
    if (surfaces.empty()) {
        display_message("flip normals: no whole surfaces selected");
        abort();
        return;
    }
    // Counts surfaces flipped so far, so undo_partial can flip back exactly those if the loop
    // stops midway.
    reversed = 0;
    reverse(surfaces.size());
    display_message("flip normals done");
    display_status();
}

// Flips the first count surfaces, then refreshes the owners of all of them once.
void UndoableFlipNormals::reverse(size_t count)
{
    for (size_t i = 0; i < count; i++, reversed++)
        surface_reverse_normal(surfaces[i]);
    refresh_reshaped(surfaces);
    redraw_all();
}

// A second reversal gives back the first order.
void UndoableFlipNormals::undo()
{
    execute();
}

bool UndoableFlipNormals::undo_partial()
{
    // Unlike undo, this reverses only the reversed surfaces, not the whole list.
    reverse(reversed);
    return true;
}

int selected_flip_surface_normals()
{
    display_message("flip normals...");
    return add_undoable("flip normals", new UndoableFlipNormals(selected_whole_surfaces()));
}

UndoableChangeVertexOrder::UndoableChangeVertexOrder(std::vector<Surface *> surfaces)
    : surfaces(std::move(surfaces))
{
}

// turned_ is a member rather than a local so undo_partial knows how many surfaces were turned when
// a step stops partway.
void UndoableChangeVertexOrder::rotate(void (*step)(Surface *))
{
    display_message("changing vertex order...");
    // A corner's link is made for each surface: memory may run out between.
    for (turned_ = 0; turned_ < surfaces.size(); turned_++)
        step(surfaces[turned_]);
    refresh_reshaped(surfaces);
    redraw_all();
}

void UndoableChangeVertexOrder::execute()
{
    if (surfaces.empty()) {
        display_message("change vertex order: no whole surfaces selected");
        abort();
        return;
    }
    // Turns with surface_change_vertex_order; undo turns back with surface_change_vertex_order2.
    rotate(surface_change_vertex_order);
    // Surfaces of one corner are left as they are, and counted too.
    display_message("vertex order changed in surfaces: %d", int(surfaces.size()));
    display_status();
}

void UndoableChangeVertexOrder::undo()
{
    rotate(surface_change_vertex_order2);
    display_status();
    display_message("vertex order changed in surfaces: %d", int(surfaces.size()));
}

bool UndoableChangeVertexOrder::undo_partial()
{
    // Turns back only the first turned_ surfaces; unlike rotate it does not redraw.
    for (size_t i = 0; i < turned_; i++)
        surface_change_vertex_order2(surfaces[i]);
    refresh_reshaped(surfaces);
    return true;
}

int selected_surface_change_vertex_order()
{
    return add_undoable("change vertex order", new UndoableChangeVertexOrder(selected_whole_surfaces()));
}

// Moves the last corner to the head. For corners A, B, C, D: last is 3, the head insert gives D,
// A, B, C, D, and removing index 4 leaves D, A, B, C.
void surface_change_vertex_order2(Surface *surface)
{
    listitem *first = surface->corners;
    // An empty or single-corner surface has no order to change and is left as it is.
    if (!first || !first->next)
        return;
    // Linked at the head before it leaves the tail, so that running out of
    // memory changes nothing; the list functions keep their cache honest.
    const int last = list_count(first) - 1;
    // On failure the list is untouched and nothing is marked changed.
    if (!list_add_item_head(&surface->corners, list_last_item(first)))
        return;
    // The old last corner is now at last + 1 because the head insert moved every item down one
    // place.
    list_remove_item_at(&surface->corners, last + 1);
    surface->needs_recalc = 1;
    // geometry_changed also makes retexture_subdivisions leave the copies for a rebuild instead of
    // re-texturing them.
    if (surface->owner)
        surface->owner->geometry_changed = 1;
    surface_changed(surface);
}
