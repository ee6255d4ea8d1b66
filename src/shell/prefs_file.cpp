// prefs_file.cpp: the preferences file: reading it line by line and writing it back.
#include "shell/prefs.h"

#include "model/alloc.h"
#include "model/file_names.h"
#include "model/file_text.h"
#include "model/finite_numbers.h"
#include "model/prefs_values.h"
#include "model/vorl_array.h"
#include "shell/prefs_rows.h"
#include "shell/program.h"
#include "shell/tcl_bridge.h"

#include <tcl.h>
#include <tk.h>

#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

using prefs_detail::PrefType;
using prefs_detail::replace_string;
using prefs_detail::type_of;

namespace {

const char kFileName[] = ".vorlprefs";
const int kFileVersion = 12;
const int kMaxTokens = 20;
// The longest line the file may hold (its line end not counted): a longer
// one is an error, so that a huge or endless file cannot exhaust memory.
// The writer leaves out what would not read back.
const size_t kMaxLineBytes = size_t(1) << 20;



class FileCloser {
public:
    explicit FileCloser(FILE *file) : file_(file) {}
    ~FileCloser() { fclose(file_); }
    FileCloser(const FileCloser &) = delete;
    FileCloser &operator=(const FileCloser &) = delete;

private:
    FILE *file_;
};

// Lines of up to kMaxLineBytes, the line end included; the last line may
// lack one.
class LineReader {
public:
    explicit LineReader(FILE *file) : file_(file) {}

    // The next line, or NULL at the end of the file, on a read error or for
    // a line that is too long (too_long() tells; the rest of that line is
    // read past without being kept, so that reading can go on after it).
    char *next()
    {
        line_.clear();
        too_long_ = false;
        int c;
        while ((c = getc(file_)) != EOF) {
            if (c != '\n' && line_.size() >= kMaxLineBytes) {
                too_long_ = true;
                while ((c = getc(file_)) != EOF && c != '\n') {
                }
                return nullptr;
            }
            line_.push_back((char)c);
            if (c == '\n')
                break;
        }
        return line_.empty() ? nullptr : &line_[0];
    }
    bool too_long() const { return too_long_; }

private:
    FILE *file_;
    std::string line_;
    bool too_long_ = false;
};

// Opens path for reading when it is a regular file (a symbolic link is
// followed to one). A FIFO would block the start-up and a device such as
// /dev/zero would feed one endless line; O_NONBLOCK keeps the open itself
// from waiting on a FIFO. Results: the file, or NULL with *not_regular set
// when something else is there.
FILE *open_regular_file(const std::string &path, bool *not_regular)
{
    *not_regular = false;
    int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return nullptr;
    struct stat status;
    if (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        *not_regular = true;
        close(fd);
        return nullptr;
    }
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    FILE *file = fdopen(fd, "r");
    if (!file)
        close(fd);
    return file;
}

// The preferences file at path, when it is one; says so when something
// other than a regular file stands there.
FILE *open_prefs_file(const std::string &path)
{
    bool not_regular = false;
    FILE *file = open_regular_file(path, &not_regular);
    if (not_regular)
        printf("%s is not a regular file - not read as preferences\n", path.c_str());
    return file;
}


// VORL_HOME, which is also the working directory once the start-up has
// set it.
const char *install_dir()
{
    return VORL_HOME ? VORL_HOME : ".";
}

// ---------------------------------------------------------------------------
// Reading values
// ---------------------------------------------------------------------------

} // namespace

// A string preference's cell gets a copy of text, its old string freed.
void prefs_detail::replace_string(void *value, const char *text)
{
    char **cell = static_cast<char **>(value);
    vorl_pref_free_string(*cell);
    *cell = vorl_pref_alloc_string(text);
}

