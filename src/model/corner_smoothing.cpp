// corner_smoothing.cpp: the normals of the corners around a fan's centre.
#include "model/corner_smoothing.h"

#include <cstring>
#include <string>

namespace
{

bool same_bits(const point3_t &a, const point3_t &b)
{
    return memcmp(&a, &b, sizeof a) == 0;
}

} // namespace

Fan fan_of(const SurfacesAround &around)
{
    Fan fan;
    std::unordered_map<std::string, size_t> group_of;
    for (int i = 0; i < around.count; i++) {
        const Surface *surface = around.items[i];
        fan.own_entries[surface]++;
        std::string bits(reinterpret_cast<const char *>(&surface->normal), sizeof(point3_t));
        auto found = group_of.emplace(bits, fan.groups.size());
        if (found.second)
            fan.groups.push_back({surface->normal, 0});
        fan.groups[found.first->second].entries++;
    }
    return fan;
}

point3_t fan_corner_normal(const Surface *surface, const Fan &fan, float cos_crease)
{
    point3_t normal = surface->normal;
    const int own = fan.own_entries.at(surface);
    for (const Fan::Group &group : fan.groups) {
        if (!(dot(surface->normal, group.normal) > cos_crease))
            continue;
        const int others = group.entries - (same_bits(group.normal, surface->normal) ? own : 0);
        normal.x += float(others) * group.normal.x;
        normal.y += float(others) * group.normal.y;
        normal.z += float(others) * group.normal.z;
    }
    normalize_point(&normal);
    return normal;
}
