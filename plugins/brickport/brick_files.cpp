// brick_files.cpp: the files of a brick import: multi-part files split
// into their sections, the search for model files and the combined
// multi-part file of everything read.
#include "brickport.h"
#include "safe_write.h"

#include <ctype.h>
#include <errno.h>
#include <fcntl.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace fs = std::filesystem;

namespace brickport {

xlist_t<std::string> file_list(1000);
split_path_t main_file;
split_path_t model_file;

namespace {

// The private directory the last split wrote into ("" when none is left).
std::string g_MpdDirectory;

// A file found by the search: its path ("" when found nowhere) and, when
// it is small enough, its bytes.
struct FoundFile {
    std::string path;
    std::string bytes;
    bool in_memory = false;
};

// The files found during this import, under the name asked for with the
// places searched. A model of bricks opens the same parts and primitives
// thousands of times, and each search that ends in the library tries many
// places first; opening a file costs several system calls, reading a copy
// none. An import starts with an empty file_list, which starts the search
// afresh; no stream of the last import is open by then.
std::unordered_map<std::string, FoundFile> g_Found;
// Bigger files are opened anew each time.
const long kKeptFileSize = 4 << 20;

// Names are shown in messages cut to this length: a line of a file may be
// as long as the file.
const int kShownName = 200;

// Reads whole lines of any length, without their ends, with the host's
// reader.
class LineReader {
public:
    explicit LineReader(FILE *file) : lines_(vorl_text_lines_open(file)) {}
    ~LineReader() { vorl_text_lines_close(lines_); }
    LineReader(const LineReader &) = delete;
    LineReader &operator=(const LineReader &) = delete;

    bool next() { return lines_ && (data_ = vorl_text_lines_next(lines_, &size_)) != nullptr; }
    const char *data() const { return data_; }
    size_t size() const { return size_; }
    // A read error or a lack of memory ended the lines.
    bool failed() const { return !lines_ || vorl_text_lines_failed(lines_); }

private:
    vorl_text_lines *lines_;
    const char *data_ = nullptr;
    size_t size_ = 0;
};

// Copies a line into a section, ended by a line feed whatever its end was.
void write_line(const LineReader &line, FILE *section)
{
    fwrite(line.data(), 1, line.size(), section);
    fputc('\n', section);
}

bool equal_ignoring_case(const std::string &a, const char *b)
{
    return strcasecmp(a.c_str(), b) == 0 && a.size() == strlen(b);
}

// The first count words of a line, separated by white space.
std::vector<std::string> first_words(const char *line, size_t length, size_t count)
{
    std::vector<std::string> words;
    size_t at = 0;
    while (words.size() < count) {
        while (at < length && isspace(static_cast<unsigned char>(line[at])))
            at++;
        if (at == length)
            break;
        size_t start = at;
        while (at < length && !isspace(static_cast<unsigned char>(line[at])))
            at++;
        words.emplace_back(line + start, at - start);
    }
    return words;
}

// A section name taken from a file may name nothing but a file of its own
// inside the temporary directory: nothing that a command line would take
// for an option, no part that leaves a folder. Names with folders ("s/x.dat",
// as a part library names its sub-parts) are kept under a plain name of
// their own (section_file_name).
bool safe_section_name(const std::string &name)
{
    if (name.empty() || name[0] == '-' || name.find('\0') != std::string::npos)
        return false;
    size_t start = 0;
    for (;;) {
        const size_t end = name.find_first_of("/\\", start);
        const std::string part = name.substr(start, end - start);
        if (part.empty() || part == "." || part == "..")
            return false;
        if (end == std::string::npos)
            return true;
        start = end + 1;
    }
}

// The plain file name a section is written under: its name, each folder
// separator spelt out ("s%2Fx.dat").
std::string section_file_name(const std::string &name)
{
    std::string plain;
    for (char c : name)
        plain += c == '/' ? "%2F" : c == '\\' ? "%5C" : std::string(1, c);
    return plain;
}

// How a reference names a section: the format ignores case, and part
// libraries write folders DOS-style.
std::string section_key(const std::string &name)
{
    std::string key = name;
    for (char &c : key)
        c = c == '\\' ? '/' : static_cast<char>(tolower(static_cast<unsigned char>(c)));
    return key;
}

// The sections of the last split, by section_key, with the paths they were
// written to; and their names by those paths, for the combined file.
std::unordered_map<std::string, std::string> g_Sections;
std::unordered_map<std::string, std::string> g_SectionNames;

// Opens path for reading when it is a regular file: a directory, a FIFO or
// a device named by a model would fail or block the reading.
FILE *open_regular(const std::string &path)
{
    int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return nullptr;
    struct stat info;
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        close(fd);
        return nullptr;
    }
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    FILE *file = fdopen(fd, "rb");
    if (!file)
        close(fd);
    return file;
}

// Reads a whole file that is no bigger than kKeptFileSize into bytes.
// Results: false (the stream rewound) for a bigger one or a failed read.
bool keep_bytes(FILE *file, std::string &bytes)
{
    struct stat info;
    if (fstat(fileno(file), &info) != 0 || info.st_size > kKeptFileSize)
        return false;
    bytes.resize(static_cast<size_t>(info.st_size));
    size_t read = fread(&bytes[0], 1, bytes.size(), file);
    // a file that changes under the reading is read from the file
    char more;
    if (read != bytes.size() || ferror(file) || fread(&more, 1, 1, file) != 0) {
        bytes.clear();
        rewind(file);
        return false;
    }
    return true;
}

// Creates the file of one section in the directory open as directory_fd;
// never opens a file or link that is already there.
FILE *create_section(int directory_fd, const std::string &name)
{
    int fd = openat(directory_fd, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                    0600);
    if (fd < 0)
        return nullptr;
    FILE *file = fdopen(fd, "wb");
    if (!file)
        close(fd);
    return file;
}

// Closes a section's file; a failed write is reported, since the import
// would read a cut section without a word.
void close_section(FILE *&file, const std::string &name)
{
    if (!file)
        return;
    bool failed = ferror(file) != 0;
    failed = fclose(file) != 0 || failed;
    file = nullptr;
    if (failed)
        vorl_load_note("brickport : section '%.*s' could not be written completely\n", kShownName,
                       name.c_str());
}

// Makes the private directory of this import's sections under the
// system's temporary directory: each import, in this process or another,
// writes and removes only its own. Results: false after a message when it
// cannot be made.
bool make_mpd_directory()
{
    remove_mpd_directory();
    std::error_code error;
    fs::path base = fs::temp_directory_path(error);
    if (error)
        base = "/tmp";
    std::string pattern = (base / "brickport_mpd.XXXXXX").string();
    if (mkdtemp(&pattern[0])) {
        g_MpdDirectory = pattern;
        return true;
    }
    vorl_load_note("brickport : no directory for the sections of multi-part files (%s)\n",
                   strerror(errno));
    return false;
}

bool cannot_write(const std::string &path)
{
    vorl_load_note("brickport : cannot write '%s' (%s)\n", path.c_str(), strerror(errno));
    return false;
}

// Copies everything of a file to out.
void copy_file(FILE *in, FILE *out)
{
    char block[65536];
    size_t read;
    while ((read = fread(block, 1, sizeof block, in)) > 0)
        fwrite(block, 1, read, out);
}

// The folder whose PARTS, P and MODELS brk_open searches: the part
// library, or with none set the model's own folder.
std::string library_root()
{
    if (brickport_base_path && *brickport_base_path)
        return brickport_base_path;
    std::string folder = model_file.directory;
    if (folder.empty())
        return ".";
    if (folder.size() > 1 && (folder.back() == '/' || folder.back() == '\\'))
        folder.pop_back();
    return folder == "/" ? "" : folder;
}

} // namespace

