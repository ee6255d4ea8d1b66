// Tests of the preferences: defaults, the file both ways, safe saving, getters and Tcl links.
#include "model/prefs_values.h"
#include "modelling/extrude.h"
#include "shell/prefs.h"
#include "shell/prefs_rows.h"
#include "shell/tcl_bridge.h"
#include "support/files.h"
#include "support/limited_child.h"
#include "support/ui_sink.h"

#include <gtest/gtest.h>

#include <tcl.h>

#include <fcntl.h>
#include <signal.h>
#include <strings.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

const int kBuiltinCount = 267;

// The value of a number-like preference (int, boolean, hex, double).
double number_of(const char *name)
{
    prefspec *spec = vorl_prefs_get_spec(name);
    if (!spec)
        return -12345;
    if (spec->flags & PREF_DOUBLE)
        return *static_cast<double *>(spec->value);
    return *static_cast<int *>(spec->value);
}

class Prefs : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        Tcl_FindExecutable(nullptr);
        static bool registered = false;
        if (!registered) {
            init_prefs();
            registered = true;
        }
    }
    void SetUp() override
    {
        ASSERT_FALSE(home_.path().empty());
        const char *old_home = getenv("HOME");
        had_home_ = old_home != nullptr;
        if (old_home)
            old_home_ = old_home;
        setenv("HOME", home_.path().c_str(), 1);
        interp = nullptr;
        prefs_set_defaults();
    }
    void TearDown() override
    {
        if (interp) {
            for (int i = 0; i < pref_array.count; i++)
                vorl_tcl_unlink_pref(pref_array.items[i]);
            Tcl_DeleteInterp(interp);
            interp = nullptr;
        }
        if (had_home_)
            setenv("HOME", old_home_.c_str(), 1);
        else
            unsetenv("HOME");
        prefs_set_defaults();
    }

    std::string prefs_path() const { return home_.path() + "/.vorlprefs"; }

    // load_prefs_file with the text as the file; stdout in *out.
    int load_text(const std::string &text, std::string *out = nullptr)
    {
        write_file(prefs_path(), text);
        testing::internal::CaptureStdout();
        int result = load_prefs_file(1);
        std::string printed = testing::internal::GetCapturedStdout();
        if (out)
            *out = printed;
        return result;
    }
    int save(std::string *out = nullptr)
    {
        testing::internal::CaptureStdout();
        int result = save_prefs();
        std::string printed = testing::internal::GetCapturedStdout();
        if (out)
            *out = printed;
        return result;
    }

    TempDir home_{"vorl_prefs_"};
    std::string old_home_;
    bool had_home_ = false;
};

// The golden file was written from the documented defaults and file format,
// not from this code. Other tests of this program may have registered more
// preferences; those follow the built-in rows.
TEST_F(Prefs, SavingTheDefaultsWritesTheGoldenFile)
{
    // __FILE__ may be relative to the build directory, which the test does
    // not run in.
    std::string golden_path = std::string(VORL_FIXTURES_DIR) + "/../shell/prefs_defaults.golden";
    std::string expected = read_file(golden_path);
    ASSERT_FALSE(expected.empty()) << golden_path;
    struct stat status;
    if (stat("/usr/bin/firefox", &status) == 0) {
        size_t at = expected.find("web_browser \"\"");
        expected.replace(at, 14, "web_browser \"/usr/bin/firefox\"");
    }

    std::string out;
    ASSERT_EQ(save(&out), 1);
    EXPECT_EQ(out, "Settings have been saved to " + prefs_path() + "\n");
    std::string written = read_file(prefs_path());
    ASSERT_GE(written.size(), expected.size());
    EXPECT_EQ(written.substr(0, expected.size()), expected);

    int extra_saved = 0;
    for (int i = kBuiltinCount; i < pref_array.count; i++)
        extra_saved += !(pref_array.items[i]->flags & PREF_NOSAVE);
    std::string rest = written.substr(expected.size());
    EXPECT_EQ((int)std::count(rest.begin(), rest.end(), '\n'), extra_saved);
}

TEST_F(Prefs, EveryValueSurvivesSaveAndLoad)
{
    // Values "%f" would lose (tiny, huge, denormal) and strings that need
    // every escape, one per storage (extrude_cap_end has two rows).
    static const double kDoubles[] = {1e-9, 1.0 / 3, -2.5e300, 123456.789, 4.9e-324};
    const std::string kLong(300, 'x');
    std::map<void *, std::string> expected_strings;
    std::map<void *, double> expected_numbers;
    for (int i = 0; i < pref_array.count; i++) {
        prefspec *spec = pref_array.items[i];
        void *value = spec->value;
        if ((spec->flags & PREF_NOSAVE) || !value || expected_numbers.count(value) ||
            expected_strings.count(value))
            continue;
        if (spec->flags & PREF_INT) {
            // Inside the bounds the reader keeps segment counts to, counts
            // not negative, the field of view and the projections inside
            // their ranges.
            const int projection = i % 7;
            const bool ranged = prefs_detail::range_refusal(spec, projection) == nullptr &&
                                prefs_detail::range_refusal(spec, 1e9) != nullptr;
            *static_cast<int *>(value) = value == &prefs.fov ? 1 + i % 179
                                         : ranged            ? projection
                                         : i % 2 || prefs_detail::is_count(spec) ? 100 + i
                                                                                 : -100 - i;
        } else if (spec->flags & PREF_BOOLEAN) {
            *static_cast<int *>(value) = !*static_cast<int *>(value);
        } else if (spec->flags & PREF_DOUBLE) {
            *static_cast<double *>(value) = kDoubles[i % 5];
            expected_numbers[value] = kDoubles[i % 5];
            continue;
        } else if (spec->flags & PREF_HEX) {
            *static_cast<int *>(value) = i % 2 ? 0x10000 + i : (int)0xFFFFFFFFu;
        } else if (spec->flags & PREF_STRING) {
            std::string text = "v" + std::to_string(i) + " \"q\" \\ \\n\n" + kLong + "\r\nend";
            char **cell = static_cast<char **>(value);
            vorl_pref_free_string(*cell);
            *cell = vorl_pref_alloc_string(text.c_str());
            expected_strings[value] = text;
            continue;
        } else {
            continue;
        }
        expected_numbers[value] = *static_cast<int *>(value);
    }
    prefs.realtime_mirror = 9;

    ASSERT_EQ(save(), 1);
    // Each value stays on its own line.
    std::string written = read_file(prefs_path());
    EXPECT_EQ((int)std::count(written.begin(), written.end(), '\n'), 1 + pref_array.count - 2);

    prefs_set_defaults();
    ASSERT_EQ(load_text(written), 1);
    for (const auto &[value, number] : expected_numbers) {
        prefspec probe{};
        for (int i = 0; i < pref_array.count; i++)
            if (pref_array.items[i]->value == value)
                probe = *pref_array.items[i];
        SCOPED_TRACE(probe.name);
        if (probe.flags & PREF_DOUBLE) {
            EXPECT_EQ(*static_cast<double *>(value), number);
        } else {
            EXPECT_EQ(*static_cast<int *>(value), (int)number);
        }
    }
    for (const auto &[value, text] : expected_strings)
        EXPECT_EQ(*static_cast<char **>(value), text);
    // Not saved, so back at its default.
    EXPECT_EQ(prefs.realtime_mirror, 0);
}

struct Expect {
    const char *name;
    double value;
};

struct LoadCase {
    const char *name;
    const char *file;
    int result;
    std::vector<Expect> values;
    const char *printed; // a part of what is printed, or NULL
};

