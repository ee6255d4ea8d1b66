// subdivision_level.cpp: an object's subdivision level and its cache of subdivided copies.
#include "model/subdivision_level.h"

#include "model/alloc.h"
#include "model/hierarchy.h"
#include "model/object_class.h"
#include "model/prefs_values.h"

#include <algorithm>
#include <climits>
#include <cstdio>

namespace {

// All hook pointers start null, and every forwarding function checks its pointer, so calls made
// before install_subdivision_hooks give NULL or do nothing.
SubdivisionHooks subdivision = {};
// Only ever increases; callers compare two readings to see whether a copy was refused in between.
unsigned long copies_refused = 0;

// The cache has room for five levels, whatever the preference says.
constexpr int kMaxCachedLevels = 5;

// The smaller of the preference and the cache's size: a preference of 8 gives 5, a preference of 3
// gives 3.
int highest_allowed_level()
{
    return prefs.subdiv_max_level < kMaxCachedLevels ? prefs.subdiv_max_level : kMaxCachedLevels;
}

// surfaces x 4^level, saturated to an int for the messages.
int projected_surface_count(int surface_count, int level)
{
    // Multiplying in long long keeps the product from overflowing before the clamp: 3,000,000
    // surfaces at level 5 gives 3,072,000,000, which is reported as INT_MAX.
    long long projected = surface_count;
    for (int i = 0; i < level; i++)
        projected *= 4;
    return projected > INT_MAX ? INT_MAX : static_cast<int>(projected);
}

} // namespace

bool subdivision_level_past_cache(int level)
{
    // With a preference of 7, levels 6 and 7 are true; level 5 is false because the cache holds
    // it.
    return level > kMaxCachedLevels && level <= prefs.subdiv_max_level;
}

int subdivision_level_from_file(VorlObject *object, long long level)
{
    // A light keeps its level and its copies.
    if (object->klass && object->klass->is_class("light"))
        return object->subdivision_level;
    // The file's level is clamped to 0 through 5 without consulting subdiv_max_level: 9 becomes 5
    // and -2 becomes 0.
    int kept = (int)std::max(0LL, std::min<long long>(level, kMaxCachedLevels));
    // Steps down until the projection fits: 2000 surfaces with a limit of 1,000,000 give 2,048,000
    // at level 5, so level 4 (512,000) is kept; level 0 is kept even if it does not fit.
    while (kept > 0 &&
           projected_surface_count(object->numsurface, kept) > prefs.subdivision_max_polys)
        kept--;
    // Any copies belong to another level, so they are freed before the new level is stored.
    object->delete_subdivisions();
    object->subdivision_level = static_cast<uint8_t>(kept);
    return kept;
}

void say_subdivision_levels_capped()
{
    display_message("subdivision levels above %d are not supported", kMaxCachedLevels);
}

void vorl_object_dirty_subdivisions(VorlObject *root)
{
    if (!root)
        return;
    for (VorlObject *object : object_tree_preorder(root))
        object->subdivisions_dirty = 1;
}

int VorlObject::set_subdivision_level(int level)
{
    if (klass && klass->is_class("light"))
        return 0;
    // Beyond the cache's five slots a level would index past its storage.
    if (level < 0 || level > highest_allowed_level())
        return 0;
    // A level equal to the number of cached copies is accepted without the surface limit, because
    // those copies already exist.
    if (level == subdivision_count) {
        // The cached copies serve unless they are stale: a dirty cache stays
        // dirty and is rebuilt when next asked for.
        subdivision_level = static_cast<uint8_t>(level);
        return 1;
    }
    if (level == 0) {
        delete_subdivisions();
        subdivision_level = 0;
        return 1;
    }
    const int projected = projected_surface_count(numsurface, level);
    debugf("Subdivide: polys %d, projected %d\n", numsurface, projected);
    // The limit applies only when raising the level; lowering it passes even when the projection
    // exceeds the limit.
    if (level > subdivision_level && projected > prefs.subdivision_max_polys) {
        message_dialog("Subdivide: Object '%s' has %d surfaces.\nThe projected number of surfaces "
                       "after the subdivision is %d\nThis is higher than the 'max subdivision "
                       "surfaces' value (%d) in File->settings.\nEither reduce the subdivision "
                       "level, or adjust this setting.\n",
                       name ? name : "", numsurface, projected, prefs.subdivision_max_polys);
        return 0;
    }
    // The copies are built when first asked for.
    subdivision_level = static_cast<uint8_t>(level);
    return 1;
}

