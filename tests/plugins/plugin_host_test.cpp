// plugin_host_test.cpp: loading real fixture plug-ins against the exported core.
#ifdef __SANITIZE_ADDRESS__
#include <sanitizer/lsan_interface.h>
#endif
#include "model/alloc.h"
#include "model/entity.h"
#include "model/object.h"
#include "model/object_class.h"
#include "model/world.h"
#include "shell/command_result.h"
#include "shell/dispatcher.h"
#include "shell/file_registry.h"
#include "shell/plugin_host.h"
#include "shell/program.h"
#include "shell/scene_commands.h"
#include "shell/undo.h"

#include <gtest/gtest.h>

#include <elf.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace {

using testing::internal::CaptureStdout;
using testing::internal::GetCapturedStdout;

// The fixture plug-ins (tests/plugins/CMakeLists.txt) and what each does.
const char *const kPlugins[] = {"alpha.p", "beta.p", "command.p", "noexit.p", "refuse.p"};

std::string answer_of(std::vector<const char *> words)
{
    do_command((int)words.size(), const_cast<char **>(words.data()));
    const char *answer = command_result_get();
    return answer ? answer : "";
}

// Where a line holding text begins in output, npos when none does.
size_t line_position(const std::string &output, const std::string &text)
{
    size_t found = output.find(text);
    while (found != std::string::npos && found > 0 && output[found - 1] != '\n')
        found = output.find(text, found + 1);
    return found;
}

// An installation directory whose plugins directory holds every fixture
// plug-in, a file that is no shared object (tool.p) and files that are no
// plug-ins by name: readme.txt and x.p.bak, a real plug-in under a wrong
// suffix.
class PluginHost : public testing::Test {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/vorl_plugins_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        home_ = pattern;
        plugins_ = home_ + "/plugins";
        ASSERT_EQ(mkdir(plugins_.c_str(), 0755), 0);
        for (const char *name : kPlugins)
            link_fixture(name, name);
        link_fixture("alpha.p", "x.p.bak");
        std::ofstream(plugins_ + "/tool.p") << "#!/bin/sh\necho not a plug-in\n";
        std::ofstream(plugins_ + "/readme.txt") << "plug-ins go here\n";

        saved_home_ = VORL_HOME;
        // A trailing slash must not double the one before "plugins".
        home_text_ = home_ + "/";
        VORL_HOME = &home_text_[0];
        unload_quietly();
    }
    void TearDown() override
    {
        unload_quietly();
        VORL_HOME = saved_home_;
        std::string command = "rm -rf '" + home_ + "'";
        ASSERT_EQ(system(command.c_str()), 0);
    }

    void link_fixture(const char *fixture, const char *as)
    {
        std::string from = std::string(FIXTURE_PLUGIN_DIR) + "/" + fixture;
        ASSERT_EQ(symlink(from.c_str(), (plugins_ + "/" + as).c_str()), 0) << as;
    }
    std::string path_of(const char *name) const { return plugins_ + "/" + name; }

    static void unload_quietly()
    {
        CaptureStdout();
        unload_plugins();
        GetCapturedStdout();
    }

    std::string home_;
    std::string plugins_;
    std::string home_text_;
    char *saved_home_ = nullptr;
};

TEST_F(PluginHost, LoadsEveryPluginInNameOrderAndReportsEachFailure)
{
    CaptureStdout();
    EXPECT_EQ(load_all_plugins(), 1);
    std::string output = GetCapturedStdout();

    // In order: each line must come after the one before it.
    const std::string expected[] = {
        "Loading plugins from: " + plugins_ + "\n",
        "alpha init alpha.p|" + plugins_ + "|" + path_of("alpha.p") + "\n",
        "alpha about\n",
        "beta init beta.p|" + plugins_ + "|" + path_of("beta.p") + "\n",
        "beta about\n",
        "command init command.p|" + plugins_ + "|" + path_of("command.p") + "\n",
        "VorlPluginExit not found in plugin file " + path_of("noexit.p") + " error: ",
        "refuse init refuse.p|" + plugins_ + "|" + path_of("refuse.p") + "\n",
        "\n\aInitialisation of plugin " + path_of("refuse.p") + " failed\n",
        "failed to load plugin '" + path_of("tool.p") + "'\nerror: ",
    };
    size_t last = 0;
    for (const std::string &line : expected) {
        SCOPED_TRACE(line);
        size_t at = output.find(line, last);
        ASSERT_NE(at, std::string::npos) << output;
        last = at + line.size();
    }
    // The plug-in without an exit function is never initialised, and a
    // refused plug-in's about text is not shown.
    EXPECT_EQ(line_position(output, "noexit init"), std::string::npos) << output;
    EXPECT_EQ(line_position(output, "refuse about"), std::string::npos) << output;
    EXPECT_EQ(output.find("x.p.bak"), std::string::npos) << output;
    EXPECT_EQ(output.find("readme"), std::string::npos) << output;

    EXPECT_EQ(answer_of({"get_plugin_list"}), "\"" + path_of("alpha.p") + "\" \"" +
                                                  path_of("beta.p") + "\" \"" +
                                                  path_of("command.p") + "\" \n");
}

