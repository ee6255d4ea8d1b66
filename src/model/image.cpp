// image.cpp: images (entity class "image"): pixels with their size, depth and names.
#include "model/alloc.h"
#include "model/entity.h"
#include "model/plugin_boundary.h"
#include "model/texture.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

namespace {

VorlClass *image_class = nullptr;

class VorlImageClass : public VorlClass {
public:
    VorlImageClass() : VorlClass("image", nullptr) {}
    VorlEntity *new_instance() override { return new VorlImage(); }
};

// The resources that describe the pixel buffer: a script that changed one
// would leave the buffer shorter than width x height x depth (read past its
// end when the texture is built) or plant a pointer that is later freed.
bool describes_pixels(const VorlResource *resource)
{
    static const char *const kPixelFields[] = {"width", "height", "depth", "data"};
    for (const char *field : kPixelFields)
        if (resource->name && !strcmp(resource->name, field))
            return true;
    return false;
}

} // namespace

VorlImage::VorlImage() : VorlGlobalEntity(image_class), name(string_copy("")) {}

VorlImage::VorlImage(const char *image_name)
    : VorlGlobalEntity(image_class), name(string_copy(image_name ? image_name : ""))
{
}

VorlImage::~VorlImage()
{
    // Pixel buffers come from malloc: plug-in loaders have no other allocator.
    free(data);
    if (name)
        myfree(name);
    if (origname)
        myfree(origname);
}

int VorlImage::set_value_check(VorlResource *resource, void *value)
{
    if (!describes_pixels(resource))
        return 1;
    printf("image '%s': resource %s describes the pixels and can't be set\n", name ? name : "",
           resource->name);
    return 0;
}

VorlClass *init_and_register_class_image()
{
    image_class = new VorlImageClass();

    // Offsets are measured on a real instance: offsetof is not defined for
    // a class with virtual functions.
    VorlImage probe;
    const char *base = reinterpret_cast<const char *>(static_cast<VorlEntity *>(&probe));
    auto offset = [base](const void *field) {
        return static_cast<int>(static_cast<const char *>(field) - base);
    };
    image_class->add_resource("width", "int", offset(&probe.width), sizeof probe.width, 0);
    image_class->add_resource("height", "int", offset(&probe.height), sizeof probe.height, 0);
    image_class->add_resource("depth", "int", offset(&probe.depth), sizeof probe.depth, 0);
    image_class->add_resource("amask", "int", offset(&probe.amask), sizeof probe.amask, 0);
    // Read as an int, the pixel pointer's low 32 bits.
    image_class->add_resource("data", "int", offset(&probe.data), sizeof probe.data, 0);
    image_class->add_resource("name", "string", offset(&probe.name), sizeof probe.name, 0);
    image_class->add_resource("userdata", "int", offset(&probe.userdata), sizeof probe.userdata,
                              0);
    image_class->add_resource("index", "int", offset(&probe.index), sizeof probe.index, 0);
    vorl_register_class(image_class);
    return image_class;
}

VorlImage *new_vorlimage(const char *name)
{
    return plugin_boundary<VorlImage *>(__builtin_return_address(0), nullptr, [&]() -> VorlImage * {
        return new (std::nothrow) VorlImage(name);
    });
}

void free_vorlimage(VorlImage *image)
{
    delete image;
}

void vorl_image_set_dim(VorlImage *image, int width, int height, int depth)
{
    if (!image)
        return;
    image->width = width;
    image->height = height;
    image->depth = depth;
}

void vorl_image_get_dim(VorlImage *image, int *width, int *height, int *depth)
{
    if (!image)
        return;
    if (width)
        *width = image->width;
    if (height)
        *height = image->height;
    if (depth)
        *depth = image->depth;
}

void vorl_image_set_data(VorlImage *image, unsigned char *pixels)
{
    plugin_boundary(__builtin_return_address(0), [&] {
        if (!image)
            return;
        if (image->data != pixels)
            free(image->data);
        image->data = pixels;
    });
}

unsigned char *vorl_image_get_data(VorlImage *image)
{
    return image ? image->data : nullptr;
}

void vorl_image_set_alpha_mask(VorlImage *image, int flags)
{
    plugin_boundary(__builtin_return_address(0), [&] {
        if (image)
            image->amask = flags;
    });
}

int vorl_image_get_alpha_mask(VorlImage *image)
{
    return image ? image->amask : 0;
}
