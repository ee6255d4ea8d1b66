// image_pixels.cpp: the pixel buffers of the texture readers and the images
// that take them over.
#include "formats/formats.h"
#include "model/texture.h"

// Returns an empty PixelBuffer if any size is zero or negative, or if width*height*depth would
// exceed kMaxImageBytes; otherwise it returns width*height*depth zeroed bytes.
PixelBuffer new_pixel_buffer(long long width, long long height, int depth)
{
    if (width <= 0 || height <= 0 || depth <= 0)
        return PixelBuffer();
    const unsigned long long limit = kMaxImageBytes;
    // Both tests divide the limit rather than multiply the sizes, so nothing can overflow. Width
    // is checked against limit/height before width*height is formed, and that product is then
    // checked against limit/depth.
    if ((unsigned long long)width > limit / (unsigned long long)height ||
        (unsigned long long)(width * height) > limit / (unsigned long long)depth)
        return PixelBuffer();
    return PixelBuffer(static_cast<unsigned char *>(calloc((size_t)(width * height), depth)));
}

VorlImage *new_texture_image(const char *path, int width, int height, int depth,
                             PixelBuffer pixels, int amask)
{
    VorlImage *image = new_vorlimage(path);
    if (!image)
        return nullptr;
    vorl_image_set_dim(image, width, height, depth);
    vorl_image_set_data(image, pixels.release());
    vorl_image_set_alpha_mask(image, amask);
    return image;
}
