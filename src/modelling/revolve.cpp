// revolve.cpp: turning the selected objects about a coordinate axis (lathe), ring by ring.
#include "model/count_bounds.h"
#include "model/hierarchy.h"
#include "model/list.h"
#include "model/matrix.h"
#include "model/notify.h"
#include "model/object.h"
#include "model/object_class.h"
#include "model/prefs_values.h"
#include "model/surface.h"
#include "model/vertex.h"
#include "modelling/extrude.h"
#include "modelling/mirror.h"
#include "modelling/restructure.h"
#include "shell/selection.h"
#include "shell/transform.h"
#include "shell/undo.h"

#include <algorithm>
#include <vector>

int delete_extruded_lines = 1;

namespace {

inline Vertex *vertex_at(listitem *link)
{
    return static_cast<Vertex *>(link->data);
}

inline Surface *surface_at(listitem *link)
{
    return static_cast<Surface *>(link->data);
}

bool is_line(const Surface *surface)
{
    return surface->type == SURFACE_LINE || surface->type == SURFACE_CLOSEDLINE;
}

// The vector of length `amount` along the axis code's axis; zero for any
// other code.
point3_t along_axis(int axis, float amount)
{
    return {axis == 0 ? amount : 0.0f, axis == 1 ? amount : 0.0f, axis == 2 ? amount : 0.0f};
}

// Walks one object's revolve: ring k of the steps is its vertices turned by
// k steps, each ring with copies of the profile's surfaces on it. The rings
// and copies belong to the walk until they are handed to the object.
class Lathe {
public:
    Lathe(VorlObject *object, int axis, int steps, float degrees, float offset)
        : object_(object), steps_(steps), rings_(steps + 1, nullptr), copies_(steps + 1, nullptr)
    {
        try {
            make(axis, steps, degrees, offset);
        } catch (...) {
            // The destructor of a walk never made does not run.
            free_made();
            throw;
        }
    }

    ~Lathe() { free_made(); }

    Lathe(const Lathe &) = delete;
    Lathe &operator=(const Lathe &) = delete;

private:
    void make(int axis, int steps, float degrees, float offset)
    {
        VorlObject *object = object_;
        const float angle = float(degrees * 3.141592653589793 / 180);
        const float step_angle = angle / float(steps);
        const float step_travel = degrees / 360 * offset / float(steps);
        rings_[0] = object->vertexlist;
        copies_[0] = object->surfacelist;
        for (int k = 1; k <= steps; k++) {
            const point3_t turn = along_axis(axis, float(k) * step_angle);
            set_global_matrix_rotate(turn.x, turn.y, turn.z);
            rings_[k] = copy_pointlist_rotate(object->vertexlist);
            if (offset != 0) {
                point3_t travel = along_axis(axis, float(k) * step_travel);
                translate_pointlist(rings_[k], &travel);
            }
        }
        // The profile's copies on each ring are made as its links are, and
        // freed after them but the last (the end cap): one ring's copies at
        // a time, not all of them.
        // A full turn without travel closes on the profile itself.
        closing_ = steps >= 2 && degrees == 360 && offset == 0;
    }

