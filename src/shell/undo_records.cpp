// undo_records.cpp: the generic undo records (selection, whole world, vertex positions, additions to the world, object centres).
#include "model/alloc.h"
#include "model/bounds.h"
#include "model/count_bounds.h"
#include "model/hierarchy.h"
#include "model/list.h"
#include "model/normals.h"
#include "model/notify.h"
#include "model/object.h"
#include "model/object_class.h"
#include "model/object_table.h"
#include "model/plugin_boundary.h"
#include "model/prefs_values.h"
#include "model/selection_marks.h"
#include "model/vertex.h"
#include "model/world.h"
#include "shell/selection.h"
#include "shell/undo.h"

#include <typeinfo>

#include <cstdio>
#include <cstring>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace {

// ---------------------------------------------------------------------------
// UndoableAll: a copy of the whole scene
// ---------------------------------------------------------------------------

// Makes the snapshot name the copy's items, and its current object, in
// place of the source's: the copy has the source's tree, and each object's
// vertices and surfaces in the source's order.
void snapshot_to_copy(VorlSelection *snapshot, VorlObject *source, VorlObject *copy)
{
    std::unordered_map<void *, listitem *> wanted;
    for (listitem *link = snapshot->items; link; link = link->next)
        wanted.emplace(link->data, link);
    auto take = [&](void *from, void *to) {
        auto found = wanted.find(from);
        if (found != wanted.end())
            found->second->data = to;
    };
    const std::vector<VorlObject *> sources = object_tree_preorder(source);
    const std::vector<VorlObject *> copies = object_tree_preorder(copy);
    for (size_t i = 0; i < sources.size() && i < copies.size(); i++) {
        take(sources[i], copies[i]);
        if (snapshot->current == sources[i])
            snapshot->current = copies[i];
        listitem *VorlObject::*items = snapshot->mode == kSelectSurface  ? &VorlObject::surfacelist
                                       : snapshot->mode == kSelectVertex ? &VorlObject::vertexlist
                                                                         : nullptr;
        if (!items)
            continue;
        for (listitem *from = sources[i]->*items, *to = copies[i]->*items; from && to;
             from = from->next, to = to->next)
            take(from->data, to->data);
    }
}

class UndoableAll : public Undoable {
public:
    UndoableAll()
    {
        further_undos = 0;
        // The copy is of the world's own class, so it can stand in for it,
        // and keeps every list's order, so that undo gives the scene back
        // as it was.
        {
            UncountedMade undo_copy;
            saved_world = world ? object_clone_in_order(world) : nullptr;
        }
        // Without a copy the step could not be taken back, and pushing it
        // would still end every older one.
        if (!saved_world) {
            abort();
            return;
        }
        // No destructor runs for a constructor that throws.
        try {
            selection_before = vorl_selection_get_snapshot();
            snapshot_to_copy(selection_before, world, saved_world);
        } catch (...) {
            vorl_selection_free(selection_before);
            object_free(saved_world);
            throw;
        }
    }
    ~UndoableAll() override
    {
        vorl_selection_free(selection_before);
        vorl_selection_free(selection);
        if (saved_world)
            object_free(saved_world);
        if (taken_world)
            object_free(taken_world);
    }
    void execute() override {}
    // The caller changes the world after the push: nothing to take back.
    bool undo_partial() override { return true; }
    void undo() override
    {
        if (!saved_world)
            return;
        vorl_selection_free(selection);
        selection = vorl_selection_get_snapshot();
        taken_world = world;
        world = saved_world;
        saved_world = nullptr;
        object_calc_normals(world);
        scan_lights();
        // The restore clears the flags the copy came with first.
        vorl_selection_restore_from_snapshot(selection_before);
        redraw_all();
    }
    void redo() override
    {
        if (!taken_world)
            return;
        saved_world = world;
        world = taken_world;
        taken_world = nullptr;
        vorl_selection_restore_from_snapshot(selection);
        scan_lights();
        redraw_all();
    }

private:
    VorlObject *saved_world = nullptr;
    VorlObject *taken_world = nullptr;
    VorlSelection *selection = nullptr;
    VorlSelection *selection_before = nullptr; // naming the copy's items
};

// ---------------------------------------------------------------------------
// UndoableVertexPositions
// ---------------------------------------------------------------------------

