// tokenizer.cpp: splitting one line of a text file (native models, preferences) into words.
#include "model/file_text.h"
#include "model/plugin_api.h"
#include "model/plugin_boundary.h"

namespace {

bool is_separator(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// Copies the quoted text that starts after the opening quote at *text to
// itself, dropping each escaping backslash, and ends it with a zero. Returns
// where the scan goes on: after the closing quote or line end, or at the
// end of the text.
char *unquote(char *text, bool newline_escapes)
{
    char *read = text;
    char *write = text;
    while (*read && *read != '"' && *read != '\r' && *read != '\n') {
        if (*read == '\\') {
            read++;
            if (!*read)
                break;
            char c = *read++;
            if (newline_escapes && c == 'n')
                c = '\n';
            else if (newline_escapes && c == 'r')
                c = '\r';
            *write++ = c;
        } else {
            *write++ = *read++;
        }
    }
    char *next = *read ? read + 1 : read;
    *write = '\0';
    return next;
}

} // namespace

int tokenize_line(char *line, int *count, char **words, int max, bool newline_escapes)
{
    int found = 0;
    char *p = line;
    for (;;) {
        while (is_separator(*p))
            p++;
        if (!*p)
            break;
        if (found >= max) {
            *count = max;
            return -1;
        }
        if (*p == '"') {
            words[found++] = p + 1;
            p = unquote(p + 1, newline_escapes);
        } else {
            words[found++] = p;
            while (*p && !is_separator(*p))
                p++;
            if (*p)
                *p++ = '\0';
        }
    }
    *count = found;
    return found;
}

int vorl_get_tokens(char *line, int *count, char **words, int max)
{
    return plugin_boundary<int>(__builtin_return_address(0), 0, [&]() -> int {
        return tokenize_line(line, count, words, max, false);
    });
}
