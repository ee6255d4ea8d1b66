// dispatcher_test.cpp: run-time sub-commands, nesting and exceptions, below the Tcl level.
#include "app/command_table.h"
#include "shell/command_result.h"
#include "shell/dispatcher.h"
#include "shell/undo.h"

#include <gtest/gtest.h>

#include <tcl.h>

#include <cstdarg>
#include <cstddef>
#include <cstdio>
#include <iterator>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace {

// What the plug-in style handlers below were called with, one entry a call.
std::vector<std::string> calls;

std::string text_of(const char *format, ...) __attribute__((format(printf, 1, 2)));
std::string text_of(const char *format, ...)
{
    char text[1024];
    va_list args;
    va_start(args, format);
    vsnprintf(text, sizeof text, format, args);
    va_end(args);
    return text;
}

// Handlers with the exact C signatures of their templates. Floats are
// printed with %.9g, so a value not narrowed to float would show.
int on_none()
{
    calls.push_back("none");
    return 1;
}
int on_d(int a)
{
    calls.push_back(text_of("d %d", a));
    return 1;
}
int on_f(float a)
{
    calls.push_back(text_of("f %.9g", a));
    return 1;
}
int on_s(char *a)
{
    calls.push_back(text_of("s '%s'", a));
    return 1;
}
int on_dsd(int a, char *b, int c)
{
    calls.push_back(text_of("dsd %d '%s' %d", a, b, c));
    return 1;
}
int on_ds(int a, char *b)
{
    calls.push_back(text_of("ds %d '%s'", a, b));
    return 1;
}
int on_fffd(float a, float b, float c, int d)
{
    calls.push_back(text_of("fffd %.9g %.9g %.9g %d", a, b, c, d));
    return 1;
}
// More floats than there are argument registers: the rest go on the stack.
int on_d14f(int a, float b, float c, float d, float e, float f, float g, float h, float i,
            float j, float k, float l, float m, float n, float o)
{
    calls.push_back(text_of("d14f %d %g %g %g %g %g %g %g %g %g %g %g %g %g %g", a, b, c, d, e, f,
                           g, h, i, j, k, l, m, n, o));
    return 1;
}
int on_argv(int argc, char **argv)
{
    std::string text = text_of("argv %d", argc);
    for (int i = 0; i < argc; i++)
        text += text_of(" %s", argv[i]);
    calls.push_back(text);
    return 1;
}

int on_answer()
{
    command_result_set("answer");
    return 1;
}

template <typename F> vorl_command_func erase(F handler)
{
    return reinterpret_cast<vorl_command_func>(handler);
}

// Runs one sub-command from its words. Results: do_command's.
int run(std::vector<std::string> words)
{
    std::vector<char *> argv;
    for (std::string &word : words)
        argv.push_back(&word[0]);
    return do_command((int)argv.size(), argv.data());
}

class Dispatcher : public testing::Test {
protected:
    void SetUp() override
    {
        calls.clear();
        command_result_clear();
    }
    void TearDown() override { command_result_clear(); }
};

