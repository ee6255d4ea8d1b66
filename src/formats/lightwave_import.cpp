// The LightWave importer: a scene or an object file, told apart by the
// first four bytes.
#include "formats/formats.h"
#include "model/file_text.h"
#include "model/load_notes.h"
#include "model/object_class.h"

#include <cstdio>
#include <cstring>

extern "C" const char vorl_import_lightwave_info[] = "internal, by Talbrook";

VorlObject *vorl_import_lightwave(char *path)
{
    FILE *file = fopen(path, "rb");
    if (!file) {
        load_note("can't open file '%s'\n", path);
        return nullptr;
    }
    // A scene written with a byte order mark is a scene all the same.
    char type[7];
    size_t got = fread(type, 1, sizeof type, file);
    fclose(file);
    if (got >= 3 && memcmp(type, "\xEF\xBB\xBF", 3) == 0) {
        memmove(type, type + 3, got - 3);
        got -= 3;
    }
    if (begins_utf16((const unsigned char *)type, got)) {
        load_note("%s\n", kUtf16TextRefused);
        return nullptr;
    }
    if (got < 4) {
        load_note("error whilst reading file type\n");
        return nullptr;
    }
    if (memcmp(type, "LWSC", 4) == 0)
        return load_lightwave_scene(path);
    if (memcmp(type, "FORM", 4) == 0)
        return load_lightwave_object(path);
    display_message("'%s' is not a Lightwave file", path);
    load_note("'%s' is not a Lightwave file\n", path);
    return nullptr;
}
