// selection.cpp: the selection model: selecting and deselecting per mode, the counts and changes of the selection.
#include "shell/selection.h"

#include "model/alloc.h"
#include "model/bounds.h"
#include "model/hidden_vertices.h"
#include "model/hierarchy.h"
#include "model/list.h"
#include "model/notify.h"
#include "model/object_class.h"
#include "model/plain_groups.h"
#include "model/selection_marks.h"
#include "model/vertex.h"
#include "model/world.h"
#include "shell/selection_items.h"
#include "shell/undo.h"

#include <cstring>
#include <type_traits>

using namespace selection_items;

namespace {

// Messages print '' for a null object or a null name.
const char *name_or_empty(const VorlObject *object)
{
    return object && object->name ? object->name : "";
}

// ---------------------------------------------------------------------------
// Selecting objects per mode
// ---------------------------------------------------------------------------

void select_object_recurse(VorlObject *root)
{
    // One HiddenVerticesByOwner serves the whole walk and is passed to every select_vertex call.
    HiddenVerticesByOwner hidden;
    object_tree_walk(root, [&hidden](VorlObject *object) {
        // The world and unselectable objects are not selected themselves, but returning true still
        // walks their children.
        if (!selectable(object) || object == world)
            return true;
        switch (selectmode) {
        case kSelectVertex:
            for (listitem *link = object->vertexlist; link; link = link->next)
                select_vertex(vertex_at(link), hidden);
            break;
        case kSelectSurface:
            for (listitem *link = object->surfacelist; link; link = link->next)
                select_surface(surface_at(link));
            break;
        case kSelectObject:
            // An object with children stands for them; they are reached by
            // the walk below (once: walking them here as well would visit a
            // chain of n objects 2^n times). A group that holds geometry is
            // picked as itself, and so is selected with its children, or
            // its geometry would be left out of what a load or select all
            // hands to delete.
            if (object_is_group_with_geometry(object) ||
                (!object->childrenlist && !object_is_plain_group(object)))
                select_object_flag(object);
            break;
        case kSelectGroup:
            // The whole top-level object is selected, so nothing below it
            // can add anything.
            if (VorlObject *top = object_top_ancestor(object)) {
                select_object_flag(top);
                return false;
            }
            break;
        default:
            break;
        }
        return true;
    });
}

// Calls visit on every item that deselecting root clears in the current
// mode: the vertices, surfaces or objects of its tree, in group mode its
// top-level object.
template <class Visit>
void deselection_walk(VorlObject *root, Visit &&visit)
{
    // Unlike select_object_recurse, this walk does not skip the world or unselectable objects;
    // group mode visits the top-level object and never descends.
    object_tree_walk(root, [&visit](VorlObject *object) {
        switch (selectmode) {
        case kSelectVertex:
            for (listitem *link = object->vertexlist; link; link = link->next)
                visit(vertex_at(link));
            break;
        case kSelectSurface:
            for (listitem *link = object->surfacelist; link; link = link->next)
                visit(surface_at(link));
            break;
        case kSelectObject:
            visit(object);
            break;
        case kSelectGroup:
            if (VorlObject *top = object_top_ancestor(object))
                visit(top);
            return false;
        default:
            return false;
        }
        return true;
    });
}

// Overloads chosen by the static item type, so the generic lambdas below reach the right deselect
// call for vertices, surfaces and objects.
void deselect_item(Vertex *vertex)
{
    deselect_vertex(vertex);
}

void deselect_item(Surface *surface)
{
    deselect_surface(surface);
}

void deselect_item(VorlObject *object)
{
    deselect_object_flag(object);
}

void unselect_object_recurse(VorlObject *root)
{
    deselection_walk(root, [](auto *item) { deselect_item(item); });
}

bool selection_is_empty()
{
    // The same test as nothing_is_selected, as a bool for this file's use.
    return currentselection->num_vertices == 0 && currentselection->num_surfaces == 0 &&
           currentselection->num_objects == 0;
}

// Whether deselecting root would leave nothing selected. Results: false
// when nothing is selected now.
bool deselecting_empties(VorlObject *root)
{
    if (selection_is_empty())
        return false;
    // The walk meets each item once.
    int vertices = 0, surfaces = 0, objects = 0;
    // Only items selected now count, so the totals can be compared with the selection's counts.
    deselection_walk(root, [&](auto *item) {
        if (!item->selected)
            return;
        using Item = std::remove_pointer_t<decltype(item)>;
        // is_same is decided at compile time for each item type; every branch compiles because
        // each only increments an int.
        if (std::is_same<Item, Vertex>::value)
            vertices++;
        else if (std::is_same<Item, Surface>::value)
            surfaces++;
        else
            objects++;
    });
    // E.g. 3 selected vertices, all in root's tree, count (3, 0, 0) against counts (3, 0, 0):
    // deselecting root would empty the selection.
    return vertices == currentselection->num_vertices &&
           surfaces == currentselection->num_surfaces &&
           objects == currentselection->num_objects;
}

void clear_tree(VorlObject *root)
{
    // Resets flags and vertex selection order only; the counts and valid flag are reset by the
    // caller, clear_selection.
    for (VorlObject *object : object_tree_preorder(root)) {
        object->selected = 0;
        for (listitem *link = object->vertexlist; link; link = link->next) {
            vertex_at(link)->selected = 0;
            vertex_set_selection_order(vertex_at(link), 0);
        }
        for (listitem *link = object->surfacelist; link; link = link->next)
            surface_at(link)->selected = 0;
    }
}

// Selects or deselects each match as vorl_select_object or
// vorl_unselect_object does, announcing each, but finds the box (a walk of
// the whole selection) once at the end: a name that many objects share, as
// the greeble plug-in's do, would cost the selection per match. The box
// depends on the final selection alone, but for one case: a selection that
// ends empty keeps the box of the last step that held something, so that
// box is found before the deselection that empties it. A selection callback
// may read the box after each match, and then it is found each time.
void select_by_name_walk(VorlObject *root, const char *name, bool select)
{
    // With a selection callback registered, the box is found after each match, because the
    // callback may read it.
    const bool box_each = selection_changed_callback_list != nullptr;
    bool changed_any = false;
    for (VorlObject *object : object_tree_preorder(root)) {
        // Skips the world, unnamed objects, other names and unselectable objects.
        if (object == world || !object->name || strcmp(object->name, name) || !selectable(object))
            continue;
        // Selecting skips matches already selected, with no announcement; deselecting handles
        // every match.
        if (select && object->selected)
            continue;
        if (select) {
            select_object_recurse(object);
        } else {
            debugf("vorl_unselect_object\n");
            // On the first match the box from before the walk already belongs to a non-empty
            // selection, so the extra box walk is needed only after earlier matches have changed
            // it.
            if (!box_each && changed_any && deselecting_empties(object))
                find_bounding_box();
            unselect_object_recurse(object);
        }
        if (box_each)
            find_bounding_box();
        selection_changed(select ? "select_object" : "unselect_object");
        changed_any = true;
    }
    // No match leaves the box and the selection untouched, with no announcement.
    if (changed_any && !box_each)
        find_bounding_box();
}

} // namespace

