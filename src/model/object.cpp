// object.cpp: object contents (queries, removal, texts, flags, surface properties) and object lifetime.
#include "model/object.h"

#include "model/alloc.h"
#include "model/bounds.h"
#include "model/entity.h"
#include "model/formatted_text.h"
#include "model/hierarchy.h"
#include "model/list.h"
#include "model/notify.h"
#include "model/object_class.h"
#include "model/object_internal.h"
#include "model/object_table.h"
#include "model/plugin_boundary.h"
#include "model/prefs_values.h"
#include "model/scene_generation.h"
#include "model/selection_marks.h"
#include "model/subdivision_level.h"
#include "model/surface.h"
#include "model/triangulate.h"
#include "model/vertex.h"
#include "model/world.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <unordered_set>
#include <vector>

int objects_are_hidden = 0;
int objects_are_locked = 0;

using namespace object_internal;

namespace {

constexpr float kCloseDistance = 0.0001f;

void replace_text(char **field, const char *text)
{
    char *copy = string_copy(text);
    if (*field)
        myfree(*field);
    *field = copy;
}

bool same_point(const point3_t &a, const point3_t *b)
{
    return a.x == b->x && a.y == b->y && a.z == b->z;
}

bool close_point(const point3_t &a, const point3_t *b)
{
    return fabsf(a.x - b->x) < kCloseDistance && fabsf(a.y - b->y) < kCloseDistance &&
           fabsf(a.z - b->z) < kCloseDistance;
}

// Calls visit on the object, then on every descendant depth first.
template <class Visit>
void walk_tree(VorlObject *object, Visit &&visit)
{
    for (VorlObject *each : object_tree_preorder(object))
        visit(each);
}

// Unlinks from *list the first link of every item of wanted (each at most
// once) in one pass, so that removing many items stays linear, and calls
// removed(item) for each. Results: how many links were removed; the items
// themselves are untouched.
template <class Removed>
int unlink_items_in(listitem **list, std::unordered_set<void *> &wanted, Removed removed)
{
    int count = 0;
    listitem **at = list;
    while (*at && !wanted.empty()) {
        listitem *link = *at;
        auto found = wanted.find(link->data);
        if (found != wanted.end()) {
            wanted.erase(found);
            *at = link->next;
            removed(link->data);
            myfree(link);
            count++;
        } else {
            at = &link->next;
        }
    }
    return count;
}

int unlink_items(listitem **list, listitem *items)
{
    std::unordered_set<void *> wanted;
    for (listitem *link = items; link; link = link->next)
        wanted.insert(link->data);
    return unlink_items_in(list, wanted, [](void *) {});
}

bool surface_uses_vertex(Surface *surface, Vertex *vertex)
{
    for (listitem *link = surface->corners; link; link = link->next)
        if (((svertex_t *)link->data)->vertex == vertex)
            return true;
    return false;
}

// Every global that names a deleted object must let go of it.
void forget_object(VorlObject *object)
{
    unregister_light(object);
    if (object == world)
        world = nullptr;
    if (get_current_object() == object)
        set_current_object(nullptr);
    notify_object_forgotten(object);
}

// Frees what the object holds and the object; its children are gone.
void free_object(VorlObject *object)
{
    replace_text(&object->name, nullptr);
    replace_text(&object->data, nullptr);
    replace_text(&object->url, nullptr);
    debugf("freeing all %d surfaces and list\n", object->numsurface);
    vorl_surfacelist_free(&object->surfacelist);
    object->numsurface = 0;
    vorl_vertexlist_free(&object->vertexlist);
    object->numvert = 0;
    object->free_edges();
    object->edges = nullptr;
    debugf("freeing childrenlist\n");
    list_free(&object->childrenlist);
    object->numchildren = 0;
    debugf("exterminating object  %lx\n", address_of(object));
    delete object;
    debugf("end object_delete \n");
}

// Marks an object of a tree being deleted and lets every global go of it.
void retire_object(VorlObject *object)
{
    debugf("object_delete_actual %s %lx, type %d\n", text_or_empty(object->name),
           address_of(object), object->type);
    object->being_deleted = 1;
    forget_object(object);
    object->delete_subdivisions();
}

// Deletes the object with its whole subtree, each object retired before
// its children and freed after them. The walk follows the tree's own links
// and asks for no memory (freeing must work when none is left, in an undo
// record's destructor say), without recursion: a tree of any depth is
// deleted. It goes down first children, frees the leaf it reaches and
// takes it off the head of its parent's list.
void delete_object(VorlObject *object, bool cleanup)
{
    if (!object) {
        say("NULL object passed to object_delete!");
        return;
    }
    // A deletion reached again through the clean-up cascade is ignored.
    if (object->being_deleted)
        return;
    scene_records_changed();
    retire_object(object);
    VorlObject *parent = object->parent;
    if (parent)
        object_remove_child_nocleanup(parent, object);
    VorlObject *node = object;
    for (;;) {
        if (listitem *first = node->childrenlist) {
            auto *child = static_cast<VorlObject *>(first->data);
            if (!child) {
                list_remove_item(&node->childrenlist, nullptr);
                continue;
            }
            // The way back up, whatever the child said.
            child->parent = node;
            retire_object(child);
            node = child;
            continue;
        }
        VorlObject *up = node == object ? nullptr : node->parent;
        free_object(node);
        if (!up)
            break;
        list_remove_item(&up->childrenlist, node);
        up->numchildren--;
        node = up;
    }
    // Cleanup may delete emptied ancestors, one after the other.
    if (cleanup && parent)
        object_delete_emptied_ancestors(parent);
}

// Deletes each listed object that is still alive: a cascade started by an
// earlier one may already have deleted a later one.
void delete_objects(listitem *list, bool cleanup)
{
    listitem *copy = list_clone(list);
    for (listitem *link = copy; link; link = link->next)
        if (vorl_entity_exists((VorlObject *)link->data))
            delete_object((VorlObject *)link->data, cleanup);
    list_free(&copy);
}

int set_surfaces_in_tree(VorlObject *object, void (*set)(Surface *, int), int value)
{
    int changed = 0;
    walk_tree(object, [&](VorlObject *o) {
        for (listitem *link = o->surfacelist; link; link = link->next) {
            set((Surface *)link->data, value);
            changed++;
        }
    });
    return changed;
}

// The object and the refined copies it holds: property setters change them
// alike (copies not built yet take the object's properties when they are).
std::vector<VorlObject *> object_and_cached_copies(VorlObject *object)
{
    std::vector<VorlObject *> targets = vorl_object_cached_subdivisions(object);
    targets.push_back(object);
    return targets;
}

void set_texture_pair(VorlObject *object, float u, float v, bool repeat)
{
    walk_tree(object, [&](VorlObject *o) {
        if (o->numchildren > 0)
            return;
        for (VorlObject *target : object_and_cached_copies(o)) {
            if (repeat) {
                target->texture_repeat_x = u;
                target->texture_repeat_y = v;
            } else {
                target->texture_offset_x = u;
                target->texture_offset_y = v;
            }
        }
    });
}

// The first vertex of the object within a small distance of point on every
// axis, or NULL.
Vertex *find_vertex_close(VorlObject *object, point3_t *point)
{
    for (listitem *link = object->vertexlist; link; link = link->next) {
        Vertex *vertex = (Vertex *)link->data;
        if (close_point(vertex->position, point))
            return vertex;
    }
    return nullptr;
}

} // namespace

