// geometry_algorithms.cpp: the convex hull, the Delaunay triangulation and the polygon
// reduction, each beside a peer on the same data.
//
// Run on a Release build: bench_geometry_algorithms [--runs N] [--reduce-runs N]
// [--hull-points N] [--delaunay-points N] [--triangles N] [--keep-files]
//   hull      `convexhull` over 1,000,000 random points in [-10, 10]^3, the vertices of one
//             object, all selected; the peer is `qconvex s` on the same points as the hull
//             sees them (truncated to 1/100000).
//   delaunay  `delaunay 0` over 100,000 random points in [-10, 10]^2 in the XY plane, one
//             object, all selected; the peer is `qdelaunay s` on the same points.
//   reduce    `reduce 10` (reduce_keep_original 0) of a closed bumpy UV sphere of 1,000,000
//             triangles, the object selected; the peer is meshopt_simplify on the same
//             positions and triangles, asked for our result's index count with target
//             error 1 so that the count decides.
// Our time is the command alone (selection made, no views), wall-clock, best of --runs
// (--reduce-runs for the reduction, 1 by default); the command is undone between runs.
// Qhull's time is its own "CPU seconds to compute hull (after input)", so that reading the
// text is not counted; its whole process, wall-clock, is printed beside for reference.
// meshoptimizer's time is the call alone, best of --runs. The reduction's error is the mean
// distance from the original vertices to the reduced surface, the same metric and points
// for both, and its result is printed as a digest, which a faster reduction must leave as
// it is. The data are seeded: every run sees the same points.
#include "model/bounds.h"
#include "model/object.h"
#include "model/object_class.h"
#include "model/prefs_values.h"
#include "model/vertex.h"
#include "model/world.h"
#include "modelling/convex_hull.h"
#include "modelling/delaunay.h"
#include "modelling/polygon_reduction.h"
#include "shell/selection.h"
#include "shell/undo.h"
#include "support/core.h"
#include "support/mesh_distance.h"
#include "support/object_geometry_digest.h"

#include <meshoptimizer.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace {

struct Options {
    int runs = 3;
    int reduce_runs = 1;
    int hull_points = 1000000;
    int delaunay_points = 100000;
    int triangles = 1000000;
    bool keep_files = false;
};

