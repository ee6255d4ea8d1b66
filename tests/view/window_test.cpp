// window_test.cpp: the "window" and "view" classes and unbound windows, without X.
#include "view/view.h"
#include "model/entity.h"
#include "model/object_class.h"
#include "model/texture.h"
#include "model/world.h"

#include "support/fixtures.h"
#include "support/ui_sink.h"
#include "view/view_recorder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

class Window : public ::testing::Test
{
  protected:
    void SetUp() override { fixture::reset_scene(); }
};

std::vector<std::string> resource_names(VorlClass *klass)
{
    std::vector<std::string> names;
    for (listitem *link = klass->get_resources(); link; link = link->next)
        names.push_back(static_cast<VorlResource *>(link->data)->name);
    return names;
}

// Scripts list and read the resources by name: order, superclass and the
// read-only size fields are what they see.
TEST_F(Window, ClassesListTheirResourcesInOrder)
{
    VorlClass *window_class = vorl_find_class("window");
    VorlClass *view_class = vorl_find_class("view");
    ASSERT_NE(window_class, nullptr);
    ASSERT_NE(view_class, nullptr);
    EXPECT_EQ(view_class->get_superclass(), window_class);
    EXPECT_EQ(resource_names(window_class),
              (std::vector<std::string>{"window_width", "window_height"}));
    EXPECT_EQ(resource_names(view_class),
              (std::vector<std::string>{"projection", "camera", "showeditable",
                                        "background_image_xoffset", "background_image_yoffset",
                                        "background_image_scale", "background_image", "antialias",
                                        "moverate", "turnrate", "uprate", "siderate", "tiltrate",
                                        "showeditable", "viewingonly"}));
    EXPECT_EQ(window_class->get_resource("window_width")->flags, 1);
    EXPECT_EQ(view_class->get_resource("camera")->flags, 1);
    // Both classes are abstract: windows come only from their constructors.
    testing::internal::CaptureStdout();
    EXPECT_EQ(vorl_new_entity("view"), nullptr);
    testing::internal::GetCapturedStdout();
}

TEST_F(Window, ViewResourcesReadAndWriteTheFields)
{
    RecordingView view(0, 2, 120, 80);
    int value = 0;
    EXPECT_TRUE(vorl_entity_get_int_value(&view, "window_width", &value));
    EXPECT_EQ(value, 120);
    EXPECT_TRUE(vorl_entity_get_int_value(&view, "projection", &value));
    EXPECT_EQ(value, 2);
    VorlEntity *camera = nullptr;
    EXPECT_TRUE(vorl_entity_get_entity_value(&view, "camera", &camera));
    EXPECT_EQ(camera, view.camera);
    EXPECT_TRUE(view.set_value_from_string("moverate", "2.5"));
    EXPECT_FLOAT_EQ(view.moverate, 2.5f);
    EXPECT_TRUE(view.set_value_from_string("showeditable", "0"));
    EXPECT_EQ(view.showeditable, 0);
}

// A projection outside 0-6 would index past the projection tables, and a
// background image that is no image would be drawn from.
TEST_F(Window, ViewRefusesBadProjectionAndBackgroundImage)
{
    RecordingView view(0, 1);
    VorlImage image("pic");
    VorlObject *object = fixture::cube("box", {0, 0, 0}, 1);
    object_add_child(world, object);
    const std::string object_handle = std::to_string(handle_of(object));
    const std::string image_handle = std::to_string(handle_of(static_cast<VorlEntity *>(&image)));

    struct Case {
        const char *name;
        const char *resource;
        std::string text;
        bool accepted;
    };
    const Case cases[] = {
        {"projection 7", "projection", "7", false},
        {"projection -1", "projection", "-1", false},
        {"projection 6", "projection", "6", true},
        {"object as image", "background_image", object_handle, false},
        {"live image", "background_image", image_handle, true},
        {"no image", "background_image", "0", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const int projection = view.projection;
        VorlImage *background = view.background_image;
        testing::internal::CaptureStdout();
        view.set_value_from_string(c.resource, c.text.c_str());
        const std::string out = testing::internal::GetCapturedStdout();
        if (c.accepted) {
            EXPECT_EQ(out, "");
        } else {
            EXPECT_NE(out, "");
            EXPECT_EQ(view.projection, projection);
            EXPECT_EQ(view.background_image, background);
        }
    }
    EXPECT_EQ(view.projection, 6);
    EXPECT_EQ(view.background_image, nullptr);
}

// An unbound window makes no Togl or Tk call: it answers the size it was
// made with, is never mapped and never becomes current.
TEST_F(Window, UnboundViewAnswersItsSizeAndIsNotMapped)
{
    struct Plain : VorlViewWin {
        Plain() : VorlViewWin(0, 0, 64, 48) {}
    } view;
    int width = 0, height = 0;
    view.get_size(&width, &height);
    EXPECT_EQ(width, 64);
    EXPECT_EQ(height, 48);
    EXPECT_EQ(view.is_mapped(), 0);
    view.set_current();
    EXPECT_EQ(VorlWin::get_current(), nullptr);
    // Not mapped: the frame is skipped, and swapping is a no-op.
    view.redraw();
}

// Without Tk (the headless shell) no path can be bound; the program goes on.
TEST_F(Window, NoViewWithoutTk)
{
    UiSink ui;
    testing::internal::CaptureStdout();
    EXPECT_EQ(make_tcl_window(".v", 0, 0), nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "failed to get Tk windows ID for window named .v\n");
    EXPECT_EQ(vorl_get_num_views(), 0);
}

TEST_F(Window, ConstructingAWindowClearsCurrent)
{
    RecordingView first(0, 0);
    first.set_current();
    EXPECT_EQ(VorlWin::get_current(), &first);
    {
        RecordingView second(1, 0);
        EXPECT_EQ(VorlWin::get_current(), nullptr);
        second.set_current();
    }
    // The destroyed window is not left current.
    EXPECT_EQ(VorlWin::get_current(), nullptr);
}

TEST_F(Window, BaseOperationsPrintTheirLines)
{
    RecordingView view(0, 0);
    testing::internal::CaptureStdout();
    view.VorlWin::redraw_noswap();
    view.copy_to_clipboard();
    view.copy_section_to_clipboard(0, 0, 1, 1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "virtual function VorlWin::redraw_noswap() must be overridden\n"
              "copy_to_clipboard: not on this platform\n"
              "copy_to_clipboard: not on this platform\n");
}

} // namespace
