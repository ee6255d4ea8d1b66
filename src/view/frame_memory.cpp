// frame_memory.cpp: keeping what a software GL holds of a frame's primitives small.
//
// llvmpipe bins every primitive of a frame (tens of bytes per triangle)
// into a scene of its context, rasterises the scene when the frame is
// flushed, and frees the scene's memory only when the context begins a new
// scene; and each view has a context. A large model's frame then held its
// whole binned size in every view at once. Large draws are therefore split
// into parts each flushed on its own, so that one part's memory serves the
// next; and a frame that drew a large mesh in parts is followed, once
// shown, by scenes of one point that write nothing: each new scene frees an
// idle one's memory, which the next view then reuses, so that the four
// views together hold about one view's scenes, in every frame. In such a
// frame points go in parts a third the size, as many points as a part has
// triangles (a point bins about as much as a triangle): its largest scenes
// are smaller. Measured on a million triangles, the peak after a load and
// three redraws fell from some 460 to 400 bytes a triangle, at 200,000 by
// a third; a redraw costs 3 to 5 % more, most of it the points' parts.
//
// The C library gives the top of its heap back to the system as soon as a
// little lies free there; the scenes one view gives back would then be
// faulted in afresh, page by page, by the next view and by the next frame
// (the redraw after a release was a third slower). The heap therefore
// keeps what it frees once llvmpipe draws the views.
//
// (Holding the binner to one part ahead of the rasteriser, by waiting on a
// fence for the part two before, lowered a million-triangle model's peak by
// some 8 % but made every redraw of a large model an eighth slower.)
#define GL_GLEXT_PROTOTYPES 1

#include "view/view.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include <malloc.h>

namespace {

// Indices per flushed part of a large draw: a whole number of points,
// lines and triangles, some 32,000 triangles. Smaller parts bin less per
// context but flush more often, and every flush waits for the rasteriser:
// parts of 16,000 triangles lowered a million-triangle model's peak by
// 5 % and made a redraw of 200,000 triangles a sixth slower; parts of
// 8,000 made it a quarter slower.
constexpr GLsizei kPartIndices = 6 * 16384;

// Scenes of one point after a frame drawn in parts: as many as a context
// keeps busy at once while it draws in parts.
constexpr int kReleasedScenes = 16;

// The heap's free top is kept up to this size rather than given back.
constexpr int kKeptHeapTop = 1 << 30;

bool keeps_binned_frames()
{
    const char *renderer = reinterpret_cast<const char *>(glGetString(GL_RENDERER));
    if (!renderer || !strstr(renderer, "llvmpipe"))
        return false;
    static const bool heap_kept = mallopt(M_TRIM_THRESHOLD, kKeptHeapTop) != 0;
    (void)heap_kept;
    return true;
}

// Whether a draw of count indices, most to a part, goes in parts.
bool split(size_t count, GLsizei most)
{
    return count > (size_t)most && keeps_binned_frames();
}

// Indices per part of a draw of mode in the current view's frame.
GLsizei part_indices(GLenum mode)
{
    const VorlWin *view = VorlWin::current;
    return mode == GL_POINTS && view && view->release_after_swap ? kPartIndices / 3
                                                                  : kPartIndices;
}

// draw(first, count) over count vertices of mode from first, in parts
// flushed one by one where the GL would bin them all before drawing any.
template <typename Draw> void in_parts(GLenum mode, GLsizei count, size_t first, Draw draw)
{
    const GLsizei most = part_indices(mode);
    const GLsizei part = split((size_t)count, most) ? most : count;
    for (GLsizei done = 0; done < count; done += part) {
        if (done)
            glFlush();
        draw(first + size_t(done), std::min(part, count - done));
    }
}

} // namespace

bool drawn_in_parts(size_t count)
{
    return split(count, kPartIndices);
}

void release_frame_memory()
{
    if (render_mode != GL_RENDER || !keeps_binned_frames())
        return;
    glPushAttrib(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    glDepthMask(GL_FALSE);
    glStencilMask(0);
    for (int scene = 0; scene < kReleasedScenes; scene++) {
        glBegin(GL_POINTS);
        glVertex3f(0, 0, 0);
        glEnd();
        glFlush();
    }
    glPopAttrib();
}

void draw_elements_in_parts(GLenum mode, GLsizei count, size_t first)
{
    in_parts(mode, count, first, [mode](size_t from, GLsizei n) {
        glDrawElements(mode, n, GL_UNSIGNED_INT, reinterpret_cast<const void *>(from * sizeof(GLuint)));
    });
}

void draw_triangle_edges_in_parts(const uint32_t *indices, GLsizei count, size_t first)
{
    static std::vector<GLuint> lines; // a part's, kept for the next
    GLint bound = 0;
    glGetIntegerv(GL_ELEMENT_ARRAY_BUFFER_BINDING, &bound);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    in_parts(GL_LINES, 2 * count, 0, [indices, first](size_t from, GLsizei n) {
        lines.resize((size_t)n);
        const uint32_t *triangle = indices + first + from / 2;
        for (size_t i = 0; i < (size_t)n; i += 6, triangle += 3) {
            lines[i] = triangle[0];
            lines[i + 1] = lines[i + 2] = triangle[1];
            lines[i + 3] = lines[i + 4] = triangle[2];
            lines[i + 5] = triangle[0];
        }
        glDrawElements(GL_LINES, n, GL_UNSIGNED_INT, lines.data());
    });
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, (GLuint)bound);
}

void draw_arrays_in_parts(GLenum mode, GLsizei count, size_t first)
{
    in_parts(mode, count, first, [mode](size_t from, GLsizei n) { glDrawArrays(mode, (GLint)from, n); });
}
