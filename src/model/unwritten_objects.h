// unwritten_objects.h: the objects no file holds (vorl_object_set_unwritten:
// a plug-in's preview), set aside while a file is written.
#pragma once

#include "model/object_class.h"

#include <vector>

// Takes every object below root that is marked unwritten (with its
// descendants) out of its parent for as long as it lives, so that a writer
// walking the tree in any way never meets one; the destructor puts each
// back at its place among its parent's children. Kept in
// unwritten_objects.cpp.
class UnwrittenSetAside {
public:
    explicit UnwrittenSetAside(VorlObject *root);
    ~UnwrittenSetAside();
    UnwrittenSetAside(const UnwrittenSetAside &) = delete;
    UnwrittenSetAside &operator=(const UnwrittenSetAside &) = delete;

private:
    struct Place {
        VorlObject *object;
        VorlObject *parent;
        int position; // among the parent's children once those before were taken out
    };
    std::vector<Place> places_; // in the order they were taken out
};