std::string split_mpd(FILE *file, const std::string &directory)
{
    // the sections go into the directory itself, even should its path be
    // made to lead elsewhere meanwhile
    int directory_fd = open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (directory_fd < 0) {
        vorl_load_note("brickport : cannot write the sections into '%s' (%s)\n", directory.c_str(),
                       strerror(errno));
        return "";
    }
    g_Sections.clear();
    g_SectionNames.clear();
    std::string first;
    FILE *section = nullptr;
    std::string section_name;
    LineReader line(file);
    while (line.next()) {
        // only a meta command can end a section
        size_t start = 0;
        while (start < line.size() && isspace(static_cast<unsigned char>(line.data()[start])))
            start++;
        if (start == line.size() || line.data()[start] != '0') {
            if (section)
                write_line(line, section);
            continue;
        }
        std::vector<std::string> words = first_words(line.data(), line.size(), 3);
        bool meta = words.size() >= 2 && words[0] == "0";
        if (!meta || !(equal_ignoring_case(words[1], "FILE") ||
                       equal_ignoring_case(words[1], "NOFILE"))) {
            if (section)
                write_line(line, section);
            continue;
        }
        // a FILE or NOFILE line ends the section; only "0 FILE <name>"
        // opens the next one, the lines after any other are skipped
        close_section(section, section_name);
        if (words[1] != "FILE" || words.size() < 3)
            continue;
        section_name = words[2];
        if (!safe_section_name(section_name)) {
            vorl_load_note("brickport : section '%.*s' skipped: its name is not a plain file name\n",
                           kShownName, section_name.c_str());
            continue;
        }
        const std::string file_name = section_file_name(section_name);
        std::string path = directory + "/" + file_name;
        section = create_section(directory_fd, file_name);
        if (!section) {
            vorl_load_note("brickport : section '%.*s' skipped: cannot create '%s' (%s)\n",
                           kShownName, section_name.c_str(), path.c_str(), strerror(errno));
            continue;
        }
        g_Sections.emplace(section_key(section_name), path);
        g_SectionNames.emplace(path, section_name);
        if (first.empty())
            first = path;
    }
    if (line.failed())
        vorl_load_note("brickport : the multi-part file could not be read to its end\n");
    close_section(section, section_name);
    close(directory_fd);
    return first;
}

