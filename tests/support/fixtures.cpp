// fixtures.cpp: small scenes built in code for the tests (C++ tests and the Tcl test shell).
#include "support/fixtures.h"

#include "model/bounds.h"
#include "model/entity.h"
#include "model/matrix.h"
#include "model/object.h"
#include "model/object_class.h"
#include "model/surface.h"
#include "model/texture.h"
#include "model/vertex.h"
#include "model/world.h"
#include "shell/selection.h"
#include "shell/undo.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <set>
#include <string>
#include <vector>

namespace fixture {

namespace {

// The number of triangles in the "chain" scene, link0 to link29.
constexpr int kChainLength = 30;

VorlObject *named_object(const char *name)
{
    VorlObject *object = vorl_new_object();
    object_set_name(object, name);
    return object;
}

Vertex *vertex_at(VorlObject *object, float x, float y, float z)
{
    Vertex *vertex = new_vertex_set(x, y, z);
    object_add_vertex(object, vertex);
    return vertex;
}

namespace {

// A new surface over the numbered vertices, with the corners of a unit
// square as texture coordinates round and round.
Surface *polygon_of(Vertex *const *vertices, const int *corners, int count)
{
    // Corner i gets (kU[i % 4], kV[i % 4]), so a triangle gets (0,0), (1,0), (1,1), and a fifth
    // corner of a pentagon starts again at (0,0).
    static const float kU[4] = {0, 1, 1, 0};
    static const float kV[4] = {0, 0, 1, 1};
    Surface *surface = new_surface();
    // Each call is given the tail returned by the one before, so corners follow the order of the
    // corners array without walking the list.
    listitem *tail = nullptr;
    for (int i = 0; i < count; i++)
        tail = surface_add_vertex_fast(surface, vertices[corners[i]], kU[i % 4], kV[i % 4], tail);
    return surface;
}

} // namespace

void add_polygon(VorlObject *object, Vertex *const *vertices, const int *corners, int count)
{
    object_add_surface(object, polygon_of(vertices, corners, count));
}

VorlObject *find_below(VorlObject *object, const char *name)
{
    // The object itself is tried before its children, and children in list order, so the first
    // match depth first wins; an unnamed object is skipped.
    if (object->name && !strcmp(object->name, name))
        return object;
    for (listitem *link = object->childrenlist; link; link = link->next)
        if (VorlObject *found = find_below(static_cast<VorlObject *>(link->data), name))
            return found;
    return nullptr;
}

} // namespace

void reset_scene()
{
    init_classes();
    // Records may own objects of the old scene: they go first.
    clear_all_undos();
    clear_all_redos();
    // There is no world on the first call, so there is nothing to free.
    if (world)
        object_free(world);
    world = new_world();
    // The lights are rescanned after the new world replaces the old one, so no light of the old
    // scene is left in the list.
    scan_lights();
    selectmode = kSelectGroup;
    clear_selection();
}

VorlObject *cube(const char *name, point3_t corner, float size)
{
    VorlObject *object = named_object(name);
    Vertex *v[8];
    for (int i = 0; i < 8; i++) {
        // Vertex i's offsets are chosen by set membership: x for 1, 2, 5, 6; y for 2, 3, 6, 7; z
        // for 4 to 7. For example, i = 6 gives (size, size, size) and i = 3 gives (0, size, 0).
        const float x = (i == 1 || i == 2 || i == 5 || i == 6) ? size : 0.0f;
        const float y = (i == 2 || i == 3 || i == 6 || i == 7) ? size : 0.0f;
        const float z = i >= 4 ? size : 0.0f;
        v[i] = vertex_at(object, corner.x + x, corner.y + y, corner.z + z);
    }
    static const int kFaces[6][4] = {{0, 3, 2, 1}, {4, 5, 6, 7}, {0, 1, 5, 4},
                                     {2, 3, 7, 6}, {0, 4, 7, 3}, {1, 2, 6, 5}};
    for (const int *face : kFaces)
        add_polygon(object, v, face, 4);
    object_calc_normals_force(object);
    return object;
}

VorlObject *grid(const char *name, int columns, int rows, point3_t corner, float size)
{
    VorlObject *object = named_object(name);
    // There are columns + 1 vertices per row, and vertex (c, r) sits at index r * across + c. In a
    // 4 x 4 grid, quad c = 1, r = 2 uses 11, 12, 17, 16.
    const int across = columns + 1;
    Vertex **v = new Vertex *[across * (rows + 1)];
    for (int r = 0; r <= rows; r++)
        for (int c = 0; c <= columns; c++)
            v[r * across + c] = vertex_at(object, corner.x + c * size, corner.y + r * size,
                                          corner.z);
    for (int r = 0; r < rows; r++)
        for (int c = 0; c < columns; c++) {
            const int quad[4] = {r * across + c, r * across + c + 1, (r + 1) * across + c + 1,
                                 (r + 1) * across + c};
            add_polygon(object, v, quad, 4);
        }
    // The array is only an index table; the vertices themselves were handed to the object by
    // vertex_at.
    delete[] v;
    object_calc_normals_force(object);
    return object;
}

VorlObject *triangle(const char *name, point3_t origin)
{
    VorlObject *object = named_object(name);
    Vertex *v[3] = {vertex_at(object, origin.x, origin.y, origin.z),
                    vertex_at(object, origin.x + 1, origin.y, origin.z),
                    vertex_at(object, origin.x, origin.y + 1, origin.z)};
    static const int kCorners[3] = {0, 1, 2};
    add_polygon(object, v, kCorners, 3);
    object_calc_normals_force(object);
    return object;
}

VorlObject *mesh(const char *name, const std::vector<point3_t> &points,
                 const std::vector<std::vector<int>> &polygons)
{
    VorlObject *object = named_object(name);
    // Appended behind a tail: the models of the speed tests are large.
    std::vector<Vertex *> v;
    v.reserve(points.size());
    listitem *vertex_tail = nullptr;
    for (const point3_t &p : points) {
        v.push_back(new_vertex_set(p.x, p.y, p.z));
        // The tail returned by each append is passed back on the next one.
        vertex_tail = vorl_object_add_vertex_fast(object, v.back(), vertex_tail);
    }
    listitem *surface_tail = nullptr;
    for (const std::vector<int> &polygon : polygons)
        surface_tail =
            object_add_surface_fast(object, polygon_of(v.data(), polygon.data(), (int)polygon.size()),
                                    surface_tail);
    object_calc_normals_force(object);
    return object;
}

VorlObject *hemisphere(const char *name, int segments, int rings)
{
    std::vector<point3_t> points = {{0, 0, 1}};
    for (int ring = 1; ring <= rings; ring++) {
        // The polar angle runs from pi/2 / rings at the first ring to pi/2 at the last, so the
        // last ring lies on z = 0. The turn angle is spaced 2 pi / segments around the axis.
        const double polar = M_PI / 2 * ring / rings;
        for (int i = 0; i < segments; i++) {
            const double turn = 2 * M_PI * i / segments;
            points.push_back({float(std::sin(polar) * std::cos(turn)),
                              float(std::sin(polar) * std::sin(turn)), float(std::cos(polar))});
        }
    }
    // Maps (ring, i) to a point index past the pole at 0, and i % segments closes each ring. With
    // segments = 8, at(1, 8) = at(1, 0) = 1 and at(2, 3) = 12.
    auto at = [segments](int ring, int i) { return 1 + (ring - 1) * segments + i % segments; };
    std::vector<std::vector<int>> polygons;
    // The mesh has segments fan triangles plus (rings - 1) * segments quads, which is segments *
    // rings polygons in all.
    polygons.reserve((size_t)segments * rings);
    for (int i = 0; i < segments; i++)
        polygons.push_back({0, at(1, i), at(1, i + 1)});
    for (int ring = 1; ring < rings; ring++)
        for (int i = 0; i < segments; i++)
            polygons.push_back({at(ring, i), at(ring + 1, i), at(ring + 1, i + 1), at(ring, i + 1)});
    return mesh(name, points, polygons);
}

VorlObject *group(const char *name)
{
    VorlObject *object = vorl_new_group();
    object_set_name(object, name);
    return object;
}

VorlObject *light(const char *name, point3_t at)
{
    VorlObject *object = new_object(OBJECT_LIGHT);
    object_set_name(object, name);
    // A light has no vertices, so its position is given only by loc.
    object->loc = at;
    return object;
}

VorlObject *add(VorlObject *parent, VorlObject *child)
{
    object_add_child(parent, child);
    return child;
}

VorlObject *add_to_world(VorlObject *object)
{
    object_add_child(world, object);
    // The lights are rescanned only when a light is added, so the new one takes part in lighting.
    if (object_is_light(object))
        scan_lights();
    return object;
}

VorlObject *find(const char *name)
{
    // A missing world or a null name gives NULL instead of a search.
    return world && name ? find_below(world, name) : nullptr;
}

void hide(VorlObject *object)
{
    object_set_visible(object, 0);
}

void lock(VorlObject *object)
{
    object_set_locked(object, 1);
}

VorlObject *build_scene(const char *name)
{
    // A null name is treated as "", which matches no scene and gives NULL.
    const std::string scene = name ? name : "";
    if (scene == "cube")
        return add_to_world(cube("cube"));
    if (scene == "two_cubes") {
        VorlObject *first = add_to_world(cube("cube1"));
        add_to_world(cube("cube2", {3, 0, 0}));
        return first;
    }
    if (scene == "grid")
        return add_to_world(grid("grid"));
    if (scene == "groups") {
        VorlObject *outer = add_to_world(group("outer"));
        VorlObject *middle = add(outer, group("middle"));
        VorlObject *inner = add(middle, group("inner"));
        add(inner, cube("leaf"));
        return outer;
    }
    if (scene == "chain") {
        VorlObject *first = add_to_world(triangle("link0"));
        VorlObject *last = first;
        for (int i = 1; i < kChainLength; i++) {
            const std::string link_name = "link" + std::to_string(i);
            // Each link becomes the child of the one before it, so the chain nests kChainLength
            // deep rather than sitting side by side in the world.
            last = add(last, triangle(link_name.c_str(), {static_cast<float>(i), 0, 0}));
        }
        return first;
    }
    if (scene == "parent") {
        VorlObject *body = add_to_world(cube("body"));
        add(body, cube("arm", {2, 0, 0}));
        add(body, cube("leg", {0, -2, 0}));
        return body;
    }
    if (scene == "light")
        return add_to_world(light("lamp", {1, 2, 3}));
    if (scene == "far") {
        VorlObject *remote = add_to_world(group("remote"));
        remote->loc = {5e8f, 3, -2};
        add(remote, cube("speck", {0.1f, 0.2f, 0.3f}, 1e-3f));
        add(remote, cube("giant", {1e9f, -1e9f, 3e8f}, 7));
        VorlObject *sliver = add_to_world(triangle("sliver"));
        static const point3_t kCorners[] = {{1e9f, 1, 0.1f}, {1, 1e9f, 0.3f}, {0.7f, 0.2f, -1e9f}};
        int i = 0;
        // The triangle's three vertices are overwritten in vertex-list order, and the normals are
        // recomputed for the new shape.
        for (listitem *link = sliver->vertexlist; link; link = link->next)
            static_cast<Vertex *>(link->data)->position = kCorners[i++];
        object_calc_normals_force(sliver);
        return remote;
    }
    if (scene == "uv_sheet") {
        // Corners in order from each quad's lower left, counter-clockwise.
        VorlObject *sheet = add_to_world(mesh("sheet", {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0},
                                                        {2, 0, 0}, {2, 1, 0}},
                                              {{0, 1, 2, 3}, {1, 4, 5, 2}}));
        static const float kUvs[2][4][2] = {
            {{0.2f, 0.5f}, {0.4f, 0.5f}, {0.4f, 0.9f}, {0.2f, 0.9f}},  // left quad
            {{0.5f, 0.1f}, {0.7f, 0.1f}, {0.7f, 0.3f}, {0.5f, 0.3f}}}; // right quad
        for (listitem *surface = sheet->surfacelist; surface; surface = surface->next) {
            listitem *corners = static_cast<Surface *>(surface->data)->corners;
            // Mesh prepends surfaces, so list order cannot tell the quads apart; instead, only the
            // left quad has a first corner with x = 0, and c counts its corners in order.
            const int s = static_cast<svertex_t *>(corners->data)->vertex->position.x == 0 ? 0 : 1;
            int c = 0;
            for (listitem *link = corners; link; link = link->next, c++) {
                static_cast<svertex_t *>(link->data)->u = kUvs[s][c][0];
                static_cast<svertex_t *>(link->data)->v = kUvs[s][c][1];
            }
        }
        return sheet;
    }
    if (scene == "all") {
        VorlObject *first = nullptr;
        for (const char *part :
             {"cube", "two_cubes", "grid", "groups", "chain", "parent", "light"}) {
            // Scenes are built recursively, and the first one's result ("cube") is returned.
            VorlObject *added = build_scene(part);
            if (!first)
                first = added;
        }
        return first;
    }
    return nullptr;
}