namespace object_internal {

void say(const char *text)
{
    printf("%s\n", text);
}

} // namespace object_internal

// ---------------------------------------------------------------------------
// Queries
// ---------------------------------------------------------------------------

listitem *vorl_object_get_vertexlist(VorlObject *object)
{
    return object->vertexlist;
}

listitem *vorl_object_get_surfacelist(VorlObject *object)
{
    return object->surfacelist;
}

int vorl_object_get_num_vertices(VorlObject *object)
{
    return object->numvert;
}

int vorl_object_get_num_surfaces(VorlObject *object)
{
    return object->numsurface;
}

int vorl_object_get_num_children(VorlObject *object)
{
    return object->numchildren;
}

int vorl_object_get_type(VorlObject *object)
{
    return object->type;
}

int vorl_object_get_texture_index(VorlObject *object)
{
    return object->texture_index;
}

int vorl_object_has_texture(VorlObject *object)
{
    return object->has_texture;
}

float vorl_object_get_texture_repeat_x(VorlObject *object)
{
    return object->texture_repeat_x;
}

float vorl_object_get_texture_repeat_y(VorlObject *object)
{
    return object->texture_repeat_y;
}

float vorl_object_get_texture_offset_x(VorlObject *object)
{
    return object->texture_offset_x;
}

