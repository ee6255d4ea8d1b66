// file_registry.cpp: the importer and exporter registry; imports into and exports from the world.
#include "shell/file_registry.h"

#include "model/alloc.h"
#include "model/file_names.h"
#include "model/hierarchy.h"
#include "model/list.h"
#include "model/load_notes.h"
#include "model/notify.h"
#include "model/object.h"
#include "model/object_class.h"
#include "model/plugin_boundary.h"
#include "model/prefs_values.h"
#include "model/texture_load_report.h"
#include "model/unwritten_objects.h"
#include "model/world.h"
#include "shell/command_result.h"
#include "shell/plugin_host.h"
#include "shell/program.h"
#include "shell/read_in_part.h"
#include "shell/scene_aside.h"
#include "shell/scene_commands.h"

#include <sys/stat.h>
#include <tcl.h>

#include <cstring>
#include <new>
#include <optional>
#include <string>
#include <strings.h>
#include <vector>

listitem *vorl_file_importer_list = nullptr;
listitem *vorl_file_exporter_list = nullptr;

namespace {

char *copy_text(const char *text)
{
    size_t length = strlen(text);
    char *copy = static_cast<char *>(myalloc(static_cast<int>(length + 1)));
    if (copy)
        memcpy(copy, text, length + 1);
    return copy;
}

template <typename Record> void free_record(Record *record)
{
    if (!record)
        return;
    myfree(record->name);
    myfree(record->suffixes);
    myfree(record->description);
    myfree(record->info);
    myfree(record);
}

// A record with its texts copied, appended to *list; nothing is kept when
// any allocation fails.
template <typename Record, typename Function>
Record *append_record(listitem **list, const char *name, const char *suffixes,
                      const char *description, Function function, const char *info)
{
    if (!name || !suffixes)
        return nullptr;
    auto *record = static_cast<Record *>(myalloc(sizeof(Record)));
    if (!record)
        return nullptr;
    memset(record, 0, sizeof(Record));
    record->name = copy_text(name);
    record->suffixes = copy_text(suffixes);
    record->description = copy_text(description ? description : "-");
    record->info = copy_text(info ? info : "-");
    record->function = function;
    record->settings = nullptr;
    if (!record->name || !record->suffixes || !record->description || !record->info ||
        !list_add_item(list, record)) {
        free_record(record);
        return nullptr;
    }
    return record;
}

bool suffix_matches(const char *field, const char *suffix)
{
    return strcasecmp(field, suffix) == 0;
}

// One of the field's blank-separated words equals suffix. A bare substring
// test would offer "foo.d" to every importer whose suffix begins with ".d".
bool suffix_held(const char *field, const char *suffix)
{
    size_t length = strlen(suffix);
    if (length == 0)
        return false;
    const char *word = field;
    while (*word) {
        while (*word == ' ')
            word++;
        const char *end = word;
        while (*end && *end != ' ')
            end++;
        if (static_cast<size_t>(end - word) == length && strncasecmp(word, suffix, length) == 0)
            return true;
        word = end;
    }
    return false;
}

template <typename Record> std::vector<Record *> records_of(listitem *list)
{
    std::vector<Record *> records;
    for (listitem *link = list; link; link = link->next)
        records.push_back(static_cast<Record *>(link->data));
    return records;
}

// Those whose field matches, then those whose field only holds the suffix.
std::vector<file_importer_t *> importer_candidates(const char *suffix)
{
    std::vector<file_importer_t *> equal, held;
    for (file_importer_t *importer : records_of<file_importer_t>(vorl_file_importer_list)) {
        if (suffix_matches(importer->suffixes, suffix))
            equal.push_back(importer);
        else if (suffix_held(importer->suffixes, suffix))
            held.push_back(importer);
    }
    equal.insert(equal.end(), held.begin(), held.end());
    return equal;
}

file_exporter_t *exporter_by_suffix(const char *suffix)
{
    for (file_exporter_t *exporter : records_of<file_exporter_t>(vorl_file_exporter_list))
        if (suffix_matches(exporter->suffixes, suffix))
            return exporter;
    return nullptr;
}

void report_no_importer(const char *suffix)
{
    std::string known = "Vorl can import these files:\n";
    for (file_importer_t *importer : records_of<file_importer_t>(vorl_file_importer_list)) {
        known += importer->suffixes;
        known += " (";
        known += importer->description;
        known += ")\n";
    }
    const std::string plugins = std::string(VORL_HOME ? VORL_HOME : ".") + "/plugins";
    message_dialog("Sorry, there is no geometry importer for %s files\n%s\n"
                   "Only the formats above can be loaded; an importer plug-in (a .p file in "
                   "%s) can add others.",
                   suffix, known.c_str(), plugins.c_str());
}

template <typename Record> char *info_text(const char *heading, listitem *list)
{
    std::string text = heading;
    for (Record *record : records_of<Record>(list)) {
        text += record->suffixes;
        text += "\t\t";
        text += record->description;
        text += "\t\t";
        text += record->info;
        text += "\n";
    }
    return copy_text(text.c_str());
}

// The script a menu item runs: the name is one word whatever it holds.
std::string export_menu_command(const char *name)
{
    const char *words[] = {"vorl", "exporter_select_file", name};
    char *merged = Tcl_Merge(3, words);
    std::string command = merged;
    Tcl_Free(merged);
    return command;
}

void answer_text(char *text)
{
    command_result_set(text ? text : "");
    myfree(text);
}

} // namespace

