// subdivision.cpp: an object's refined copies.
#include "model/model.h"

// Nothing refines yet: only copies already cached are answered.
VorlObject *VorlObject::get_subdivision()
{
    if (subdivision_level == 0 || subdivisions_dirty || subdivision_count < subdivision_level)
        return nullptr;
    return subdivisions.items[subdivision_level - 1];
}

int VorlObject::subdivide_to_level(int)
{
    return 0;
}

VorlObject *VorlObject::perform_subdivision()
{
    return nullptr;
}

VorlObject *VorlObject::get_and_remove_subdivision()
{
    return nullptr;
}
