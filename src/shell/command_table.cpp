// command_table.cpp: the static table of vorl sub-commands and the typed calls of its handlers.
#include "shell/shell.h"

#include <cstddef>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>

namespace {

// ---------------------------------------------------------------------------
// Typed calls: each row's handler is called with its words converted to the
// handler's own parameter types, and the compiler checks the row's template
// against them, so a row can never call its handler with the wrong
// arguments.
// ---------------------------------------------------------------------------

// The template letter of a parameter type; 0 for a type no letter gives.
template <typename T> constexpr char letter_of()
{
    // Each handler parameter type maps to the letter its row must spell. int and vorl_handle_t
    // both give 'd', so a handle parameter is written as d in the template.
    if constexpr (std::is_same_v<T, int> || std::is_same_v<T, vorl_handle_t>)
        return 'd';
    else if constexpr (std::is_same_v<T, float>)
        return 'f';
    else if constexpr (std::is_same_v<T, const char *>)
        return 's';
    else
        return 0;
}

// This is only declared, so a parameter type without one of the specializations below cannot be
// converted.
template <typename T> T word_as(const char *word);
template <> int word_as<int>(const char *word)
{
    // By the time this runs, the dispatcher's int_words_fit has already refused any d word outside
    // int's range.
    return command_word_int(word);
}
// Handles keep all 64 bits.
template <> vorl_handle_t word_as<vorl_handle_t>(const char *word)
{
    return handle_parse(word);
}
template <> float word_as<float>(const char *word)
{
    return command_word_float(word);
}
template <> const char *word_as<const char *>(const char *word)
{
    // The word is passed as it stands, pointing into this call's word array rather than into a
    // copy.
    return word;
}

// Template texts, NULL included.
constexpr bool same_text(const char *a, const char *b)
{
    // Two null texts count as equal, and a null text never equals a non-null one. Otherwise the
    // texts are compared character by character, which also works in constant evaluation.
    return a && b ? std::string_view(a) == b : a == b;
}

// This is true only for a template listed in kAcceptedTemplates, which the dispatcher's
// kTemplateCalls must match one for one.
constexpr bool accepted(const char *arg_template)
{
    for (const char *known : kAcceptedTemplates)
        if (same_text(known, arg_template))
            return true;
    return false;
}

enum RowProblem { kRowOk, kRowWrongTemplate, kRowUnacceptedTemplate };

template <auto Handler> struct Typed;

// This specialization takes the function pointer apart into its return and parameter types. call
// discards the return value.
template <typename R, typename... Args, R (*Handler)(Args...)> struct Typed<Handler> {
    // A handler taking (int, char **) gets the raw words, and its row must say "argv".
    static constexpr bool is_argv =
        std::is_same_v<std::tuple<Args...>, std::tuple<int, char **>>;

    // This is evaluated at compile time from the row's template and count. For example, a handler
    // (int, float) needs "df" and nargs 2, while "fd" or nargs 3 gives kRowWrongTemplate.
    static constexpr RowProblem check(const char *arg_template, int nargs)
    {
        if constexpr (sizeof...(Args) == 0) {
            // A handler without parameters needs a NULL template, and nargs is not compared here.
            // do_command also skips the count check for a NULL template.
            return arg_template == nullptr ? kRowOk : kRowWrongTemplate;
        } else if constexpr (is_argv) {
            // nargs is not compared for argv handlers, which check their own count, as
            // command_help does with argc != 2.
            return same_text(arg_template, "argv") ? kRowOk : kRowWrongTemplate;
        } else {
            // These are the parameter letters in order. For example, (int, const char *, const
            // char *) gives "dss", as in entity_set_value's row.
            constexpr char letters[] = {letter_of<Args>()..., '\0'};
            // A letterless parameter type (0) fails the row before any text is compared, because a
            // 0 would end the text early.
            for (size_t i = 0; i < sizeof...(Args); i++)
                if (letters[i] == 0)
                    return kRowWrongTemplate;
            if (!same_text(arg_template, letters) || nargs != (int)sizeof...(Args))
                return kRowWrongTemplate;
            // A template that matches its handler must still be one that the dispatcher accepts.
            return accepted(arg_template) ? kRowOk : kRowUnacceptedTemplate;
        }
    }

    // argv[1..] are the words after the sub-command; the dispatcher has
    // checked their count.
    template <size_t... I> static void call_words(char **argv, std::index_sequence<I...>)
    {
        Handler(word_as<Args>(argv[I + 1])...);
    }

    static void call(int argc, char **argv)
    {
        // Only argv handlers see argc and argv. The others receive words whose count do_command
        // has already checked against nargs.
        if constexpr (sizeof...(Args) == 0)
            Handler();
        else if constexpr (is_argv)
            Handler(argc, argv);
        else
            call_words(argv, std::index_sequence_for<Args...>{});
    }
};

using TypedCall = void (*)(int argc, char **argv);

// Problem is a template parameter, so a failing row stops the compile at that row. At run time the
// call passes through unchanged.
template <RowProblem Problem> constexpr TypedCall checked(TypedCall call)
{
    static_assert(Problem != kRowWrongTemplate,
                  "the row's template and count do not match its handler's parameters");
    static_assert(Problem != kRowUnacceptedTemplate,
                  "the row's template is not one the dispatcher can call");
    return call;
}

} // namespace