TEST_F(Dispatcher, RunTimeTemplatesCallTheExactSignature)
{
    vorl_add_command("rt_none", erase(on_none));
    vorl_add_command_full("rt_d", erase(on_d), 1, "d", "<int>", nullptr);
    vorl_add_command_full("rt_f", erase(on_f), 1, "f", "<float>", nullptr);
    vorl_add_command_full("rt_s", erase(on_s), 1, "s", "<text>", nullptr);
    vorl_add_command_full("rt_dsd", erase(on_dsd), 3, "dsd", "<int> <text> <int>", nullptr);
    vorl_add_command_full("rt_fffd", erase(on_fffd), 4, "fffd", "<x> <y> <z> <int>", nullptr);
    vorl_add_command_full("rt_d14f", erase(on_d14f), 15, "dffffffffffffff", "<many>", nullptr);
    vorl_add_command_full("rt_argv", erase(on_argv), 2, "argv", "<any>", nullptr);
    // A template longer than its count: the word it has no word for is "".
    vorl_add_command_full("rt_ds_short", erase(on_ds), 1, "ds", "<int>", nullptr);

    static const struct {
        std::vector<std::string> words;
        const char *call;
    } kCases[] = {
        {{"rt_none"}, "none"},
        {{"rt_none", "extra", "words"}, "none"},
        {{"rt_d", "42"}, "d 42"},
        {{"rt_d", "+7"}, "d 7"},
        {{"rt_d", " 4 "}, "d 4"},
        {{"rt_d", "-2147483648"}, "d -2147483648"},
        {{"rt_d", "2147483647"}, "d 2147483647"},
        {{"rt_f", "0.1"}, "f 0.100000001"},
        {{"rt_f", " -2.5e1 "}, "f -25"},
        {{"rt_f", "1e-40"}, "f 9.9999461e-41"},
        {{"rt_s", "a [b] $c"}, "s 'a [b] $c'"},
        {{"rt_dsd", "1", "two", "3"}, "dsd 1 'two' 3"},
        {{"rt_fffd", "0.5", "-1", "2.25", "9"}, "fffd 0.5 -1 2.25 9"},
        {{"rt_d14f", "1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12", "13", "14",
          "15"},
         "d14f 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15"},
        {{"rt_argv"}, "argv 1 rt_argv"},
        {{"rt_argv", "a", "b", "c"}, "argv 4 rt_argv a b c"},
        {{"rt_ds_short", "5"}, "ds 5 ''"},
    };
    for (const auto &c : kCases) {
        SCOPED_TRACE(c.words[0] + " with " + std::to_string(c.words.size() - 1) + " words");
        calls.clear();
        EXPECT_EQ(run(c.words), 1);
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0], c.call);
    }
}

// An int word that is not the whole of an integer would be read in part
// ("1e2" as 1, "abc" as 0), and one past int's range would wrap
// (4294967298 to 2, -2147483649 to 2147483647): either reached the handler
// as a count the word does not say. It is refused before any handler runs,
// in run-time rows and in static rows, at any position; the handle words
// of static rows keep all their bits.
TEST_F(Dispatcher, IntWordsThatAreNotWholeIntsAreRefused)
{
    vorl_add_command_full("rt_d", erase(on_d), 1, "d", "<int>", nullptr);
    vorl_add_command_full("rt_dsd", erase(on_dsd), 3, "dsd", "<int> <text> <int>", nullptr);
    vorl_add_command_full("rt_fffd", erase(on_fffd), 4, "fffd", "<x> <y> <z> <int>", nullptr);
    const char *kBadWords[] = {"-2147483649", "2147483648", "4294967298", "9223372036854775808",
                               "-9223372036854775809", "nan", "-inf", "1e39", "2.5e9",
                               "1e2", "abc", "1e-320", "2.5", "", "-7x", "0x10", "-", " "};
    const std::vector<std::string> kRows[] = {
        {"rt_d", "%"},
        {"rt_dsd", "1", "two", "%"},
        {"rt_dsd", "%", "two", "3"},
        {"rt_fffd", "0", "0", "1", "%"},
        // Static rows: a plain int, an int after a handle.
        {"edit_palette_entry", "%"},
        {"object_set_subdivision_level", "0", "%"},
    };
    for (const std::vector<std::string> &row : kRows) {
        for (const char *bad : kBadWords) {
            std::vector<std::string> words = row;
            for (std::string &word : words)
                if (word == "%")
                    word = bad;
            SCOPED_TRACE(words[0] + " with " + bad);
            calls.clear();
            const std::string message =
                words[0] + ": '" + bad + "' is not an integer from -2147483648 to 2147483647";
            testing::internal::CaptureStdout();
            EXPECT_EQ(run(words), 0);
            EXPECT_EQ(testing::internal::GetCapturedStdout(), message + "\n");
            ASSERT_NE(command_result_get(), nullptr);
            EXPECT_EQ(command_result_get(), message);
            EXPECT_TRUE(calls.empty());
        }
    }
    EXPECT_TRUE(command_word_fits_int("2147483647"));
    EXPECT_TRUE(command_word_fits_int("-2147483648"));
}

