// plugin_scene.cpp: the scene as plug-ins read it (object names and contents).
#include "model/object_class.h"
#include "model/plugin_boundary.h"

// A NULL object gives NULL; otherwise the answer is the object's own name pointer.
const char *vorl_object_get_name(VorlObject *object)
{
    return object ? object->name : nullptr;
}

listitem *vorl_object_get_contents(VorlObject *object, int *numvert, int *numsurf, int *numkids,
                                   listitem **vertices, listitem **surfaces, listitem **kids)
{
    return plugin_boundary<listitem *>(__builtin_return_address(0), nullptr, [&]() -> listitem * {
        // Each out-pointer may be NULL and is then skipped; a NULL object sets every count to 0
        // and every list to NULL.
        if (numvert)
            *numvert = object ? object->numvert : 0;
        if (numsurf)
            *numsurf = object ? object->numsurface : 0;
        if (numkids)
            *numkids = object ? object->numchildren : 0;
        if (vertices)
            *vertices = object ? object->vertexlist : nullptr;
        if (surfaces)
            *surfaces = object ? object->surfacelist : nullptr;
        if (kids)
            *kids = object ? object->childrenlist : nullptr;
        // The children list is both the result and what *kids receives, so a caller that wants
        // only it may pass NULL for kids.
        return object ? object->childrenlist : nullptr;
    });
}
