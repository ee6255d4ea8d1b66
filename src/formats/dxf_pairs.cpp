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

DxfValueKind dxf_value_kind(int code)
{
    auto in = [code](int low, int high) { return code >= low && code <= high; };
    if (in(0, 9) || in(100, 105) || in(300, 369) || in(390, 399) || in(410, 419) ||
        in(430, 439) || in(470, 479) || in(999, 1009))
        return DxfValueKind::Word;
    if (code == 62)
        return DxfValueKind::Colour;
    if (in(10, 61) || in(63, 69) || in(110, 149) || in(210, 239) || in(460, 469) ||
        in(1010, 1059))
        return DxfValueKind::Real;
    if (in(70, 99) || in(170, 179) || in(270, 299) || in(370, 389) || in(400, 409) ||
        in(420, 429) || in(440, 459) || in(1060, 1071))
        return DxfValueKind::Whole;
    return DxfValueKind::Unknown;
}
