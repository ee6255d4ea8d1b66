// texture.cpp: the texture registry: loaders, loading once, the search path, textures on objects.
#include "model/texture.h"

#include "model/alloc.h"
#include "model/file_names.h"
#include "model/hierarchy.h"
#include "model/notify.h"
#include "model/object_class.h"
#include "model/path_below.h"
#include "model/plugin_boundary.h"
#include "model/subdivision_level.h"
#include "model/texture_load_report.h"

#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

VorlImage **texture = nullptr;
int numtextures = 0;
int maxtextures = 0;
listitem *vorl_texture_loader_list = nullptr;

namespace {

constexpr int kTextureGrowth = 20;
// An object keeps its texture id in eight bits.
constexpr int kMaxObjectTextureId = 255;

// The list of loaders is printed and the dialog shown once per run only.
bool missing_loader_reported = false;
// Why the loader running now gave no image, as it said (empty: it gave
// no reason).
std::string read_refusal;

const char *printable(const char *text)
{
    return text ? text : "(null)";
}

bool is_separator(char c)
{
    return c == '/' || c == '\\';
}

// The text after the last slash or backslash (the whole name without one).
std::string file_part(const std::string &name)
{
    size_t at = name.find_last_of("/\\");
    return at == std::string::npos ? name : name.substr(at + 1);
}

// The model file's directory: the text before its last slash or backslash
// ("/" for a file in the root), the working directory for a bare file name.
std::string directory_of(const char *modelfile)
{
    std::string path = modelfile ? modelfile : "";
    size_t at = path.find_last_of("/\\");
    if (at == std::string::npos) {
        char *cwd = getcwd(nullptr, 0);
        std::string directory = cwd ? cwd : "";
        free(cwd);
        return directory;
    }
    return at == 0 ? path.substr(0, 1) : path.substr(0, at);
}

// directory, a slash unless it already ends in a separator, then file; an
// empty directory gives file alone.
std::string join(const std::string &directory, const std::string &file)
{
    if (directory.empty())
        return file;
    return is_separator(directory.back()) ? directory + file : directory + "/" + file;
}

// Only regular files: a model naming a device or a pipe must not hang the
// loader.
bool is_regular_file(const std::string &path)
{
    struct stat info;
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

std::string unbackslashed(const char *text)
{
    std::string copy = text ? text : "";
    for (char &c : copy)
        if (c == '\\')
            c = '/';
    return copy;
}

// The suffix of a file name, dot included, taken from its file part so that
// a dotted directory gives none; "" when the file part has no dot.
std::string suffix_of(const char *filename)
{
    std::string name = file_part(filename ? filename : "");
    size_t dot = name.rfind('.');
    return dot == std::string::npos ? std::string() : name.substr(dot);
}

// 1 when one of the blank-separated words of suffixes is suffix, in any
// case. A substring test would let ".r" pick the loader of ".rgb .rgba".
bool has_suffix_word(const char *suffixes, const char *suffix)
{
    const size_t length = strlen(suffix);
    for (const char *word = suffixes; *word;) {
        while (*word == ' ')
            word++;
        size_t word_length = strcspn(word, " ");
        if (word_length == length && word_length > 0 && !strncasecmp(word, suffix, length))
            return true;
        word += word_length;
    }
    return false;
}

vorl_texture_loader_t *loader_of(listitem *link)
{
    return static_cast<vorl_texture_loader_t *>(link->data);
}

void report_missing_loader(const std::string &suffix, const char *filename)
{
    // A load names its unreadable textures in one report, this among them.
    if (texture_load_report_open()) {
        texture_not_loaded(filename, "there is no texture loader for " + suffix + " files");
        return;
    }
    if (missing_loader_reported)
        return;
    missing_loader_reported = true;
    printf("I can load these files as textures:\n");
    for (listitem *link = vorl_texture_loader_list; link; link = link->next)
        printf("%s (%s)\n", loader_of(link)->suffixes, loader_of(link)->description);
    message_dialog("Sorry, there is no texture loader for %s files installed.\nA plugin may be "
                   "available.\nCheck the Vorl home page for plugins or updates.",
                   suffix.c_str());
}

// Room for 20 more ids. Results: false, with the registry unchanged, when
// the new array cannot be had.
bool grow_registry()
{
    const int capacity = maxtextures + kTextureGrowth;
    VorlImage **grown =
        static_cast<VorlImage **>(myalloc(capacity * static_cast<int>(sizeof(VorlImage *))));
    if (!grown)
        return false;
    for (int i = 0; i < numtextures; i++)
        grown[i] = texture[i];
    if (texture)
        myfree(texture);
    texture = grown;
    maxtextures = capacity;
    debugf("texture space expanded , is now %d\n", maxtextures);
    return true;
}

// A reload changes the registered image in place: the texture-coordinate
// editor and the views hold it, and its handle and GL texture name (index)
// must stay valid. The new pixels, size and names move in; the fresh shell
// is freed.
void replace_in_place(VorlImage *image, VorlImage *fresh)
{
    free(image->data);
    image->data = fresh->data;
    fresh->data = nullptr;
    image->width = fresh->width;
    image->height = fresh->height;
    image->depth = fresh->depth;
    image->amask = fresh->amask;
    std::swap(image->name, fresh->name);
    std::swap(image->origname, fresh->origname);
    free_vorlimage(fresh);
}

// An image that holds only the names of a texture a model named and that
// could not be read (kept_unread): it has no pixels.
bool is_unread(const VorlImage *image)
{
    return !image->data;
}

int add_texture(const char *filename, const char *origname, bool reload)
{
    if (!filename)
        return -1;
    int id = texture_find_by_name(filename);
    if (id >= 0) {
        // A texture kept unread is read again whenever it is asked for: the
        // file may be there now.
        const bool unread = is_unread(texture[id]);
        if (!reload && !unread)
            return id;
        if (!unread) {
            debugf("reloading texture\n");
            printf("reloading texture %s\n", filename);
        }
        VorlImage *fresh = texture_read(filename, origname);
        if (!fresh)
            return unread ? -1 : id;
        replace_in_place(texture[id], fresh);
        notify_texture_added(texture[id]);
        if (unread)
            create_texture_menubutton(texture[id]->name, id);
        tcl_call("watch_texture", filename, nullptr);
        return id;
    }

    VorlImage *image = texture_read(filename, origname);
    if (!image)
        return -1;
    if (numtextures >= maxtextures && !grow_registry()) {
        free_vorlimage(image);
        return -1;
    }
    id = numtextures;
    texture[id] = image;
    notify_texture_added(image);
    create_texture_menubutton(image->name, id);
    debugf("added texture %d - %s\n", id, printable(image->name));
    numtextures++;
    tcl_call("watch_texture", filename, nullptr);
    return id;
}

// Registers, under filename, an image without pixels that keeps the names
// of a texture that could not be read, and shows it on the object's tree:
// the name is the user's data, a save writes it back, and the file may come
// back (add_texture then reads it into the same id). It is neither built,
// nor listed in the texture menu, nor told to the scripts.
void keep_unread(VorlObject *object, const std::string &filename, const char *origname);

void set_texture_of_leaf(VorlObject *object, int id)
{
    object->has_texture = 1;
    object->texture_index = static_cast<uint8_t>(id);
    for (VorlObject *copy : vorl_object_cached_subdivisions(object)) {
        copy->has_texture = 1;
        copy->texture_index = static_cast<uint8_t>(id);
    }
}

// The leaves of the tree (objects without children) take the texture.
void set_texture_recurse(VorlObject *root, int id)
{
    for (VorlObject *object : object_tree_preorder(root))
        if (!object->childrenlist)
            set_texture_of_leaf(object, id);
}

void keep_unread(VorlObject *object, const std::string &filename, const char *origname)
{
    if (!object)
        return;
    const int id = texture_register_unread(filename.c_str(), origname);
    if (id >= 0)
        object_texture_set(object, id);
}

} // namespace

// ---------------------------------------------------------------------------
// Loaders
// ---------------------------------------------------------------------------

std::vector<const char *> texture_filters(std::string &suffixes_all)
{
    suffixes_all.clear();
    for (listitem *link = vorl_texture_loader_list; link; link = link->next)
        suffixes_all += std::string(loader_of(link)->suffixes) + " ";
    std::vector<const char *> pairs = {"Texture files", suffixes_all.c_str()};
    for (listitem *link = vorl_texture_loader_list; link; link = link->next) {
        pairs.push_back(loader_of(link)->description);
        pairs.push_back(loader_of(link)->suffixes);
    }
    pairs.insert(pairs.end(), {"All files", "*", nullptr});
    return pairs;
}

vorl_texture_loader_t *vorl_register_texture_loader(const char *suffixes, const char *description,
                                                    vorl_texture_load_func load)
{
    return plugin_boundary<vorl_texture_loader_t *>(__builtin_return_address(0), nullptr, [&]() -> vorl_texture_loader_t * {
        auto *loader = static_cast<vorl_texture_loader_t *>(myalloc(sizeof(vorl_texture_loader_t)));
        if (!loader)
            return nullptr;
        loader->suffixes = string_copy(suffixes ? suffixes : "");
        loader->description = string_copy(description ? description : "");
        loader->load = load;
        if (!loader->suffixes || !loader->description ||
            !list_add_item_head(&vorl_texture_loader_list, loader)) {
            myfree(loader->suffixes);
            myfree(loader->description);
            myfree(loader);
            return nullptr;
        }
        return loader;
    });
}

vorl_texture_loader_t *vorl_get_texture_loader_by_suffix(const char *suffix)
{
    if (!suffix || !*suffix)
        return nullptr;
    for (listitem *link = vorl_texture_loader_list; link; link = link->next)
        if (!strcasecmp(loader_of(link)->suffixes, suffix))
            return loader_of(link);
    for (listitem *link = vorl_texture_loader_list; link; link = link->next)
        if (has_suffix_word(loader_of(link)->suffixes, suffix))
            return loader_of(link);
    return nullptr;
}

// ---------------------------------------------------------------------------
// The registry
// ---------------------------------------------------------------------------

int vorl_get_num_textures(void)
{
    return numtextures;
}

VorlImage *texture_id_to_image(int id)
{
    if (id < 0) {
        printf("texture id %d invalid - in texture_id_to_image\n", id);
        return nullptr;
    }
    return id < numtextures ? texture[id] : nullptr;
}

const char *texture_id_to_name(int id)
{
    VorlImage *image = texture_id_to_image(id);
    if (!image) {
        printf("invalid texture id passed to texture_id_to_name (%d)\n", id);
        return nullptr;
    }
    return image->name;
}

const char *texture_id_to_origname(int id)
{
    VorlImage *image = texture_id_to_image(id);
    if (!image) {
        printf("invalid texture id passed to texture_id_to_origname (%d)\n", id);
        return nullptr;
    }
    return image->origname;
}

int texture_find_by_name(const char *name)
{
    if (!name)
        return -1;
    for (int id = 0; id < numtextures; id++)
        if (texture[id]->name && !strcmp(texture[id]->name, name))
            return id;
    return -1;
}

void print_textures()
{
    printf("TEXTURES (%d):\n", numtextures);
    for (int id = 0; id < numtextures; id++) {
        const VorlImage *image = texture[id];
        printf("  id %d  name=%s origname=%s width %d  height %d  data %lx  index %d\n", id,
               printable(image->name), printable(image->origname), image->width, image->height,
               address_of(image->data), image->index);
    }
}

void create_texture_menu() {}

// ---------------------------------------------------------------------------
// Loading
// ---------------------------------------------------------------------------

VorlImage *texture_read(const char *filename, const char *origname)
{
    if (!filename)
        filename = "";
    const std::string suffix = suffix_of(filename);
    if (suffix.empty()) {
        if (texture_load_report_open())
            texture_not_loaded(filename, "the name has no suffix to choose a loader by");
        else
            message_dialog(
                "texture_read:I need a filename with a suffix (e.g. file.rgb) - got '%s'",
                filename);
        return nullptr;
    }
    vorl_texture_loader_t *loader = vorl_get_texture_loader_by_suffix(suffix.c_str());
    if (!loader) {
        report_missing_loader(suffix, filename);
        return nullptr;
    }
    display_message("loading texture %s", filename);
    // Loaders take a writable text.
    std::string path = filename;
    read_refusal.clear();
    VorlImage *image = loader->load ? loader->load(&path[0]) : nullptr;
    if (!image) {
        // The status line must not go on saying the texture is loading.
        if (read_refusal.empty())
            display_message("texture %s not loaded", filename);
        else
            display_message("texture %s not loaded: %s", filename, read_refusal.c_str());
        // The load's later steps overwrite the status line: the load's
        // report keeps it.
        texture_not_loaded(filename, read_refusal);
        return nullptr;
    }
    if (origname) {
        if (image->origname)
            myfree(image->origname);
        image->origname = string_copy(origname);
    }
    vorl_unbackslash_string(image->name);
    vorl_unbackslash_string(image->origname);
    return image;
}

void texture_read_refused(const char *reason)
{
    if (read_refusal.empty() && reason)
        read_refusal = reason;
}

int texture_register_unread(const char *filename, const char *origname)
{
    if (!filename || !*filename)
        return -1;
    int id = texture_find_by_name(filename);
    if (id >= 0)
        return id;
    if (numtextures >= maxtextures && !grow_registry())
        return -1;
    VorlImage *image = new_vorlimage(filename);
    if (!image)
        return -1;
    image->origname = string_copy(origname ? origname : filename);
    vorl_unbackslash_string(image->name);
    vorl_unbackslash_string(image->origname);
    id = numtextures++;
    texture[id] = image;
    debugf("kept unread texture %d - %s\n", id, filename);
    return id;
}

int add_new_texture_opt(const char *filename, const char *origname)
{
    return add_texture(filename, origname, false);
}

int add_new_texture_reload(const char *filename, const char *origname)
{
    return add_texture(filename, origname, true);
}

int object_set_init_texture(VorlObject *object, const char *fullname, const char *origname)
{
    int id = add_new_texture_opt(fullname, origname);
    if (id < 0) {
        fprintf(stderr, "can't assign texture %s\n", printable(fullname));
        keep_unread(object, fullname ? fullname : "", origname);
        return 0;
    }
    return object_texture_set(object, id);
}

// ---------------------------------------------------------------------------
// Textures on objects
// ---------------------------------------------------------------------------

int object_texture_set(VorlObject *object, int id)
{
    return plugin_boundary<int>(__builtin_return_address(0), 0, [&]() -> int {
        if (!object)
            return 0;
        if (id < 0 || id > kMaxObjectTextureId) {
            printf("object_texture_set: texture id %d is outside 0-255 - texture not set\n", id);
            return 0;
        }
        set_texture_recurse(object, id);
        return 1;
    });
}

void object_texture_clear(VorlObject *root)
{
    for (VorlObject *object : object_tree_preorder(root)) {
        object->has_texture = 0;
        for (int i = 0; i < object->subdivision_count && i < object->subdivisions.count; i++)
            if (object->subdivisions.items[i])
                object->subdivisions.items[i]->has_texture = 0;
    }
}

// ---------------------------------------------------------------------------
// Texture files named in model files
// ---------------------------------------------------------------------------

namespace {

// The places a texture name is looked for, in order: the name itself when
// it is a full path, beside the model along its relative path, beside the
// model, in the model's textures folder, in $VORL_HOME/textures.
std::vector<std::string> texture_candidates(const char *modelfile, const std::string &name)
{
    std::vector<std::string> candidates;
    if (name.empty())
        return candidates;
    const std::string directory = directory_of(modelfile);
    const std::string file = file_part(name);
    if (vorl_filename_has_abs_path(name.c_str()))
        candidates.push_back(name);
    if (vorl_filename_has_relative_path(name.c_str()))
        candidates.push_back(join(directory, name));
    candidates.push_back(join(directory, file));
    candidates.push_back(join(join(directory, "textures"), file));
    const char *home = getenv("VORL_HOME");
    if (home && *home)
        candidates.push_back(join(join(home, "textures"), file));
    return candidates;
}

} // namespace

const char *search_texture(const char *modelfile, const char *texturename)
{
    static std::string result;
    const std::string name = texturename ? texturename : "";
    for (const std::string &candidate : texture_candidates(modelfile, name)) {
        debugf("search_texture - trying %s\n", candidate.c_str());
        if (is_regular_file(candidate))
            return (result = candidate).c_str();
    }
    return nullptr;
}

std::string texture_not_found_reason(const char *modelfile, const char *texturename)
{
    const std::string name = texturename ? texturename : "";
    for (const std::string &candidate : texture_candidates(modelfile, name)) {
        struct stat info;
        if (stat(candidate.c_str(), &info) != 0)
            continue;
        return (S_ISDIR(info.st_mode) ? "'" + candidate + "' is a folder, not an image file"
                                      : "'" + candidate + "' is not a regular file");
    }
    return "file not found";
}

const char *search_texture_save(const char *modelfile, const char *texturefile)
{
    static std::string result;
    const std::string path = texturefile ? texturefile : "";
    const std::string directory = directory_of(modelfile);
    debugf("search_texture_save %s %s\n", printable(modelfile), path.c_str());
    debugf("current file path %s, texturename %s\n", directory.c_str(), path.c_str());

    // The directory must end at a separator: /data/m is no prefix of
    // /data/m2/wood.gif.
    if (!directory.empty() && path.compare(0, directory.size(), directory) == 0) {
        size_t rest = directory.size();
        bool at_separator = is_separator(directory.back());
        if (!at_separator && rest < path.size() && is_separator(path[rest])) {
            at_separator = true;
            rest++;
        }
        if (at_separator) {
            result = path.substr(rest);
            debugf("relative to geom file path %s %s\n", directory.c_str(), result.c_str());
            return result.c_str();
        }
    }
    // A path through ".." (the model's or the texture's) may still lead
    // below the model's directory.
    const std::string below = relative_path_below(directory, path);
    if (!below.empty()) {
        result = below;
        debugf("relative to geom file path %s %s\n", directory.c_str(), result.c_str());
        return result.c_str();
    }
    const std::string file = file_part(path);
    result = search_texture(modelfile, file.c_str()) ? file : path;
    return result.c_str();
}

int search_and_set_texture(VorlObject *object, const char *modelfile, const char *texturename)
{
    const std::string model = unbackslashed(modelfile);
    const std::string name = unbackslashed(texturename);
    debugf("search_and_set_texture: geometry file %s, texturename %s\n", model.c_str(),
           name.c_str());
    const char *found_path = search_texture(model.c_str(), name.c_str());
    if (!found_path) {
        printf("can't load texture file: %s\n", name.c_str());
        texture_not_loaded(name.c_str(), texture_not_found_reason(model.c_str(), name.c_str()));
        // Kept where the model says it is, so that a save beside the model
        // writes the same name.
        keep_unread(object,
                    vorl_filename_has_abs_path(name.c_str()) ? name
                                                             : join(directory_of(model.c_str()), name),
                    name.c_str());
        return 0;
    }
    // search_texture's answer lives only until its next call.
    const std::string found = found_path;
    int id = texture_find_by_name(found.c_str());
    if (id >= 0 && !is_unread(texture[id])) {
        debugf("already loaded\n");
    } else {
        id = add_new_texture_opt(found.c_str(), name.c_str());
        debugf("object_set_init_texture fullname %s origname %s\n", found.c_str(), name.c_str());
        if (id < 0) {
            fprintf(stderr, "can't assign texture %s\n", found.c_str());
            keep_unread(object, found, name.c_str());
            return 0;
        }
    }
    return object ? object_texture_set(object, id) : 1;
}

// ---------------------------------------------------------------------------
// The sub-command
// ---------------------------------------------------------------------------

int search_and_set_new_texture(const char *modelfile, const char *texturename)
{
    // The command names no object: the texture is found and loaded only.
    search_and_set_texture(nullptr, modelfile, texturename);
    return 0;
}
