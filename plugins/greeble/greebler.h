/* greebler.h: the greeble generator, which raises plinths on the selected
 * surfaces and scatters prototype shapes over them. */
#ifndef GREEBLER_H
#define GREEBLER_H

#include "greeble_shapes.h"

#include <stddef.h>
#include <stdint.h>

#include <vector>

namespace greeble {

/*
 * CGreebler --
 *
 *   One run of the generator: the settings of a run, filled in by the
 *   command that makes it, and Generate. Lives for one command.
 */
class CGreebler {
  public:
    /* Prototype collection; Generate keeps its own, so this stays empty. */
    std::vector<CGreeble> greebleCollection;
    uint32_t seed;                  /* srand seed of the run */
    float minWidth = 0.0005f;       /* closer corners make a surface too thin */
    bool separateObjects = true;    /* one object per plinth and greeble, in a group */
    bool bevelOn = true;
    bool randomBevel = true;
    float bevelFrequency = 0.8f;
    float bevelHeightMin = 0.7f, bevelHeightMax = 1.0f;
    float bevelIndentMin = 0.01f, bevelIndentMax = 0.1f;
    float dividedBevelFrequency = 1.0f;
    bool greebleOn = true;
    bool randomGreeble = true;
    float greebleFrequency = 0.8f;
    uint16_t greebleCountMin = 1, greebleCountMax = 4;
    float greebleHeightMin = 0.2f, greebleHeightMax = 1.0f;
    float greebleSizeMin = 0.1f, greebleSizeMax = 0.45f;
    float rotationStep = 90.0f;     /* degrees */
    bool fitCustom = true;
    bool useCustom = false;
    bool useBuiltIn = true;

    /* What the last Generate passed over: surfaces of other than 3 or 4
     * corners, thin or degenerate surfaces, and greebles placement
     * dropped. */
    int skippedCount = 0;
    int thinCount = 0;
    int droppedCount = 0;

    CGreebler();
    ~CGreebler();
    CGreebler(const CGreebler &) = delete;
    CGreebler &operator=(const CGreebler &) = delete;

    void ClearGreebleCollection();

    /*
     * Generate --
     *
     *   Bevels and greebles the whole surfaces of the selection.
     *
     * Results:
     *   A new list the caller frees with list_free: empty when nothing was
     *   made, else the top object added to the world first (the object
     *   "greeble", or the group "greebles" followed by its members).
     *
     * Side effects:
     *   A final run adds the result as one undoable step named "greeble";
     *   a preview adds it without an undo record. Seeds srand with seed.
     *   Reports skipped and thin surfaces (TellSkipped).
     */
    listitem *Generate(bool final);

    /*
     * BevelSurface --
     *
     *   Builds one plinth over the polygon of count corners (xs, ys, zs)
     *   standing on surface.
     *
     * Results:
     *   The plinth's top surface.
     *
     * Side effects:
     *   New vertices and surfaces go to the heads of *vertices and
     *   *surfaces; with separateObjects a new object "bevel" holding them
     *   goes to the head of *objects.
     */
    Surface *BevelSurface(listitem **objects, listitem **surfaces, listitem **vertices,
                          Surface *surface, int count, const float *xs, const float *ys,
                          const float *zs);

    /* A realtime preview, which runs again at every value typed: what it
     * refuses or leaves out is said in the status line rather than with
     * message_dialog, which would stop the typing each time. */
    bool refusalInStatus = false;

  private:
    /* The prototypes of one run: the first count of the slots are usable. */
    struct Prototypes {
        std::vector<CGreeble> shapes;
        size_t slots = 0;
        int count = 0;
    };
    void LoadPrototypes(Prototypes &made);
    /* Whether the bevels of a run over selected surfaces stay within one
     * run's bound (vorl_get_made_bounds) at their worst; else says so. */
    bool BevelsFitBound(int selected) const;
    /* Says that a run over selected surfaces passed the bound and was
     * taken back. */
    void TellPassed(bool ofSurfaces, int selected) const;
    /* A printf-formatted refusal, in a box or, for a preview, the status
     * line. */
    void Tell(const char *format, ...) const __attribute__((format(printf, 2, 3)));
    /* Tells the surfaces the run left out (other corner counts, thin):
     *   a box for each kind, or for a preview one status line. */
    void TellSkipped() const;
    /* Frees everything a run made and empties its lists. */
    void TakeBack(listitem **objects, listitem **surfaces, listitem **vertices);
    void DividedBevel(listitem **objects, listitem **surfaces, listitem **vertices,
                      Surface *surface, const float *xs, const float *ys, const float *zs,
                      std::vector<Surface *> &toGreeble);
    /* Results: false once what the run made passed one run's bound, of
     * surfaces or of vertices as *passedOfSurfaces says; the caller takes
     * the run back. */
    bool GreeblePass(listitem **objects, listitem **surfaces, listitem **vertices,
                     const std::vector<Surface *> &toGreeble, Prototypes &prototypes,
                     bool *passedOfSurfaces);
    listitem *AssembleResult(bool final, listitem **objects, listitem *surfaces,
                             listitem *vertices);
};

/* Fills target from surface (3 or 4 corners, a normal of non-zero
 * length): local corners, area, centroid, angle and bounds. */
void PrepareTarget(Surface *surface, CTargetSurface &target);

/* A point of the plane. */
struct point2_t {
    float x, y;
};

/*
 * isect_2d --
 *
 *   Intersects the segments p1p2 and p3p4.
 *
 * Results:
 *   1 when the crossing of their lines lies on both segments (ends
 *   included), else 0; parallel or degenerate segments give 0.
 *
 * Side effects:
 *   *out is the crossing of the two lines, or p1 when they are parallel.
 */
int isect_2d(const point2_t *p1, const point2_t *p2, const point2_t *p3, const point2_t *p4,
             point2_t *out);

/*
 * vorlvlist2arr --
 *
 *   Appends the positions of a list of vertices to xs, ys, zs from index
 *   *count on, and advances *count past them. The arrays must have room
 *   for the whole list.
 */
void vorlvlist2arr(listitem *list, int *count, float *xs, float *ys, float *zs);

/*
 * point_in_poly --
 *
 *   The even-odd rule: counts the edges of the polygon of n corners that
 *   cross the horizontal through point to its right.
 *
 * Results:
 *   1 when point lies inside, else 0.
 *
 *   Edge i runs from polygon[i] to polygon[i + 1]: the caller closes the
 *   polygon by repeating its first corner at polygon[n].
 */
int point_in_poly(const point2_t *polygon, int n, const point2_t *point);

} // namespace greeble

#endif /* GREEBLER_H */
