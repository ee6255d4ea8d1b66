// object_class.h: scene object classes and their record, VorlObject
#pragma once

#include "model/entity.h"
#include "model/matrix.h"
#include "model/plugin_api.h"
#include "model/vertex.h"
#include "model/vorl_array.h"

#include <cstdint>

struct VorlEdgeArray;

struct animation_key {
    float time;
    point3_t value; // a position, or a rotation in radians about x, y, z
};

struct VorlEdgeArray; // edge array kept by subdivision

// A node of the scene tree. Fields in the documented order.
class VorlObject : public VorlGlobalEntity {
public:
    listitem *vertexlist = nullptr;  // Vertex*, owned
    listitem *surfacelist = nullptr; // Surface*, owned
    int numvert = 0;
    int numsurface = 0;
    char *name = nullptr;
    listitem *childrenlist = nullptr; // VorlObject*, owned
    int numchildren = 0;
    VorlObject *parent = nullptr;
    char *data = nullptr;
    char *url = nullptr;
    uint8_t texture_index = 0;
    float texture_repeat_x = 1.0f, texture_repeat_y = 1.0f;
    float texture_offset_x = 0.0f, texture_offset_y = 0.0f;
    point3_t loc = {0, 0, 0};
    float rot[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    point3_t scale = {1, 1, 1};
    point3_t import_rotation = {0, 0, 0};
    uint16_t type = OBJECT_NORMAL;
    int has_texture = 0;
    // Flag bits; the constructor gives them their defaults (visible and
    // subdivisions_dirty set, the others clear).
    unsigned being_deleted : 1;
    unsigned visible : 1;
    unsigned selected : 1;
    unsigned locked : 1;
    unsigned geometry_changed : 1;
    unsigned subdivisions_dirty : 1;
    unsigned normals_dirty : 1;
    // Left out of the native files written (with its descendants): a
    // plug-in's preview, which is no part of the saved scene.
    unsigned unwritten : 1;
    float crease = 45.0f; // degrees; the constructor takes prefs.default_crease_angle
    int showname = 0;
    uint8_t subdivision_level = 0;
    uint8_t subdivision_count = 0;
    void *userdata = nullptr;
    point3_t local_position = {0, 0, 0};
    point3_t local_rotation = {0, 0, 0};
    Matrix transform;
    Matrix rest_transform;
    int num_position_keys = 0;
    listitem *position_key_list = nullptr; // animation_key*
    int num_rotation_keys = 0;
    listitem *rotation_key_list = nullptr; // animation_key*
    int selection_order = 0;
    VorlArray<VorlObject *> subdivisions; // item n-1 holds level n; room for 5
    int folded = 1; // the constructor takes prefs.hier_start_folded
    VorlEdgeArray *edges = nullptr;
    // Counts the changes of what the views draw of the object: positions,
    // the vertex and surface lists, corners, normals, texture coordinates,
    // materials, surface type, shading, sidedness and hiding. Every such
    // change calls object_changed (or vertex_changed, surface_changed); the
    // views rebuild their vertex buffers of the object when it moved.
    unsigned long long change_count = 0;
    // The views' vertex buffers of the object (view/object_buffers.cpp),
    // freed with it.
    struct ObjectBuffers *draw_buffers = nullptr;
    // A subdivided copy's weights in flat arrays (subdivision_level.cpp),
    // made by its first re-positioning and freed with it.
    struct PositionStencil *position_stencil = nullptr;
    // A subdivided copy's corners in flat arrays (corner_table.cpp), made
    // by its first normal refresh and freed with it.
    struct CornerTable *corner_table = nullptr;
    // The storage its vertices' weight lists are lent (weight_store.h),
    // freed with it.
    class WeightStore *weight_store = nullptr;

    // Joins live_entities with the class "object" (NULL before init_classes).
    VorlObject();
    // Frees the animation keys and the subdivisions storage only: contents,
    // texts and edges are released by object deletion.
    ~VorlObject() override;

    virtual void set_local_position(point3_t *p);
    virtual void set_local_rotation(point3_t *p);
    // The i-th key (0-based), NULL outside the list.
    virtual animation_key *get_position_key_at(int i);
    virtual animation_key *get_rotation_key_at(int i);
    // Appends a new key {time, *p}; keys are expected in increasing time.
    virtual animation_key *add_position_key(float time, point3_t *p);
    virtual animation_key *add_rotation_key(float time, point3_t *p);
    // transform = parent's transform (if any) x local rotation and position;
    // without a parent loc also takes local_position. rest_transform = transform.
    virtual void init_transform();
    // init_transform of the object, then of each descendant, parents first.
    virtual void init_transform_recurse();
    // transform from the local frame and the keys interpolated at time; does
    // nothing unless both key lists hold keys. The parent's transform must be
    // current.
    virtual void transform_to_time(float time);
    // Moves loc, vertices, surface centres, cached subdivided copies and the
    // children by d: translate_self of the object and of each descendant
    // whose ancestors' translate_self let the children follow. No recursion.
    virtual void translate(point3_t *d);
    // Moves what belongs to this object itself. Results: true when the
    // children are to be moved the same way (a joint moves them its own way).
    virtual bool translate_self(point3_t *d);
    // Widens the box [min, max] by the object's points: bound_self of the
    // object and of each descendant whose ancestors let it in. No recursion.
    // Results: the number of points counted.
    virtual int find_bound(point3_t *max, point3_t *min);
    // Whether bound_self's object lets its children into the box.
    enum class BoundChildren {
        Counted,   // their points widen the box and count
        Uncounted, // their points widen the box and do not count
        None,      // they are left out
    };
    // Widens the box by this object's own points (the vertices) and says
    // in *children (Counted on entry) how the children follow. Results: the
    // points counted.
    virtual int bound_self(point3_t *max, point3_t *min, BoundChildren *children);
    // p = transform p. (The free functions of the same name take frames.)
    virtual void point_transform_local_to_global(point3_t *p);
    // The inverse for a rigid transform.
    virtual void point_transform_global_to_local(point3_t *p);
    // In subdivision_level.cpp.
    virtual int set_subdivision_level(int level);
    // A level set by name goes through set_subdivision_level (its bound and
    // its cache); 0 with a line when that refuses it.
    int set_value_check(VorlResource *resource, void *value) override;

    int is_subdivided() const { return subdivision_level != 0; }
    int get_subdivision_level() const { return subdivision_level; }
    void delete_subdivisions();
    void keep_subdivisions(int count);
    // The refined copies (src/modelling/subdivision.cpp): the copy at the
    // current level, built when missing or dirty (NULL at level 0 or when it
    // cannot be built); the cache made to hold exactly level copies (1, or 0
    // on failure); one refinement of this object, owned by the caller; and
    // the copy at the current level detached as the caller's, the level and
    // the cache emptied.
    VorlObject *get_subdivision();
    int subdivide_to_level(int level);
    VorlObject *perform_subdivision();
    VorlObject *get_and_remove_subdivision();
    void free_edges();

    // Normals and refresh: normals.cpp (documented in its section below).
    void refresh();
    void calc_all_normals_force();
    void calc_surface_normals_force();
    void calc_vertex_normals_force();
    void dirty_affected_surfaces_and_vertex();
    void calc_dirty_surface_normals(int clear);
    void calc_dirty_vertex_normals(int clear);
    void calc_dirty_normals(int clear);
    void recalc_affected_normals_after_vertex_moves();
    void refresh_subdivision();
    void update_subdivision_vertex_positions();
    void update_subdivision_marked_vertex_positions();

    // Edge tables: edges.cpp (documented in its section below).
    void free_vertex_subdiv_data();
    VorlEdgeArray *get_edges() const { return edges; }
};

// Marks a change of what the views draw of the object, of a vertex's or of
// a surface's owner (none: nothing).
inline void object_changed(VorlObject *object)
{
    if (object)
        object->change_count++;
}
inline void vertex_changed(Vertex *vertex)
{
    object_changed(vertex->owner);
}
inline void surface_changed(Surface *surface)
{
    object_changed(surface->owner);
}

class VorlGroup : public VorlObject {
public:
    VorlGroup();
    // An empty group (no vertices, surfaces or children) widens the box by
    // its loc and counts nothing.
    int bound_self(point3_t *max, point3_t *min, BoundChildren *children) override;
};

class VorlWorld : public VorlGroup {
public:
    VorlWorld();
};

class VorlLightObject : public VorlObject {
public:
    int light_type = 2; // 1 directional, 2 positional, 3 spot
    point3_t ambient = {0, 0, 0};
    point3_t diffuse = {1, 1, 1};
    point3_t specular = {1, 1, 1};
    point3_t direction = {0, 0, -1};
    float exponent = 0.0f;
    float cutoff = 45.0f; // degrees

