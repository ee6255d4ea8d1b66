/* greeble_shapes.h: greeble prototypes, custom prototype discovery, target
 * surfaces and the placement of one greeble onto a target. */
#ifndef GREEBLE_SHAPES_H
#define GREEBLE_SHAPES_H

#include "vorl_plugin.h"

#include <vector>

namespace greeble {

/* One vertex of a prototype: its position and the model object's vertex it
 * was read from. */
struct PrototypeVertex {
    float x, y, z;
    Vertex *source;
};

/* One corner of a prototype surface: an index into the prototype's
 * vertices and the corner's texture coordinates. */
struct PrototypeCorner {
    int vertex;
    float u, v;
};

/* One surface of a prototype: its corners in order. cornerCount is the
 * length of corners. */
struct PrototypeSurface {
    std::vector<PrototypeCorner> corners;
    int cornerCount = 0;
};

/*
 * CGreeble --
 *
 *   One prototype shape: a model object that never enters the world, and
 *   flat arrays of its vertices and surfaces that placement transforms and
 *   emits. The prototype owns its model object and deletes it when cleared
 *   or destroyed; it can be moved but not copied.
 */
class CGreeble {
  public:
    std::vector<PrototypeVertex> vertices;  /* in the model object's vertex order */
    std::vector<PrototypeSurface> surfaces; /* in the model object's surface order */
    unsigned int vertexCount = 0;           /* length of vertices */
    unsigned int surfaceCount = 0;          /* length of surfaces */
    int textureIndex = -1;                  /* texture of the greeble's object; -1 none */
    bool fitAllowed = true;                 /* fit placement may be used */
    VorlObject *object = nullptr;           /* the model object, never in the world */
    float height = 0.0f;                    /* the shape's extent in y */

    CGreeble() = default;
    ~CGreeble();
    CGreeble(const CGreeble &) = delete;
    CGreeble &operator=(const CGreeble &) = delete;
    CGreeble(CGreeble &&other) noexcept;
    CGreeble &operator=(CGreeble &&other) noexcept;

    /* Deletes the model object with the arrays (counts 0) when there is
     * one; height becomes 0 in every case. */
    void ClearObject();
    /* Rebuilds the arrays from the model object's vertex and surface lists. */
    void PopulateVSArray();

    /* The built-in shapes: each stands on y = 0 with a footprint inside
     * [-0.5, 0.5] x [-0.5, 0.5] and is 1 high; fit placement is off. */
    void CreateCubic();
    void CreateL();
    void CreateT();
    void CreateIII();

    /* A custom prototype from a deep copy of object, moved so that its
     * bounds are centred on x = 0, z = 0 with the lowest y at 0; takes the
     * object's texture. The object itself is not changed. */
    void LoadFromObject(VorlObject *object);
};

/*
 * gbxGetCustomObjects --
 *
 *   Collects the custom prototype objects below parent: every object
 *   without children whose data text has a line beginning
 *   "//CUSTOM_GREEBLE" (lines begin at the start and after every CR or LF).
 *   Objects with children are searched, never taken themselves.
 *
 * Side effects:
 *   Each object found is put at the head of *list, so the list holds them
 *   in reverse order of discovery.
 */
void gbxGetCustomObjects(listitem **list, VorlObject *parent);

/*
 * One surface prepared for greebling: its corners in its local frame (the
 * surface in the x-z plane, normal along +y, the first edge along +x); a
 * 3-cornered surface repeats its first corner as the fourth.
 */
struct CTargetSurface {
    Surface *surface = nullptr;
    point3_t corners[4] = {};
    float area = 0.0f;        /* area of the four corners */
    point3_t centroid = {};   /* centroid of the four corners, scene coordinates */
    float angle = 0.0f;       /* in-plane turn applied to the corners, radians */
    point3_t boundsMin = {};  /* smallest local x, 0, smallest local z */
    point3_t boundsMax = {};  /* largest local x, 0, largest local z */
};

/* The generator's settings that placement reads. */
struct PlacementSettings {
    float rotationStep = 90.0f;  /* degrees; 0 or below: no turn */
    float greebleSizeMin = 0.1f, greebleSizeMax = 0.45f;
    float greebleHeightMin = 0.2f, greebleHeightMax = 1.0f;
    bool fitCustom = true;
    bool separateObjects = true;
};

/* A draw of the run's random source: rand() / 2^31, in [0, 1). */
double RandomUnit();

/*
 * Rodrigues' rotation that turns normal onto +y (inverse false), or back
 * from +y onto normal (inverse true), as a row-major 3x3 matrix in m. A
 * zero normal gives the collapsed rotation about a zero axis (c = 0, s = 1).
 */
void AlignmentRotation(const point3_t &normal, bool inverse, float m[3][3]);

/*
 * GreebleSurface --
 *
 *   Places one copy of prototype on target: a random turn by a multiple of
 *   rotationStep, then fit placement (custom prototypes while fitCustom is
 *   set) or warp placement (rubber-sheet onto the target's corners with a
 *   random height), then back into the scene through the target's angle,
 *   alignment and centroid.
 *
 * Results:
 *   true when the greeble was emitted (also for an empty prototype); false
 *   when it was dropped: a prototype of zero width in fit placement, or a
 *   coordinate that is not finite. A dropped greeble creates nothing.
 *
 * Side effects:
 *   New vertices go to the head of *vertices and new surfaces to the head
 *   of *surfaces; with separateObjects a new object "greeble" holding them
 *   goes to the head of *objects. Draws from the run's random source.
 */
bool GreebleSurface(listitem **objects, listitem **surfaces, listitem **vertices,
                    const CTargetSurface &target, const CGreeble &prototype,
                    const PlacementSettings &settings);

} // namespace greeble

#endif /* GREEBLE_SHAPES_H */
