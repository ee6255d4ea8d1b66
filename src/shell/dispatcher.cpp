// dispatcher.cpp: the vorl Tcl command, its sub-command dispatcher, and help and list.
#include "shell/dispatcher.h"

#include "model/alloc.h"
#include "model/entity.h"
#include "model/finite_numbers.h"
#include "model/notify.h"
#include "model/plugin_boundary.h"
#include "model/typed_numbers.h"
#include "shell/all_or_nothing.h"
#include "shell/command_result.h"
#include "shell/undo.h"

#include <tcl.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

listitem *usercommands = nullptr;
int words_refused = 0;

namespace {

// The static rows and their classifications (use_command_table).
CommandTable table = {};

// More words than this, the sub-command included, are refused.
constexpr int kMaxWords = 20;
constexpr char kBell = 7;

// Handlers running now: a sub-command that starts while one runs (from an
// event the handler pumped) is nested in it.
int running_handlers = 0;

std::vector<void (*)()> command_end_hooks;

class RunningHandler {
public:
    RunningHandler() { running_handlers++; }
    ~RunningHandler() { running_handlers--; }
    RunningHandler(const RunningHandler &) = delete;
    RunningHandler &operator=(const RunningHandler &) = delete;
};

// A nested sub-command starts with an answer of its own; the outer
// handler's answer, which it may still be building, is put back once Tcl
// has taken the nested one.
class OuterAnswer {
public:
    OuterAnswer() : nested_(running_handlers > 0)
    {
        if (!nested_)
            return;
        const char *answer = command_result_get();
        had_answer_ = answer != nullptr;
        if (had_answer_)
            saved_ = answer;
    }
    ~OuterAnswer()
    {
        if (nested_)
            command_result_set(had_answer_ ? saved_.c_str() : nullptr);
    }
    OuterAnswer(const OuterAnswer &) = delete;
    OuterAnswer &operator=(const OuterAnswer &) = delete;

private:
    bool nested_;
    bool had_answer_ = false;
    std::string saved_;
};

// A failure asked for by the running handler (command_fail).
struct Failure {
    bool failed = false;
    std::string message;
};
Failure failure;

const char *or_null_text(const char *text)
{
    return text ? text : "(null)";
}

const char *or_empty(const char *text)
{
    return text ? text : "";
}

bool is_argv(const char *arg_template)
{
    return arg_template && !strcmp(arg_template, "argv");
}

// ---------------------------------------------------------------------------
// Run-time calls: plug-in handlers are plain C functions registered under
// one pointer type; each accepted template casts it back to its exact
// signature (int for d, float for f, char * for s).
// ---------------------------------------------------------------------------

// The converted words of one call, by position. Positions a template names
// beyond the word count stay 0 and "", never a former call's words.
struct Words {
    int d[kMaxWords] = {};
    float f[kMaxWords] = {};
    char *s[kMaxWords];
    Words()
    {
        static char empty[] = "";
        for (char *&word : s)
            word = empty;
    }
};

template <char Letter> struct Parameter;
template <> struct Parameter<'d'> {
    static int get(const Words &words, size_t i) { return words.d[i]; }
};
template <> struct Parameter<'f'> {
    static float get(const Words &words, size_t i) { return words.f[i]; }
};
template <> struct Parameter<'s'> {
    static char *get(const Words &words, size_t i) { return words.s[i]; }
};

template <char... Letters> struct Invoker {
    static constexpr char kText[] = {Letters..., '\0'};

    template <size_t... I>
    static void call_at(vorl_command_func handler, const Words &words, std::index_sequence<I...>)
    {
        using Exact = int (*)(decltype(Parameter<Letters>::get(words, 0))...);
        reinterpret_cast<Exact>(handler)(Parameter<Letters>::get(words, I)...);
    }
    static void call(vorl_command_func handler, const Words &words)
    {
        call_at(handler, words, std::make_index_sequence<sizeof...(Letters)>{});
    }
};

struct TemplateCall {
    const char *text;
    void (*call)(vorl_command_func handler, const Words &words);
};

template <char... Letters> constexpr TemplateCall template_call()
{
    return {Invoker<Letters...>::kText, &Invoker<Letters...>::call};
}

constexpr TemplateCall kTemplateCalls[] = {
    template_call<'d'>(),
    template_call<'f'>(),
    template_call<'s'>(),
    template_call<'d', 'd'>(),
    template_call<'d', 'f'>(),
    template_call<'d', 'd', 'd'>(),
    template_call<'d', 's', 'd'>(),
    template_call<'d', 's', 's'>(),
    template_call<'s', 's'>(),
    template_call<'s', 's', 'd'>(),
    template_call<'s', 's', 's'>(),
    template_call<'d', 's', 's', 's'>(),
    template_call<'s', 'd'>(),
    template_call<'s', 'd', 'd'>(),
    template_call<'d', 's'>(),
    template_call<'f', 'f'>(),
    template_call<'f', 'f', 'f'>(),
    template_call<'f', 'f', 'f', 'd'>(),
    template_call<'f', 'f', 'f', 'f', 'f', 'f'>(),
    template_call<'d', 'f', 'f', 'f', 'f', 'f', 'f'>(),
    template_call<'d', 'f', 'f', 'f', 'f', 'f', 'f', 'f', 'f', 'f', 'f', 'f', 'f', 'f', 'f'>(),
};

constexpr bool calls_cover_accepted_templates()
{
    constexpr size_t count = sizeof kAcceptedTemplates / sizeof kAcceptedTemplates[0];
    if (sizeof kTemplateCalls / sizeof kTemplateCalls[0] != count)
        return false;
    for (size_t i = 0; i < count; i++)
        if (std::string_view(kTemplateCalls[i].text) != kAcceptedTemplates[i])
            return false;
    return true;
}
static_assert(calls_cover_accepted_templates(),
              "every accepted template needs its call, in the same order");

const TemplateCall *find_template_call(const char *arg_template)
{
    for (const TemplateCall &entry : kTemplateCalls)
        if (!strcmp(entry.text, arg_template))
            return &entry;
    return nullptr;
}

bool callable(const char *arg_template)
{
    return !arg_template || is_argv(arg_template) || find_template_call(arg_template);
}

void print_unknown_template(const char *arg_template, const char *name)
{
    printf("%cunknown arg template %s for command %s\n", kBell, arg_template, name);
    printf("templates are: d, f, s, sd, ff, fff, ffffff, dffffffffffffff\n"
           " where d=int, f=float, s=string (use NULL for no template)\n");
}

// Fills words from argv[1..nargs] by the template's letters. Results:
// false, after the documented line, at a letter that is none of d, f, s.
bool convert_words(const command_t &command, char **argv, Words &words)
{
    size_t letters = strlen(command.arg_template);
    for (int i = 1; i <= command.nargs; i++) {
        // A template shorter than its count has no letter for the word.
        char letter = (size_t)(i - 1) < letters ? command.arg_template[i - 1] : '?';
        switch (letter) {
        case 'd':
            words.d[i - 1] = command_word_int(argv[i]);
            break;
        case 'f':
            words.f[i - 1] = command_word_float(argv[i]);
            break;
        case 's':
            words.s[i - 1] = argv[i];
            break;
        default:
            printf("error - internal command - unknown parameter type %c - contact Talbrook\n",
                   letter);
            return false;
        }
    }
    return true;
}

// Refuses the first d word that is not a whole number in its range: "<name>:
// '<word>' is not an integer from -2147483648 to 2147483647" (for a handle
// word, 64-bit's range), printed and made the answer. Results: 1 when every
// d word is one.
int int_words_fit(const command_t &command, char **argv)
{
    const char *kinds = command.typed_call && command.word_kinds ? command.word_kinds
                                                                 : command.arg_template;
    const size_t letters = strlen(kinds);
    for (int i = 1; i <= command.nargs && (size_t)(i - 1) < letters; i++) {
        const bool handle = kinds[i - 1] == 'h';
        if ((kinds[i - 1] != 'd' && !handle) ||
            (handle ? typed_whole_number(argv[i], LLONG_MIN, LLONG_MAX, nullptr, Blanks::Around)
                    : command_word_fits_int(argv[i])))
            continue;
        std::string message = std::string(command.name) + ": '" + argv[i] +
                              "' is not an integer from " +
                              std::to_string(handle ? LLONG_MIN : INT_MIN) + " to " +
                              std::to_string(handle ? LLONG_MAX : INT_MAX);
        printf("%s\n", message.c_str());
        command_result_set(message.c_str());
        return 0;
    }
    return 1;
}

// Refuses the first f word that is not a real number a float holds: not
// finite (nan, inf, 1e39) in the status line as every command says it
// ("<name>: numbers must be finite"); any other ("2,5", "abc", "0x10",
// "1e-320") as "<name>: '<word>' is not a number", printed and in the
// status line. Either is the answer. Results: 1 when every f word is one.
int real_words_fit(const command_t &command, char **argv)
{
    const size_t letters = strlen(command.arg_template);
    for (int i = 1; i <= command.nargs && (size_t)(i - 1) < letters; i++)
        if (command.arg_template[i - 1] == 'f' && !command_real_words(command.name, 1, argv + i,
                                                                      nullptr))
            return 0;
    return 1;
}

// Calls a run-time (or replaced) handler as its template says.
void call_handler(const command_t &command, int argc, char **argv, const Words &words)
{
    if (!command.handler)
        return;
    if (!command.arg_template) {
        reinterpret_cast<int (*)()>(command.handler)();
    } else if (is_argv(command.arg_template)) {
        reinterpret_cast<int (*)(int, char **)>(command.handler)(argc, argv);
    } else if (const TemplateCall *entry = find_template_call(command.arg_template)) {
        entry->call(command.handler, words);
    } else {
        print_unknown_template(command.arg_template, command.name);
        set_busy_cursor(0);
    }
}

// The wrong-count refusal: the words, then the message, which also becomes
// the answer.
int refuse_count(const command_t &command, int argc, char **argv)
{
    const char *format = "incorrect number of args for %s (should be %d, got %d) - usage:\n    %s";
    const char *usage = or_null_text(command.usage);
    int length = snprintf(nullptr, 0, format, command.name, command.nargs, argc - 1, usage);
    std::string message(length > 0 ? (size_t)length : 0, '\0');
    snprintf(&message[0], message.size() + 1, format, command.name, command.nargs, argc - 1,
             usage);
    for (int i = 0; i < argc; i++)
        printf("arg[%d] = '%s'\n", i, argv[i]);
    printf("%s\n", message.c_str());
    command_result_set(message.c_str());
    return 0;
}

// A change asked for while an undo, redo or push runs: refused, so that
// nothing the running record uses is freed under it.
int refuse_while_busy(const command_t &command)
{
    command_result_set(refuse_while_undo_busy(command.name).c_str());
    return 0;
}

// A word refused for its words: the status line says why (it would
// otherwise still name the step before), and the count tells the scripts
// that nothing was changed.
int refuse_words(int result)
{
    words_refused++;
    display_message("%s", or_empty(command_result_get()));
    return result;
}

// command_fail for a word taken back, when memory is short.
void fail_without_memory(const char *message)
{
    try {
        failure = Failure{true, or_empty(message)};
    } catch (const std::bad_alloc &) {
        // No room even for the text: the word still fails, with none.
        failure.failed = true;
    }
}

} // namespace