float vorl_object_get_texture_offset_y(VorlObject *object)
{
    return object->texture_offset_y;
}

point3_t *vorl_object_get_centre(VorlObject *object)
{
    return &object->loc;
}

void vorl_object_set_centre(VorlObject *object, point3_t *centre)
{
    object->loc = *centre;
}

float vorl_object_get_crease_angle(VorlObject *object)
{
    return object->crease;
}

const char *vorl_object_get_data(VorlObject *object)
{
    return object->data;
}

const char *vorl_object_get_url(VorlObject *object)
{
    return object->url;
}

int vorl_object_is_visible(VorlObject *object)
{
    return object->visible && !object->locked;
}

int vorl_object_is_visible_3d(VorlObject *object)
{
    return object->visible || prefs.show_hidden_3d;
}

int vorl_object_is_locked(VorlObject *object)
{
    return object->locked;
}

int vorl_object_is_hidden(VorlObject *object)
{
    return !object->visible;
}

Vertex *vorl_object_get_vertex_at_index(VorlObject *object, int position)
{
    return (Vertex *)list_get_item(object->vertexlist, position);
}

Vertex *object_get_vertex_at(VorlObject *object, int position)
{
    return (Vertex *)list_get_item(object->vertexlist, position);
}

Surface *object_get_surface_at(VorlObject *object, int position)
{
    return (Surface *)list_get_item(object->surfacelist, position);
}

VorlObject *object_get_kid_at(VorlObject *object, int position)
{
    return (VorlObject *)list_get_item(object->childrenlist, position);
}

int vorl_object_get_vertex_index(VorlObject *object, Vertex *vertex)
{
    return list_index(object->vertexlist, vertex);
}

int object_contains_vertex(VorlObject *object, Vertex *vertex)
{
    return list_index(object->vertexlist, vertex) >= 0;
}

int find_point_pos(listitem *vertices, point3_t *point)
{
    int position = 0;
    for (listitem *link = vertices; link; link = link->next, position++)
        if (same_point(((Vertex *)link->data)->position, point))
            return position;
    return -1;
}

int object_point_index(VorlObject *object, point3_t *point)
{
    return find_point_pos(object->vertexlist, point);
}

Vertex *object_find_vertex_point(VorlObject *object, point3_t *point)
{
    for (listitem *link = object->vertexlist; link; link = link->next) {
        Vertex *vertex = (Vertex *)link->data;
        if (same_point(vertex->position, point))
            return vertex;
    }
    return nullptr;
}

Vertex *object_find_vertex_point_close(VorlObject *object, point3_t *point)
{
    return find_vertex_close(object, point);
}

listitem *surfaces_of_object_vertex(VorlObject *object, Vertex *vertex)
{
    listitem *found = nullptr;
    for (listitem *link = object->surfacelist; link; link = link->next) {
        Surface *surface = (Surface *)link->data;
        if (surface_uses_vertex(surface, vertex))
            list_add_item_head(&found, surface);
    }
    return found;
}

int object_surfaces_find_same_material(VorlObject *object)
{
    if (!object->surfacelist)
        return -1;
    int material = ((Surface *)object->surfacelist->data)->material;
    for (listitem *link = object->surfacelist; link; link = link->next)
        if (((Surface *)link->data)->material != material)
            return -1;
    return material;
}

