// Running vorl sub-commands from the tests as the scripts do.
#include "support/commands.h"

#include "model/entity.h"
#include "shell/command_result.h"
#include "shell/dispatcher.h"

#include <string>
#include <vector>

std::string handle_word(const void *p)
{
    // The number from handle_of is written in decimal, the form the scripts use.
    return std::to_string(handle_of(p));
}

std::string answer(std::vector<std::string> words)
{
    std::vector<char *> argv;
    // words is held by value, so these writable pointers into its strings stay valid through
    // do_command.
    for (std::string &word : words)
        argv.push_back(&word[0]);
    do_command((int)argv.size(), argv.data());
    const char *result = command_result_get();
    // A null result becomes "".
    return result ? result : "";
}
