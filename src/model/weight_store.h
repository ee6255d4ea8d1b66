// weight_store.h: storage for the weight lists of many vertices, lent to them
#pragma once

#include "model/vertex.h"

#include <memory>
#include <vector>

// A refined copy's vertices have a weight list each, two million lists at
// level 2 of a million-quad cage: taken one allocation each, they cost the
// allocator more than the refinement itself. The store hands them out of
// blocks and lends them to the vertices (a negative capacity,
// vorl_array.h): freeing a vertex leaves its list here, and the store goes
// with the object that keeps it. The blocks start small and double up to a
// large size (each large one faulted in by one call), so that a store
// holds at most about twice what it lent: every small object has a store
// per level, and thousands of them come from exploding a subdivided one.
class WeightStore
{
  public:
    // weights (empty, owning nothing) gets a lent copy of the count items;
    // none leaves it empty.
    void lend(VorlArray<vertex_weight_t> &weights, const vertex_weight_t *items, int count);
    // The items of every block taken, lent or not.
    size_t held_items() const { return held_; }

  private:
    std::vector<std::unique_ptr<vertex_weight_t[]>> blocks_;
    vertex_weight_t *next_ = nullptr;
    size_t room_ = 0;
    size_t held_ = 0;
};

// The object's store, made on first use.
WeightStore *weight_store_of(VorlObject *object);
// Frees the object's store: for an object none of whose vertices holds a
// lent list any longer.
void forget_weight_store(VorlObject *object);
