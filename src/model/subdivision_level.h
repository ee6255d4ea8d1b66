// subdivision_level.h: an object's subdivision level and the SubdivisionHooks
#pragma once

#include <vector>

class VorlObject;

// VorlObject methods (declared in the class):
// - set_subdivision_level(level): refused (0) for a light and for a level
//   outside 0 .. min(prefs.subdiv_max_level, 5); the level of the cached
//   copies is taken as it is (a dirty cache stays dirty); 0 frees the
//   copies; raising the level
//   so that numsurface x 4^level passes prefs.subdivision_max_polys shows
//   the "Subdivide: Object '%s' has ..." dialog (message_dialog) and
//   refuses; otherwise stores the level (copies are made on request).
//   Results: 1 set, 0 refused.
// - delete_subdivisions(): frees every cached copy; the level stays.
//   keep_subdivisions(count): frees the cached copies past the first count
//   (the deepest); the level stays.

extern "C" {
// 1 when the object's subdivision_level is not 0.
int vorl_object_is_subdivided(VorlObject *object);
int vorl_object_get_subdivision_level(VorlObject *object);
// object->set_subdivision_level(level); 0 for NULL.
int vorl_object_set_subdivision_level(VorlObject *object, int level);
// object->get_subdivision(): the copy at the object's level, built when
// missing or stale; NULL for a NULL object, at level 0 or when the object
// has nothing to refine (callers then use the object itself). The copy
// stays the object's.
VorlObject *vorl_object_get_subdivision(VorlObject *object);
// Every vertex of a subdivided copy moves to the weighted sum of its
// control vertices (each at position + offset); a moved vertex is stored
// with vertex_set_point (so it becomes dirty), an unchanged one is not
// written. A vertex without weights prints "WARNING! - VERTEX HAS NO
// WEIGHTS! - PLEASE REPORT" and stays.
void vorl_position_subdivided_vertices(VorlObject *copy);
// The same for the copy's marked vertices, written directly (dirty stays).
void vorl_position_subdivided_marked_vertices(VorlObject *copy);
// Frees the flat form of the copy's weights; the next re-positioning makes
// it again from the weights (for whoever changes them).
void vorl_forget_position_stencil(VorlObject *copy);
// Sets subdivisions_dirty on the object and all its descendants, so their
// copies are rebuilt when next asked for; nothing for NULL.
void vorl_object_dirty_subdivisions(VorlObject *object);
// The object's texture coordinates were edited, nothing else of it: the
// views draw it again, and its cached copies, which took their coordinates
// from it when they were made, take them again (the retexture hook);
// nothing for NULL.
void vorl_object_texture_coords_changed(VorlObject *object);
} // extern "C"

// Whether level is refused only because the cache has room for five
// levels: the preference subdiv_max_level allows it. A user who raised the
// preference past five is then told the cap with
// say_subdivision_levels_capped, which shows "subdivision levels above 5
// are not supported" with display_message.
bool subdivision_level_past_cache(int level);
// A level a file holds for a new object (no cached copies yet): kept up to
// the cache's five levels whatever subdiv_max_level says, as the file was
// saved where the preference allowed it; past the cache, or where
// numsurface x 4^level would pass prefs.subdivision_max_polys, the highest
// level below it that fits. Nothing for a light. Results: the level the
// object now has.
int subdivision_level_from_file(VorlObject *object, long long level);
void say_subdivision_levels_capped();

// The cache keeps the copies; the subdivision code (modelling) makes them
// and installs these hooks. Without them there are no copies: the getter
// gives NULL and the re-positionings do nothing.
struct SubdivisionHooks {
    VorlObject *(*refined)(VorlObject *object); // object->get_subdivision()
    void (*reposition)(VorlObject *copy);
    void (*reposition_marked)(VorlObject *copy);
    void (*forget_stencil)(VorlObject *copy);
    void (*retexture)(VorlObject *object); // the copies' texture coordinates from object's
};
// Installs the hooks (copied); NULL removes them.
void install_subdivision_hooks(const SubdivisionHooks *hooks);

// vorl_object_texture_coords_changed once for each object of the list,
// however often it is named.
void texture_coords_changed_once_each(std::vector<VorlObject *> objects);

// The refined copies the cache holds now, every level (nothing is built):
// a property setter gives them what it gives the object, so that no level
// lags behind when it is served or refined again.
std::vector<VorlObject *> vorl_object_cached_subdivisions(VorlObject *object);
// The cached copy that the views show: the one at the object's level, or
// the deepest below it while the missing levels wait to be built; NULL when
// none is cached. Copies deeper than a lowered level are freed on the next
// request, so they need no normals meanwhile.
VorlObject *vorl_object_shown_subdivision(VorlObject *object);

// The copies that were not made because they would not fit in memory
// (model/count_bounds.h), ever: the maker counts each with
// count_subdivided_copy_refused, and whoever asked for a copy compares the
// count across the request to learn why it got none.
unsigned long subdivided_copies_refused();
void count_subdivided_copy_refused();
