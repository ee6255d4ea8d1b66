// lights_gl_test.cpp: GL lights set up from the scene's lights, and light markers.
#include "view_gl/gl_fixture.h"
#include "model/alloc.h"
#include "model/object_class.h"
#include "model/prefs_values.h"
#include "model/world.h"

#include "support/fixtures.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace
{

// Each test gets a 100 x 100 view with identity projection and modelview, so GL coordinates -1 to
// 1 span the whole viewport.
class LightsGl : public GlTest
{
  protected:
    void SetUp() override
    {
        GlTest::SetUp();
        view = make_view(0, 0, 100, 100);
        ASSERT_NE(view, nullptr);
        view->set_current();
        // With these matrices, x from -1 to 0 covers pixels 0 to 49. So (25, 50) lies in the left
        // quad of draw_two_normals and (75, 50) in the right one.
        glViewport(0, 0, 100, 100);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
    }

    VorlLightObject *add_light(const char *name, point3_t diffuse)
    {
        // The light is made at the origin and added to the world. Its diffuse colour is set after
        // it is added.
        auto *light =
            static_cast<VorlLightObject *>(fixture::add_to_world(fixture::light(name, {0, 0, 0})));
        light->diffuse = diffuse;
        return light;
    }

    static point3_t diffuse_of(int n)
    {
        GLfloat c[4];
        // Scene lights are numbered from GL_LIGHT0, so n selects GL_LIGHT0 + n.
        glGetLightfv(GL_LIGHT0 + n, GL_DIFFUSE, c);
        return {c[0], c[1], c[2]};
    }

    // Two quads facing the viewer, lit white: the left one with normal
    // left_normal, the right one with right_normal. Answers their red values.
    void draw_two_normals(const float *left_normal, const float *right_normal, int *left,
                          int *right)
    {
        // One-sided lighting keeps a normal pointing away from the light from being lit from
        // behind.
        glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, 0);
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_CULL_FACE);
        glDrawBuffer(GL_BACK);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        // The lit material is set before the quads. Lighting is switched off after them so it does
        // not carry into later drawing.
        set_col_lit(0);
        glBegin(GL_QUADS);
        glNormal3fv(left_normal);
        glVertex2f(-1, -1);
        glVertex2f(0, -1);
        glVertex2f(0, 1);
        glVertex2f(-1, 1);
        glNormal3fv(right_normal);
        glVertex2f(0, -1);
        glVertex2f(1, -1);
        glVertex2f(1, 1);
        glVertex2f(0, 1);
        glEnd();
        set_lighting(0);
        // The quads are in the back buffer, never swapped, which is the buffer read_back takes.
        Frame frame = read_back(view);
        *left = frame.at(25, 50).r;
        *right = frame.at(75, 50).r;
    }

    VorlViewWin *view = nullptr;
};

TEST_F(LightsGl, SevenSceneLightsAtMostInRegistryOrder)
{
    // lamp0 to lamp7 get red 0.0 to 0.7. By the expectations, GL_LIGHT1 to GL_LIGHT7 take lamp0 to
    // lamp6, so red is (n - 1) / 10, and lamp7 gets no GL light.
    for (int i = 0; i < 8; i++)
        add_light(("lamp" + std::to_string(i)).c_str(), {i / 10.0f, 0.5f, 0.5f});
    // scan_lights runs first. Clearing before rendering leaves only lights enabled by this
    // render_lights call.
    scan_lights();
    render_clear_lights();
    render_lights();
    for (int n = 1; n <= 7; n++) {
        SCOPED_TRACE(n);
        EXPECT_TRUE(glIsEnabled(GL_LIGHT0 + n));
        EXPECT_FLOAT_EQ(diffuse_of(n).x, (n - 1) / 10.0f);
    }
    // render_clear_lights must switch off all eight GL lights, GL_LIGHT0 included.
    render_clear_lights();
    for (int n = 0; n <= 7; n++)
        EXPECT_FALSE(glIsEnabled(GL_LIGHT0 + n)) << n;
}