    // Named "light" through object_set_name.
    VorlLightObject();
    // Widens the box by loc, counting 1; its children widen it uncounted.
    int bound_self(point3_t *max, point3_t *min, BoundChildren *children) override;
};

// Class registration, called by init_classes in this order. Each makes the
// descriptor, adds its resources and registers it. Side effects: a missing
// superclass prints a line and ends the program (exit status 0).
void init_and_register_class_object();
void init_and_register_class_group();
void init_and_register_class_world();
void init_and_register_class_light();

// The object a list link of objects holds.
inline VorlObject *object_at(const listitem *link)
{
    return static_cast<VorlObject *>(link->data);
}

// vorl_new_object, vorl_new_group and new_object are in vorl_plugin.h.
extern "C" {
// A new group entity, as vorl_new_group.
VorlObject *new_group(void);
// A new world entity. Results: NULL when the class is not registered.
VorlObject *vorl_new_world(void);
// Wrappers over the virtual operations of the same name.
void vorl_object_set_local_position(VorlObject *object, point3_t *p);
void vorl_object_set_local_rotation(VorlObject *object, point3_t *p);
animation_key *vorl_object_add_position_key(VorlObject *object, float time, point3_t *p);
animation_key *vorl_object_add_rotation_key(VorlObject *object, float time, point3_t *p);
void vorl_object_init_transform(VorlObject *object);
void vorl_object_init_transform_recurse(VorlObject *object);
int vorl_object_find_bound(VorlObject *object, point3_t *max, point3_t *min);
// Sets normals_dirty: the next refresh recalculates every normal.
void vorl_object_dirty_all_normals(VorlObject *object);
void vorl_object_set_userdata(VorlObject *object, void *userdata);
void *vorl_object_get_userdata(VorlObject *object);
}