const LoadCase kLoadCases[] = {
    {"version 11 keeps the defaults", "VLPR 11\ngrid 0.5\n", 0, {{"grid", 0.1}},
     "The prefs file is from an older version of Vorl.\nsave-settings to replace it.\n"},
    {"no version keeps the defaults", "VLPR\ngrid 0.5\n", 0, {{"grid", 0.1}},
     "The prefs file is from an older version of Vorl."},
    {"old magic keeps the defaults", "VRLP 12\ngrid 0.5\n", 1, {{"grid", 0.1}},
     "is a prefs file from an old version of Vorl.\nsave-settings to replace it.\n"},
    {"foreign magic keeps the defaults", "ACPR 12\ngrid 0.5\n", 0, {{"grid", 0.1}},
     "is not a valid Vorl prefs file."},
    {"empty file", "", 1, {{"grid", 0.1}}, "empty preferences file!"},
    {"version 13 is read", "VLPR 13\ngrid 0.5\n", 1, {{"grid", 0.5}}, nullptr},
    {"names in any case", "VLPR 12\nGrid 0.5\nMESHX 9\n", 1, {{"grid", 0.5}, {"meshx", 9}},
     nullptr},
    // The program writes ints "%d"; a real, even a whole one, is refused as
    // a script's write of it is.
    {"int written as a real refused",
     "VLPR 12\nundo_levels2 7.9\north_xcursor -3.9\nmeshx 1e2\nfov 50.0\nmeshy 010\n", 1,
     {{"undo_levels2", 50}, {"orth_xcursor", -1}, {"meshx", 8}, {"fov", 50}, {"meshy", 10}},
     "prefs file (line 2) - undo_levels2: '7.9' is not an integer from -2147483648 to 2147483647\n"
     "prefs file (line 3) - orth_xcursor: '-3.9' is not an integer from -2147483648 to 2147483647\n"
     "prefs file (line 4) - meshx: '1e2' is not an integer from -2147483648 to 2147483647\n"
     "prefs file (line 5) - fov: '50.0' is not an integer from -2147483648 to 2147483647\n"},
    {"int past int's range refused", "VLPR 12\nundo_levels2 1e20\north_xcursor -1e20\n", 1,
     {{"undo_levels2", 50}, {"orth_xcursor", -1}},
     "prefs file (line 2) - undo_levels2: '1e20' is not an integer from -2147483648 to "
     "2147483647\n"},
    {"segment counts bounded",
     "VLPR 12\nnum_surface_div 2000000000\nmeshx 1025\nmeshy 1024\ncylinder_segments 1000000000\n"
     "ellipse_segments 65535\nblockz 5000\nrevolve_segments 1000000\n", 1,
     {{"num_surface_div", 1024}, {"meshx", 1024}, {"meshy", 1024}, {"cylinder_segments", 65535},
      {"ellipse_segments", 65535}, {"blockz", 1024}, {"revolve_segments", 1024}},
     "prefs file (line 2) - num_surface_div 2000000000 is more than 1024 - 1024 used\n"},
    {"boolean words", "VLPR 12\nshow_axis no\nheadlight false\ngridsnap True\nwireframe_move yes\n",
     1, {{"show_axis", 0}, {"headlight", 0}, {"gridsnap", 1}, {"wireframe_move", 1}}, nullptr},
    {"boolean numbers normalised", "VLPR 12\nshow_axis 1\ngridsnap 7\nheadlight 0\n", 1,
     {{"show_axis", 1}, {"gridsnap", 1}, {"headlight", 0}}, nullptr},
    {"boolean numbers that are not whole ints refused",
     "VLPR 12\nshow_axis 0.5\ngridsnap 99999999999\nwireframe_move 1e39\n", 1,
     {{"show_axis", 1}, {"gridsnap", 0}, {"wireframe_move", 0}},
     "prefs file (line 2) - show_axis: '0.5' is not on or off (TRUE, FALSE, yes, no, on, off, 1 "
     "or 0)\n"
     "prefs file (line 3) - gridsnap: '99999999999' is not on or off (TRUE, FALSE, yes, no, on, "
     "off, 1 or 0)\n"
     "prefs file (line 4) - wireframe_move: '1e39' is not on or off (TRUE, FALSE, yes, no, on, "
     "off, 1 or 0)\n"},
    {"either extrude_cap_end line sets the value", "VLPR 12\nextrude_cap_end FALSE\n", 1,
     {{"extrude_cap_end", 0}}, nullptr},
    // The program writes "0x%X"; a script reads and writes the decimal.
    {"hex with 0x or in decimal", "VLPR 12\ncol_background 0x123456\ncol_line 11259375\n", 1,
     {{"col_background", 0x123456}, {"col_line", 0xABCDEF}}, nullptr},
    {"hex without 0x refused", "VLPR 12\ncol_vert FF0000\n", 1, {{"col_vert", 0x0080FF}},
     "prefs file (line 2) - col_vert: 'FF0000' is not a hex value from 0x0 to 0xFFFFFFFF or its "
     "decimal\n"},
    {"hex without digits keeps the old value", "VLPR 12\ncol_background zz\nmeshx 9\n", 1,
     {{"col_background", 0x555555}, {"meshx", 9}},
     "prefs file (line 2) - col_background: 'zz' is not a hex value from 0x0 to 0xFFFFFFFF or its decimal\n"},
    {"last line without a line end", "VLPR 12\nmeshx 9\ngrid 0.5", 1,
     {{"meshx", 9}, {"grid", 0.5}}, nullptr},
    {"blank, crlf and comment lines skipped",
     "VLPR 12\r\n\r\n   \n\nmeshx 9\r\n# grid 3\ngrid 0.5\r\n", 1, {{"meshx", 9}, {"grid", 0.5}},
     nullptr},
    {"unknown names skipped", "VLPR 12\nno_such_pref 3\nmeshx 9\n", 1, {{"meshx", 9}}, nullptr},
    {"not-saved preferences are read", "VLPR 12\nrealtime_mirror 1\n", 1,
     {{"realtime_mirror", 1}}, nullptr},
    {"a malformed line is skipped", "VLPR 12\nmeshx 9\nthis line is bad\r\nmeshy 9\n", 1,
     {{"meshx", 9}, {"meshy", 9}},
     "error reading prefs file (line 3) - expected token value pair - actually found 4 items "
     "'this line is bad'\n"},
    {"a name without value is skipped", "VLPR 12\nmeshx\nmeshy 9\n", 1,
     {{"meshx", 8}, {"meshy", 9}}, "actually found 1 items 'meshx'"},
    // The value read before stays: here the default.
    {"numbers that are not finite are refused",
     "VLPR 12\nbevel_indent inf\ndefault_crease_angle nan\nspike_factor -Infinity\n"
     "revolve_offset 1e999\nmeshx nan\nshow_axis inf\ngrid 0.5\n",
     1,
     {{"bevel_indent", 0.05}, {"default_crease_angle", 45}, {"spike_factor", 0.2},
      {"revolve_offset", 0}, {"meshx", 8}, {"show_axis", 1}, {"grid", 0.5}},
     "prefs file (line 2) - bevel_indent: numbers must be finite\n"
     "prefs file (line 3) - default_crease_angle: numbers must be finite\n"},
    {"text that is no number keeps the earlier value",
     "VLPR 12\ngrid 0.5\ngrid abc\nmeshx 9\nmeshx 12abc\nundo_levels2 x\nmeshy 0x10\n", 1,
     {{"grid", 0.5}, {"meshx", 9}, {"undo_levels2", 50}, {"meshy", 8}},
     "prefs file (line 3) - grid: 'abc' is not a number\n"
     "prefs file (line 5) - meshx: '12abc' is not an integer from -2147483648 to 2147483647\n"
     "prefs file (line 6) - undo_levels2: 'x' is not an integer from -2147483648 to 2147483647\n"},
    {"fov outside its range keeps the earlier value",
     "VLPR 12\nfov 60\nfov -30\nfov 0\nfov 180\nfov abc\nfov nan\nfov 1e999\n", 1,
     {{"fov", 60}},
     "prefs file (line 3) - fov: -30 is not above 0 and below 180\n"
     "prefs file (line 4) - fov: 0 is not above 0 and below 180\n"
     "prefs file (line 5) - fov: 180 is not above 0 and below 180\n"
     "prefs file (line 6) - fov: 'abc' is not an integer from -2147483648 to 2147483647\n"
     "prefs file (line 7) - fov: numbers must be finite\n"},
    {"fov inside its range", "VLPR 12\nfov 179\n", 1, {{"fov", 179}}, nullptr},
    {"projections and window sizes inside their ranges",
     "VLPR 12\nproj0 6\nproj3 0\nproj1 -7\nproj2 7\nwindowwidth -7\nwindowheight 0\n", 1,
     {{"proj0", 6}, {"proj3", 0}, {"proj1", 1}, {"proj2", 2}, {"windowwidth", 800},
      {"windowheight", 0}},
     "prefs file (line 4) - proj1: -7 is not from 0 to 6\n"
     "prefs file (line 5) - proj2: 7 is not from 0 to 6\n"
     "prefs file (line 6) - windowwidth: -7 is not 0 or more\n"},
    // Each was read in part, wrapped or taken: 0x12, -1, 0, 2147483647, -7,
    // 0 and a field of view of 0.
    {"half-typed, wrapped and negative values keep the earlier ones",
     "VLPR 12\ncol_vert 0x12G\ncol_foreground 0x1FFFFFFFF\ncol_grid 0x\n"
     "handle_size 99999999999\nblockx -7\ngrid 1e-400\nfov 1e-30\n",
     1,
     {{"col_vert", 0x0080FF}, {"col_foreground", 0xFFFFFF}, {"col_grid", 0x454545},
      {"handle_size", 12}, {"blockx", 3}, {"grid", 0.1}, {"fov", 50}},
     "prefs file (line 2) - col_vert: '0x12G' is not a hex value from 0x0 to 0xFFFFFFFF or its "
     "decimal\n"
     "prefs file (line 3) - col_foreground: '0x1FFFFFFFF' is not a hex value from 0x0 to "
     "0xFFFFFFFF or its decimal\n"
     "prefs file (line 4) - col_grid: '0x' is not a hex value from 0x0 to 0xFFFFFFFF or its "
     "decimal\n"
     "prefs file (line 5) - handle_size: '99999999999' is not an integer from -2147483648 to "
     "2147483647\n"
     "prefs file (line 6) - blockx: -7 is not 0 or more\n"
     "prefs file (line 7) - grid: '1e-400' is not a number\n"
     "prefs file (line 8) - fov: '1e-30' is not an integer from -2147483648 to 2147483647\n"},
    {"a line of too many tokens is skipped",
     "VLPR 12\nmeshx 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20\nmeshy 9\n", 1,
     {{"meshx", 8}, {"meshy", 9}},
     "Warning: problem reading vorl preference file - too many tokens on line 2\n"},
};

