// undo.h: undo: the stack, the generic records and the positions a change replaces
#pragma once

#include "model/plugin_api.h"

#include <functional>
#include <string>
#include <vector>

struct Vertex;
class VorlObject;
class VorlSelection;

// ===========================================================================
// undo.cpp: undo records and the undo stack
// ===========================================================================

// The base of every undo record. A command builds a record and hands it to
// add_undoable, which names it, executes it and keeps it; from then on the
// stack owns it and destroys it through the virtual destructor.
class Undoable {
public:
    Undoable() = default;
    // Frees name; subclasses free what they took or copied. May throw: a
    // record that frees a tree of objects can run out of memory part-way
    // (the walk of the tree is a list); the stack then leaves the rest.
    virtual ~Undoable() noexcept(false);
    Undoable(const Undoable &) = delete;
    Undoable &operator=(const Undoable &) = delete;

    // Performs the change; calls abort() (after telling the user why) when
    // it cannot. The base prints "NO EXECUTE DEFINED FOR UNDOABLE".
    virtual void execute();
    // Takes the change back. The base prints "NO UNDO DEFINED FOR UNDOABLE".
    virtual void undo();
    // Performs the change again; the base calls execute().
    virtual void redo();
    // Calls execute() when repeatable, else prints "repeat called on no
    // redoable Undoable".
    virtual void repeat();

    int is_repeatable() const { return repeatable; }
    int is_redoable() const { return redoable; }
    int allows_further_undos() const { return further_undos; }
    int was_aborted() const { return aborted; }
    const char *get_name() const { return name; }
    // Stores a myalloc copy of text (NULL: no name).
    void set_name(const char *text);
    void abort() { aborted = 1; }
    // Long execute bodies poll this between steps and stop early when set.
    int user_break();

    int repeatable = 0;
    int redoable = 1;      // for subclasses; the stack does not read it
    int further_undos = 1; // 0: no older record survives this one
    char *name = nullptr;
    int aborted = 0;
    // The current object the stack found when it pushed the record and when
    // it last undid it; it makes each current again after the undo and the
    // redo. Only compared against the scene, never read.
    VorlObject *current_before = nullptr;
    VorlObject *current_after = nullptr;
    // For a record pushed after its change: the object current before that
    // change, which the push then keeps in place of the one it finds.
    void keep_current_before(VorlObject *object)
    {
        current_before = object;
        current_before_kept = true;
    }
    bool current_before_kept = false;
    // The user's step the record belongs to (0: a step of its own): the
    // records one command word pushes are undone and redone together.
    unsigned long step = 0;
    // Its push among those that took effect (undo_mark() after it).
    unsigned long pushed_as = 0;

    // Whether undo() and redo() are all or nothing: one that throws (memory
    // ran out) has left the scene and the record as they were before it
    // ran, so that the stack can keep the step where it was. The base
    // answers false: the stack then cannot tell what a failed undo or redo
    // left behind, and forgets both histories (see UNDO).
    virtual bool undo_runs_whole() const { return false; }

    // Takes back what an execute that threw had done by then, leaving the
    // record fit to be destroyed. Results: false (the base) when the record
    // cannot: the push then keeps it from being destroyed, as its
    // destructor may free what is still in the scene, and the word is not
    // all or nothing. A record whose execute only records the state before
    // answers true at once.
    virtual bool undo_partial();
};

// While one lives, every record pushed belongs to one step: one undo takes
// all of them back, one redo performs them all again, so that a word that
// pushes a change of select mode before its edit gives back the mode and
// the selection with the edit. Scopes nest: the outermost one is the step.
class UndoStepScope {
public:
    UndoStepScope();
    // A step that spans several events (a mouse gesture: the extrusion at
    // its first motion, the move at its release): *gesture names the step,
    // 0 until the first scope on it gives it a number. Each part of the
    // gesture is pushed inside one of these; its records join the step
    // whatever scope is open around it, and words run meanwhile get steps
    // of their own.
    explicit UndoStepScope(unsigned long *gesture);
    ~UndoStepScope();
    UndoStepScope(const UndoStepScope &) = delete;
    UndoStepScope &operator=(const UndoStepScope &) = delete;

private:
    // What a gesture's scope puts back when it ends.
    bool resumed_ = false;
    unsigned long saved_step_ = 0;
    int saved_scopes_ = 0;
};

// The number of records on the undo list (linked read-only to ::undo_count).
extern int undo_count;
// The number of steps on the undo list: what undo_levels2 limits.
int undo_step_count();

