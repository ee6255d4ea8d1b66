// dispatcher.h: the vorl command, its dispatcher and the row record of its table
#pragma once

#include "model/plugin_api.h"

struct Tcl_Interp;

// ===========================================================================
// The row record of the sub-command table. The static table is the top
// layer's (app/command_table.h); the dispatcher is handed it with
// use_command_table.
// ===========================================================================

// Handle words (objects, entities, classes, resources) reach handlers as
// vorl_handle_t (model/entity.h): the full 64-bit value of the word, which the
// handler looks up before use.

// One sub-command of vorl. A static row calls its handler through
// typed_call, which converts the words to the handler's own parameter types
// (int and vorl_handle_t for d, float for f, const char * for s, or
// (int, char **) for "argv"); the compiler checks that they agree with the
// row's template. A run-time row (or a static row whose handler was
// replaced) has no typed_call: its handler is called through the switch
// over the accepted templates, with int, float and char * parameters.
struct command_t {
    const char *name;          // the word, matched exactly
    vorl_command_func handler; // run-time or replaced handler, else NULL
    int nargs;                 // words after the sub-command (not checked for NULL, "argv")
    const char *arg_template;  // NULL, "argv", or one of d f s per word
    const char *usage;         // may be NULL
    const char *help;          // may be NULL
    void (*typed_call)(int argc, char **argv); // argc, argv as do_command's
    // What the typed call makes of each word: the template's letters, but
    // h for a d word that is a handle (all 64 bits kept). NULL: the
    // template's letters.
    const char *word_kinds;
};

// The letter templates the dispatcher can call (besides NULL and "argv").
inline constexpr const char *kAcceptedTemplates[] = {
    "d", "f", "s", "dd", "df", "ddd", "dsd", "dss", "ss", "ssd", "sss", "dsss", "sd", "sdd",
    "ds", "ff", "fff", "fffd", "ffffff", "dffffff", "dffffffffffffff"};

// ===========================================================================
// dispatcher.cpp: the vorl command and its dispatcher
// ===========================================================================

// The run-time sub-commands (command_t *, owned, never removed), newest
// first.
extern listitem *usercommands;
// How many words the dispatcher has refused for the count or the form of
// their words (linked read-only to ::words_refused): a script that runs a
// word sees by it that the word changed nothing.
extern int words_refused;

// The static rows the dispatcher serves after the run-time ones, with the
// classification of a row (command_only_reads for the built-in table). The top layer hands
// its table over at start-up (app/wiring.cpp); until then only run-time
// sub-commands exist.
struct CommandTable {
    command_t *rows;
    int count;
    int (*only_reads)(const command_t *command);
};
// Serves the table (copied); NULL serves none.
void use_command_table(const CommandTable *table);

// Runs one sub-command; word 0 is the sub-command. More than 20 words, an
// unknown word, a wrong count of words, an f word that is not a real number
// a float holds (command_real_words), a d word that is not the whole of an
// integer in int's range ("<name>: '<word>' is not an integer from
// -2147483648 to 2147483647"; a handle word, in 64-bit's range), an unknown
// template letter and, while
// undo_stack_busy, a sub-command that is not command_only_reads are
// refused. Results: 0 for a refusal, else 1 (also for no words and for a
// template that cannot be called).
// A handler that runs out of memory part-way, or throws, changes nothing:
// see run_all_or_nothing (shell/all_or_nothing.h).
// Side effects: the answer is freed first and then holds the handler's
// answer, or the refusal's text; refusals print on standard output. A
// refusal of the count or the form of the words is also the status line, and
// counted in words_refused.
int do_command(int argc, char **argv);
// Whether a sub-command's handler is running now.
bool command_running();
// Adds a hook (once, however often it is asked) that runs at the end of
// each outermost sub-command's handler, still counted as running: work
// asked for many times while a command runs is done there once.
void add_command_end_hook(void (*hook)());
// The record of a word: the run-time sub-commands from the newest, then the
// static table in order. Results: NULL when absent.
command_t *find_command(const char *name);
// Makes the sub-command whose handler is running fail in Tcl: the vorl
// command returns TCL_ERROR with message as its result, the answer
// dropped. For the few sub-commands whose failure a script must not take
// for success (view_openglify on a window that cannot be a view); every
// other refusal stays an answer and a printed line.
void command_fail(const char *message);
// The Tcl command procedure of vorl: runs do_command on the words after
// "vorl" and hands the answer to Tcl as a copy. Results: TCL_OK, or
// TCL_ERROR with the message when the handler called command_fail.
// Side effects: an exception that leaves do_command (one outside the
// handler's run) is reported ("Exception in the mainloop code of Vorl") and
// answers ""; a sub-command run while another
// one's handler is running leaves the outer answer, and its failure, as they
// were.
int command_word_proc(void *client_data, Tcl_Interp *tcl, int argc, const char *argv[]);
// Creates the Tcl command vorl in the interpreter.
void register_vorl_command(Tcl_Interp *tcl);
// Called with 1 before each handler runs; does nothing.
void set_busy_cursor(int on);
// A d word: the whole word read as a decimal integer, 0 when it is none
// (do_command refuses the words command_word_fits_int does not pass before
// any is converted).
int command_word_int(const char *word);
// Whether a d word is the whole of a decimal integer within int's range,
// blanks around it allowed as Tcl allows them ("1e2", "2.5", "abc", "" and
// "4294967298" are not).
int command_word_fits_int(const char *word);
// An f word: the whole word read as a real number in float's range, 0 when
// it is none (do_command refuses, with command_real_words, the words that
// are not before any is converted).
float command_word_float(const char *word);
// Reads words as f words are read (model/typed_numbers.h's
// typed_float_number, blanks around allowed), into values when not NULL,
// and refuses the first that is not a number a float holds: one that is not
// finite ("nan", "inf", "1e39") with the status line "<name>: numbers must
// be finite", any other ("2,5", "12abc", "", "0x10", "1e-320") with the
// line "<name>: '<word>' is not a number", printed and in the status line;
// either is the answer.
// For handlers that take their words as argv. Results: 1 when all are read.
int command_real_words(const char *name, int count, char **words, float *values);
// A d word's value that the handler takes only from least to most: outside,
// refused as do_command refuses a word out of int's range ("<name>: '<value>'
// is not an integer from <least> to <most>"), printed, shown in the status
// line and made the answer. Results: 1 when within.
int command_int_within(const char *name, int value, int least, int most);

// vorl help command: the word, a blank, its usage, a line end and its help;
// "" for an unknown word; a usage line for other than one word.
int command_help(int argc, char **argv);
// vorl list: a line per sub-command, run-time ones first (newest first):
// "name usage help", the static rows with the help in double quotes.
int command_list();
