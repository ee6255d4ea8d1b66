// The lines of a DXF file.
#include "formats/dxf_pairs.h"

#include "model/file_text.h"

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

// Why a drawing that is no DXF text is refused before its pairs are read:
// the binary form begins with its own line, then a control-Z and a zero
// byte, and holds its group codes as bytes. Results: NULL for text.
const char *dxf_text_refusal(FILE *file)
{
    static const char kBinarySentinel[] = "AutoCAD Binary DXF\r\n\x1a";
    if (file_begins_utf16(file))
        return kUtf16TextRefused;
    char start[sizeof kBinarySentinel];
    const size_t got = fread(start, 1, sizeof start, file);
    rewind(file);
    if (got == sizeof start && memcmp(start, kBinarySentinel, sizeof start) == 0)
        return "DXF import: the file is a binary DXF, which is not read: only DXF text is";
    return nullptr;
}
