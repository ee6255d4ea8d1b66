// view_list_test.cpp: the view list, its lookups, the redraw family and the walk timer, without X.
#include "view/view.h"
#include "model/alloc.h"
#include "model/camera.h"
#include "model/entity.h"
#include "model/notify.h"
#include "model/prefs_values.h"
#include "shell/tcl_bridge.h"

#include "support/fixtures.h"
#include "support/ui_sink.h"
#include "view/view_recorder.h"

#include <gtest/gtest.h>
#include <tcl.h>

#include <memory>
#include <string>

namespace
{

// Counts swaps as well as frames.
class SwapCountingView : public RecordingView
{
  public:
    using RecordingView::RecordingView;
    // Incremented by the override below instead of swapping; each redraw case zeroes it before
    // acting.
    int swaps = 0;
    void swap_buffers() override { swaps++; }
    // RecordingView logs each redraw_noswap call as "redraw", so this counts drawn frames: a shown
    // frame gives one frame and one swap.
    int frames() const { return (int)of("redraw").size(); }
};

class ViewList : public ::testing::Test
{
  protected:
    // Redraws and 3D spin start switched on; cases below turn them off to check that requests are
    // refused.
    void SetUp() override
    {
        fixture::reset_scene();
        saved_prefs = prefs;
        prefs.allow_redraws = 1;
        prefs.allow_3d_spin = 1;
    }
    // Copying the saved struct back undoes the allow_redraws and allow_3d_spin changes the tests
    // make, so none reaches the next test.
    void TearDown() override { prefs = saved_prefs; }
    VorlPrefs saved_prefs;
};

TEST_F(ViewList, NewIdIsTheSmallestUnused)
{
    EXPECT_EQ(vorl_views_get_new_id(), 0);
    RecordingView a(0, 0), b(1, 2), c(3, 6);
    // Ids 0, 1 and 3 are taken: the gap at 2 is reused rather than one past the largest.
    EXPECT_EQ(vorl_views_get_new_id(), 2);
    EXPECT_EQ(vorl_get_num_views(), 3);
}

TEST_F(ViewList, LookupsTakeTheFirstViewInCreationOrder)
{
    // Window id 4 and projection 6 each appear twice; every lookup below must return the view
    // constructed first.
    RecordingView front(4, 0), persp_a(5, 6), twin(4, 2), persp_b(6, 6);
    front.name = string_copy(".front");
    twin.name = string_copy(".twin");
    EXPECT_EQ(vorl_winid_to_view(4), &front);
    EXPECT_EQ(vorl_winid_to_view(9), nullptr);
    // The first projection 6 view is the 3D view and also supplies the default camera.
    EXPECT_EQ(vorl_views_get_3d(), &persp_a);
    EXPECT_EQ(vorl_views_get_default_camera(), persp_a.camera);
    EXPECT_EQ(vorl_views_tkname_to_viewid(".twin"), 4);
    EXPECT_EQ(vorl_views_tkname_to_viewid(".none"), -1);
    EXPECT_EQ(vorl_view_get_projection(&twin), 2);
    // The list head is the first view made, so list order is creation order.
    EXPECT_EQ(view_list->data, &front);
}

// Requests mark the views and Tk's idle time draws each marked view once;
// redraw_all_priority draws its own view at once.
TEST_F(ViewList, RedrawsFollowProjectionAndAllowRedraws)
{
    // The sink provides an interpreter, which defers requested redraws to run_idle.
    UiSink ui;
    SwapCountingView orth(0, 0), persp(1, 6);
    struct Case {
        const char *name;
        int allow;
        void (*action)(VorlViewWin *);
        int orth_now, persp_now;     // frames before idle time
        int orth_frames, persp_frames; // after it
    };
    // For example, "priority" draws persp at once and orth only at idle, yet idle adds no second
    // persp frame; "one view off" shows vorl_view_redraw ignores allow_redraws.
    const Case cases[] = {
        {"all", 1, [](VorlViewWin *) { redraw_all(); }, 0, 0, 1, 1},
        {"3d", 1, [](VorlViewWin *) { redraw_3d(); }, 0, 0, 0, 1},
        {"orth", 1, [](VorlViewWin *) { redraw_orth(); }, 0, 0, 1, 0},
        {"requested", 1, [](VorlViewWin *) { request_redraw_all(); }, 0, 0, 1, 1},
        {"priority", 1, [](VorlViewWin *v) { redraw_all_priority(v); }, 0, 1, 1, 1},
        {"all now", 1, [](VorlViewWin *) { redraw_all_now(); }, 1, 1, 1, 1},
        {"several", 1,
         [](VorlViewWin *) {
             // Five overlapping requests still merge into a single frame for each view at idle
             // time.
             redraw_all();
             redraw_3d();
             redraw_orth();
             request_redraw_all();
             redraw_all();
         },
         0, 0, 1, 1},
        {"shown before idle", 1,
         [](VorlViewWin *v) {
             redraw_all();
             // Drawing persp directly before idle satisfies its pending request, so idle time does
             // not draw it again.
             v->redraw();
         },
         0, 1, 1, 1},
        {"all off", 0, [](VorlViewWin *) { redraw_all(); }, 0, 0, 0, 0},
        {"3d off", 0, [](VorlViewWin *) { redraw_3d(); }, 0, 0, 0, 0},
        {"orth off", 0, [](VorlViewWin *) { redraw_orth(); }, 0, 0, 0, 0},
        {"requested off", 0, [](VorlViewWin *) { request_redraw_all(); }, 0, 0, 0, 0},
        {"priority off", 0, [](VorlViewWin *v) { redraw_all_priority(v); }, 0, 0, 0, 0},
        {"all now off", 0, [](VorlViewWin *) { redraw_all_now(); }, 0, 0, 0, 0},
        {"one view off", 0, [](VorlViewWin *v) { vorl_view_redraw(v); }, 0, 1, 0, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Logs and swap counts are cleared so each case counts only its own frames.
        orth.calls.clear();
        persp.calls.clear();
        orth.swaps = persp.swaps = 0;
        prefs.allow_redraws = c.allow;
        c.action(&persp);
        EXPECT_EQ(orth.frames(), c.orth_now);
        EXPECT_EQ(persp.frames(), c.persp_now);
        run_idle();
        EXPECT_EQ(orth.frames(), c.orth_frames);
        EXPECT_EQ(persp.frames(), c.persp_frames);
        // Each frame drawn through redraw swaps exactly once, so swaps match the final frame
        // counts.
        EXPECT_EQ(orth.swaps, c.orth_frames);
        EXPECT_EQ(persp.swaps, c.persp_frames);
    }
}

// No interpreter, no idle time: a request draws at once.
TEST_F(ViewList, RedrawsWithoutAnInterpreterDrawAtOnce)
{
    // No UiSink here, so no interpreter exists and there is no idle time to defer to.
    ASSERT_EQ(interp, nullptr);
    SwapCountingView orth(0, 0), persp(1, 6);
    redraw_all();
    redraw_3d();
    EXPECT_EQ(orth.frames(), 1);
    // Without deferral nothing merges: redraw_all and redraw_3d each drew persp, giving 2, while
    // orth gets only redraw_all's frame.
    EXPECT_EQ(persp.frames(), 2);
}

// Picking draws into the back buffer and reads it: a swap would show it.
TEST_F(ViewList, RedrawDoesNotSwapWhilePicking)
{
    SwapCountingView view(0, 0);
    view.redraw();
    EXPECT_EQ(view.swaps, 1);
    // In GL_SELECT mode the frame is still drawn but not swapped, so the pick result in the back
    // buffer stays unseen.
    render_mode = GL_SELECT;
    view.redraw();
    render_mode = GL_RENDER;
    EXPECT_EQ(view.frames(), 2);
    EXPECT_EQ(view.swaps, 1);
}

TEST_F(ViewList, DestroyRemovesViewCameraAndCurrentView)
{
    RecordingView keep(0, 0);
    // Allocated with new and not deleted by the test: vorl_view_destroy is left to dispose of it.
    auto *gone = new RecordingView(1, 6);
    VorlCamera *camera = gone->camera;
    ASSERT_TRUE(vorl_entity_exists(camera));
    // Entering the window and making it current makes it the current view, which destroy must then
    // clear.
    gone->event_enter_window();
    gone->set_current();
    EXPECT_EQ(vorl_views_get_current(), gone);

    vorl_view_destroy(1);
    EXPECT_EQ(vorl_get_num_views(), 1);
    EXPECT_EQ(vorl_winid_to_view(1), nullptr);
    // Destroying a view also removes its camera entity from the model.
    EXPECT_FALSE(vorl_entity_exists(camera));
    EXPECT_EQ(vorl_views_get_current(), nullptr);
    EXPECT_EQ(VorlWin::get_current(), nullptr);

    testing::internal::CaptureStdout();
    // A second destroy of the same id finds nothing, prints the message and leaves the remaining
    // view alone.
    vorl_view_destroy(1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "vorl_view_destroy - invalid viewid 1\n");
    EXPECT_EQ(vorl_get_num_views(), 1);
}

// Runs the Tcl event loop until the walk timer has fired ticks times or
// stopped.
// A tick that moved the camera arms the next once the views have drawn:
// the idle calls run after each.
void run_ticks(VorlViewWin &view, int ticks)
{
    for (int i = 0; i < ticks && view.timer_is_on(); i++) {
        Tcl_DoOneEvent(TCL_TIMER_EVENTS);
        // Draining idle events runs the redraws a moving tick asked for, which is when the next
        // tick is armed.
        while (Tcl_DoOneEvent(TCL_IDLE_EVENTS | TCL_DONT_WAIT))
            ;
    }
}

TEST_F(ViewList, WalkTimerMovesAndRearmsUntilSpinIsOff)
{
    UiSink ui; // Tcl's notifier for the timer
    RecordingView view(0, 6);
    VorlCamera *camera = view.camera;

    // Nothing moves: it keeps ticking without asking for repaints.
    view.timer_on();
    run_ticks(view, 3);
    EXPECT_TRUE(view.timer_is_on());
    const point3_t start = camera->location;

    view.moverate = 10; // one unit forward per tick
    // Two ticks with spin (1, 2, 0) lower rotation x by 2 and y by 4: each tick subtracts the spin
    // once.
    camera->spin = {1, 2, 0};
    const point3_t rotation = camera->rotation;
    run_ticks(view, 2);
    EXPECT_TRUE(view.timer_is_on());
    EXPECT_FLOAT_EQ(camera->rotation.x, rotation.x - 2);
    EXPECT_FLOAT_EQ(camera->rotation.y, rotation.y - 4);
    EXPECT_NE(camera->location.z, start.z);

    // With 3D spin off the next tick stops the timer, and timer_on then refuses to start it.
    prefs.allow_3d_spin = 0;
    run_ticks(view, 1);
    EXPECT_FALSE(view.timer_is_on());
    view.timer_on();
    EXPECT_FALSE(view.timer_is_on());
}

TEST_F(ViewList, ProjectionChangeAndDestroyStopTheWalkTimer)
{
    UiSink ui;
    auto view = std::make_unique<RecordingView>(0, 6);
    view->timer_on();
    // Changing the projection to 2 stops the walk timer; 9 is not accepted and the projection
    // stays 2.
    view->set_projection(2);
    EXPECT_FALSE(view->timer_is_on());
    EXPECT_EQ(view->projection, 2);
    view->set_projection(9);
    EXPECT_EQ(view->projection, 2);
    view->timer_on();
    // The timer is still armed when the view is destroyed; the event pass that follows checks the
    // destructor cancelled it.
    view.reset();
    // A tick of the destroyed view would reach freed memory (ASan).
    Tcl_DoOneEvent(TCL_TIMER_EVENTS | TCL_DONT_WAIT);
}

TEST_F(ViewList, CameraWalkAndFieldOfView)
{
    UiSink ui;
    RecordingView view(0, 6);
    view.set_camera_fov(35);
    EXPECT_EQ(view.get_camera_fov(), 35);
    // Turning walk on makes the camera a walk vehicle and requests one redraw, drawn at run_idle.
    view.set_camera_walk(1);
    EXPECT_TRUE(view.camera->is_walk_vehicle());
    run_idle();
    EXPECT_EQ(view.of("redraw").size(), 1u);
    view.set_camera_walk(1); // no change: no redraw
    run_idle();
    EXPECT_EQ(view.of("redraw").size(), 1u);
    view.set_camera_walk(0);
    EXPECT_FALSE(view.camera->is_walk_vehicle());
}

} // namespace
