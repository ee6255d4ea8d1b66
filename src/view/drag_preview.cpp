// drag_preview.cpp: showing a pending move, resize or rotate while dragging.
#include "view/view.h"
#include "model/bounds.h"
#include "model/object_class.h"
#include "model/prefs_values.h"
#include "model/vertex.h"
#include "model/world.h"

#include "view/scene_walk.h"

#include <cmath>
#include <vector>

int manipulation = 0;
int draw_moving = 0;
point3_t *draw_move_amount = nullptr;
int draw_resizing = 0;
point3_t *draw_resizing_oldcentre = nullptr;
point3_t *draw_resizing_newcentre = nullptr;
point3_t *draw_resizing_scale = nullptr;
int draw_rotating = 0;
point3_t *draw_rotating_about = nullptr;
float draw_rotating_degs = 0;
point3_t draw_rotating_axis = {0, 0, 0};
int old3dmode = 0, old3dtexturemode = 0, oldorthmode = 0;

namespace {

// push_interactive nesting: only the outermost push saves the preferences
// and only the matching outermost pop restores them, so the saved values
// are never overwritten with the switched ones.
int interactive_depth = 0;
int switched_3d = 0;
int switched_orth = 0;

// One preview redraw: the preferences switched for speed and the preview
// globals set for its duration, both restored however the redraw ends.
class PreviewScope {
public:
    PreviewScope()
        : manipulation_(manipulation), moving_(draw_moving), move_amount_(draw_move_amount),
          resizing_(draw_resizing), oldcentre_(draw_resizing_oldcentre),
          newcentre_(draw_resizing_newcentre), scale_(draw_resizing_scale),
          rotating_(draw_rotating), about_(draw_rotating_about), degs_(draw_rotating_degs),
          axis_(draw_rotating_axis)
    {
    }
    ~PreviewScope()
    {
        if (pushed_)
            pop_interactive();
        manipulation = manipulation_;
        draw_moving = moving_;
        draw_move_amount = move_amount_;
        draw_resizing = resizing_;
        draw_resizing_oldcentre = oldcentre_;
        draw_resizing_newcentre = newcentre_;
        draw_resizing_scale = scale_;
        draw_rotating = rotating_;
        draw_rotating_about = about_;
        draw_rotating_degs = degs_;
        draw_rotating_axis = axis_;
    }
    PreviewScope(const PreviewScope &) = delete;
    PreviewScope &operator=(const PreviewScope &) = delete;

    void redraw()
    {
        push_interactive();
        pushed_ = 1;
        // At once: the preview state lasts only as long as this scope.
        redraw_all_now();
    }

private:
    int pushed_ = 0;
    int manipulation_, moving_;
    point3_t *move_amount_;
    int resizing_;
    point3_t *oldcentre_, *newcentre_, *scale_;
    int rotating_;
    point3_t *about_;
    float degs_;
    point3_t axis_;
};

bool has_offset(const Vertex *v)
{
    const point3_t offset = vertex_offset(v);
    return offset.x != 0 || offset.y != 0 || offset.z != 0;
}

// Walks the tree under root once: move(object) updates the offsets of an
// object's vertices, marks the ones it changed dirty and answers whether
// there were any. Then the normals and subdivided copies follow, once for
// each subtree whose top object moved: objects that did not move are not
// walked, nor is a subtree walked again for every moved object in it.
template <typename Move> void update_offsets(VorlObject *root, Move move)
{
    std::vector<VorlObject *> tops;
    walk_scene(
        root, false,
        [&](VorlObject *object, bool inside_moved) {
            const bool moved = move(object);
            if (moved)
                object_changed(object);
            if (moved && !inside_moved)
                tops.push_back(object);
            return inside_moved || moved;
        },
        [](VorlObject *, bool) {});
    for (VorlObject *top : tops) {
        top->recalc_affected_normals_after_vertex_moves();
        top->refresh_subdivision();
    }
}

float resized(float position, float old_centre, float scale, float new_centre)
{
    return (position - old_centre) * scale + new_centre - position;
}

} // namespace

void push_interactive()
{
    if (interactive_depth++ > 0)
        return;
    switched_3d = prefs.wireframe_move;
    switched_orth = prefs.move_wireframe_orth;
    if (switched_3d) {
        old3dmode = prefs.view3dmode;
        prefs.view3dmode = 1;
        old3dtexturemode = prefs.view3dtextures;
        prefs.view3dtextures = 0;
    }
    if (switched_orth) {
        oldorthmode = prefs.filled_orth;
        prefs.filled_orth = 0;
    }
}

void pop_interactive()
{
    if (interactive_depth == 0 || --interactive_depth > 0)
        return;
    if (switched_3d) {
        prefs.view3dmode = old3dmode;
        prefs.view3dtextures = old3dtexturemode;
    }
    if (switched_orth)
        prefs.filled_orth = oldorthmode;
    switched_3d = switched_orth = 0;
}

