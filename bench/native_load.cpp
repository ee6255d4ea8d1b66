// native_load.cpp: loading a native model file of 20k, 200k and 1M triangles, side by side
// with the floors it is measured against, each load the first of a fresh process.
//
// Run on a Release build: bench_native_load [--runs N] [--sizes 20000,200000,...]. For each
// size the program writes the benchmarks' triangle grid as a native file (timing the save)
// and as an OBJ file of the same mesh, then starts itself once per measurement and run:
//   read   the core reader, as loading a file uses it (readfile_vorl2);
//   floor  a minimal parse of the same native file into flat arrays with std::from_chars;
//   peer   the OBJ file through the Open Asset Import Library (ReadFile, no
//          post-processing).
// Each child loads once, so the cost of fresh memory is in every figure; peak_B/tri is how
// far the child's peak resident memory (VmHWM) rose over what it held before the load,
// per triangle. With --runs N each figure is the median of N children.
#include "model/native_file.h"
#include "model/object_class.h"
#include "model/vertex.h"
#include "support/core.h"
#include "support/floor_parse.h"
#include "support/resident.h"
#include "support/models.h"

#include <assimp/Importer.hpp>
#include <assimp/scene.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

double now_ms()
{
    using namespace std::chrono;
    return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

// ---- the files ----

// The grid as an OBJ file: the same positions, and the texture coordinates
// of its corners (the grid uses four pairs).
bool write_obj(VorlObject *grid, const std::string &path)
{
    FILE *file = fopen(path.c_str(), "w");
    if (!file)
        return false;
    vertexlist_set_index(grid->vertexlist);
    for (listitem *link = grid->vertexlist; link; link = link->next) {
        const point3_t &p = ((Vertex *)link->data)->position;
        fprintf(file, "v %g %g %g\n", p.x, p.y, p.z);
    }
    fputs("vt 0 0\nvt 1 0\nvt 1 1\nvt 0 1\n", file);
    for (listitem *link = grid->surfacelist; link; link = link->next) {
        fputc('f', file);
        for (listitem *c = ((Surface *)link->data)->corners; c; c = c->next) {
            svertex_t *corner = (svertex_t *)c->data;
            int uv = corner->u == 0 ? (corner->v == 0 ? 1 : 4) : (corner->v == 0 ? 2 : 3);
            fprintf(file, " %ld/%d", (long)corner->vertex->index + 1, uv);
        }
        fputc('\n', file);
    }
    return fclose(file) == 0;
}

// ---- the children: one measurement each, one line of results ----

// prepare N native obj: writes both files; prints the save's time.
int prepare(int triangles, const std::string &native, const std::string &obj)
{
    start_bench_core();
    VorlObject *model = vorl_new_world();
    VorlObject *grid = triangle_grid(triangles);
    object_add_child(model, grid);
    double start = now_ms();
    if (!write_vorl_object(native.c_str(), model))
        return 1;
    double saved = now_ms() - start;
    if (!write_obj(grid, obj))
        return 1;
    printf("%.3f\n", saved);
    return 0;
}

// measure read|floor|peer path: prints milliseconds, peak growth in bytes
// and the triangles (surfaces, faces) loaded.
int measure(const std::string &what, const std::string &path)
{
    if (what == "read")
        start_bench_core();
    reset_peak();
    const long long baseline = status_bytes("VmHWM");
    double start = now_ms();
    size_t triangles = 0;
    if (what == "read") {
        VorlObject *top = readfile_vorl2(path.c_str());
        for (listitem *link = top ? top->childrenlist : nullptr; link; link = link->next)
            triangles += ((VorlObject *)link->data)->numsurface;
    } else if (what == "floor") {
        FlatMesh mesh;
        triangles = parse_floor(whole_file(path), &mesh);
    } else {
        Assimp::Importer importer;
        const aiScene *scene = importer.ReadFile(path, 0);
        for (unsigned i = 0; scene && i < scene->mNumMeshes; i++)
            triangles += scene->mMeshes[i]->mNumFaces;
    }
    double elapsed = now_ms() - start;
    printf("%.3f %lld %zu\n", elapsed, status_bytes("VmHWM") - baseline, triangles);
    return triangles > 0 ? 0 : 1;
}

// ---- the driver ----

// Runs this program with the arguments; its standard output, "" when it
// failed.
std::string run_self(const std::vector<std::string> &args)
{
    int pipe_fds[2];
    if (pipe(pipe_fds) != 0)
        return "";
    pid_t child = fork();
    if (child == 0) {
        dup2(pipe_fds[1], STDOUT_FILENO);
        close(pipe_fds[0]);
        close(pipe_fds[1]);
        // The reader's messages go to standard output: only the last line
        // is read.
        std::vector<char *> argv;
        static char self[] = "/proc/self/exe";
        argv.push_back(self);
        for (const std::string &arg : args)
            argv.push_back(const_cast<char *>(arg.c_str()));
        argv.push_back(nullptr);
        execv(self, argv.data());
        _exit(127);
    }
    close(pipe_fds[1]);
    std::string output;
    char buffer[4096];
    ssize_t length;
    while ((length = read(pipe_fds[0], buffer, sizeof buffer)) > 0)
        output.append(buffer, (size_t)length);
    close(pipe_fds[0]);
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status) ||
        WEXITSTATUS(status) != 0)
        return "";
    return output;
}