namespace {

// The refusals of the read going on, and the counts it lowered to their
// bounds, for the box at its end (NULL between reads).
std::vector<std::string> *read_refusals = nullptr;
std::vector<std::string> *read_lowered = nullptr;

// Prints the line and keeps it for the box.
void refuse(const std::string &line)
{
    printf("%s\n", line.c_str());
    if (read_refusals)
        read_refusals->push_back(line);
}

// The count lowered to its bound (prefs_detail::count_most), with a line,
// kept for the box, when it was too large.
int bounded_count(const prefspec *spec, int count, int line)
{
    const int most = prefs_detail::count_most(spec);
    if (!most || count <= most)
        return count;
    const std::string said = "prefs file (line " + std::to_string(line) + ") - " + spec->name +
                             " " + std::to_string(count) + " is more than " +
                             std::to_string(most) + " - " + std::to_string(most) + " used";
    printf("%s\n", said.c_str());
    if (read_lowered)
        read_lowered->push_back(said);
    return most;
}

// The most refused lines a box lists: a damaged file may have a fault on
// every line.
const size_t kShownRefusals = 20;

// While the window is not up the box waits (prefs_hold_refusals); the
// refusals of the last read are the ones it will show.
bool holding_refusals = false;
std::string held_refusals;

// Up to kShownRefusals of lines, and how many more there are.
std::string listed(const std::vector<std::string> &lines)
{
    std::string text;
    for (size_t i = 0; i < lines.size() && i < kShownRefusals; i++)
        text += lines[i] + "\n";
    if (lines.size() > kShownRefusals)
        text += "... and " + std::to_string(lines.size() - kShownRefusals) + " more\n";
    return text;
}

// The text of the box of a read: the refusal of the file whole, as it was
// always shown, else the settings refused one by one and those lowered to
// their bounds.
std::string refusals_box_text(const std::string &path, const std::string &whole,
                              const std::vector<std::string> &lines,
                              const std::vector<std::string> &lowered)
{
    if (!whole.empty() || (lines.empty() && lowered.empty()))
        return whole;
    std::string text;
    if (!lines.empty())
        text = "Settings in the preferences file '" + path +
               "' were refused and keep their earlier values:\n\n" + listed(lines);
    if (!lowered.empty())
        text += std::string(text.empty() ? "" : "\n") + "Settings in the preferences file '" +
                path + "' were lowered to their largest values:\n\n" + listed(lowered);
    return text;
}

// Gathers what one read refuses, and tells it in one box when the read
// ends (or holds it for the window, at start-up).
class ReadRefusals {
public:
    ReadRefusals()
    {
        read_refusals = &lines_;
        read_lowered = &lowered_;
    }
    ~ReadRefusals()
    {
        read_refusals = nullptr;
        read_lowered = nullptr;
        const std::string text = refusals_box_text(path_, whole_, lines_, lowered_);
        if (holding_refusals)
            held_refusals = text;
        else if (!text.empty())
            message_dialog("%s", text.c_str());
    }
    ReadRefusals(const ReadRefusals &) = delete;
    ReadRefusals &operator=(const ReadRefusals &) = delete;

