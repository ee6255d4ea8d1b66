// Tests of the texture-coordinate editor's state: transforms, the selection
// box, rotation, the refresh from the program's selection, the reports and
// what happens when the edited object goes away.
#include "uv_sheet.h"
#include "model/bounds.h"
#include "model/object.h"
#include "model/object_class.h"
#include "model/prefs_values.h"
#include "model/selection_marks.h"
#include "model/texture.h"
#include "model/vertex.h"
#include "shell/selection.h"

#include "support/commands.h"

#include <cmath>
#include <string>

namespace
{

// A pair of floats, read as (u, v) or as window (x, y) depending on the table.
struct Point {
    float a, b;
};

// At 256 x 256 with centre (200, 150): u 0 is 200 - 128 = 72 and u 1 is 72 + 255 = 327, because
// the span is W - 1 pixels. v 1 is at the top, y = 22, and v 0 at 277; u and v 0.5 sit at 72 +
// 127.5 = 199.5.
TEST(UvTransforms, TextureSpaceAndWindowPixels)
{
    UVEditModel e;
    e.texture_width = e.texture_height = 256;
    e.centre_x = 200;
    e.centre_y = 150;
    // u, v -> window: u 0..1 spans W - 1 pixels, v = 1 at the top.
    const struct {
        Point uv, window;
    } kDrawn[] = {{{0, 1}, {72, 22}}, {{1, 0}, {327, 277}}, {{0.5f, 0.5f}, {199.5f, 149.5f}}};
    for (const auto &c : kDrawn) {
        float x, y;
        e.textureuv_to_mouse(c.uv.a, c.uv.b, &x, &y);
        EXPECT_FLOAT_EQ(c.window.a, x);
        EXPECT_FLOAT_EQ(c.window.b, y);
    }
    // The inverse divides by W: (327, 277) reads back as 255/256, 1/256.
    const struct {
        Point window, uv;
    } kRead[] = {{{72, 22}, {0, 1}}, {{327, 277}, {255 / 256.0f, 1 / 256.0f}}};
    for (const auto &c : kRead) {
        float u, v;
        e.mouse_to_textureuv(c.window.a, c.window.b, &u, &v);
        EXPECT_FLOAT_EQ(c.uv.a, u);
        EXPECT_FLOAT_EQ(c.uv.b, v);
    }

    // Pan and zoom: texture pixels and window pixels are each other's inverse.
    e.pan_x = 10;
    e.pan_y = -4;
    e.zoom_scale = 2;
    float x, y, tx, ty;
    // Texture pixel 0 goes to 2 * (10 - 128) + 200 = -36 in x: pan is added before zoom, then the
    // window centre.
    e.texturexy_to_mouse(0, 0, &x, &y);
    EXPECT_FLOAT_EQ(2 * (10 - 128) + 200, x);
    EXPECT_FLOAT_EQ(2 * (-4 - 128) + 150, y);
    e.mouse_to_texturexy(x, y, &tx, &ty);
    EXPECT_FLOAT_EQ(0, tx);
    EXPECT_FLOAT_EQ(0, ty);
    float du, dv;
    // At zoom 2, 10 window pixels span 10 / (2 * 256) = 10/512 in u; dv keeps the sign of dy here.
    e.pixels_to_textureuv(10, -10, &du, &dv);
    EXPECT_FLOAT_EQ(10 / 512.0f, du);
    EXPECT_FLOAT_EQ(-10 / 512.0f, dv);
}

// With corners the box is their min and max, compared exactly because values are copied, not
// computed; extent is set when either side has a length.
TEST(UvBox, ValidAndExtentFlags)
{
    UVEditModel e;
    // Corner mode, so calc_bb reads selected_corners.
    e.uv_select_mode = 1;
    const struct {
        std::vector<Point> corners;
        int valid, extent;
        float min_u, min_v, max_u, max_v;
    } kCases[] = {
        {{{0.3f, 0.3f}, {0.3f, 0.3f}}, 1, 0, 0.3f, 0.3f, 0.3f, 0.3f},
        {{{0.3f, 0.1f}, {0.3f, 0.6f}}, 1, 1, 0.3f, 0.1f, 0.3f, 0.6f},
        {{{0.9f, -1}, {-0.5f, 2}, {0.1f, 0.2f}}, 1, 1, -0.5f, -1, 0.9f, 2},
        // No corners: invalid, the previous box kept.
        {{}, 0, 1, -0.5f, -1, 0.9f, 2},
    };
    for (const auto &c : kCases) {
        std::vector<svertex_t *> corners;
        for (const Point &p : c.corners)
            corners.push_back(new_svertex(nullptr, p.a, p.b));
        e.selected_corners = corners;
        e.calc_bb();
        EXPECT_EQ(c.valid, e.box_valid);
        EXPECT_EQ(c.extent, e.box_has_extent);
        EXPECT_EQ(c.min_u, e.box_min_u);
        EXPECT_EQ(c.min_v, e.box_min_v);
        EXPECT_EQ(c.max_u, e.box_max_u);
        EXPECT_EQ(c.max_v, e.box_max_v);
        for (svertex_t *corner : corners)
            svertex_free(corner);
    }
    // The corners were freed, so the editor is left holding no pointers to them.
    e.selected_corners.clear();
}

// Both getters return 1 with a valid box; with none they return 0, and the centre is written as
// zeros.
TEST_F(UvSheet, BoxCentreAndSizeOfTheSelectedSurface)
{
    UVEditModel &e = left_selected();
    float a, b;
    EXPECT_EQ(1, e.get_bb_centre(&a, &b));
    EXPECT_FLOAT_EQ(0.3f, a);
    EXPECT_FLOAT_EQ(0.7f, b);
    EXPECT_EQ(1, e.get_bb_size(&a, &b));
    EXPECT_FLOAT_EQ(0.2f, a);
    EXPECT_FLOAT_EQ(0.4f, b);
    e.clear_selection();
    EXPECT_EQ(0, e.get_bb_centre(&a, &b));
    EXPECT_EQ(0, a);
    EXPECT_EQ(0, b);
    EXPECT_EQ(0, e.get_bb_size(&a, &b));
}

// At 512 x 256 one u unit is 512 pixels but one v unit only 256, so the rotation turns in pixels:
// the half-width of 0.5 u (256 pixels) becomes a v offset of 1.
TEST(UvRotation, KeepsTexturePixelProportions)
{
    UVEditModel e;
    e.texture_width = 512;
    e.texture_height = 256;
    // The 256-pixel half-width about (0.5, 0) becomes a 256-pixel half-height;
    // a positive angle turns clockwise with v up.
    const struct {
        float degrees;
        Uvs expected;
    } kCases[] = {
        {90, {{0.5f, 1}, {0.5f, -1}}}, {-90, {{0.5f, -1}, {0.5f, 1}}}, {180, {{1, 0}, {0, 0}}}};
    for (const auto &c : kCases) {
        // Fresh corners for each case, because the rotation changes them in place.
        std::vector<svertex_t *> corners = {new_svertex(nullptr, 0, 0), new_svertex(nullptr, 1, 0)};
        e.svlist_rotate(corners, 0.5f, 0, c.degrees);
        expect_uvs_near(c.expected,
                        {{corners[0]->u, corners[0]->v}, {corners[1]->u, corners[1]->v}});
        for (svertex_t *corner : corners)
            svertex_free(corner);
    }
}

TEST_F(UvSheet, RefreshFollowsTheProgramSelection)
{
    VorlObject *other = fixture::add_to_world(fixture::triangle("other", {0, 0, 5}));
    Surface *triangle = list_items<Surface>(other->surfacelist)[0];
    UVEditModel &e = open_editor();
    // The newest editor is the one the selection callback refreshes.
    ASSERT_EQ(&e, current_uveditor);

    // Whole surfaces of two objects: both edited, the first one's object named.
    select_surfaces({left, triangle});
    // Announced, so the editor refreshes through its callback rather than by a direct call.
    selection_changed("test");
    EXPECT_EQ(2u, e.edited_surfaces.size());
    EXPECT_EQ(e.edited_surfaces, e.selected_surfaces);
    EXPECT_EQ(object_of_surface(e.edited_surfaces[0]), e.edited_object);
    EXPECT_EQ(1, e.box_valid);

    // Vertices that stand for no whole surface: every surface of the current
    // object, here in corner mode, so every corner is selected.
    ::clear_selection();
    selectmode = kSelectVertex;
    listitem *vertices = nullptr;
    list_add_item(&vertices, sheet->vertexlist->data);
    vorl_selection_select_vertexlist(vertices);
    list_free(&vertices);
    set_current_object(sheet);
    e.uv_select_mode = 1;
    // Called directly, because selecting here goes through no command.
    e.vorl_selection_changed();
    EXPECT_EQ(list_items<Surface>(sheet->surfacelist), e.edited_surfaces);
    EXPECT_TRUE(e.selected_surfaces.empty());
    // Two quads of four corners each, all selected in corner mode.
    EXPECT_EQ(8u, e.selected_corners.size());
    EXPECT_EQ(sheet, e.edited_object);

    // Nothing at all.
    ::clear_selection();
    sink.clear();
    // With nothing selected the editor empties itself and writes both info labels, the second with
    // empty text.
    e.vorl_selection_changed();
    EXPECT_TRUE(e.edited_surfaces.empty() && e.selected_corners.empty());
    EXPECT_EQ(nullptr, e.edited_object);
    EXPECT_EQ(0, e.box_valid);
    EXPECT_EQ(std::vector<std::string>({"configure -text Select a single textured object or "
                                        "surfaces of a textured object"}),
              sink.calls(".uvedit.info"));
    EXPECT_EQ(std::vector<std::string>({"configure -text  "}), sink.calls(".uvedit.info2"));
}

TEST_F(UvSheet, ReportPassesNamesAsWords)
{
    // A name from a model file is shown as it is, never run.
    object_set_name(sheet, "[set ::ran 1] \"q\" {");
    select_surfaces({left, right});
    sink.eval("set ::ran 0");
    UVEditModel &e = open_editor();
    e.report();
    ASSERT_EQ(1u, sink.calls(".uvedit.info").size());
    // ::ran still being 0 shows that the bracket in the name was never evaluated.
    EXPECT_EQ("0", sink.eval("set ::ran"));
    // The label text is taken as the last element of the recorded call, so the name arrives as one
    // intact word.
    EXPECT_EQ("Editing 2 surfaces of object: '[set ::ran 1] \"q\" {', Surfaces selected in TCE: 2",
              sink.eval("lindex [lsearch -inline -index 0 $::ui_calls .uvedit.info] end"));
    EXPECT_TRUE(sink.calls(".uvedit.info2").empty()); // no texture: left as it was
    EXPECT_EQ(1u, sink.calls("uv_do_sensitivity").size());

    // In corner mode the report counts corners instead: 2 quads of 4 corners.
    e.change_select_mode(1);
    sink.clear();
    e.report();
    EXPECT_EQ("Editing 2 surfaces of object: '[set ::ran 1] \"q\" {', UVs selected in TCE: 8",
              sink.eval("lindex [lsearch -inline -index 0 $::ui_calls .uvedit.info] end"));
}

TEST_F(UvSheet, TextureSizeFromTheImageOrThePreferences)
{
    // The preferences are saved here and restored at the end, because the test sets them to
    // unusual values.
    const int width = prefs.uv_default_texture_width, height = prefs.uv_default_texture_height;
    select_surfaces({left});
    prefs.uv_default_texture_width = 0;
    // Zero and negative defaults both become 1.
    prefs.uv_default_texture_height = -3;
    UVEditModel &e = open_editor();
    EXPECT_EQ(nullptr, e.texture_image());
    EXPECT_EQ(1, e.texture_width); // never a zero divisor
    EXPECT_EQ(1, e.texture_height);
    prefs.uv_default_texture_width = 512;
    prefs.uv_default_texture_height = 128;
    // A refresh picks up the changed preferences when no texture image exists.
    e.vorl_selection_changed();
    EXPECT_EQ(512, e.texture_width);
    EXPECT_EQ(128, e.texture_height);

    // Registers a loader for the extension, so add_new_texture_opt can create a 1 x 1 image
    // without a file.
    fixture::register_blank_texture_loader(".blank");
    const int id = add_new_texture_opt("uv_sheet.blank", "uv_sheet.blank");
    ASSERT_GE(id, 0);
    object_texture_set(sheet, id);
    object_set_texture_repeat(sheet, 2, 3);
    sink.clear();
    // The refresh reads the image size and the object's repeat counts, and writes the texture
    // label.
    e.vorl_selection_changed();
    EXPECT_EQ(id, e.texture_id);
    EXPECT_EQ(texture_id_to_image(id), e.texture_image());
    EXPECT_EQ(1, e.texture_width); // the blank image is 1 x 1
    EXPECT_EQ(2, e.tex_repeat_u);
    EXPECT_EQ(3, e.tex_repeat_v);
    EXPECT_EQ(std::vector<std::string>(
                  {std::string("configure -text Texture: ") + e.texture_name() + " (1 x 1)"}),
              sink.calls(".uvedit.info2"));
    prefs.uv_default_texture_width = width;
    prefs.uv_default_texture_height = height;
}

TEST_F(UvSheet, StatusLabels)
{
    UVEditModel &e = open_editor();
    e.zoom_scale = 1.05f;
    // Zoom 1.05 shows as 105%, with padding spaces.
    e.display_scale();
    e.display_angle(12.5f);
    // The angle and the coordinates share coor_label, in call order; coordinates show three
    // decimals.
    e.display_coords(0.25f, 1);
    EXPECT_EQ(std::vector<std::string>({"configure -text 105%   "}), sink.calls("scale_label"));
    EXPECT_EQ(std::vector<std::string>({"configure -text 12.5 deg", "configure -text 0.250 1.000"}),
              sink.calls("coor_label"));
}

TEST_F(UvSheet, EditedSurfaceDeletedUnderTheEditor)
{
    select_surfaces({left, right});
    UVEditModel &e = open_editor();
    // Deleted without any announcement, so only forget_dead_items can notice.
    object_delete_surface(sheet, left); // not announced
    // It returns true when it dropped something, and the box is recomputed from what remains.
    EXPECT_TRUE(e.forget_dead_items());
    EXPECT_EQ(std::vector<Surface *>({right}), e.edited_surfaces);
    EXPECT_EQ(std::vector<Surface *>({right}), e.selected_surfaces);
    EXPECT_EQ(0.5f, e.box_min_u); // the box of what is left
    // A second pass finds nothing to drop.
    EXPECT_FALSE(e.forget_dead_items());

    e.change_select_mode(1);
    object_delete_surface(sheet, right);
    // In corner mode, losing the last surface also empties the corners and invalidates the box.
    EXPECT_TRUE(e.forget_dead_items());
    EXPECT_TRUE(e.edited_surfaces.empty() && e.selected_corners.empty());
    EXPECT_EQ(0, e.box_valid);
}

TEST_F(UvSheet, EditedObjectDeletedUnderTheEditor)
{
    select_surfaces({left, right});
    UVEditModel &e = open_editor();
    e.change_select_mode(1);
    // The whole object goes, so the editor must let go of it as well as of its surfaces.
    object_delete(sheet); // not announced: the editor still holds the sheet
    EXPECT_TRUE(e.forget_dead_items());
    EXPECT_TRUE(e.edited_surfaces.empty() && e.selected_corners.empty());
    EXPECT_EQ(nullptr, e.edited_object);
    EXPECT_EQ(0, e.box_valid);
    // report runs on the emptied state.
    e.report();
}

// A command that changes the selection once per object refreshes the
// editor once, at its end, from the selection it leaves.
TEST_F(UvSheet, OneRefreshPerCommand)
{
    // Six single-surface objects named "many", next to the sheet's two quads.
    for (int i = 0; i < 6; i++)
        fixture::add_to_world(fixture::triangle("many", {0, 0, (float)i}));
    ::clear_selection();
    // Object mode, so selecting by name takes whole objects and their surfaces.
    selectmode = kSelectObject;
    UVEditModel &e = open_editor();
    const struct {
        std::vector<std::string> words;
        size_t edited; // surfaces edited after it
    } kCommands[] = {
        {{"select_by_name", "many"}, 6},
        {{"unselect_by_name", "many"}, 1}, // the current object's, a triangle
        {{"select_all"}, 8},
        {{"clear_selection"}, 0},
    };
    // select_all edits 8 surfaces: the six triangles plus the sheet's two quads.
    for (const auto &c : kCommands) {
        SCOPED_TRACE(c.words[0]);
        const unsigned long before = e.refreshes;
        answer(c.words);
        // The refresh counter rises by exactly one, however many objects the command touched.
        EXPECT_EQ(before + 1, e.refreshes);
        // No refresh is left waiting after the command returns.
        EXPECT_FALSE(e.refresh_pending);
        EXPECT_EQ(c.edited, e.edited_surfaces.size());
    }
}

TEST_F(UvSheet, OneCallbackFollowsWhicheverEditorIsCurrent)
{
    select_surfaces({left});
    auto first = std::make_unique<UVEditModel>();
    auto second = std::make_unique<UVEditModel>();
    // The newest editor becomes current.
    EXPECT_EQ(second.get(), current_uveditor);
    // Destroying an editor that is not current leaves the current one and its callback in place.
    first.reset(); // not current: the callback stays
    selection_changed("test");
    EXPECT_EQ(std::vector<Surface *>({left}), second->edited_surfaces);
    second.reset();
    // Destroying the current editor leaves none current.
    EXPECT_EQ(nullptr, current_uveditor);
    selection_changed("test"); // no editor: nothing happens
}

} // namespace
