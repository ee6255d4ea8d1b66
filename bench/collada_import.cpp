// collada_import.cpp: importing a 1,000,000-triangle COLLADA document beside
// the native load of the same mesh, each load the first of a fresh child
// process.
//
// Run on a Release build: bench_collada_import [triangles]. A child writes
// the benchmarks' triangle grid as a native file and as a COLLADA document
// (one triangles element over one positions source); then one child per
// load reads a file and reports its time.
#include "formats/collada_document.h"
#include "model/native_file.h"
#include "model/object_class.h"
#include "model/vertex.h"
#include "support/core.h"
#include "support/models.h"

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>

namespace {

// Times two ways of loading the same mesh, each in a fresh process. A first child builds the
// triangle grid and writes it both as a native file and as a COLLADA document; it then exits, so
// its memory does not weigh on the loads. Each load then runs in a child of its own, which starts
// the core, times one read and sends back the elapsed milliseconds and the surface count over a
// pipe. The parent prints one row per load and removes both files.
double now_ms()
{
    using namespace std::chrono;
    return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

bool write_collada(VorlObject *grid, const std::string &path)
{
    FILE *file = fopen(path.c_str(), "w");
    if (!file)
        return false;
    // The returned vertex count sizes both the float array and the accessor. The call comes before
    // the index loop below, which reads each vertex's index back through vorl_vertex_get_index.
    const int vertices = vorl_object_vertexlist_set_indexes(grid);
    fprintf(file, "<?xml version=\"1.0\"?>\n<COLLADA version=\"1.4.1\">\n"
                  "<asset><up_axis>Y_UP</up_axis></asset>\n"
                  "<library_geometries><geometry id=\"grid\"><mesh>\n"
                  "<source id=\"grid-pos\"><float_array id=\"grid-pos-a\" count=\"%d\">",
            3 * vertices);
    // Positions are written in vertexlist order, so each index in the p list must point at a
    // position written in that same order.
    for (listitem *link = grid->vertexlist; link; link = link->next) {
        const point3_t &p = ((Vertex *)link->data)->position;
        fprintf(file, "%.9g %.9g %.9g\n", p.x, p.y, p.z);
    }
    fprintf(file, "</float_array><technique_common><accessor source=\"#grid-pos-a\" count=\"%d\" "
                  "stride=\"3\"/></technique_common></source>\n"
                  "<vertices id=\"grid-v\"><input semantic=\"POSITION\" source=\"#grid-pos\"/></vertices>\n"
                  "<triangles count=\"%d\"><input semantic=\"VERTEX\" source=\"#grid-v\" offset=\"0\"/><p>",
            vertices, grid->numsurface);
    for (listitem *link = grid->surfacelist; link; link = link->next)
        for (listitem *corner = ((Surface *)link->data)->corners; corner; corner = corner->next)
            fprintf(file, "%d ", vorl_vertex_get_index(((svertex_t *)corner->data)->vertex));
    fprintf(file, "</p></triangles>\n</mesh></geometry></library_geometries>\n"
                  "<library_visual_scenes><visual_scene id=\"s\"><node id=\"n\" name=\"grid\">"
                  "<instance_geometry url=\"#grid\"/></node></visual_scene></library_visual_scenes>\n"
                  "<scene><instance_visual_scene url=\"#s\"/></scene>\n</COLLADA>\n");
    // The result of fclose is checked because it also reports buffered writes that failed.
    return fclose(file) == 0;
}

// Runs work in a child process; results: what it printed on the pipe, ""
// when it failed.
std::string in_child(const std::function<std::string()> &work)
{
    int fds[2];
    if (pipe(fds) != 0)
        return "";
    const pid_t child = fork();
    // The child sends its answer, then ends with _exit rather than returning into the parent's
    // code. Its status is 1 on a short write or an empty answer, so the parent can tell that the
    // work failed.
    if (child == 0) {
        close(fds[0]);
        const std::string answer = work();
        if (write(fds[1], answer.data(), answer.size()) != (ssize_t)answer.size())
            _exit(1);
        _exit(answer.empty() ? 1 : 0);
    }
    // The parent closes its own write end, so the read end sees end of file once the child exits.
    close(fds[1]);
    std::string out;
    return read_child(fds[0], child, &out) ? out : "";
}

}  // namespace

int main(int argc, char **argv)
{
    const int triangles = argc > 1 ? atoi(argv[1]) : 1000000;
    const std::string native = "/tmp/vorl-bench-collada.vorl";
    const std::string collada = "/tmp/vorl-bench-collada.dae";
    // A child writes the files, so the grid it builds stays out of the processes that time the
    // loads.
    const std::string written = in_child([&]() -> std::string {
        start_bench_core();
        VorlObject *grid = triangle_grid(triangles);
        object_add_child(vorl_get_world(), grid);
        if (!write_vorl_object(native.c_str(), vorl_get_world()) || !write_collada(grid, collada))
            return "";
        return "ok";
    });
    if (written.empty()) {
        fprintf(stderr, "could not write the files\n");
        return 1;
    }
    printf("%-28s %10s %10s\n", "load (fresh process)", "ms", "triangles");
    // Each path is held by reference to the strings above. The COLLADA load runs first.
    const struct {
        const char *label;
        bool collada;
        const std::string &path;
    } loads[] = {{"COLLADA import", true, collada}, {"native file", false, native}};
    for (const auto &load : loads) {
        const std::string line = in_child([&]() -> std::string {
            start_bench_core();
            // The COLLADA reader takes a non-const char pointer, so it is given a copy of the
            // path.
            std::string path = load.path;
            const double start = now_ms();
            VorlObject *top = load.collada ? vorl_import_collada(&path[0]) : readfile_vorl2(path.c_str());
            const double elapsed = now_ms() - start;
            char answer[64];
            // The answer is the time and the surface count, for example "812.3 1000000". A null
            // result becomes "", which marks the load as failed.
            snprintf(answer, sizeof answer, "%.1f %ld", elapsed, surfaces_below(top));
            return top ? answer : "";
        });
        print_load_row(load.label, line);
    }
    unlink(collada.c_str());
    unlink(native.c_str());
    return 0;
}
