// gl_state.cpp: GL probe, display colours, state switches, debug printers and render hooks.
#include "view/view.h"
#include "model/material.h"
#include "model/prefs_values.h"

#include <stdio.h>
#include <string.h>
#include <time.h>

#include <cstddef>

int old_opengl = 1;
int tex_obj_EXT = 0;
// Counts pushes made through opengl_push_matrix minus pops made through opengl_pop_matrix; direct
// glPushMatrix and glPopMatrix calls elsewhere leave it unchanged.
int stacksize = 0;
int renderlights = 1;
// These three hooks start null and change only through the three setters at the end of the file.
vorl_render_object_func render_callback = nullptr;
vorl_render_pass_func pre_render_callback = nullptr;
vorl_render_pass_func post_render_callback = nullptr;

// 50 % checkerboard: 32 rows of 32 bits, alternating 0xAAAAAAAA and 0x55555555.
GLubyte p50[128] = {
    0xAA, 0xAA, 0xAA, 0xAA, 0x55, 0x55, 0x55, 0x55, 0xAA, 0xAA, 0xAA, 0xAA, 0x55, 0x55, 0x55, 0x55,
    0xAA, 0xAA, 0xAA, 0xAA, 0x55, 0x55, 0x55, 0x55, 0xAA, 0xAA, 0xAA, 0xAA, 0x55, 0x55, 0x55, 0x55,
    0xAA, 0xAA, 0xAA, 0xAA, 0x55, 0x55, 0x55, 0x55, 0xAA, 0xAA, 0xAA, 0xAA, 0x55, 0x55, 0x55, 0x55,
    0xAA, 0xAA, 0xAA, 0xAA, 0x55, 0x55, 0x55, 0x55, 0xAA, 0xAA, 0xAA, 0xAA, 0x55, 0x55, 0x55, 0x55,
    0xAA, 0xAA, 0xAA, 0xAA, 0x55, 0x55, 0x55, 0x55, 0xAA, 0xAA, 0xAA, 0xAA, 0x55, 0x55, 0x55, 0x55,
    0xAA, 0xAA, 0xAA, 0xAA, 0x55, 0x55, 0x55, 0x55, 0xAA, 0xAA, 0xAA, 0xAA, 0x55, 0x55, 0x55, 0x55,
    0xAA, 0xAA, 0xAA, 0xAA, 0x55, 0x55, 0x55, 0x55, 0xAA, 0xAA, 0xAA, 0xAA, 0x55, 0x55, 0x55, 0x55,
    0xAA, 0xAA, 0xAA, 0xAA, 0x55, 0x55, 0x55, 0x55, 0xAA, 0xAA, 0xAA, 0xAA, 0x55, 0x55, 0x55, 0x55,
};

namespace
{

// Set while no context has answered the probe yet.
int probe_pending = 1;

const char *gl_text(GLenum which)
{
    return reinterpret_cast<const char *>(glGetString(which));
}

const char *or_unknown(const char *text)
{
    return text ? text : "unknown";
}

// Splits a 0xRRGGBB display colour into bytes. For example, 0x336699 gives r 0x33, g 0x66 and b
// 0x99, and any bits above the low 24 are dropped.
void colour_bytes(int i, GLubyte *r, GLubyte *g, GLubyte *b)
{
    int rgb = display_colour(i);
    *r = (GLubyte)((rgb >> 16) & 0xFF);
    *g = (GLubyte)((rgb >> 8) & 0xFF);
    *b = (GLubyte)(rgb & 0xFF);
}

// Diffuse and ambient both take the colour, while emission and specular are black, so a lit
// surface shows no glow and no highlight. The alpha rides in the colour's fourth component.
void lit_material(float r, float g, float b, float alpha)
{
    const GLfloat colour[4] = {r, g, b, alpha};
    const GLfloat black[4] = {0, 0, 0, 1};
    glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, colour);
    glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, colour);
    glMaterialfv(GL_FRONT_AND_BACK, GL_EMISSION, black);
    glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, black);
    glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, 1.0f);
}

// Lit colours divide the byte by 256, so white is 255/256 per channel.
void display_colour_lit(int i, float alpha)
{
    GLubyte r, g, b;
    colour_bytes(i, &r, &g, &b);
    lit_material(r / 256.0f, g / 256.0f, b / 256.0f, alpha);
}

