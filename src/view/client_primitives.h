// client_primitives.h: primitives handed to GL from client memory where
// glBegin/glEnd must not be used.
#pragma once

#include <GL/gl.h>

#include <cstddef>
#include <vector>

// Primitives given as glBegin, glVertex and glEnd would give them, and
// drawn with glDrawArrays from a vertex array in our memory; or passed to
// glBegin, glVertex and glEnd where set_immediate asks for it.
//
// The pick passes draw through this: under glRenderMode(GL_SELECT), Mesa
// keeps every block of vertices it received between glBegin and glEnd
// until the context is destroyed, so that each band selection of a large
// model held on to as much memory again as the model's vertices (about
// 70 MiB for a million triangles), which no clear_all gave back. Vertex
// arrays take the same path without it.
//
// Independent points, lines, triangles and quadrilaterals in a row are
// gathered into one draw, as glBegin batches them, triangle fans and strips
// with the triangles as the triangles they are made of: they are drawn at
// flush(), at a primitive of another kind, or at the end. Whatever the
// draw depends on (a name, a colour, any GL state) must therefore not
// change between a primitive and the next flush(). Only positions are
// sent: the pick passes draw without lighting or texture. No buffer may be
// bound to GL_ARRAY_BUFFER and no other array enabled at a draw (the mesh
// buffers release theirs).
class ClientPrimitives
{
  public:
    ClientPrimitives() = default;
    ClientPrimitives(const ClientPrimitives &) = delete;
    ClientPrimitives &operator=(const ClientPrimitives &) = delete;
    ~ClientPrimitives() { flush(); }

    // Immediate mode batches the many small primitives of a picture better,
    // and does no harm outside GL_SELECT.
    void set_immediate(bool immediate);
    void begin(GLenum mode);
    void vertex(GLfloat x, GLfloat y, GLfloat z);
    void end();
    // Draws what was gathered.
    void flush();

  private:
    // Turns the fan or strip being ended into triangles.
    void as_triangles();

    bool immediate_ = false;
    // The mode of the batch, and that of the primitive being given.
    GLenum mode_ = GL_POINTS;
    GLenum given_ = GL_POINTS;
    // Where the primitive being given starts in xyz_ (a whole one can be
    // dropped when it is incomplete).
    std::size_t started_ = 0;
    std::vector<GLfloat> xyz_;
    std::vector<GLfloat> corners_; // a fan's or strip's, while it is turned
};

// Whether the current context draws under glRenderMode(GL_SELECT).
bool gl_select_mode();
