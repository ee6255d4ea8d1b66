// surface_rings.h: what bevel, indent, spike and make hole share: the shape of
// a surface, and the run of one such command over the selected surfaces.
#pragma once

#include "model/object_class.h"
#include "model/vertex.h"
#include "modelling/modify_geometry.h"

#include <vector>

// Smallest turn of a corner, (d1 x d2) . n with d1, d2 the unit directions to
// its neighbours and n the surface's unit normal, that counts as a corner
// rather than a point on a straight run.
constexpr float kCornerTurn = 0.0001f;

// A surface's corners in order, their positions, and its unit normal from
// the vector area of the outline (the stored normal may be stale).
struct SurfaceShape {
    std::vector<svertex_t *> corners;
    std::vector<point3_t> points;
    point3_t normal = {0, 0, 0};
};

// Results: false when the surface encloses no area (no corners, or a zero
// vector area: a line, a collinear outline); shape is filled either way.
bool surface_shape(Surface *surface, SurfaceShape *shape);

// The turn of corner k of the shape (see kCornerTurn), with its unit
// directions to the next and the previous corner.
float corner_turn(const SurfaceShape &shape, size_t k, point3_t *to_next, point3_t *to_prev);

// Where the items an edit makes and takes out go: the exported functions
// put them at the head of the caller's lists and unlink a replaced surface
// at once; a command appends them to its record in the order they are made
// (so that redo puts them back in that order) and unlinks every replaced
// surface together at the end.
class EditSink
{
  public:
    virtual ~EditSink() = default;
    // The vertex is put at the head of its object's list first.
    virtual void vertex_made(VorlObject *object, Vertex *vertex) = 0;
    // The surface is put at the head of its object's list first.
    virtual void surface_made(VorlObject *object, Surface *surface) = 0;
    // The surface is still in the object.
    virtual void surface_replaced(VorlObject *object, Surface *surface) = 0;
};

// A new surface with the source's properties and no corners; NULL when
// memory runs out.
Surface *surface_like(Surface *source);

// One run of a command over the selected whole surfaces, filling its
// record: the sink appends to the record's lists.
class SurfaceEditRun : public EditSink
{
  public:
    SurfaceEditRun(UndoableModifyGeometry &record, listitem *surfaces);
    ~SurfaceEditRun() override;
    SurfaceEditRun(const SurfaceEditRun &) = delete;
    SurfaceEditRun &operator=(const SurfaceEditRun &) = delete;

    void vertex_made(VorlObject *object, Vertex *vertex) override;
    void surface_made(VorlObject *object, Surface *surface) override;
    void surface_replaced(VorlObject *object, Surface *surface) override;

    listitem *surfaces() const { return surfaces_; }
    int count() const { return list_count(surfaces_); }

    // What each surface of n corners makes, a * n + b of a kind.
    struct PerSurface {
        double per_corner;
        double each;
    };
    // Whether the run over all its surfaces stays within one step's bound
    // (model/count_bounds.h); else the dialog says what is refused, and the
    // caller aborts before making anything.
    bool fits(const char *what, PerSurface surfaces, PerSurface vertices) const;

    // Polls the user's break; on one takes everything made so far back,
    // shows message, frees it and aborts the record. Results: true when
    // the run must stop.
    bool cancelled(const char *message);
    // Unlinks the replaced surfaces, selects what the list stands for in
    // the current mode, refreshes the normals, resets the progress bar and
    // redraws; the caller then says what was done and calls display_status.
    void finish(listitem *select);

  private:
    UndoableModifyGeometry &record_;
    listitem *surfaces_; // owned links
    listitem *vertex_tail_ = nullptr;
    listitem *surface_tail_ = nullptr;
    listitem *removed_tail_ = nullptr;
};