file_importer_t *vorl_register_file_importer(const char *name, const char *suffixes,
                                             const char *description,
                                             vorl_importer_func function, const char *info)
{
    return plugin_boundary<file_importer_t *>(__builtin_return_address(0), nullptr, [&]() -> file_importer_t * {
        return append_record<file_importer_t>(&vorl_file_importer_list, name, suffixes, description,
                                              function, info);
    });
}

file_exporter_t *vorl_register_file_exporter(const char *name, const char *suffixes,
                                             const char *description,
                                             vorl_exporter_func function, const char *info)
{
    return plugin_boundary<file_exporter_t *>(__builtin_return_address(0), nullptr, [&]() -> file_exporter_t * {
        debugf("adding fiel exporter for %s\n", name ? name : "(null)");
        file_exporter_t *exporter = append_record<file_exporter_t>(
            &vorl_file_exporter_list, name, suffixes, description, function, info);
        if (!exporter)
            return nullptr;
        std::string label = std::string(exporter->description) + "...";
        vorl_add_export_menu_item(label.c_str(), export_menu_command(exporter->name).c_str());
        return exporter;
    });
}

const char *stristr(const char *text, const char *part)
{
    if (!text || !part)
        return nullptr;
    size_t length = strlen(part);
    for (const char *at = text;; at++) {
        if (strncasecmp(at, part, length) == 0)
            return at;
        if (!*at)
            return nullptr;
    }
}

file_importer_t *vorl_get_file_importer_by_suffix(const char *suffix)
{
    if (!suffix)
        return nullptr;
    std::vector<file_importer_t *> candidates = importer_candidates(suffix);
    return candidates.empty() ? nullptr : candidates.front();
}

listitem *vorl_get_file_importers_by_suffix(const char *suffix)
{
    listitem *found = nullptr;
    if (!suffix)
        return nullptr;
    for (file_importer_t *importer : records_of<file_importer_t>(vorl_file_importer_list))
        if (suffix_matches(importer->suffixes, suffix))
            list_add_item(&found, importer);
    return found;
}

int vorl_importer_set_settings_function(const char *suffix, vorl_settings_func settings)
{
    file_importer_t *importer = vorl_get_file_importer_by_suffix(suffix);
    if (!importer) {
        printf("vorl_importer_set_settings_function: unknown suffix %s\n", suffix ? suffix : "");
        return 0;
    }
    importer->settings = settings;
    return 1;
}

int vorl_replace_importer_function(const char *suffix, vorl_importer_func function)
{
    file_importer_t *importer = vorl_get_file_importer_by_suffix(suffix);
    if (!importer) {
        printf("vorl_replace_importer_function: unknown suffix %s\n", suffix ? suffix : "");
        return 0;
    }
    importer->function = function;
    return 1;
}

