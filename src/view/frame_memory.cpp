// frame_memory.cpp: keeping what a software GL holds of a frame's primitives small.
//
// llvmpipe bins every primitive of a frame (tens of bytes per triangle)
// into a scene of its context, rasterises the scene when the frame is
// flushed, and frees the scene's memory only when the context begins a new
// scene; and each view has a context. A large model's frame then held its
// whole binned size in every view at once. Large draws are therefore split
// into parts each flushed on its own, so that one part's memory serves the
// next. (Making the context give back its last scene after each frame saves
// little more and doubles the redraw: every frame then faults in fresh
// pages. Holding the binner to one part ahead of the rasteriser, by waiting
// on a fence for the part two before, and parts of points a third the size,
// lowered a million-triangle model's first-frame peak by some 8 % but made
// every redraw of a large model an eighth slower. Giving back the scenes
// only after a new model's first frame in each view lowered that frame's
// peak by 9 % but moved the cost to the next redraw, which faulted them in
// again: a third slower.)
#define GL_GLEXT_PROTOTYPES 1

#include "view/view.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

// Indices per flushed part of a large draw: a whole number of points,
// lines and triangles, some 32,000 triangles. Smaller parts bin less per
// context but flush more often, and every flush waits for the rasteriser:
// parts of 16,000 triangles lowered a million-triangle model's peak by
// 5 % and made a redraw of 200,000 triangles a sixth slower; parts of
// 8,000 made it a quarter slower.
constexpr GLsizei kPartIndices = 6 * 16384;

bool keeps_binned_frames()
{
    const char *renderer = reinterpret_cast<const char *>(glGetString(GL_RENDERER));
    return renderer && strstr(renderer, "llvmpipe");
}

// draw(first, count) over count vertices from first, in parts flushed one
// by one where the GL would bin them all before drawing any.
template <typename Draw> void in_parts(GLsizei count, size_t first, Draw draw)
{
    const GLsizei part = count > kPartIndices && keeps_binned_frames() ? kPartIndices : count;
    for (GLsizei done = 0; done < count; done += part) {
        if (done)
            glFlush();
        draw(first + size_t(done), std::min(part, count - done));
    }
}

} // namespace

void draw_elements_in_parts(GLenum mode, GLsizei count, size_t first)
{
    in_parts(count, first, [mode](size_t from, GLsizei n) {
        glDrawElements(mode, n, GL_UNSIGNED_INT, reinterpret_cast<const void *>(from * sizeof(GLuint)));
    });
}

void draw_triangle_edges_in_parts(const uint32_t *indices, GLsizei count, size_t first)
{
    static std::vector<GLuint> lines; // a part's, kept for the next
    GLint bound = 0;
    glGetIntegerv(GL_ELEMENT_ARRAY_BUFFER_BINDING, &bound);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    in_parts(2 * count, 0, [indices, first](size_t from, GLsizei n) {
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
    in_parts(count, first, [mode](size_t from, GLsizei n) { glDrawArrays(mode, (GLint)from, n); });
}
