// client_primitives.cpp: primitives drawn from client vertex arrays.
#include "view/client_primitives.h"

namespace
{

// Vertices gathered before a batch is drawn: a draw of a whole large object
// would hold a copy of it, kept by the vector afterwards.
constexpr size_t kMostBatched = 1 << 16;

bool joins_triangles(GLenum mode)
{
    return mode == GL_TRIANGLE_FAN || mode == GL_TRIANGLE_STRIP;
}

// Modes whose primitives stand alone, so that two in a row are one draw.
bool independent(GLenum mode)
{
    return mode == GL_POINTS || mode == GL_LINES || mode == GL_TRIANGLES || mode == GL_QUADS;
}

} // namespace

void ClientPrimitives::set_immediate(bool immediate)
{
    flush();
    immediate_ = immediate;
}

void ClientPrimitives::begin(GLenum mode)
{
    if (immediate_) {
        glBegin(mode);
        return;
    }
    // Fans and strips (the tessellator's) join the triangles.
    const GLenum batched = joins_triangles(mode) ? GL_TRIANGLES : mode;
    if (batched != mode_ || !independent(batched) || xyz_.size() >= 3 * kMostBatched)
        flush();
    mode_ = batched;
    given_ = mode;
    started_ = xyz_.size();
}

void ClientPrimitives::vertex(GLfloat x, GLfloat y, GLfloat z)
{
    if (immediate_) {
        glVertex3f(x, y, z);
        return;
    }
    xyz_.push_back(x);
    xyz_.push_back(y);
    xyz_.push_back(z);
}

void ClientPrimitives::end()
{
    if (immediate_) {
        glEnd();
        return;
    }
    if (!independent(mode_)) {
        flush();
        return;
    }
    if (joins_triangles(given_)) {
        as_triangles();
        return;
    }
    // GL drops the vertices that make no whole primitive: so does a batch,
    // or the next primitive would be drawn from the wrong vertices.
    const size_t per = mode_ == GL_POINTS ? 1 : mode_ == GL_LINES ? 2 : mode_ == GL_TRIANGLES ? 3 : 4;
    const size_t given = (xyz_.size() - started_) / 3;
    xyz_.resize(xyz_.size() - 3 * (given % per));
}

void ClientPrimitives::flush()
{
    const GLsizei count = (GLsizei)(xyz_.size() / 3);
    if (count > 0) {
        glEnableClientState(GL_VERTEX_ARRAY);
        glVertexPointer(3, GL_FLOAT, 0, xyz_.data());
        glDrawArrays(mode_, 0, count);
        glDisableClientState(GL_VERTEX_ARRAY);
    }
    xyz_.clear();
    // A polygon of very many corners is not kept for the next.
    if (xyz_.capacity() > 6 * kMostBatched)
        xyz_.shrink_to_fit();
    started_ = 0;
}

void ClientPrimitives::as_triangles()
{
    const size_t count = (xyz_.size() - started_) / 3;
    corners_.assign(xyz_.begin() + (std::ptrdiff_t)started_, xyz_.end());
    xyz_.resize(started_);
    const auto add = [this](size_t corner) {
        xyz_.insert(xyz_.end(), corners_.begin() + (std::ptrdiff_t)(3 * corner),
                    corners_.begin() + (std::ptrdiff_t)(3 * corner + 3));
    };
    for (size_t i = 0; i + 2 < count; i++) {
        if (given_ == GL_TRIANGLE_FAN) {
            add(0);
            add(i + 1);
        } else {
            // Every other triangle of a strip turned so that all face alike,
            // as GL turns them.
            add(i % 2 ? i + 1 : i);
            add(i % 2 ? i : i + 1);
        }
        add(i + 2);
    }
}

bool gl_select_mode()
{
    GLint mode = GL_RENDER;
    glGetIntegerv(GL_RENDER_MODE, &mode);
    return mode == GL_SELECT;
}