struct VertexPosition {
    Vertex *vertex;
    point3_t position;
};

// Prepends a record of each listed vertex's position (so the records come
// out in reverse list order). Results: false when memory ran out.
bool record_positions(listitem *vertices, listitem **out)
{
    for (listitem *link = vertices; link; link = link->next) {
        auto *record = static_cast<VertexPosition *>(myalloc_record(sizeof(VertexPosition)));
        if (!record)
            return false;
        record->vertex = static_cast<Vertex *>(link->data);
        record->position = record->vertex->position;
        try {
            list_add_item_head(out, record);
        } catch (...) {
            myfree(record);
            throw;
        }
    }
    return true;
}

class UndoableVertexPositions : public Undoable {
public:
    explicit UndoableVertexPositions(listitem *vertices)
    {
        // No destructor runs for a constructor that throws.
        try {
            if (!record_positions(vertices, &old_positions))
                abort();
        } catch (...) {
            list_free_all(&old_positions);
            throw;
        }
    }
    // For a move already made: takes the positions kept before it.
    struct Kept {};
    UndoableVertexPositions(Kept, listitem *kept) : old_positions(kept) {}
    ~UndoableVertexPositions() override
    {
        list_free_all(&old_positions);
        list_free_all(&new_positions);
    }
    void execute() override {}
    bool undo_partial() override { return true; }
    void undo() override
    {
        // The positions after the change, taken once: by now the caller has
        // made it.
        if (!new_positions) {
            for (listitem *link = old_positions; link; link = link->next) {
                listitem single = {static_cast<VertexPosition *>(link->data)->vertex, nullptr};
                record_positions(&single, &new_positions);
            }
        }
        apply(old_positions);
    }
    void redo() override { apply(new_positions); }

    // Puts the recorded positions back and refreshes the objects they
    // belong to: the objects moved, whatever is selected now.
    static void apply(listitem *records)
    {
        std::unordered_set<VorlObject *> owners;
        listitem *owner_list = nullptr;
        for (listitem *link = records; link; link = link->next) {
            auto *record = static_cast<VertexPosition *>(link->data);
            vertex_set_point(record->vertex, &record->position);
            if (record->vertex->owner && owners.insert(record->vertex->owner).second)
                list_add_item(&owner_list, record->vertex->owner);
        }
        find_bounding_box();
        if (prefs.recalc_normals)
            objectlist_calc_normals(owner_list);
        list_free(&owner_list);
        redraw_all();
    }

private:
    listitem *old_positions = nullptr;
    listitem *new_positions = nullptr;
};

// ---------------------------------------------------------------------------
// Additions to the world
// ---------------------------------------------------------------------------

// The addition being pushed for a caller that keeps its objects should the
// push fail (a plug-in, told so by an answer of 0, frees them itself): a
// record destroyed by that failure leaves them be.
const Undoable *push_leaving_objects_to_caller = nullptr;

class UndoableAddObjectWorld : public UndoableSelection {
public:
    // selects: the object becomes the selection (else the selection stays).
    UndoableAddObjectWorld(VorlObject *added, bool selects) : object(added), selects(selects) {}
    ~UndoableAddObjectWorld() override
    {
        // Undone: the object is out of the scene and ours.
        if (out_of_world && this != push_leaving_objects_to_caller)
            object_free(object);
    }
    void execute() override
    {
        // Again at redo: the selection before is taken afresh.
        vorl_selection_free(before);
        before = vorl_selection_get_snapshot();
        object_add_child(world, object);
        if (selects) {
            clear_selection();
            vorl_select_object(object);
        }
        scan_lights();
        out_of_world = 0;
    }
    void undo() override
    {
        object_remove_child(object->parent, object);
        out_of_world = 1;
        scan_lights();
        UndoableSelection::undo();
        redraw_all();
    }
    // The object is the record's again, wherever execute stopped.
    bool undo_partial() override
    {
        if (object->parent)
            object_remove_child(object->parent, object);
        out_of_world = 1;
        scan_lights();
        if (before)
            vorl_selection_restore_from_snapshot(before);
        return true;
    }
    void redo() override
    {
        execute();
        redraw_all();
    }

private:
    VorlObject *object;
    bool selects;
    int out_of_world = 0;
};

