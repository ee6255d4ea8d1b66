// command_result_test.cpp: the answer string and handle words.
#include "model/entity.h"
#include "shell/command_result.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

namespace {

// Each test starts with no answer and leaves none behind, since the answer is shared state that
// persists between tests.
class CommandResult : public testing::Test {
protected:
    void SetUp() override { command_result_clear(); }
    void TearDown() override { command_result_clear(); }
};

TEST_F(CommandResult, NoneUntilSomethingIsAppended)
{
    // While there is no answer, appending or setting a null pointer answers null, but appending ""
    // makes an empty answer rather than none.
    EXPECT_EQ(command_result_get(), nullptr);
    EXPECT_EQ(command_result_append_string(nullptr), nullptr);
    EXPECT_STREQ(command_result_append_string(""), "");
    EXPECT_EQ(command_result_set(nullptr), nullptr);
    EXPECT_STREQ(command_result_set("a"), "a");
    command_result_append_int(-5);
    command_result_append_string(" ");
    command_result_append_hex(255);
    command_result_append_string(" ");
    command_result_append_float(0.5f);
    // The integer is written in decimal, 255 in lowercase hex with no prefix, and 0.5 with six
    // decimal places.
    EXPECT_STREQ(command_result_get(), "a-5 ff 0.500000");
}

// Longer than any fixed formatting buffer, and grown many times over.
TEST_F(CommandResult, FormattedAppendsHaveNoLengthLimit)
{
    std::string long_text(5000, 'y');
    command_result_appendf("<%s>%d", long_text.c_str(), 7);
    EXPECT_EQ(std::string(command_result_get()), "<" + long_text + ">7");
    for (int i = 0; i < 10000; i++)
        command_result_appendf("%d ", i % 10);
    // That is 1 + 5000 + 1 + 1 for "<text>7", then two characters for each of the 10000 appends.
    EXPECT_EQ(strlen(command_result_get()), 5003u + 20000u);
}

// The answer handed back to its own functions: growing must not free the
// text being read (ASan would see it).
TEST_F(CommandResult, AnswerMayBeAppendedToItself)
{
    command_result_set("0123456789012345678901234567890123456789");
    // 40 characters appended to themselves make 80, and appendf doubles that to 160.
    command_result_append_string(command_result_get());
    EXPECT_EQ(strlen(command_result_get()), 80u);
    command_result_appendf("%s", command_result_get());
    EXPECT_EQ(strlen(command_result_get()), 160u);
    // 150 characters into four copies of the 40-character text is 30 into the last copy, so ten
    // characters remain.
    command_result_set(command_result_get() + 150);
    EXPECT_STREQ(command_result_get(), "0123456789");
}

TEST_F(CommandResult, HandlesKeepAll64Bits)
{
    // The address needs more than 32 bits, so cutting it short would print a different decimal.
    const void *high = reinterpret_cast<const void *>(uintptr_t(0x7f0012345678ull));
    command_result_append_handle(high);
    EXPECT_STREQ(command_result_get(), "139638282147448");
    EXPECT_EQ(handle_parse(command_result_get()), handle_of(high));

    struct {
        const char *text;
        vorl_handle_t handle;
    } const kWords[] = {{"1.5", 1}, {"abc", 0}, {"", 0}, {"-1", -1}, {nullptr, 0}};
    for (const auto &w : kWords) {
        SCOPED_TRACE(w.text ? w.text : "NULL");
        EXPECT_EQ(handle_parse(w.text), w.handle);
    }
}

} // namespace
