// plugin_ui.cpp: menu items and file dialogs that plug-ins and the core ask the scripts for.
#include "model/alloc.h"
#include "model/plugin_boundary.h"
#include "shell/plugin_host.h"
#include "shell/tcl_bridge.h"

#include <string>

namespace {

// Turns a NULL text into an empty one, so that each argument still reaches the scripts as a word
// of its own.
const char *or_empty(const char *text)
{
    return text ? text : "";
}

// The Tk file-types list of pairs (description, pattern) ended by a NULL
// description.
std::string filter_list(const char *const *filters)
{
    std::string list;
    // Steps two at a time through (description, pattern) pairs and stops at the first NULL
    // description; a NULL array gives an empty list and a NULL pattern an empty one. Example:
    // {"Text", "*.txt", NULL} gives "{ { Text} { *.txt} } ".
    for (int i = 0; filters && filters[i]; i += 2) {
        list += "{ { ";
        list += filters[i];
        list += "} { ";
        list += or_empty(filters[i + 1]);
        list += "} } ";
    }
    return list;
}

// Each dialog keeps its answer in a buffer of its own, valid until its
// next call. A dialog whose script failed (a NULL answer) counts as
// cancelled: its error text is no file name.
const char *keep_answer(std::string &buffer, const char *answer)
{
    // Without an interpreter the answer is NULL, which a caller can tell apart from the empty text
    // of a cancel.
    if (!interp)
        return nullptr;
    // Copying into the dialog's own buffer gives a pointer that stays valid until that same dialog
    // is called again.
    buffer = answer ? answer : "";
    return buffer.c_str();
}

const char *ask_for_file(std::string &buffer, const char *proc, const char *title,
                         const char *const *filters, bool reset_filter,
                         const char *default_name = nullptr)
{
    std::string list = filter_list(filters);
    debugf("filter string '%s'\n", list.c_str());
    // Only the export and save dialogs set fsBox(currentfilter) to 0, and they do so before their
    // procedure is called.
    if (reset_filter)
        tcl_call("set", "fsBox(currentfilter)", "0", nullptr);
    // The default name goes to the procedure as a fourth word only when given; otherwise the
    // procedure gets just the title and the list.
    if (default_name)
        return keep_answer(buffer, tcl_call_answer(proc, or_empty(title), list.c_str(),
                                                   default_name, nullptr));
    return keep_answer(buffer, tcl_call_answer(proc, or_empty(title), list.c_str(), nullptr));
}

} // namespace

const char *vorl_add_tools_menu_item(const char *label, const char *command, const char *help)
{
    // Unlike the other menu functions here, this call runs inside plugin_boundary with the
    // caller's return address.
    return plugin_boundary<const char *>(__builtin_return_address(0), nullptr, [&]() -> const char * {
        return tcl_call("add_tools_menu_item", or_empty(label), or_empty(command), or_empty(help),
                        nullptr);
    });
}

const char *vorl_add_object_menu_item(const char *label, const char *command, const char *help)
{
    return tcl_call("add_object_menu_item", or_empty(label), or_empty(command), or_empty(help),
                    nullptr);
}

const char *vorl_add_vertex_menu_item(const char *label, const char *command, const char *help)
{
    return tcl_call("add_vertex_menu_item", or_empty(label), or_empty(command), or_empty(help),
                    nullptr);
}

const char *vorl_add_surface_menu_item(const char *label, const char *command, const char *help)
{
    return tcl_call("add_surface_menu_item", or_empty(label), or_empty(command),
                    or_empty(help), nullptr);
}

const char *vorl_add_export_menu_item(const char *label, const char *command)
{
    return tcl_call("add_export_menu_item", or_empty(label), or_empty(command), nullptr);
}

const char *vorl_add_menu_item(const char *menu, const char *label, const char *command)
{
    // A NULL or empty menu path would leave no command name to call, so nothing runs and the
    // answer is empty.
    if (!menu || !menu[0])
        return "";
    return tcl_call(menu, "add", "command", "-label", or_empty(label), "-command",
                    or_empty(command), nullptr);
}

// Any argument list is accepted, and none of its arguments is read.
const char *vorl_add_import_menu_item(...)
{
    message_dialog("vorl_add_import_menu_item() has been called from a plugin.\n"
                   "This function is no longer used: please get a newer version of the "
                   "plugin.\n\n"
                   "Plugin authors: use vorl_register_file_importer() instead, for example\n"
                   "vorl_register_file_importer(\"PF\", \".pf\", \"Point field files\", "
                   "import_pf, \"my point field importer\");");
    return "";
}

// The list is built as a std::string and handed back as a string_copy, which the caller frees with
// myfree.
char *vorl_filter_array_to_string(const char *const *filters)
{
    return string_copy(filter_list(filters).c_str());
}

const char *vorl_get_export_filename(const char *title, const char *const *filters)
{
    // Each dialog function has its own static buffer, so an answer from one dialog stays valid
    // while another dialog is asked.
    static std::string answer;
    return ask_for_file(answer, "get_exportfilename", title, filters, true);
}

const char *vorl_get_export_filename_with_suffix(const char *title, const char *const *filters,
                                                 const char *default_name)
{
    // A NULL default name becomes empty rather than absent, so this form always passes the
    // default-name word.
    static std::string answer;
    return ask_for_file(answer, "get_exportfilename", title, filters, true,
                        or_empty(default_name));
}

const char *vorl_get_save_filename(const char *title, const char *const *filters)
{
    static std::string answer;
    return ask_for_file(answer, "get_savefilename", title, filters, true);
}

const char *vorl_get_import_filename(const char *title, const char *const *filters)
{
    static std::string answer;
    // The import, load and texture dialogs leave fsBox(currentfilter) as it was.
    return ask_for_file(answer, "get_importfilename", title, filters, false);
}

const char *vorl_get_load_filename(const char *title, const char *const *filters)
{
    static std::string answer;
    return ask_for_file(answer, "get_loadfilename", title, filters, false);
}

const char *vorl_get_open_texturefilename(const char *title, const char *const *filters)
{
    static std::string answer;
    return ask_for_file(answer, "get_opentexturename", title, filters, false);
}

const char *vorl_get_export_folder(const char *title)
{
    static std::string answer;
    // There is no filter list here: the folder procedure gets the title alone.
    return keep_answer(answer, tcl_call_answer("get_exportfolder", or_empty(title), nullptr));
}
