// window_pixels.h: what the X server holds in a window, for tests that check
// the pixels a user sees rather than a GL buffer (as xwd would read them).
// Header-only: the program tests' extensions include it as well.
#pragma once

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <vector>

namespace window_pixels_detail {

// A channel of the pixel under mask, as 0..255.
inline unsigned channel(unsigned long pixel, unsigned long mask)
{
    if (!mask)
        return 0;
    int shift = 0, bits = 0;
    while (!(mask & 1)) {
        mask >>= 1;
        shift++;
    }
    while (mask & 1) {
        mask >>= 1;
        bits++;
    }
    const unsigned value = (unsigned)((pixel >> shift) & ((1ul << bits) - 1));
    return bits >= 8 ? value >> (bits - 8) : value * 255 / ((1u << bits) - 1);
}

} // namespace window_pixels_detail

// The width x height pixels of the window as RGB bytes, rows from the top.
// Results: false when the server gives no image.
inline bool read_window_rgb(Display *display, Window window, int width, int height,
                            std::vector<unsigned char> *rgb)
{
    // Whatever the GL sent on this connection reaches the server first.
    XSync(display, False);
    XImage *image = XGetImage(display, window, 0, 0, (unsigned)width, (unsigned)height,
                              AllPlanes, ZPixmap);
    if (!image)
        return false;
    rgb->clear();
    rgb->reserve((size_t)width * height * 3);
    for (int y = 0; y < height; y++) {
        for (int x = 0; x < width; x++) {
            const unsigned long pixel = XGetPixel(image, x, y);
            rgb->push_back((unsigned char)window_pixels_detail::channel(pixel, image->red_mask));
            rgb->push_back((unsigned char)window_pixels_detail::channel(pixel, image->green_mask));
            rgb->push_back((unsigned char)window_pixels_detail::channel(pixel, image->blue_mask));
        }
    }
    XDestroyImage(image);
    return true;
}
