// undo.cpp: undo records and the undo stack.
#include "shell/undo.h"

#include "model/alloc.h"
#include "model/list.h"
#include "model/notify.h"
#include "model/object_table.h"
#include "model/prefs_values.h"
#include "model/selection_marks.h"

#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <new>
#include <string>

int undo_count = 0;

namespace {

// Newest first. The stack owns every record on either list.
listitem *undo_list = nullptr;
listitem *redo_list = nullptr;
// The head of undo_list: the record that undo acts on.
Undoable *current_undoable = nullptr;
// Records kept on the undo list by a push, ever.
unsigned long pushes_kept = 0;
// Pushes that took effect, ever, and the newest of them that can no longer
// be taken back (destroyed while done, or never kept).
unsigned long pushes_done = 0;
unsigned long last_lost = 0;

// Destroys a record. One whose destructor ran out of memory part-way has
// freed what it could; the rest is left rather than the program ended, and
// the word running is taken back as though an allocation had answered NULL.
void destroy(Undoable *record)
{
    try {
        delete record;
    } catch (const std::bad_alloc &) {
        note_allocation_failure();
        debugf("undo record freed in part: out of memory\n");
    }
}

void lost(const Undoable *record)
{
    if (record->pushed_as > last_lost)
        last_lost = record->pushed_as;
}
// The steps on undo_list: runs of records of one step count once.
int undo_steps = 0;

// The step the records pushed now belong to (0: none open), the number of
// scopes open, and the last step number given.
unsigned long open_step = 0;
int open_step_scopes = 0;
unsigned long last_step = 0;

// Set while a push, an undo or a redo runs. The messages they send can pump
// Tk events, and a nested undo or redo would move records under the outer
// one's feet.
bool stack_busy = false;

class BusyScope {
public:
    BusyScope() : saved_(stack_busy) { stack_busy = true; }
    ~BusyScope() { stack_busy = saved_; }
    BusyScope(const BusyScope &) = delete;
    BusyScope &operator=(const BusyScope &) = delete;

private:
    bool saved_;
};

bool undo_is_off()
{
    // A negative limit would drop the record just pushed at every push.
    return prefs.undo_levels2 <= 0;
}

// The name to show for a record (none: the empty text).
const char *label_of(const Undoable *record)
{
    const char *name = record ? record->get_name() : nullptr;
    return name ? name : "";
}

Undoable *head_of(listitem *records)
{
    return records ? static_cast<Undoable *>(records->data) : nullptr;
}

// Destroys every record of the list and empties it; done: records of the
// undo list, which can no longer be taken back. The list is detached
// first, so that nothing a destructor triggers can see a freed record.
void destroy_all(listitem **records, bool done)
{
    listitem *doomed = *records;
    *records = nullptr;
    for (listitem *link = doomed; link; link = link->next) {
        Undoable *record = static_cast<Undoable *>(link->data);
        if (done)
            lost(record);
        debugf("FREE UNDO %s\n", label_of(record));
        destroy(record);
        debugf("finished freeing undo\n");
    }
    list_free(&doomed);
}

// Puts the record at the head of the list. A record that cannot be kept
// (no memory for the link) is destroyed, so that it never leaks.
bool keep(listitem **records, Undoable *record)
{
    if (list_add_item_head(records, record))
        return true;
    if (records == &undo_list)
        lost(record);
    destroy(record);
    return false;
}

// Destroy every record of the undo (redo) list and clear its label; the
// callers have announced the change of the scene.
void drop_undos()
{
    current_undoable = nullptr;
    undo_count = 0;
    undo_steps = 0;
    destroy_all(&undo_list, true);
    tcl_call("set_undo_string", "", nullptr);
}

void drop_redos()
{
    destroy_all(&redo_list, false);
    tcl_call("set_redo_string", "", nullptr);
}

// Makes object current again after an undo or a redo: the step itself may
// have left none (a restored selection of several objects names none) or
// another one (a result it removed, a piece it merged back). An object no
// longer in the scene (one of a world the step swapped out) leaves the
// step's own choice.
void make_current_again(VorlObject *object)
{
    if (!object || object_table_holds(object))
        set_current_object(object);
}

// Runs the record's execute. When it throws (memory ran out part-way), what
// it had done is taken back and the record destroyed before the exception
// goes on, so that the scene is as it was and nothing it made is left over.
void execute_or_take_back(Undoable *record)
{
    try {
        record->execute();
    } catch (...) {
        debugf("undo threw in execution\n");
        OutOfMemoryThrows answers_null(false);
        if (!record->was_aborted() && !record->undo_partial()) {
            // Left as it is, undestroyed: the scene may hold what it made.
            record->pushed_as = ++pushes_done;
            lost(record);
            throw;
        }
        make_current_again(record->current_before);
        destroy(record);
        throw;
    }
}

// Undo off: the record takes effect and is forgotten at once.
int execute_without_undo(Undoable *record)
{
    execute_or_take_back(record);
    if (record->was_aborted()) {
        debugf("undo was aborted in execution\n");
        destroy(record);
        display_status();
        return 0;
    }
    record->pushed_as = ++pushes_done;
    lost(record);
    destroy(record);
    // Records kept from before undo was switched off no longer fit the scene.
    drop_undos();
    drop_redos();
    return 1;
}

// Whether the record below the one taken belongs to the same step.
bool same_step(const Undoable *below, const Undoable *taken)
{
    return below && taken->step && below->step == taken->step;
}

// The record just put at the head of undo_list, above below.
void count_kept(const Undoable *record, const Undoable *below)
{
    undo_count++;
    if (!same_step(below, record))
        undo_steps++;
}

// The record just taken off the head of undo_list.
void count_taken(const Undoable *record)
{
    undo_count--;
    if (!same_step(head_of(undo_list), record))
        undo_steps--;
}

// Destroys every record of the oldest step of undo_list; the newest step
// is never the one dropped (the caller keeps more than one step).
void drop_oldest_step()
{
    listitem *before_run = nullptr; // the link above the oldest run
    listitem *previous = nullptr;
    for (listitem *link = undo_list; link; link = link->next) {
        if (previous && !same_step(static_cast<Undoable *>(link->data),
                                   static_cast<Undoable *>(previous->data)))
            before_run = previous;
        previous = link;
    }
    if (!before_run)
        return;
    listitem *doomed = before_run->next;
    before_run->next = nullptr;
    for (listitem *link = doomed; link; link = link->next) {
        Undoable *record = static_cast<Undoable *>(link->data);
        debugf("DROPPING UNDO %s\n", label_of(record));
        lost(record);
        destroy(record);
        undo_count--;
    }
    list_free(&doomed);
    undo_steps--;
}

// Moves the head link of from to the head of to: no allocation.
void move_head(listitem **from, listitem **to)
{
    listitem *link = *from;
    *from = link->next;
    link->next = *to;
    *to = link;
}

enum class StepWay { Undo, Redo };

// Runs what tells the user and the scripts about a step that has run: it
// finds memory or not, the step stands.
template <class Telling> void tell_quietly(Telling &&telling)
{
    try {
        QuietAllocations quiet;
        telling();
    } catch (...) {
        debugf("out of memory telling of a step\n");
    }
}

// Undoes (redoes) one record, making its object current again. *entered
// is set once the record itself starts to change the scene.
void run_one(Undoable *record, StepWay way, bool *entered)
{
    const bool undoing = way == StepWay::Undo;
    display_message(undoing ? "undoing %s..." : "redoing %s...", label_of(record));
    debugf("%s %s\n", undoing ? "UNDOING" : "REDOING", label_of(record));
    *entered = true;
    if (undoing) {
        record->current_after = get_current_object();
        record->undo();
        make_current_again(record->current_before);
    } else {
        record->redo();
        make_current_again(record->current_after);
    }
    // The record has run: a line of the status bar that finds no memory
    // changes nothing of the step.
    tell_quietly([&] {
        display_message(undoing ? "undo %s done" : "redo %s done", label_of(record));
    });
}

// Forgets both histories after a step that failed part-way and could not
// be run back: the scene no longer fits them. The record that failed is
// taken off its list undestroyed, as the scene may hold what it would free.
void forget_histories_after(Undoable *failed)
{
    OutOfMemoryThrows answers_null(false);
    for (listitem **records : {&undo_list, &redo_list})
        list_remove_item(records, failed);
    // A push of its own that can never be taken back: the word running learns it.
    last_lost = ++pushes_done;
    drop_undos();
    drop_redos();
}

// Runs the records of the step at the head of records (newest first on
// the undo list, the first to redo first on the redo list), leaving both
// lists alone. Results: how many records the step has. A record that
// throws is handled as UNDO says, and the exception goes on.
int run_step(listitem *records, StepWay way)
{
    const StepWay back = way == StepWay::Undo ? StepWay::Redo : StepWay::Undo;
    int ran = 0;
    Undoable *record = nullptr;
    bool entered = false;
    try {
        for (listitem *link = records; link; link = link->next) {
            record = static_cast<Undoable *>(link->data);
            entered = false;
            const unsigned long failures = allocation_failures();
            run_one(record, way, &entered);
            // A record that carried on past an allocation that found
            // nothing has run in part.
            if (allocation_failures() != failures)
                throw std::bad_alloc();
            ran++;
            if (way == StepWay::Undo && !record->allows_further_undos())
                break;
            if (!same_step(head_of(link->next), record))
                break;
        }
    } catch (...) {
        // Memory ran out before the record began, or in one that changes
        // nothing unless it changes it all: only those that ran go back.
        if (entered && !record->undo_runs_whole()) {
            forget_histories_after(record);
            throw;
        }
        try {
            // A step holds the few records of one word: a walk per record.
            for (int i = ran - 1; i >= 0; i--) {
                record = static_cast<Undoable *>(list_get_item(records, i));
                run_one(record, back, &entered);
            }
        } catch (...) {
            forget_histories_after(record);
        }
        throw;
    }
    return ran;
}

} // namespace