int command_real_words(const char *name, int count, char **words, float *values)
{
    for (int i = 0; i < count; i++) {
        float value = 0;
        const TypedFloat read = typed_float_number(words[i], &value, Blanks::Around);
        if (read == TypedFloat::Number) {
            if (values)
                values[i] = value;
            continue;
        }
        std::string message = std::string(name) + ": ";
        if (read == TypedFloat::NotFinite) {
            message += "numbers must be finite";
            display_message("%s", message.c_str());
        } else {
            message += std::string("'") + words[i] + "' is not a number";
            printf("%s\n", message.c_str());
            display_message("%s", message.c_str());
        }
        command_result_set(message.c_str());
        return 0;
    }
    return 1;
}

int vorl_word_real(const char *word, float *value)
{
    return typed_float_number(word, value, Blanks::Around) == TypedFloat::Number;
}

int vorl_word_integer(const char *word, int least, int most, int *value)
{
    long long whole = 0;
    if (!typed_whole_number(word, least, most, &whole, Blanks::Around))
        return 0;
    if (value)
        *value = (int)whole;
    return 1;
}

int command_int_within(const char *name, int value, int least, int most)
{
    if (value >= least && value <= most)
        return 1;
    const std::string message = std::string(name) + ": '" + std::to_string(value) +
                                "' is not an integer from " + std::to_string(least) + " to " +
                                std::to_string(most);
    printf("%s\n", message.c_str());
    display_message("%s", message.c_str());
    command_result_set(message.c_str());
    return 0;
}