// A real word read in part ("2,5" as 2, "12abc" as 12) or as nothing ("abc",
// "" as 0) would reach the handler as a number the user did not type; one
// past float's range or not finite would spread into every point it
// touches, and one that float reads as 0 would flatten. Each is refused
// before any handler runs, at any position, in run-time and static rows.
TEST_F(Dispatcher, RealWordsThatAreNotFiniteFloatsAreRefused)
{
    vorl_add_command_full("rt_fffd", erase(on_fffd), 4, "fffd", "<x> <y> <z> <int>", nullptr);
    const struct {
        const char *word;
        bool finite_form; // a number whose value is the fault, told in the status line
    } kBadWords[] = {
        {"2,5", false},  {"12abc", false}, {"abc", false},  {"", false},  {" ", false},
        {"0x10", false}, {"1e", false},    {"1e-320", false}, {"1e-400", false},
        {"nan", true},   {"-inf", true},   {"Infinity", true}, {"1e39", true}, {"1e999", true},
    };
    const std::vector<std::string> kRows[] = {
        {"rt_fffd", "%", "0", "1", "2"},
        {"rt_fffd", "0", "0", "%", "2"},
        {"object_explode", "%"},
        {"snaptogetherdistance", "%"},
    };
    for (const std::vector<std::string> &row : kRows) {
        for (const auto &bad : kBadWords) {
            std::vector<std::string> words = row;
            for (std::string &word : words)
                if (word == "%")
                    word = bad.word;
            SCOPED_TRACE(words[0] + " with '" + bad.word + "'");
            calls.clear();
            const std::string message =
                words[0] + (bad.finite_form ? ": numbers must be finite"
                                            : ": '" + std::string(bad.word) + "' is not a number");
            testing::internal::CaptureStdout();
            EXPECT_EQ(run(words), 0);
            // Headless, the status line prints nothing.
            EXPECT_EQ(testing::internal::GetCapturedStdout(), bad.finite_form ? "" : message + "\n");
            ASSERT_NE(command_result_get(), nullptr);
            EXPECT_EQ(command_result_get(), message);
            EXPECT_TRUE(calls.empty());
        }
    }
}

// The scripts' check answers as the words of commands are read, so that a
// dialog refuses just what the command would.
TEST_F(Dispatcher, NumberIsAnswersAsWordsAreRead)
{
    static const struct {
        std::vector<std::string> words;
        const char *answer;
    } kCases[] = {
        {{"real", "2.5"}, "1"},
        {{"real", " -1e-3 "}, "1"},
        {{"real", "2,5"}, "0"},
        {{"real", "37%"}, "0"},
        {{"real", "0x10"}, "0"},
        {{"real", "1e-400"}, "0"},
        {{"real", "1e-320"}, "0"},
        {{"real", "1e39"}, "0"},
        {{"real", "nan"}, "0"},
        {{"real", ""}, "0"},
        {{"real", "2."}, "1"},
        {{"real", "5", "0", "100"}, "1"},
        {{"real", "100.5", "0", "100"}, "0"},
        {{"integer", "2.5"}, "0"},
        {{"integer", "1e2"}, "0"},
        {{"integer", " 9"}, "1"},
        {{"integer", "65535", "0", "65535"}, "1"},
        {{"integer", "65536", "0", "65535"}, "0"},
        {{"integer", "-1", "0", "65535"}, "0"},
        {{"integer", "2147483648"}, "0"},
        // Not a question it answers: the usage.
        {{"whole", "1"}, "usage: number_is integer|real <text> ?<least> <most>?"},
        {{"integer", "1", "0"}, "usage: number_is integer|real <text> ?<least> <most>?"},
        {{"integer", "1", "a", "9"}, "usage: number_is integer|real <text> ?<least> <most>?"},
    };
    for (const auto &c : kCases) {
        std::vector<std::string> words = {"number_is"};
        words.insert(words.end(), c.words.begin(), c.words.end());
        SCOPED_TRACE(c.words[0] + " '" + c.words[1] + "'");
        run(words);
        ASSERT_NE(command_result_get(), nullptr);
        EXPECT_STREQ(command_result_get(), c.answer);
    }
}