    void free_made()
    {
        for (int k = 1; k <= steps_; k++) {
            vorl_surfacelist_free(&copies_[k]);
            vorl_vertexlist_free(&rings_[k]);
        }
    }

public:
    // The link surfaces of step k: from ring k - 1 to ring k, or back to
    // the profile for the last step of a closing turn. A polygon's links
    // are turned round to face the way it does: as made they run each of
    // its edges the same way as the polygon, so the caps and the walls of
    // the solid would face opposite ways. The polygons' links come first.
  listitem *links(int k)
  {
      if (k >= 2 && !copies_[k - 1])
          copies_[k - 1] =
              copy_surfacelist(object_->surfacelist, object_->vertexlist, rings_[k - 1]);
      listitem *to = closing_ && k == steps_ ? rings_[0] : rings_[k];
      listitem *polygons = nullptr, *polygons_tail = nullptr;
      listitem *lines = nullptr, *lines_tail = nullptr;
      for (listitem *link = copies_[k - 1]; link; link = link->next) {
          const bool line = is_line(surface_at(link));
          listitem **list = line ? &lines : &polygons;
          listitem *&tail = line ? lines_tail : polygons_tail;
          if (listitem *added = list_add_item_fast(list, tail, link->data))
              tail = added;
      }
      listitem *walls = create_link_surfaces(polygons, rings_[k - 1], to);
      for (listitem *link = walls; link; link = link->next)
          list_reverse(&surface_at(link)->corners);
      list_append_list(&walls, create_link_surfaces(lines, rings_[k - 1], to));
      list_free(&polygons);
      list_free(&lines);
      if (k >= 2)
          vorl_surfacelist_free(&copies_[k - 1]);
      return walls;
    }

    // Hands the rings, the end cap and the links to the object.
    void build()
    {
        std::vector<listitem *> links_of(steps_ + 1, nullptr);
        for (int k = 1; k <= steps_; k++)
            links_of[k] = links(k);
        copies_[steps_] =
            copy_surfacelist(object_->surfacelist, object_->vertexlist, rings_[steps_]);
        if (delete_extruded_lines)
            delete_line_surfaces();
        listitem *all_rings = nullptr;
        for (int k = 1; k <= steps_; k++) {
            list_append_list(&all_rings, rings_[k]);
            rings_[k] = nullptr;
        }
        object_add_vertices_unique(object_, all_rings);
        list_free(&all_rings);
        for (int k = 1; k <= steps_; k++) {
            if (k == steps_)
                add_end_cap();
            object_add_surfaces(object_, links_of[k]);
            list_free(&links_of[k]);
        }
    }

private:
    void delete_line_surfaces()
    {
        std::vector<Surface *> lines;
        for (listitem *link = object_->surfacelist; link; link = link->next)
            if (is_line(surface_at(link)))
                lines.push_back(surface_at(link));
        if (lines.empty())
            return;
        listitem *list = nullptr;
        for (Surface *line : lines)
            list_add_item_head(&list, line);
        object_remove_surfaces(object_, list);
        vorl_surfacelist_free(&list);
    }

    // The last ring's copies, turned to face the other way, at the head of
    // the object's surfaces; the other rings' copies are freed with the walk.
    void add_end_cap()
    {
        listitem *caps = copies_[steps_];
        copies_[steps_] = nullptr;
        for (listitem *link = caps; link; link = link->next) {
            Surface *cap = surface_at(link);
            if (delete_extruded_lines && is_line(cap)) {
                surface_free(cap);
                continue;
            }
            list_reverse(&cap->corners);
            object_add_surface_head(object_, cap);
        }
        list_free(&caps);
    }

    VorlObject *object_;
    int steps_;
    bool closing_ = false;
    std::vector<listitem *> rings_;  // Vertex*; ring 0 is the object's own list
    std::vector<listitem *> copies_; // Surface*; 0 is the object's own list
};

} // namespace

RevolveMade revolve_made(listitem *objects, int steps)
{
    RevolveMade made;
    for (listitem *link = objects; link; link = link->next)
        for (VorlObject *each : object_tree_preorder(static_cast<VorlObject *>(link->data))) {
            double walls = 0, caps = 0, lines = 0;
            for (listitem *s = each->surfacelist; s; s = s->next) {
                const Surface *surface = surface_at(s);
                const int n = surface->corner_count;
                walls += surface->type == SURFACE_LINE ? std::max(n - 1, 0) : n;
                (is_line(surface) ? lines : caps) += 1;
            }
            if (!delete_extruded_lines)
                caps += lines;
            const double added = walls * steps + caps - (delete_extruded_lines ? lines : 0);
            made.surfaces += added;
            made.vertices += double(std::max(each->numvert, 0)) * steps;
            // The object keeps its level: its copy is made again, of all of
            // its surfaces.
            made.subdivided +=
                subdivided_faces(std::max(each->numsurface, 0) + added, each->subdivision_level);
        }
    return made;
}

