// view_commands_test.cpp: the view sub-commands and scene-wide view actions, without X.
#include "view/view.h"
#include "model/alloc.h"
#include "model/bounds.h"
#include "model/entity.h"
#include "model/object_class.h"
#include "model/prefs_values.h"
#include "model/texture.h"
#include "model/world.h"
#include "shell/command_result.h"
#include "shell/selection.h"
#include "shell/undo.h"

#include "support/fixtures.h"
#include "support/ui_sink.h"
#include "view/view_recorder.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <functional>
#include <string>

namespace
{

class ViewCommands : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        fixture::reset_scene();
        // prefs is global; the copy lets tests change zoom and redraw settings and get them back
        // in TearDown.
        saved_prefs = prefs;
        // Redraws must be allowed for views to record them.
        prefs.allow_redraws = 1;
        command_result_clear();
        ui.clear();
    }
    void TearDown() override
    {
        command_result_clear();
        prefs = saved_prefs;
    }
    // The answer of one handler call, "" when there is none.
    static std::string answer(const std::function<void()> &call)
    {
        // Clearing first makes a handler that sets no result give "" rather than the previous
        // answer.
        command_result_clear();
        call();
        const char *text = command_result_get();
        return text ? text : "";
    }
    VorlPrefs saved_prefs;
    UiSink ui;
};

// Every row that takes a view id refuses one that names no view with its
// own line and an empty answer.
TEST_F(ViewCommands, UnknownViewIdPrintsTheHandlersLine)
{
    // The only view has id 0, so id 7 names no view.
    RecordingView view(0, 6);
    struct Case {
        const char *handler;
        std::function<void()> call;
    };
    // Each row carries the name the handler prints at the start of its refusal line.
    const Case cases[] = {
        {"command_viewid_to_entity", [] { command_viewid_to_entity(7); }},
        {"command_view_get_projection", [] { command_view_get_projection(7); }},
        {"command_view_get_camera", [] { command_view_get_camera(7); }},
        {"command_view_get_camera_fov", [] { command_view_get_camera_fov(7); }},
        {"command_view_set_camera_fov", [] { command_view_set_camera_fov(7, 30); }},
        {"command_view_get_walk", [] { command_view_get_walk(7); }},
        {"command_view_set_walk", [] { command_view_set_walk(7, 1); }},
        {"command_view_redraw", [] { command_view_redraw(7); }},
        {"command_view_copy_to_clipboard", [] { command_view_copy_to_clipboard(7); }},
        {"command_view_reset", [] { command_view_reset(7); }},
        {"command_vorl_view_set_aa", [] { command_vorl_view_set_aa(7, 1); }},
        {"command_view_goto_selected", [] { command_view_goto_selected(7); }},
        {"command_view_fit_selected", [] { command_view_fit_selected(7); }},
        {"command_view_fit_all", [] { command_view_fit_all(7); }},
        {"command_zoomview", [] { zoomview(7, 1); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.handler);
        testing::internal::CaptureStdout();
        EXPECT_EQ(answer(c.call), "");
        EXPECT_EQ(testing::internal::GetCapturedStdout(),
                  std::string(c.handler) + " - invalid viewid 7\n");
    }
    // None of the refused calls reached the one existing view.
    EXPECT_TRUE(view.calls.empty());
}

TEST_F(ViewCommands, QueriesAnswerTheViewsState)
{
    // The arguments are id and projection: view 0 is orthographic, and view 2 uses projection 6.
    RecordingView front(0, 0), persp(2, 6);
    persp.name = string_copy(".persp");
    persp.set_camera_fov(42);
    EXPECT_EQ(answer([] { command_get_num_views(); }), "2");
    // The new id 1 is the gap between the ids in use, 0 and 2.
    EXPECT_EQ(answer([] { command_views_get_new_id(); }), "1");
    EXPECT_EQ(answer([] { command_view_get_projection(2); }), "6");
    EXPECT_EQ(answer([] { command_view_get_camera_fov(2); }), "42");
    EXPECT_EQ(answer([] { command_view_get_walk(2); }), "0");
    EXPECT_EQ(answer([] { command_view_window_name_to_viewid(".persp"); }), "2");
    // A window name that matches no view answers -1.
    EXPECT_EQ(answer([] { command_view_window_name_to_viewid(".other"); }), "-1");
    // The entity and camera answers are the numeric handles of the view and of its camera.
    EXPECT_EQ(answer([] { command_viewid_to_entity(2); }),
              std::to_string(handle_of(static_cast<VorlEntity *>(&persp))));
    EXPECT_EQ(answer([] { command_view_get_camera(2); }),
              std::to_string(handle_of(static_cast<VorlEntity *>(persp.camera))));
}

TEST_F(ViewCommands, SetProjectionRefusesUnknownViewAndCode)
{
    RecordingView view(3, 0);
    struct Case {
        int id, projection;
        const char *line;
        int expected;
    };
    // An unknown id and projection 7 are each refused with their own line and leave projection 0;
    // code 5 is taken silently.
    const Case cases[] = {
        {4, 2, "vorl_view_set_projection - no such view (id 4)\n", 0},
        {3, 7, "vorl_view_set_projection - invalid projection 7\n", 0},
        {3, 5, "", 5},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.line);
        testing::internal::CaptureStdout();
        command_view_set_projection(c.id, c.projection);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.line);
        EXPECT_EQ(view.projection, c.expected);
    }
    // No redraw: the scripts follow with their own.
    EXPECT_TRUE(view.of("redraw").empty());
}

