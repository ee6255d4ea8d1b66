// view_gl_test.cpp: views made and driven through the vorl command on real Togl widgets.
#include "view/view.h"
#include "model/texture.h"
#include "shell/tcl_bridge.h"

#include "gl_fixture.h"

#include <gtest/gtest.h>
#include <tcl.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace
{

VorlImage *load_test_image(char *path)
{
    VorlImage *image = new_vorlimage(path);
    vorl_image_set_dim(image, 2, 2, 3);
    image->data = static_cast<unsigned char *>(calloc(2 * 2 * 3, 1));
    return image;
}

void register_test_loader()
{
    static bool registered = false;
    if (!registered)
        vorl_register_texture_loader(".glimg", "test images", load_test_image);
    registered = true;
}

// The texture name is known in the view's own context.
bool texture_known_in(VorlViewWin *view, const VorlImage *image)
{
    view->set_current();
    return image->index != 0 &&
           (old_opengl ? glIsList((GLuint)image->index) : glIsTexture((GLuint)image->index));
}

class ViewGl : public GlTest
{
};

TEST_F(ViewGl, ScriptsMakeFindAndDestroyViews)
{
    eval("togl .scripted -rgba true -double true -depth true -width 120 -height 100; "
         "pack .scripted; update");
    eval("vorl view_openglify .scripted 5 6");
    update();
    EXPECT_EQ(eval("vorl views_get_num"), "1");
    EXPECT_EQ(eval("vorl view_window_name_to_viewid .scripted"), "5");
    EXPECT_EQ(eval("vorl view_get_projection 5"), "6");
    EXPECT_EQ(eval("vorl views_get_new_id"), "0");
    VorlViewWin *view = vorl_winid_to_view(5);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->window_width, 120);
    EXPECT_EQ(view->is_mapped(), 1);

    eval("event generate .scripted <Enter>");
    EXPECT_EQ(vorl_views_get_current(), view);
    eval("event generate .scripted <Leave>");
    EXPECT_EQ(vorl_views_get_current(), nullptr);

    eval("vorl view_destroy 5");
    EXPECT_EQ(eval("vorl views_get_num"), "0");
    EXPECT_EQ(eval("vorl view_window_name_to_viewid .scripted"), "-1");
    // The widget is the scripts' and can be made a view again.
    eval("vorl view_openglify .scripted 6 0");
    EXPECT_NE(vorl_winid_to_view(6), nullptr);
    eval("vorl view_destroy 6; destroy .scripted");
}

// A window that cannot be a view fails view_openglify in Tcl with the line
// it prints, so that a script does not go on as if it had a view; a window
// that can answers "" as before.
TEST_F(ViewGl, OpenglifyOfWhatCannotBeAViewFailsInTcl)
{
    eval("togl .bound -rgba true -double true -depth true -width 80 -height 60; "
         "frame .plain; pack .bound .plain; update");
    ASSERT_EQ(Tcl_Eval(interp, "vorl view_openglify .bound 5 0"), TCL_OK);
    EXPECT_STREQ(Tcl_GetStringResult(interp), "");
    struct Case {
        const char *script;
        const char *error;
    };
    const Case cases[] = {
        {"vorl view_openglify .nowhere 6 0",
         "failed to get Tk windows ID for window named .nowhere"},
        {"vorl view_openglify .plain 6 0",
         "can't get togl id for window .plain - it looks like the OpenGL window may have failed "
         "to open/initialize"},
        {"vorl view_openglify .bound 6 7", "view_openglify - invalid projection 7"},
        {"vorl view_openglify .bound 6 0", "view_openglify - window .bound is already a view"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.script);
        EXPECT_EQ(Tcl_Eval(interp, c.script), TCL_ERROR);
        EXPECT_STREQ(Tcl_GetStringResult(interp), c.error);
        EXPECT_EQ(vorl_winid_to_view(6), nullptr);
        // The next sub-command succeeds as ever.
        EXPECT_EQ(eval("vorl views_get_num"), "1");
    }
    eval("vorl view_destroy 5; destroy .bound .plain");
}

// Every context has its own textures: a new view builds the registered
// ones, a background image is built in each view it is set on.
TEST_F(ViewGl, TexturesAreBuiltInEachNewContext)
{
    register_test_loader();
    // What the scripts offer when a texture is registered.
    eval("if {![winfo exists .mbar]} {menu .mbar; menu .mbar.object; menu .mbar.object.menu;"
         " menu .mbar.object.menu.texture}; proc watch_texture {args} {}");
    const int id = add_new_texture_opt("registered.glimg", "registered.glimg");
    ASSERT_GE(id, 0);
    VorlImage *registered = texture_id_to_image(id);
    VorlViewWin *a = make_view(0, 0);
    VorlViewWin *b = make_view(1, 6);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_TRUE(texture_known_in(a, registered));
    EXPECT_TRUE(texture_known_in(b, registered));

    eval("vorl load_background_image back.glimg -1");
    ASSERT_NE(a->background_image, nullptr);
    EXPECT_EQ(a->background_image, b->background_image);
    EXPECT_TRUE(texture_known_in(a, a->background_image));
    EXPECT_TRUE(texture_known_in(b, b->background_image));
    VorlImage *background = a->background_image;
    eval("vorl view_clear_background_image -1");
    EXPECT_EQ(b->background_image, nullptr);
    free_vorlimage(background);
}

} // namespace
