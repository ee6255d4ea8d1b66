// notify.cpp: the notices of the lower layers, handed to whichever hooks are installed.
#include "model/notify.h"

#include "model/formatted_text.h"
#include "model/alloc.h"
#include "model/gesture_hold.h"
#include "model/camera.h"
#include "model/object_class.h"
#include "model/texture.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <string>

int current_progress = 0;

namespace {

UiHooks ui = {};
ViewHooks views = {};
long dialogs_shown = 0;
long messages_said = 0;
long last_dialog_said = -1; // messages_said when the newest dialog was shown
std::string last_dialog_line;
// Guards alive: MutedMessageDialogs nest.
int dialogs_muted = 0;

// The line of a box that the status line repeats: its first line, and
// while the line ends in ':' (a heading, "Load file:", or a lead-in to the
// cause) the next line of text, so that the line says what the box is
// about and not only under which heading.
std::string status_line_of_box(const std::string &text)
{
    // Takes the first line, then keeps appending the next non-blank line while the text so far
    // ends in ':'. For "Load file:\n\nno such file" the first line is "Load file:",
    // find_first_not_of skips both newlines, and the result is "Load file: no such file"; std::min
    // turns a missing newline (npos) into the text's end.
    size_t end = std::min(text.find('\n'), text.size());
    std::string line = text.substr(0, end);
    while (!line.empty() && line.back() == ':') {
        const size_t next = text.find_first_not_of('\n', end);
        // Only newlines follow, so the line keeps its trailing colon.
        if (next == std::string::npos)
            break;
        end = std::min(text.find('\n', next), text.size());
        line += " " + text.substr(next, end - next);
    }
    return line;
}

} // namespace

void install_ui_hooks(const UiHooks *hooks)
{
    // A null pointer installs empty hooks, so each notice falls back to printf or is dropped.
    ui = hooks ? *hooks : UiHooks{};
}

void install_view_hooks(const ViewHooks *hooks)
{
    views = hooks ? *hooks : ViewHooks{};
}

long message_dialog_count()
{
    return dialogs_shown;
}

long messages_said_count()
{
    return messages_said;
}

void display_refusal_or(long since, const char *otherwise)
{
    // Shows the newest dialog's status line when a dialog was the last message said after `since`,
    // otherwise `otherwise`.
    if (const char *line = dialog_said_last_since(since))
        display_message("%s", std::string(line).c_str());
    else
        display_message("%s", otherwise);
}

const char *dialog_said_last_since(long since)
{
    // Null when nothing was said after `since`, or when a later display_message moved
    // messages_said past the dialog. Example: since 3, a dialog makes both counters 4 and its line
    // is returned; one later message makes messages_said 5 and null is returned.
    if (messages_said <= since || last_dialog_said != messages_said)
        return nullptr;
    return last_dialog_line.c_str();
}

MutedMessageDialogs::MutedMessageDialogs()
{
    dialogs_muted++;
}

MutedMessageDialogs::~MutedMessageDialogs()
{
    dialogs_muted--;
}

int message_dialog(const char *format, ...)
{
    // While any MutedMessageDialogs guard lives, the dialog is neither counted, formatted nor
    // recorded, yet still reports 1.
    if (dialogs_muted)
        return 1;
    dialogs_shown++;
    va_list args;
    va_start(args, format);
    FormattedText message(format, args);
    va_end(args);
    // A dialog also counts as a message, so equal counters later prove that no message followed
    // it.
    last_dialog_said = ++messages_said;
    last_dialog_line = status_line_of_box(message.text());
    if (ui.dialog)
        ui.dialog(message.text());
    else
        printf("%s\n", message.text());
    return 1;
}

bool question_dialog(const char *format, ...)
{
    va_list args;
    va_start(args, format);
    FormattedText question(format, args);
    va_end(args);
    if (ui.question)
        return ui.question(question.text());
    // Without a question hook the question is printed and always answered false.
    printf("%s\n", question.text());
    return false;
}

void display_message(const char *format, ...)
{
    va_list args;
    va_start(args, format);
    FormattedText message(format, args);
    va_end(args);
    // Counts the message without setting last_dialog_said, which hides an earlier dialog from
    // dialog_said_last_since.
    messages_said++;
    debugf("%s\n", message.text());
    if (ui.message)
        ui.message(message.text());
}

void display_status()
{
    if (ui.status)
        ui.status();
    debugf("done display status\n");
}

void set_progress_bar(int percent)
{
    if (ui.progress)
        ui.progress(percent);
    // Kept even when no progress hook is installed.
    current_progress = percent;
}

const char *tcl_call(const char *proc, ...)
{
    if (!ui.call)
        return "";
    va_list args;
    va_start(args, proc);
    va_list counting;
    // The arguments must end with a null pointer; they are counted on a copy so that `args` can
    // still be read from the start.
    va_copy(counting, args);
    int count = 0;
    while (va_arg(counting, const char *))
        count++;
    va_end(counting);
    // No exceptions: plug-ins' C code calls this.
    const char *few[16];
    // Up to 16 words live on the stack and more are malloc'd; if malloc fails the hook is never
    // called and the answer stays "".
    const char **words = count <= 16 ? few
                                     : static_cast<const char **>(malloc(count * sizeof(char *)));
    const char *answer = "";
    if (words) {
        for (int i = 0; i < count; i++)
            words[i] = va_arg(args, const char *);
        answer = ui.call(proc, count, words);
        if (words != few)
            free(words);
    }
    va_end(args);
    return answer;
}

void ui_update_linked_var(void *address)
{
    if (ui.linked_var_changed)
        ui.linked_var_changed(address);
}

void create_texture_menubutton(const char *label, int index)
{
    if (ui.texture_listed)
        ui.texture_listed(label, index);
}

void redraw_all(void)
{
    if (views.redraw)
        views.redraw();
}

void redraw_and_show_status()
{
    redraw_all();
    display_status();
}

void notify_object_forgotten(VorlObject *object)
{
    if (views.object_forgotten)
        views.object_forgotten(object);
}

void notify_release_buffers(VorlObject *object)
{
    if (views.release_buffers)
        views.release_buffers(object);
}

void notify_texture_added(VorlImage *image)
{
    if (views.texture_added)
        views.texture_added(image);
}

void cancel_draw_object()
{
    if (views.cancel_drawing)
        views.cancel_drawing();
}

void notify_scene_changing()
{
    gesture_holds_let_go();
}

void fit_selected_all()
{
    if (views.fit_selection)
        views.fit_selection();
}

void notify_register_view_classes()
{
    if (views.register_classes)
        views.register_classes();
}

int default_view_size(int *width, int *height)
{
    // 0 when no default_size hook is installed.
    return views.default_size && views.default_size(width, height);
}

float pointer_view_distance(int pixels)
{
    // Without a hook every pixel distance maps to 0.
    return views.pointer_distance ? views.pointer_distance(pixels) : 0.0f;
}

VorlCamera *vorl_views_get_default_camera(void)
{
    // Null when no default_camera hook is installed.
    return views.default_camera ? views.default_camera() : nullptr;
}