void vorl_object_collect_materials(VorlObject *object, listitem **materials)
{
    std::unordered_set<void *> held;
    for (listitem *link = *materials; link; link = link->next)
        held.insert(link->data);
    listitem *tail = list_end(*materials);
    for (listitem *link = object->surfacelist; link; link = link->next) {
        void *index = (void *)(intptr_t)((Surface *)link->data)->material;
        if (held.insert(index).second)
            if (listitem *added = list_add_item_fast(materials, tail, index))
                tail = added;
    }
}

void surfaces_get_by_material(listitem *surfaces, int material, listitem **found)
{
    for (listitem *link = surfaces; link; link = link->next)
        if (((Surface *)link->data)->material == material)
            list_add_item_head(found, link->data);
}

void vorl_object_get_surfaces_with_material(VorlObject *object, int material, listitem **found)
{
    surfaces_get_by_material(object->surfacelist, material, found);
}

listitem *vorl_object_get_triangle_surfaces(VorlObject *object)
{
    return plugin_boundary<listitem *>(__builtin_return_address(0), nullptr, [&]() -> listitem * {
        listitem *triangles = nullptr;
        for (listitem *link = object->surfacelist; link; link = link->next) {
            Surface *surface = (Surface *)link->data;
            if (surface->type != SURFACE_POLYGON || surface->corner_count < 3)
                continue;
            if (surface->corner_count == 3)
                list_add_item_head(&triangles, surface_clone(surface));
            else
                list_prepend_list(&triangles, surface_get_triangulations(surface));
        }
        return triangles;
    });
}

int object_exists(VorlObject *object)
{
    return object_table_holds(object);
}

// ---------------------------------------------------------------------------
// Removing and deleting vertices and surfaces
// ---------------------------------------------------------------------------

int object_remove_vertex(VorlObject *object, Vertex *vertex)
{
    if (!list_remove_item(&object->vertexlist, vertex))
        return 0;
    object->numvert--;
    object->geometry_changed = 1;
    object_changed(object);
    return 1;
}

int object_remove_surface(VorlObject *object, Surface *surface)
{
    if (!list_remove_item(&object->surfacelist, surface))
        return 0;
    object->numsurface--;
    object->geometry_changed = 1;
    object_changed(object);
    return 1;
}

int vorl_object_remove_vertexlist(VorlObject *object, listitem *vertices)
{
    int removed = unlink_items(&object->vertexlist, vertices);
    object->numvert -= removed;
    if (removed) {
        object->geometry_changed = 1;
        object_changed(object);
    }
    return removed;
}

void object_remove_surfaces(VorlObject *object, listitem *surfaces)
{
    int removed = unlink_items(&object->surfacelist, surfaces);
    object->numsurface -= removed;
    if (removed) {
        object->geometry_changed = 1;
        object_changed(object);
    }
}

int object_delete_surface(VorlObject *object, Surface *surface)
{
    if (!surface)
        return 0;
    int unlinked = object_remove_surface(object, surface);
    // A surface that another live object still holds is not ours to free.
    VorlObject *owner = surface->owner;
    if (!unlinked && owner && owner != object && vorl_entity_exists(owner) &&
        list_index(owner->surfacelist, surface) >= 0) {
        printf("object_delete_surface: surface %lx belongs to object %lx - not freed\n",
               address_of(surface), address_of(owner));
        return 0;
    }
    surface_free(surface);
    return unlinked;
}

void vorl_object_delete_surfaces(VorlObject *object, listitem *surfaces)
{
    // The list may be the object's own surface list, which the deletions edit.
    listitem *copy = list_clone(surfaces);
    for (listitem *link = copy; link; link = link->next)
        object_delete_surface(object, (Surface *)link->data);
    list_free(&copy);
}