TEST_F(LightsGl, HiddenAndLockedLightsDoNotShine)
{
    fixture::hide(add_light("hidden", {0.1f, 0, 0}));
    fixture::lock(add_light("locked", {0.2f, 0, 0}));
    add_light("shining", {0.3f, 0, 0});
    scan_lights();
    render_clear_lights();
    // render_lights takes only the shining lamp: GL_LIGHT1 gets red 0.3, and GL_LIGHT2 stays off.
    render_lights();
    EXPECT_TRUE(glIsEnabled(GL_LIGHT1));
    EXPECT_FLOAT_EQ(diffuse_of(1).x, 0.3f);
    EXPECT_FALSE(glIsEnabled(GL_LIGHT2));

    // The perspective-only loop takes the locked one, and the hidden one on request.
    render_clear_lights();
    render_lights_3d();
    EXPECT_TRUE(glIsEnabled(GL_LIGHT2));
    EXPECT_FALSE(glIsEnabled(GL_LIGHT3));
    // With show_hidden_3d set, render_lights_3d also takes the hidden lamp, which fills GL_LIGHT3.
    prefs.show_hidden_3d = 1;
    render_clear_lights();
    render_lights_3d();
    EXPECT_TRUE(glIsEnabled(GL_LIGHT3));
}

TEST_F(LightsGl, PositionFollowsTheLightType)
{
    static const struct {
        const char *name;
        int type;
        float position[4];
    } kCases[] = {
        {"directional: direction and exponent", 1, {0, 0, -1, 0.5f}},
        {"point: at the object", 2, {1, 2, 3, 1}},
        {"spot: at the object", 3, {1, 2, 3, 1}},
    };
    for (const auto &c : kCases) {
        SCOPED_TRACE(c.name);
        // The scene is reset for each case, so the one lamp lands in GL_LIGHT1.
        fixture::reset_scene();
        VorlLightObject *light = add_light("lamp", {1, 1, 1});
        // For type 1, the expected position is the direction with the exponent as w: (0, 0, -1,
        // 0.5). For types 2 and 3, it is loc with w 1.
        light->loc = {1, 2, 3};
        light->light_type = c.type;
        light->direction = {0, 0, -1};
        light->exponent = 0.5f;
        light->cutoff = 30;
        render_clear_lights();
        render_scene_light(light);
        GLfloat position[4];
        glGetLightfv(GL_LIGHT1, GL_POSITION, position);
        for (int i = 0; i < 4; i++)
            EXPECT_FLOAT_EQ(position[i], c.position[i]) << i;
        // Only the spot case also checks cutoff 30, exponent 0.5 and direction z = -1.
        if (c.type == 3) {
            GLfloat cutoff = 0, exponent = 0, direction[3];
            glGetLightfv(GL_LIGHT1, GL_SPOT_CUTOFF, &cutoff);
            glGetLightfv(GL_LIGHT1, GL_SPOT_EXPONENT, &exponent);
            glGetLightfv(GL_LIGHT1, GL_SPOT_DIRECTION, direction);
            EXPECT_FLOAT_EQ(cutoff, 30);
            EXPECT_FLOAT_EQ(exponent, 0.5f);
            EXPECT_FLOAT_EQ(direction[2], -1);
        }
    }
}

TEST_F(LightsGl, UnknownTypeWarnsAndStillEnables)
{
    VorlLightObject *light = add_light("odd", {1, 1, 1});
    light->light_type = 9;
    render_clear_lights();
    testing::internal::CaptureStdout();
    render_scene_light(light);
    char line[128];
    // The expected line prints the light's address in hex. Whole-string equality means nothing
    // else may be printed.
    snprintf(line, sizeof line, "WARNING - unknown light type 9 for light 0 object %lx\n",
             address_of(light));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), line);
    EXPECT_TRUE(glIsEnabled(GL_LIGHT1));
}

TEST_F(LightsGl, HeadlightSitsAboveTheEyeOrAtTheWalkCamera)
{
    // A stale position of (9, 9, 9) shows up if render_headlight fails to rewrite GL_LIGHT0.
    const GLfloat stale[4] = {9, 9, 9, 1};
    glLightfv(GL_LIGHT0, GL_POSITION, stale);
    render_headlight(view);
    GLfloat position[4];
    glGetLightfv(GL_LIGHT0, GL_POSITION, position);
    EXPECT_TRUE(glIsEnabled(GL_LIGHT0));
    // By default, the headlight sits at the initial 3D eye, two units higher in y.
    EXPECT_FLOAT_EQ(position[0], (float)prefs.init3d_x);
    EXPECT_FLOAT_EQ(position[1], (float)prefs.init3d_y + 2);
    EXPECT_FLOAT_EQ(position[2], (float)prefs.init3d_z);

    ASSERT_NE(view->camera, nullptr);
    // With walk_vehicle set, x and z come from the camera location. walk_vehicle is reset
    // afterwards.
    view->camera->walk_vehicle = 1;
    view->camera->location = {4, 5, 6};
    render_headlight(view);
    glGetLightfv(GL_LIGHT0, GL_POSITION, position);
    EXPECT_FLOAT_EQ(position[0], 4);
    EXPECT_FLOAT_EQ(position[2], 6);
    view->camera->walk_vehicle = 0;

    // With the headlight preference off, render_headlight switches GL_LIGHT0 off.
    prefs.headlight = 0;
    render_headlight(view);
    EXPECT_FALSE(glIsEnabled(GL_LIGHT0));
}