void print_enabled(const char *name, GLenum cap)
{
    printf(" %s %s\n", name, glIsEnabled(cap) ? "TRUE" : "FALSE");
}

const char *error_text(GLenum error)
{
    return or_unknown(reinterpret_cast<const char *>(gluErrorString(error)));
}

} // namespace

// Matches whole space-separated words only. For example, "GL_EXT_texture" is not found in a list
// holding just "GL_EXT_texture_object". A NULL list, a NULL name or an empty name gives 0.
int extension_in_list(const char *extensions, const char *name)
{
    if (!extensions || !name || !*name)
        return 0;
    size_t length = strlen(name);
    const char *p = extensions;
    while (*p) {
        // Leading, repeated and trailing spaces are skipped here. A trailing run leaves an empty
        // word that cannot match the non-empty name, and p then ends at the terminator.
        while (*p == ' ')
            p++;
        const char *word = p;
        while (*p && *p != ' ')
            p++;
        if ((size_t)(p - word) == length && strncmp(word, name, length) == 0)
            return 1;
    }
    return 0;
}

// Only a "1.0" prefix counts. "1.0.5" is treated as 1.0, but "1.1" and "10.0" are not.
int gl_version_is_1_0(const char *version)
{
    return version && strncmp(version, "1.0", 3) == 0;
}

int QueryExtension(const char *name)
{
    return extension_in_list(gl_text(GL_EXTENSIONS), name);
}

void init_view3d()
{
    // One probe and one line per run: the scripts may make the first view
    // (which probes) before start-up asks.
    if (!probe_pending)
        return;
    const char *version = gl_text(GL_VERSION);
    // Without a current context every string is NULL: the first view probes again.
    if (!version)
        return;
    // Cleared only after a version string arrived, so a context-less call leaves the probe for
    // later, and once cleared the extension query and the printed line happen just once.
    probe_pending = 0;
    tex_obj_EXT = QueryExtension("GL_EXT_texture_object");
    old_opengl = gl_version_is_1_0(version);
    printf("OpenGL %s by %s, renderer: %s\n", version, or_unknown(gl_text(GL_VENDOR)),
           or_unknown(gl_text(GL_RENDERER)));
}

int view3d_probe_pending()
{
    return probe_pending;
}

// Indices outside 0 to 15 give 0, which is black once split into bytes.
int display_colour(int i)
{
    // The preference record does not keep the colours in number order.
    switch (i) {
    case 0:
        return prefs.col_foreground;
    case 1:
        return prefs.col_background;
    case 2:
        return prefs.col_line;
    case 3:
        return prefs.col_selline;
    case 4:
        return prefs.col_vert;
    case 5:
        return prefs.col_selvert;
    case 6:
        return prefs.col_box;
    case 7:
        return prefs.col_grid;
    case 8:
        return prefs.col_axis;
    case 9:
        return prefs.col_3dgrid;
    case 10:
        return prefs.col_3dbackground;
    case 11:
        return prefs.col_xaxis;
    case 12:
        return prefs.col_yaxis;
    case 13:
        return prefs.col_zaxis;
    case 14:
        return prefs.col_edge;
    case 15:
        return prefs.col_locked;
    default:
        return 0;
    }
}

void set_col(int i)
{
    GLubyte r, g, b;
    colour_bytes(i, &r, &g, &b);
    glColor3ub(r, g, b);
}

void set_col_alpha(int i, int alpha)
{
    GLubyte r, g, b;
    colour_bytes(i, &r, &g, &b);
    // Only the low byte of alpha is used. For example, 255 is opaque, but 256 wraps to 0 and is
    // fully transparent.
    glColor4ub(r, g, b, (GLubyte)(alpha & 0xFF));
}

void set_col_lit(int i)
{
    display_colour_lit(i, 1.0f);
}

// Transparency is turned into alpha, so 0.25 transparency draws with alpha 0.75.
void set_col_lit_alpha(int i, float transparency)
{
    display_colour_lit(i, 1.0f - transparency);
}

void rgb_col_set(float r, float g, float b)
{
    lit_material(r, g, b, 1.0f);
}

void gl_col_long(int rgb)
{
    glColor3ub((GLubyte)((rgb >> 16) & 0xFF), (GLubyte)((rgb >> 8) & 0xFF), (GLubyte)(rgb & 0xFF));
}