Undoable::~Undoable() noexcept(false)
{
    myfree(name);
}

void Undoable::execute()
{
    printf("NO EXECUTE DEFINED FOR UNDOABLE\n");
}

void Undoable::undo()
{
    printf("NO UNDO DEFINED FOR UNDOABLE\n");
}

void Undoable::redo()
{
    execute();
}

bool Undoable::undo_partial()
{
    return false;
}

void Undoable::repeat()
{
    if (!repeatable) {
        printf("repeat called on no redoable Undoable\n");
        return;
    }
    execute();
}

void Undoable::set_name(const char *text)
{
    myfree(name);
    name = nullptr;
    if (!text)
        return;
    size_t length = strlen(text);
    if (length >= (size_t)INT_MAX) // myalloc takes an int
        return;
    // Named as it is pushed, before anything could take it back: without
    // memory it goes nameless, and the word running learns of it from the
    // count of failures.
    OutOfMemoryThrows answers_null(false);
    name = static_cast<char *>(myalloc((int)length + 1));
    if (name)
        memcpy(name, text, length + 1);
}

int Undoable::user_break()
{
    return check_escape_pressed();
}

void update_undo_labels()
{
    current_undoable = head_of(undo_list);
    tcl_call("set_undo_string", label_of(current_undoable), nullptr);
    tcl_call("set_redo_string", label_of(head_of(redo_list)), nullptr);
}

