// command_result.cpp: the answer string of the current sub-command, and handle words.
#include "shell/command_result.h"

#include "model/alloc.h"
#include "model/entity.h"

#include <climits>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// The answer grows by doubling, so that answers built one item at a time
// (every live entity, every object) stay linear in their length.
char *result = nullptr;
size_t result_length = 0;
size_t result_capacity = 0;

// Room for extra more bytes and the terminator; false (answer unchanged)
// when the allocation fails.
bool reserve(size_t extra)
{
    if (extra > (size_t)INT_MAX / 2)
        return false;
    size_t needed = result_length + extra + 1;
    if (result && needed <= result_capacity)
        return true;
    size_t capacity = result_capacity ? result_capacity : 64;
    while (capacity < needed)
        capacity *= 2;
    if (capacity > INT_MAX) // myalloc takes an int
        return false;
    char *grown = static_cast<char *>(myalloc((int)capacity));
    if (!grown)
        return false;
    if (result) {
        memcpy(grown, result, result_length + 1);
        myfree(result);
    } else {
        grown[0] = '\0';
    }
    result = grown;
    result_capacity = capacity;
    return true;
}

// Whether text lies inside the answer's own storage (a caller handing the
// answer back to append or set it), which growing would free under it.
bool inside_result(const char *text)
{
    uintptr_t address = (uintptr_t)text, start = (uintptr_t)result;
    return result && address >= start && address < start + result_capacity;
}

} // namespace

char *command_result_get()
{
    return result;
}

char *command_result_set(const char *text)
{
    if (text && inside_result(text)) {
        size_t length = strlen(text);
        memmove(result, text, length + 1);
        result_length = length;
        return result;
    }
    command_result_clear();
    return command_result_append_string(text);
}

void command_result_clear()
{
    if (result)
        myfree(result);
    result = nullptr;
    result_length = 0;
    result_capacity = 0;
}

char *command_result_append_string(const char *text)
{
    if (!text)
        return result;
    size_t offset = inside_result(text) ? (size_t)(text - result) : SIZE_MAX;
    size_t length = strlen(text);
    if (!reserve(length))
        return result;
    if (offset != SIZE_MAX)
        text = result + offset;
    memmove(result + result_length, text, length);
    result_length += length;
    result[result_length] = '\0';
    return result;
}

// Formatted apart from the answer first, so that arguments taken from the
// answer itself stay valid while it grows.
void command_result_appendf(const char *format, ...)
{
    char small[256];
    va_list args, measure;
    va_start(args, format);
    va_copy(measure, args);
    int length = vsnprintf(small, sizeof small, format, measure);
    va_end(measure);
    if (length >= 0 && (size_t)length < sizeof small) {
        command_result_append_string(small);
    } else if (length >= 0) {
        char *large = static_cast<char *>(malloc((size_t)length + 1));
        if (large) {
            vsnprintf(large, (size_t)length + 1, format, args);
            command_result_append_string(large);
            free(large);
        }
    }
    va_end(args);
}

void command_result_append_int(int value)
{
    command_result_appendf("%d", value);
}

void command_result_append_hex(int value)
{
    command_result_appendf("%x", (unsigned)value);
}

void command_result_append_float(float value)
{
    command_result_appendf("%f", (double)value);
}

void command_result_append_handle(const void *p)
{
    command_result_appendf("%lld", handle_of(p));
}

void command_result_append_handle_list(listitem *items)
{
    for (listitem *link = items; link; link = link->next) {
        command_result_append_handle(link->data);
        command_result_append_string(" ");
    }
}
