// What the scene text writers share: surfaces grouped by material, quoted
// strings.
#include "formats/text_write.h"
#include "model/object_class.h"

#include <algorithm>

namespace text_write {

void MaterialGroups::collect(VorlObject *object)
{
    // Only the entries the previous object set are reset, so the cost follows the materials used,
    // not the palette's size.
    for (int material : materials_)
        position_[material] = -1;
    materials_.clear();
    // The groups are emptied but kept, so their storage serves the next object.
    for (std::vector<Surface *> &group : groups_)
        group.clear();
    size_t used = 0;
    for (listitem *link = object->surfacelist; link; link = link->next) {
        Surface *surface = (Surface *)link->data;
        if (!surface)
            continue;
        const int material = surface->material;
        // The table grows to the largest material seen, new entries marked unused.
        if ((size_t)material >= position_.size())
            position_.resize((size_t)material + 1, -1);
        if (position_[material] < 0) {
            position_[material] = (int)used++;
            materials_.push_back(material);
            if (groups_.size() < used)
                groups_.emplace_back();
        }
        groups_[(size_t)position_[material]].push_back(surface);
    }
    // Groups left over from an object with more materials are dropped.
    groups_.resize(used);
}

std::string quoted(const char *text)
{
    std::string out;
    // NULL reads as the empty string.
    for (const char *c = text ? text : ""; *c; c++) {
        if (*c == '\n')
            out += "\\n";
        else if (*c == '\r')
            out += "\\r";
        else {
            if (*c == '"' || *c == '\\')
                out += '\\';
            out += *c;
        }
    }
    return out;
}

std::string one_line(const char *text)
{
    std::string out = text ? text : "";
    std::replace(out.begin(), out.end(), '\n', ' ');
    std::replace(out.begin(), out.end(), '\r', ' ');
    return out;
}

} // namespace text_write
