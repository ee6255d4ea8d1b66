// list_orders.cpp: the order of objects' vertex and surface lists, taken and given back.
#include "model/object_class.h"
#include "model/vertex.h"
#include "modelling/modify_geometry.h"

#include <unordered_set>

namespace {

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
    if (present.size() != order.size())
        return;
    for (Item *item : order)
        if (!present.count(item))
            return;
    size_t next = 0;
    for (listitem *link = list; link; link = link->next)
        link->data = order[next++];
}

} // namespace

void ListOrders::take(const std::vector<VorlObject *> &objects)
{
    std::vector<Lists> lists;
    for (VorlObject *object : objects)
        lists.push_back({object, items_in_order<Vertex>(object->vertexlist),
                         items_in_order<Surface>(object->surfacelist)});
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
