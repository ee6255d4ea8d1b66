// render_passes.cpp: the scene passes of a frame (selection highlight, surfaces, overlays, mirror).
#include "view/view.h"
#include "model/bounds.h"
#include "model/edges.h"
#include "model/joint.h"
#include "model/object_class.h"
#include "model/polygon_like.h"
#include "model/prefs_values.h"
#include "model/vertex.h"
#include "model/world.h"

#include "view/object_buffers.h"
#include "view/picking.h"
#include "view/scene_walk.h"

namespace {

int picking()
{
    return render_mode == GL_SELECT || backbuffer_select;
}

// In a 3D view this needs view3dmode 0 and show_surfaces_3d; an orthographic view needs
// filled_orth and show_surfaces. render_editing_aids draws cage edges or outlines only when it
// returns nonzero.
int view_draws_filled_surfaces_with_edges(const VorlViewWin *view)
{
    if (view->is_3d())
        return prefs.view3dmode == 0 && prefs.show_surfaces_3d;
    return prefs.filled_orth && prefs.show_surfaces;
}

// It emits a single glVertex3f at the vertex's displayed position, so it must be called between
// glBegin and glEnd.
void vertex_at(const DisplayPositions &shown, const Vertex *vertex)
{
    const point3_t p = shown.of(vertex);
    glVertex3f(p.x, p.y, p.z);
}

// What a branch of the scene hands down to its subtree while a pass draws it.
struct Branch {
    int selected = 0;     // the object or an ancestor is selected
    bool dragged = false; // drawn through the drag transform
    bool pushed = false;  // this object pushed the drag transform's matrix
};

// The branch of object under its parent's, with pre_render_callback(object,
// pass) called first. While a preview is drawn, the outermost selected
// object of a branch pushes the matrix with the drag transform, which then
// carries its whole subtree once, as the transform itself moves a selected
// object with its descendants once (a selected descendant is not moved
// again). So the matrix stack grows by one at most, however deep the tree.
Branch enter_branch(VorlObject *object, const Branch &parent, int pass)
{
    // The callback runs before any push, so it sees the parent's matrix.
    if (pre_render_callback)
        pre_render_callback(object, pass);
    Branch branch = parent;
    // The copy from the parent carries the parent's pushed flag, and it is cleared so that
    // leave_branch pops only for the object that pushed.
    branch.pushed = false;
    // A group that is selected and has a selected child pushes once. The child inherits dragged,
    // so it pushes nothing and is not moved twice.
    if (manipulation && object->selected && !parent.dragged) {
        opengl_push_matrix();
        apply_drag_transform();
        branch.dragged = branch.pushed = true;
    }
    // Selection only accumulates down the branch: once an ancestor sets it, every descendant keeps
    // that value.
    if (!branch.selected)
        branch.selected = object->selected;
    return branch;
}

// Pops what enter_branch pushed, then calls post_render_callback(object, pass).
void leave_branch(VorlObject *object, const Branch &branch, int pass)
{
    // Popping comes before the post callback, the reverse of enter_branch's order.
    if (branch.pushed)
        opengl_pop_matrix();
    if (post_render_callback)
        post_render_callback(object, pass);
}

// ---- selection highlight ----

void selected_surface_edges(const DisplayPositions &shown, const Surface *surface, int cage_only)
{
    const listitem *first = surface->corners;
    // With no corners, nothing is drawn and no glBegin is issued.
    if (!first)
        return;
    glBegin(GL_LINES);
    for (const listitem *l = first; l; l = l->next) {
        const listitem *next = l->next;
        // On the last corner, a closed surface pairs it back with the first. For example, a quad
        // with 4 corners gives 4 segments, while a SURFACE_LINE with 3 corners gives 2.
        if (!next) {
            if (surface->type == SURFACE_LINE)
                break;
            next = first;
        }
        const Vertex *a = static_cast<const svertex_t *>(l->data)->vertex;
        const Vertex *b = static_cast<const svertex_t *>(next->data)->vertex;
        // In cage_only mode, a segment is skipped unless both ends are cage vertices.
        if (cage_only && !(a->cage && b->cage))
            continue;
        vertex_at(shown, a);
        vertex_at(shown, b);
    }
    glEnd();
}

void selected_surfaces_of(VorlViewWin *view, VorlObject *object, int fill)
{
    // With a subdivision preview, the copy's surfaces are drawn, and their selection is read
    // through the proxy of each surface.
    VorlObject *copy = previewed_subdivision(object, view);
    const VorlObject *source = copy ? copy : object;
    const DisplayPositions shown(source);
    for (listitem *l = source->surfacelist; l; l = l->next) {
        Surface *surface = static_cast<Surface *>(l->data);
        // A surface of the copy with no proxy counts as unselected.
        const int selected = copy ? surface->proxy && surface->proxy->selected : surface->selected;
        if (!selected)
            continue;
        if (fill) {
            // Line surfaces have no area to fill, so only their edges are highlighted.
            if (surface->type != SURFACE_LINE)
                surface_render_triangulated(surface, 0, 0);
        } else {
            selected_surface_edges(shown, surface, copy != nullptr);
        }
    }
}

void render_selected_surfaces(VorlViewWin *view, int fill)
{
    walk_scene(world, [&](VorlObject *object) { selected_surfaces_of(view, object, fill); });
}

void selected_vertices_of(VorlViewWin *view, VorlObject *object)
{
    VorlObject *copy = previewed_subdivision(object, view);
    const VorlObject *source = copy ? copy : object;
    const DisplayPositions shown(source);
    // Each object's selected vertices go out as one GL_POINTS batch.
    glBegin(GL_POINTS);
    for (const listitem *l = source->vertexlist; l; l = l->next) {
        const Vertex *vertex = static_cast<const Vertex *>(l->data);
        const int selected = copy ? vertex->proxy && vertex->proxy->selected : vertex->selected;
        if (selected)
            vertex_at(shown, vertex);
    }
    glEnd();
}

void render_selected_vertices(VorlViewWin *view)
{
    walk_scene(world, [&](VorlObject *object) { selected_vertices_of(view, object); });
}

// ---- surface pass ----

void render_scene_object(VorlObject *object, int value, VorlViewWin *view, int filled)
{
    // Lights are never drawn in this pass; they appear only as markers in the overlay pass.
    if (object->type != OBJECT_LIGHT) {
        if (object->visible && !object->locked) {
            int draw = 1;
            // render_callback may veto the draw by returning 0. The record gives it the object,
            // its selection, the filled flag and the window's preview setting.
            if (render_callback) {
                render_object_t record = {object, static_cast<int>(object->selected), filled,
                                          window_preview_subdivided_objects(view)};
                draw = render_callback(&record);
            }
            if (draw)
                render_object_or_subdivision(object, object->selected, view, filled);
        } else if (view->is_3d()) {
            if (object->locked) {
                if (prefs.show_locked_3d)
                    render_locked_object(view, object);
            } else if (prefs.show_hidden_3d) {
                render_object_or_subdivision(object, value, view, filled);
            }
        } else if (object->locked) {
            render_locked_object(view, object);
        }
    }
}

void render_scene_objects(int value, VorlViewWin *view, int filled)
{
    walk_scene(
        world, Branch(),
        [&](VorlObject *object, const Branch &parent) {
            // Pass 1 marks the surface pass for the callbacks; the overlay pass uses 0.
            const Branch branch = enter_branch(object, parent, 1);
            render_scene_object(object, value, view, filled);
            return branch;
        },
        [](VorlObject *object, const Branch &branch) { leave_branch(object, branch, 1); });
}

// ---- overlay pass ----

void render_subdivision_cage_edges(VorlObject *copy, int selected)
{
    glDisable(GL_LIGHTING);
    if (prefs.smooth_surface_outlines)
        anti_alias_lines_on();
    outline_colour(selected);
    // Only edges with both ends on cage vertices are drawn, at the copy's stored positions. Null
    // edges or edges missing an end are skipped.
    if (const VorlEdgeArray *edges = copy->get_edges()) {
        glBegin(GL_LINES);
        for (int i = 0; i < edges->count; i++) {
            const VorlEdge_t *edge = edges->items[i];
            if (!edge || !edge->vertex1 || !edge->vertex2)
                continue;
            if (!(edge->vertex1->cage && edge->vertex2->cage))
                continue;
            glVertex3fv(&edge->vertex1->position.x);
            glVertex3fv(&edge->vertex2->position.x);
        }
        glEnd();
    }
    // Smoothing and blending are turned off whether or not anti-aliasing was switched on, and
    // lighting is left off.
    glDisable(GL_LINE_SMOOTH);
    glDisable(GL_BLEND);
}

void render_normals(const VorlObject *object)
{
    glDisable(GL_LIGHTING);
    glColor3ub(255, 0, 255);
    // Each surface gets one magenta line from its centre along the normal. For example, length 2
    // with centre (1,1,1) and normal (0,0,1) ends at (1,1,3).
    const float length = prefs.size_show_normals;
    glBegin(GL_LINES);
    for (const listitem *l = object->surfacelist; l; l = l->next) {
        const Surface *s = static_cast<const Surface *>(l->data);
        glVertex3f(s->centre.x, s->centre.y, s->centre.z);
        glVertex3f(s->centre.x + s->normal.x * length, s->centre.y + s->normal.y * length,
                   s->centre.z + s->normal.z * length);
    }
    glEnd();
}

int gets_centre_mark(const VorlObject *object)
{
    // Object mode marks polygon-like objects, group mode marks groups and top-level objects
    // (parent is world), and every other mode marks nothing.
    if (selectmode == kSelectObject)
        return object_is_polygon_like(object);
    if (selectmode == kSelectGroup)
        return object->type == OBJECT_GROUP || object->parent == world;
    return 0;
}

void render_editing_aids(VorlObject *object, int selected, VorlViewWin *view)
{
    const int perspective = view->is_3d();
    if (perspective ? prefs.show_vertices_3d : prefs.show_vertices)
        render_object_vertices_all(object, selected, view);

    VorlObject *copy = previewed_subdivision(object, view);
    // While a subdivision is previewed, the original surfaces can be drawn unfilled over it, as
    // the proxy cage.
    if (copy && (perspective ? prefs.show_proxy_subdivisions_3d
                             : prefs.show_proxy_subdivisions_orth))
        render_object_surfaces(object, selected, view, 0, 0);

    if (view->showeditable && view_draws_filled_surfaces_with_edges(view)) {
        // Over filled surfaces, a previewed object shows its cage edges in place of its own
        // outline.
        if (copy)
            render_subdivision_cage_edges(copy, selected);
        else
            render_object_outline(view, object, selected, 0);
    }

    // Normals and centre marks are left out while a manipulation is under way; names still show.
    if (!manipulation && view->showeditable &&
        (perspective ? prefs.show_3d_normals : prefs.show_normals_orth))
        render_normals(object);

    if (!manipulation && !perspective && prefs.show_objectcentres && object != world) {
        // With depth testing off, the centre mark shows through surfaces. Depth testing is turned
        // back on afterwards, because the rest of the overlay relies on it.
        glDisable(GL_DEPTH_TEST);
        set_col(selected ? 5 : 4);
        if (gets_centre_mark(object))
            draw_centre(object, view->scale);
        glEnable(GL_DEPTH_TEST);
    }

    if (object != world && object->showname && object->name) {
        if (selected)
            set_col(5);
        else
            glColor3ub(200, 200, 200);
        view->draw_text(object->loc.x, object->loc.y, object->loc.z, object->name);
    }
}

void render_object_overlay(VorlObject *object, int selected, VorlViewWin *view)
{
    if (object->visible && !object->locked) {
        if (object->type == OBJECT_JOINT) {
            // The dynamic_cast checks the type tag: an object tagged as a joint that is not a
            // VorlJoint is not drawn.
            if (VorlJoint *joint = dynamic_cast<VorlJoint *>(object))
                draw_joint(joint, selected);
        } else if (object->type == OBJECT_LIGHT) {
            if (VorlLightObject *light = dynamic_cast<VorlLightObject *>(object))
                draw_light_marker(view, light, selected, 0);
        } else {
            render_editing_aids(object, selected, view);
        }
    }
}

void render_object_overlays(VorlViewWin *view)
{
    walk_scene(
        world, Branch(),
        [&](VorlObject *object, const Branch &parent) {
            // A selected group shows its whole branch as selected.
            const Branch branch = enter_branch(object, parent, 0);
            // branch.selected is used rather than object->selected, so the inherited selection
            // colours the whole branch.
            render_object_overlay(object, branch.selected, view);
            return branch;
        },
        [](VorlObject *object, const Branch &branch) { leave_branch(object, branch, 0); });
}

void set_scene_lighting(int filled)
{
    // Lighting is on only for filled drawing outside picking. Depth testing is always left on.
    if (filled && !picking())
        glEnable(GL_LIGHTING);
    else
        glDisable(GL_LIGHTING);
    glEnable(GL_DEPTH_TEST);
}

// The scene itself: the pick pass, or the surfaces and the overlays.
void render_scene(VorlViewWin *view, int filled, int polygon_offset)
{
    // Picking draws only what can be picked, with no overlays and no polygon offset.
    if (picking()) {
        render_pickables(world, view);
        return;
    }
    if (polygon_offset) {
        // The offset pushes filled surfaces back in depth so that edges at the same depth win. It
        // is switched off before the overlay, so the overlay is not offset.
        glEnable(GL_POLYGON_OFFSET_FILL);
        glPolygonOffset(1.0f, 1.0f);
    }
    render_scene_objects(0, view, filled);
    if (polygon_offset)
        glDisable(GL_POLYGON_OFFSET_FILL);
    if (view->showeditable) {
        glDisable(GL_LIGHTING);
        // Edges and vertices lie exactly on their surfaces. The polygon
        // offset is not always resolvable (Mesa rounds a surface at the
        // middle of the depth range to the same value as its edges), so a
        // tie goes to the overlay.
        glDepthFunc(GL_LEQUAL);
        render_object_overlays(view);
        // The default comparison is restored for whatever draws next.
        glDepthFunc(GL_LESS);
    }
}

} // namespace

