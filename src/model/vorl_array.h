// vorl_array.h: VorlArray, the growable array
#pragma once

// Items, count and capacity, in that order. Appending to a full array
// replaces its storage by one of twice the capacity; an array without
// storage gets room for 2. A negative capacity marks storage lent by
// another owner (model/weight_store.h): it is never freed here, and the
// first append copies the items out into storage of the array's own.
template <class T>
struct VorlArray {
    T *items = nullptr;
    int count = 0;
    int capacity = 0;

    // Storage for exactly new_capacity items (at least count); the creator
    // calls it to give the first capacity.
    void reserve_exact(int new_capacity)
    {
        T *grown = new T[new_capacity];
        for (int i = 0; i < count; i++)
            grown[i] = items[i];
        if (capacity >= 0)
            delete[] items;
        items = grown;
        capacity = new_capacity;
    }
    void append(const T &item)
    {
        if (count >= capacity)
            reserve_exact(count > 0 ? count * 2 : 2);
        items[count++] = item;
    }
    // Frees the storage; count and capacity become 0.
    void release()
    {
        if (capacity >= 0)
            delete[] items;
        items = nullptr;
        count = 0;
        capacity = 0;
    }
};
