// view_pixels.cpp: a Tcl extension for the GUI tests only. A test script
// loads it into the running program; it adds the command
// "vorltest_view_rows VIEWID", which draws that view now (without showing
// it) and answers its pixels as a list of rows from the top, each a list of
// #rrggbb colours: the form a Tk photo image takes with "put", and one a
// script can probe with lindex.
#include <tcl.h>

#include <cstdio>
#include <string>

// The host's exported functions (the program is linked with its symbols
// exported, as plug-ins rely on).
extern "C" {
void *vorl_winid_to_view(int id);
void vorl_win_render_noswap(void *win);
unsigned char *vorl_win_get_pixels(void *win, int *width, int *height);
}
int myfree(void *block);

extern "C" int Vorltestpixels_Init(Tcl_Interp *interp);

namespace {

int view_rows(ClientData, Tcl_Interp *interp, int objc, Tcl_Obj *const objv[])
{
    int id;
    if (objc != 2) {
        Tcl_WrongNumArgs(interp, 1, objv, "viewid");
        return TCL_ERROR;
    }
    if (Tcl_GetIntFromObj(interp, objv[1], &id) != TCL_OK)
        return TCL_ERROR;
    void *view = vorl_winid_to_view(id);
    if (!view) {
        Tcl_SetObjResult(interp, Tcl_NewStringObj("no such view", -1));
        return TCL_ERROR;
    }
    vorl_win_render_noswap(view);
    int width = 0, height = 0;
    unsigned char *pixels = vorl_win_get_pixels(view, &width, &height);
    if (!pixels) {
        Tcl_SetObjResult(interp, Tcl_NewStringObj("no pixels", -1));
        return TCL_ERROR;
    }
    // GL rows run from the bottom.
    Tcl_Obj *rows = Tcl_NewListObj(0, nullptr);
    for (int y = height - 1; y >= 0; y--) {
        Tcl_Obj *row = Tcl_NewListObj(0, nullptr);
        for (int x = 0; x < width; x++) {
            const unsigned char *p = pixels + (static_cast<size_t>(y) * width + x) * 3;
            char colour[8];
            snprintf(colour, sizeof colour, "#%02x%02x%02x", p[0], p[1], p[2]);
            Tcl_ListObjAppendElement(nullptr, row, Tcl_NewStringObj(colour, 7));
        }
        Tcl_ListObjAppendElement(nullptr, rows, row);
    }
    myfree(pixels);
    Tcl_SetObjResult(interp, rows);
    return TCL_OK;
}

} // namespace

extern "C" __attribute__((visibility("default"))) int Vorltestpixels_Init(Tcl_Interp *interp)
{
    Tcl_CreateObjCommand(interp, "vorltest_view_rows", view_rows, nullptr, nullptr);
    return TCL_OK;
}
