// byte_mutant_judge.h: what a reader made of each damaged copy of a file,
// judged: refused with a reason, told, read whole, or (where a changed byte
// may make another valid file) another scene; never another scene in
// silence from a file cut short.
#pragma once

#include "formats/mutate_bytes.h"
#include "model/notify.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

// One read of a mutant: refused (nothing built), the notes of the load's
// box, and a digest of what was built.
struct MutantRead {
    bool refused;
    std::string notes;
    std::string digest;
};

// Reads every mutant and judges it against expected, the valid file's
// digest: a refusal must give a reason, in a note or in a dialog of the
// reader's own (unless reasons_kept is false: the reader says why
// elsewhere), and a read without a note must be the valid
// scene unless may_be_valid says the mutant may be another valid file (by
// default: every mutant but a cut one). Prints the tally under name.
inline void expect_byte_mutants_judged(
    const char *name, const std::vector<ByteMutant> &mutants, const std::string &expected,
    bool reasons_kept, const std::function<MutantRead(const std::string &)> &read,
    const std::function<bool(const ByteMutant &)> &may_be_valid = nullptr)
{
    int refused = 0, told = 0, whole = 0, other = 0;
    for (const ByteMutant &mutant : mutants) {
        const long dialogs_before = message_dialog_count();
        const MutantRead got = read(mutant.text);
        const bool dialog = message_dialog_count() != dialogs_before;
        if (got.refused) {
            refused++;
            if (reasons_kept) {
                EXPECT_TRUE(!got.notes.empty() || dialog)
                    << mutant.what << ": refused without a reason";
            }
        } else if (!got.notes.empty()) {
            told++;
        } else if (got.digest == expected) {
            whole++;
        } else {
            other++;
            if (may_be_valid ? !may_be_valid(mutant) : mutant.cut) {
                ADD_FAILURE() << mutant.what << ": another scene in silence";
            }
        }
    }
    printf("%s: %zu mutants: %d refused, %d told, %d whole, %d another valid file\n", name,
           mutants.size(), refused, told, whole, other);
}
