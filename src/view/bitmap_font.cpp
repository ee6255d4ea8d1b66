// bitmap_font.cpp: bitmap text for the windows, from a core X font.
#include "view/view.h"
#include "shell/tcl_bridge.h"

#include <tk.h>
#include <togl.h>

#include <GL/glx.h>

#include <cstdio>

namespace
{

const char kFontName[] = "fixed";
const int kCharacterCodes = 256;

// Characters without ink (the blank) come out of glXUseXFont as lists that
// do not move the raster position under Mesa, so words run together. Each
// becomes a one-pixel empty bitmap that advances by the character's width.
void give_blanks_their_width(Display *display, Font font_id, GLuint base)
{
    XFontStruct *metrics = XQueryFont(display, font_id);
    if (!metrics)
        return;
    static const GLubyte kNoInk = 0;
    for (int code = 0; code < kCharacterCodes; code++) {
        if (metrics->min_byte1 != 0 || code < (int)metrics->min_char_or_byte2 ||
            code > (int)metrics->max_char_or_byte2)
            continue;
        const XCharStruct &glyph = metrics->per_char
                                       ? metrics->per_char[code - metrics->min_char_or_byte2]
                                       : metrics->max_bounds;
        bool inked = glyph.rbearing > glyph.lbearing && glyph.ascent + glyph.descent > 0;
        if (inked || glyph.width <= 0)
            continue;
        glNewList(base + code, GL_COMPILE);
        glBitmap(1, 1, 0, 0, glyph.width, 0, &kNoInk);
        glEndList();
    }
    XFreeFontInfo(nullptr, metrics, 0);
}

} // namespace

GLuint bitmap_font_load(Togl *togl)
{
    Tk_Window tkwin = togl ? Togl_TkWin(togl) : nullptr;
    Tcl_Interp *tcl = togl ? Togl_Interp(togl) : nullptr;
    if (!tkwin || !tcl)
        return 0;
    Togl_MakeCurrent(togl);
    // Tk's font "fixed" carries the X font of that name (with Xft too, where
    // the core font is kept beside the outline one), so Tk opens and
    // closes the display's font for us.
    Tk_Font font = Tk_GetFont(tcl, tkwin, kFontName);
    if (!font) {
        Tcl_ResetResult(tcl);
        printf("can't load the X font \"%s\" for text\n", kFontName);
        return 0;
    }
    GLuint base = glGenLists(kCharacterCodes);
    if (base) {
        glXUseXFont(Tk_FontId(font), 0, kCharacterCodes, (int)base);
        give_blanks_their_width(Tk_Display(tkwin), Tk_FontId(font), base);
    } else
        printf("can't get display lists for the font \"%s\"\n", kFontName);
    // The bitmaps are in the display lists now.
    Tk_FreeFont(font);
    return base;
}
