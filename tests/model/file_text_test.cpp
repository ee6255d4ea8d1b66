// file_text_test.cpp: a file's text read in blocks gives the bytes and lines the file holds,
// wherever the blocks end.
#include "model/file_text.h"
#include "model/plugin_api.h"
#include "support/files.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

const size_t kBlock = FileText::kBlockSize;

FILE *file_holding(const std::string &text)
{
    FILE *file = tmpfile();
    EXPECT_NE(file, nullptr);
    fwrite(text.data(), 1, text.size(), file);
    rewind(file);
    return file;
}

// The lines of text as the format splits them: a line feed, a carriage
// return or both end a line, and a last line needs no end.
std::vector<std::string> lines_split(const std::string &text)
{
    std::vector<std::string> lines;
    std::string line;
    for (size_t i = 0; i < text.size(); i++) {
        if (text[i] != '\n' && text[i] != '\r') {
            line += text[i];
            continue;
        }
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
            i++;
        lines.push_back(line);
        line.clear();
    }
    if (!line.empty())
        lines.push_back(line);
    return lines;
}

// Line ends of every kind, in the middle of a block, across the end of one
// (a carriage return its last byte, the line feed the next block's first)
// and at the end of the file; lines longer than a block.
TEST(FileText, LinesWhereverTheBlocksEnd)
{
    const std::string a(kBlock - 1, 'a');
    const std::string b(kBlock, 'b');
    const std::vector<std::string> kTexts = {
        "",
        "one",
        "a\n\nb\r\rc\r\n\r\nd\n",
        a + "\r\nnext\n",
        a + "\rx",
        a + "\r",
        a + "\n\r",
        b + "\r\nz",
        b + b + "long\nshort\r\n",
        "head\n" + a + "\r\n" + b + "\rtail",
    };
    for (const std::string &text : kTexts) {
        SCOPED_TRACE(text.substr(0, 20) + " (" + std::to_string(text.size()) + " bytes)");
        FILE *file = file_holding(text);
        FileText reader(file);
        std::vector<std::string> lines;
        while (char *line = reader.line())
            lines.push_back(line);
        EXPECT_EQ(lines, lines_split(text));
        EXPECT_EQ(reader.consumed(), (long long)text.size());
        EXPECT_FALSE(reader.failed());
        fclose(file);
    }
}

// Bytes, runs and runs up to a stop, across block ends, each leaving the
// next byte where the file has it.
TEST(FileText, BytesAndRunsAcrossBlockEnds)
{
    // 'X' is the first block's last byte.
    const std::string text = std::string(kBlock - 1, 'a') + "XYW Z" + std::string(kBlock, 'b');
    FILE *file = file_holding(text);
    FileText reader(file);
    std::string run;
    EXPECT_EQ(reader.take(run, kBlock - 2), kBlock - 2);
    EXPECT_EQ(reader.get(), 'a');
    EXPECT_EQ(reader.get(), 'X');
    EXPECT_EQ(reader.get(), 'Y');
    reader.unget();
    std::string word;
    reader.take_until(word, 1, [](unsigned char c) { return c == ' '; });
    EXPECT_EQ(word, "Y") << "kept to one byte, the rest consumed";
    EXPECT_EQ(reader.get(), ' ');
    EXPECT_EQ(reader.consumed(), (long long)kBlock + 3);
    run.clear();
    EXPECT_EQ(reader.take(run, 2 * kBlock), kBlock + 1);
    EXPECT_EQ(run, "Z" + std::string(kBlock, 'b'));
    EXPECT_EQ(reader.get(), EOF);
    fclose(file);
}

// Read byte by byte, the stream is left right after what was consumed,
// the byte looked at after a carriage return included.
TEST(FileText, ByteByByteLeavesTheStreamAfterWhatWasConsumed)
{
    static const struct {
        const char *text;
        const char *line;
        const char *rest;
    } kCases[] = {
        {"abc\r\ndef", "abc", "def"},
        {"abc\rdef", "abc", "def"},
        {"abc\ndef", "abc", "def"},
        {"abc", "abc", ""},
    };
    for (const auto &c : kCases) {
        SCOPED_TRACE(c.text);
        FILE *file = file_holding(c.text);
        {
            FileText reader(file, true);
            char *line = reader.line();
            ASSERT_NE(line, nullptr);
            EXPECT_STREQ(line, c.line);
        }
        std::string rest;
        for (int ch; (ch = getc(file)) != EOF;)
            rest.push_back((char)ch);
        EXPECT_EQ(rest, c.rest);
        fclose(file);
    }
}

} // namespace

// The plug-ins' line reader (vorl_text_lines_*) is this one, over a file or
// a stream in memory: lines come whole with their lengths, zero bytes
// within them kept, the byte order mark skipped but counted as consumed.
TEST(FileText, PluginLinesOverFilesAndMemoryStreams)
{
    const std::string b(kBlock + 5, 'b');
    const std::vector<std::string> kTexts = {
        "",
        std::string("a\0b\r\n\0\rc", 8),
        "\xEF\xBB\xBF" "0 FILE x.ldr\n3 16 0 0 0\r",
        "head\n" + b + "\r\ntail",
    };
    for (const std::string &text : kTexts)
        for (bool in_memory : {false, true}) {
            SCOPED_TRACE(text.substr(0, 20) + (in_memory ? " in memory" : " in a file"));
            std::string bytes = text;
            FILE *file = in_memory ? fmemopen(&bytes[0], bytes.size() ? bytes.size() : 1, "r")
                                   : file_holding(text);
            ASSERT_NE(file, nullptr);
            vorl_text_lines *lines = vorl_text_lines_open(file);
            ASSERT_NE(lines, nullptr);
            std::vector<std::string> read;
            size_t length = 0;
            while (char *line = vorl_text_lines_next(lines, &length))
                read.emplace_back(line, length);
            const std::string body = text.compare(0, 3, "\xEF\xBB\xBF") == 0 ? text.substr(3) : text;
            // an empty file in memory still holds its one byte
            if (!(in_memory && text.empty()))
                EXPECT_EQ(read, lines_split(body));
            EXPECT_EQ(vorl_text_lines_failed(lines), 0);
            if (!text.empty())
                EXPECT_EQ(vorl_text_lines_consumed(lines), (long long)text.size());
            vorl_text_lines_close(lines);
            fclose(file);
        }
}
