// list_orders.cpp: the order of objects' vertex and surface lists, taken and given back.
#include "model/object.h"
#include "model/object_class.h"
#include "model/vertex.h"
#include "modelling/modify_geometry.h"

#include <unordered_set>

namespace {

// ListOrders keeps, for each object passed to take, a snapshot of the order of its vertex and
// surface lists, replaced whole by the next take. put_back rewrites the live lists into that
// order, take_out_newcomers removes and hands out every item the snapshot lacks, and
// bring_back_leavers returns snapshot items that have left. The helpers below copy a list into a
// vector, rewrite link data in place, and collect unrecorded items.
template <class Item> std::vector<Item *> items_in_order(listitem *list)
{
    std::vector<Item *> items;
    for (listitem *link = list; link; link = link->next)
        items.push_back(static_cast<Item *>(link->data));
    return items;
}

// Rewrites the links' items in place, so that whoever keeps a link of the
// list (a tail) keeps a valid one.
template <class Item> void put_in_order(listitem *list, const std::vector<Item *> &order)
{
    std::unordered_set<void *> present;
    for (listitem *link = list; link; link = link->next)
        present.insert(link->data);
    // A differing count of distinct items, or any recorded item missing, leaves the list as it is,
    // because the order can only be laid over the same items one for one; for example, 3 links
    // against 4 recorded items returns here.
    if (present.size() != order.size())
        return;
    for (Item *item : order)
        if (!present.count(item))
            return;
    size_t next = 0;
    for (listitem *link = list; link; link = link->next)
        link->data = order[next++];
}

// The items of the list that are not among the taken ones, in list order.
template <class Item>
void newcomers(listitem *list, const std::vector<Item *> &taken, std::vector<Item *> &out,
               listitem **found)
{
    std::unordered_set<const Item *> held(taken.begin(), taken.end());
    for (listitem *link = list; link; link = link->next) {
        auto *item = static_cast<Item *>(link->data);
        if (held.count(item))
            continue;
        out.push_back(item);
        // found gets each item at its head, so it holds them in the reverse of out's order.
        list_add_item_head(found, item);
    }
}

} // namespace

void ListOrders::take_out_newcomers(std::vector<Vertex *> &vertices,
                                    std::vector<Surface *> &surfaces) const
{
    for (const Lists &lists : lists_) {
        listitem *found = nullptr;
        newcomers(lists.object->surfacelist, lists.surfaces, surfaces, &found);
        object_remove_surfaces(lists.object, found);
        list_free(&found);
        newcomers(lists.object->vertexlist, lists.vertices, vertices, &found);
        vorl_object_remove_vertexlist(lists.object, found);
        list_free(&found);
    }
}

void ListOrders::bring_back_leavers() const
{
    for (const Lists &lists : lists_) {
        std::unordered_set<const void *> held;
        for (listitem *link = lists.object->surfacelist; link; link = link->next)
            held.insert(link->data);
        // Each missing surface goes to the head in turn, so two missing recorded surfaces end up
        // at the front in reverse of their recorded order.
        for (Surface *surface : lists.surfaces)
            if (!held.count(surface))
                object_add_surface_head(lists.object, surface);
        held.clear();
        for (listitem *link = lists.object->vertexlist; link; link = link->next)
            held.insert(link->data);
        for (Vertex *vertex : lists.vertices)
            if (!held.count(vertex))
                object_add_vertex_head(lists.object, vertex);
    }
}

void ListOrders::take(const std::vector<VorlObject *> &objects)
{
    std::vector<Lists> lists;
    for (VorlObject *object : objects)
        lists.push_back({object, items_in_order<Vertex>(object->vertexlist),
                         items_in_order<Surface>(object->surfacelist)});
    // The swap drops the previous record, and an empty objects vector leaves no record at all.
    lists_.swap(lists);
}

std::vector<VorlObject *> ListOrders::objects() const
{
    std::vector<VorlObject *> objects;
    for (const Lists &lists : lists_)
        objects.push_back(lists.object);
    return objects;
}

void ListOrders::put_back() const
{
    for (const Lists &lists : lists_) {
        put_in_order(lists.object->vertexlist, lists.vertices);
        put_in_order(lists.object->surfacelist, lists.surfaces);
    }
}
