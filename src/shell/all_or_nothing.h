// all_or_nothing.h: a command word either makes its whole change or none
#pragma once

#include "model/alloc.h"

#include <exception>
#include <new>

// What a word had made of the scene when it started: the undo records
// pushed so far and the allocations that had found no memory.
struct WordStart {
    unsigned long pushes;
    unsigned long failures;
};
WordStart word_starts();
// Whether no allocation has found itself without memory since start.
bool word_had_memory(const WordStart &start);
// Takes back every undo record pushed since start and tells the user in a
// box: "<word>: <reason>; nothing was changed", or "Exception in the
// mainloop code of Vorl" where a push can no longer be taken back (undo
// off, or its record destroyed since). Throws nothing.
void take_back_word(const char *word, const WordStart &start, const char *reason);
// The text of the box the last word taken back showed (kept in a fixed
// buffer, as memory is short then), for the error the word answers.
const char *word_taken_back_message();

// Runs a word's handler so that the word changes the scene wholly or not
// at all. When memory runs out part-way (myalloc throws while the handler
// runs, see OutOfMemoryThrows, as operator new does), or the handler throws anything else, every record the
// word pushed is taken back (a record whose execute threw has taken back
// its own part already, see add_undoable_opt) and the user is told:
// "<word>: out of memory; nothing was changed" (another exception:
// "<word>: <its what()>; nothing was changed"). A template, so that
// nothing is allocated before the handler runs.
// Results: true when the handler finished with memory to spare.
template <class Handler> bool run_all_or_nothing(const char *word, Handler &&handler)
{
    const WordStart start = word_starts();
    const char *out_of_memory = "out of memory";
    try {
        OutOfMemoryThrows unwinds;
        handler();
        // An allocation that found nothing, which the handler took as "no
        // more" and carried on past, leaves a change made in part.
        if (word_had_memory(start))
            return true;
        take_back_word(word, start, out_of_memory);
    } catch (const std::bad_alloc &) {
        take_back_word(word, start, out_of_memory);
    } catch (const std::exception &error) {
        take_back_word(word, start, error.what());
    } catch (...) {
        take_back_word(word, start, "unexpected error");
    }
    return false;
}