std::string brickport_mpd(const char *path)
{
    if (!path || strcasecmp(split_path_t(path).extension.c_str(), "mpd") != 0)
        return "";
    FILE *file = open_regular(path);
    if (!file || !make_mpd_directory()) {
        if (file)
            fclose(file);
        remove_mpd_directory();
        return "";
    }
    std::string first = split_mpd(file, g_MpdDirectory);
    fclose(file);
    if (first.empty())
        remove_mpd_directory();
    return first;
}

void remove_mpd_directory()
{
    // removes links, never what they point to
    std::error_code error;
    if (!g_MpdDirectory.empty())
        fs::remove_all(g_MpdDirectory, error);
    g_MpdDirectory.clear();
    g_Sections.clear();
    g_SectionNames.clear();
}

const std::string &mpd_directory()
{
    return g_MpdDirectory;
}

FILE *brk_open(const char *name)
{
    if (!name)
        return nullptr;
    if (file_list.count() == 0)
        g_Found.clear();
    std::string base = library_root();
    std::string key = std::string(name) + '\n' + main_file.directory + '\n' +
                      model_file.directory + '\n' + base;
    auto known = g_Found.find(key);
    if (known != g_Found.end()) {
        FoundFile &found = known->second;
        // the bytes stay as they are: streams over them may be open
        FILE *file = found.in_memory ? fmemopen(&found.bytes[0], found.bytes.size(), "r")
                     : found.path.empty() ? nullptr
                                          : open_regular(found.path);
        if (file)
            file_list.add(found.path);
        // a file removed since it was found is searched for again
        if (file || found.in_memory || found.path.empty())
            return file;
    }

    // part libraries name their sub-files DOS-style ("s\3001s01.dat") and
    // are unpacked in either case
    std::vector<std::string> names = {name};
    std::string slashed = name;
    std::replace(slashed.begin(), slashed.end(), '\\', '/');
    std::string lower = slashed;
    for (char &c : lower)
        c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
    for (const std::string &variant : {slashed, lower})
        if (variant != names.back())
            names.push_back(variant);

    const std::string places[] = {"",
                                  main_file.directory,
                                  model_file.directory,
                                  base + "/PARTS/",
                                  base + "/parts/",
                                  base + "/P/",
                                  base + "/p/",
                                  base + "/MODELS/",
                                  base + "/models/"};
    std::vector<std::string> paths;
    // a multi-part file's own sections come first, however the reference
    // spells their folders
    const auto section = g_Sections.find(section_key(name));
    if (section != g_Sections.end())
        paths.push_back(section->second);
    for (const std::string &place : places)
        for (const std::string &variant : names)
            if (std::find(paths.begin(), paths.end(), place + variant) == paths.end())
                paths.push_back(place + variant);
    FoundFile &found = g_Found[key];
    found = FoundFile();
    for (const std::string &path : paths) {
        FILE *file = open_regular(path);
        if (!file)
            continue;
        file_list.add(path);
        found.path = path;
        if (keep_bytes(file, found.bytes)) {
            fclose(file);
            found.in_memory = true;
            file = fmemopen(&found.bytes[0], found.bytes.size(), "r");
        }
        return file;
    }
    return nullptr;
}

long long brk_file_size(FILE *file)
{
    long at = ftell(file);
    if (at < 0 || fseek(file, 0, SEEK_END) != 0)
        return -1;
    long size = ftell(file);
    fseek(file, at, SEEK_SET);
    return size;
}

bool complete_mpd(const char *path)
{
    split_path_t where(path ? path : "");
    std::string target = where.directory + where.name + "-complete.mpd";
    WriteResult result = write_file_safely(target, [](FILE *out) {
        std::unordered_set<std::string> written;
        for (const std::string &file_path : file_list) {
            if (!written.insert(file_path).second)
                continue;
            FILE *in = open_regular(file_path);
            if (!in)
                continue;
            // a section keeps the name its references give it
            const auto section = g_SectionNames.find(file_path);
            fprintf(out, "0 FILE %s\n",
                    section != g_SectionNames.end() ? section->second.c_str()
                                                    : split_path_t(file_path).file_name.c_str());
            copy_file(in, out);
            fclose(in);
            fputs("\n0\n", out);
        }
        return true;
    });
    return result == WriteResult::Written || cannot_write(target);
}

} // namespace brickport