void redraw_with_move(VorlViewWin *view, point3_t *amount, point3_t *unused)
{
    PreviewScope scope;
    manipulation = 1;
    draw_moving = 1;
    draw_move_amount = amount;
    scope.redraw();
}

void redraw_with_rotate(int unused, point3_t *about, float degrees, point3_t *axis)
{
    PreviewScope scope;
    manipulation = 1;
    draw_rotating = 1;
    draw_rotating_about = about;
    draw_rotating_degs = degrees;
    draw_rotating_axis = axis ? *axis : point3_t{0, 0, 0};
    scope.redraw();
}

void redraw_with_scale(VorlViewWin *view, point3_t *old_a, point3_t *old_b, point3_t *new_a,
                       point3_t *new_b)
{
    point3_t old_centre = {(old_a->x + old_b->x) / 2, (old_a->y + old_b->y) / 2,
                           (old_a->z + old_b->z) / 2};
    point3_t new_centre = {(new_a->x + new_b->x) / 2, (new_a->y + new_b->y) / 2,
                           (new_a->z + new_b->z) / 2};
    const point3_t old_size = {std::fabs(old_a->x - old_b->x), std::fabs(old_a->y - old_b->y),
                               std::fabs(old_a->z - old_b->z)};
    const point3_t new_size = {std::fabs(new_a->x - new_b->x), std::fabs(new_a->y - new_b->y),
                               std::fabs(new_a->z - new_b->z)};
    // A flat box cannot be scaled by a ratio: the new extent itself is the
    // factor, so flat stays flat when the new extent is 0 too.
    point3_t scale = {old_size.x != 0 ? new_size.x / old_size.x : new_size.x,
                      old_size.y != 0 ? new_size.y / old_size.y : new_size.y,
                      old_size.z != 0 ? new_size.z / old_size.z : new_size.z};
    {
        PreviewScope scope;
        draw_resizing_oldcentre = &old_centre;
        draw_resizing_scale = &scale;
        draw_resizing_newcentre = &new_centre;
        manipulation = 1;
        draw_resizing = 1;
        if (world && (selectmode == kSelectSurface || selectmode == kSelectVertex))
            set_vertex_resize_offset_recurse(world);
        scope.redraw();
    }
    if (world)
        set_vertex_zero_offset_recurse(world);
}

void set_vertex_resize_offset_recurse(VorlObject *object)
{
    const point3_t *oc = draw_resizing_oldcentre;
    const point3_t *nc = draw_resizing_newcentre;
    const point3_t *s = draw_resizing_scale;
    update_offsets(object, [&](VorlObject *o) {
        bool moved = false;
        for (listitem *l = o->vertexlist; l; l = l->next) {
            Vertex *v = static_cast<Vertex *>(l->data);
            const int flagged = (selectmode == kSelectVertex && v->selected) ||
                                (selectmode == kSelectSurface && v->marked);
            if (!flagged || !oc || !nc || !s) {
                // A vertex an earlier preview moved goes back to its place.
                if (has_offset(v)) {
                    vertex_set_offset(v, {0, 0, 0});
                    v->dirty = 1;
                    moved = true;
                }
                continue;
            }
            vertex_set_offset(v, {resized(v->position.x, oc->x, s->x, nc->x),
                                  resized(v->position.y, oc->y, s->y, nc->y),
                                  resized(v->position.z, oc->z, s->z, nc->z)});
            v->dirty = 1;
            moved = true;
        }
        return moved;
    });
}

void set_vertex_zero_offset_recurse(VorlObject *object)
{
    // The normals were taken at the offset places: they are taken again.
    update_offsets(object, [](VorlObject *o) {
        bool moved = false;
        for (listitem *l = o->vertexlist; l; l = l->next) {
            Vertex *v = static_cast<Vertex *>(l->data);
            if (!has_offset(v))
                continue;
            vertex_set_offset(v, {0, 0, 0});
            v->dirty = 1;
            moved = true;
        }
        return moved;
    });
}

void apply_drag_transform()
{
    if (draw_moving && draw_move_amount) {
        glTranslatef(draw_move_amount->x, draw_move_amount->y, draw_move_amount->z);
    } else if (draw_resizing && draw_resizing_newcentre && draw_resizing_oldcentre &&
               draw_resizing_scale) {
        glTranslatef(draw_resizing_newcentre->x, draw_resizing_newcentre->y,
                     draw_resizing_newcentre->z);
        glScalef(draw_resizing_scale->x, draw_resizing_scale->y, draw_resizing_scale->z);
        glTranslatef(-draw_resizing_oldcentre->x, -draw_resizing_oldcentre->y,
                     -draw_resizing_oldcentre->z);
    } else if (draw_rotating && draw_rotating_about) {
        const point3_t *c = draw_rotating_about;
        glTranslatef(c->x, c->y, c->z);
        glRotatef(draw_rotating_degs, draw_rotating_axis.x, draw_rotating_axis.y,
                  draw_rotating_axis.z);
        glTranslatef(-c->x, -c->y, -c->z);
    }
}