void VorlObject::delete_subdivisions()
{
    keep_subdivisions(0);
}

void VorlObject::keep_subdivisions(int count)
{
    // Frees one copy at a time from the deepest, nulling its slot and keeping subdivisions.count
    // equal to subdivision_count; a negative count frees them all, and a count at or above the
    // cached number frees none.
    while (subdivision_count > std::max(count, 0)) {
        subdivision_count--;
        object_delete(subdivisions.items[subdivision_count]);
        subdivisions.items[subdivision_count] = nullptr;
        subdivisions.count = subdivision_count;
    }
}

int vorl_object_is_subdivided(VorlObject *object)
{
    // Reports the stored level, not whether any copies are cached.
    return object && object->subdivision_level != 0;
}

int vorl_object_get_subdivision_level(VorlObject *object)
{
    return object ? object->subdivision_level : 0;
}

int vorl_object_set_subdivision_level(VorlObject *object, int level)
{
    return object ? object->set_subdivision_level(level) : 0;
}

void install_subdivision_hooks(const SubdivisionHooks *hooks)
{
    // The hooks are copied, so the caller's struct need not outlive the call; NULL resets every
    // hook to null.
    subdivision = hooks ? *hooks : SubdivisionHooks{};
}

VorlObject *vorl_object_get_subdivision(VorlObject *object)
{
    return object && subdivision.refined ? subdivision.refined(object) : nullptr;
}

void vorl_position_subdivided_vertices(VorlObject *copy)
{
    if (subdivision.reposition)
        subdivision.reposition(copy);
}

void vorl_position_subdivided_marked_vertices(VorlObject *copy)
{
    if (subdivision.reposition_marked)
        subdivision.reposition_marked(copy);
}

void vorl_forget_position_stencil(VorlObject *copy)
{
    if (subdivision.forget_stencil)
        subdivision.forget_stencil(copy);
}

void vorl_object_texture_coords_changed(VorlObject *object)
{
    if (!object)
        return;
    // The object is always marked changed; the retexture hook runs only when copies are cached.
    object_changed(object);
    if (object->subdivision_count && subdivision.retexture)
        subdivision.retexture(object);
}

void texture_coords_changed_once_each(std::vector<VorlObject *> objects)
{
    // Sorting by address and dropping neighbours that repeat leaves each object once, so the calls
    // follow address order, not the order given.
    std::sort(objects.begin(), objects.end());
    objects.erase(std::unique(objects.begin(), objects.end()), objects.end());
    for (VorlObject *object : objects)
        vorl_object_texture_coords_changed(object);
}

std::vector<VorlObject *> vorl_object_cached_subdivisions(VorlObject *object)
{
    std::vector<VorlObject *> copies;
    // Only copies already built are listed, which may be fewer than the level.
    for (int i = 0; i < object->subdivision_count; i++)
        copies.push_back(object->subdivisions.items[i]);
    return copies;
}

VorlObject *vorl_object_shown_subdivision(VorlObject *object)
{
    // Level 4 with two copies cached gives the second copy, and level 2 with four cached also
    // gives the second; level 0 or an empty cache gives NULL.
    const int cached = std::min<int>(object->subdivision_level, object->subdivision_count);
    return cached > 0 ? object->subdivisions.items[cached - 1] : nullptr;
}

unsigned long subdivided_copies_refused()
{
    return copies_refused;
}

void count_subdivided_copy_refused()
{
    copies_refused++;
}