int vorl_exporter_set_settings_function(const char *suffix, vorl_settings_func settings)
{
    file_exporter_t *exporter = suffix ? exporter_by_suffix(suffix) : nullptr;
    if (!exporter)
        return 0;
    exporter->settings = settings;
    return 1;
}

int vorl_replace_exporter_function(const char *suffix, vorl_exporter_func function)
{
    file_exporter_t *exporter = suffix ? exporter_by_suffix(suffix) : nullptr;
    if (!exporter)
        return 0;
    exporter->function = function;
    return 1;
}

file_exporter_t *vorl_exporter_get_by_name(const char *name)
{
    if (!name)
        return nullptr;
    for (file_exporter_t *exporter : records_of<file_exporter_t>(vorl_file_exporter_list))
        if (strcmp(exporter->name, name) == 0)
            return exporter;
    return nullptr;
}

namespace {

// Whether the model vorl_import_file last returned was read only in part.
bool last_import_read_in_part = false;

} // namespace

namespace
{

// Shows the load's one box: text (what was read and what was left out),
// then the textures that were not loaded. Nothing when both are empty.
void show_load_box(const std::string &text, TextureLoadReport &textures)
{
    const std::string missing = textures.take();
    const std::string box = text + (text.empty() || missing.empty() ? "" : "\n\n") + missing;
    if (!box.empty())
        message_dialog("Load file:\n\n%s", box.c_str());
}

// Reads path with the importers of its suffix. A file nothing could be read
// from is told here; for a model, the notes of the reader that read it are
// left in notes, for the load's one box. Results: the model, or NULL.
VorlObject *read_model(const char *path, std::string &notes)
{
    notes.clear();
    // Only a regular file has an end: a pipe would block the reader in its
    // open, a device could feed it without end. A missing file is left to
    // the importers, which say so themselves.
    struct stat status;
    if (path && stat(path, &status) == 0 && !S_ISREG(status.st_mode)) {
        message_dialog("Load file:\n\ncan't open file %s for reading\n(it is not a regular file)",
                       path);
        return nullptr;
    }
    // A dot in a directory name is no suffix.
    const char *suffix = path ? string_get_suffix(vorl_basename(path)) : nullptr;
    if (!suffix) {
        message_dialog("import file: I need a filename with a suffix (e.g. file.vorl) - got '%s'",
                       path ? path : "");
        return nullptr;
    }
    std::vector<file_importer_t *> candidates = importer_candidates(suffix);
    if (candidates.empty()) {
        report_no_importer(suffix);
        return nullptr;
    }
    // The importer may keep or change the text it is given.
    std::string own_path = path;
    const long dialogs_before = message_dialog_count();
    // The notes of the importers that refused the file: the reasons the
    // box gives when none of them reads it.
    std::string refusals;
    load_notes_take();
    last_import_read_in_part = false;
    for (file_importer_t *importer : candidates) {
        if (importer->settings && !importer->settings())
            return nullptr;
        if (!importer->function)
            continue;
        std::vector<char> words(own_path.begin(), own_path.end());
        words.push_back('\0');
        VorlObject *model = importer->function(words.data());
        std::string taken = load_notes_take();
        if (model) {
            // Read in part: what the reader left out must not pass unseen,
            // nor be lost by a save over the file.
            if (!taken.empty()) {
                last_import_read_in_part = true;
                read_in_part_note_file(path);
            } else {
                read_in_part_forget_file(path);
            }
            notes = std::move(taken);
            return model;
        }
        if (!taken.empty())
            refusals += (refusals.empty() ? "" : "\n") + taken;
    }
    // A load that yields nothing says why: the importers that report their
    // faults in a box of their own have; for the others this does, with
    // the reasons they noted.
    if (message_dialog_count() == dialogs_before) {
        const char *importer = candidates.size() == 1 ? candidates.front()->description
                                                      : "no importer for its suffix read it";
        if (refusals.empty())
            message_dialog("Load file:\n\nNothing could be read from the file '%s' (%s).", path,
                           importer);
        else
            message_dialog("Load file:\n\nNothing could be read from the file '%s' (%s).\n\n%s",
                           path, importer, refusals.c_str());
    }
    return nullptr;
}

// The text of the box of a model read in part: the notes under their
// heading; "" for a model read whole.
std::string read_in_part_text(const char *path, const std::string &notes)
{
    if (notes.empty())
        return "";
    return std::string("The file '") + path + "' was read in part:\n\n" + notes;
}

} // namespace