namespace {

VorlImage *load_blank_image(char *path)
{
    // The image is 1 x 1 with 3 channels, and the zeroed calloc bytes make it black; the file at
    // path is never opened.
    VorlImage *image = new_vorlimage(path);
    vorl_image_set_dim(image, 1, 1, 3);
    vorl_image_set_data(image, static_cast<unsigned char *>(calloc(3, 1)));
    return image;
}

} // namespace

void register_blank_texture_loader(const char *suffix)
{
    // The set persists across calls for the whole process, and insert reports false for a suffix
    // already seen, so each loader is registered once.
    static std::set<std::string> registered;
    if (registered.insert(suffix).second)
        vorl_register_texture_loader(suffix, "blank test images", load_blank_image);
}

void place(VorlObject *object, const float *R, point3_t t)
{
    // Each vertex is mapped from the object's frame into the world with R and t, and R and t are
    // then stored as rot and loc so that the object and its vertices agree.
    for (listitem *link = object->vertexlist; link; link = link->next) {
        Vertex *vertex = static_cast<Vertex *>(link->data);
        point3_t p;
        point_transform_local_to_global(&p, R, &t, &vertex->position);
        vertex->position = p;
    }
    matrix_copy(R, object->rot);
    object->loc = t;
}

int live_entity_count()
{
    // get_all hands back a new list, which is freed once it has been counted.
    listitem *all = live_entities.get_all();
    const int count = list_count(all);
    list_free(&all);
    return count;
}

} // namespace fixture