// Pushes a record: destroys it at once when it is already aborted, else
// names it and executes it. With undo on (undo_levels2 > 0) the record then
// ends every redo (and every older record when it forbids further undos),
// goes on the undo list and, when cleanup is set and more steps than
// undo_levels2 are kept, every record of the oldest step is dropped (never
// part of one: what is left of a step would undo into a scene it does not
// fit); the labels are refreshed.
// With undo off the record is destroyed after its execute and both lists are
// cleared.
// Results: 1 when the record took effect, 0 when it was aborted (then it is
// destroyed, display_status is called and the lists stay as they were).
// While a push, an undo or a redo is running the record is refused: it is
// destroyed unexecuted, refuse_while_undo_busy prints why, and 0.
int add_undoable_opt(const char *name, Undoable *record, int cleanup);
// The undo and redo histories of a scene set aside while another takes its
// place (shell/scene_aside.h).
struct UndoHistories {
    listitem *undo_list = nullptr;
    listitem *redo_list = nullptr;
    int undo_count = 0;
    int undo_steps = 0;
};
// Takes both histories off the stack, which is left empty; the labels are
// the caller's to refresh (update_undo_labels).
UndoHistories set_undo_histories_aside();
// Destroys the records the stack holds now (those of the scene that goes
// with them: not lost, as nothing of theirs remains) and puts histories
// back; the labels are the caller's to refresh.
void put_back_undo_histories(UndoHistories &histories);
// Destroys histories as clear_all_undos and clear_all_redos destroy theirs.
void destroy_undo_histories(UndoHistories &histories);
// add_undoable_opt with cleanup 1.
int add_undoable(const char *name, Undoable *record);
// Whether a push, an undo or a redo is running. Nothing may change the
// scene then: the messages of the running record can pump events that run
// scripts, and the record is still using what such a change would free.
int undo_stack_busy();
// Prints "<what>: refused while an undo, redo or undoable change is in
// progress" on standard output. Results: that line.
std::string refuse_while_undo_busy(const char *what);
// add_undoable_opt with cleanup 0, for records pushed during a mouse drag.
int add_undoable_no_cleanup(const char *name, Undoable *record);
// vorl undo: takes back the newest record, and the older ones of its step,
// and moves them to the redo list;
// the object that was current when the record was pushed is current again
// (none when none was), unless it has left the scene, when the record's
// own undo decides.
// The records stay on the undo list until every one of the step has run.
// When one runs out of memory (throws), those that had run are run back and
// the exception goes on: the scene and both lists are as before. Where that
// cannot be (a record whose undo is not all or nothing, or memory short
// for the running back too), both histories are forgotten (the failed
// record is left undestroyed, as the scene may hold what it would free)
// and the word learns that it cannot be taken back.
// Side effects: "nothing to undo." when there is none; silent with undo off
// or while a push, undo or redo is running.
int UNDO();
// vorl redo: performs the newest undone record again, and the others of
// its step; the object that was
// current before its undo is current again, as for undo. A redo that runs
// out of memory is handled as an undo that does.
// Side effects: "nothing to redo." when there is none; silent with undo off
// or while a push, undo or redo is running.
int REDO();
// How many records pushes have kept on the undo list since the start (it
// never goes down): a caller counts the steps it pushed itself by it.
unsigned long undo_pushes_kept();
// Takes back the newest count records as though they had never been
// pushed: each is undone and destroyed, none goes to the redo list (which
// any push of them emptied). Results: 1 when done; 0, changing nothing,
// with undo off, while a push, undo or redo runs, or when fewer records
// are kept.
int take_back_newest(int count);
// The number of pushes that took effect so far (it never goes down).
unsigned long undo_mark();
// Takes back, as take_back_newest does, every record pushed since
// undo_mark() was mark that is still on the undo list. Results: 1 when the
// scene is then as it was at the mark; 0 when one of those pushes can no
// longer be taken back (undo was off, or the limit or a later record
// destroyed it) and the others were taken back.
int take_back_since(unsigned long mark);
// Destroy every record of the undo (redo) list and set its label to "".
void clear_all_undos();
void clear_all_redos();
// Sends the names of the newest undo and redo records to the scripts
// (set_undo_string, set_redo_string; "" for none).
void update_undo_labels();
// Prints "  <address> <name>" for each record of the list.
void print_undolist(listitem *records);

// ===========================================================================
// undo_records.cpp: the generic undo records
// ===========================================================================

// These records are pushed before their caller changes anything (except
// the add-to-world ones, whose execute makes the change).

// The selection before (taken by execute) and after (taken by undo). Undo
// and redo put the snapshot back (with its select mode) and announce "undo"
// / "redo". Base of records that change the selection on the side.
class UndoableSelection : public Undoable {
public:
    UndoableSelection() = default;
    ~UndoableSelection() override;
    void execute() override;
    // True for this class itself, whose execute changes nothing; a derived
    // record that changes the scene in its execute overrides it.
    bool undo_partial() override;
    void undo() override;
    void redo() override;

