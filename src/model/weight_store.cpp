// weight_store.cpp: storage for the weight lists of many vertices, lent to them.
#include "model/weight_store.h"

#include "model/fresh_pages.h"
#include "model/object_class.h"

#include <algorithm>
#include <cstring>

namespace
{

// The first block holds the lists of a few dozen vertices; each next one
// doubles what the store holds, up to sixteen megabytes a block (the lists
// of a level-2 copy of a million quads take about twenty of those).
constexpr size_t kFirstBlockItems = 256;
constexpr size_t kBlockItems = size_t(1) << 20;

} // namespace

void WeightStore::lend(VorlArray<vertex_weight_t> &weights, const vertex_weight_t *items, int count)
{
    if (count <= 0) {
        // Nothing to lend: a capacity of 0 would read as storage owned.
        weights = VorlArray<vertex_weight_t>();
        return;
    }
    const size_t wanted = size_t(count);
    if (room_ < wanted) {
        const size_t grown = std::min(std::max(held_, kFirstBlockItems), kBlockItems);
        const size_t size = std::max(wanted, grown);
        blocks_.emplace_back(new vertex_weight_t[size]);
        next_ = blocks_.back().get();
        room_ = size;
        held_ += size;
        populate_pages(next_, size * sizeof(vertex_weight_t));
    }
    memcpy(next_, items, wanted * sizeof(vertex_weight_t));
    weights.items = next_;
    weights.count = count;
    weights.capacity = -count;
    next_ += wanted;
    room_ -= wanted;
}

WeightStore *weight_store_of(VorlObject *object)
{
    if (!object->weight_store)
        object->weight_store = new WeightStore;
    return object->weight_store;
}

void forget_weight_store(VorlObject *object)
{
    delete object->weight_store;
    object->weight_store = nullptr;
}