TEST_F(Dispatcher, TemplatesThatCannotBeCalledCallNothing)
{
    auto unknown_template = [](std::string arg_template, std::string name) {
        return "\aunknown arg template " + arg_template + " for command " + name +
               "\ntemplates are: d, f, s, sd, ff, fff, ffffff, dffffffffffffff\n"
               " where d=int, f=float, s=string (use NULL for no template)\n";
    };

    // Registration warns, and still adds the sub-command.
    testing::internal::CaptureStdout();
    vorl_add_command_full("rt_dddd", erase(on_d), 4, "dddd", "<a> <b> <c> <d>", nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), unknown_template("dddd", "rt_dddd"));

    testing::internal::CaptureStdout();
    EXPECT_EQ(run({"rt_dddd", "1", "2", "3", "4"}), 1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), unknown_template("dddd", "rt_dddd"));
    EXPECT_TRUE(calls.empty());

    static const struct {
        const char *name;
        int nargs;
        const char *arg_template;
        const char *line;
    } kBadLetters[] = {
        {"rt_dx", 2, "dx",
         "error - internal command - unknown parameter type x - contact Talbrook\n"},
        // A count longer than the template leaves a word without a letter.
        {"rt_d_long", 2, "d",
         "error - internal command - unknown parameter type ? - contact Talbrook\n"},
    };
    for (const auto &bad : kBadLetters) {
        SCOPED_TRACE(bad.name);
        testing::internal::CaptureStdout();
        vorl_add_command_full(bad.name, erase(on_d), bad.nargs, bad.arg_template, nullptr, nullptr);
        testing::internal::GetCapturedStdout();
        testing::internal::CaptureStdout();
        EXPECT_EQ(run({bad.name, "1", "2"}), 0);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), bad.line);
        EXPECT_TRUE(calls.empty());
    }
}

TEST_F(Dispatcher, RunTimeCommandShadowsTheStaticRow)
{
    testing::internal::CaptureStdout();
    run({"test"});
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "test\n");

    vorl_add_command("test", erase(on_none));
    testing::internal::CaptureStdout();
    EXPECT_EQ(run({"test"}), 1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(calls, std::vector<std::string>{"none"});

    run({"help", "test"});
    EXPECT_STREQ(command_result_get(), "test \nuser command");
    run({"list"});
    std::string list = command_result_get();
    size_t run_time = list.find("test  user command\n");
    size_t static_row = list.find("\ntest  \"\"\n");
    EXPECT_EQ(run_time, 0u) << "the newest run-time command comes first";
    EXPECT_NE(static_row, std::string::npos);
}

TEST_F(Dispatcher, ReplacedHandlerIsCalledThroughTheRowsTemplate)
{
    command_t *row = find_command("resource_get_flags");
    ASSERT_NE(row, nullptr);
    const command_t saved = *row;

    EXPECT_EQ(vorl_replace_command_function("resource_get_flags", erase(on_d)), 1);
    EXPECT_EQ(run({"resource_get_flags", "7"}), 1);
    EXPECT_EQ(calls, std::vector<std::string>{"d 7"});
    *row = saved;

    vorl_add_command("rt_replaced", erase(on_none));
    EXPECT_EQ(vorl_replace_command_function("rt_replaced", erase(on_answer)), 1);
    run({"rt_replaced"});
    EXPECT_STREQ(command_result_get(), "answer");

    EXPECT_EQ(vorl_replace_command_function("no_such_word", erase(on_none)), 0);
}