TEST_F(Prefs, LoadTable)
{
    for (const LoadCase &c : kLoadCases) {
        SCOPED_TRACE(c.name);
        prefs_set_defaults();
        std::string out;
        EXPECT_EQ(load_text(c.file, &out), c.result);
        for (const Expect &e : c.values)
            EXPECT_EQ(number_of(e.name), e.value) << e.name;
        if (c.printed) {
            EXPECT_NE(out.find(c.printed), std::string::npos) << out;
        }
    }
}

// What a read refuses, and the counts it lowers to their bounds (once said
// on standard output only), are told in one box at its end, not line by
// line on the status line; at start-up the box waits for the window and
// shows what the last read refused, once.
TEST_F(Prefs, RefusalsOfAReadAreToldInOneBox)
{
    UiSink ui;
    const std::string lines =
        "VLPR 12\ngrid nan\nfov -30\nbad line here\nmeshy 5000\nmeshx 9\n";
    ASSERT_EQ(load_text(lines), 1);
    EXPECT_EQ(prefs.meshx, 9);
    EXPECT_EQ(prefs.meshy, 1024);
    EXPECT_EQ(ui.messages(), std::vector<std::string>{});
    const std::string box =
        "Settings in the preferences file '" + prefs_path() +
        "' were refused and keep their earlier values:\n\n"
        "prefs file (line 2) - grid: numbers must be finite\n"
        "prefs file (line 3) - fov: -30 is not above 0 and below 180\n"
        "error reading prefs file (line 4) - expected token value pair - actually found 3 items "
        "'bad line here'\n"
        "\nSettings in the preferences file '" +
        prefs_path() +
        "' were lowered to their largest values:\n\n"
        "prefs file (line 5) - meshy 5000 is more than 1024 - 1024 used\n";
    EXPECT_EQ(ui.calls("tk_messageBox"), std::vector<std::string>{box});

    // Start-up: two reads, one box once the window is up; a refused header
    // gives its own words, once.
    const std::string header = "'" + prefs_path() + "' is not a valid Vorl prefs file.";
    for (const std::string &file : {lines, std::string("VLPX 12\ngrid 0.5\n")}) {
        SCOPED_TRACE(file);
        ui.clear();
        prefs_hold_refusals();
        ASSERT_GE(load_text(file), 0);
        ASSERT_GE(load_text(file), 0);
        EXPECT_EQ(ui.calls("tk_messageBox"), std::vector<std::string>{});
        prefs_show_held_refusals();
        const std::vector<std::string> shown = ui.calls("tk_messageBox");
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].substr(0, file == lines ? box.size() : header.size()),
                  file == lines ? box : header);
        prefs_show_held_refusals();
        EXPECT_EQ(ui.calls("tk_messageBox").size(), 1u);
        for (const std::string &entry : directory_entries(home_.path()))
            if (entry != ".vorlprefs")
                unlink((home_.path() + "/" + entry).c_str());
    }
}

// Whatever holds a NaN or an infinity (a file written before values were
// checked, a plug-in writing the storage) is never saved.
TEST_F(Prefs, NonFiniteValuesAreNotWrittenBack)
{
    ASSERT_EQ(load_text("VLPR 12\nbevel_indent inf\nbevel_out 0.25\n"), 1);
    prefs.spike_factor = NAN;
    std::string out;
    ASSERT_EQ(save(&out), 1);
    EXPECT_NE(out.find("preference spike_factor is not a finite number - not saved\n"),
              std::string::npos)
        << out;
    const std::string saved = read_file(prefs_path());
    EXPECT_NE(saved.find("\nbevel_indent 0.050000\nbevel_out 0.250000\n"), std::string::npos);
    EXPECT_EQ(saved.find("spike_factor"), std::string::npos);
    for (const char *value : {" nan", " -nan", " inf", " -inf"})
        EXPECT_EQ(saved.find(value), std::string::npos) << value;
}

