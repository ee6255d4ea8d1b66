// xor_command.cpp: a Tcl extension for the GUI tests only. A test script
// loads it into the running program; it adds the command "vorltest_xor",
// which draws or erases the XOR feedback shapes the mouse code draws:
//   vorltest_xor rect VIEWID X Y W H ?stipple?   rubber band in window pixels
//   vorltest_xor line3d X1 Y1 Z1 X2 Y2 Z2 ?stipple?   model line in every view
//   vorltest_xor cross X Y Z ARM                 cross in every axis view
//   vorltest_xor cursor                          the 3D cursor's cross
// and "vorltest_window_pixels TKPATH", which answers what the X server
// holds in that window, as xwd would read it, in a dict: width, height and
// data (RGB bytes, rows from the top). The program
// is linked with its symbols exported, as plug-ins rely on.
#include "view/view.h"
#include "shell/tcl_bridge.h"

#include "support/window_pixels.h"

#include <tcl.h>
#include <tk.h>

#include <cstring>
#include <vector>

extern "C" int Vorltestxor_Init(Tcl_Interp *interp);

namespace {

int numbers(Tcl_Interp *interp, Tcl_Obj *const objv[], int count, double *out)
{
    for (int i = 0; i < count; i++)
        if (Tcl_GetDoubleFromObj(interp, objv[i], &out[i]) != TCL_OK)
            return 0;
    return 1;
}

int stippled(int objc, Tcl_Obj *const objv[], int at)
{
    return objc > at && !strcmp(Tcl_GetString(objv[at]), "stipple");
}

int xor_command(ClientData, Tcl_Interp *interp, int objc, Tcl_Obj *const objv[])
{
    if (objc < 2) {
        Tcl_WrongNumArgs(interp, 1, objv, "rect|line3d|cross|cursor ...");
        return TCL_ERROR;
    }
    const char *what = Tcl_GetString(objv[1]);
    double v[6];
    if (!strcmp(what, "rect") && objc >= 7 && numbers(interp, objv + 2, 5, v)) {
        VorlViewWin *view = vorl_winid_to_view((int)v[0]);
        if (!view) {
            Tcl_SetObjResult(interp, Tcl_NewStringObj("no such view", -1));
            return TCL_ERROR;
        }
        // As the mouse code does: window pixels, the foreground colour.
        vorl_view_prepare_for_2d_drawing(view);
        set_col(0);
        if (stippled(objc, objv, 7))
            view->xor_rect_stipple((int)v[1], (int)v[2], (int)v[3], (int)v[4]);
        else
            view->xor_rect((int)v[1], (int)v[2], (int)v[3], (int)v[4]);
        return TCL_OK;
    }
    if (!strcmp(what, "line3d") && objc >= 8 && numbers(interp, objv + 2, 6, v)) {
        point3_t p = {(float)v[0], (float)v[1], (float)v[2]};
        point3_t q = {(float)v[3], (float)v[4], (float)v[5]};
        if (stippled(objc, objv, 8))
            xor_3dline_stipple(&p, &q);
        else
            xor_3dline(&p, &q);
        return TCL_OK;
    }
    if (!strcmp(what, "cross") && objc == 6 && numbers(interp, objv + 2, 4, v)) {
        point3_t p = {(float)v[0], (float)v[1], (float)v[2]};
        xor_cross_all(&p, (int)v[3]);
        return TCL_OK;
    }
    if (!strcmp(what, "cursor") && objc == 2) {
        xor_cursor_all();
        return TCL_OK;
    }
    if (!*Tcl_GetStringResult(interp))
        Tcl_SetObjResult(interp, Tcl_NewStringObj("bad vorltest_xor arguments", -1));
    return TCL_ERROR;
}

int window_pixels(ClientData, Tcl_Interp *interp, int objc, Tcl_Obj *const objv[])
{
    if (objc != 2) {
        Tcl_WrongNumArgs(interp, 1, objv, "tkpath");
        return TCL_ERROR;
    }
    Tk_Window tkwin = Tk_NameToWindow(interp, Tcl_GetString(objv[1]), Tk_MainWindow(interp));
    if (!tkwin)
        return TCL_ERROR;
    const int width = Tk_Width(tkwin), height = Tk_Height(tkwin);
    std::vector<unsigned char> rgb;
    if (!read_window_rgb(Tk_Display(tkwin), Tk_WindowId(tkwin), width, height, &rgb)) {
        Tcl_SetObjResult(interp, Tcl_NewStringObj("XGetImage failed", -1));
        return TCL_ERROR;
    }
    Tcl_Obj *result = Tcl_NewDictObj();
    Tcl_DictObjPut(interp, result, Tcl_NewStringObj("width", -1), Tcl_NewIntObj(width));
    Tcl_DictObjPut(interp, result, Tcl_NewStringObj("height", -1), Tcl_NewIntObj(height));
    Tcl_DictObjPut(interp, result, Tcl_NewStringObj("data", -1),
                   Tcl_NewByteArrayObj(rgb.data(), (int)rgb.size()));
    Tcl_SetObjResult(interp, result);
    return TCL_OK;
}

} // namespace

extern "C" __attribute__((visibility("default"))) int Vorltestxor_Init(Tcl_Interp *interp)
{
    Tcl_CreateObjCommand(interp, "vorltest_xor", xor_command, nullptr, nullptr);
    Tcl_CreateObjCommand(interp, "vorltest_window_pixels", window_pixels, nullptr, nullptr);
    return TCL_OK;
}
