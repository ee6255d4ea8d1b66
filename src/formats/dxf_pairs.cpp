// The lines of a DXF file.
#include "formats/dxf_pairs.h"

#include <cstring>

char *dxf_trimmed(char *value)
{
    while (*value == ' ' || *value == '\t')
        value++;
    size_t length = strlen(value);
    while (length && (value[length - 1] == ' ' || value[length - 1] == '\t' ||
                      value[length - 1] == '\r'))
        value[--length] = '\0';
    return value;
}