// A damaged first line refuses the whole file: the user's file is copied
// beside it before the save that replaces it, byte for byte, and the
// refusal says where. A byte-order mark is no damage.
TEST_F(Prefs, DamagedHeaderKeepsTheUsersFileThroughASave)
{
    struct HeaderCase {
        const char *name;
        std::string file;
        int result;
        bool read; // grid 0.5 taken
    };
    const std::string body = "grid 0.5\nfont_main \"user font\"\n";
    static const char kBinary[] = "\x00\x9c\xff\x01VLPR 12\n";
    static const char kUtf16[] = "\xFF\xFEV\0L\0P\0R\0 \0"
                                 "1\0"
                                 "2\0\n\0";
    const HeaderCase kCases[] = {
        {"byte-order mark", "\xEF\xBB\xBFVLPR 12\n" + body, 1, true},
        {"byte-order mark, crlf", "\xEF\xBB\xBFVLPR 12\r\n" + body, 1, true},
        {"missing header", body, 0, false},
        {"binary header", std::string(kBinary, sizeof kBinary - 1) + body, 0, false},
        {"UTF-16", std::string(kUtf16, sizeof kUtf16 - 1) + body, 0, false},
        {"old version", "VLPR 11\n" + body, 0, false},
        {"old magic", "VRLP 12\n" + body, 1, false},
        {"first line too long", std::string((size_t(1) << 20) + 1, 'V') + "\n" + body, 0, false},
    };
    for (const HeaderCase &c : kCases) {
        SCOPED_TRACE(c.name);
        prefs_set_defaults();
        for (const std::string &entry : directory_entries(home_.path()))
            unlink((home_.path() + "/" + entry).c_str());
        std::string out;
        EXPECT_EQ(load_text(c.file, &out), c.result);
        EXPECT_EQ(prefs.grid, c.read ? 0.5 : 0.1);
        const std::string copy = prefs_path() + ".unread";
        ASSERT_EQ(save(), 1);
        if (c.read) {
            EXPECT_EQ(directory_entries(home_.path()), std::vector<std::string>{".vorlprefs"});
            continue;
        }
        EXPECT_NE(out.find("A copy of it is kept as '" + copy + "'"), std::string::npos) << out;
        EXPECT_EQ(read_file(copy), c.file);
        EXPECT_EQ(read_file(prefs_path()).substr(0, 8), "VLPR 12\n");
        // Kept once: the next save replaces the new file alone.
        ASSERT_EQ(save(), 1);
        EXPECT_EQ(directory_entries(home_.path()).size(), 2u);
    }
}

// An earlier copy is never replaced, and a file that cannot be copied is
// not saved over.
TEST_F(Prefs, RefusedFileCopyNeitherReplacesACopyNorIsSkipped)
{
    write_file(prefs_path() + ".unread", "earlier copy\n");
    std::string out;
    EXPECT_EQ(load_text("ACPR 12\ngrid 0.5\n", &out), 0);
    EXPECT_NE(out.find("kept as '" + prefs_path() + ".unread-2'"), std::string::npos) << out;
    ASSERT_EQ(save(), 1);
    EXPECT_EQ(read_file(prefs_path() + ".unread"), "earlier copy\n");
    EXPECT_EQ(read_file(prefs_path() + ".unread-2"), "ACPR 12\ngrid 0.5\n");

    // Bigger than the file-size limit, the copy fails.
    const std::string big = "ACPR 12\n" + std::string(4096, '#') + "\n";
    EXPECT_EQ(load_text(big), 0);
    ChildRun run = run_in_child([] {
        signal(SIGXFSZ, SIG_IGN);
        struct rlimit limit = {1024, 1024};
        setrlimit(RLIMIT_FSIZE, &limit);
        return save_prefs() == 0 ? 0 : 1;
    });
    ASSERT_TRUE(run.exited);
    EXPECT_EQ(run.status, 0) << "save_prefs reported success";
    EXPECT_NE(run.output.find("can't keep a copy of the unread preferences file '" +
                              prefs_path() + "' - settings not saved"),
              std::string::npos)
        << run.output;
    EXPECT_EQ(read_file(prefs_path()), big);
}

TEST_F(Prefs, LongLinesAndStringsAreRead)
{
    std::string path(5000, 'p');
    EXPECT_EQ(load_text("VLPR 12\nfont_main \"" + path + "\"\nmeshx 9\n"), 1);
    EXPECT_EQ(prefs.font_main, path);
    EXPECT_EQ(prefs.meshx, 9);
}

// A line of 1 MiB (line end not counted) is read; one byte more is an error:
// the line is skipped without being kept and the lines after it are read
// (as the first line, it ends the reading, also without any line end).
TEST_F(Prefs, LinesAreBoundedToOneMebibyte)
{
    const size_t kMost = size_t(1) << 20;
    const std::string head = "font_main \"";
    const std::string longest = head + std::string(kMost - head.size() - 1, 'p') + "\"";
    ASSERT_EQ(longest.size(), kMost);
    EXPECT_EQ(load_text("VLPR 12\n" + longest + "\nmeshx 9\n"), 1);
    EXPECT_EQ(strlen(prefs.font_main), kMost - head.size() - 1);
    EXPECT_EQ(prefs.meshx, 9);

    prefs_set_defaults();
    std::string out;
    const std::string too_long = "meshy 9" + std::string(kMost, ' ') + "x";
    EXPECT_EQ(load_text("VLPR 12\nmeshx 9\n" + too_long + "\ngrid 0.5\n", &out), 1);
    // The line, as it is met, and the box of the read's refusals, printed
    // headless.
    const std::string refused =
        "error reading prefs file " + prefs_path() + " (line 3) - line longer than 1048576 bytes";
    EXPECT_EQ(out, refused + "\nSettings in the preferences file '" + prefs_path() +
                       "' were refused and keep their earlier values:\n\n" + refused + "\n\n");
    EXPECT_EQ(prefs.meshx, 9);
    EXPECT_EQ(prefs.meshy, 8);
    EXPECT_EQ(prefs.grid, 0.5);
    EXPECT_EQ(load_text(std::string(kMost + 1, 'V'), &out), 0);
    EXPECT_NE(out.find("(line 1) - line longer than"), std::string::npos) << out;
}

// Something other than a regular file at the preferences path is never
// read: it could block (a FIFO) or never end (/dev/zero). Each load runs in
// a child bounded in time and memory, so that a reader that did either
// fails the test instead of hanging it or exhausting the machine.
TEST_F(Prefs, OnlyRegularFilesAreRead)
{
    struct Case {
        const char *name;
        bool (*make)(const std::string &path);
        int result;
        bool refused;
    };
    static const Case kCases[] = {
        {"fifo", [](const std::string &p) { return mkfifo(p.c_str(), 0600) == 0; }, 0, true},
        {"link to /dev/zero",
         [](const std::string &p) { return symlink("/dev/zero", p.c_str()) == 0; }, 0, true},
        {"link to /dev/null",
         [](const std::string &p) { return symlink("/dev/null", p.c_str()) == 0; }, 0, true},
        {"directory", [](const std::string &p) { return mkdir(p.c_str(), 0700) == 0; }, 0, true},
        {"link to a regular file",
         [](const std::string &p) {
             return write_file(p + ".real", "VLPR 12\nmeshx 9\n") &&
                    symlink(".vorlprefs.real", p.c_str()) == 0;
         },
         9, false},
    };
    for (const Case &c : kCases) {
        SCOPED_TRACE(c.name);
        std::string remove = "rm -rf '" + prefs_path() + "' '" + prefs_path() + ".real'";
        ASSERT_EQ(system(remove.c_str()), 0);
        ASSERT_TRUE(c.make(prefs_path()));
        ChildRun run = run_in_child([] {
            int result = load_prefs_file(1);
            return result ? prefs.meshx : 0;
        });
        ASSERT_TRUE(run.exited) << run.output;
        EXPECT_EQ(run.status, c.result) << run.output;
        EXPECT_EQ(run.output.find(prefs_path() + " is not a regular file - not read as "
                                                 "preferences\n") != std::string::npos,
                  c.refused)
            << run.output;
    }
}