void clear_all_undos()
{
    notify_scene_changing();
    drop_undos();
}

void clear_all_redos()
{
    notify_scene_changing();
    drop_redos();
}

int undo_stack_busy()
{
    return stack_busy;
}

std::string refuse_while_undo_busy(const char *what)
{
    std::string line = std::string(what ? what : "") +
                       ": refused while an undo, redo or undoable change is in progress";
    printf("%s\n", line.c_str());
    return line;
}

UndoStepScope::UndoStepScope()
{
    if (open_step_scopes++ == 0)
        open_step = ++last_step;
}

UndoStepScope::UndoStepScope(unsigned long *gesture)
    : resumed_(true), saved_step_(open_step), saved_scopes_(open_step_scopes)
{
    if (!*gesture)
        *gesture = ++last_step;
    open_step = *gesture;
    open_step_scopes = 1;
}

UndoStepScope::~UndoStepScope()
{
    if (resumed_) {
        open_step = saved_step_;
        open_step_scopes = saved_scopes_;
        return;
    }
    if (--open_step_scopes == 0)
        open_step = 0;
}

int undo_step_count()
{
    return undo_steps;
}

UndoHistories set_undo_histories_aside()
{
    UndoHistories histories{undo_list, redo_list, undo_count, undo_steps};
    undo_list = nullptr;
    redo_list = nullptr;
    current_undoable = nullptr;
    undo_count = 0;
    undo_steps = 0;
    return histories;
}

void put_back_undo_histories(UndoHistories &histories)
{
    for (listitem **records : {&undo_list, &redo_list}) {
        for (listitem *link = *records; link; link = link->next)
            delete static_cast<Undoable *>(link->data);
        list_free(records);
    }
    undo_list = histories.undo_list;
    redo_list = histories.redo_list;
    current_undoable = head_of(undo_list);
    undo_count = histories.undo_count;
    undo_steps = histories.undo_steps;
    histories = UndoHistories{};
}

void destroy_undo_histories(UndoHistories &histories)
{
    destroy_all(&histories.undo_list, true);
    destroy_all(&histories.redo_list, false);
    histories = UndoHistories{};
}