void selection_show_object(VorlObject *hit, bool with_counts)
{
    // A textured object's message shows the texture, even when counts were asked for.
    if (hit->has_texture) {
        const char *texture_name = texture_id_to_name(hit->texture_index);
        display_message("Object '%s' has texture '%s'", name_or_empty(hit),
                        texture_name ? texture_name : "");
    } else if (with_counts) {
        display_message("Object '%s' selected (Vertices %d, Surfaces %d)", name_or_empty(hit),
                        hit->numvert, hit->numsurface);
    } else {
        display_message("Object %s selected", name_or_empty(hit));
    }
}

// ---------------------------------------------------------------------------
// Counts, box and mode
// ---------------------------------------------------------------------------

int selection_get_num_vertices()
{
    return currentselection->num_vertices;
}

int selection_get_num_surfaces()
{
    return currentselection->num_surfaces;
}

int selection_get_num_objects()
{
    return currentselection->num_objects;
}

int nothing_is_selected()
{
    return currentselection->num_vertices == 0 && currentselection->num_surfaces == 0 &&
                   currentselection->num_objects == 0
               ? 1
               : 0;
}

int vorl_selection_is_empty()
{
    return nothing_is_selected();
}

int vorl_get_select_mode()
{
    return selectmode;
}

// The outputs are always written; the result says whether they describe a valid box.
int vorl_selection_get_bounding_box(point3_t *min_out, point3_t *max_out)
{
    *min_out = currentselection->min;
    *max_out = currentselection->max;
    return currentselection->valid;
}

