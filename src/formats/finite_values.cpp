// Materials read from files, made finite before the palette keeps them.
#include "formats/formats.h"
#include "model/material.h"

void material_template_zero_non_finite(material_template_t *values)
{
    for (float *colour : {values->diffuse, values->ambient, values->specular, values->emissive})
        for (int i = 0; i < 3; i++)
            colour[i] = finite_or_zero(colour[i]);
    values->shininess = finite_or_zero(values->shininess);
    values->transparency = finite_or_zero(values->transparency);
}