int command_word_fits_int(const char *word)
{
    return typed_whole_number(word, INT_MIN, INT_MAX, nullptr, Blanks::Around);
}

int command_word_int(const char *word)
{
    long long value = 0;
    typed_whole_number(word, INT_MIN, INT_MAX, &value, Blanks::Around);
    return (int)value;
}

float command_word_float(const char *word)
{
    float value = 0;
    typed_float_number(word, &value, Blanks::Around);
    return value;
}

void use_command_table(const CommandTable *rows)
{
    table = rows ? *rows : CommandTable{};
}

command_t *find_command(const char *name)
{
    if (!name)
        return nullptr;
    for (listitem *link = usercommands; link; link = link->next) {
        command_t *command = static_cast<command_t *>(link->data);
        if (!strcmp(command->name, name))
            return command;
    }
    for (int i = 0; i < table.count; i++)
        if (!strcmp(table.rows[i].name, name))
            return &table.rows[i];
    return nullptr;
}

int do_command(int argc, char **argv)
{
    command_result_clear();
    if (argc <= 0)
        return 1;
    if (argc > kMaxWords) {
        printf("max number of command parameters exceeded\n");
        return 0;
    }
    if (debug) {
        printf("received command : ");
        for (int i = 0; i < argc; i++)
            printf(" '%s' ", argv[i]);
        printf("\n");
    }

    command_t *command = find_command(argv[0]);
    if (!command) {
        printf("%ccommand %s not found!\n", kBell, argv[0]);
        command_result_set("command not found");
        return 0;
    }
    debugf("executing command '%s'\n", command->name);
    if (undo_stack_busy() && !(table.only_reads && table.only_reads(command)))
        return refuse_while_busy(*command);

    // Copied: a handler may replace its own row's handler while it runs.
    const command_t row = *command;
    Words words;
    if (row.arg_template && !is_argv(row.arg_template)) {
        if (argc - 1 != row.nargs)
            return refuse_words(refuse_count(row, argc, argv));
        if (!int_words_fit(row, argv))
            return refuse_words(0);
        if (!real_words_fit(row, argv)) {
            words_refused++;
            return 0;
        }
        if (!row.typed_call && !convert_words(row, argv, words))
            return 0;
    }

    set_busy_cursor(1);
    {
        RunningHandler running;
        // Whatever records the word pushes are one step for undo.
        UndoStepScope step;
        const long said = messages_said_count();
        // The end hooks' work belongs to the word: it too is all or nothing.
        const bool whole = run_all_or_nothing(row.name, [&] {
            if (row.typed_call)
                row.typed_call(argc, argv);
            else
                call_handler(row, argc, argv, words);
            if (running_handlers == 1)
                for (void (*hook)() : command_end_hooks)
                    hook();
        });
        // A word taken back failed: a script must not read on as though it
        // had done its work.
        if (!whole)
            fail_without_memory(word_taken_back_message());
        // A step refused in a box says so in the status line too, which
        // would otherwise still name the step before.
        if (running_handlers == 1 && !(table.only_reads && table.only_reads(command)))
            if (const char *line = dialog_said_last_since(said))
                display_message("%s", line);
    }
    debugf("RESULT: \"%s\"\n", or_empty(command_result_get()));
    return 1;
}