int vorl_selection_get_bounding_box_centre(point3_t *out)
{
    *out = currentselection->centre;
    return currentselection->valid;
}

int vorl_selection_get_bounding_box_size(point3_t *out)
{
    *out = currentselection->size;
    return currentselection->valid;
}

// All three outputs are zeroed; only the select mode is returned.
int vorl_get_current_selection(int *a, int *b, int *c)
{
    *a = 0;
    *b = 0;
    *c = 0;
    printf("vorl_get_current_selection deprecated - use "
           "vorl_selection_get_(vertices/surfaces/obejcts/groups)\n");
    return selectmode;
}

// ---------------------------------------------------------------------------
// Changing the selection
// ---------------------------------------------------------------------------

void clear_selection()
{
    // Without a world only the counts, the valid flag and the current object are reset.
    if (world)
        clear_tree(world);
    set_current_object(nullptr);
    currentselection->num_vertices = 0;
    currentselection->num_surfaces = 0;
    currentselection->num_objects = 0;
    currentselection->valid = 0;
    selection_changed("clear_selection");
    display_message("nothing selected");
}

void vorl_select_object(VorlObject *object)
{
    if (!object)
        return;
    select_object_recurse(object);
    finish_change("select_object");
}

void vorl_selection_select_objectlist(listitem *objects)
{
    // Null entries in the list are skipped.
    for (listitem *link = objects; link; link = link->next)
        if (link->data)
            select_object_recurse(object_at(link));
    finish_change("select_objectlist");
}

void vorl_unselect_object(VorlObject *object)
{
    debugf("vorl_unselect_object\n");
    if (!object)
        return;
    unselect_object_recurse(object);
    finish_change("unselect_object");
}

void vorl_selection_select_vertexlist(listitem *vertices)
{
    // Outside vertex mode nothing is selected, but finish_change still runs and announces.
    if (selectmode == kSelectVertex) {
        HiddenVerticesByOwner hidden;
        for (listitem *link = vertices; link; link = link->next)
            select_vertex(vertex_at(link), hidden);
    } else {
        printf("vorl_selection_select_vertexlist can only be called in vertex mode\n");
        printf("selection_select_vertices not called in VERTEX mode\n");
    }
    finish_change("select_vertexlist");
}

void vorl_selection_deselect_vertexlist(listitem *vertices)
{
    if (selectmode == kSelectVertex) {
        for (listitem *link = vertices; link; link = link->next)
            deselect_vertex(vertex_at(link));
    } else {
        printf("vorl_selection_deselect_vertexlist can only be called in vertex mode\n");
        printf("selection_unselect_vertices not called in VERTEX mode\n");
    }
    finish_change("deselect_vertexlist");
}

void vorl_selection_select_surfacelist(listitem *surfaces)
{
    switch (selectmode) {
    case kSelectVertex: {
        std::vector<Vertex *> vertices = corner_vertices(surfaces);
        // No corner vertices returns without finish_change, so nothing is announced.
        if (vertices.empty())
            return;
        HiddenVerticesByOwner hidden;
        for (Vertex *vertex : vertices)
            select_vertex(vertex, hidden);
        finish_change("select_vertexlist");
        return;
    }
    case kSelectSurface:
        for (listitem *link = surfaces; link; link = link->next)
            select_surface(surface_at(link));
        break;
    default:
        printf("vorl_selection_select_surfacelist can only be called in surface or vertex mode\n");
        printf("selection_select_surfaces not called in SURFACE mode\n");
        break;
    }
    finish_change("select_surfacelist");
}

