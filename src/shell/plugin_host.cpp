// plugin_host.cpp: finding, loading and unloading plug-ins, and the scripts' questions about them.
#include "shell/shell.h"

#include <dirent.h>
#include <dlfcn.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

listitem *pluginlist = nullptr;

namespace {

// The entry points as vorl_plugin.h describes them.
typedef int (*plugin_init_func)(plugin_init_t *record);
typedef int (*plugin_exit_func)(void);
typedef const char *(*plugin_text_func)(void);

// One loaded plug-in; lives until the process exits.
struct plugin_t {
    plugin_init_func init;
    plugin_exit_func exit;
    plugin_text_func about; // may be NULL
    plugin_text_func info;  // may be NULL
    void *library;          // never closed
    char *path;             // backslashes turned into slashes
};

// dlsym's answer, with the loader's error text when the symbol is missing.
void *find_symbol(void *library, const char *name, const char **error)
{
    dlerror(); // a NULL symbol is legal: only dlerror tells a miss apart
    void *symbol = dlsym(library, name);
    const char *text = dlerror();
    *error = text ? text : "symbol is NULL";
    return symbol;
}

void drop_record(plugin_t *plugin)
{
    myfree(plugin->path);
    myfree(plugin);
}

plugin_t *find_plugin(const char *path)
{
    if (!path)
        return nullptr;
    for (listitem *link = pluginlist; link; link = link->next) {
        plugin_t *plugin = static_cast<plugin_t *>(link->data);
        if (strcmp(plugin->path, path) == 0)
            return plugin;
    }
    return nullptr;
}

// A plug-in's text as a new string; NULL when it has none.
char *text_copy(plugin_text_func function)
{
    if (!function)
        return nullptr;
    const char *text = function();
    return string_copy(text ? text : "");
}

// Puts text into the answer and frees it; NULL answers "".
void answer_and_free(char *text)
{
    command_result_set(text ? text : "");
    myfree(text);
}

} // namespace

int load_all_plugins()
{
    std::string directory = VORL_HOME ? VORL_HOME : "";
    if (!directory.empty() && directory.back() != '/' && directory.back() != '\\')
        directory += '/';
    directory += "plugins";
    printf("Loading plugins from: %s\n", directory.c_str());

    DIR *dir = opendir(directory.c_str());
    if (!dir) {
        printf("can't open plugin dir %s - no plugins will be loaded\n", directory.c_str());
        return 0;
    }
    // Sorted, so that plug-ins register (and their importers are tried) in
    // the same order on every machine.
    std::vector<std::string> names;
    while (dirent *entry = readdir(dir)) {
        size_t length = strlen(entry->d_name);
        if (length >= 2 && strcmp(entry->d_name + length - 2, ".p") == 0)
            names.push_back(entry->d_name);
    }
    closedir(dir);
    std::sort(names.begin(), names.end());

    for (std::string &name : names) {
        debugf("found a plugin?  ('%s') - will try loading...\n", name.c_str());
        std::string path = directory + "/" + name;
        std::string record_directory = directory;
        plugin_init_t record = {&name[0], &record_directory[0], &path[0]};
        plugin_load(path.c_str(), &record);
    }
    return 1;
}