bool command_running()
{
    return running_handlers > 0;
}

void add_command_end_hook(void (*hook)())
{
    if (std::find(command_end_hooks.begin(), command_end_hooks.end(), hook) ==
        command_end_hooks.end())
        command_end_hooks.push_back(hook);
}

void command_fail(const char *message)
{
    failure = Failure{true, or_empty(message)};
}

int command_word_proc(void *client_data, Tcl_Interp *tcl, int argc, const char *argv[])
{
    // A sub-command run by an outer one's handler fails on its own: the
    // outer one's failure, if any, is kept aside meanwhile.
    Failure outer_failure = std::move(failure);
    failure = Failure();
    int code = TCL_OK;
    // No exception may unwind through Tcl's C frames.
    try {
        OuterAnswer outer;
        // Tcl's words are read-only; no handler writes into them.
        do_command(argc - 1, const_cast<char **>(argv + 1));
        if (failure.failed) {
            Tcl_SetObjResult(tcl, Tcl_NewStringObj(failure.message.c_str(), -1));
            code = TCL_ERROR;
        } else {
            Tcl_SetObjResult(tcl, Tcl_NewStringObj(or_empty(command_result_get()), -1));
        }
    } catch (...) {
        message_dialog("Exception in the mainloop code of Vorl");
        Tcl_ResetResult(tcl);
    }
    failure = std::move(outer_failure);
    return code;
}