void selection_deselect_surfacelist(listitem *surfaces)
{
    int count = 0;
    for (listitem *link = surfaces; link; link = link->next) {
        if (surface_at(link)->selected) {
            deselect_surface(surface_at(link));
            count++;
        }
    }
    // Announces only when at least one surface really was selected, so a no-op call stays silent.
    if (count > 0)
        finish_change("deselect_surfacelist");
}

void vorl_selection_select_by_surfaces(listitem *surfaces)
{
    switch (selectmode) {
    case kSelectSurface:
        vorl_selection_select_surfacelist(surfaces);
        break;
    case kSelectVertex: {
        HiddenVerticesByOwner hidden;
        for (listitem *link = surfaces; link; link = link->next)
            for (listitem *c = surface_at(link)->corners; c; c = c->next)
                select_vertex(corner_vertex(c), hidden);
        break;
    }
    case kSelectObject:
        // Object mode selects each surface's own object; surfaces without an owner are skipped.
        for (listitem *link = surfaces; link; link = link->next)
            if (VorlObject *owner = surface_at(link)->owner)
                select_object_flag(owner);
        break;
    case kSelectGroup: {
        NearestAncestor tops = NearestAncestor::top_level();
        for (listitem *link = surfaces; link; link = link->next)
            if (VorlObject *top = tops.of(surface_at(link)->owner))
                select_object_flag(top);
        break;
    }
    default:
        break;
    }
    finish_change("select_by_surfaces");
}

void vorl_selection_select_by_surface(Surface *surface)
{
    // A one-item list on the stack; the selection is announced twice, by finish_change and by the
    // call below.
    listitem link = {surface, nullptr};
    vorl_selection_select_by_surfaces(&link);
    selection_changed("select_by_surface");
}

void select_all()
{
    // Taken before clearing; push later reports whether the selection grew, which picks the
    // closing message.
    SelectionBefore before;
    display_message("select all...");
    // clear_selection shows "nothing selected" and announces its change; the messages below
    // replace it.
    clear_selection();
    if (world)
        select_object_recurse(world);
    // The box is found once, after the whole walk.
    find_bounding_box();
    const bool selected_more = before.push("select all");
    display_status();
    selection_changed("select_all");
    redraw_all();
    display_message(selected_more ? "select all done" : "select all: everything is selected already");
}

void select_by_name(const char *name)
{
    // With no world or no name only the redraw and status happen.
    if (world && name)
        select_by_name_walk(world, name, true);
    redraw_and_show_status();
}

void unselect_by_name(const char *name)
{
    if (world && name)
        select_by_name_walk(world, name, false);
    redraw_and_show_status();
}

void select_part_selected_surfaces()
{
    display_message("selecting surfaces...");
    listitem *surfaces = nullptr;
    // Any surface with at least one selected vertex is gathered; adding at the head leaves the
    // list in reverse order of the walk.
    if (world)
        walk(world, [&surfaces](VorlObject *object) {
            for (listitem *link = object->surfacelist; link; link = link->next)
                if (has_selected_vertex(surface_at(link)))
                    list_add_item_head(&surfaces, link->data);
        });
    // Nothing gathered returns before any redraw.
    if (!surfaces) {
        display_message("no surfaces selected");
        return;
    }
    // Selected per the current mode, e.g. in vertex mode every corner of the gathered surfaces
    // becomes selected.
    vorl_selection_select_by_surfaces(surfaces);
    display_message("Done.");
    redraw_and_show_status();
    display_message("%d surfaces selected", list_count(surfaces));
    list_free(&surfaces);
}