void object_delete_surface_points(VorlObject *object, Surface *surface)
{
    // The vertices of the other surfaces are gathered once, and the doomed
    // ones unlinked in one pass: a check and an unlink per corner would
    // each walk the whole object.
    std::unordered_set<Vertex *> used_elsewhere;
    for (listitem *link = object->surfacelist; link; link = link->next) {
        if (link->data == surface)
            continue;
        for (listitem *c = ((Surface *)link->data)->corners; c; c = c->next)
            used_elsewhere.insert(((svertex_t *)c->data)->vertex);
    }
    std::unordered_set<void *> doomed;
    for (listitem *link = surface->corners; link; link = link->next) {
        Vertex *vertex = ((svertex_t *)link->data)->vertex;
        if (vertex && !used_elsewhere.count(vertex))
            doomed.insert(vertex);
    }
    // The surface keeps corners at the freed vertices: the caller replaces
    // or frees them next. A vertex used by two corners is freed once, and
    // one the object does not hold is not freed.
    int removed = unlink_items_in(&object->vertexlist, doomed,
                                  [](void *vertex) { vertex_free((Vertex *)vertex); });
    object->numvert -= removed;
    if (removed) {
        object->geometry_changed = 1;
        object_changed(object);
    }
}

void object_delete_surface_and_points(VorlObject *object, Surface *surface)
{
    object_delete_surface_points(object, surface);
    object_remove_surface(object, surface);
    surface_free(surface);
}

int object_delete_vertex(VorlObject *object, Vertex *vertex)
{
    if (!object_remove_vertex(object, vertex)) {
        printf("object_delete_vertex vertex %lx not found in object %lx\n", address_of(vertex),
               address_of(object));
        return 1;
    }
    listitem *link = object->surfacelist;
    while (link) {
        Surface *surface = (Surface *)link->data;
        link = link->next; // the surface's link may be freed below
        surface_remove_vertex(surface, vertex);
        if (surface->corner_count == 0) {
            object_remove_surface(object, surface);
            surface_free(surface);
        }
    }
    vertex_free(vertex);
    if (object->numvert == 0 && object->numsurface == 0 && object->numchildren == 0 &&
        object != world) {
        debugf("removing empty object %lx \n", address_of(object));
        delete_object(object, true);
        return 0;
    }
    return 1;
}

// ---------------------------------------------------------------------------
// Surface properties over a tree
// ---------------------------------------------------------------------------

int object_set_col_index(VorlObject *object, int material)
{
    // One refusal for the tree rather than one per surface.
    if (!surface_material_index_valid(material))
        return 0;
    return set_surfaces_in_tree(object, surface_set_col, material);
}

int object_set_surface_shading(VorlObject *object, int smooth)
{
    return set_surfaces_in_tree(object, surface_set_shading, smooth);
}

int object_set_twosided_faces(VorlObject *object, int twosided)
{
    return set_surfaces_in_tree(object, surface_set_twosided, twosided);
}

int object_set_surface_type(VorlObject *object, int type)
{
    return set_surfaces_in_tree(object, surface_set_type, type);
}

void object_reverse_normals(VorlObject *object)
{
    walk_tree(object, [](VorlObject *o) {
        for (listitem *link = o->surfacelist; link; link = link->next)
            surface_reverse_normal((Surface *)link->data);
    });
}

int object_surface_change_vertex_order(VorlObject *object)
{
    int has_line = 0;
    for (listitem *link = object->surfacelist; link; link = link->next) {
        Surface *surface = (Surface *)link->data;
        surface_change_vertex_order(surface);
        if (surface->type == SURFACE_LINE)
            has_line = 1;
    }
    return has_line;
}

// ---------------------------------------------------------------------------
// Other setters
// ---------------------------------------------------------------------------

void vorl_object_set_name(VorlObject *object, const char *name)
{
    plugin_boundary(__builtin_return_address(0), [&] {
        replace_text(&object->name, name);
    });
}

void object_set_name(VorlObject *object, const char *name)
{
    replace_text(&object->name, name);
}

void vorl_object_set_data(VorlObject *object, const char *data)
{
    plugin_boundary(__builtin_return_address(0), [&] {
        replace_text(&object->data, data);
    });
}