void view_render_common(VorlViewWin *view, int filled)
{
    // After the state reset, the order is: selection highlight (stippled fill, then edges),
    // selected vertices, the scene, then the mirrored scene.
    delete_unused_buffers(view);
    glShadeModel(GL_SMOOTH);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_BLEND);
    glEnable(GL_DEPTH_TEST);
    glDisable(GL_LIGHTING);
    // With no world, the GL state is still reset but nothing is drawn.
    if (!world)
        return;

    VorlSelection *selection = currentselection;
    if (view->showeditable && selection && selection->num_surfaces > 0 && !picking()) {
        set_col(5);
        // Culling is off so that back-facing selected surfaces are highlighted too.
        glDisable(GL_CULL_FACE);
        if (prefs.selected_surface_stipple) {
            glEnable(GL_POLYGON_STIPPLE);
            glPolygonStipple(p50);
            render_selected_surfaces(view, 1);
            glDisable(GL_POLYGON_STIPPLE);
        }
        // Selected edges use their own width, and the width goes back to 1 so later lines are not
        // thickened.
        glLineWidth(prefs.surface_selected_line_width);
        render_selected_surfaces(view, 0);
        glLineWidth(1.0f);
    }

    glEnable(GL_DEPTH_TEST);
    if (view->showeditable && selection && selection->num_vertices > 0 && !picking()) {
        glDisable(GL_LIGHTING);
        set_col(5);
        glPointSize(prefs.vert_size_selected);
        render_selected_vertices(view);
    }

    set_scene_lighting(filled);
    // The offset applies only in views that show editing aids.
    render_scene(view, filled, prefs.polygon_offset && view->showeditable);

    if (prefs.realtime_mirror) {
        opengl_push_matrix();
        // Values 1, 2 and 3 flip x, y and z. Any other nonzero value draws a second, unmirrored
        // copy.
        switch (prefs.realtime_mirror) {
        case 1:
            glScalef(-1, 1, 1);
            break;
        case 2:
            glScalef(1, -1, 1);
            break;
        case 3:
            glScalef(1, 1, -1);
            break;
        default:
            break;
        }
        // A mirroring scale reverses the winding of every polygon, so front faces become clockwise
        // until the restore after the pop.
        glFrontFace(GL_CW);
        set_scene_lighting(filled);
        // In the mirrored pass the offset follows prefs.polygon_offset alone.
        render_scene(view, filled, prefs.polygon_offset);
        opengl_pop_matrix();
        glFrontFace(GL_CCW);
    }
}