int add_undoable_opt(const char *name, Undoable *record, int cleanup)
{
    debugf("ADD UNDO %s\n", name ? name : "");
    // A push from inside another (an event its messages pumped) would
    // change the scene under the record that is running.
    if (stack_busy) {
        refuse_while_undo_busy(name);
        destroy(record);
        return 0;
    }
    if (record->was_aborted()) {
        // The push owns the record in every branch.
        debugf("undo was aborted in constructor\n");
        destroy(record);
        display_status();
        return 0;
    }
    notify_scene_changing();
    BusyScope busy;
    // Never throws: a record named without memory goes nameless, and the
    // word running learns of it from the count of failures.
    record->set_name(name);
    record->step = open_step;
    // Before execute: some records make their change there.
    if (!record->current_before_kept)
        record->current_before = get_current_object();
    if (undo_is_off())
        return execute_without_undo(record);

    execute_or_take_back(record);
    if (record->was_aborted()) {
        debugf("undo was aborted in execution\n");
        destroy(record);
        display_status();
        return 0;
    }
    record->pushed_as = ++pushes_done;
    try {
        if (!record->allows_further_undos())
            drop_undos();
        drop_redos();
        Undoable *below = head_of(undo_list);
        if (keep(&undo_list, record)) {
            count_kept(record, below);
            pushes_kept++;
        }
    } catch (...) {
        // Memory ran out before the record was kept: nothing else could
        // take it back.
        OutOfMemoryThrows answers_null(false);
        record->undo();
        make_current_again(record->current_before);
        destroy(record);
        throw;
    }

    // One step at most, so a count already above the limit stays above it.
    if (cleanup && undo_steps > prefs.undo_levels2)
        drop_oldest_step();
    update_undo_labels();
    return 1;
}

int add_undoable(const char *name, Undoable *record)
{
    return add_undoable_opt(name, record, 1);
}

int add_undoable_no_cleanup(const char *name, Undoable *record)
{
    return add_undoable_opt(name, record, 0);
}

int UNDO()
{
    if (undo_is_off())
        return 1;
    if (stack_busy) {
        debugf("undo busy\n");
        return 1;
    }
    if (!current_undoable) {
        display_message("nothing to undo.");
        return 1;
    }
    notify_scene_changing();
    BusyScope busy;
    // The records stay on the undo list while they run, so that one whose
    // undo runs out of memory leaves the step where it was.
    const int taken = run_step(undo_list, StepWay::Undo);
    // Every record of the step has run: their links move to the redo list,
    // newest first there too, without an allocation that could fail.
    bool further_undos = true;
    for (int i = 0; i < taken; i++) {
        Undoable *record = head_of(undo_list);
        further_undos = further_undos && record->allows_further_undos();
        move_head(&undo_list, &redo_list);
        count_taken(record);
    }
    // The step has run: what follows tells the scripts about it and
    // cannot take it back, so memory running out there is let pass.
    tell_quietly([&] {
        update_undo_labels();
        if (!further_undos)
            drop_undos();
        display_status();
    });
    return 1;
}

int REDO()
{
    if (undo_is_off())
        return 1;
    if (stack_busy) {
        debugf("undo busy\n");
        return 1;
    }
    if (!redo_list) {
        display_message("nothing to redo.");
        return 1;
    }
    notify_scene_changing();
    BusyScope busy;
    const int taken = run_step(redo_list, StepWay::Redo);
    for (int i = 0; i < taken; i++) {
        Undoable *record = head_of(redo_list);
        Undoable *below = head_of(undo_list);
        move_head(&redo_list, &undo_list);
        count_kept(record, below);
    }
    tell_quietly([] {
        update_undo_labels();
        display_status();
    });
    return 1;
}

unsigned long undo_pushes_kept()
{
    return pushes_kept;
}

int take_back_newest(int count)
{
    if (count <= 0)
        return 1;
    if (undo_is_off() || stack_busy || count > undo_count)
        return 0;
    notify_scene_changing();
    BusyScope busy;
    for (int i = 0; i < count; i++) {
        Undoable *record = current_undoable;
        list_remove_item(&undo_list, record);
        count_taken(record);
        current_undoable = head_of(undo_list);
        debugf("TAKING BACK %s\n", label_of(record));
        record->undo();
        make_current_again(record->current_before);
        destroy(record);
    }
    update_undo_labels();
    display_status();
    return 1;
}

unsigned long undo_mark()
{
    return pushes_done;
}

int take_back_since(unsigned long mark)
{
    if (stack_busy)
        return 0;
    // Records pushed since the mark are the newest ones, unless an undo
    // took them back already (or a redo put an older one on top).
    int count = 0;
    for (listitem *link = undo_list; link; link = link->next) {
        if (static_cast<Undoable *>(link->data)->pushed_as <= mark)
            break;
        count++;
    }
    if (count && !undo_is_off())
        take_back_newest(count);
    return last_lost <= mark;
}

void print_undolist(listitem *records)
{
    for (listitem *link = records; link; link = link->next) {
        Undoable *record = static_cast<Undoable *>(link->data);
        printf("  %lx %s\n", (unsigned long)(uintptr_t)record, label_of(record));
    }
}