// Direction (0, 0, -1) with w 0: light from far out on -z.
TEST_F(LightsGl, DirectionalLightLightsSurfacesFacingIt)
{
    VorlLightObject *light = add_light("sun", {1, 1, 1});
    light->light_type = 1;
    light->direction = {0, 0, -1};
    // The headlight is off, so only the sun lights the quads. Over 200 and under 80 out of 255
    // separate lit from unlit.
    prefs.headlight = 0;
    render_clear_lights();
    set_lighting(1);
    render_scene_light(light);
    const float minus_z[3] = {0, 0, -1}, plus_z[3] = {0, 0, 1};
    int facing = 0, away = 0;
    draw_two_normals(minus_z, plus_z, &facing, &away);
    EXPECT_GT(facing, 200);
    EXPECT_LT(away, 80);
}

TEST_F(LightsGl, TopViewIsLitFromAbove)
{
    view->projection = 2;
    // The view is given projection 2 before the orthographic lights are set. The quad with normal
    // +y must come out lit and the one with -y dark.
    render_orth_lights(view);
    EXPECT_TRUE(glIsEnabled(GL_LIGHTING));
    EXPECT_TRUE(glIsEnabled(GL_LIGHT0));
    const float up[3] = {0, 1, 0}, down[3] = {0, -1, 0};
    int lit = 0, unlit = 0;
    draw_two_normals(up, down, &lit, &unlit);
    EXPECT_GT(lit, 200);
    EXPECT_LT(unlit, 80);
}

// A marker at the origin of a front view: lines reach 13 pixels out from
// its centre (50, 50), nothing reaches 20.
TEST_F(LightsGl, MarkerIsDrawnAroundTheLightInItsColour)
{
    // The cases expect col_vert when unselected and col_selvert when selected. With no_colour set,
    // the magenta from glColor3ub stays.
    prefs.col_vert = 0x0080FF;
    prefs.col_selvert = 0x00FF00;
    VorlLightObject *light = add_light("lamp", {1, 1, 1});
    static const struct {
        const char *name;
        int selected, no_colour;
        Rgb colour;
    } kCases[] = {
        {"unselected", 0, 0, {0x00, 0x80, 0xFF}},
        {"selected", 1, 0, {0x00, 0xFF, 0x00}},
        {"pick pass keeps the caller's colour", 0, 1, {0xFF, 0x00, 0xFF}},
    };
    for (const auto &c : kCases) {
        SCOPED_TRACE(c.name);
        // Projection and position are set and read back for each case before the marker is drawn
        // over a cleared black buffer.
        view->opengl_set_projection_and_position();
        view->read_opengl_state();
        glDisable(GL_DEPTH_TEST);
        glDrawBuffer(GL_BACK);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        glColor3ub(0xFF, 0x00, 0xFF);
        draw_light_marker(view, light, c.selected, c.no_colour);
        // draw_light_marker must leave lighting off.
        EXPECT_FALSE(glIsEnabled(GL_LIGHTING));
        Frame frame = read_back(view);
        // near_row accepts the pixel or the one above or below it, so a one-pixel line that lands
        // a row off still counts. near_column does the same sideways.
        auto near_row = [&](int x, int y) {
            for (int dy = -1; dy <= 1; dy++)
                if (near_colour(frame.at(x, y + dy), c.colour))
                    return true;
            return false;
        };
        auto near_column = [&](int x, int y) {
            for (int dx = -1; dx <= 1; dx++)
                if (near_colour(frame.at(x + dx, y), c.colour))
                    return true;
            return false;
        };
        // x = 60, x = 40 and y = 40 are 10 pixels from the centre (50, 50), inside the 13 the
        // lines reach. x = 70 and y = 30 are 20 away, where nothing may be drawn.
        EXPECT_TRUE(near_row(60, 50));
        EXPECT_TRUE(near_row(40, 50));
        EXPECT_TRUE(near_column(50, 40));
        EXPECT_FALSE(near_row(70, 50));
        EXPECT_FALSE(near_column(50, 30));
    }
}

} // namespace