// Names that would not stay one word of their line are refused by every way
// of adding a preference; the saved file then reads back whole.
TEST_F(Prefs, NamesThatBreakTheFileAreRefused)
{
    static const char *const kBadNames[] = {
        "", "two words", "tab\tname", "line\nend", "cr\rname", "\"quoted", "#comment",
        "bell\x07", "del\x7f",
    };
    const int registered = pref_array.count;
    for (const char *name : kBadNames) {
        SCOPED_TRACE(name);
        testing::internal::CaptureStdout();
        tcl_add_pref(name, "hello");
        int value = 0;
        prefspec spec = {name, PREF_INT | PREF_ALLOC, nullptr, &value};
        EXPECT_EQ(prefs_append_prefspec(&spec), nullptr);
        EXPECT_EQ(vorl_create_and_link_pref(name, PREF_INT, &value), nullptr);
        std::string out = testing::internal::GetCapturedStdout();
        const std::string line = std::string("preference name '") + name + "' refused";
        EXPECT_EQ(out.find(line), 0u) << out;
        EXPECT_NE(out.find(line, 1), std::string::npos) << out;
        EXPECT_EQ(pref_array.count, registered);
    }
    prefs.meshx = 9;
    prefs.grid = 0.5;
    ASSERT_EQ(save(), 1);
    prefs_set_defaults();
    EXPECT_EQ(load_text(read_file(prefs_path())), 1);
    EXPECT_EQ(prefs.meshx, 9);
    EXPECT_EQ(prefs.grid, 0.5);

    // Odd but whole words stay allowed, and read back.
    int level = 3;
    prefspec fine = {"w2b.plugin-level:2\"\\\xc3\xa9", PREF_INT | PREF_ALLOC, nullptr, &level};
    prefspec *spec = prefs_append_prefspec(&fine);
    ASSERT_NE(spec, nullptr);
    ASSERT_EQ(save(), 1);
    *static_cast<int *>(spec->value) = 0;
    EXPECT_EQ(load_text(read_file(prefs_path())), 1);
    EXPECT_EQ(*static_cast<int *>(spec->value), 3);
}

// A value too long for a line of the file is left out with a line, and the
// preferences after it are saved and read back.
TEST_F(Prefs, ValueTooLongForALineIsNotSaved)
{
    vorl_pref_free_string(prefs.font_main);
    prefs.font_main = vorl_pref_alloc_string(std::string(size_t(1) << 20, 'f').c_str());
    prefs.meshx = 9;
    std::string out;
    ASSERT_EQ(save(&out), 1);
    EXPECT_EQ(out.find("preference font_main is longer than a line of the preferences file may "
                       "be - not saved\n"),
              0u)
        << out;
    prefs_set_defaults();
    EXPECT_EQ(load_text(read_file(prefs_path())), 1);
    EXPECT_EQ(prefs.meshx, 9);
    EXPECT_STREQ(prefs.font_main, "-*-helvetica-medium-r-normal-*-11-*-*-*-*-*-*-*");
}

// A bad line in the middle of the user's file: the settings after it are
// read, and the save at quitting writes them back, not the defaults.
TEST_F(Prefs, BadLineInTheMiddleKeepsTheLaterSettingsThroughASave)
{
    const char *file = "VLPR 12\ngrid 0.5\nmeshx\n\"unclosed 3\ncol_grid 0x123456\n"
                       "font_main \"user font\"\nshow_axis FALSE\n";
    prefs_set_defaults();
    ASSERT_EQ(load_text(file), 1);
    ASSERT_EQ(save(), 1);
    prefs_set_defaults();
    ASSERT_EQ(load_text(read_file(prefs_path())), 1);
    EXPECT_EQ(prefs.grid, 0.5);
    EXPECT_EQ(prefs.col_grid, 0x123456);
    EXPECT_STREQ(prefs.font_main, "user font");
    EXPECT_EQ(prefs.show_axis, 0);
}

TEST_F(Prefs, MissingFileFallsBackToTheInstallationDirectory)
{
    std::string out;
    testing::internal::CaptureStdout();
    int result = load_prefs_file(1);
    out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(result, 0);
    EXPECT_NE(out.find("no Vorl settings file at " + prefs_path() + " - looking in $VORL_HOME"),
              std::string::npos);
    EXPECT_NE(out.find(" - using default setup. That's OK, a file will be created when settings "
                       "are saved.\n"),
              std::string::npos);
}

TEST_F(Prefs, WithoutHomeNothingIsReadOrWritten)
{
    unsetenv("HOME");
    std::string out;
    testing::internal::CaptureStdout();
    EXPECT_EQ(load_prefs_file(1), 1);
    EXPECT_EQ(save_prefs(), 0);
    out = testing::internal::GetCapturedStdout();
    // The load is silent (the start-up says it once); the save says why.
    EXPECT_EQ(out, "can't get environment variable HOME\n");
}

// A plug-in's preference is unknown at the first read and gets its saved
// value at the second, after the plug-in registered it.
TEST_F(Prefs, PluginPreferenceIsSetOnTheSecondRead)
{
    const std::string file = "VLPR 12\nw2b_plugin_level 42\nw2b_plugin_path \"a b\"\nmeshx 9\n";
    EXPECT_EQ(load_text(file), 1);
    EXPECT_EQ(prefs.meshx, 9);

    int level_default = 5;
    prefspec level = {"w2b_plugin_level", PREF_INT | PREF_ALLOC, nullptr, &level_default};
    prefspec *level_spec = prefs_append_prefspec(&level);
    ASSERT_NE(level_spec, nullptr);
    EXPECT_EQ(*static_cast<int *>(level_spec->value), 5);
    // A plug-in's own storage, as brickport registers its paths.
    static char *path_value = vorl_pref_alloc_string("");
    prefspec path = {"w2b_plugin_path", PREF_STRING, &path_value, nullptr};
    EXPECT_EQ(prefs_append_prefspec(&path), nullptr);

    EXPECT_EQ(load_text(file), 1);
    EXPECT_EQ(vorl_prefs_get_int("W2B_PLUGIN_LEVEL"), 42);
    EXPECT_STREQ(path_value, "a b");

    // The defaults reset the allocated one and leave the plug-in's storage.
    prefs_set_defaults();
    EXPECT_EQ(*static_cast<int *>(level_spec->value), 5);
    EXPECT_STREQ(path_value, "a b");
}

TEST_F(Prefs, SecondRegistrationWarnsAndTheFirstAnswers)
{
    static int other_storage = 77;
    prefspec again = {"MeshX", PREF_INT, &other_storage, nullptr};
    testing::internal::CaptureStdout();
    EXPECT_EQ(prefs_append_prefspec(&again), nullptr);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out, "warning: preference MeshX is registered twice - the first one is used\n");
    EXPECT_EQ(vorl_prefs_get_spec("meshx")->value, &prefs.meshx);
    EXPECT_EQ(load_text("VLPR 12\nmeshx 9\n"), 1);
    EXPECT_EQ(prefs.meshx, 9);
    EXPECT_EQ(other_storage, 77);
}

TEST_F(Prefs, SetDefaultsRestoresEveryKind)
{
    prefs.meshx = 99;
    prefs.show_axis = 0;
    prefs.grid = 7;
    prefs.col_background = 1;
    vorl_pref_free_string(prefs.render_type);
    prefs.render_type = vorl_pref_alloc_string("RIB");
    vorl_pref_free_string(prefs.pov_file_header);
    prefs.pov_file_header = vorl_pref_alloc_string("header");
    // The two the file never holds, so the golden file cannot show them.
    prefs.realtime_mirror = 1;
    prefs.allow_redraws = 0;

    prefs_set_defaults();
    EXPECT_EQ(prefs.realtime_mirror, 0);
    EXPECT_EQ(prefs.allow_redraws, 1);
    EXPECT_EQ(prefs.meshx, 8);
    EXPECT_EQ(prefs.show_axis, 1);
    EXPECT_EQ(prefs.grid, 0.1);
    EXPECT_EQ(prefs.col_background, 0x555555);
    EXPECT_STREQ(prefs.render_type, "POV");
    EXPECT_STREQ(prefs.pov_file_header, "");
    EXPECT_STREQ(prefs.view_label_6, "3D (xyz)");
}

// ---------------------------------------------------------------------------
// Saving safely
// ---------------------------------------------------------------------------

