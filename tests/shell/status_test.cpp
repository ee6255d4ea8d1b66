// status_test.cpp: the precision of the read-outs, what each read-out shows, and the refresh.
#include "model/bounds.h"
#include "model/object_class.h"
#include "model/prefs_values.h"
#include "shell/selection.h"
#include "shell/status.h"
#include "shell/tcl_bridge.h"
#include "support/fixtures.h"
#include "support/ui_sink.h"

#include <gtest/gtest.h>

#include <tcl.h>

#include <cstring>
#include <string>

namespace {

// Each '@' marks where set_info_precision writes the precision digit, so these are the unpatched
// forms the program starts with.
const char kCoor[] = "X %3.@f Y %3.@f Z %3.@f";
const char kSize[] = "W %3.@f H %3.@f D %3.@f";
const char kVertex[] = "V X%.@f Y%.@f  Z%.@f";
const char kDistance[] = "Distance: %.@f";

// The templates as the program starts with them.
void restore_templates()
{
    // The copies include the terminating NUL, so the program's buffers must hold at least sizeof
    // of each template; restoring before and after every test keeps one test's patched digit out
    // of the next.
    memcpy(coor_string, kCoor, sizeof kCoor);
    memcpy(size_string, kSize, sizeof kSize);
    memcpy(vertex_string, kVertex, sizeof kVertex);
    memcpy(distance_string, kDistance, sizeof kDistance);
}

class Status : public testing::Test
{
  protected:
    // Tcl needs this once before any interpreter is created.
    static void SetUpTestSuite() { Tcl_FindExecutable(nullptr); }
    void SetUp() override
    {
        restore_templates();
        saved_precision_ = prefs.info_decimal_precision;
        // The read-outs write their Tcl variables into this global interpreter, and var reads them
        // back from it.
        interp = Tcl_CreateInterp();
    }
    void TearDown() override
    {
        Tcl_DeleteInterp(interp);
        // Resetting the global leaves later tests, such as StatusHeadless, with no interpreter.
        interp = nullptr;
        prefs.info_decimal_precision = saved_precision_;
        restore_templates();
    }
    static std::string var(const char *name)
    {
        // "(unset)" tells a read-out that never wrote the variable apart from one that wrote an
        // empty string.
        const char *value = Tcl_GetVar(interp, name, TCL_GLOBAL_ONLY);
        return value ? value : "(unset)";
    }
    int saved_precision_ = 2;
};

// Accepted preferences are 0 to 7; anything else prints the warning and patches the digit 3, as
// with 8 and -1 below.
struct PrecisionCase {
    int preference;
    char digit;
    bool warns;
};

const PrecisionCase kPrecisions[] = {
    {2, '2', false}, {0, '0', false}, {7, '7', false}, {8, '3', true}, {-1, '3', true},
};

TEST_F(Status, PrecisionPatchesEveryTemplateOnce)
{
    for (const PrecisionCase &c : kPrecisions) {
        SCOPED_TRACE(c.preference);
        restore_templates();
        prefs.info_decimal_precision = c.preference;
        testing::internal::CaptureStdout();
        set_info_precision();
        std::string warning = c.warns
                                  ? "WARNING - illegal info_decimal_precision (" +
                                        std::to_string(c.preference) + ") should be 0->7, using 3\n"
                                  : "";
        EXPECT_EQ(testing::internal::GetCapturedStdout(), warning);
        std::string d(1, c.digit);
        EXPECT_EQ(std::string(coor_string), "X %3." + d + "f Y %3." + d + "f Z %3." + d + "f");
        EXPECT_EQ(std::string(size_string), "W %3." + d + "f H %3." + d + "f D %3." + d + "f");
        EXPECT_EQ(std::string(vertex_string), "V X%." + d + "f Y%." + d + "f  Z%." + d + "f");
        EXPECT_EQ(std::string(distance_string), "Distance: %." + d + "f");

        // Later changes of the preference wait for the next start.
        prefs.info_decimal_precision = c.preference == 5 ? 6 : 5;
        set_info_precision();
        EXPECT_EQ(std::string(distance_string), "Distance: %." + d + "f");
    }
}

// coors and size are the expected values of the Tcl variables of those names after show runs.
struct ReadOutCase {
    const char *name;
    void (*show)();
    const char *coors;
    const char *size;
};

const point3_t kPoint = {1, 2.5f, -3};
const point3_t kA = {1, 1, 1};
const point3_t kB = {4, -3, 1};

// When both box corners are the same point ("bb still"), size shows that point's coordinates, not
// a size. The angle ignores the precision and shows one decimal.
const ReadOutCase kReadOuts[] = {
    {"coors", [] { show_coors(&kPoint); }, "X 1.00 Y 2.50 Z -3.00", " "},
    {"size", [] { show_size(&kA, &kB); }, " ", "W 3.00 H 4.00 D 0.00"},
    {"dim", [] { show_coors_and_dim(&kPoint, &kB, &kA); }, "X 1.00 Y 2.50 Z -3.00",
     "W 3.00 H 4.00 D 0.00"},
    {"point", [] { show_coors_and_point(&kPoint, &kB); }, "X 1.00 Y 2.50 Z -3.00",
     "V X4.00 Y-3.00  Z1.00"},
    {"bb moved", [] { show_coors_and_bb(&kPoint, &kA, &kB); }, "X 1.00 Y 2.50 Z -3.00",
     "W -3.00 H 4.00 D 0.00"},
    {"bb still", [] { show_coors_and_bb(&kPoint, &kB, &kB); }, "X 1.00 Y 2.50 Z -3.00",
     "X 4.00 Y -3.00 Z 1.00"},
    {"len", [] { show_coors_and_len(&kPoint, &kA, &kB); }, "X 1.00 Y 2.50 Z -3.00",
     "Distance: 5.00"},
    {"angle", [] { show_angle(12.345f); }, "12.3 degrees", ""},
    {"no data", [] { display_coor_data(nullptr, "s"); }, "", "s"},
};

TEST_F(Status, ReadOutsSetCoorsAndSize)
{
    prefs.info_decimal_precision = 2;
    set_info_precision();
    for (const ReadOutCase &c : kReadOuts) {
        SCOPED_TRACE(c.name);
        c.show();
        EXPECT_EQ(var("coors"), c.coors);
        EXPECT_EQ(var("size"), c.size);
    }
}

// A read-out made before the start-up patched the templates must not hand
// "%3.@f" to printf.
TEST_F(Status, ReadOutBeforeStartUpPatchesFirst)
{
    // set_info_precision is never called here, so show_coors must patch the templates itself from
    // the current preference (1) before formatting.
    prefs.info_decimal_precision = 1;
    show_coors(&kPoint);
    EXPECT_EQ(var("coors"), "X 1.0 Y 2.5 Z -3.0");
    EXPECT_EQ(std::string(coor_string), "X %3.1f Y %3.1f Z %3.1f");
}

// update_ui puts the selection's box right before the scripts refresh.
TEST(StatusRefresh, UpdateUiRecomputesTheBoxThenRefreshes)
{
    fixture::reset_scene();
    UiSink ui;
    VorlObject *cube = fixture::add_to_world(fixture::cube("cube", {1, 2, 3}, 2));
    vorl_select_object(cube);
    // The box is zeroed and marked invalid so only a recomputation can produce the cube's box:
    // corner (1, 2, 3) and size 2 give min (1, 2, 3) and max (3, 4, 5).
    currentselection->valid = 0;
    currentselection->max = {0, 0, 0};
    currentselection->min = {0, 0, 0};
    // This drops the calls made while selecting, so exactly one sync_ui, the one from update_ui,
    // is counted.
    ui.clear();

    update_ui();
    EXPECT_EQ(currentselection->valid, 1);
    EXPECT_EQ(currentselection->min.x, 1);
    EXPECT_EQ(currentselection->min.z, 3);
    EXPECT_EQ(currentselection->max.y, 4);
    EXPECT_EQ(ui.calls("sync_ui").size(), 1u);
    fixture::reset_scene();
}

TEST(StatusHeadless, ReadOutsNeedNoInterpreter)
{
    // With no interpreter, the read-outs must return without touching Tcl. The test passes if none
    // of them crashes.
    ASSERT_EQ(interp, nullptr);
    show_coors(&kPoint);
    show_angle(1);
    display_coor_data("a", "b");
}

} // namespace