// A step whose execute runs sub-commands, as a script run from its
// messages would; each gives {result, answer}.
class RunsCommands : public Undoable {
public:
    explicit RunsCommands(std::vector<std::vector<std::string>> commands)
        : commands_(std::move(commands))
    {
    }
    void execute() override
    {
        for (const auto &words : commands_) {
            int result = run(words);
            const char *answer = command_result_get();
            outcomes.emplace_back(result, answer ? answer : "");
        }
    }
    void undo() override {}

    static std::vector<std::pair<int, std::string>> outcomes;

private:
    std::vector<std::vector<std::string>> commands_;
};
std::vector<std::pair<int, std::string>> RunsCommands::outcomes;

TEST_F(Dispatcher, WhileAStepRunsOnlyRowsThatReadRun)
{
    vorl_add_command("rt_while_busy", erase(on_none));
    command_t *replaced = find_command("get_platform");
    ASSERT_NE(replaced, nullptr);
    const command_t saved = *replaced;
    vorl_replace_command_function("get_platform", erase(on_none));

    static const struct {
        std::vector<std::string> words;
        bool runs;
    } kCases[] = {
        {{"get_version_number"}, true},
        {{"help", "move"}, true},
        {{"redraw_all"}, true},
        {{"clear_all"}, false},
        {{"undo"}, false},
        {{"move", "1", "0", "0"}, false},
        {{"rt_while_busy"}, false}, // a run-time row may change anything
        {{"get_platform"}, false},  // so may a replaced handler
    };
    std::vector<std::vector<std::string>> commands;
    for (const auto &c : kCases)
        commands.push_back(c.words);
    RunsCommands::outcomes.clear();
    testing::internal::CaptureStdout();
    EXPECT_EQ(add_undoable("probe", new RunsCommands(commands)), 1);
    const std::string printed = testing::internal::GetCapturedStdout();
    *replaced = saved;

    ASSERT_EQ(RunsCommands::outcomes.size(), std::size(kCases));
    std::string refusals;
    for (size_t i = 0; i < std::size(kCases); i++) {
        const std::string refusal =
            kCases[i].words[0] + ": refused while an undo, redo or undoable change is in progress";
        SCOPED_TRACE(refusal);
        EXPECT_EQ(RunsCommands::outcomes[i].first, kCases[i].runs ? 1 : 0);
        EXPECT_EQ(RunsCommands::outcomes[i].second == refusal, !kCases[i].runs);
        if (!kCases[i].runs)
            refusals += refusal + "\n";
    }
    EXPECT_EQ(printed, refusals);
    EXPECT_TRUE(calls.empty());

    // The step is done: the run-time row runs again.
    EXPECT_EQ(run({"rt_while_busy"}), 1);
    EXPECT_EQ(calls, std::vector<std::string>{"none"});
    clear_all_undos();
}

// Handlers that run a sub-command inside themselves through Tcl, as one that
// pumps events would.
Tcl_Interp *tcl = nullptr;
std::string inner_answer;
const char *answer_inside = nullptr;

int on_outer()
{
    command_result_append_string("outer-start ");
    Tcl_Eval(tcl, "vorl rt_inner");
    inner_answer = Tcl_GetStringResult(tcl);
    Tcl_Eval(tcl, "vorl no_such_word");
    command_result_append_string("outer-end");
    return 1;
}
int on_inner()
{
    command_result_append_string("inner");
    return 1;
}
int on_quiet_outer()
{
    Tcl_Eval(tcl, "vorl rt_inner");
    answer_inside = command_result_get();
    return 1;
}
int on_fail()
{
    command_result_append_string("dropped");
    command_fail("it failed");
    return 1;
}
// Fails, then runs a sub-command that succeeds.
int on_fail_first()
{
    command_fail("outer failed");
    Tcl_Eval(tcl, "vorl rt_inner");
    return 1;
}
// Runs a sub-command that fails, then succeeds.
int on_inner_fails()
{
    inner_answer = Tcl_Eval(tcl, "vorl rt_fail") == TCL_ERROR ? Tcl_GetStringResult(tcl) : "";
    command_result_append_string("outer");
    return 1;
}
int on_throw()
{
    throw std::runtime_error("handler failed");
}
int on_throw_int()
{
    throw 42;
}

