// texture_commands.cpp: the texture of the selected objects (an undo step), its offset and
// its repeat (not undoable), and the texture file dialog.
#include "model/bounds.h"
#include "model/finite_numbers.h"
#include "model/hierarchy.h"
#include "model/object.h"
#include "model/object_class.h"
#include "model/subdivision_level.h"
#include "model/texture.h"
#include "modelling/surface_attributes.h"
#include "shell/plugin_host.h"
#include "shell/selection.h"
#include "shell/undo.h"

#include <cstdio>
#include <functional>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

namespace {

// Asks for a texture file and loads it again if it was loaded before.
// Results: its id; -1 when cancelled or unreadable.
int load_chosen_texture()
{
    const char *chosen = file_select_texture_name("Load a texture");
    if (!chosen)
        return -1;
    const std::string path = chosen;
    return add_new_texture_reload(path.c_str(), path.c_str());
}

// Calls apply on each selected object.
// Results: how many objects it applied to.
template <class Apply> int for_each_selected_object(Apply &&apply)
{
    listitem *objects = vorl_selection_get_objects();
    int count = 0;
    for (listitem *link = objects; link; link = link->next, count++)
        apply(static_cast<VorlObject *>(link->data));
    list_free(&objects);
    return count;
}

bool any_object_selected()
{
    return for_each_selected_object([](VorlObject *) {}) > 0;
}

// Offsets and repeats: set on each selected object; with none selected
// (the selection's object count 0) a line on standard output instead.
int set_pair_on_selected(void (*set)(VorlObject *, float, float), float x, float y)
{
    if (currentselection->num_objects == 0) {
        printf("No objects selected\n");
        return 0;
    }
    for_each_selected_object([=](VorlObject *object) { set(object, x, y); });
    return 1;
}


// Which texture an object shows: the state a texture step changes.
struct ObjectTexture {
    int has_texture;
    uint8_t index;
    bool operator==(const ObjectTexture &other) const
    {
        return has_texture == other.has_texture && (!has_texture || index == other.index);
    }
};

ObjectTexture texture_of(const VorlObject *object)
{
    return {object->has_texture, object->texture_index};
}

void show_texture(VorlObject *object, const ObjectTexture &state)
{
    object->has_texture = state.has_texture;
    object->texture_index = state.index;
    for (VorlObject *copy : vorl_object_cached_subdivisions(object)) {
        copy->has_texture = state.has_texture;
        copy->texture_index = state.index;
    }
}

// The texture set on, or cleared from, the selected objects and everything
// below them, as one step; a change that leaves every object showing what
// it showed is no step.
class UndoableObjectTextures : public Undoable {
public:
    UndoableObjectTextures(std::function<void(VorlObject *)> apply, const char *unchanged,
                           const char *done_count, const char *announced)
        : apply_(std::move(apply)), unchanged_(unchanged), done_count_(done_count),
          announced_(announced)
    {
    }

    void execute() override
    {
        objects_.clear();
        before_.clear();
        after_.clear();
        std::unordered_set<VorlObject *> taken;
        int changed = 0;
        for_each_selected_object([&](VorlObject *root) {
            const size_t first = objects_.size();
            for (VorlObject *object : object_tree_preorder(root))
                if (taken.insert(object).second) {
                    objects_.push_back(object);
                    before_.push_back(texture_of(object));
                }
            apply_(root);
            bool root_changed = false;
            for (size_t i = first; i < objects_.size(); i++) {
                after_.push_back(texture_of(objects_[i]));
                root_changed |= !(after_[i] == before_[i]);
            }
            changed += root_changed;
        });
        if (!changed) {
            display_message("%s", unchanged_);
            abort();
            return;
        }
        refresh();
        display_message(done_count_, changed);
    }
    bool undo_partial() override
    {
        undo();
        return true;
    }
    void undo() override { show(before_); }
    void redo() override { show(after_); }

private:
    void show(const std::vector<ObjectTexture> &states)
    {
        for (size_t i = 0; i < objects_.size() && i < states.size(); i++)
            show_texture(objects_[i], states[i]);
        refresh();
    }
    void refresh()
    {
        redraw_all();
        selection_changed(announced_);
    }

    std::function<void(VorlObject *)> apply_;
    const char *unchanged_;
    const char *done_count_;
    const char *announced_;
    std::vector<VorlObject *> objects_;
    std::vector<ObjectTexture> before_, after_;
};

} // namespace

int selected_texture_set(int id)
{
    // An id no image stands behind would be drawn, and complained about,
    // every frame.
    if (id < 0 || !texture_id_to_image(id)) {
        display_message("set texture: there is no texture %d", id);
        return 0;
    }
    if (!any_object_selected()) {
        display_message("set texture: no objects selected");
        return 0;
    }
    return add_undoable("set texture", new UndoableObjectTextures(
        [id](VorlObject *object) { object_texture_set(object, id); },
        "set texture: the selected objects have it already", "texture set on objects: %d",
        "set texture"));
}

int selected_texture_off()
{
    if (!any_object_selected()) {
        display_message("no texture: no objects selected");
        return 0;
    }
    return add_undoable("clear texture", new UndoableObjectTextures(
        object_texture_clear, "no texture: the selected objects have no texture",
        "texture cleared on objects: %d", "clear texture"));
}

int selected_set_texture_offsets(float x, float y)
{
    if (refuse_non_finite("set_texture_offsets", {x, y}))
        return 0;
    return set_pair_on_selected(object_set_texture_offset, x, y);
}

int selected_set_texture_repeats(float x, float y)
{
    if (refuse_non_finite("set_texture_repeats", {x, y}))
        return 0;
    return set_pair_on_selected(object_set_texture_repeat, x, y);
}

// ---------------------------------------------------------------------------
// The texture file dialog
// ---------------------------------------------------------------------------

const char *file_select_texture_name(const char *title)
{
    std::string suffixes_all;
    const std::vector<const char *> filters = texture_filters(suffixes_all);
    const char *chosen = vorl_get_open_texturefilename(title, filters.data());
    return chosen && *chosen ? chosen : nullptr;
}

int command_file_select_texture()
{
    int id = load_chosen_texture();
    if (id >= 0)
        selected_texture_set(id);
    return 0;
}

int command_file_select_texture_noset()
{
    load_chosen_texture();
    return 0;
}