// A field of view of 0, 180 or beyond has no perspective (at -50 the 3D
// view drew plain white): refused on the status line, the camera keeps its
// own. Words that are not numbers reach the handler as 0.
TEST_F(ViewCommands, SetCameraFovRefusesAnglesOutsideTheOpenHalfTurn)
{
    RecordingView persp(2, 6);
    const std::string refusal =
        "view_camera_set_fov: the field of view must be above 0 and below 180 degrees";
    struct Case {
        int fov;
        int expected;
    };
    // Every angle at or below 0 or at or above 180, the int extremes included, leaves 42; 1, 90
    // and 179 are taken as given.
    const Case cases[] = {
        {-50, 42}, {0, 42}, {180, 42}, {360, 42}, {INT_MIN, 42}, {INT_MAX, 42},
        {1, 1},    {90, 90}, {179, 179},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.fov);
        persp.set_camera_fov(42);
        ui.clear();
        command_view_set_camera_fov(2, c.fov);
        EXPECT_EQ(answer([] { command_view_get_camera_fov(2); }), std::to_string(c.expected));
        // No row asks for 42, so refused means the stored angle differs from the request.
        const bool refused = c.expected != c.fov;
        EXPECT_EQ(ui.messages(), refused ? std::vector<std::string>{refusal}
                                         : std::vector<std::string>{});
    }
}

TEST_F(ViewCommands, ZoomviewStepsByTheAcceleratedFactor)
{
    // Views 1 and 2 are both perspective, but view 2's camera walks.
    RecordingView orth(0, 2), persp(1, 6), walk(2, 6);
    walk.camera->walk_vehicle = 1;
    const float scale = orth.scale;
    const float camera_scale = persp.camera->scale;

    // A negative count divides the orthographic scale by the factor once per step: -3 gives scale
    // / 1.01^3.
    zoomview(0, -3);
    EXPECT_NEAR(orth.scale, scale / (1.01f * 1.01f * 1.01f), 1e-3f);
    // In perspective, the camera's scale is multiplied instead: 2 steps give × 1.01^2.
    zoomview(1, 2);
    EXPECT_NEAR(persp.camera->scale, camera_scale * 1.01f * 1.01f, 1e-5f);
    zoomview(2, 5);
    // The walking camera's scale is compared with the perspective camera's starting scale, and it
    // has not moved.
    EXPECT_FLOAT_EQ(walk.camera->scale, camera_scale);

    // A factor of 0 would leave a scale of 0 behind.
    prefs.zoom_accelerated_factor = 0;
    const float before = orth.scale;
    // With a factor of 0, the zoom leaves the scale as it was.
    zoomview(0, -2);
    EXPECT_FLOAT_EQ(orth.scale, before);
}

// A count of any size zooms at most 10,000 steps (2^31 of them took
// seconds), |INT_MIN| included, and never to an unusable scale or origin.
TEST_F(ViewCommands, ZoomviewClampsHugeCounts)
{
    static const int kCounts[] = {INT_MIN, -200000000, 200000000, INT_MAX};
    for (int projection : {0, 6}) {
        // With a factor just above 1, even 10000 steps stay representable, so a huge count can be
        // compared exactly with ±10000.
        prefs.zoom_accelerated_factor = 1.0000001;
        for (int count : kCounts) {
            SCOPED_TRACE(std::to_string(projection) + " zoomed " + std::to_string(count));
            // Two fresh views share the projection and differ only in id, so any difference comes
            // from the count.
            RecordingView huge(0, projection), clamped(1, projection);
            zoomview(0, count);
            zoomview(1, count < 0 ? -10000 : 10000);
            EXPECT_EQ(huge.scale, clamped.scale);
            EXPECT_EQ(huge.camera->scale, clamped.camera->scale);
            EXPECT_NE(huge.scale * huge.camera->scale, 100.0f);
        }
        // At 1.01, 10000 steps would be 1.01^10000 ≈ e^99.5 ≈ 1.6e43, beyond float's range. The
        // checks below still require finite, positive results.
        prefs.zoom_accelerated_factor = 1.01;
        for (int count : kCounts) {
            SCOPED_TRACE(std::to_string(projection) + " at 1.01 zoomed " +
                         std::to_string(count));
            RecordingView view(0, projection);
            // A non-zero origin checks that the origin also stays finite under extreme zoom.
            view.origin[0] = -250;
            view.origin[1] = 40;
            zoomview(0, count);
            for (float value : {view.scale, view.camera->scale, view.origin[0], view.origin[1]})
                EXPECT_TRUE(std::isfinite(value)) << value;
            EXPECT_GT(view.scale, 0);
            EXPECT_GT(view.camera->scale, 0);
        }
    }
}

