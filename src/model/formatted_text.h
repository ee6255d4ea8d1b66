// formatted_text.h: printf-formatted text of any length.
#pragma once

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

// Short texts stay on the stack. No exceptions, since the users are called
// from plug-ins' C code.
class FormattedText {
public:
    FormattedText(const char *format, va_list args)
    {
        va_list measure;
        va_copy(measure, args);
        int length = vsnprintf(small_, sizeof small_, format, measure);
        va_end(measure);
        if (length < 0) {
            small_[0] = '\0';
        } else if ((size_t)length >= sizeof small_) {
            heap_ = static_cast<char *>(malloc((size_t)length + 1));
            if (heap_)
                vsnprintf(heap_, (size_t)length + 1, format, args);
        }
    }
    ~FormattedText() { free(heap_); }
    FormattedText(const FormattedText &) = delete;
    FormattedText &operator=(const FormattedText &) = delete;

    // Truncated to the stack buffer when the heap could not be had.
    const char *text() const { return heap_ ? heap_ : small_; }

private:
    char small_[512];
    char *heap_ = nullptr;
};

// A name that may be NULL, for a trace line: "" then.
inline const char *text_or_empty(const char *text)
{
    return text ? text : "";
}