TEST_F(PluginHost, AnswersAboutLoadedPlugins)
{
    CaptureStdout();
    load_all_plugins();
    GetCapturedStdout();
    std::string alpha = path_of("alpha.p"), beta = path_of("beta.p");
    std::string backslashed = alpha;
    std::replace(backslashed.begin(), backslashed.end(), '/', '\\');

    struct Case {
        std::vector<std::string> words;
        std::string answer;
    };
    const Case cases[] = {
        {{"get_plugin_info", alpha}, "alpha info"},
        {{"get_plugin_about", alpha}, "alpha about"},
        {{"get_plugin_about", beta}, "beta about"},
        {{"get_plugin_info", beta}, ""},              // beta has no info text
        {{"get_plugin_info", backslashed}, ""},       // paths must match exactly
        {{"get_plugin_about", path_of("refuse.p")}, ""}, // refused: not loaded
        {{"get_plugin_info_all"},
         "\"alpha.p\t\talpha about\nbeta.p\t\tbeta about\ncommand.p\t\t\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.words[0] + " " + (c.words.size() > 1 ? c.words[1] : ""));
        std::vector<const char *> words;
        for (const std::string &word : c.words)
            words.push_back(word.c_str());
        EXPECT_EQ(answer_of(words), c.answer);
    }
    EXPECT_EQ(vorl_get_plugin_info(path_of("beta.p").c_str()), nullptr);
    EXPECT_STREQ(vorl_get_vorl_homedir(), VORL_HOME);
}

TEST_F(PluginHost, ExitFunctionsRunLastLoadedFirstAndOnlyOnce)
{
    CaptureStdout();
    load_all_plugins();
    GetCapturedStdout();

    CaptureStdout();
    unload_plugins();
    unload_plugins();
    // command's exit asks Tcl, which headless only prints.
    EXPECT_EQ(GetCapturedStdout(),
              "catch {flush stdout}\ncommand exit\nbeta exit\nalpha exit\n");
    EXPECT_EQ(answer_of({"get_plugin_list"}), "\n");
    EXPECT_EQ(answer_of({"get_plugin_info_all"}), "\"");
}

TEST_F(PluginHost, LoadCommandGivesTheStartUpRecordAndThePluginsSubCommandWorks)
{
    std::string path = path_of("command.p");
    CaptureStdout();
    answer_of({"plugin_load", path.c_str()});
    answer_of({"fixture_echo", "hello world"});
    std::string output = GetCapturedStdout();
    EXPECT_NE(line_position(output, "command init command.p|" + plugins_ + "|" + path + "\n"),
              std::string::npos)
        << output;
    EXPECT_NE(line_position(output, "fixture_echo hello world\n"), std::string::npos) << output;
    EXPECT_EQ(answer_of({"get_plugin_list"}), "\"" + path + "\" \n");

    // The importer it registered is reached by the suffix, in any case.
    init_classes();
    VorlObject *model = vorl_import_file("/models/scene.FXT");
    ASSERT_NE(model, nullptr);
    EXPECT_STREQ(vorl_object_get_name(model), "/models/scene.FXT");
    object_free(model);
}

// Places to cut the fixture plug-in alpha.p, from its own headers: inside
// the ELF header, inside the program headers, inside the dynamic section
// the loader reads while it links, and one byte short of the end of the
// last segment.
std::vector<std::pair<std::string, size_t>> cut_points(const std::string &elf)
{
    std::vector<std::pair<std::string, size_t>> cuts;
    if (elf.size() < sizeof(Elf64_Ehdr))
        return cuts;
    Elf64_Ehdr header;
    memcpy(&header, elf.data(), sizeof header);
    cuts.emplace_back("in the magic", 3);
    cuts.emplace_back("in the ELF header", sizeof header / 2);
    cuts.emplace_back("in the program headers", header.e_phoff + sizeof(Elf64_Phdr) + 5);
    size_t last_end = 0;
    for (int i = 0; i < header.e_phnum; i++) {
        Elf64_Phdr segment;
        memcpy(&segment, elf.data() + header.e_phoff + i * sizeof segment, sizeof segment);
        if (segment.p_type == PT_DYNAMIC)
            cuts.emplace_back("in the dynamic section", segment.p_offset + 8);
        last_end = std::max<size_t>(last_end, segment.p_offset + segment.p_filesz);
    }
    cuts.emplace_back("one byte short of the last segment", last_end - 1);
    return cuts;
}

std::string file_bytes(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A plug-in file cut short, a text file and a directory named like plug-ins
// are refused with a line naming the file, without a crash (a cut file used
// to kill the program with SIGBUS inside the loader).
TEST_F(PluginHost, DamagedPluginFilesAreRefusedWithTheirName)
{
    const std::string alpha = file_bytes(std::string(FIXTURE_PLUGIN_DIR) + "/alpha.p");
    std::vector<std::pair<std::string, size_t>> cuts = cut_points(alpha);
    ASSERT_EQ(cuts.size(), 5u);

    struct Case {
        std::string name;
        std::string path;
        const char *error; // a part of the refusal, or NULL
    };
    std::vector<Case> cases;
    for (size_t i = 0; i < cuts.size(); i++) {
        std::string path = path_of(("cut" + std::to_string(i) + ".p").c_str());
        std::ofstream(path, std::ios::binary) << alpha.substr(0, cuts[i].second);
        cases.push_back({cuts[i].first, path, nullptr});
    }
    cases.push_back({"text file", path_of("tool.p"), nullptr});
    ASSERT_EQ(mkdir(path_of("dir.p").c_str(), 0755), 0);
    cases.push_back({"directory", path_of("dir.p"), "not a regular file"});

    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        CaptureStdout();
        EXPECT_EQ(command_plugin_load(c.path.c_str()), 0);
        std::string output = GetCapturedStdout();
        EXPECT_EQ(output.rfind("failed to load plugin '" + c.path + "'\nerror: ", 0), 0u)
            << output;
        if (c.error) {
            EXPECT_NE(output.find(c.error), std::string::npos) << output;
        }
        EXPECT_EQ(line_position(output, "alpha init"), std::string::npos) << output;
    }
    EXPECT_EQ(answer_of({"get_plugin_list"}), "\n");
}

// alpha.p with one bit flipped in the address of its string table, which
// the dynamic loader follows while it links: loading it kills the process
// with SIGSEGV inside the loader.
std::string with_string_table_bit_flipped(std::string elf)
{
    Elf64_Ehdr header;
    memcpy(&header, elf.data(), sizeof header);
    for (int i = 0; i < header.e_phnum; i++) {
        Elf64_Phdr segment;
        memcpy(&segment, elf.data() + header.e_phoff + i * sizeof segment, sizeof segment);
        if (segment.p_type != PT_DYNAMIC)
            continue;
        for (size_t at = segment.p_offset; at + sizeof(Elf64_Dyn) <= segment.p_offset + segment.p_filesz;
             at += sizeof(Elf64_Dyn)) {
            Elf64_Dyn entry;
            memcpy(&entry, elf.data() + at, sizeof entry);
            if (entry.d_tag == DT_STRTAB) {
                entry.d_un.d_ptr ^= uint64_t(1) << 40;
                memcpy(&elf[at], &entry, sizeof entry);
                return elf;
            }
        }
    }
    return "";
}

// A damaged plug-in that crashes the dynamic loader is refused by name,
// at start-up (the plug-ins after it still load) and by plugin_load.
TEST_F(PluginHost, PluginThatCrashesTheLoaderIsRefused)
{
    const std::string damaged = with_string_table_bit_flipped(
        file_bytes(std::string(FIXTURE_PLUGIN_DIR) + "/alpha.p"));
    ASSERT_FALSE(damaged.empty());
    // named to come first
    const std::string path = path_of("000_damaged.p");
    std::ofstream(path, std::ios::binary) << damaged;
    // (under AddressSanitizer the trial ends with its report instead)
    const std::string refusal = "failed to load plugin '" + path + "'\nerror: ";

    CaptureStdout();
    EXPECT_EQ(load_all_plugins(), 1);
    std::string output = GetCapturedStdout();
    EXPECT_NE(line_position(output, refusal), std::string::npos) << output;
    EXPECT_NE(output.find("trial load"), std::string::npos) << output;
    EXPECT_EQ(answer_of({"get_plugin_list"}), "\"" + path_of("alpha.p") + "\" \"" +
                                                  path_of("beta.p") + "\" \"" +
                                                  path_of("command.p") + "\" \n");

    CaptureStdout();
    EXPECT_EQ(command_plugin_load(path.c_str()), 0);
    output = GetCapturedStdout();
    EXPECT_EQ(output.rfind(refusal, 0), 0u) << output;
    EXPECT_NE(output.find("trial load"), std::string::npos) << output;
}

// The same plug-in again, by its path or by another path to the same file,
// is refused: its init and exit run once.
TEST_F(PluginHost, SamePluginIsLoadedOnce)
{
    link_fixture("alpha.p", "alias.p");
    const std::string alpha = path_of("alpha.p");
    CaptureStdout();
    EXPECT_EQ(command_plugin_load(alpha.c_str()), 1);
    EXPECT_EQ(command_plugin_load(alpha.c_str()), 0);
    EXPECT_EQ(command_plugin_load(path_of("alias.p").c_str()), 0);
    std::string output = GetCapturedStdout();
    EXPECT_EQ(output, "alpha init alpha.p|" + plugins_ + "|" + alpha +
                          "\nalpha about\n"
                          "plugin '" + alpha + "' is already loaded (as '" + alpha +
                          "') - not loaded again\n"
                          "plugin '" + path_of("alias.p") + "' is already loaded (as '" + alpha +
                          "') - not loaded again\n");
    EXPECT_EQ(answer_of({"get_plugin_list"}), "\"" + alpha + "\" \n");
    CaptureStdout();
    unload_plugins();
    EXPECT_EQ(GetCapturedStdout(), "alpha exit\n");
}

TEST_F(PluginHost, MissingPluginDirectoryLoadsNothing)
{
    std::string command = "rm -rf '" + plugins_ + "'";
    ASSERT_EQ(system(command.c_str()), 0);
    CaptureStdout();
    EXPECT_EQ(load_all_plugins(), 0);
    EXPECT_EQ(GetCapturedStdout(), "Loading plugins from: " + plugins_ +
                                       "\ncan't open plugin dir " + plugins_ +
                                       " - no plugins will be loaded\n");
    EXPECT_EQ(answer_of({"get_plugin_list"}), "\n");
}

// The n-th allocation of the core fails while one lives (0: none), and the
// allocations are counted.
long allocations_counted = 0;
long allocation_failing_at = 0;
bool count_and_fail()
{
    return ++allocations_counted == allocation_failing_at;
}
struct FailingAllocation {
    explicit FailingAllocation(long n)
    {
        allocations_counted = 0;
        allocation_failing_at = n;
        allocation_should_fail = count_and_fail;
    }
    ~FailingAllocation() { allocation_should_fail = nullptr; }
};

// A plug-in in C, built without unwind tables, runs its word with each of
// the word's allocations failing in turn: the host answers it NULL (an
// exception through its frames would abort the program), it gives up, and
// the scene and its history are as before; with memory to spare the square
// is made as one step.
TEST_F(PluginHost, PluginInCGetsNullWhenMemoryRunsOutAndTheSceneStaysWhole)
{
    link_fixture("short_memory.p", "short_memory.p");
    std::string path = path_of("short_memory.p");
    init_classes();
    CaptureStdout();
    answer_of({"plugin_load", path.c_str()});
    command_clear_all();
    long count = 0;
    {
        FailingAllocation none(0);
        answer_of({"short_memory_square"});
        count = allocations_counted;
    }
    std::string output = GetCapturedStdout();
    ASSERT_NE(output.find("short_memory: square made"), std::string::npos) << output;
    ASSERT_EQ(list_count(world->childrenlist), 1);
    ASSERT_GT(count, 3);

    for (long n = 1; n <= count; n++) {
        CaptureStdout();
        command_clear_all();
        {
#ifdef __SANITIZE_ADDRESS__
            // What the plug-in made but had not handed to its object when
            // it gave up is its own loss, not the host's: the scene is
            // checked below.
            __lsan::ScopedDisabler plugin_losses;
#endif
            FailingAllocation nth(n);
            answer_of({"short_memory_square"});
        }
        output = GetCapturedStdout();
        if (output.find("square made") != std::string::npos &&
            output.find("nothing was changed") == std::string::npos) {
            EXPECT_EQ(list_count(world->childrenlist), 1) << "n=" << n << "\n" << output;
            continue;
        }
        EXPECT_EQ(list_count(world->childrenlist), 0) << "n=" << n << "\n" << output;
        EXPECT_EQ(undo_count, 0) << "n=" << n;
    }
    CaptureStdout();
    command_clear_all();
    GetCapturedStdout();
}

} // namespace