// Nothing reaches a clipboard on this platform: the status line must not
// claim a copy.
TEST_F(ViewCommands, ClipboardCopiesSayTheyAreNotSupported)
{
    // With no 3D view, the copy is refused with its own message.
    copy_3d_win_to_clipboard();
    EXPECT_EQ(ui.messages(), (std::vector<std::string>{"no 3d window is available"}));
    ui.clear();
    RecordingView persp(1, 6);
    // Stdout is captured only to keep it out of the test output; the status messages and redraws
    // are what is checked.
    testing::internal::CaptureStdout();
    copy_3d_win_to_clipboard();
    command_view_copy_to_clipboard(1);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(ui.messages(),
              (std::vector<std::string>(2, "copy to clipboard is not supported on this platform")));
    // Each of the two copy attempts still redraws the perspective view once.
    EXPECT_EQ(persp.of("redraw").size(), 2u);
}

// Paths containing "broken" fail; any other path gives a 2×2 three-channel image without reading a
// file.
VorlImage *load_test_image(char *path)
{
    if (strstr(path, "broken"))
        return nullptr;
    VorlImage *image = new_vorlimage(path);
    vorl_image_set_dim(image, 2, 2, 3);
    return image;
}

void register_test_loader()
{
    // The static flag registers the loader only on the first call in the process.
    static bool registered = false;
    if (!registered)
        vorl_register_texture_loader(".tstimg", "test images", load_test_image);
    registered = true;
}

TEST_F(ViewCommands, BackgroundImageSharedByViewsAndCleared)
{
    register_test_loader();
    RecordingView a(0, 0), b(1, 2);

    // An id of -1 targets every view. A failed load raises a message box and leaves both views
    // without an image.
    command_load_background_image("broken.tstimg", -1);
    EXPECT_EQ(ui.calls("tk_messageBox"),
              (std::vector<std::string>{"Failed to load 'broken.tstimg' as a background image"}));
    EXPECT_EQ(a.background_image, nullptr);
    EXPECT_EQ(b.background_image, nullptr);

    // A load for all views gives them one shared image pointer.
    command_load_background_image("pic.tstimg", -1);
    ASSERT_NE(a.background_image, nullptr);
    EXPECT_EQ(a.background_image, b.background_image);
    VorlImage *shared = a.background_image;

    // A load for view 1 replaces only its image; view 0 keeps the shared one.
    command_load_background_image("other.tstimg", 1);
    EXPECT_EQ(a.background_image, shared);
    ASSERT_NE(b.background_image, nullptr);
    EXPECT_NE(b.background_image, shared);
    // An unknown id takes nothing (and the image is not kept).
    command_load_background_image("lost.tstimg", 9);

    a.background_image_xoffset = 5;
    a.background_image_scale = 3;
    // Clearing view 0 also resets its offset to 0 and its scale to 1, and view 1 keeps its image.
    command_view_clear_background_image(0);
    EXPECT_EQ(a.background_image, nullptr);
    EXPECT_EQ(a.background_image_xoffset, 0);
    EXPECT_FLOAT_EQ(a.background_image_scale, 1.0f);
    EXPECT_NE(b.background_image, nullptr);
    VorlImage *kept = b.background_image;
    // An id of -1 clears every view.
    command_view_clear_background_image(-1);
    EXPECT_EQ(b.background_image, nullptr);
    // The two images are freed here, once no view refers to them.
    free_vorlimage(shared);
    free_vorlimage(kept);
}

TEST_F(ViewCommands, RemapTexturesIsOneUndoStep)
{
    RecordingView top(0, 2);
    VorlObject *box = fixture::cube("box", {0, 0, 0}, 2);
    object_add_child(world, box);
    selectmode = kSelectSurface;
    select_all();
    // Every corner's u is set to 7, outside 0..1, so that the remap can be seen to rewrite it.
    for (listitem *link = box->surfacelist; link; link = link->next)
        for (listitem *c = static_cast<Surface *>(link->data)->corners; c; c = c->next)
            static_cast<svertex_t *>(c->data)->u = 7;
    const int undos = undo_count;

    testing::internal::CaptureStdout();
    // An unknown id prints the refusal and adds no undo step.
    remap_textures(5);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "remap_textures - invalid viewid 5\n");
    EXPECT_EQ(undo_count, undos);

    testing::internal::CaptureStdout();
    // A valid view remaps the selected surfaces as exactly one undo step and prints a note.
    remap_textures(0);
    EXPECT_NE(testing::internal::GetCapturedStdout().find(
                  " selected_calc_texture_coors needs looking at"),
              std::string::npos);
    EXPECT_EQ(undo_count, undos + 1);
    const Surface *first = static_cast<Surface *>(box->surfacelist->data);
    const svertex_t *corner = static_cast<svertex_t *>(first->corners->data);
    EXPECT_GE(corner->u, 0.0f);
    EXPECT_LE(corner->u, 1.0f);
    // run_idle runs the pending work, after which the top view has a redraw recorded.
    run_idle();
    EXPECT_FALSE(top.of("redraw").empty());
}

} // namespace
