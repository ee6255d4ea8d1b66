// uv_sheet.h: the texture-coordinate editor on the "uv_sheet" scene, with the
// script procedures and labels it talks to recording their calls.
#pragma once

#include "model/bounds.h"
#include "model/object_class.h"
#include "model/texture.h"
#include "shell/selection.h"
#include "support/fixtures.h"
#include "support/gtest_helpers.h"
#include "support/ui_sink.h"
#include "uv/uv_edit_model.h"

#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

using Uv = std::pair<float, float>;
using Uvs = std::vector<Uv>;

inline Uvs uvs_of(Surface *surface)
{
    Uvs uvs;
    for (svertex_t *corner : list_items<svertex_t>(surface->corners))
        uvs.push_back({corner->u, corner->v});
    return uvs;
}

inline std::vector<svertex_t *> corners_of(Surface *surface)
{
    return list_items<svertex_t>(surface->corners);
}

// Within single-precision error of the expected coordinates.
inline void expect_uvs_near(const Uvs &expected, const Uvs &actual, float tolerance = 2e-6f)
{
    ASSERT_EQ(expected.size(), actual.size());
    for (size_t i = 0; i < expected.size(); i++) {
        EXPECT_NEAR(expected[i].first, actual[i].first, tolerance) << "corner " << i;
        EXPECT_NEAR(expected[i].second, actual[i].second, tolerance) << "corner " << i;
    }
}

class UvSheet : public testing::Test {
protected:
    void SetUp() override
    {
        fixture::reset_scene();
        // The editor's labels and sensitivity procedure and the texture menu,
        // as recorders.
        sink.eval(R"tcl(
            foreach name {
                .uvedit.info .uvedit.info2 uv_do_sensitivity scale_label coor_label
                .mbar.object.menu.texture watch_texture
            } {
                proc $name {args} [format {lappend ::ui_calls [linsert $args 0 %s]} $name]
            }
            set UI(uv_scale) scale_label
            set UI(uv_coor) coor_label
        )tcl");
        sheet = fixture::build_scene("uv_sheet");
        for (Surface *surface : list_items<Surface>(sheet->surfacelist))
            (corners_of(surface)[0]->vertex->position.x == 0 ? left : right) = surface;
    }
    void TearDown() override { editor.reset(); }

    // Surface mode with these surfaces selected.
    void select_surfaces(const std::vector<Surface *> &surfaces)
    {
        ::clear_selection();
        selectmode = kSelectSurface;
        listitem *list = list_of_items(surfaces);
        vorl_selection_select_by_surfaces(list);
        list_free(&list);
    }
    // An editor refreshed from the program's selection.
    UVEditModel &open_editor()
    {
        editor = std::make_unique<UVEditModel>();
        editor->vorl_selection_changed();
        sink.clear();
        return *editor;
    }
    // The editor on the whole sheet with only the left quad selected.
    UVEditModel &left_selected()
    {
        select_surfaces({left, right});
        UVEditModel &e = open_editor();
        e.selected_surfaces = {left};
        e.calc_bb();
        return e;
    }
    std::string newest_undo_name() const
    {
        auto calls = sink.calls("set_undo_string");
        return calls.empty() ? "" : calls.back();
    }

    UiSink sink;
    VorlObject *sheet = nullptr;
    Surface *right = nullptr, *left = nullptr;
    std::unique_ptr<UVEditModel> editor;
};