void vorl_object_set_unwritten(VorlObject *object, int on)
{
    if (object)
        object->unwritten = on ? 1 : 0;
}

void object_set_url(VorlObject *object, const char *url)
{
    replace_text(&object->url, url);
}

void object_set_userdata(VorlObject *object, const char *data)
{
    say("object_set_userdata - old function - please use vorl_object_set_data instead");
    vorl_object_set_data(object, data);
}

void vorl_object_set_crease_angle(VorlObject *object, float degrees)
{
    walk_tree(object, [degrees](VorlObject *o) {
        for (VorlObject *target : object_and_cached_copies(o)) {
            target->crease = degrees;
            target->normals_dirty = 1;
        }
    });
}

void object_set_texture_repeat(VorlObject *object, float u, float v)
{
    set_texture_pair(object, u, v, true);
}

void object_set_texture_offset(VorlObject *object, float u, float v)
{
    set_texture_pair(object, u, v, false);
}

void object_set_visible(VorlObject *object, int visible)
{
    walk_tree(object, [visible](VorlObject *o) { o->visible = visible ? 1 : 0; });
    if (!visible) {
        objects_are_hidden = 1;
        // A drag in progress lets go of what is hidden under it.
        scene_records_changed();
    }
    ui_update_linked_var(&objects_are_hidden);
}

void object_set_locked(VorlObject *object, int locked)
{
    walk_tree(object, [locked](VorlObject *o) { o->locked = locked ? 1 : 0; });
    if (locked)
        objects_are_locked = 1;
    ui_update_linked_var(&objects_are_locked);
}

void reset_hide_lock()
{
    if (world)
        walk_tree(world, [](VorlObject *o) {
            o->visible = 1;
            o->locked = 0;
        });
    objects_are_hidden = 0;
    objects_are_locked = 0;
    ui_update_linked_var(&objects_are_hidden);
    ui_update_linked_var(&objects_are_locked);
}

// ---------------------------------------------------------------------------
// Lifetime
// ---------------------------------------------------------------------------

void object_delete(VorlObject *object)
{
    plugin_boundary(__builtin_return_address(0), [&] {
        delete_object(object, true);
    });
}

void object_delete_nocleanup(VorlObject *object)
{
    delete_object(object, false);
}

void object_free(VorlObject *object)
{
    if (!object) {
        say("object_free called will NULL object - please report");
        return;
    }
    delete_object(object, false);
}

void objectlist_free(listitem **objects)
{
    if (!objects)
        return;
    delete_objects(*objects, false);
    list_free(objects);
}

void objectlist_delete(listitem *objects)
{
    delete_objects(objects, true);
}

void object_copy_data(VorlObject *source, VorlObject *destination)
{
    replace_text(&destination->name, source->name);
    replace_text(&destination->data, source->data);
    replace_text(&destination->url, source->url);
    destination->selected = source->selected;
    destination->locked = source->locked;
    destination->visible = source->visible;
    destination->selection_order = source->selection_order;
    destination->has_texture = source->has_texture;
    destination->texture_index = source->texture_index;
    destination->texture_repeat_x = source->texture_repeat_x;
    destination->texture_repeat_y = source->texture_repeat_y;
    destination->texture_offset_x = source->texture_offset_x;
    destination->texture_offset_y = source->texture_offset_y;
    destination->loc = source->loc;
    memcpy(destination->rot, source->rot, sizeof destination->rot);
    destination->crease = source->crease;
    destination->subdivision_level = source->subdivision_level;
    destination->subdivisions_dirty = 1;
    destination->showname = source->showname;
    destination->folded = source->folded;
    // A copy stands in for its source wherever an edit rebuilds an object
    // (deleting a vertex rebuilds its whole tree), so its frame and
    // animation come along; keys are owned per object and copied one by one.
    destination->scale = source->scale;
    destination->import_rotation = source->import_rotation;
    destination->local_position = source->local_position;
    destination->local_rotation = source->local_rotation;
    destination->transform = source->transform;
    destination->rest_transform = source->rest_transform;
    if (destination != source) {
        list_free_all(&destination->position_key_list);
        destination->num_position_keys = 0;
        for (listitem *link = source->position_key_list; link; link = link->next) {
            animation_key *key = (animation_key *)link->data;
            destination->add_position_key(key->time, &key->value);
        }
        list_free_all(&destination->rotation_key_list);
        destination->num_rotation_keys = 0;
        for (listitem *link = source->rotation_key_list; link; link = link->next) {
            animation_key *key = (animation_key *)link->data;
            destination->add_rotation_key(key->time, &key->value);
        }
    }

    // A copied light must shine the same way, or duplicating a spot light
    // would give a default point light.
    auto *light_from = dynamic_cast<VorlLightObject *>(source);
    auto *light_to = dynamic_cast<VorlLightObject *>(destination);
    if (light_from && light_to) {
        light_to->light_type = light_from->light_type;
        light_to->ambient = light_from->ambient;
        light_to->diffuse = light_from->diffuse;
        light_to->specular = light_from->specular;
        light_to->direction = light_from->direction;
        light_to->exponent = light_from->exponent;
        light_to->cutoff = light_from->cutoff;
    }
}

