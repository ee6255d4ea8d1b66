// uv_edit_pick.cpp: picking in the texture-coordinate editor with GL_SELECT:
// surfaces by their outlines, corners by their points. Names are positions
// in the edited-surface list or in the pass's corner table.
#include "uv/uv_edit.h"
#include "model/prefs_values.h"
#include "shell/selection.h"

#include <algorithm>
#include <cstdlib>
#include <unordered_set>

namespace
{

// One selection buffer for the process, 64 entries at first, doubled on
// overflow and never shrunk.
std::vector<GLuint> &select_buffer()
{
    static std::vector<GLuint> buffer(64);
    return buffer;
}

// A buffer this long holds the names of any mesh an editor can show.
const size_t kMaxSelectBuffer = size_t(1) << 28;

// The selection after a pick of items: items removed when remove, appended
// unless present when add, else put at the head (last hit first).
template <typename T>
void apply_pick(std::vector<T *> &selection, const std::vector<T *> &items, int add, int remove)
{
    std::unordered_set<T *> picked(items.begin(), items.end());
    if (remove) {
        selection.erase(std::remove_if(selection.begin(), selection.end(),
                                       [&](T *item) { return picked.count(item) != 0; }),
                        selection.end());
    } else if (add) {
        std::unordered_set<T *> present(selection.begin(), selection.end());
        for (T *item : items)
            if (present.insert(item).second)
                selection.push_back(item);
    } else {
        std::vector<T *> head(items.rbegin(), items.rend());
        head.insert(head.end(), selection.begin(), selection.end());
        selection.swap(head);
    }
}

} // namespace

void UVEdit::select(int x1, int y1, int x2, int y2, int add, int remove)
{
    if (!add && !remove)
        clear_selection();
    forget_dead_items();
    pick_x = (x1 + x2) * 0.5f;
    pick_y = (y1 + y2) * 0.5f;
    pick_width = (float)std::abs(x1 - x2);
    pick_height = (float)std::abs(y1 - y2);
    if (pick_width == 0 && pick_height == 0)
        pick_width = pick_height = (float)prefs.pick_pixel_range;

    GLint hits = 0;
    std::vector<GLuint> &buffer = select_buffer();
    while (togl) {
        prepare_opengl_mouse(1);
        glSelectBuffer((GLsizei)buffer.size(), buffer.data());
        glRenderMode(GL_SELECT);
        glInitNames();
        draw_texture(1);
        render_surfaces(1);
        hits = glRenderMode(GL_RENDER);
        if (hits >= 0 || buffer.size() >= kMaxSelectBuffer)
            break;
        buffer.assign(buffer.size() * 2, 0);
    }
    if (hits > 0) {
        const uint32_t limit =
            (uint32_t)(uv_select_mode == 0 ? edited_surfaces.size() : pick_corners.size());
        const std::vector<uint32_t> names =
            uv_hit_names(hits, buffer.data(), (int)buffer.size(), limit);
        if (uv_select_mode == 0) {
            std::vector<Surface *> items;
            for (uint32_t name : names)
                items.push_back(edited_surfaces[name]);
            apply_pick(selected_surfaces, items, add, remove);
        } else {
            std::vector<svertex_t *> items;
            for (uint32_t name : names)
                items.push_back(pick_corners[name]);
            apply_pick(selected_corners, items, add, remove);
        }
        calc_bb();
    }
    pick_corners.clear();
    redisplay();
}