class DispatcherTcl : public Dispatcher {
protected:
    static void SetUpTestSuite()
    {
        Tcl_FindExecutable(nullptr);
        vorl_add_command("rt_outer", erase(on_outer));
        vorl_add_command("rt_inner", erase(on_inner));
        vorl_add_command("rt_quiet_outer", erase(on_quiet_outer));
        vorl_add_command("rt_throw", erase(on_throw));
        vorl_add_command("rt_throw_int", erase(on_throw_int));
        vorl_add_command("rt_answer", erase(on_answer));
        vorl_add_command("rt_fail", erase(on_fail));
        vorl_add_command("rt_fail_first", erase(on_fail_first));
        vorl_add_command("rt_inner_fails", erase(on_inner_fails));
    }
    void SetUp() override
    {
        Dispatcher::SetUp();
        tcl = Tcl_CreateInterp();
        register_vorl_command(tcl);
    }
    void TearDown() override
    {
        Tcl_DeleteInterp(tcl);
        tcl = nullptr;
        Dispatcher::TearDown();
    }
    std::string eval(const char *script)
    {
        EXPECT_EQ(Tcl_Eval(tcl, script), TCL_OK) << script;
        return Tcl_GetStringResult(tcl);
    }
};

TEST_F(DispatcherTcl, NestedCommandKeepsTheOuterAnswer)
{
    testing::internal::CaptureStdout();
    EXPECT_EQ(eval("vorl rt_outer"), "outer-start outer-end");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "\acommand no_such_word not found!\n");
    EXPECT_EQ(inner_answer, "inner");

    // An outer handler with no answer yet still has none afterwards.
    EXPECT_EQ(eval("vorl rt_quiet_outer"), "");
    EXPECT_EQ(answer_inside, nullptr);
}

// command_fail makes Tcl see an error with its message, the answer dropped;
// a failure belongs to its own sub-command, nested or not.
TEST_F(DispatcherTcl, FailedCommandIsATclErrorOfItsOwn)
{
    struct Case {
        const char *script;
        int code;
        const char *result;
    };
    const Case cases[] = {
        {"vorl rt_fail", TCL_ERROR, "it failed"},
        {"vorl rt_answer", TCL_OK, "answer"},
        {"vorl rt_fail_first", TCL_ERROR, "outer failed"},
        {"vorl rt_inner_fails", TCL_OK, "outer"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.script);
        EXPECT_EQ(Tcl_Eval(tcl, c.script), c.code);
        EXPECT_STREQ(Tcl_GetStringResult(tcl), c.result);
    }
    EXPECT_EQ(inner_answer, "it failed");
}

TEST_F(DispatcherTcl, ExceptionIsReportedAsNothingChangedAndTclSeesTheError)
{
    // The handlers push nothing, so nothing is left to take back; the word
    // fails in Tcl with what it told.
    const std::pair<const char *, const char *> cases[] = {
        {"vorl rt_throw", "rt_throw: handler failed; nothing was changed"},
        {"vorl rt_throw_int", "rt_throw_int: unexpected error; nothing was changed"},
    };
    for (const auto &[script, told] : cases) {
        SCOPED_TRACE(script);
        testing::internal::CaptureStdout();
        EXPECT_EQ(Tcl_Eval(tcl, script), TCL_ERROR);
        EXPECT_STREQ(Tcl_GetStringResult(tcl), told);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), std::string(told) + "\n");
    }
    // The dispatcher is not left believing a handler still runs (which
    // would make the next answer be replaced by the one before it).
    EXPECT_EQ(eval("vorl rt_answer"), "answer");
    EXPECT_STREQ(command_result_get(), "answer");
}

} // namespace
