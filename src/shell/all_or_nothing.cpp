// all_or_nothing.cpp: a command word that runs out of memory part-way is taken back whole.
#include "shell/all_or_nothing.h"

#include "model/alloc.h"
#include "model/notify.h"
#include "shell/undo.h"

#include <cstdio>

WordStart word_starts()
{
    return WordStart{undo_mark(), allocation_failures()};
}

bool word_had_memory(const WordStart &start)
{
    return allocation_failures() == start.failures;
}

namespace {

char taken_back_message[512];

} // namespace

void take_back_word(const char *word, const WordStart &start, const char *reason)
{
    const char *name = word ? word : "";
    OutOfMemoryThrows answers_null(false);
    snprintf(taken_back_message, sizeof taken_back_message, "Exception in the mainloop code of Vorl");
    try {
        if (take_back_since(start.pushes))
            snprintf(taken_back_message, sizeof taken_back_message,
                     "%s: %s; nothing was changed", name, reason);
        message_dialog("%s", taken_back_message);
    } catch (...) {
        // Memory is still short: the box may not show, but nothing escapes.
        printf("%s\n", taken_back_message);
    }
}

const char *word_taken_back_message()
{
    return taken_back_message;
}
