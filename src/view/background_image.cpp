// background_image.cpp: background images of the views.
#include "model/texture.h"
#include "modelling/surface_attributes.h"
#include "shell/program.h"
#include "view/view.h"

#include <cstdio>

// Keeps the image pointer on the view, builds its texture only when there is an image and a GL
// widget, and asks for a redraw either way.
void VorlViewWin::set_background_image(VorlImage *image)
{
    background_image = image;
    // The texture lives in this view's context.
    set_current();
    if (image && togl)
        texture_build(image);
    request_redraw();
}

// Also puts the offset and scale back to their defaults (0, 0 and 1); the redraw is left to the
// caller.
void VorlViewWin::clear_background_image()
{
    background_image = nullptr;
    background_image_xoffset = 0;
    background_image_yoffset = 0;
    background_image_scale = 1.0f;
}

int command_load_background_image(const char *filename, int windownum)
{
    VorlImage *image = texture_read(filename, filename);
    if (!image) {
        message_dialog("Failed to load '%s' as a background image", filename);
        return 0;
    }
    // Counts the views given the image; with windownum -1 every view shares the same image.
    int taken = 0;
    for (listitem *link = view_list; link; link = link->next) {
        VorlViewWin *view = static_cast<VorlViewWin *>(link->data);
        if (windownum == -1 || view->id == windownum) {
            view->set_background_image(image);
            taken++;
            // A particular id is matched once: the first view with that id takes the image and the
            // walk stops.
            if (windownum != -1)
                break;
        }
    }
    // No view took it (an unknown id): nothing else will ever free it.
    if (!taken)
        free_vorlimage(image);
    redraw_all();
    // Returns 0 whether the load succeeded or failed.
    return 0;
}

void command_view_clear_background_image(int windownum)
{
    for (listitem *link = view_list; link; link = link->next) {
        VorlViewWin *view = static_cast<VorlViewWin *>(link->data);
        if (windownum == -1 || view->id == windownum) {
            view->clear_background_image();
            if (windownum != -1)
                break;
        }
    }
    redraw_all();
}

int command_file_select_background_image(int windownum)
{
    const char *chosen = file_select_texture_name("Load a background image");
    // A null name means nothing was chosen, so nothing is loaded.
    if (!chosen)
        return 0;
    command_load_background_image(chosen, windownum);
    return 0;
}
