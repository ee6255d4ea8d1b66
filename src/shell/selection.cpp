// selection.cpp: the selection model: selecting per mode, the queries, snapshots and announcements.
#include "shell/selection.h"

#include "model/alloc.h"
#include "model/bounds.h"
#include "model/hidden_vertices.h"
#include "model/hierarchy.h"
#include "model/list.h"
#include "model/notify.h"
#include "model/object_class.h"
#include "model/object_table.h"
#include "model/plain_groups.h"
#include "model/selection_marks.h"
#include "model/vertex.h"
#include "model/world.h"
#include "shell/undo.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <type_traits>
#include <unordered_set>
#include <utility>
#include <vector>

listitem *selection_changed_callback_list = nullptr;
listitem *selection_changed_userdata_list = nullptr;

namespace {

VorlObject *object_at(listitem *link)
{
    return static_cast<VorlObject *>(link->data);
}

Vertex *vertex_at(listitem *link)
{
    return static_cast<Vertex *>(link->data);
}

Surface *surface_at(listitem *link)
{
    return static_cast<Surface *>(link->data);
}

Vertex *corner_vertex(listitem *link)
{
    return static_cast<svertex_t *>(link->data)->vertex;
}

const char *name_or_empty(const VorlObject *object)
{
    return object && object->name ? object->name : "";
}

bool selectable(const VorlObject *object)
{
    return object->visible && !object->locked;
}

// ---------------------------------------------------------------------------
// Flags, counts and order numbers
// ---------------------------------------------------------------------------

// A vertex that only hidden surfaces use is skipped with them, as a hidden
// surface is. Results: whether it was newly selected.
bool select_vertex(Vertex *vertex, HiddenVerticesByOwner &hidden)
{
    if (vertex->selected || hidden.holds(vertex))
        return false;
    vertex->selected = 1;
    vertex_set_selection_order(vertex, currentselection->num_vertices);
    currentselection->num_vertices++;
    return true;
}

void deselect_vertex(Vertex *vertex)
{
    if (!vertex->selected)
        return;
    vertex->selected = 0;
    vertex_set_selection_order(vertex, 0);
    currentselection->num_vertices--;
}

// A hidden surface is skipped, as a hidden object is: the next edit of the
// selection would act on geometry the user cannot see. Results: whether it
// was newly selected.
bool select_surface(Surface *surface)
{
    if (surface->selected || surface->hidden)
        return false;
    surface->selected = 1;
    currentselection->num_surfaces++;
    return true;
}

void deselect_surface(Surface *surface)
{
    if (!surface->selected)
        return;
    surface->selected = 0;
    currentselection->num_surfaces--;
}

void select_object_flag(VorlObject *object)
{
    if (object->selected)
        return;
    object->selected = 1;
    object->selection_order = currentselection->num_objects;
    currentselection->num_objects++;
}

// The order number stays: only the count goes down, so order numbers are
// unique only while nothing is deselected.
void deselect_object_flag(VorlObject *object)
{
    if (!object->selected)
        return;
    object->selected = 0;
    currentselection->num_objects--;
}

void print_null_top_ancestor(const VorlObject *object)
{
    printf("selection_select_toplevel_objects: object %lx has null top ancestor\n",
           address_of(object));
}

// Selects the top-level ancestor of object (found through tops). Results:
// true when it was newly selected.
bool select_toplevel_of(VorlObject *object, NearestAncestor &tops)
{
    VorlObject *top = tops.of(object);
    if (!top) {
        print_null_top_ancestor(object);
        return false;
    }
    if (top->selected)
        return false;
    select_object_flag(top);
    return true;
}

// ---------------------------------------------------------------------------
// Selecting objects per mode
// ---------------------------------------------------------------------------

void select_object_recurse(VorlObject *root)
{
    HiddenVerticesByOwner hidden;
    object_tree_walk(root, [&hidden](VorlObject *object) {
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
            // chain of n objects 2^n times).
            if (!object->childrenlist && !object_is_plain_group(object))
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
    deselection_walk(root, [&](auto *item) {
        if (!item->selected)
            return;
        using Item = std::remove_pointer_t<decltype(item)>;
        if (std::is_same<Item, Vertex>::value)
            vertices++;
        else if (std::is_same<Item, Surface>::value)
            surfaces++;
        else
            objects++;
    });
    return vertices == currentselection->num_vertices &&
           surfaces == currentselection->num_surfaces &&
           objects == currentselection->num_objects;
}

// In object mode a plain group stands for its children: a child plain group
// is entered the same way, any other selectable child is selected (its own
// children are not visited). Results: how many were newly selected.
int select_children_of_group(VorlObject *group)
{
    int count = 0;
    object_tree_walk(group, [&](VorlObject *object) {
        if (object == group || object_is_plain_group(object))
            return true;
        if (selectable(object) && !object->selected) {
            select_object_flag(object);
            count++;
        }
        return false;
    });
    return count;
}

// An object-mode hit: a plain group stands for its children, anything else
// is selected itself when selectable. Results: how many were newly selected.
int select_object_hit(VorlObject *object)
{
    if (object_is_plain_group(object))
        return select_children_of_group(object);
    if (!selectable(object) || object->selected)
        return 0;
    select_object_flag(object);
    return 1;
}

void clear_tree(VorlObject *root)
{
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

void finish_change(const char *reason)
{
    find_bounding_box();
    selection_changed(reason);
}

// ---------------------------------------------------------------------------
// Queries
// ---------------------------------------------------------------------------

template <class Visit> void walk(VorlObject *root, Visit &&visit)
{
    for (VorlObject *object : object_tree_preorder(root))
        visit(object);
}

// Prepends to out, over the whole tree, the items of each object's list
// (vertexlist or surfacelist) for which keep(object, item) holds.
template <class Item, class Keep>
void collect_items(VorlObject *object, listitem *VorlObject::*items, listitem **out, Keep keep)
{
    walk(object, [&](VorlObject *o) {
        for (listitem *link = o->*items; link; link = link->next)
            if (keep(o, static_cast<Item *>(link->data)))
                list_add_item_head(out, link->data);
    });
}

// Prepends to out each object of the tree with an item in its list for
// which has(item) holds.
template <class Item, class Has>
void collect_owners(VorlObject *object, listitem *VorlObject::*items, listitem **out, Has has)
{
    walk(object, [&](VorlObject *o) {
        for (listitem *link = o->*items; link; link = link->next)
            if (has(static_cast<Item *>(link->data))) {
                list_add_item_head(out, o);
                return;
            }
    });
}

bool has_selected_vertex(const Surface *surface)
{
    for (listitem *c = surface->corners; c; c = c->next)
        if (corner_vertex(c)->selected)
            return true;
    return false;
}

bool fully_selected(const Surface *surface)
{
    for (listitem *c = surface->corners; c; c = c->next)
        if (!corner_vertex(c)->selected)
            return false;
    return true;
}

listitem *selected_children_of_world()
{
    listitem *list = nullptr, *tail = nullptr;
    if (world)
        for (listitem *link = world->childrenlist; link; link = link->next)
            if (object_at(link)->selected)
                tail = list_add_item_fast(&list, tail, link->data);
    return list;
}

int compare_object_order(void *a, void *b)
{
    int first = static_cast<VorlObject *>(a)->selection_order;
    int second = static_cast<VorlObject *>(b)->selection_order;
    return first < second ? -1 : first > second ? 1 : 0;
}

int compare_vertex_order(void *a, void *b)
{
    int first = vertex_selection_order(static_cast<Vertex *>(a));
    int second = vertex_selection_order(static_cast<Vertex *>(b));
    return first < second ? -1 : first > second ? 1 : 0;
}

listitem *sorted(listitem *list, int (*compare)(void *, void *))
{
    list_sort(list, compare);
    return list;
}

// The distinct vertices of the surfaces' corners, first surface first,
// corners in order.
std::vector<Vertex *> corner_vertices(listitem *surfaces)
{
    std::vector<Vertex *> vertices;
    std::unordered_set<Vertex *> seen;
    for (listitem *link = surfaces; link; link = link->next)
        for (listitem *c = surface_at(link)->corners; c; c = c->next)
            if (seen.insert(corner_vertex(c)).second)
                vertices.push_back(corner_vertex(c));
    return vertices;
}

// Appends object to list unless it is there already.
void add_distinct(std::vector<VorlObject *> &list, std::unordered_set<VorlObject *> &seen,
                  VorlObject *object)
{
    if (object && seen.insert(object).second)
        list.push_back(object);
}

listitem *to_list(const std::vector<VorlObject *> &objects)
{
    listitem *list = nullptr, *tail = nullptr;
    for (VorlObject *object : objects)
        tail = list_add_item_fast(&list, tail, object);
    return list;
}

// ---------------------------------------------------------------------------
// selection_alter, per mode
// ---------------------------------------------------------------------------

bool alter_groups(listitem *hits, bool remove)
{
    int count = 0;
    NearestAncestor tops = NearestAncestor::top_level();
    if (remove) {
        for (listitem *link = hits; link; link = link->next) {
            VorlObject *top = tops.of(object_at(link));
            if (top && top->selected) {
                deselect_object_flag(top);
                count++;
            }
        }
        display_message("objects/groups unselected: %d", count);
        return count > 0;
    }
    for (listitem *link = hits; link; link = link->next)
        if (select_toplevel_of(object_at(link), tops))
            count++;
    if (count == 1)
        selection_show_object(object_at(hits), false);
    else
        display_message("objects/groups selected: %d", count);
    return count > 0;
}

bool alter_objects(listitem *hits, bool remove)
{
    int count = 0;
    if (remove) {
        debugf("selection_unselect_objects\n");
        for (listitem *link = hits; link; link = link->next) {
            if (object_at(link)->selected) {
                deselect_object_flag(object_at(link));
                count++;
            }
        }
        display_message("objects unselected: %d", count);
        return count > 0;
    }
    debugf("selection_select_objects\n");
    for (listitem *link = hits; link; link = link->next)
        count += select_object_hit(object_at(link));
    if (count == 1)
        selection_show_object(object_at(hits), true);
    else
        display_message("objects selected: %d", count);
    return count > 0;
}

// Results: whether a flag changed; *box_grown when the box was grown over
// the hits instead of waiting to be recomputed.
bool alter_surfaces(listitem *hits, bool add, bool remove, bool *box_grown)
{
    int count = 0;
    if (remove) {
        for (listitem *link = hits; link; link = link->next) {
            if (surface_at(link)->selected) {
                deselect_surface(surface_at(link));
                count++;
            }
        }
        display_message("surfaces unselected: %d", count);
        return count > 0;
    }
    for (listitem *link = hits; link; link = link->next)
        if (select_surface(surface_at(link)))
            count++;
    if (count == 0) {
        display_message("surfaces selected: %d", count);
        return false;
    }
    if (add) {
        bounding_box_add_surfaces(hits);
        *box_grown = true;
    }
    if (count == 1) {
        Surface *first = surface_at(hits);
        display_message("surface material index is %d, shading is %s, %s", first->material,
                        first->smooth ? "smooth" : "flat", first->twosided ? "2S" : "1S");
    } else {
        display_message("surfaces selected: %d", count);
    }
    return true;
}

bool alter_vertices(listitem *hits, bool remove)
{
    int count = 0;
    HiddenVerticesByOwner hidden;
    for (listitem *link = hits; link; link = link->next) {
        Vertex *vertex = vertex_at(link);
        if (remove && vertex->selected) {
            deselect_vertex(vertex);
            count++;
        } else if (!remove && select_vertex(vertex, hidden)) {
            count++;
        }
    }
    display_message(remove ? "vertices unselected: %d" : "vertices selected: %d", count);
    return count > 0;
}

// ---------------------------------------------------------------------------
// Callbacks
// ---------------------------------------------------------------------------

void *callback_word(selection_changed_callback callback)
{
    return reinterpret_cast<void *>(callback);
}

int callback_position(selection_changed_callback callback)
{
    return list_index(selection_changed_callback_list, callback_word(callback));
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
    const bool box_each = selection_changed_callback_list != nullptr;
    bool changed_any = false;
    for (VorlObject *object : object_tree_preorder(root)) {
        if (object == world || !object->name || strcmp(object->name, name) || !selectable(object))
            continue;
        if (select && object->selected)
            continue;
        if (select) {
            select_object_recurse(object);
        } else {
            debugf("vorl_unselect_object\n");
            if (!box_each && changed_any && deselecting_empties(object))
                find_bounding_box();
            unselect_object_recurse(object);
        }
        if (box_each)
            find_bounding_box();
        selection_changed(select ? "select_object" : "unselect_object");
        changed_any = true;
    }
    if (changed_any && !box_each)
        find_bounding_box();
}

} // namespace

void selection_show_object(VorlObject *hit, bool with_counts)
{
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
// VorlSelection
// ---------------------------------------------------------------------------

int VorlSelection::resize_handles_are_valid(int projection)
{
    const float dx = min.x - max.x;
    const float dy = min.y - max.y;
    const float dz = min.z - max.z;
    // A NaN difference compares unequal to 0, so it counts as an extent.
    switch (static_cast<unsigned>(projection)) {
    case 0:
    case 3:
        return dx != 0 || dy != 0;
    case 1:
    case 4:
        return dz != 0 || dy != 0;
    case 2:
    case 5:
        return dx != 0 || dz != 0;
    case 6:
        return dx != 0 || dy != 0 || dz != 0;
    default:
        printf("unknown proj %d in VorlSelection::resize_handles_are_valid\n", projection);
        return 1;
    }
}

void VorlSelection::restore_from_snapshot(VorlSelection *snapshot)
{
    clear_selection();
    if (!snapshot) {
        printf("VorlSelection::restore_from_snapshot: null selection passed\n");
        return;
    }
    num_vertices = 0;
    num_surfaces = 0;
    num_objects = 0;
    valid = snapshot->valid;
    centre = snapshot->centre;
    max = snapshot->max;
    min = snapshot->min;
    size = snapshot->size;
    if (snapshot->mode != selectmode) {
        selectmode = snapshot->mode;
        set_new_select_mode_ui(selectmode);
    }
    NearestAncestor tops = NearestAncestor::top_level();
    HiddenVerticesByOwner hidden;
    for (listitem *link = snapshot->items; link; link = link->next) {
        switch (selectmode) {
        case kSelectGroup:
            select_toplevel_of(object_at(link), tops);
            break;
        case kSelectObject:
            select_object_hit(object_at(link));
            break;
        case kSelectSurface:
            select_surface(surface_at(link));
            break;
        case kSelectVertex:
            select_vertex(vertex_at(link), hidden);
            break;
        default:
            break;
        }
    }
    // The clear above forgot the current object; a selection of several
    // objects, or in surface or vertex mode, would not name it again.
    if (snapshot->current && object_table_holds(snapshot->current))
        set_current_object(snapshot->current);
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
    if (count > 0)
        finish_change("deselect_surfacelist");
}

void selection_deselect_hidden_corners(listitem *surfaces)
{
    HiddenVerticesByOwner hidden;
    int count = 0;
    for (listitem *link = surfaces; link; link = link->next) {
        for (listitem *c = surface_at(link)->corners; c; c = c->next) {
            Vertex *vertex = corner_vertex(c);
            if (vertex->selected && hidden.holds(vertex)) {
                deselect_vertex(vertex);
                count++;
            }
        }
    }
    if (count > 0)
        finish_change("deselect_vertexlist");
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
    listitem link = {surface, nullptr};
    vorl_selection_select_by_surfaces(&link);
    selection_changed("select_by_surface");
}

int selection_alter(listitem *hits, int add, int remove)
{
    // The record is pushed only for a pick that changes something (a click
    // that changes nothing pushes no step), with the selection as it was
    // before the pick.
    VorlSelection *before = vorl_selection_get_snapshot();
    bool changed = false;
    if (!add && !remove) {
        clear_selection();
        changed = true;
    }
    bool box_grown = false;
    switch (selectmode) {
    case kSelectGroup:
        changed |= alter_groups(hits, remove);
        break;
    case kSelectObject:
        changed |= alter_objects(hits, remove);
        break;
    case kSelectSurface:
        changed |= alter_surfaces(hits, add, remove, &box_grown);
        break;
    case kSelectVertex:
        changed |= alter_vertices(hits, remove);
        break;
    default:
        break;
    }
    debugf("selection now  %d objects; %d surface; %d vertices\n", currentselection->num_objects,
           currentselection->num_surfaces, currentselection->num_vertices);
    if (!changed) {
        vorl_selection_free(before);
        return 0;
    }
    add_undoable_selection_since("change selection", before);
    // The box first, so that the callbacks see the new one.
    if (!box_grown)
        find_bounding_box();
    selection_changed("selection_alter");
    return 1;
}

void select_all()
{
    VorlSelection *before = vorl_selection_get_snapshot();
    display_message("select all...");
    clear_selection();
    if (world)
        select_object_recurse(world);
    find_bounding_box();
    add_undoable_selection_since("select all", before);
    display_status();
    selection_changed("select_all");
    redraw_all();
    display_message("select all done");
}

void select_by_name(const char *name)
{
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
    if (world)
        walk(world, [&surfaces](VorlObject *object) {
            for (listitem *link = object->surfacelist; link; link = link->next)
                if (has_selected_vertex(surface_at(link)))
                    list_add_item_head(&surfaces, link->data);
        });
    if (!surfaces) {
        display_message("no surfaces selected");
        return;
    }
    vorl_selection_select_by_surfaces(surfaces);
    display_message("Done.");
    redraw_and_show_status();
    display_message("%d surfaces selected", list_count(surfaces));
    list_free(&surfaces);
}

// ---------------------------------------------------------------------------
// Collectors
// ---------------------------------------------------------------------------

void object_get_objects_selected(VorlObject *object, listitem **out)
{
    walk(object, [out](VorlObject *o) {
        if (o->selected)
            list_add_item_head(out, o);
    });
}

void object_get_vertices_selected(VorlObject *object, listitem **out)
{
    collect_items<Vertex>(object, &VorlObject::vertexlist, out,
                          [](VorlObject *, Vertex *v) { return v->selected != 0; });
}

void object_get_surfaces_selected(VorlObject *object, listitem **out)
{
    collect_items<Surface>(object, &VorlObject::surfacelist, out,
                           [](VorlObject *, Surface *s) { return s->selected != 0; });
}

void object_get_all_vertices(VorlObject *object, listitem **out)
{
    collect_items<Vertex>(object, &VorlObject::vertexlist, out,
                          [](VorlObject *, Vertex *) { return true; });
}

void object_get_all_surfaces(VorlObject *object, listitem **out)
{
    collect_items<Surface>(object, &VorlObject::surfacelist, out,
                           [](VorlObject *, Surface *) { return true; });
}

void object_get_vertices_of_selected_objects(VorlObject *object, listitem **out)
{
    if (selectmode != kSelectObject) {
        printf("object_get_vertices_of_selected_objects not called in OBJECT mode\n");
        return;
    }
    collect_items<Vertex>(object, &VorlObject::vertexlist, out,
                          [](VorlObject *o, Vertex *) { return o->selected != 0; });
}

void object_get_surfaces_of_selected_objects(VorlObject *object, listitem **out)
{
    if (selectmode != kSelectObject) {
        printf("object_get_surfaces_of_selected_objects not called in OBJECT mode\n");
        return;
    }
    collect_items<Surface>(object, &VorlObject::surfacelist, out,
                           [](VorlObject *o, Surface *) { return o->selected != 0; });
}

void object_get_objects_with_selected_vertices(VorlObject *object, listitem **out)
{
    collect_owners<Vertex>(object, &VorlObject::vertexlist, out,
                           [](Vertex *v) { return v->selected != 0; });
}

void object_get_objects_with_selected_surfaces(VorlObject *object, listitem **out)
{
    collect_owners<Surface>(object, &VorlObject::surfacelist, out,
                            [](Surface *s) { return s->selected != 0; });
}

void object_get_surfaces_fully_selected(VorlObject *object, listitem **out)
{
    collect_items<Surface>(object, &VorlObject::surfacelist, out,
                           [](VorlObject *, Surface *s) { return fully_selected(s); });
}

void object_get_poly_objects_selected(VorlObject *root, int ancestor_selected, listitem **out)
{
    // Each object with whether it or an ancestor is selected.
    std::vector<std::pair<VorlObject *, bool>> pending{{root, ancestor_selected != 0}};
    while (!pending.empty()) {
        auto [object, above] = pending.back();
        pending.pop_back();
        const bool counts = above || object->selected;
        if (counts && object->type == OBJECT_NORMAL)
            list_add_item_head(out, object);
        const size_t first = pending.size();
        for (listitem *link = object->childrenlist; link; link = link->next)
            pending.push_back({object_at(link), counts});
        std::reverse(pending.begin() + first, pending.end());
    }
}

void object_get_vertices_of_selected_groups(VorlObject *object, listitem **out)
{
    for (listitem *link = object->childrenlist; link; link = link->next)
        if (object_at(link)->selected)
            object_get_all_vertices(object_at(link), out);
}

void object_get_surfaces_of_selected_groups(VorlObject *object, listitem **out)
{
    for (listitem *link = object->childrenlist; link; link = link->next)
        if (object_at(link)->selected)
            object_get_all_surfaces(object_at(link), out);
}

// ---------------------------------------------------------------------------
// Queries
// ---------------------------------------------------------------------------

listitem *vorl_selection_get_objects()
{
    listitem *list = nullptr;
    if (world)
        object_get_objects_selected(world, &list);
    return list;
}

listitem *vorl_selection_get_objects_ordered()
{
    return sorted(vorl_selection_get_objects(), compare_object_order);
}

listitem *vorl_selection_get_groups()
{
    return selected_children_of_world();
}

listitem *vorl_selection_get_groups_ordered()
{
    return sorted(selected_children_of_world(), compare_object_order);
}

listitem *vorl_selection_get_vertices()
{
    listitem *list = nullptr;
    if (world)
        object_get_vertices_selected(world, &list);
    return list;
}

listitem *vorl_selection_get_vertices_ordered()
{
    return sorted(vorl_selection_get_vertices(), compare_vertex_order);
}

listitem *vorl_selection_get_surfaces()
{
    listitem *list = nullptr;
    if (world)
        object_get_surfaces_selected(world, &list);
    return list;
}

listitem *vorl_selection_get_vertices_all()
{
    listitem *list = nullptr;
    if (!world)
        return nullptr;
    switch (selectmode) {
    case kSelectGroup:
        for (listitem *link = world->childrenlist; link; link = link->next)
            if (object_at(link)->selected)
                object_get_all_vertices(object_at(link), &list);
        break;
    case kSelectObject:
        object_get_vertices_of_selected_objects(world, &list);
        break;
    case kSelectSurface: {
        listitem *surfaces = vorl_selection_get_surfaces();
        for (Vertex *vertex : corner_vertices(surfaces))
            list_add_item_head(&list, vertex);
        list_free(&surfaces);
        break;
    }
    case kSelectVertex:
        object_get_vertices_selected(world, &list);
        break;
    default:
        break;
    }
    return list;
}

listitem *vorl_selection_get_whole_surfaces_all()
{
    listitem *list = nullptr;
    if (!world)
        return nullptr;
    switch (selectmode) {
    case kSelectGroup:
        for (listitem *link = world->childrenlist; link; link = link->next)
            if (object_at(link)->selected)
                object_get_all_surfaces(object_at(link), &list);
        break;
    case kSelectObject:
        object_get_surfaces_of_selected_objects(world, &list);
        break;
    case kSelectSurface:
        object_get_surfaces_selected(world, &list);
        break;
    case kSelectVertex:
        object_get_surfaces_fully_selected(world, &list);
        break;
    default:
        break;
    }
    return list;
}

listitem *find_selected_whole_surfaces()
{
    listitem *list = nullptr;
    if (selectmode == kSelectSurface) {
        if (world)
            object_get_surfaces_selected(world, &list);
    } else if (selectmode == kSelectVertex) {
        if (world)
            object_get_surfaces_fully_selected(world, &list);
    } else {
        printf("find_selected_whole_surfaces only valid in surface or vertex select mode\n");
    }
    return list;
}

listitem *vorl_selection_get_part_selected_objects()
{
    listitem *list = nullptr;
    if (!world)
        return nullptr;
    switch (selectmode) {
    case kSelectVertex:
        object_get_objects_with_selected_vertices(world, &list);
        break;
    case kSelectSurface:
        object_get_objects_with_selected_surfaces(world, &list);
        break;
    case kSelectObject:
        object_get_objects_selected(world, &list);
        break;
    case kSelectGroup:
        list = selected_children_of_world();
        break;
    default:
        break;
    }
    return list;
}

listitem *vorl_selection_get_part_selected_toplevel_objects()
{
    listitem *parts = vorl_selection_get_part_selected_objects();
    std::vector<VorlObject *> tops;
    std::unordered_set<VorlObject *> seen;
    NearestAncestor top_of = NearestAncestor::top_level();
    for (listitem *link = parts; link; link = link->next)
        add_distinct(tops, seen, top_of.of(object_at(link)));
    list_free(&parts);
    return to_list(tops);
}

listitem *vorl_selection_get_part_selected_surfaces()
{
    listitem *list = nullptr;
    if (selectmode != kSelectSurface && selectmode != kSelectVertex) {
        printf("vorl_selection_get_part_selected_surfaces doesn't work in this selection mode\n");
        return nullptr;
    }
    if (!world)
        return nullptr;
    const bool surface_mode = selectmode == kSelectSurface;
    walk(world, [&list, surface_mode](VorlObject *o) {
        // Surface mode: the vertices of the object's selected surfaces
        // stand in for selected vertices.
        std::unordered_set<Vertex *> chosen;
        if (surface_mode)
            for (listitem *link = o->surfacelist; link; link = link->next)
                if (surface_at(link)->selected)
                    for (listitem *c = surface_at(link)->corners; c; c = c->next)
                        chosen.insert(corner_vertex(c));
        for (listitem *link = o->surfacelist; link; link = link->next) {
            Surface *surface = surface_at(link);
            bool uses = false;
            for (listitem *c = surface->corners; c && !uses; c = c->next)
                uses = surface_mode ? chosen.count(corner_vertex(c)) > 0
                                    : corner_vertex(c)->selected != 0;
            if (uses)
                list_add_item_head(&list, surface);
        }
    });
    return list;
}

listitem *vorl_selection_get_poly_objects()
{
    listitem *list = nullptr;
    if (world)
        object_get_poly_objects_selected(world, 0, &list);
    return list;
}

int vorl_selection_get_direction(point3_t *out)
{
    listitem *surfaces = vorl_selection_get_whole_surfaces_all();
    if (!surfaces) {
        *out = {0, 0, 0};
        return 0;
    }
    point3_t sum = {0, 0, 0};
    for (listitem *link = surfaces; link; link = link->next) {
        const point3_t &normal = surface_at(link)->normal;
        sum.x += normal.x;
        sum.y += normal.y;
        sum.z += normal.z;
    }
    list_free(&surfaces);
    normalize_point(&sum);
    *out = sum;
    return 1;
}

// ---------------------------------------------------------------------------
// Snapshots
// ---------------------------------------------------------------------------

VorlSelection *vorl_selection_get_snapshot()
{
    VorlSelection *snapshot = new VorlSelection;
    snapshot->num_vertices = currentselection->num_vertices;
    snapshot->num_surfaces = currentselection->num_surfaces;
    snapshot->num_objects = currentselection->num_objects;
    snapshot->max = currentselection->max;
    snapshot->min = currentselection->min;
    snapshot->centre = currentselection->centre;
    snapshot->size = currentselection->size;
    snapshot->valid = currentselection->valid;
    snapshot->mode = selectmode;
    snapshot->current = get_current_object();
    // Objects and vertices in order-number order, so that a restore gives
    // them their numbers back in the same order.
    switch (selectmode) {
    case kSelectGroup:
        snapshot->items = sorted(selected_children_of_world(), compare_object_order);
        break;
    case kSelectObject:
        snapshot->items = vorl_selection_get_objects_ordered();
        break;
    case kSelectSurface:
        snapshot->items = vorl_selection_get_surfaces();
        break;
    case kSelectVertex:
        snapshot->items = vorl_selection_get_vertices_ordered();
        break;
    default:
        break;
    }
    return snapshot;
}

int selection_differs_from(const VorlSelection *snapshot)
{
    // Other counts or another mode tell at once, without a snapshot.
    if (!snapshot || snapshot->mode != selectmode ||
        snapshot->num_vertices != currentselection->num_vertices ||
        snapshot->num_surfaces != currentselection->num_surfaces ||
        snapshot->num_objects != currentselection->num_objects)
        return 1;
    // Both lists are in order-number order (or tree order), so the same
    // items in the same order are the same selection.
    VorlSelection *now = vorl_selection_get_snapshot();
    listitem *a = now->items, *b = snapshot->items;
    for (; a && b && a->data == b->data; a = a->next, b = b->next) {
    }
    const bool same = !a && !b;
    vorl_selection_free(now);
    return same ? 0 : 1;
}

void vorl_selection_restore_from_snapshot(VorlSelection *snapshot)
{
    currentselection->restore_from_snapshot(snapshot);
    selection_changed("selection restored from snapshot");
}

void vorl_selection_free(VorlSelection *snapshot)
{
    delete snapshot;
}

// ---------------------------------------------------------------------------
// Announcements and the current object
// ---------------------------------------------------------------------------

void selection_changed(const char *reason)
{
    debugf("SELECTION CHANGED (%s)\n", reason ? reason : "");
    if (currentselection->num_objects == 1) {
        debugf("one object selected - finding it\n");
        // The count can disagree with the flags (selected objects deleted
        // without a clear): an empty list leaves the current object alone.
        listitem *objects = vorl_selection_get_objects();
        if (objects)
            set_current_object(object_at(objects));
        list_free(&objects);
    }

    // A callback may remove itself or others (a closed editor): the walk
    // goes over a copy, and a pair removed meanwhile is skipped.
    std::vector<std::pair<selection_changed_callback, void *>> pairs;
    listitem *data = selection_changed_userdata_list;
    for (listitem *link = selection_changed_callback_list; link; link = link->next) {
        pairs.emplace_back(reinterpret_cast<selection_changed_callback>(link->data),
                           data ? data->data : nullptr);
        data = data ? data->next : nullptr;
    }
    for (const auto &pair : pairs)
        if (callback_position(pair.first) >= 0)
            pair.first(reason, pair.second);
}

void vorl_add_selection_changed_callback(selection_changed_callback callback, void *userdata)
{
    if (callback_position(callback) >= 0) {
        printf("error - attempt to add same callback function in "
               "vorl_add_selection_changed_callback - ignoring\n");
        return;
    }
    list_add_item(&selection_changed_callback_list, callback_word(callback));
    list_add_item(&selection_changed_userdata_list, userdata);
}

int vorl_remove_selection_changed_callback(selection_changed_callback callback)
{
    int position = callback_position(callback);
    if (position < 0)
        return 0;
    list_remove_item_at(&selection_changed_callback_list, position);
    list_remove_item_at(&selection_changed_userdata_list, position);
    return 1;
}

