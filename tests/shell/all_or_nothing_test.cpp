// all_or_nothing_test.cpp: a word that runs out of memory part-way is taken back, or says it
// could not be.
#include "model/alloc.h"
#include "model/prefs_values.h"
#include "shell/all_or_nothing.h"
#include "shell/undo.h"

#include <gtest/gtest.h>

#include <new>
#include <string>

namespace {

int value = 0;

// Sets value; its execute may run out of memory after the change, and may
// or may not be able to take that back.
class SetValue : public Undoable {
public:
    SetValue(int to, bool throws, bool takes_back) : to_(to), throws_(throws), takes_back_(takes_back)
    {
    }
    void execute() override
    {
        old_ = value;
        value = to_;
        if (throws_)
            throw std::bad_alloc();
    }
    void undo() override { value = old_; }
    bool undo_partial() override
    {
        if (takes_back_)
            undo();
        return takes_back_;
    }

private:
    int to_;
    bool throws_;
    bool takes_back_;
    int old_ = 0;
};

bool always_fails()
{
    return true;
}

struct Case {
    const char *what;
    int undo_levels;
    bool execute_throws;
    bool record_takes_back;
    bool handler_throws_after; // else an allocation found nothing, silently
    int value_after;
    const char *told;
};

} // namespace

TEST(AllOrNothing, AWordShortOfMemoryIsTakenBackOrSaysItCouldNotBe)
{
    const char *kTakenBack = "edit: out of memory; nothing was changed\n";
    const char *kNotTakenBack = "Exception in the mainloop code of Vorl\n";
    const Case cases[] = {
        {"pushed, then the handler throws", 50, false, false, true, 1, kTakenBack},
        {"pushed, then an allocation finds nothing", 50, false, false, false, 1, kTakenBack},
        {"the record's execute throws and takes itself back", 50, true, true, true, 1, kTakenBack},
        {"the record's execute throws and cannot take itself back", 50, true, false, true, 2,
         kNotTakenBack},
        {"undo off: nothing is kept to take back", 0, false, false, true, 2, kNotTakenBack},
    };
    const int saved_levels = prefs.undo_levels2;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        prefs.undo_levels2 = c.undo_levels;
        clear_all_undos();
        clear_all_redos();
        value = 1;
        SetValue *record = new SetValue(2, c.execute_throws, c.record_takes_back);
        testing::internal::CaptureStdout();
        const bool whole = run_all_or_nothing("edit", [&] {
            add_undoable("edit", record);
            if (c.handler_throws_after) {
                throw std::bad_alloc();
            } else {
                // A caller with a way of its own when there is no memory.
                OutOfMemoryThrows answers_null(false);
                allocation_should_fail = always_fails;
                void *block = myalloc(16);
                allocation_should_fail = nullptr;
                EXPECT_EQ(block, nullptr);
            }
        });
        const std::string printed = testing::internal::GetCapturedStdout();
        EXPECT_FALSE(whole);
        EXPECT_EQ(value, c.value_after);
        EXPECT_NE(printed.find(c.told), std::string::npos) << printed;
        // A record that could not take itself back is left to its maker.
        if (c.execute_throws && !c.record_takes_back)
            delete record;
    }
    prefs.undo_levels2 = saved_levels;
    clear_all_undos();
    clear_all_redos();
}

namespace {

// A record whose destructor runs out of memory part-way, as one freeing a
// tree of objects can.
class FreedInPart : public Undoable {
public:
    void execute() override {}
    void undo() override {}
    ~FreedInPart() override { throw std::bad_alloc(); }
};

} // namespace

TEST(AllOrNothing, ARecordFreedInPartEndsNeitherTheProgramNorTheWordsWholeness)
{
    const int saved_levels = prefs.undo_levels2;
    prefs.undo_levels2 = 50;
    clear_all_undos();
    clear_all_redos();
    add_undoable("kept", new FreedInPart);
    value = 1;
    // A record that ends every older one destroys the one above while the
    // word runs: the word is taken back as though an allocation had failed.
    SetValue *ending = new SetValue(2, false, true);
    ending->further_undos = 0;
    const unsigned long failures_before = allocation_failures();
    testing::internal::CaptureStdout();
    const bool whole = run_all_or_nothing("edit", [&] { add_undoable("edit", ending); });
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_FALSE(whole);
    EXPECT_EQ(allocation_failures(), failures_before + 1);
    EXPECT_EQ(value, 1);
    EXPECT_NE(printed.find("edit: out of memory; nothing was changed"), std::string::npos)
        << printed;
    EXPECT_EQ(undo_count, 0);
    prefs.undo_levels2 = saved_levels;
    clear_all_undos();
    clear_all_redos();
}
