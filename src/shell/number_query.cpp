// number_query.cpp: whether a text is a number the core takes.
#include "shell/number_query.h"

#include "model/typed_numbers.h"
#include "shell/command_result.h"

#include <climits>
#include <cstring>

namespace {

const char kUsage[] = "usage: number_is integer|real <text> ?<least> <most>?";

// Results: 1 when text is a number of the kind within least to most, 0 when
// it is not, -1 for bounds that are not numbers of the kind.
int integer_answer(const char *text, const char *least_text, const char *most_text)
{
    long long least = INT_MIN, most = INT_MAX;
    if (least_text &&
        (!typed_whole_number(least_text, INT_MIN, INT_MAX, &least, Blanks::Around) ||
         !typed_whole_number(most_text, INT_MIN, INT_MAX, &most, Blanks::Around)))
        return -1;
    return typed_whole_number(text, least, most, nullptr, Blanks::Around) ? 1 : 0;
}

int real_answer(const char *text, const char *least_text, const char *most_text)
{
    float least = 0, most = 0;
    if (least_text &&
        (typed_float_number(least_text, &least, Blanks::Around) != TypedFloat::Number ||
         typed_float_number(most_text, &most, Blanks::Around) != TypedFloat::Number))
        return -1;
    float value = 0;
    if (typed_float_number(text, &value, Blanks::Around) != TypedFloat::Number)
        return 0;
    return !least_text || (value >= least && value <= most) ? 1 : 0;
}

} // namespace

int command_number_is(int argc, char **argv)
{
    int answer = -1;
    if (argc == 3 || argc == 5) {
        const char *least = argc == 5 ? argv[3] : nullptr;
        const char *most = argc == 5 ? argv[4] : nullptr;
        if (!strcmp(argv[1], "integer"))
            answer = integer_answer(argv[2], least, most);
        else if (!strcmp(argv[1], "real"))
            answer = real_answer(argv[2], least, most);
    }
    if (answer < 0) {
        command_result_set(kUsage);
        return 0;
    }
    command_result_set(answer ? "1" : "0");
    return 1;
}
