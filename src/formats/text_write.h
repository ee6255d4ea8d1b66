// text_write.h: what the scene text writers share: a walk of the object
// tree without recursion, an object's surfaces grouped by material, and
// quoted strings.
#pragma once

#include "model/object_class.h"

#include <string>
#include <utility>
#include <vector>

namespace text_write {

// Calls open(object) on root and each descendant, depth first in order,
// and close(object) after the object's descendants, without recursion.
// With children false only root is visited.
template <typename Open, typename Close>
void walk_nested(VorlObject *root, bool children, Open &&open, Close &&close)
{
    std::vector<std::pair<VorlObject *, listitem *>> open_objects;
    open(root);
    if (!children) {
        close(root);
        return;
    }
    open_objects.push_back({root, root->childrenlist});
    while (!open_objects.empty()) {
        listitem *&next = open_objects.back().second;
        while (next && !next->data)
            next = next->next;
        if (!next) {
            close(open_objects.back().first);
            open_objects.pop_back();
            continue;
        }
        VorlObject *child = (VorlObject *)next->data;
        next = next->next;
        open(child);
        open_objects.push_back({child, child->childrenlist});
    }
}

// An object's surfaces grouped by palette material, the materials in the
// order of their first use. One table, reused from object to object, maps a
// material to its group, so grouping costs one step per surface.
class MaterialGroups
{
  public:
    // Groups the object's surfaces (NULL links skipped), each group in
    // surface order; the groups of the previous object are dropped.
    void collect(VorlObject *object);
    // The palette indices in order of first use.
    const std::vector<int> &materials() const { return materials_; }
    // The surfaces of the material at that position of materials().
    const std::vector<Surface *> &surfaces(size_t position) const { return groups_[position]; }

  private:
    std::vector<int> materials_;
    std::vector<std::vector<Surface *>> groups_;
    std::vector<int> position_; // by palette index: position in materials_, or -1
};

// The text to write between double quotes: '"' and '\' after a backslash,
// line feeds and carriage returns as \n and \r.
std::string quoted(const char *text);
// The text on a line of its own: carriage returns and line feeds as blanks.
std::string one_line(const char *text);

} // namespace text_write