class UndoableAddObjectlistWorld : public Undoable {
public:
    // objects must be a list this record may keep.
    explicit UndoableAddObjectlistWorld(listitem *objects)
        : selection(vorl_selection_get_snapshot()), objects(objects)
    {
    }
    ~UndoableAddObjectlistWorld() override
    {
        if (out_of_world && this != push_leaving_objects_to_caller)
            objectlist_free(&objects);
        else
            list_free(&objects);
        vorl_selection_free(selection);
    }
    void execute() override
    {
        // Prepended one by one from the reversed list, they stand at the
        // front in the caller's order.
        object_add_children_head(world, objects);
        clear_selection();
        vorl_selection_select_objectlist(objects);
        scan_lights();
        out_of_world = 0;
    }
    void undo() override
    {
        objectlist_remove_from_parent(objects);
        out_of_world = 1;
        vorl_selection_restore_from_snapshot(selection);
        scan_lights();
        redraw_all();
    }
    // Those added so far leave again; all are the record's.
    bool undo_partial() override
    {
        for (listitem *link = objects; link; link = link->next)
            if (object_at(link)->parent)
                object_remove_child_nocleanup(object_at(link)->parent, object_at(link));
        out_of_world = 1;
        if (selection)
            vorl_selection_restore_from_snapshot(selection);
        scan_lights();
        return true;
    }
    void redo() override
    {
        execute();
        redraw_all();
    }

private:
    VorlSelection *selection;
    listitem *objects;
    int out_of_world = 0;
};

// ---------------------------------------------------------------------------
// UndoableChangeObjectCentre
// ---------------------------------------------------------------------------

// Appends a myalloc copy of each object's centre. Results: false when
// memory ran out.
bool copy_centres(listitem *objects, listitem **out)
{
    listitem *tail = nullptr;
    for (listitem *link = objects; link; link = link->next) {
        auto *centre = static_cast<point3_t *>(myalloc(sizeof(point3_t)));
        if (!centre)
            return false;
        *centre = *vorl_object_get_centre(object_at(link));
        tail = list_add_item_fast(out, tail, centre);
    }
    return true;
}

void set_centres(listitem *objects, listitem *centres)
{
    for (listitem *o = objects, *c = centres; o && c; o = o->next, c = c->next)
        vorl_object_set_centre(object_at(o), static_cast<point3_t *>(c->data));
}

class UndoableChangeObjectCentre : public Undoable {
public:
    explicit UndoableChangeObjectCentre(listitem *list) : objects(list_clone(list)) {}
    ~UndoableChangeObjectCentre() override
    {
        list_free_all(&old_centres);
        list_free_all(&new_centres);
        list_free(&objects);
    }
    void execute() override
    {
        list_free_all(&old_centres);
        if (!copy_centres(objects, &old_centres))
            abort();
    }
    bool undo_partial() override { return true; }
    void undo() override
    {
        list_free_all(&new_centres);
        copy_centres(objects, &new_centres);
        set_centres(objects, old_centres);
        // The box of an object without vertices is its centre.
        find_bounding_box();
        redraw_and_show_status();
    }
    void redo() override
    {
        set_centres(objects, new_centres);
        find_bounding_box();
        redraw_and_show_status();
    }

private:
    listitem *objects;
    listitem *old_centres = nullptr;
    listitem *new_centres = nullptr;
};

// The selected objects with everything below them, each once: recomputing
// a centre recomputes those of the whole tree below it, so all of them are
// recorded.
listitem *selected_trees()
{
    ListLinks selected(vorl_selection_get_objects());
    ListLinks trees(nullptr);
    listitem *tail = nullptr;
    std::unordered_set<VorlObject *> taken;
    for (listitem *link = selected.head; link; link = link->next)
        object_tree_walk(object_at(link), [&](VorlObject *object) {
            if (!taken.insert(object).second)
                return false;
            tail = list_add_item_fast(&trees.head, tail, object);
            return true;
        });
    listitem *list = trees.head;
    trees.head = nullptr;
    return list;
}

bool same_point(const point3_t &a, const point3_t &b)
{
    return a.x == b.x && a.y == b.y && a.z == b.z;
}

