// plugin_boundary.cpp: where the program's own code lies, to tell a plug-in caller.
#include "model/plugin_boundary.h"

#include <link.h>

#include <cstdint>

namespace
{

struct Image {
    uintptr_t start = 0;
    uintptr_t end = 0;
};

// The loaded segments of the object that holds this file's code.
int find_own_image(struct dl_phdr_info *info, size_t, void *data)
{
    Image *image = static_cast<Image *>(data);
    const uintptr_t own = (uintptr_t)(void *)&called_from_plugin;
    uintptr_t start = UINTPTR_MAX;
    uintptr_t end = 0;
    for (int i = 0; i < info->dlpi_phnum; i++) {
        const ElfW(Phdr) &segment = info->dlpi_phdr[i];
        if (segment.p_type != PT_LOAD)
            continue;
        const uintptr_t from = info->dlpi_addr + segment.p_vaddr;
        if (from < start)
            start = from;
        if (from + segment.p_memsz > end)
            end = from + segment.p_memsz;
    }
    if (own < start || own >= end)
        return 0;
    *image = Image{start, end};
    return 1;
}

Image own_image()
{
    Image image;
    dl_iterate_phdr(find_own_image, &image);
    return image;
}

} // namespace

bool called_from_plugin(const void *address)
{
    static const Image image = own_image();
    const uintptr_t at = (uintptr_t)address;
    return image.end && (at < image.start || at >= image.end);
}