void col_set_simple(int index)
{
    VorlMaterial *material = vorl_palette_get_material(index);
    if (material)
        glColor3fv(material->diffuse);
}

void cache_material(void) {}

// Blending uses source alpha over one minus source alpha, which smoothed line edges need. The off
// switch disables blending outright, even if it was enabled before the on switch.
void anti_alias_lines_on()
{
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_LINE_SMOOTH);
}

void anti_alias_lines_off()
{
    glDisable(GL_BLEND);
    glDisable(GL_LINE_SMOOTH);
}

// The GL's own state is read first, and a switch happens only when it differs from the wanted one;
// any non-zero on means enabled.
void set_lighting(int on)
{
    int is_on = glIsEnabled(GL_LIGHTING) ? 1 : 0;
    if (is_on == (on ? 1 : 0))
        return;
    if (on)
        glEnable(GL_LIGHTING);
    else
        glDisable(GL_LIGHTING);
}

void gl_set_lighting(int on)
{
    set_lighting(on);
}

void opengl_push_matrix()
{
    glPushMatrix();
    stacksize++;
}

void opengl_pop_matrix()
{
    glPopMatrix();
    stacksize--;
}

// Indices 0, 1, 3, 4 and 5 each turn the current matrix by a quarter or half turn. Index 2 and any
// other value leave it unchanged.
void opengl_rotate_to_projection(int p)
{
    switch (p) {
    case 0:
        glRotatef(90.0f, 1, 0, 0);
        break;
    case 1:
        glRotatef(90.0f, 0, 0, 1);
        break;
    case 3:
        glRotatef(-90.0f, 1, 0, 0);
        break;
    case 4:
        glRotatef(-90.0f, 0, 0, 1);
        break;
    case 5:
        glRotatef(180.0f, 0, 0, 1);
        break;
    default:
        break;
    }
}

void gl_add_vertex(const point3_t *point, float dx, float dy, float dz)
{
    glVertex3f(point->x + dx, point->y + dy, point->z + dz);
}

void gl_flush()
{
    glFlush();
}

// Whole seconds since the epoch, as time() gives them.
long get_time()
{
    return (long)time(nullptr);
}

void print_attrib(const char *label)
{
    printf("\nGL ATTRIBUTES %s\n", label ? label : "");
    print_enabled("LIGHTING", GL_LIGHTING);
    print_enabled("BLEND", GL_BLEND);
    print_enabled("TEXTURE", GL_TEXTURE_2D);
    print_enabled("COLOR_MATERIAL", GL_COLOR_MATERIAL);
    print_enabled("NORMALIZE", GL_NORMALIZE);
    print_enabled("POINT_SMOOTH", GL_POINT_SMOOTH);
    print_enabled("DEPTH_TEST", GL_DEPTH_TEST);
}

// Prints the value in hex, then its lowest bits from the highest down. For example, value 5 with
// bits 4 prints "5 0101". A bits count of zero or below prints only the hex.
void print_bin(unsigned value, int bits)
{
    printf("%x ", value);
    // An unsigned holds 32 bits; more would shift past its width.
    if (bits > 32)
        bits = 32;
    for (int bit = bits - 1; bit >= 0; bit--)
        putchar((value >> bit) & 1u ? '1' : '0');
    putchar('\n');
}

// The first error read is printed even when it is GL_NO_ERROR. The loop then drains and prints any
// further queued errors.
void pgl(const char *label)
{
    printf("GLERROR REPORT %s error - %s\n", label ? label : "", error_text(glGetError()));
    // Bounded, so a GL that keeps reporting errors cannot hang the caller.
    for (int guard = 0; guard < 64; guard++) {
        GLenum error = glGetError();
        if (error == GL_NO_ERROR)
            break;
        printf("GLERROR %s\n", error_text(error));
    }
}

// Each setter replaces the previous hook, and passing null clears it.
void vorl_set_render_object_callback(vorl_render_object_func fn)
{
    render_callback = fn;
}

void vorl_set_pre_render_object_callback(vorl_render_pass_func fn)
{
    pre_render_callback = fn;
}

void vorl_set_post_render_object_callback(vorl_render_pass_func fn)
{
    post_render_callback = fn;
}