// The last line of a child's output.
std::string last_line(const std::string &output)
{
    size_t end = output.find_last_not_of('\n');
    if (end == std::string::npos)
        return "";
    size_t start = output.rfind('\n', end);
    return output.substr(start == std::string::npos ? 0 : start + 1, end + 1 - (start + 1));
}

double median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

struct Figures {
    double ms = 0;
    double peak = 0; // bytes
    bool ok = true;
};

Figures measured(const char *what, const std::string &path, int runs, size_t triangles)
{
    std::vector<double> times, peaks;
    Figures figures;
    for (int run = 0; run < runs; run++) {
        double ms = 0, peak = 0;
        size_t loaded = 0;
        std::string line = last_line(run_self({"measure", what, path}));
        if (sscanf(line.c_str(), "%lf %lf %zu", &ms, &peak, &loaded) != 3 || loaded < triangles) {
            fprintf(stderr, "%s of %s failed: '%s'\n", what, path.c_str(), line.c_str());
            figures.ok = false;
            return figures;
        }
        times.push_back(ms);
        peaks.push_back(peak);
    }
    figures.ms = median(times);
    figures.peak = median(peaks);
    return figures;
}

long long file_size(const std::string &path)
{
    FILE *file = fopen(path.c_str(), "rb");
    if (!file)
        return 0;
    fseek(file, 0, SEEK_END);
    long long size = ftell(file);
    fclose(file);
    return size;
}

int drive(const std::vector<int> &sizes, int runs)
{
    char directory[] = "/tmp/vorl_native_load_XXXXXX";
    if (!mkdtemp(directory)) {
        perror("mkdtemp");
        return 1;
    }
    printf("%9s %8s %9s %9s %9s %10s %10s %9s %10s %10s\n", "triangles", "file_MB", "save_ms",
           "read_ms", "floor_ms", "peer_ms", "read/floor", "read/peer", "peak_B/tri",
           "floor_B/tri");
    int status = 0;
    for (int triangles : sizes) {
        const std::string base = std::string(directory) + "/grid" + std::to_string(triangles);
        const std::string native = base + ".vorl", obj = base + ".obj";
        double save_ms = 0;
        if (sscanf(last_line(run_self({"prepare", std::to_string(triangles), native, obj}))
                       .c_str(),
                   "%lf", &save_ms) != 1) {
            fprintf(stderr, "could not write the files of %d triangles\n", triangles);
            status = 1;
            continue;
        }
        // The grid has at least the triangles asked for.
        Figures read = measured("read", native, runs, triangles);
        Figures floor = measured("floor", native, runs, triangles);
        Figures peer = measured("peer", obj, runs, triangles);
        if (!read.ok || !floor.ok || !peer.ok)
            status = 1;
        printf("%9d %8.1f %9.1f %9.1f %9.1f %10.1f %10.2f %9.2f %10.0f %10.0f\n", triangles,
               file_size(native) / (1024.0 * 1024.0), save_ms, read.ms, floor.ms, peer.ms,
               read.ms / floor.ms, read.ms / peer.ms, read.peak / triangles,
               floor.peak / triangles);
        fflush(stdout);
        unlink(native.c_str());
        unlink(obj.c_str());
    }
    rmdir(directory);
    return status;
}

std::vector<int> sizes_of(const char *list)
{
    std::vector<int> sizes;
    for (const char *p = list; *p;) {
        sizes.push_back(atoi(p));
        p += strcspn(p, ",");
        if (*p)
            p++;
    }
    return sizes;
}

} // namespace

int main(int argc, char **argv)
{
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() == 4 && args[0] == "prepare")
        return prepare(atoi(args[1].c_str()), args[2], args[3]);
    if (args.size() == 3 && args[0] == "measure")
        return measure(args[1], args[2]);
    std::vector<int> sizes = {20000, 200000, 1000000};
    int runs = 1;
    for (size_t i = 0; i + 1 < args.size(); i += 2) {
        if (args[i] == "--runs")
            runs = std::max(1, atoi(args[i + 1].c_str()));
        else if (args[i] == "--sizes")
            sizes = sizes_of(args[i + 1].c_str());
    }
    return drive(sizes, runs);
}