VorlObject *vorl_import_file(const char *path)
{
    // Textures the model names that cannot be read are told once, after
    // the load, in the box of what was left out.
    TextureLoadReport textures(path);
    std::string notes;
    VorlObject *model = read_model(path, notes);
    if (!model) {
        // Nothing was loaded: the textures it named do not matter.
        textures.take();
        return nullptr;
    }
    show_load_box(read_in_part_text(path, notes), textures);
    return model;
}

namespace {

// A model read and not yet given to the step that adds it: freed when the
// load stops before that.
struct ModelHeld {
    VorlObject *model;
    listitem *children; // a loaded world's, taken out of it
    ~ModelHeld()
    {
        OutOfMemoryThrows answers_null(false);
        try {
            objectlist_free(&children);
            if (model)
                object_free(model);
        } catch (const std::bad_alloc &) {
            printf("out of memory: a model that was read could not be freed\n");
        }
    }
};

// Reads path and adds its model to the world as one undo step "load file"
// that selects what it adds; with replace, the scene is cleared first (as
// clear_all), but only once the model is known to hold something. The load
// ends with one box at most. Results: 1; 0 when nothing was read, or for a
// loaded world without children, after saying so, the scene untouched.
int load_into_world(const char *path, bool replace)
{
    TextureLoadReport textures(path);
    std::string notes;
    VorlObject *model = read_model(path, notes);
    if (!model) {
        textures.take();
        return 0;
    }
    // What was read is the load's to free until its step takes it.
    ModelHeld held{model, nullptr};
    int added = 1;
    if (model->type == OBJECT_WORLD) {
        held.children = list_clone(model->childrenlist);
        objectlist_remove_from_parent(held.children);
        held.model = nullptr;
        object_free(model);
        // A file that holds nothing (an empty scene saved, or one whose
        // every entity was left out) adds nothing, and the selection
        // stays: the user is told why, and what the reader left out.
        if (!held.children) {
            textures.take();
            message_dialog("Load file:\n\nThe file '%s' holds no objects.%s%s", path,
                           notes.empty() ? "" : "\n\n", notes.c_str());
            return 0;
        }
    }
    // The old scene waits aside: memory running out from here on brings it
    // back as it was, its histories, selection and flags with it.
    std::optional<SceneAside> old_scene;
    if (replace)
        old_scene.emplace();
    if (held.children) {
        added = list_count(held.children);
        ListLinks children(held.children);
        held.children = nullptr;
        // The step replaces the selection with what it adds, and its undo
        // puts back the selection before it.
        add_undoable_world_add_objectlist("load file", children.head);
    } else {
        held.model = nullptr;
        add_undoable_world_add_object("load file", model);
    }
    // After the clearing of a replace, which forgets a scene read in part.
    if (last_import_read_in_part)
        read_in_part_mark_scene();
    if (prefs.fit_view_after_load)
        fit_selected_all();
    redraw_and_show_status();
    show_load_box(read_in_part_text(path, notes), textures);
    // Last, after the box: the status line says what came in, not the
    // box's heading nor the "nothing selected" of the step's clearing.
    display_message("loaded %s%s: objects added: %d", vorl_basename(path),
                    last_import_read_in_part ? " (read in part)" : "", added);
    if (old_scene) {
        // The answer too is given while the old scene can still come back.
        command_result_set("1");
        old_scene->discard();
    }
    return 1;
}

} // namespace

int vorl_world_import_file(const char *path)
{
    debugf("vorl_world_import_file\n");
    return load_into_world(path, false);
}

int vorl_world_open_file(const char *path)
{
    // Read before anything is cleared: a file that fails, or an importer's
    // settings dialog that is cancelled, leaves the scene and its undo
    // history as they were.
    const int opened = load_into_world(path, true);
    if (!opened)
        command_result_set("0");
    return opened;
}

