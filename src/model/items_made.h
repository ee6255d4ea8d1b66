// items_made.h: items made for an owner, freed unless handed to it
#pragma once

#include "model/list.h"

// Items made for an owner, listed in order until they are handed to it: an
// item not handed when this goes is freed with free_item, so that items
// held while memory runs out are not lost. The list keeps its links until
// this goes.
template <class Item, void (*free_item)(Item *)> class ItemsMade {
public:
    ItemsMade() = default;
    ItemsMade(const ItemsMade &) = delete;
    ItemsMade &operator=(const ItemsMade &) = delete;
    ~ItemsMade()
    {
        for (listitem *link = unhanded_; link; link = link->next)
            free_item(static_cast<Item *>(link->data));
        list_free(&list_);
    }
    // Lists item, or frees it when its link finds no memory.
    void add(Item *item)
    {
        listitem *link = nullptr;
        try {
            link = list_add_item_fast(&list_, tail_, item);
        } catch (...) {
            free_item(item);
            throw;
        }
        if (!link) {
            free_item(item);
            return;
        }
        tail_ = link;
        if (!unhanded_)
            unhanded_ = link;
    }
    // Hands every item not handed yet to hand, in list order; an item
    // counts as handed once hand returns.
    template <class Hand> void hand_each(Hand &&hand)
    {
        for (; unhanded_; unhanded_ = unhanded_->next)
            hand(static_cast<Item *>(unhanded_->data));
    }
    listitem *list() const { return list_; }

private:
    listitem *list_ = nullptr;
    listitem *tail_ = nullptr;
    listitem *unhanded_ = nullptr;
};