namespace {

// A copy of the object without its children: its data, vertices and
// surfaces. Results: NULL when the object's class makes no object.
VorlObject *clone_one(VorlObject *source)
{
    debugf("object_clone Start %lx\n", address_of(source));
    if (!source->klass)
        return nullptr;
    // Freed with all it holds should memory run out before it is given.
    std::unique_ptr<VorlObject, void (*)(VorlObject *)> made(
        dynamic_cast<VorlObject *>(vorl_new_entity(source->klass->get_name())), object_free);
    VorlObject *copy = made.get();
    if (!copy)
        return nullptr;
    object_copy_data(source, copy);

    if (source->vertexlist) {
        // Each source vertex carries its clone in its index word while the
        // corners are remapped.
        for (listitem *link = source->vertexlist; link; link = link->next) {
            Vertex *vertex = (Vertex *)link->data;
            Vertex *clone = vertex_clone(vertex);
            vertex->index_ptr = clone;
            try {
                object_add_vertex_head(copy, clone);
            } catch (...) {
                vertex_free(clone);
                throw;
            }
        }
        for (listitem *link = source->surfacelist; link; link = link->next) {
            Surface *surface = (Surface *)link->data;
            SurfaceMade made_surface(new_surface());
            Surface *clone = made_surface.get();
            listitem *tail = nullptr;
            for (listitem *c = surface->corners; c; c = c->next) {
                svertex_t *corner = (svertex_t *)c->data;
                tail = surface_add_vertex_fast(clone, (Vertex *)corner->vertex->index_ptr,
                                               corner->u, corner->v, tail);
            }
            surface_copy_properties(surface, clone);
            object_add_surface_head(copy, clone);
            made_surface.release();
        }
    }
    return made.release();
}

// clone_one's copy with its lists turned back into the source's order.
VorlObject *clone_one_in_order(VorlObject *source)
{
    VorlObject *copy = clone_one(source);
    if (copy) {
        list_reverse(&copy->vertexlist);
        list_reverse(&copy->surfacelist);
    }
    return copy;
}

} // namespace

VorlObject *object_clone(VorlObject *source)
{
    return plugin_boundary<VorlObject *>(__builtin_return_address(0), nullptr, [&]() -> VorlObject * {
        VorlObject *copy = object_tree_copy(source, clone_one);
        debugf("clone done\n");
        return copy;
    });
}

VorlObject *object_clone_in_order(VorlObject *source)
{
    return object_tree_copy(source, clone_one_in_order);
}

void object_ungroup(VorlObject *object)
{
    // The last removal may delete the object itself, so its children list
    // is not read again once the moves have started.
    listitem *children = list_clone(object->childrenlist);
    for (listitem *link = children; link; link = link->next) {
        VorlObject *child = (VorlObject *)link->data;
        object_remove_child(object, child);
        object_add_child(world, child);
    }
    list_free(&children);
}