// A row of the table: word, handler, nargs, template, usage, help.
#define VORL_ROW(word, handler, nargs, arg_template, usage, help)                                 \
    command_t                                                                                     \
    {                                                                                             \
        word, nullptr, nargs, arg_template, usage, help,                                          \
            checked<Typed<&handler>::check(arg_template, nargs)>(&Typed<&handler>::call)          \
    }

// In the documented order; later rows join in their place as their handlers
// are built.
command_t commands[] = {
    VORL_ROW("edit_palette_entry", command_edit_palette_entry, 1, "d", "<entrynum>", nullptr),
    VORL_ROW("entity_set_value", command_entity_set_value, 3, "dss",
             "object, resource_name, value", nullptr),
    VORL_ROW("entitymanager_get_all", command_entitymanager_get_all, 0, nullptr, nullptr,
             "get list of all entities"),
    VORL_ROW("entitymanager_get_by_class", command_entitymanager_get_by_class, 1, "s",
             "<string classname>", "get list of entities with this class"),
    VORL_ROW("entity_class_get_resources", command_entity_class_get_resources, 1, "d", "<class>",
             "get class resources"),
    VORL_ROW("help", command_help, 0, "argv", nullptr,
             "help <command> - gives help text for specified command"),
    VORL_ROW("list", command_list, 0, nullptr, nullptr, "get a list of all Vorl commands"),
    VORL_ROW("new_palette_entry", command_new_palette_entry, 1, "d", "<int index>", nullptr),
    VORL_ROW("resource_get_name", command_resource_get_name, 1, "d", "<int resource>",
             "get name of resource"),
    VORL_ROW("resource_get_type", command_resource_get_type, 1, "d", "<int resource>",
             "get type of resource"),
    VORL_ROW("resource_get_flags", command_resource_get_flags, 1, "d", "<int resource>",
             "get flags for resource"),
    VORL_ROW("set_palette_entry", command_set_palette_entry, 15, "dffffffffffffff",
             "<int entrynum> <float red> <float green> <float blue>  <float ambient-red> "
             "<float ambient-green> <float ambient-blue> <float emissive-red> "
             "<float emissive-green> <float emissive-blue> <float specular-red> "
             "<float specular-green> <float specular-blue> <float shininess> <float transp>",
             nullptr),
    VORL_ROW("test", command_test, 0, nullptr, nullptr, nullptr),
};

// The number of rows is derived from the array's size.
const int num_commands = sizeof commands / sizeof commands[0];
