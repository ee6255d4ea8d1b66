// uv_edit_mouse.cpp: the texture-coordinate editor's pointer: a press
// starts a drag (rubber band, move, resize, rotate, pan, zoom), motion
// previews it, the release applies it with one undo step.
#include "uv/uv_edit.h"
#include "model/prefs_values.h"
#include "shell/selection.h"

#include <tk.h>

// Passes the press position, the X button number and the modifier state to mousepress. Motion and
// release pass only the position.
void UVEdit::event_mouse_down(XEvent *event)
{
    mousepress(event->xbutton.x, event->xbutton.y, (int)event->xbutton.button,
               event->xbutton.state);
}

void UVEdit::event_mouse_move(XEvent *event)
{
    mousemoving(event->xmotion.x, event->xmotion.y);
}

void UVEdit::event_mouse_up(XEvent *event)
{
    mouserelease(event->xbutton.x, event->xbutton.y);
}

// True only while the selection box is valid and the point lies in that box grown by handle_margin
// on every side, edges included.
int UVEdit::mouse_in_bb(int x, int y) const
{
    return box_valid && uv_in_grown_box(box_pixels(), handle_margin, x, y);
}

int UVEdit::is_in_handle(int x, int y, int *code) const
{
    return uv_is_in_handle(box_pixels(), box_has_extent, handle_margin, prefs.handle_size, x, y,
                           code);
}

// Redraws the scene without swapping and sets the selected colour, so each preview outline lands
// on a fresh frame. preview_end then swaps it into view, so calls must run begin, draw, end.
void UVEdit::preview_begin()
{
    redraw_noswap();
    gl_col_long(prefs.uveditor_selectedcol);
}

void UVEdit::preview_end()
{
    swap_buffers();
}

namespace {

// Only these drags change the selection or its coordinates, so only they take drag_hold at the
// press. Pan, zoom and no drag leave it alone.
bool acts_on_selection(int mode)
{
    return mode == uv_drag_rubber_band || mode == uv_drag_move || mode == uv_drag_resize ||
           mode == uv_drag_rotate;
}

} // namespace

void UVEdit::mousepress(int x, int y, int button, unsigned state)
{
    // The scene may have changed under the editor since it last drew.
    catch_up();
    const int shift = qualifier_shift(state), control = qualifier_control(state);
    // The press point is the origin for whole-drag offsets (move, resize, rotate). The last point
    // gives per-event steps (zoom, pan).
    press_x = last_x = x;
    press_y = last_y = y;
    // Reset so a press with no motion reports zero travel.
    drag_dx = drag_dy = 0;
    prepare_opengl_mouse(0);
    int code = 0;
    const int in_box = mouse_in_bb(x, y);
    // Handles are tested only inside the grown box. Outside it, hit and code stay 0.
    const int hit = in_box ? is_in_handle(x, y, &code) : 0;
    const UVPress press = uv_press_rule(button, shift, control, in_box, hit, code);
    add_to_selection = press.add_to_selection;
    remove_from_selection = press.remove_from_selection;
    // Taken once at the press, so pressing or releasing control mid-drag does not switch to or
    // from centred resizing.
    scale_about_centre = control;
    drag_mode = press.mode;
    // Other modes leave press_handle at its previous value.
    if (press.mode == uv_drag_resize || press.mode == uv_drag_rotate)
        press_handle = press.handle;
    if (acts_on_selection(drag_mode))
        drag_hold.take();
    gl_flush();
}