    void set_path(const std::string &path) { path_ = path; }
    // The file is refused whole, in these words.
    void whole(const std::string &text) { whole_ = text; }

private:
    std::vector<std::string> lines_, lowered_;
    std::string path_, whole_;
};

void set_from_text(prefspec *spec, const char *text, int line)
{
    void *value = spec->value;
    if (!value)
        return;
    PrefType type = type_of(spec);
    switch (type) {
    case PrefType::Int:
    case PrefType::Boolean:
    case PrefType::Double:
    case PrefType::Hex: {
        // A text that is not the whole of a number of the type, a NaN, an
        // infinity or a value outside the preference's range would reach
        // the scene (atof reads "" as 0, strtoul "0x12G" as 0x12), and
        // every save would write it back: the value read before stays.
        const prefs_detail::TypedValue typed =
            prefs_detail::value_as_typed(spec, text);
        if (typed.refusal != prefs_detail::ValueRefusal::Accepted) {
            refuse("prefs file (line " + std::to_string(line) + ") - " + spec->name + ": " +
                   typed.words);
            return;
        }
        if (type == PrefType::Double)
            *static_cast<double *>(value) = typed.number;
        else if (type == PrefType::Int)
            *static_cast<int *>(value) = bounded_count(spec, (int)typed.number, line);
        else
            *static_cast<int *>(value) = (int)typed.number;
        break;
    }
    case PrefType::String:
        replace_string(value, text);
        break;
    case PrefType::Key:
        *static_cast<char *>(value) = (char)sym_to_key(text);
        break;
    case PrefType::Unknown:
        break;
    }
}

// ---------------------------------------------------------------------------
// Writing the file
// ---------------------------------------------------------------------------

// "%f" where it reads back as the same number, else all the digits.
void write_double(std::string *line, double number)
{
    char text[512];
    snprintf(text, sizeof text, "%f", number);
    if (strtod(text, nullptr) != number)
        snprintf(text, sizeof text, "%.17g", number);
    *line += text;
}

// Quoted, with \" and \\ escaped, and line ends as \n and \r so that a
// value stays on its line.
void write_quoted(std::string *line, const char *text)
{
    *line += '"';
    for (const char *p = text ? text : ""; *p; p++) {
        switch (*p) {
        case '"':
            *line += "\\\"";
            break;
        case '\\':
            *line += "\\\\";
            break;
        case '\n':
            *line += "\\n";
            break;
        case '\r':
            *line += "\\r";
            break;
        default:
            *line += *p;
        }
    }
    *line += '"';
}

// Results: false when any write failed.
bool write_prefs(FILE *file)
{
    CNumericLocale c_numbers;
    fprintf(file, "VLPR %d\n", kFileVersion);
    std::string line;
    for (int i = 0; i < pref_array.count; i++) {
        const prefspec *spec = pref_array.items[i];
        const void *value = spec->value;
        PrefType type = type_of(spec);
        if ((spec->flags & PREF_NOSAVE) || !value || type == PrefType::Unknown)
            continue;
        line = spec->name;
        line += ' ';
        char number[32];
        switch (type) {
        case PrefType::Int:
            snprintf(number, sizeof number, "%d", *static_cast<const int *>(value));
            line += number;
            break;
        case PrefType::Boolean:
            line += *static_cast<const int *>(value) ? "TRUE" : "FALSE";
            break;
        case PrefType::Double:
            // Only the core can store one (the reader and the links refuse
            // it); written, it would come back at every start.
            if (!is_finite_number(*static_cast<const double *>(value))) {
                printf("preference %s is not a finite number - not saved\n", spec->name);
                continue;
            }
            write_double(&line, *static_cast<const double *>(value));
            break;
        case PrefType::Hex:
            snprintf(number, sizeof number, "0x%X", *static_cast<const unsigned *>(value));
            line += number;
            break;
        case PrefType::String:
            write_quoted(&line, *static_cast<char *const *>(value));
            break;
        case PrefType::Key:
            line += key_to_sym(*static_cast<const unsigned char *>(value));
            break;
        case PrefType::Unknown:
            break;
        }
        // The reader stops at a line it cannot take, losing every later one.
        if (line.size() > kMaxLineBytes) {
            printf("preference %s is longer than a line of the preferences file may be - not "
                   "saved\n",
                   spec->name);
            continue;
        }
        line += '\n';
        fputs(line.c_str(), file);
    }
    return !ferror(file);
}

// The main window's place and size, only while it is shown: a withdrawn
// window reports 1x1 at 0,0.
void store_window_geometry()
{
    if (!interp)
        return;
    Tcl_InterpState state = Tcl_SaveInterpState(interp, TCL_OK);
    Tk_Window main_window = Tk_MainWindow(interp);
    if (main_window && Tk_IsMapped(main_window)) {
        prefs.windowx = Tk_X(main_window);
        prefs.windowy = Tk_Y(main_window);
        prefs.windowwidth = Tk_Width(main_window);
        prefs.windowheight = Tk_Height(main_window);
    }
    Tcl_RestoreInterpState(interp, state);
}

} // namespace

// ---------------------------------------------------------------------------
// The file
// ---------------------------------------------------------------------------

std::string prefs_get_prefs_filename(bool report)
{
    const char *home = getenv("HOME");
    if (!home) {
        if (report)
            message_dialog("can't get environment variable %s", "HOME");
        return std::string();
    }
    return std::string(home) + "/" + kFileName;
}