TEST_F(Prefs, SaveOntoALinkToDevFullFails)
{
    ASSERT_EQ(symlink("/dev/full", prefs_path().c_str()), 0);
    std::string out;
    EXPECT_EQ(save(&out), 0);
    EXPECT_EQ(out.find("Settings have been saved"), std::string::npos);
    EXPECT_EQ(out, "error writing preferences file '" + prefs_path() +
                       "' - settings not saved\n\n");
    // The device was written through the link, never replaced.
    char target[64] = {};
    EXPECT_GT(readlink(prefs_path().c_str(), target, sizeof target - 1), 0);
    EXPECT_STREQ(target, "/dev/full");
    EXPECT_EQ(directory_entries(home_.path()).size(), 1u);
}

TEST_F(Prefs, SaveIntoAMissingDirectoryFails)
{
    setenv("HOME", (home_.path() + "/missing").c_str(), 1);
    std::string out;
    EXPECT_EQ(save(&out), 0);
    EXPECT_EQ(out, "can't open preferences file '" + home_.path() +
                       "/missing/.vorlprefs' for writing - settings not saved\n\n");
}

TEST_F(Prefs, SaveUnderAFileSizeLimitKeepsTheOldFile)
{
    const std::string old_text = "VLPR 12\ngrid 0.5\n";
    write_file(prefs_path(), old_text);
    ChildRun run = run_in_child([] {
        signal(SIGXFSZ, SIG_IGN);
        struct rlimit limit = {1024, 1024};
        setrlimit(RLIMIT_FSIZE, &limit);
        return save_prefs() == 0 ? 0 : 1;
    });
    const std::string &out = run.output;

    ASSERT_TRUE(run.exited);
    EXPECT_EQ(run.status, 0) << "save_prefs reported success";
    EXPECT_EQ(out.find("Settings have been saved"), std::string::npos);
    EXPECT_NE(out.find("settings not saved"), std::string::npos) << out;
    EXPECT_EQ(read_file(prefs_path()), old_text);
    // No temporary file is left behind.
    EXPECT_EQ(directory_entries(home_.path()), std::vector<std::string>{".vorlprefs"});
}

TEST_F(Prefs, SaveFollowsALinkAndKeepsTheMode)
{
    ASSERT_EQ(mkdir((home_.path() + "/real").c_str(), 0700), 0);
    const std::string target = home_.path() + "/real/prefs";
    write_file(target, "old\n");
    chmod(target.c_str(), 0640);
    ASSERT_EQ(symlink("real/prefs", prefs_path().c_str()), 0);

    EXPECT_EQ(save(), 1);
    struct stat status;
    ASSERT_EQ(lstat(prefs_path().c_str(), &status), 0);
    EXPECT_TRUE(S_ISLNK(status.st_mode));
    EXPECT_EQ(read_file(target).substr(0, 8), "VLPR 12\n");
    ASSERT_EQ(stat(target.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, 0640u);
    EXPECT_EQ(directory_entries(home_.path() + "/real"), std::vector<std::string>{"prefs"});
}

// ---------------------------------------------------------------------------
// Getters and key names
// ---------------------------------------------------------------------------

TEST_F(Prefs, GettersCheckTheType)
{
    struct GetterCase {
        const char *name;
        double (*get)();
        double result;
        const char *error;
    };
    static const GetterCase kCases[] = {
        {"int", [] { return (double)vorl_prefs_get_int("MESHX"); }, 8, ""},
        {"int of a double", [] { return (double)vorl_prefs_get_int("grid"); }, -1,
         "vorl_prefs_get_int: pref grid is not type 'int' (actually type 2)\n"},
        {"int not found", [] { return (double)vorl_prefs_get_int("nope"); }, -1,
         "vorl_prefs_get_int: nope not found in preferences\n"},
        {"hex", [] { return (double)vorl_prefs_get_hex("col_background"); }, 0x555555, ""},
        {"hex of an int", [] { return (double)vorl_prefs_get_hex("meshx"); }, -1,
         "vorl_prefs_get_hex: pref meshx is not type 'hex' (actually type 1)\n"},
        {"double", [] { return vorl_prefs_get_double("Grid"); }, 0.1, ""},
        {"double of an int", [] { return vorl_prefs_get_double("meshx"); }, -1,
         "vorl_prefs_get_double: pref meshx is not type 'double' (is type number 1)\n"},
        {"double not found", [] { return vorl_prefs_get_double("nope"); }, -1,
         "vorl_prefs_get_double: nope not found in preferences\n"},
        {"boolean", [] { return (double)vorl_prefs_get_boolean("show_axis"); }, 1, ""},
        {"boolean of a not-saved int",
         [] { return (double)vorl_prefs_get_boolean("realtime_mirror"); }, -1,
         "vorl_prefs_get_boolean: pref realtime_mirror is not type 'boolean' (is type number "
         "129)\n"},
        {"string of a hex", [] { return (double)(vorl_prefs_get_string("col_line") != nullptr); },
         0, "vorl_prefs_get_string: pref col_line is not type 'string' (actually type 4)\n"},
        {"key of an int", [] { return (double)(vorl_prefs_get_key("meshx") != nullptr); }, 0,
         "vorl_prefs_get_key: pref meshx is not type 'key' (actually type 1)\n"},
        {"key not found", [] { return (double)(vorl_prefs_get_key("nope") != nullptr); }, 0,
         "vorl_prefs_get_key: nope not found in preferences\n"},
    };
    for (const GetterCase &c : kCases) {
        SCOPED_TRACE(c.name);
        testing::internal::CaptureStderr();
        EXPECT_EQ(c.get(), c.result);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.error);
    }
    EXPECT_STREQ(vorl_prefs_get_string("RENDER_TYPE"), "POV");
}

TEST(PrefKeys, NamesAndCodes)
{
    EXPECT_EQ(sym_to_key("a"), 'a');
    EXPECT_EQ(sym_to_key("space"), 32);
    EXPECT_EQ(sym_to_key("Left"), 0);
    EXPECT_EQ(sym_to_key("Escape"), 0);
    EXPECT_STREQ(key_to_sym(32), "Space");
    EXPECT_STREQ(key_to_sym(0), "Up");
    EXPECT_STREQ(key_to_sym('q'), "q");
}

// ---------------------------------------------------------------------------
// Tcl links
// ---------------------------------------------------------------------------

class PrefsTcl : public Prefs {
protected:
    void SetUp() override
    {
        Prefs::SetUp();
        interp = Tcl_CreateInterp();
        testing::internal::CaptureStdout();
        prefs_link_to_tcl();
        link_output_ = testing::internal::GetCapturedStdout();
    }
    std::string eval(const char *script)
    {
        EXPECT_EQ(Tcl_Eval(interp, script), TCL_OK) << Tcl_GetStringResult(interp);
        return Tcl_GetStringResult(interp);
    }
    std::string link_output_;
};

TEST_F(PrefsTcl, ScriptsAndCoreShareTheValues)
{
    // The duplicate extrude_cap_end row links the same variable again, quietly.
    EXPECT_EQ(link_output_, "");

    eval("set prefs_grid 0.25; set prefs_meshx 12; set prefs_show_axis 0");
    EXPECT_EQ(prefs.grid, 0.25);
    EXPECT_EQ(prefs.meshx, 12);
    EXPECT_EQ(prefs.show_axis, 0);
    eval("set prefs_extrude_cap_end 0");
    EXPECT_EQ(prefs.extrude_cap_end, 0);

    prefs.meshy = 31;
    prefs.col_grid = 0x123456;
    EXPECT_EQ(eval("set prefs_meshy"), "31");
    EXPECT_EQ(eval("set prefs_col_grid"), std::to_string(0x123456));

    // Tcl frees and replaces the text at each assignment.
    eval("set prefs_font_main abc");
    eval("set prefs_font_main [string repeat x 500]");
    EXPECT_EQ(prefs.font_main, std::string(500, 'x'));
    prefs_set_defaults();
    EXPECT_EQ(eval("set prefs_font_main"), "-*-helvetica-medium-r-normal-*-11-*-*-*-*-*-*-*");
    EXPECT_EQ(eval("set prefs_grid"), "0.1");
}