int plugin_load(const char *path, plugin_init_t *record)
{
    if (!path)
        return 0;
    if (!record)
        return command_plugin_load(path);
    debugf("attempting to load plugin '%s'\n", path);
    void *library = dlopen(path, RTLD_NOW);
    if (!library) {
        const char *error = dlerror();
        printf("failed to load plugin '%s'\nerror: %s\n", path, error ? error : "");
        return 0;
    }

    plugin_t *plugin = static_cast<plugin_t *>(myalloc((int)sizeof(plugin_t)));
    char *path_copy = string_copy(path);
    if (!plugin || !path_copy) {
        printf("can't allocate plugin\n");
        myfree(plugin);
        myfree(path_copy);
        return 0;
    }
    *plugin = plugin_t{};
    plugin->library = library;
    plugin->path = vorl_unbackslash_string(path_copy);

    const char *error = nullptr;
    plugin->init =
        reinterpret_cast<plugin_init_func>(find_symbol(library, "VorlPluginInit", &error));
    if (!plugin->init) {
        printf("VorlPluginInit not found in plugin file %s error: %s\n", path, error);
        drop_record(plugin);
        return 0;
    }
    plugin->exit =
        reinterpret_cast<plugin_exit_func>(find_symbol(library, "VorlPluginExit", &error));
    if (!plugin->exit) {
        printf("VorlPluginExit not found in plugin file %s error: %s\n", path, error);
        drop_record(plugin);
        return 0;
    }
    plugin->about =
        reinterpret_cast<plugin_text_func>(find_symbol(library, "VorlPluginAbout", &error));
    plugin->info =
        reinterpret_cast<plugin_text_func>(find_symbol(library, "VorlPluginInfo", &error));

    if (plugin->init(record) == -1) {
        printf("\n%cInitialisation of plugin %s failed\n", 7, path);
        drop_record(plugin);
        return 0;
    }
    if (plugin->about) {
        const char *about = plugin->about();
        if (about)
            printf("%s\n", about);
    }
    list_add_item(&pluginlist, plugin);
    debugf("plugin %s OK!\n", path);
    return 1;
}

int command_plugin_load(const char *path)
{
    // The init record a start-up load would give: name, directory, path.
    std::string full = path ? path : "";
    size_t slash = full.find_last_of("/\\");
    std::string name = slash == std::string::npos ? full : full.substr(slash + 1);
    std::string directory;
    if (slash != std::string::npos) {
        directory = full.substr(0, slash);
    } else if (char *cwd = getcwd(nullptr, 0)) {
        directory = cwd;
        free(cwd);
    }
    plugin_init_t record = {&name[0], &directory[0], &full[0]};
    return plugin_load(full.c_str(), &record);
}

void unload_plugins()
{
    debugf("unload_plugins\n");
    // Taken out first: an exit function that ends up here again (through
    // exit) finds nothing left to call.
    listitem *reversed = list_clone_reverse(pluginlist);
    listitem *loaded = pluginlist;
    pluginlist = nullptr;
    for (listitem *link = reversed; link; link = link->next) {
        plugin_t *plugin = static_cast<plugin_t *>(link->data);
        debugf("Calling exit function in plugin: %s\n", plugin->path);
        plugin->exit();
        drop_record(plugin);
    }
    list_free(&reversed);
    list_free(&loaded);
}

char *vorl_get_plugin_list()
{
    std::string text;
    for (listitem *link = pluginlist; link; link = link->next)
        text += std::string("\"") + static_cast<plugin_t *>(link->data)->path + "\" ";
    return string_copy((text + "\n").c_str());
}

char *vorl_get_plugin_info(const char *path)
{
    plugin_t *plugin = find_plugin(path);
    return plugin ? text_copy(plugin->info) : nullptr;
}

char *vorl_get_plugin_about(const char *path)
{
    plugin_t *plugin = find_plugin(path);
    return plugin ? text_copy(plugin->about) : nullptr;
}

char *vorl_get_plugin_info_all()
{
    std::string text = "\"";
    for (listitem *link = pluginlist; link; link = link->next) {
        plugin_t *plugin = static_cast<plugin_t *>(link->data);
        text += vorl_basename(plugin->path);
        text += "\t\t";
        if (plugin->about) {
            const char *about = plugin->about();
            text += about ? about : "";
        }
        text += "\n";
    }
    return string_copy(text.c_str());
}

const char *vorl_get_vorl_homedir()
{
    return VORL_HOME;
}

void command_get_plugin_list()
{
    answer_and_free(vorl_get_plugin_list());
}

void command_get_plugin_info(const char *path)
{
    answer_and_free(vorl_get_plugin_info(path));
}

void command_get_plugin_about(const char *path)
{
    answer_and_free(vorl_get_plugin_about(path));
}

void command_get_plugin_info_all()
{
    answer_and_free(vorl_get_plugin_info_all());
}