double now_seconds()
{
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

// A seeded source of doubles in [lo, hi): the same numbers on every machine.
class Random
{
  public:
    explicit Random(uint64_t seed) : state(seed) {}
    double uniform(double lo, double hi)
    {
        // splitmix64, top 53 bits.
        uint64_t z = (state += 0x9e3779b97f4a7c15ull);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
        z ^= z >> 31;
        return lo + (hi - lo) * (double)(z >> 11) * 0x1.0p-53;
    }

  private:
    uint64_t state;
};

// ---- the scene ----

// Makes the object the world's only child with nothing on the undo lists.
void alone(VorlObject *object)
{
    clear_all_undos();
    clear_all_redos();
    clear_selection();
    while (world->childrenlist)
        object_delete(static_cast<VorlObject *>(world->childrenlist->data));
    object_add_child(world, object);
}

void select_every_vertex(VorlObject *object)
{
    clear_selection();
    selectmode = kSelectVertex;
    vorl_selection_select_vertexlist(object->vertexlist);
}

void select_whole(VorlObject *object)
{
    clear_selection();
    selectmode = kSelectObject;
    vorl_select_object(object);
}

VorlObject *object_of_points(const std::vector<point3_t> &points)
{
    VorlObject *object = vorl_new_object();
    listitem *tail = nullptr;
    for (const point3_t &p : points)
        tail = vorl_object_add_vertex_fast(object, new_vertex_set(p.x, p.y, p.z), tail);
    return object;
}

// The world's child that is not `except`, or none.
VorlObject *other_child(VorlObject *except)
{
    for (listitem *link = world->childrenlist; link; link = link->next)
        if (link->data != except)
            return static_cast<VorlObject *>(link->data);
    return nullptr;
}

// Undoes the command just timed and drops it from the redo list too.
// Results: the world's first child afterwards (undoing a whole-world step
// puts back a copy of the world, so the object is another one then).
VorlObject *take_back()
{
    UNDO();
    clear_all_redos();
    return static_cast<VorlObject *>(world->childrenlist->data);
}

// ---- the peers' processes ----

struct PeerRun {
    bool ok = false;
    double own_seconds = 0;     // Qhull's "CPU seconds to compute hull (after input)"
    double process_seconds = 0; // the whole process, wall-clock
    std::string summary;        // what it wrote on standard error
};

std::string read_file(const std::string &path)
{
    std::string text;
    FILE *file = fopen(path.c_str(), "r");
    if (!file)
        return text;
    char buffer[4096];
    size_t length;
    while ((length = fread(buffer, 1, sizeof buffer, file)) > 0)
        text.append(buffer, length);
    fclose(file);
    return text;
}

// The number after `label` in text; NaN when it is not there.
double number_after(const std::string &text, const char *label)
{
    size_t at = text.find(label);
    if (at == std::string::npos)
        return std::numeric_limits<double>::quiet_NaN();
    return strtod(text.c_str() + at + strlen(label), nullptr);
}

FILE *create_or_exit(const std::string &path)
{
    FILE *file = fopen(path.c_str(), "w");
    if (!file) {
        perror(path.c_str());
        exit(1);
    }
    return file;
}

// Runs `program s` with the input file on standard input and its summary (standard
// error) into a file beside it.
PeerRun run_qhull(const char *program, const std::string &input)
{
    PeerRun run;
    const std::string summary_path = input + ".summary";
    double start = now_seconds();
    pid_t child = fork();
    if (child == 0) {
        int in = open(input.c_str(), O_RDONLY);
        int out = open("/dev/null", O_WRONLY);
        int err = open(summary_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (in < 0 || out < 0 || err < 0)
            _exit(127);
        dup2(in, 0);
        dup2(out, 1);
        dup2(err, 2);
        execlp(program, program, "s", (char *)nullptr);
        _exit(127);
    }
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child)
        return run;
    run.process_seconds = now_seconds() - start;
    run.summary = read_file(summary_path);
    unlink(summary_path.c_str());
    run.own_seconds = number_after(run.summary, "CPU seconds to compute hull (after input):");
    run.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0 && !std::isnan(run.own_seconds);
    if (!run.ok)
        fprintf(stderr, "%s failed (status %d):\n%s\n", program, status, run.summary.c_str());
    return run;
}

PeerRun best_qhull(const char *program, const std::string &input, int runs)
{
    PeerRun best;
    for (int i = 0; i < runs; i++) {
        PeerRun run = run_qhull(program, input);
        if (!run.ok)
            return run;
        if (!best.ok || run.own_seconds < best.own_seconds)
            best.own_seconds = run.own_seconds;
        if (!best.ok || run.process_seconds < best.process_seconds)
            best.process_seconds = run.process_seconds;
        best.summary = run.summary;
        best.ok = true;
    }
    return best;
}

// Best wall-clock time of `runs` calls of body, each after prepare and followed by
// after, neither of which is timed.
double best_of(int runs, const std::function<void()> &prepare, const std::function<void()> &body,
               const std::function<void()> &after)
{
    double best = std::numeric_limits<double>::infinity();
    for (int i = 0; i < runs; i++) {
        prepare();
        double start = now_seconds();
        body();
        best = std::min(best, now_seconds() - start);
        after();
    }
    return best;
}

// ---- the table ----

struct Row {
    std::string what;
    double ours = 0, peer = 0, peer_process = 0;
    std::string ours_result, peer_result;
    bool distance = false; // ours and peer are distances, not times
    std::string digest;    // of our result, where it must stay bit for bit the same
};

void print_row(const Row &row)
{
    char process[32] = "-";
    if (row.peer_process > 0)
        snprintf(process, sizeof process, "%.3f", row.peer_process);
    printf(row.distance ? "%-30s %9.6f %9.6f %7.2f %11s   %-32s %s\n"
                        : "%-30s %9.3f %9.3f %7.2f %11s   %-32s %s\n",
           row.what.c_str(), row.ours, row.peer, row.ours / row.peer, process,
           row.ours_result.c_str(), row.peer_result.c_str());
    if (!row.digest.empty())
        printf("%-30s %s\n", "  digest of our result", row.digest.c_str());
}

std::string text(const char *format, ...) __attribute__((format(printf, 1, 2)));
std::string text(const char *format, ...)
{
    char buffer[128];
    va_list args;
    va_start(args, format);
    vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    return buffer;
}

// The best run of a Qhull program on the input file (removed afterwards unless kept)
// into the row's peer figures; a failed run ends the benchmark.
PeerRun peer_into_row(const char *program, const std::string &input, const Options &options,
                      Row *row)
{
    PeerRun peer = best_qhull(program, input, options.runs);
    if (!options.keep_files)
        unlink(input.c_str());
    if (!peer.ok)
        exit(1);
    row->peer = peer.own_seconds;
    row->peer_process = peer.process_seconds;
    return peer;
}

// ---- convex hull ----

Row bench_hull(const Options &options, const std::string &directory)
{
    Random random(1);
    std::vector<point3_t> points((size_t)options.hull_points);
    for (point3_t &p : points)
        p = {(float)random.uniform(-10, 10), (float)random.uniform(-10, 10),
             (float)random.uniform(-10, 10)};

    // Qhull gets the coordinates the hull computes with: times 100000, truncated.
    const std::string input = directory + "/hull_points.txt";
    FILE *file = create_or_exit(input);
    fprintf(file, "3\n%zu\n", points.size());
    for (const point3_t &p : points)
        fprintf(file, "%.5f %.5f %.5f\n", (double)(int)(p.x * 100000.0) / 100000.0,
                (double)(int)(p.y * 100000.0) / 100000.0, (double)(int)(p.z * 100000.0) / 100000.0);
    fclose(file);

    VorlObject *cloud = object_of_points(points);
    alone(cloud);
    long vertices = 0, triangles = 0;
    Row row;
    row.what = text("hull of %zu points", points.size());
    row.ours = best_of(
        options.runs, [&] { select_every_vertex(cloud); }, [] { selected_make_convex_hull(); },
        [&] {
            VorlObject *hull = other_child(cloud);
            if (!hull) {
                fprintf(stderr, "convexhull made no object\n");
                exit(1);
            }
            vertices = list_count(hull->vertexlist);
            triangles = list_count(hull->surfacelist);
            cloud = take_back();
        });
    row.ours_result = text("%ld vertices, %ld faces", vertices, triangles);

    PeerRun peer = peer_into_row("qconvex", input, options, &row);
    row.peer_result =
        text("%.0f vertices, %.0f facets", number_after(peer.summary, "Number of vertices:"),
             number_after(peer.summary, "Number of facets:"));
    alone(vorl_new_object());
    return row;
}

// ---- Delaunay triangulation ----

Row bench_delaunay(const Options &options, const std::string &directory)
{
    Random random(2);
    std::vector<point3_t> points((size_t)options.delaunay_points);
    for (point3_t &p : points)
        p = {(float)random.uniform(-10, 10), (float)random.uniform(-10, 10), 0};

    const std::string input = directory + "/delaunay_points.txt";
    FILE *file = create_or_exit(input);
    fprintf(file, "2\n%zu\n", points.size());
    for (const point3_t &p : points)
        fprintf(file, "%.9g %.9g\n", (double)p.x, (double)p.y);
    fclose(file);

    VorlObject *plane = object_of_points(points);
    alone(plane);
    long triangles = 0;
    Row row;
    row.what = text("Delaunay of %zu points", points.size());
    row.ours = best_of(
        options.runs, [&] { select_every_vertex(plane); }, [] { selected_delaunay(0); },
        [&] {
            triangles = list_count(plane->surfacelist);
            if (!triangles) {
                fprintf(stderr, "delaunay made no triangles\n");
                exit(1);
            }
            plane = take_back();
        });
    row.ours_result = text("%ld triangles", triangles);

    PeerRun peer = peer_into_row("qdelaunay", input, options, &row);
    row.peer_result =
        text("%.0f regions", number_after(peer.summary, "Number of Delaunay regions:"));
    alone(vorl_new_object());
    return row;
}

// ---- polygon reduction ----

struct Mesh {
    std::vector<point3_t> positions;
    std::vector<unsigned> indices; // three per triangle, counter-clockwise from outside
};

// A closed UV sphere of about `triangles` triangles (slices x stacks with twice as many
// slices as stacks), its radius 1 with smooth bumps of 0.05 and a little seeded noise.
Mesh bumpy_sphere(int triangles)
{
    const int slices = std::max(3, (int)std::lround(std::sqrt((double)triangles)));
    const int stacks = std::max(2, slices / 2 + 1); // bands from pole to pole
    Random random(3);
    Mesh mesh;
    auto put = [&](double theta, double phi) {
        double radius =
            1 + 0.05 * std::sin(6 * theta) * std::sin(5 * phi) + random.uniform(-0.0005, 0.0005);
        mesh.positions.push_back({(float)(radius * std::sin(theta) * std::cos(phi)),
                                  (float)(radius * std::sin(theta) * std::sin(phi)),
                                  (float)(radius * std::cos(theta))});
    };
    const double pi = std::acos(-1.0);
    put(0, 0); // north pole, vertex 0
    for (int ring = 1; ring < stacks; ring++)
        for (int s = 0; s < slices; s++)
            put(pi * ring / stacks, 2 * pi * s / slices);
    put(pi, 0); // south pole
    const unsigned south = (unsigned)mesh.positions.size() - 1;
    auto at = [&](int ring, int s) { return 1u + (unsigned)((ring - 1) * slices + s % slices); };
    auto triangle = [&](unsigned a, unsigned b, unsigned c) {
        mesh.indices.insert(mesh.indices.end(), {a, b, c});
    };
    for (int s = 0; s < slices; s++) {
        triangle(0, at(1, s), at(1, s + 1));
        for (int ring = 1; ring + 1 < stacks; ring++) {
            triangle(at(ring, s), at(ring + 1, s), at(ring + 1, s + 1));
            triangle(at(ring, s), at(ring + 1, s + 1), at(ring, s + 1));
        }
        triangle(south, at(stacks - 1, s + 1), at(stacks - 1, s));
    }
    return mesh;
}

VorlObject *object_of_mesh(const Mesh &mesh)
{
    VorlObject *object = vorl_new_object();
    object_set_name(object, "sphere");
    std::vector<Vertex *> vertices;
    vertices.reserve(mesh.positions.size());
    listitem *vertex_tail = nullptr;
    for (const point3_t &p : mesh.positions) {
        vertices.push_back(new_vertex_set(p.x, p.y, p.z));
        vertex_tail = vorl_object_add_vertex_fast(object, vertices.back(), vertex_tail);
    }
    listitem *surface_tail = nullptr;
    for (size_t i = 0; i < mesh.indices.size(); i += 3) {
        Surface *surface = new_surface();
        for (size_t k = 0; k < 3; k++)
            surface_add_vertex(surface, vertices[mesh.indices[i + k]], 0, 0);
        surface_tail = object_add_surface_fast(object, surface, surface_tail);
    }
    object_calc_normals_force(object);
    return object;
}

void bench_reduce(const Options &options, Row *time_row, Row *error_row)
{
    const int percent = 10;
    Mesh mesh = bumpy_sphere(options.triangles);
    const long triangles_before = (long)mesh.indices.size() / 3;

    VorlObject *sphere = object_of_mesh(mesh);
    alone(sphere);
    prefs.reduce_keep_original = 0;
    long vertices_after = 0, triangles_after = 0;
    double our_error = 0;
    std::string digest;
    time_row->what = text("reduction of %ld triangles", triangles_before);
    time_row->ours = best_of(
        options.reduce_runs, [&] { select_whole(sphere); },
        [&] { selected_objects_reduce(percent); },
        [&] {
            vertices_after = list_count(sphere->vertexlist);
            triangles_after = list_count(sphere->surfacelist);
            if (triangles_after == triangles_before || !triangles_after) {
                fprintf(stderr, "reduce left %ld triangles of %ld\n", triangles_after,
                        triangles_before);
                exit(1);
            }
            our_error = mean_distance_to_surfaces(mesh.positions, sphere);
            const std::string made = object_geometry_digest(sphere);
            if (!digest.empty() && made != digest) {
                fprintf(stderr, "reduce gave %s after %s\n", made.c_str(), digest.c_str());
                exit(1);
            }
            digest = made;
            sphere = take_back();
        });
    time_row->ours_result = text("%ld vertices, %ld triangles", vertices_after, triangles_after);
    time_row->digest = digest;

    std::vector<unsigned> reduced(mesh.indices.size());
    size_t index_count = 0;
    time_row->peer = best_of(
        options.runs, [] {},
        [&] {
            index_count = meshopt_simplify(reduced.data(), mesh.indices.data(), mesh.indices.size(),
                                           &mesh.positions[0].x, mesh.positions.size(),
                                           sizeof(point3_t), (size_t)triangles_after * 3, 1.0f);
        },
        [] {});
    reduced.resize(index_count);
    std::vector<unsigned> used(reduced);
    std::sort(used.begin(), used.end());
    const long peer_vertices = (long)(std::unique(used.begin(), used.end()) - used.begin());
    time_row->peer_result =
        text("%ld vertices, %ld triangles", peer_vertices, (long)index_count / 3);

    const double peer_error =
        mean_distance_to_triangles(mesh.positions, &mesh.positions[0].x, mesh.positions.size(),
                                   reduced.data(), reduced.size());
    error_row->what = "reduction: mean distance";
    error_row->distance = true;
    error_row->ours = our_error;
    error_row->peer = peer_error;
    error_row->ours_result = "from the original vertices";
    error_row->peer_result = "to the reduced surface";
    alone(vorl_new_object());
}

bool parse_options(int argc, char **argv, Options *options)
{
    for (int i = 1; i < argc; i++) {
        std::string arg = argv[i];
        auto count = [&](int *value) {
            if (i + 1 >= argc || (*value = atoi(argv[++i])) < 1) {
                fprintf(stderr, "%s wants a positive number\n", arg.c_str());
                return false;
            }
            return true;
        };
        bool ok = arg == "--keep-files"        ? (options->keep_files = true)
                  : arg == "--runs"            ? count(&options->runs)
                  : arg == "--reduce-runs"     ? count(&options->reduce_runs)
                  : arg == "--hull-points"     ? count(&options->hull_points)
                  : arg == "--delaunay-points" ? count(&options->delaunay_points)
                  : arg == "--triangles"       ? count(&options->triangles)
                                               : false;
        if (!ok) {
            fprintf(stderr,
                    "usage: %s [--runs N] [--reduce-runs N] [--hull-points N] "
                    "[--delaunay-points N] [--triangles N] [--keep-files]\n",
                    argv[0]);
            return false;
        }
    }
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    Options options;
    if (!parse_options(argc, argv, &options))
        return 2;
    char directory[] = "/tmp/vorl_geometry_XXXXXX";
    if (!mkdtemp(directory)) {
        perror("mkdtemp");
        return 1;
    }
    start_bench_core();

    // The commands' own messages come first; the table is printed at the end.
    std::vector<Row> rows(4);
    rows[0] = bench_hull(options, directory);
    rows[1] = bench_delaunay(options, directory);
    bench_reduce(options, &rows[2], &rows[3]);
    if (!options.keep_files)
        rmdir(directory);
    else
        printf("peer input files kept in %s\n", directory);

    printf("\n%-30s %9s %9s %7s %11s   %-32s %s\n", "", "ours", "peer", "ratio", "peer_proc_s",
           "our result", "peer result");
    for (const Row &row : rows)
        print_row(row);
    printf("ratio = ours / peer. Times in seconds, best of %d (our reduction: %d); Qhull's is its "
           "own CPU time after reading the input, peer_proc_s its whole process. Distances in "
           "model units (sphere radius 1).\n",
           options.runs, options.reduce_runs);
    return 0;
}