// The file and a script read a value by one rule: each text gives the same
// value both ways, Tcl's own reading of the text (octal "010", no "08")
// never reaching the storage, and a save writes what was read.
TEST_F(PrefsTcl, FileAndScriptsReadAValueAlike)
{
    const struct {
        const char *name;
        const char *text;
        double value;
        const char *saved;
    } kCases[] = {
        {"meshx", "010", 10, "meshx 10"},
        {"meshx", "08", 8, "meshx 8"},
        {"meshy", " 9", 9, "meshy 9"},
        {"fov", "+60 ", 60, "fov 60"},
        {"col_vert", "0xFF0000", 0xFF0000, "col_vert 0xFF0000"},
        {"col_vert", "16711680", 0xFF0000, "col_vert 0xFF0000"},
        {"wireframe_move", "yes", 1, "wireframe_move TRUE"},
        {"show_axis", "FALSE", 0, "show_axis FALSE"},
        {"grid", " 0.25", 0.25, "grid 0.250000"},
    };
    for (const auto &c : kCases) {
        SCOPED_TRACE(std::string(c.name) + " '" + c.text + "'");
        prefs_set_defaults();
        std::string out;
        ASSERT_EQ(load_text(std::string("VLPR 12\n") + c.name + " \"" + c.text + "\"\n", &out), 1);
        EXPECT_EQ(number_of(c.name), c.value) << out;

        prefs_set_defaults();
        const std::string variable = std::string("prefs_") + c.name;
        ASSERT_NE(Tcl_SetVar2Ex(interp, variable.c_str(), nullptr, Tcl_NewStringObj(c.text, -1),
                                TCL_GLOBAL_ONLY),
                  nullptr)
            << Tcl_GetStringResult(interp);
        EXPECT_EQ(number_of(c.name), c.value);
        ASSERT_EQ(save(), 1);
        const std::vector<std::string> lines = lines_of(read_file(prefs_path()));
        EXPECT_NE(std::find(lines.begin(), lines.end(), c.saved), lines.end());
    }
}

// A script's write of a NaN or an infinity is refused in the words of the
// commands and the old value stays, in the variable and in the storage,
// also for a plug-in's preference and after the variable was unset.
TEST_F(PrefsTcl, LinkedDoublesRefuseNonFiniteWrites)
{
    install_ui_recorders(interp);
    double kDefault = 0.75;
    prefspec *plugin = vorl_create_and_link_pref("w2b_plugin_depth", PREF_DOUBLE, &kDefault);
    ASSERT_NE(plugin, nullptr);
    double *plugin_value = static_cast<double *>(plugin->value);

    eval("set prefs_bevel_indent 0.25");
    static const char *const kWrites[] = {"inf", "-Inf", "nan", "NaN", "1e999", " -inf "};
    for (int round = 0; round < 2; round++) {
        for (const char *written : kWrites) {
            SCOPED_TRACE(std::string(written) + (round ? " after an unset" : ""));
            for (const char *variable : {"prefs_bevel_indent", "prefs_w2b_plugin_depth"}) {
                clear_ui_calls(interp);
                std::string script = std::string("set ") + variable + " {" + written + "}";
                EXPECT_EQ(Tcl_Eval(interp, script.c_str()), TCL_ERROR);
                // After an unset, the link refuses a NaN first, in its own words.
                if (round == 1 && strcasecmp(written, "nan") == 0)
                    continue;
                EXPECT_EQ(Tcl_GetStringResult(interp),
                          std::string("can't set \"") + variable + "\": numbers must be finite");
                EXPECT_EQ(recorded_ui_calls(interp, "display_message"),
                          std::vector<std::string>{std::string(variable) +
                                                   ": numbers must be finite"});
            }
            EXPECT_EQ(prefs.bevel_indent, 0.25);
            EXPECT_EQ(*plugin_value, 0.75);
            EXPECT_EQ(eval("set prefs_bevel_indent"), "0.25");
            EXPECT_EQ(eval("set prefs_w2b_plugin_depth"), "0.75");
        }
        // An unset variable comes back linked, and still guarded.
        eval("unset prefs_bevel_indent prefs_w2b_plugin_depth");
    }
    eval("set prefs_bevel_indent 1e300; set prefs_w2b_plugin_depth -2");
    EXPECT_EQ(prefs.bevel_indent, 1e300);
    EXPECT_EQ(*plugin_value, -2);
}

// A script's write of a field of view outside (0, 180) is refused and the
// old value stays: the perspective view would show nothing or a speck.
TEST_F(PrefsTcl, LinkedFovRefusesValuesOutsideItsRange)
{
    install_ui_recorders(interp);
    eval("set prefs_fov 60");
    for (const char *written : {"0", "-30", "180", "1000"}) {
        SCOPED_TRACE(written);
        clear_ui_calls(interp);
        EXPECT_EQ(Tcl_Eval(interp, (std::string("set prefs_fov ") + written).c_str()), TCL_ERROR);
        EXPECT_EQ(Tcl_GetStringResult(interp), std::string("can't set \"prefs_fov\": value out of range"));
        EXPECT_EQ(recorded_ui_calls(interp, "display_message"),
                  std::vector<std::string>{std::string("prefs_fov: ") + written +
                                           " is not above 0 and below 180"});
        EXPECT_EQ(prefs.fov, 60);
        EXPECT_EQ(eval("set prefs_fov"), "60");
    }
    EXPECT_EQ(Tcl_Eval(interp, "set prefs_fov abc"), TCL_ERROR);
    EXPECT_EQ(prefs.fov, 60);
    eval("set prefs_fov 1; set prefs_fov 179");
    EXPECT_EQ(prefs.fov, 179);
}

// A script's write of a count that sizes a shape past its bound is
// refused and the old count stays: a mesh of 2,000,000,000 divisions would
// ask for more memory than there is.
TEST_F(PrefsTcl, LinkedCountsRefuseValuesPastTheirBound)
{
    install_ui_recorders(interp);
    const struct {
        const char *variable;
        int *cell;
        const char *past;
        const char *said;
    } kCounts[] = {
        {"prefs_meshx", &prefs.meshx, "1025", "prefs_meshx: the value must be at most 1024"},
        {"prefs_revolve_segments", &prefs.revolve_segments, "2000000000",
         "prefs_revolve_segments: the value must be at most 1024"},
        {"prefs_cylinder_segments", &prefs.cylinder_segments, "65536",
         "prefs_cylinder_segments: the value must be at most 65535"},
    };
    for (const auto &c : kCounts) {
        SCOPED_TRACE(c.variable);
        eval((std::string("set ") + c.variable + " 12").c_str());
        clear_ui_calls(interp);
        EXPECT_EQ(Tcl_Eval(interp, (std::string("set ") + c.variable + " " + c.past).c_str()),
                  TCL_ERROR);
        EXPECT_EQ(recorded_ui_calls(interp, "display_message"), std::vector<std::string>{c.said});
        EXPECT_EQ(*c.cell, 12);
        EXPECT_EQ(eval((std::string("set ") + c.variable).c_str()), "12");
    }
    eval("set prefs_meshx 1024");
    EXPECT_EQ(prefs.meshx, 1024);
}

std::string hex_text(unsigned value)
{
    char text[16];
    snprintf(text, sizeof text, "%X", value);
    return text;
}