int load_prefs_file(int unused)
{
    std::string path = prefs_get_prefs_filename(false);
    if (path.empty())
        return 1;
    FILE *file = open_prefs_file(path);
    if (!file) {
        const char *home = install_dir();
        printf("no Vorl settings file at %s - looking in $VORL_HOME (%s).\n", path.c_str(), home);
        path = std::string(home) + "/" + kFileName;
        file = open_prefs_file(path);
        if (!file) {
            printf("No settings file found at \"%s\"\n - using default setup. That's OK, a file "
                   "will be created when settings are saved.\n",
                   path.c_str());
            return 0;
        }
    }
    FileCloser closer(file);
    LineReader reader(file);
    CNumericLocale c_numbers;
    debugf("reading settings from %s.\n", path.c_str());
    ReadRefusals refusals;
    refusals.set_path(path);

    auto too_long = [&](int line) {
        refuse("error reading prefs file " + path + " (line " + std::to_string(line) +
               ") - line longer than " + std::to_string(kMaxLineBytes) + " bytes");
        return 0;
    };
    // A file refused whole leaves every setting at its default, which the
    // next save would write over the user's file: it is copied aside first.
    // (The one in VORL_HOME is never saved over.)
    const bool saved_over = path == prefs_get_prefs_filename(false);
    auto refused = [&]() { return saved_over ? prefs_note_file_read(path, true) : ""; };
    auto not_valid = [&]() {
        std::string copy = refused();
        refusals.whole("'" + path + "' is not a valid Vorl prefs file." +
                       (copy.empty() ? "" : "\n") + copy);
        return 0;
    };
    char *text = reader.next();
    if (!text) {
        if (reader.too_long()) {
            too_long(1);
            return not_valid();
        }
        printf("empty preferences file!\n");
        return 1;
    }
    // Editors that write UTF-8 may put a byte-order mark before the magic.
    if (strncmp(text, "\xEF\xBB\xBF", 3) == 0)
        text += 3;
    char *words[kMaxTokens];
    int count = 0;
    if (vorl_get_tokens(text, &count, words, kMaxTokens) < 0)
        printf("Warning: problem reading vorl preference file - too many tokens near line %d\n", 1);
    if (count > 0 && strcmp(words[0], "VRLP") == 0) {
        refusals.whole("'" + path + "' is a prefs file from an old version of Vorl.\n"
                       "save-settings to replace it.\n" + refused());
        return 1;
    }
    if (count == 0 || strcmp(words[0], "VLPR") != 0)
        return not_valid();
    if (count < 2 || atoi(words[1]) <= 11) {
        refusals.whole("The prefs file is from an older version of Vorl.\nsave-settings to "
                       "replace it.\n" + refused());
        return 0;
    }
    prefs_note_file_read(path, false);

    for (int line = 2;; line++) {
        text = reader.next();
        if (!text) {
            // Skipped, as a malformed line is.
            if (reader.too_long()) {
                too_long(line);
                continue;
            }
            if (ferror(file)) {
                printf("error reading prefs file %s (line %d)\n", path.c_str(), line);
                return 0;
            }
            debugf("prefs file %s loaded OK.\n", path.c_str());
            return 1;
        }
        if (text[0] == '\n' || text[0] == '#')
            continue;
        std::string shown(text, strcspn(text, "\r\n"));
        if (tokenize_line(text, &count, words, kMaxTokens, true) < 0)
            printf("Warning: problem reading vorl preference file - too many tokens on line %d\n",
                   line);
        // A blank line (also a CRLF one) is no record.
        if (count == 0)
            continue;
        // One bad line is skipped: stopping here would leave every later
        // setting at its default, and the next save would write those
        // defaults over the user's values.
        if (count != 2) {
            refuse("error reading prefs file (line " + std::to_string(line) +
                   ") - expected token value pair - actually found " + std::to_string(count) +
                   " items '" + shown + "'");
            continue;
        }
        debugf("%d '%s' '%s'\n", line, words[0], words[1]);
        prefspec *spec = vorl_prefs_get_spec(words[0]);
        if (!spec) {
            debugf("prefs token '%s' in prefs file (line %d) - ignored (it may no longer be used "
                   "or be read later on second read after plugins are loaded)\n",
                   words[0], line);
            continue;
        }
        set_from_text(spec, words[1], line);
    }
}

void prefs_hold_refusals()
{
    holding_refusals = true;
    held_refusals.clear();
}

void prefs_show_held_refusals()
{
    holding_refusals = false;
    const std::string text = std::move(held_refusals);
    held_refusals.clear();
    if (!text.empty())
        message_dialog("%s", text.c_str());
}

int save_prefs()
{
    store_window_geometry();
    std::string path = prefs_get_prefs_filename();
    if (path.empty() || !prefs_keep_refused_file(path))
        return 0;
    switch (save_file_safely(path, write_prefs)) {
    case SaveResult::CantOpen:
        message_dialog("can't open preferences file '%s' for writing - settings not saved\n",
                       path.c_str());
        return 0;
    case SaveResult::CantWrite:
        message_dialog("error writing preferences file '%s' - settings not saved\n",
                       path.c_str());
        return 0;
    case SaveResult::Saved:
        break;
    }
    printf("Settings have been saved to %s\n", path.c_str());
    return 1;
}
