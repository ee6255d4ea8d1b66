// file_text.cpp: a text file read in large blocks, handed out by bytes, lines and runs.
#include "model/file_text.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstring>

namespace {

// The buffer is zeroed when made: a small file gets one of the size of
// what is left of it, not a whole block (a reader's damaged copies are read
// by the hundred in tests, under the sanitizers too; a plug-in reads
// thousands of small parts from memory streams).
size_t first_buffer_size(FILE *file)
{
    struct stat status;
    const off_t at = ftello(file);
    off_t size = -1;
    if (at >= 0 && fileno(file) >= 0) {
        if (fstat(fileno(file), &status) == 0 && S_ISREG(status.st_mode))
            size = status.st_size;
    } else if (at >= 0 && fseeko(file, 0, SEEK_END) == 0) {
        // A stream over memory has no descriptor: its end is found by seeking.
        size = ftello(file);
        if (fseeko(file, at, SEEK_SET) != 0)
            size = -1;
    }
    if (size >= at && size - at < (off_t)FileText::kBlockSize)
        return (size_t)(size - at) + 2;
    return FileText::kBlockSize + 1;
}

} // namespace

FileText::FileText(FILE *file, bool byte_by_byte)
    : file_(file), byte_by_byte_(byte_by_byte), buffer_(byte_by_byte ? 2 : first_buffer_size(file))
{
    next_ = end_ = buffer_.data();
    if (ftello(file) == 0)
        dropped_ = skip_byte_order_mark(file);
}

int skip_byte_order_mark(FILE *file)
{
    static const int kMark[3] = {0xEF, 0xBB, 0xBF};
    int read[3];
    int matched = 0;
    while (matched < 3 && (read[matched] = getc(file)) == kMark[matched])
        matched++;
    if (matched == 3)
        return 3;
    // The bytes go back, the last first; a file that can seek goes back to
    // where it stood instead, as only one byte is sure to go back.
    if (matched > 0 && fseeko(file, -(off_t)(matched + (read[matched] != EOF)), SEEK_CUR) == 0)
        return 0;
    for (int k = matched; k >= 0; k--)
        if (read[k] != EOF)
            ungetc(read[k], file);
    clearerr(file);
    return 0;
}

size_t byte_order_mark_length(const unsigned char *bytes, size_t size)
{
    return size >= 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF ? 3 : 0;
}

const char kZeroByteEndsLine[] = "a zero byte ends its line: the text after it left out";

const char kUtf16TextRefused[] =
    "the file is UTF-16 text, which is not read: only ASCII and UTF-8 text is";

bool begins_utf16(const unsigned char *bytes, size_t size)
{
    return size >= 2 && ((bytes[0] == 0xFF && bytes[1] == 0xFE) ||
                         (bytes[0] == 0xFE && bytes[1] == 0xFF));
}

bool file_begins_utf16(FILE *file)
{
    unsigned char mark[2];
    if (ftello(file) != 0)
        return false;
    const size_t got = fread(mark, 1, sizeof mark, file);
    if (fseeko(file, 0, SEEK_SET) != 0)
        return false;
    clearerr(file);
    return begins_utf16(mark, got);
}

FileText::~FileText()
{
    // The stream stands right after what was consumed: the byte read ahead
    // (one at most) goes back.
    if (byte_by_byte_ && next_ < end_)
        ungetc((unsigned char)*next_, file_);
}

bool FileText::fill(char *keep)
{
    char *start = buffer_.data();
    const size_t kept = (size_t)(end_ - keep);
    dropped_ += keep - start;
    memmove(start, keep, kept);
    next_ = start + (next_ - keep);
    end_ = start + kept;
    if (at_end_)
        return false;
    // One byte more than the text stays free for the zero after a line.
    size_t wanted = byte_by_byte_ ? 1 : kBlockSize;
    // A buffer smaller than a block is filled to its end (a file that has
    // grown since makes it grow).
    if (!byte_by_byte_ && buffer_.size() <= kBlockSize)
        wanted = std::max<size_t>(buffer_.size() - kept - 1, 1);
    if (kept + wanted + 1 > buffer_.size()) {
        const size_t next_offset = (size_t)(next_ - start);
        buffer_.resize(std::max(buffer_.size() * 2, kept + wanted + 1));
        start = buffer_.data();
        next_ = start + next_offset;
        end_ = start + kept;
    }
    size_t got = 0;
    if (byte_by_byte_) {
        int c = getc(file_);
        if (c != EOF)
            start[kept] = (char)c, got = 1;
    } else {
        got = fread(end_, 1, wanted, file_);
    }
    end_ += got;
    if (got < wanted) {
        at_end_ = true;
        failed_ = ferror(file_) != 0;
    }
    return got > 0;
}

char *FileText::line(size_t *length)
{
    char *start = next_;
    char *p = start;
    for (;;) {
        // Line ends and the other control bytes are rare in a text: one
        // comparison passes over the rest.
        while (p < end_ && ((unsigned char)*p > '\r' || (*p != '\n' && *p != '\r')))
            p++;
        if (p < end_)
            break;
        const size_t scanned = (size_t)(p - start);
        const bool more = fill(start);
        start = next_;
        p = start + scanned;
        if (!more) {
            if (scanned == 0)
                return nullptr;
            *p = '\0';
            next_ = p;
            if (length)
                *length = scanned;
            return start;
        }
    }
    // A carriage return ends the line; a line feed right after it belongs
    // to the same line end, even in the next block.
    if (*p == '\r' && p + 1 == end_) {
        const size_t offset = (size_t)(p - start);
        fill(start);
        start = next_;
        p = start + offset;
    }
    char *after = p + 1;
    if (*p == '\r' && after < end_ && *after == '\n')
        after++;
    *p = '\0';
    next_ = after;
    if (length)
        *length = (size_t)(p - start);
    return start;
}

size_t FileText::take(std::string &out, size_t count)
{
    size_t taken = 0;
    while (taken < count && (next_ < end_ || fill(next_))) {
        const size_t part = std::min(count - taken, (size_t)(end_ - next_));
        out.append(next_, part);
        next_ += part;
        taken += part;
    }
    return taken;
}