// Every number preference (the whole registry, a plug-in's too) refuses
// every half-typed number and every value past its type, from the file and
// from a script, and keeps its earlier value: Tcl's link alone took "",
// "-", "+", "." and "0x" as 0 or 1 and wrapped 2^31 to -2^31, the file read
// "0x12G" as 0x12 and "1e-400" as 0, and negative counts were taken.
TEST_F(PrefsTcl, EveryNumberPreferenceRefusesHalfTypedNumbers)
{
    install_ui_recorders(interp);
    int plugin_default = 4;
    ASSERT_NE(vorl_create_and_link_pref("w2b_plugin_count", PREF_INT, &plugin_default), nullptr);

    const char *const kHalfTyped[] = {"",    "0x",  "-",    "+",    ".",  "1e",  "0x12G",
                                      "1,5", "nan", "inf", "-inf", "1e999", "5 5"};
    const char *const kPastInt[] = {"1e39", "2147483648", "4294967296", "9223372036854775808",
                                    "-2147483649"};
    // The texts a preference must refuse, by its type, from the file and
    // from a script alike.
    auto refused_texts = [&](const prefspec *spec) {
        std::vector<std::string> texts(std::begin(kHalfTyped), std::end(kHalfTyped));
        if (spec->flags & PREF_INT) {
            texts.insert(texts.end(), std::begin(kPastInt), std::end(kPastInt));
            // Reals, even whole ones, and Tcl's octal.
            texts.insert(texts.end(), {"1e2", "12.7", "50.0", "0x10"});
            if (prefs_detail::is_count(spec))
                texts.push_back("-1");
            if (prefs_detail::range_refusal(spec, -7))
                texts.push_back("-7");
        } else if (spec->flags & PREF_HEX) {
            // 2^31 and -1 are the same 32 bits as 0x80000000 and 0xFFFFFFFF,
            // as Tcl's link reads them back.
            for (const char *past : kPastInt)
                if (strcmp(past, "2147483648") != 0)
                    texts.push_back(past);
            texts.insert(texts.end(), {"0x100000000", "FF0000", "1e2"});
        } else if (spec->flags & PREF_BOOLEAN) {
            texts.insert(texts.end(), {"99999999999", "1e39", "0.5", "maybe"});
        }
        return texts;
    };
    // A value each takes, other than its default, as "name value".
    std::vector<const prefspec *> numbers;
    std::map<const prefspec *, std::string> earlier;
    std::set<const void *> cells;
    for (int i = 0; i < pref_array.count; i++) {
        const prefspec *spec = pref_array.items[i];
        // A name registered twice reaches the first registration.
        if (!(spec->flags & (PREF_INT | PREF_HEX | PREF_DOUBLE | PREF_BOOLEAN)) || !spec->value ||
            vorl_prefs_get_spec(spec->name) != spec || !cells.insert(spec->value).second)
            continue;
        numbers.push_back(spec);
        const double now = number_of(spec->name);
        if (spec->flags & PREF_DOUBLE)
            earlier[spec] = std::to_string(now + 0.5);
        else if (spec->flags & PREF_BOOLEAN)
            earlier[spec] = now ? "0" : "1";
        else if (spec->flags & PREF_HEX)
            earlier[spec] = "0x" + hex_text((unsigned)(int)now ^ 1u);
        else if (prefs_detail::range_refusal(spec, now + 1))
            earlier[spec] = std::to_string((int)now - 1);
        else
            earlier[spec] = std::to_string((int)now + 1);
    }
    auto check_earlier = [&](const prefspec *spec) {
        std::string expected = earlier[spec];
        EXPECT_EQ(number_of(spec->name), std::stod(expected)) << spec->name;
    };

    // The file: each text as a line after the earlier value, for every
    // preference at once.
    std::set<std::string> file_texts;
    for (const prefspec *spec : numbers)
        for (const std::string &text : refused_texts(spec))
            file_texts.insert(text);
    for (const std::string &text : file_texts) {
        SCOPED_TRACE("file '" + text + "'");
        prefs_set_defaults();
        std::string file = "VLPR 12\n";
        std::vector<const prefspec *> asked;
        for (const prefspec *spec : numbers) {
            std::vector<std::string> texts = refused_texts(spec);
            if (std::find(texts.begin(), texts.end(), text) == texts.end())
                continue;
            asked.push_back(spec);
            file += std::string(spec->name) + " " + earlier[spec] + "\n";
            file += std::string(spec->name) + " \"" + text + "\"\n";
        }
        std::string out;
        clear_ui_calls(interp);
        ASSERT_EQ(load_text(file, &out), 1);
        for (size_t k = 0; k < asked.size(); k++) {
            check_earlier(asked[k]);
            const std::string line = "prefs file (line " + std::to_string(3 + 2 * k) + ") - " +
                                     asked[k]->name + ": ";
            EXPECT_NE(out.find(line), std::string::npos) << line;
        }
    }

    // A script: the write fails, the variable and the storage keep the
    // earlier value.
    for (const prefspec *spec : numbers) {
        const std::string variable = std::string("prefs_") + spec->name;
        // Set without a script: a plug-in's name may hold any character.
        auto write = [&](const std::string &text) {
            return Tcl_SetVar2Ex(interp, variable.c_str(), nullptr,
                                 Tcl_NewStringObj(text.c_str(), -1), TCL_GLOBAL_ONLY) != nullptr;
        };
        ASSERT_TRUE(write(earlier[spec])) << variable;
        clear_ui_calls(interp);
        for (const std::string &text : refused_texts(spec)) {
            SCOPED_TRACE(variable + " '" + text + "'");
            EXPECT_FALSE(write(text));
            check_earlier(spec);
            const char *read = Tcl_GetVar2(interp, variable.c_str(), nullptr, TCL_GLOBAL_ONLY);
            ASSERT_NE(read, nullptr);
            EXPECT_EQ(std::stod(read), std::stod(earlier[spec]));
        }
    }
}

TEST_F(PrefsTcl, AddPrefRegistersAndLinksAString)
{
    tcl_add_pref("w2b_script_pref", "hello");
    EXPECT_EQ(eval("set prefs_w2b_script_pref"), "hello");
    eval("set prefs_w2b_script_pref world; set prefs_w2b_script_pref again");
    EXPECT_STREQ(vorl_prefs_get_string("w2b_script_pref"), "again");
    prefs_set_defaults();
    EXPECT_EQ(eval("set prefs_w2b_script_pref"), "hello");

    testing::internal::CaptureStdout();
    prefspec unknown = {"w2b_never_added", PREF_INT, nullptr, nullptr};
    vorl_tcl_link_pref(&unknown);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "vorl_tcl_link_pref: error - PrefSpec not found in main prefs - add it first\n");
}

// A second add_pref of a name (a script's own, or a built-in one) adds no
// second preference: the one there keeps its value, and a save writes the
// name once.
TEST_F(PrefsTcl, AddPrefOfANameThatExistsKeepsTheOne)
{
    tcl_add_pref("w2b_twice", "first");
    eval("set prefs_w2b_twice user");
    const int count = pref_array.count;
    testing::internal::CaptureStdout();
    tcl_add_pref("W2B_twice", "second");
    tcl_add_pref("grid", "7");
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "add_pref: preference W2B_twice exists - it keeps its value\n"
              "add_pref: preference grid exists - it keeps its value\n");
    EXPECT_EQ(pref_array.count, count);
    EXPECT_EQ(eval("set prefs_w2b_twice"), "user");
    EXPECT_EQ(prefs.grid, 0.1);
    ASSERT_EQ(save(), 1);
    const std::string saved = read_file(prefs_path());
    EXPECT_EQ(saved.find("w2b_twice \"user\"\n"), saved.rfind("w2b_twice"));
}

TEST_F(PrefsTcl, SaveKeepsTheWindowGeometryWithoutAMappedWindow)
{
    prefs.windowx = 17;
    prefs.windowwidth = 640;
    EXPECT_EQ(save(), 1);
    EXPECT_EQ(prefs.windowx, 17);
    EXPECT_EQ(prefs.windowwidth, 640);
    EXPECT_NE(read_file(prefs_path()).find("\nwindowwidth 640\n"), std::string::npos);
}

} // namespace