void recompute_selected_centres(const char *undo_name, void (*recompute)(VorlObject *))
{
    ListLinks trees(selected_trees());
    if (!trees.head) {
        display_message("%s: no objects selected", undo_name);
        return;
    }
    std::vector<point3_t> before;
    for (listitem *link = trees.head; link; link = link->next)
        before.push_back(object_at(link)->loc);
    ListLinks selected(vorl_selection_get_objects());
    // recompute covers the whole tree below the object: a selected object
    // below another is done with it, not once more on its own.
    NearestAncestor selected_above([](const VorlObject *up) { return up->selected != 0; });
    auto recompute_all = [&] {
        for (listitem *link = selected.head; link; link = link->next)
            if (!selected_above.of(object_at(link)->parent))
                recompute(object_at(link));
    };
    // Tried first, so that centres already where they would go make no
    // step; then put back, for the step to record them.
    recompute_all();
    int moved = 0;
    size_t i = 0;
    for (listitem *link = trees.head; link; link = link->next, i++) {
        moved += !same_point(before[i], object_at(link)->loc);
        object_at(link)->loc = before[i];
    }
    if (!moved) {
        display_message("%s: the centres are where they were", undo_name);
        return;
    }
    if (!add_undoable_object_centres(undo_name, trees.head))
        return;
    recompute_all();
    // The read-outs of the selection's box follow the centres moved.
    find_bounding_box();
    display_message("%s: centres moved: %d", undo_name, moved);
}

void warn_not_added(const char *function, const char *why)
{
    printf("%s: %s - not added\n", function, why);
}

} // namespace

// ---------------------------------------------------------------------------
// UndoableSelection
// ---------------------------------------------------------------------------

UndoableSelection::~UndoableSelection()
{
    vorl_selection_free(before);
    vorl_selection_free(after);
}

void UndoableSelection::execute()
{
    // A maker may have taken the snapshot already, before it changed the
    // selection.
    if (!before)
        before = vorl_selection_get_snapshot();
}

bool UndoableSelection::undo_partial()
{
    // Only the snapshot is taken here; what derives from this record and
    // changes the scene in its execute says for itself.
    return typeid(*this) == typeid(UndoableSelection);
}

void UndoableSelection::undo()
{
    vorl_selection_free(after);
    after = vorl_selection_get_snapshot();
    vorl_selection_restore_from_snapshot(before);
    redraw_and_show_status();
    selection_changed("undo");
}

void UndoableSelection::redo()
{
    vorl_selection_restore_from_snapshot(after);
    vorl_selection_free(after);
    after = nullptr;
    redraw_and_show_status();
    selection_changed("redo");
}

// ---------------------------------------------------------------------------
// Makers
// ---------------------------------------------------------------------------

int add_undoable_change_selection(const char *name)
{
    return add_undoable(name, new UndoableSelection);
}

namespace {

// Puts the selection back to before and frees it, after a change of the
// selection that memory ran out in. Throws nothing.
void put_back_selection(VorlSelection *before)
{
    if (!before)
        return;
    OutOfMemoryThrows answers_null(false);
    try {
        vorl_selection_restore_from_snapshot(before);
    } catch (...) {
        // Still short of memory: the selection stays as it came out.
    }
    vorl_selection_free(before);
}

} // namespace

int add_undoable_selection_since(const char *name, VorlSelection *before)
{
    UndoableSelection *record = nullptr;
    try {
        // The same items picked in another order (a band over what was
        // selected, select all of a whole selection) are no new selection:
        // the order they were picked in stays.
        if (selection_differs_from(before) && selection_holds_same_items(before))
            currentselection->restore_from_snapshot(before);
        if (!selection_differs_from(before)) {
            // A clear and a reselection of the same items forgot the current
            // object; with no step to undo, it must stay what it was.
            if (before && (!before->current || object_table_holds(before->current)))
                set_current_object(before->current);
            vorl_selection_free(before);
            return 0;
        }
        record = new UndoableSelection;
    } catch (...) {
        put_back_selection(before);
        throw;
    }
    record->before = before;
    record->keep_current_before(before ? before->current : nullptr);
    // The push takes the record back (and destroys it) when it throws.
    return add_undoable(name, record);
}

SelectionBefore::SelectionBefore() : before_(vorl_selection_get_snapshot()) {}

SelectionBefore::~SelectionBefore()
{
    put_back_selection(before_);
}

int SelectionBefore::push(const char *name)
{
    VorlSelection *before = before_;
    before_ = nullptr;
    return add_undoable_selection_since(name, before);
}

