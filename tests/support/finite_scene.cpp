// finite_scene.cpp: the first number of a tree or the palette that is not finite.
#include "support/finite_scene.h"

#include "model/file_text.h"
#include "model/hierarchy.h"
#include "model/material.h"
#include "model/surface.h"

#include <cmath>

namespace {

std::string object_named(const VorlObject *object, const char *what)
{
    // A null name still gives a readable message, with empty quotes.
    return std::string("object '") + (object->name ? object->name : "") + "': " + what;
}

} // namespace

std::string non_finite_number(VorlObject *root)
{
    // Positions, centres and rotations are checked over the whole tree first, so such a number is
    // reported before any texture coordinate, even one in an earlier object.
    if (VorlObject *object = object_tree_find_non_finite(root))
        return object_named(object, "a position, centre or rotation");
    for (VorlObject *object : object_tree_preorder(root))
        for (listitem *link = object->surfacelist; link; link = link->next)
            for (listitem *c = ((Surface *)link->data)->corners; c; c = c->next) {
                const svertex_t *corner = (const svertex_t *)c->data;
                if (!std::isfinite(corner->u) || !std::isfinite(corner->v))
                    return object_named(object, "a texture coordinate");
            }
    // The palette is checked only when the tree had nothing to report, and the lowest failing
    // material index is the one named.
    for (int i = 0; i < vorl_get_num_palette(); i++) {
        const VorlMaterial *m = vorl_palette_get_material(i);
        bool finite = std::isfinite(m->shininess) && std::isfinite(m->transparency);
        // Only the first three components of each colour are checked.
        for (const float *colour : {m->diffuse, m->ambient, m->specular, m->emissive})
            for (int k = 0; k < 3; k++)
                finite = finite && std::isfinite(colour[k]);
        if (!finite)
            return "material " + std::to_string(i) + ": a colour, shininess or transparency";
    }
    return "";
}