void register_vorl_command(Tcl_Interp *tcl)
{
    Tcl_CreateCommand(tcl, "vorl", command_word_proc, nullptr, nullptr);
}

void set_busy_cursor(int on) {}

void vorl_add_command(const char *name, vorl_command_func handler)
{
    plugin_boundary(__builtin_return_address(0), [&] {
        vorl_add_command_full(name, handler, 0, nullptr, nullptr, "user command");
    });
}

void vorl_add_command_full(const char *name, vorl_command_func handler, int nargs,
                           const char *arg_template, const char *usage, const char *help)
{
    plugin_boundary(__builtin_return_address(0), [&] {
        if (!name)
            return;
        command_t *command = static_cast<command_t *>(myalloc((int)sizeof(command_t)));
        if (!command)
            return;
        *command = command_t{string_copy(name), handler, nargs, string_copy(arg_template),
                             string_copy(usage), string_copy(help), nullptr, nullptr};
        // Registered anyway, as documented: using it prints the same lines.
        if (!callable(arg_template))
            print_unknown_template(arg_template, name);
        list_add_item_head(&usercommands, command);
    });
}

int vorl_replace_command_function(const char *name, vorl_command_func handler)
{
    command_t *command = find_command(name);
    if (!command)
        return 0;
    command->handler = handler;
    command->typed_call = nullptr;
    return 1;
}

int command_help(int argc, char **argv)
{
    command_result_set("");
    if (argc != 2) {
        command_result_set("usage: help <command> (enter 'list' for list of all commands)");
        return 1;
    }
    const command_t *command = find_command(argv[1]);
    // An empty answer would look like a command without help.
    if (!command)
        command_result_appendf("unknown command '%s' (enter 'list' for list of all commands)",
                               argv[1]);
    else
        command_result_appendf("%s %s\n%s", command->name, or_empty(command->usage),
                               or_empty(command->help));
    return 1;
}

int command_list()
{
    command_result_set("");
    for (listitem *link = usercommands; link; link = link->next) {
        const command_t *command = static_cast<const command_t *>(link->data);
        command_result_appendf("%s %s %s\n", command->name, or_empty(command->usage),
                               or_empty(command->help));
    }
    for (int i = 0; i < table.count; i++)
        command_result_appendf("%s %s \"%s\"\n", table.rows[i].name, or_empty(table.rows[i].usage),
                               or_empty(table.rows[i].help));
    return 1;
}