    VorlSelection *before = nullptr;
    VorlSelection *after = nullptr;
};

// add_undoable_world_add_object(list) are in vorl_plugin.h.
// As add_undoable_world_add_object, with the selection left as it is.
int add_undoable_world_add_object_unselected(const char *name, VorlObject *object);
// Each pushes a record under name. Results: add_undoable's.
// The selection as it is now, for a change of the selection that follows.
int add_undoable_change_selection(const char *name);
// For a change of the selection already made: before is the snapshot taken
// ahead of it, and becomes the record's. A selection equal to before pushes
// nothing and makes the object current before current again (before is
// freed; Results: 0). Should memory run out here, the selection is put
// back to before (freed) and the exception goes on.
int add_undoable_selection_since(const char *name, VorlSelection *before);
// The selection before a change of it that its maker makes ahead of the
// step: push() hands it to add_undoable_selection_since, drop() frees it
// when the maker pushes nothing. A change that reaches neither (memory ran
// out part-way) is taken back: the selection is put back when this goes.
class SelectionBefore {
public:
    // The selection as it is now.
    SelectionBefore();
    // A snapshot taken already, now this one's (NULL: none to put back).
    explicit SelectionBefore(VorlSelection *taken) : before_(taken) {}
    ~SelectionBefore();
    SelectionBefore(const SelectionBefore &) = delete;
    SelectionBefore &operator=(const SelectionBefore &) = delete;

    // Results: add_undoable_selection_since's.
    int push(const char *name);
    void drop();

private:
    VorlSelection *before_;
};
// A copy of the whole world, so the caller may change anything. The push
// destroys every older record, so push only for a change that happens.
int add_undoable_all(const char *name);
// The positions of the listed vertices now; the caller then moves them.
int add_undoable_vertex_positions(const char *name, listitem *vertices);
// The positions of the listed vertices now, kept for
// add_undoable_vertex_positions_since. Results: NULL for no vertices or
// when memory ran out.
listitem *keep_vertex_positions(listitem *vertices);
// For a move already made: pushes under name a step whose undo gives the
// vertices the kept positions back, unless none has moved: that pushes no
// step (Results: 0). A push that fails puts them back. Frees kept.
int add_undoable_vertex_positions_since(const char *name, listitem *kept);
// The centres (loc) of the listed objects now; the caller then changes them.
int add_undoable_object_centres(const char *name, listitem *objects);
// vorl object_recentre / object_mincentre: the selected objects (group and
// object mode) and all their descendants get their centres recomputed
// (middle / minimum corner), as one undoable step; the status line counts
// the centres moved. No selected object, or every centre where it would go:
// no step, and a status line that says so.
void selected_recentre();
void selected_mincentre();

// ===========================================================================
// kept_positions.cpp: the positions a change of geometry replaces
// ===========================================================================

// What a map does to a set of points.
enum class PointsUnder {
    kMove,      // some point moves, all stay finite
    kStay,      // every point maps onto itself
    kNotFinite, // some point would become an infinity or a NaN
};

// The positions a change of geometry replaces, kept so that its undo puts
// them back bit for bit: the inverse arithmetic loses whatever rounding took
// (a move of 1e9 beside 1, a scale by 1e-8). 12 bytes a vertex, 32 an
// object.
class KeptPositions {
public:
    // Keeps the positions of the vertices, in order; restore takes the same
    // vector.
    void keep_vertices(const std::vector<Vertex *> &vertices);
    // Keeps the object's frame (loc and local position) and the positions
    // of its own vertices; with descendants, those of every object below.
    void keep_object(VorlObject *object, bool with_descendants);
    // What the map does to the kept vertex positions and locs.
    PointsUnder classify(const std::function<point3_t(const point3_t &)> &map) const;
    // Puts every kept position back: vertices get their dirty bit; a joint
    // whose local position comes back rebuilds its transforms. vertices is
    // the vector given to keep_vertices.
    void restore(const std::vector<Vertex *> &vertices = {}) const;
    // restore, for a change that stopped part-way (its inverse arithmetic
    // would take back what it never did): then every object whose positions
    // were kept recomputes what follows them (normals, surface centres,
    // subdivided copies), which the change may have carried along in part.
    void restore_stopped(const std::vector<Vertex *> &vertices = {}) const;
    void clear();
    bool empty() const { return listed_.empty() && own_.empty() && frames_.empty(); }

private:
    struct Frame {
        VorlObject *object;
        point3_t loc;
        point3_t local_position;
    };
    std::vector<point3_t> listed_; // of keep_vertices, in order
    std::vector<point3_t> own_;    // of the kept objects' vertices, object by object
    std::vector<Frame> frames_;    // depth first
};
