// import_3ds.cpp: loading a 1,000,000-triangle 3DS file, through lib3ds and
// through the direct reader, beside the native load of the same mesh, each
// load the first of a fresh process.
//
// Run on a Release build: bench_import_3ds [triangles]. The program writes
// the benchmarks' triangle grid, cut into objects of at most 65535 faces
// (what 3DS counts hold), as a 3DS file with the direct writer and as a
// native file, then starts itself once per load and prints the times.
#include "formats/formats.h"
#include "model/native_file.h"
#include "model/object_class.h"
#include "model/world.h"
#include "support/core.h"
#include "support/models.h"

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

double now_ms()
{
    using namespace std::chrono;
    return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

int prepare(int triangles, const std::string &native, const std::string &three_ds)
{
    start_bench_core();
    VorlObject *world = vorl_get_world();
    const int per_object = 65000;
    for (int left = triangles; left > 0; left -= per_object)
        object_add_child(world, triangle_grid(std::min(left, per_object)));
    const double start = now_ms();
    if (!vorlSave3ds(three_ds.c_str(), world))
        return 1;
    const double saved = now_ms() - start;
    if (!write_vorl_object(native.c_str(), world))
        return 1;
    fprintf(stderr, "3DS file written by the direct writer in %.1f ms\n", saved);
    return 0;
}

// One load in this process: prints the milliseconds and the triangles.
int measure(const std::string &how, const std::string &path)
{
    start_bench_core();
    std::vector<char> words(path.begin(), path.end());
    words.push_back('\0');
    const double start = now_ms();
    VorlObject *top = how == "lib3ds"   ? do_lib3ds_load(words.data())
                      : how == "direct" ? vorl_import_3ds(path.c_str())
                                        : readfile_vorl2(path.c_str());
    const double elapsed = now_ms() - start;
    const long triangles = surfaces_below(top);
    printf("\n%.1f %ld\n", elapsed, triangles);
    return triangles > 0 ? 0 : 1;
}

// The last line this program prints when started with the arguments.
std::string run_self(const char *a, const char *b, const char *c)
{
    const std::string command = std::string("/proc/") + std::to_string(getpid()) + "/exe";
    int fds[2];
    if (pipe(fds) != 0)
        return "";
    const pid_t child = fork();
    if (child == 0) {
        dup2(fds[1], STDOUT_FILENO);
        close(fds[0]);
        execl(command.c_str(), command.c_str(), a, b, c, (char *)nullptr);
        _exit(127);
    }
    close(fds[1]);
    std::string out;
    const bool ok = read_child(fds[0], child, &out);
    const size_t end = out.find_last_not_of('\n');
    const size_t begin = end == std::string::npos ? 0 : out.rfind('\n', end) + 1;
    return ok ? out.substr(begin, end + 1 - begin) : "";
}

} // namespace

int main(int argc, char **argv)
{
    if (argc == 4 && !strcmp(argv[1], "measure"))
        return measure(argv[2], argv[3]);
    if (argc == 5 && !strcmp(argv[1], "prepare"))
        return prepare(atoi(argv[2]), argv[3], argv[4]);
    const int triangles = argc > 1 ? atoi(argv[1]) : 1000000;
    const std::string three_ds = "/tmp/vorl-bench-import.3ds";
    const std::string native = "/tmp/vorl-bench-import.vorl";
    const std::string count = std::to_string(triangles);
    const pid_t child = fork();
    if (child == 0) {
        execl("/proc/self/exe", "/proc/self/exe", "prepare", count.c_str(), native.c_str(),
              three_ds.c_str(), (char *)nullptr);
        _exit(127);
    }
    int status = 0;
    if (waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        fprintf(stderr, "could not write the files\n");
        return 1;
    }
    printf("%-28s %10s %10s\n", "load (fresh process)", "ms", "triangles");
    const struct {
        const char *label, *how;
        const std::string &path;
    } loads[] = {{"3DS through lib3ds", "lib3ds", three_ds},
                 {"3DS direct reader", "direct", three_ds},
                 {"native file", "native", native}};
    for (const auto &load : loads) {
        print_load_row(load.label, run_self("measure", load.how, load.path.c_str()));
    }
    unlink(three_ds.c_str());
    unlink(native.c_str());
    return 0;
}
