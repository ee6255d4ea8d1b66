// host.cpp: loads a plain-C plug-in against the exported core.
#include "model/model.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <regex>
#include <set>
#include <string>

namespace {

std::set<std::string> exported_symbols()
{
    std::set<std::string> names;
    // Resolve our own path here: inside the popen'ed shell /proc/self is nm.
    char self[4096];
    ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
    if (length <= 0)
        return names;
    self[length] = '\0';
    std::string command = std::string("nm -D --defined-only '") + self + "'";
    FILE *pipe = popen(command.c_str(), "r");
    if (!pipe)
        return names;
    char line[512];
    while (fgets(line, sizeof line, pipe)) {
        char address[64], kind[8], name[400];
        if (sscanf(line, "%63s %7s %399s", address, kind, name) == 3)
            names.insert(name);
    }
    pclose(pipe);
    return names;
}

// The names of the functions a header declares: a line that starts a
// declaration (not a comment, directive, typedef or record member) and holds
// "name(".
std::set<std::string> declared_functions(const char *path)
{
    std::set<std::string> names;
    std::ifstream header(path);
    const std::regex declaration(R"(^[A-Za-z_][\w \*]*?\b([A-Za-z_]\w*)\s*\()");
    std::string line;
    while (std::getline(header, line)) {
        if (line.rfind("typedef", 0) == 0 || line.rfind("extern", 0) == 0)
            continue;
        std::smatch match;
        if (std::regex_search(line, match, declaration))
            names.insert(match[1]);
    }
    return names;
}

} // namespace

// Every function vorl_plugin.h declares must be exported under its plain C
// name, or the first plug-in that calls it fails to load.
TEST(PluginAbi, InterfaceFunctionsAreExportedUnmangled)
{
    std::set<std::string> exported = exported_symbols();
    ASSERT_FALSE(exported.empty());
    std::set<std::string> declared = declared_functions(ABI_HEADER_PATH);
    ASSERT_GT(declared.size(), 20u);
    for (const std::string &name : declared)
        EXPECT_TRUE(exported.count(name)) << name << " is not exported";
}

TEST(PluginAbi, ProbeBuildsAndWalksATriangle)
{
    init_classes();
    void *handle = dlopen(ABI_PROBE_PATH, RTLD_NOW);
    ASSERT_NE(handle, nullptr) << dlerror();
    auto probe = reinterpret_cast<int (*)()>(dlsym(handle, "vorl_abi_probe"));
    ASSERT_NE(probe, nullptr) << dlerror();
    EXPECT_EQ(probe(), 0);
    dlclose(handle);
}