void SelectionBefore::drop()
{
    vorl_selection_free(before_);
    before_ = nullptr;
}

int add_undoable_all(const char *name)
{
    return add_undoable(name, new UndoableAll);
}

int add_undoable_vertex_positions(const char *name, listitem *vertices)
{
    return add_undoable(name, new UndoableVertexPositions(vertices));
}

listitem *keep_vertex_positions(listitem *vertices)
{
    listitem *kept = nullptr;
    bool whole = false;
    try {
        whole = record_positions(vertices, &kept);
    } catch (...) {
        list_free_all(&kept);
        throw;
    }
    if (!whole)
        list_free_all(&kept);
    return kept;
}

int add_undoable_vertex_positions_since(const char *name, listitem *kept)
{
    bool moved = false;
    for (listitem *link = kept; link && !moved; link = link->next) {
        const auto *record = static_cast<VertexPosition *>(link->data);
        moved = memcmp(&record->position, &record->vertex->position, sizeof(point3_t)) != 0;
    }
    if (!moved) {
        list_free_all(&kept);
        return 0;
    }
    UndoableVertexPositions *record = nullptr;
    try {
        record = new UndoableVertexPositions(UndoableVertexPositions::Kept{}, kept);
    } catch (...) {
        OutOfMemoryThrows answers_null(false);
        UndoableVertexPositions::apply(kept);
        list_free_all(&kept);
        throw;
    }
    // A push that cannot keep the record undoes it first.
    return add_undoable(name, record);
}

namespace {

// add_undoable, the objects of record left to the caller should it fail
// and caller_keeps.
int push_for(bool caller_keeps, const char *name, Undoable *record)
{
    struct Leaving {
        explicit Leaving(const Undoable *record)
        {
            push_leaving_objects_to_caller = record;
        }
        ~Leaving() { push_leaving_objects_to_caller = nullptr; }
    } leaving(caller_keeps ? record : nullptr);
    return add_undoable(name, record);
}

int push_world_add_object(const char *who, const char *name, VorlObject *object, bool selects,
                          bool caller_keeps = false)
{
    if (!object) {
        warn_not_added(who, "NULL object");
        return 0;
    }
    // An object already placed would be linked twice, or under itself.
    if (object->parent || object == world) {
        warn_not_added(who, "object is already in the scene");
        return 0;
    }
    return push_for(caller_keeps, name, new UndoableAddObjectWorld(object, selects));
}

} // namespace

int add_undoable_world_add_object(const char *name, VorlObject *object)
{
    const void *caller = __builtin_return_address(0);
    return plugin_boundary<int>(caller, 0, [&]() -> int {
        return push_world_add_object("add_undoable_world_add_object", name, object, true,
                                     called_from_plugin(caller));
    });
}

int add_undoable_world_add_object_unselected(const char *name, VorlObject *object)
{
    return push_world_add_object("add_undoable_world_add_object_unselected", name, object, false);
}

int add_undoable_world_add_objectlist(const char *name, listitem *objects)
{
    const void *caller = __builtin_return_address(0);
    return plugin_boundary<int>(caller, 0, [&]() -> int {
        ListLinks kept(nullptr);
        std::unordered_set<VorlObject *> seen;
        for (listitem *link = objects; link; link = link->next) {
            VorlObject *object = object_at(link);
            if (!object)
                warn_not_added("add_undoable_world_add_objectlist", "NULL object");
            else if (object->parent || object == world)
                warn_not_added("add_undoable_world_add_objectlist", "object is already in the scene");
            else if (!seen.insert(object).second)
                warn_not_added("add_undoable_world_add_objectlist", "object listed twice");
            else
                list_add_item_head(&kept.head, object); // the reversed copy
        }
        if (!kept.head)
            return 0;
        auto *record = new UndoableAddObjectlistWorld(kept.head);
        kept.head = nullptr;
        return push_for(called_from_plugin(caller), name, record);
    });
}

int add_undoable_object_centres(const char *name, listitem *objects)
{
    return add_undoable(name, new UndoableChangeObjectCentre(objects));
}

void selected_recentre()
{
    recompute_selected_centres("object recenter", object_calculate_centre_recurse);
}

void selected_mincentre()
{
    recompute_selected_centres("object min-center", object_calculate_mincentre);
}
