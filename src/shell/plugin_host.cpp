// plugin_host.cpp: finding, loading and unloading plug-ins, and the scripts' questions about them.
#include "shell/plugin_host.h"

#include "model/alloc.h"
#include "model/file_names.h"
#include "model/list.h"
#include "shell/command_result.h"
#include "shell/program.h"

#include <dirent.h>
#include <dlfcn.h>
#include <elf.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

#include <algorithm>
#include <cstdint>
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

plugin_t *find_loaded_library(void *library)
{
    for (listitem *link = pluginlist; link; link = link->next) {
        plugin_t *plugin = static_cast<plugin_t *>(link->data);
        if (plugin->library == library)
            return plugin;
    }
    return nullptr;
}

// Why the file must not reach the dynamic loader, or "" when it may. The
// loader maps each segment the program headers name and reads it while it
// links: a segment past the end of a file cut short is a mapping with no
// data behind it, and touching it kills the process with SIGBUS. A file
// that is no ELF file of this machine's class is left to the loader, which
// refuses it from its header alone.
std::string unloadable_reason(int fd)
{
    struct stat status;
    if (fstat(fd, &status) != 0)
        return "";
    if (!S_ISREG(status.st_mode))
        return "not a regular file";
    const uint64_t size = (uint64_t)status.st_size;
    Elf64_Ehdr header;
    ssize_t got = pread(fd, &header, sizeof header, 0);
    if (got < SELFMAG || memcmp(header.e_ident, ELFMAG, SELFMAG) != 0)
        return "";
    if (got < (ssize_t)sizeof header)
        return "ELF header cut short (" + std::to_string(size) + " bytes)";
    if (header.e_ident[EI_CLASS] != ELFCLASS64)
        return "";
    if (header.e_phentsize != sizeof(Elf64_Phdr))
        return "unexpected ELF program header size " + std::to_string(header.e_phentsize);
    const uint64_t table_bytes = (uint64_t)header.e_phnum * sizeof(Elf64_Phdr);
    if (header.e_phoff > size || table_bytes > size - header.e_phoff)
        return "ELF program headers lie past the end of the file (" + std::to_string(size) +
               " bytes)";
    std::vector<Elf64_Phdr> segments(header.e_phnum);
    if (table_bytes &&
        pread(fd, segments.data(), table_bytes, (off_t)header.e_phoff) != (ssize_t)table_bytes)
        return "ELF program headers cannot be read";
    for (const Elf64_Phdr &segment : segments)
        if (segment.p_offset > size || segment.p_filesz > size - segment.p_offset)
            return "ELF segment past the end of the file (" + std::to_string(size) +
                   " bytes): the file is cut short";
    return "";
}

// unloadable_reason of the file at path; "" when it cannot be opened, for
// the loader to report.
std::string unloadable_reason(const char *path)
{
    int fd = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return "";
    std::string reason = unloadable_reason(fd);
    close(fd);
    return reason;
}

// A trial load that takes longer than this is taken for a hung loader.
const unsigned kTrialSeconds = 30;

// Why loading the file would end the process, or "" when it would not. A
// damaged file (a flipped bit in its dynamic section, say) can crash the
// dynamic loader itself, which no look at its headers foresees: a child
// process loads it first and finds its init function, and only a file
// whose trial comes back is loaded here. A file the loader merely refuses
// comes back too; the real load then reports the loader's reason.
std::string trial_load_failure(const std::string &file)
{
    fflush(nullptr);
    const pid_t child = fork();
    if (child < 0)
        return "";
    if (child == 0) {
        // the child's death is the answer: no emergency save, no core file
        for (int signal_number : {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT, SIGSYS, SIGTRAP})
            signal(signal_number, SIG_DFL);
        struct rlimit no_core = {0, 0};
        setrlimit(RLIMIT_CORE, &no_core);
        alarm(kTrialSeconds);
        if (void *library = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL))
            dlsym(library, "VorlPluginInit");
        _exit(0);
    }
    int status = 0;
    while (waitpid(child, &status, 0) < 0)
        if (errno != EINTR)
            return "";
    if (WIFSIGNALED(status))
        return WTERMSIG(status) == SIGALRM
                   ? "it did not finish within " + std::to_string(kTrialSeconds) +
                         " seconds in a trial load"
                   : "the dynamic loader died on it (signal " +
                         std::to_string(WTERMSIG(status)) + ") in a trial load";
    if (WIFEXITED(status) && WEXITSTATUS(status) != 0)
        return "it ended a trial load with status " + std::to_string(WEXITSTATUS(status));
    return "";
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
    // A name without a directory is the file in the working directory (as
    // the record of command_plugin_load says), never one the loader would
    // search for along the library path.
    const std::string file = strchr(path, '/') ? path : std::string("./") + path;
    std::string reason = unloadable_reason(file.c_str());
    if (reason.empty())
        reason = trial_load_failure(file);
    if (!reason.empty()) {
        printf("failed to load plugin '%s'\nerror: %s\n", path, reason.c_str());
        return 0;
    }
    void *library = dlopen(file.c_str(), RTLD_NOW);
    if (!library) {
        const char *error = dlerror();
        printf("failed to load plugin '%s'\nerror: %s\n", path, error ? error : "");
        return 0;
    }
    // The loader hands out the library it already holds (same file, by any
    // path): its init must not run a second time, nor its exit at the end.
    if (plugin_t *loaded = find_loaded_library(library)) {
        printf("plugin '%s' is already loaded (as '%s') - not loaded again\n", path, loaded->path);
        return 0;
    }

    plugin_t *plugin = static_cast<plugin_t *>(myalloc((int)sizeof(plugin_t)));
    char *path_copy = string_copy(path);
    if (!plugin || !path_copy) {
        printf("can't allocate plugin '%s'\n", path);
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
