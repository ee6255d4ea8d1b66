// gl_pixels.cpp: reading a view's pixels back.
#include "view/view.h"
#include "model/alloc.h"

#include <limits.h>
#include <stdio.h>
#include <string.h>

namespace
{

// A buffer of w x h RGB pixels read from GL row gl_y upwards, or NULL.
unsigned char *read_rgb(int x, int gl_y, int w, int h)
{
    // An unmapped or empty window has nothing to read.
    if (w <= 0 || h <= 0)
        return nullptr;
    long long bytes = (long long)w * h * 3;
    if (bytes > INT_MAX) {
        printf("malloc failed get_pixels\n");
        return nullptr;
    }
    unsigned char *buffer = static_cast<unsigned char *>(myalloc((int)bytes));
    if (!buffer) {
        printf("malloc failed get_pixels\n");
        return nullptr;
    }
    // Pixels of a section outside the window are left unread by GL.
    memset(buffer, 0, (size_t)bytes);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // The front buffer is undefined after a swap on some servers: callers
    // read the frame they just drew, before swapping.
    GLboolean double_buffered = GL_FALSE;
    glGetBooleanv(GL_DOUBLEBUFFER, &double_buffered);
    if (double_buffered)
        glReadBuffer(GL_BACK);
    glReadPixels(x, gl_y, w, h, GL_RGB, GL_UNSIGNED_BYTE, buffer);
    return buffer;
}

// The window current for a readback. A repaint asked for and not drawn
// yet is drawn first, read before it is swapped, and shown afterwards: a
// readback right after a command sees the command's picture.
class PendingFrame
{
  public:
    explicit PendingFrame(VorlWin *win) : win_(win)
    {
        drawn_ = win->draw_pending_redraw();
        win->set_current();
    }
    ~PendingFrame()
    {
        if (drawn_)
            win_->swap_buffers();
    }
    PendingFrame(const PendingFrame &) = delete;
    PendingFrame &operator=(const PendingFrame &) = delete;

  private:
    VorlWin *win_;
    int drawn_ = 0;
};

} // namespace

unsigned char *vorl_win_get_pixels(VorlWin *win, int *width, int *height)
{
    if (!win)
        return nullptr;
    const PendingFrame frame(win);
    int w = 0, h = 0;
    win->get_size(&w, &h);
    unsigned char *buffer = read_rgb(0, 0, w, h);
    if (buffer) {
        *width = w;
        *height = h;
    }
    return buffer;
}

unsigned char *vorl_win_get_pixels_section(VorlWin *win, int x, int y, int w, int h)
{
    if (!win)
        return nullptr;
    const PendingFrame frame(win);
    int width = 0, height = 0;
    win->get_size(&width, &height);
    return read_rgb(x, height - y - h, w, h);
}