void UVEdit::mousemoving(int x, int y)
{
    float u, v;
    // Converted before the switch so display_coords below shows the pointer in texture coordinates
    // whatever the mode.
    mouse_to_textureuv((float)x, (float)y, &u, &v);
    prepare_opengl_mouse(0);
    switch (drag_mode) {
    case uv_drag_none:
        set_cursor(uv_hover_code(box_pixels(), box_valid, box_has_extent, handle_margin,
                                 prefs.handle_size, x, y));
        break;
    case uv_drag_zoom:
        // Per-event step: moving the pointer up 10 pixels since the last event calls zoom(10).
        zoom(last_y - y);
        break;
    case uv_drag_pan:
        // Pixel travel is divided by zoom_scale: at zoom 2, a 10-pixel move adds 5 to pan_x.
        pan_x += (x - last_x) / zoom_scale;
        pan_y += (y - last_y) / zoom_scale;
        redisplay();
        break;
    case uv_drag_rubber_band:
        preview_begin();
        // Width and height are signed and go negative when dragging up or left of the press point.
        draw_rect(press_x, press_y, x - press_x, y - press_y);
        preview_end();
        break;
    case uv_drag_move:
        preview_begin();
        draw_bb(x - press_x, y - press_y, 0);
        preview_end();
        break;
    case uv_drag_resize:
        preview_begin();
        draw_sized_bb(x - press_x, y - press_y, press_handle);
        preview_end();
        break;
    case uv_drag_rotate: {
        // Only horizontal travel turns: 30 pixels at 0.5 degrees per pixel gives 15 degrees.
        const float degrees = uv_rotate_degrees(x - press_x, (float)prefs.mouse_rotate_degs);
        preview_begin();
        draw_rotated_bb(degrees);
        preview_end();
        display_angle(degrees);
        break;
    }
    default:
        break;
    }
    // A rotation shows its angle in place of the pointer coordinates.
    if (drag_mode != uv_drag_rotate)
        display_coords(u, v);
    // Stored after the switch, so the next event's zoom and pan steps are measured from here.
    last_x = x;
    last_y = y;
    drag_dx = x - press_x;
    drag_dy = y - press_y;
}

void UVEdit::mouserelease(int x, int y)
{
    set_current();
    // A drag let go of (drag_mode none) does nothing. Its own step ends
    // the hold first, so that its push does not let go of it.
    const int dragged = drag_mode;
    // Cleared first, so later motion only updates the hover cursor, even when the release returns
    // early.
    drag_mode = uv_drag_none;
    if (drag_hold.stale())
        forget_dead_items();
    drag_hold.end();
    // Nothing selected is no step either.
    const bool selected = !selected_surfaces.empty() || !selected_corners.empty();
    // A rubber band still runs with nothing selected, since it is how a selection is made.
    if (!selected && dragged != uv_drag_rubber_band) {
        set_cursor(0);
        gl_flush();
        redisplay();
        return;
    }
    switch (dragged) {
    case uv_drag_rubber_band:
        select(press_x, press_y, x, y, add_to_selection, remove_from_selection);
        break;
    case uv_drag_move: {
        float du, dv;
        // Example: 20 pixels right at zoom 2 on a 256-wide texture gives du = 20 / 2 / 256 ≈
        // 0.039. Downward pointer travel gives a negative dv.
        uv_move_delta(x - press_x, y - press_y, zoom_scale, texture_width, texture_height, &du,
                      &dv);
        // No travel means no undo record.
        if (du == 0 && dv == 0)
            break;
        push_coords_record("move texture coords");
        translate_selected_uvs(du, dv);
        finish_edit();
        break;
    }
    case uv_drag_resize: {
        const UVScale scale =
            uv_resize_rule(x - press_x, y - press_y, press_handle, scale_about_centre, zoom_scale,
                           texture_width, texture_height, box_min_u, box_min_v, box_max_u,
                           box_max_v);
        if (scale.su == 1 && scale.sv == 1)
            break;
        push_coords_record("resize texture coords");
        for (svertex_t *corner : selection_corners()) {
            // Each corner scales about the anchor: with anchor 0 and factor 2, u = 0.25 becomes
            // 0.5.
            corner->u = (corner->u - scale.au) * scale.su + scale.au;
            corner->v = (corner->v - scale.av) * scale.sv + scale.av;
        }
        finish_edit();
        break;
    }
    case uv_drag_rotate: {
        // Same formula as the preview, so the applied angle matches the last preview at this x.
        const float degrees = uv_rotate_degrees(x - press_x, (float)prefs.mouse_rotate_degs);
        if (degrees == 0)
            break;
        float cu, cv;
        get_bb_centre(&cu, &cv);
        push_coords_record("rotate texture coords");
        // Both the surface list and the corner list are turned, whichever of them holds the
        // selection.
        surfacelist_rotate_uv(selected_surfaces, cu, cv, degrees);
        svlist_rotate(selected_corners, cu, cv, degrees);
        finish_edit();
        break;
    }
    default:
        break;
    }
    set_cursor(0);
    gl_flush();
}