listitem *selected_object_roots()
{
    listitem *selected = vorl_selection_get_objects();
    listitem *roots = objectlist_without_listed_descendants(selected);
    list_free(&selected);
    return roots;
}

listitem *copy_pointlist_rotate(listitem *vertices)
{
    listitem *copies = nullptr;
    listitem *tail = nullptr;
    for (listitem *link = vertices; link; link = link->next) {
        const Vertex *source = vertex_at(link);
        Vertex *copy = new_vertex();
        if (!copy)
            continue;
        // Flags and numbers go with the copy; the weights and the
        // subdivision fields stay the source's own, or both would free them.
        copy->position = source->position;
        rotate_point_3d(&copy->position);
        copy->selected = source->selected;
        copy->marked = source->marked;
        copy->boundary = source->boundary;
        copy->dirty = source->dirty;
        copy->cage = source->cage;
        copy->seam = source->seam;
        copy->owner = source->owner;
        vorl_vertex_set_joint(copy, vorl_vertex_get_joint(source));
        vertex_set_selection_order(copy, vertex_selection_order(source));
        if (listitem *added = list_add_item_fast(&copies, tail, copy))
            tail = added;
        else
            vertex_free(copy);
    }
    return copies;
}

void selected_objects_param_helper(VorlObject *object, int axis, int steps, float degrees,
                                   float offset)
{
    if (!object || steps < 1)
        return;
    // Each object of the tree about the same world axis.
    for (VorlObject *each : object_tree_preorder(object)) {
        Lathe lathe(each, axis, steps, degrees, offset);
        lathe.build();
    }
    object_set_surface_shading(object, 1);
}

namespace {

// Whether revolving the trees fits. On its way it also holds one ring's
// copies of the profile, a part of a step's links that the margin
// memory_for_steps leaves covers.
bool revolve_fits(listitem *objects, int steps)
{
    const RevolveMade made = revolve_made(objects, steps);
    return made_counts_fit("revolve", made.surfaces, made.vertices, made.subdivided);
}

} // namespace

int rotate_form_selected_objects_param(int axis, float degrees, int steps, float offset)
{
    // Everything is checked before the whole-world step: pushing it ends
    // every older step.
    if (!(degrees > 0)) {
        message_dialog("The setting 'revolve degrees' is out of range (should be above 0)");
        return 0;
    }
    if (steps <= 0) {
        message_dialog("The setting 'revolve segments' is out of range (should be above 0)");
        return 0;
    }
    // Each segment copies the selection: a huge count would take minutes and
    // gigabytes before anything was shown.
    if (steps > kMostMultiplyingCount) {
        message_dialog("The setting 'revolve segments' is out of range (should be %d or fewer)",
                       kMostMultiplyingCount);
        return 0;
    }
    if (axis < 0 || axis > 2) {
        message_dialog("revolve: axis must be 0, 1 or 2");
        return 0;
    }
    listitem *objects = selected_object_roots();
    if (!objects) {
        display_message("revolve: no objects selected");
        return 0;
    }
    if (!revolve_fits(objects, steps)) {
        list_free(&objects);
        return 0;
    }
    if (!add_undoable_all("revolve")) {
        list_free(&objects);
        return 0;
    }
    display_message("revolving...");
    for (listitem *link = objects; link; link = link->next) {
        auto *object = static_cast<VorlObject *>(link->data);
        selected_objects_param_helper(object, axis, steps, degrees, offset);
        object_calc_normals_force(object);
        object_calculate_centre(object);
    }
    list_free(&objects);
    find_bounding_box();
    redraw_and_show_status();
    display_message("revolve done");
    return 1;
}

int rotate_form_selected_objects(int axis)
{
    return rotate_form_selected_objects_param(axis, float(prefs.revolve_degs),
                                              prefs.revolve_segments, float(prefs.revolve_offset));
}
