// file_frames.h: the placements of the native file. The reader turns each object's placement,
// given relative to its parent, and its vertices, given in its own frame, into world values;
// the writer needs the file values that the reader turns back into the very world values it
// holds, or every load and save moves nested objects by a rounding.
#pragma once

#include "model/plugin_api.h"

// A frame as the reader builds it: rotation R (column-major 3x3) and origin t.
struct ReadFrame {
    float R[9];
    point3_t t;
};

// The identity at the origin: the frame of the file's top object.
extern const ReadFrame kIdentityFrame;

// The world frame the reader gives a child placed at (R, t) in a parent
// whose world frame is parent: R = parent.R R, t = parent.R t + parent.t.
void file_frame_compose(const ReadFrame &parent, const float *R, const point3_t &t,
                        ReadFrame *out);
// The world position the reader gives a vertex at p in frame's object.
point3_t file_frame_to_world(const ReadFrame &frame, const point3_t &p);

// The file position of a vertex whose world position is world, in frame's
// object: one that file_frame_to_world turns into world exactly when there
// is one within a unit in the last place of the inverse (the closest to the
// inverse otherwise).
point3_t file_frame_local_point(const ReadFrame &frame, const point3_t &world);
// The placement (R, t) to write for a child whose world frame is wanted, in
// a parent whose frame the reader builds as parent: one that
// file_frame_compose turns into wanted exactly where the rounding allows.
void file_frame_local_placement(const ReadFrame &parent, const ReadFrame &wanted, float *R,
                                point3_t *t);