const char *vorl_file_select_import_name(const char *title)
{
    static std::string answer;
    std::vector<file_importer_t *> importers =
        records_of<file_importer_t>(vorl_file_importer_list);
    std::string all_suffixes;
    for (file_importer_t *importer : importers) {
        all_suffixes += importer->suffixes;
        all_suffixes += " ";
    }
    std::vector<const char *> filters = {"Geometry files", all_suffixes.c_str()};
    for (file_importer_t *importer : importers) {
        filters.push_back(importer->description);
        filters.push_back(importer->suffixes);
    }
    filters.push_back("All files");
    filters.push_back("*");
    filters.push_back(nullptr);
    const char *chosen = vorl_get_import_filename(title, filters.data());
    if (!chosen)
        return nullptr;
    answer = chosen;
    return answer.c_str();
}

int vorl_file_select_import(const char *title)
{
    const char *chosen = vorl_file_select_import_name(title);
    if (!chosen || !*chosen)
        return 0;
    std::string path = chosen;
    return vorl_world_import_file(path.c_str());
}

int save_path_given(const char *path)
{
    if (path && *path)
        return read_in_part_confirm_overwrite(path);
    message_dialog("can't open file '%s' for writing", "");
    return 0;
}

int vorl_exporter_write_file(const char *name, const char *path)
{
    debugf("exporter_write_file %s %s\n", name ? name : "", path ? path : "");
    file_exporter_t *exporter = vorl_exporter_get_by_name(name);
    if (!exporter) {
        printf("no exporter was found with the id \"%s\".\n", name ? name : "");
        command_result_set("no exporter with that id");
        return 0;
    }
    if (!save_path_given(path)) {
        command_result_set("failed");
        return 0;
    }
    std::string own_path = path;
    std::vector<char> words(own_path.begin(), own_path.end());
    words.push_back('\0');
    // A preview on screen is no part of the model: no exporter sees it.
    UnwrittenSetAside previews(world);
    if (exporter->function && exporter->function(words.data(), world)) {
        command_result_set("OK");
        // Writers tell failures themselves but not always success: without
        // this line the status would still name the step before.
        display_message("%s export: written file %s", exporter->description, own_path.c_str());
        return 1;
    }
    command_result_set("failed");
    return 0;
}

void vorl_exporter_select_file(const char *name)
{
    file_exporter_t *exporter = vorl_exporter_get_by_name(name);
    if (!exporter) {
        printf("no exporter was found with the id \"%s\".\n", name ? name : "");
        return;
    }
    if (exporter->settings && !exporter->settings())
        return;
    std::string title = std::string("Export ") + exporter->description;
    const char *filters[] = {exporter->description, exporter->suffixes, nullptr};
    const char *chosen =
        vorl_get_export_filename_with_suffix(title.c_str(), filters, exporter->suffixes);
    if (!chosen || !*chosen) {
        display_message("%s export: cancelled - nothing written", exporter->description);
        return;
    }
    std::string path = chosen;
    std::string exporter_name = exporter->name;
    vorl_exporter_write_file(exporter_name.c_str(), path.c_str());
}

char *vorl_get_all_importer_info()
{
    return info_text<file_importer_t>("Importers:\n\n", vorl_file_importer_list);
}

char *vorl_get_all_exporter_info()
{
    return info_text<file_exporter_t>("Exporters:\n\n", vorl_file_exporter_list);
}

void command_exporters_get_names()
{
    std::string answer;
    for (file_exporter_t *exporter : records_of<file_exporter_t>(vorl_file_exporter_list)) {
        answer += "\"";
        answer += exporter->name;
        answer += "\" ";
    }
    command_result_set(answer.c_str());
}

void command_exporters_get_descs()
{
    std::string answer;
    for (file_exporter_t *exporter : records_of<file_exporter_t>(vorl_file_exporter_list)) {
        answer += "\" ";
        answer += exporter->description;
        answer += "\" ";
    }
    command_result_set(answer.c_str());
}

void command_get_importer_info()
{
    answer_text(vorl_get_all_importer_info());
}

void command_get_exporter_info()
{
    answer_text(vorl_get_all_exporter_info());
}
