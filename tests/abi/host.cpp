// host.cpp: loads a plain-C plug-in against the exported core.
#include "model/model.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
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

} // namespace

TEST(PluginAbi, InterfaceFunctionsAreExportedUnmangled)
{
    std::set<std::string> exported = exported_symbols();
    ASSERT_FALSE(exported.empty());
    std::ifstream wanted(ABI_SYMBOLS_PATH);
    ASSERT_TRUE(wanted.good());
    std::string name;
    while (std::getline(wanted, name)) {
        if (name.empty() || name[0] == '#')
            continue;
        EXPECT_TRUE(exported.count(name)) << name << " is not exported";
    }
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
