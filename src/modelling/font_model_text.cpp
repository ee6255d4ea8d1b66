// font_model_text.cpp: 3D text made of copies of the glyphs of a font model.
#include "model/bounds.h"
#include "model/file_names.h"
#include "model/hierarchy.h"
#include "model/native_file.h"
#include "model/notify.h"
#include "model/object.h"
#include "model/object_class.h"
#include "model/object_transform.h"
#include "model/prefs_values.h"
#include "model/world.h"
#include "modelling/text3d.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

// The font model: out of the world, owned here.
VorlObject *font_object = nullptr;
// The path it was read from.
std::string font_name;
// The glyph of each character: the first object of the font model (preorder)
// named by that one character. Built at load time, so that a text costs one
// lookup per character whatever the size of the font model.
std::array<VorlObject *, 256> glyphs{};
// What a copy of each glyph makes: the surfaces and vertices of its tree.
struct GlyphMade {
    double surfaces = 0;
    double vertices = 0;
};
std::array<GlyphMade, 256> glyph_made{};

const char *font_path()
{
    return prefs.fontpath ? prefs.fontpath : "";
}

void index_glyphs()
{
    glyphs.fill(nullptr);
    for (VorlObject *object : object_tree_preorder(font_object)) {
        const char *name = object->name;
        if (!name || !name[0] || name[1])
            continue;
        VorlObject *&glyph = glyphs[static_cast<unsigned char>(name[0])];
        if (!glyph)
            glyph = object;
    }
    for (size_t c = 0; c < glyphs.size(); c++) {
        glyph_made[c] = GlyphMade();
        if (glyphs[c])
            for (VorlObject *part : object_tree_preorder(glyphs[c])) {
                glyph_made[c].surfaces += part->numsurface;
                glyph_made[c].vertices += part->numvert;
            }
    }
}

void unload_font()
{
    if (font_object)
        object_free(font_object);
    font_object = nullptr;
    font_name.clear();
    glyphs.fill(nullptr);
    glyph_made.fill(GlyphMade());
}

// The font model of the preference fontpath, read when it is not yet.
// Results: false after the messages of a font that cannot be read.
bool font_ready()
{
    if (font_object && font_name == font_path())
        return true;
    printf("Loading font file '%s'\n", font_path());
    if (setup_font())
        return true;
    printf("create_text: no font loaded\n");
    return false;
}

} // namespace

int setup_font()
{
    unload_font();
    // A copy: the read may let a script change the preference meanwhile.
    const std::string path = font_path();
    // The font model is no model of the user's: it must not become the file
    // that relative texture names and saving refer to.
    const std::string current = current_file_path();
    VorlObject *font;
    {
        // A font model that cannot be read is said on standard output
        // alone, at every text: a dialog each time would stand in the way.
        MutedMessageDialogs quiet;
        font = vorl_import_vorl(path.c_str());
    }
    if (!font) {
        printf("no font loaded\n");
        return 0;
    }
    set_current_file(current.c_str());
    font_object = font;
    font_name = path;
    index_glyphs();
    display_message("font loaded");
    return 1;
}

VorlObject *find_named_object(const char *name, VorlObject *object)
{
    if (!name)
        return nullptr;
    for (VorlObject *each : object_tree_preorder(object ? object : world))
        if (each->name && !strcmp(each->name, name))
            return each;
    return nullptr;
}

VorlObject *create_text(const char *text)
{
    if (!font_ready())
        return nullptr;
    if (!text)
        text = "";
    VorlObject *result = vorl_new_object();
    if (!result)
        return nullptr;
    object_set_name(result, text);

    const float gap = static_cast<float>(prefs.font_char_offset);
    point3_t pen = {0, 0, 0};
    float line_height = 0;
    listitem *tail = nullptr;
    for (const char *c = text; *c; c++) {
        if (*c == '\n') {
            pen.x = 0;
            pen.y -= line_height;
            continue;
        }
        if (*c == ' ') {
            pen.x += 0.5f;
            continue;
        }
        VorlObject *glyph = glyphs[static_cast<unsigned char>(*c)];
        if (!glyph) {
            printf("no font char for %c\n", *c);
            continue;
        }
        VorlObject *copy = object_clone(glyph);
        if (!copy)
            continue;
        listitem *link = object_add_child_fast(result, copy, tail);
        if (!link) {
            object_free(copy);
            continue;
        }
        tail = link;
        translate_object_abs(copy, &pen);
        point3_t extent;
        find_object_size(copy, &extent);
        pen.x += gap + extent.x;
        line_height = std::max(line_height, extent.y);
    }
    if (!result->childrenlist) {
        printf("no chars created\n");
        object_free(result);
        return nullptr;
    }
    return result;
}

bool text_made_counts(const char *text, double *surfaces, double *vertices)
{
    if (!font_ready())
        return false;
    *surfaces = 0;
    *vertices = 0;
    for (const char *c = text ? text : ""; *c; c++) {
        const GlyphMade &made = glyph_made[static_cast<unsigned char>(*c)];
        *surfaces += made.surfaces;
        *vertices += made.vertices;
    }
    return true;
}

VorlObject *add_text(const char *text)
{
    VorlObject *object = create_text(text);
    if (!object)
        return nullptr;
    if (!add_undoable_world_add_object("add text", object)) {
        object_free(object);
        return nullptr;
    }
    redraw_all();
    return object;
}
