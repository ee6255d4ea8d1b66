// first_frame.cpp: load_file of a large model with the four views on screen, until every
// view shows the model, beside a minimal parse of the same file; each the first of a fresh
// process.
//
// Needs an X server: run on a Release build as
//   xvfb-run -a -s "-screen 0 1280x1024x24" bench_first_frame [--runs N] [--sizes 200000,...]
// For each size (default 200,000 and 1,000,000 triangles) a child process writes the
// benchmarks' triangle grid as a native file; then, once per run and in turn, a fresh child
// times
//   floor  the whole file read and its numbers parsed into flat arrays with std::from_chars
//          (support/floor_parse.h), the least any reader does;
//   read   the native reader alone (readfile_vorl2), as load_file uses it;
//   load   "vorl load_file" with the four views of bench_view_redraw on screen (front, top,
//          right and perspective, 400 x 300), until Tk is idle and every view has finished
//          drawing: the time a user waits for the first picture of the model;
// and counts the frames each view showed during the load. Each child also reports how far
// its peak resident memory (VmHWM) rose over what it held before: per triangle, that of the
// read (the model alone) and that of the load (the model, its buffers and GL's own memory
// once all four views have drawn) and, as redrawn, that after three more redraws of the four
// views, beside the bytes of the floor's raw positions and corner indices. The report gives
// the median of the runs, each time as a ratio to the floor, and the frames per view of the
// first run.
#include "formats/format_table.h"
#include "model/native_file.h"
#include "model/object_class.h"
#include "model/world.h"
#include "shell/tcl_bridge.h"
#include "support/child.h"
#include "support/core.h"
#include "support/floor_parse.h"
#include "support/models.h"
#include "support/resident.h"
#include "support/views.h"
#include "view/view.h"

#include <tcl.h>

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

constexpr int kViews = 4;
// Redraws of the four views after the load whose peak is reported too: memory a first frame
// gives back but the frames after it take again shows there.
constexpr int kRedraws = 3;

// What a child sends back through its pipe.
struct Outcome {
    int ok = 0;
    double seconds = 0;
    long long peak_growth = 0;    // bytes
    long long redrawn_growth = 0; // bytes, after kRedraws more frames of every view
    long long raw_bytes = 0;      // the floor's positions and corner indices
    unsigned long frames[kViews] = {};
};

double now_s()
{
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

Outcome write_grid(const std::string &path, int triangles)
{
    start_bench_core();
    VorlObject *holder = vorl_new_world();
    object_add_child(holder, triangle_grid(triangles));
    Outcome outcome;
    outcome.ok = write_vorl_object(path.c_str(), holder);
    return outcome;
}

Outcome floor_alone(const std::string &path)
{
    Outcome outcome;
    const long long before = reset_peak();
    const double start = now_s();
    FlatMesh mesh;
    outcome.ok = parse_floor(whole_file(path), &mesh) > 0;
    outcome.seconds = now_s() - start;
    outcome.peak_growth = status_bytes("VmHWM") - before;
    outcome.raw_bytes = (long long)(mesh.positions.size() * sizeof(float) +
                                    mesh.corners.size() * sizeof(int));
    return outcome;
}

Outcome read_alone(const std::string &path)
{
    start_bench_core();
    Outcome outcome;
    const long long before = reset_peak();
    const double start = now_s();
    VorlObject *read = readfile_vorl2(path.c_str());
    outcome.seconds = now_s() - start;
    outcome.peak_growth = status_bytes("VmHWM") - before;
    outcome.ok = read != nullptr;
    return outcome;
}

Outcome load_until_shown(const std::string &path)
{
    Outcome outcome;
    if (!start_views())
        return outcome;
    vorl_register_internal_file_importers();
    std::vector<VorlViewWin *> views;
    for (int id = 0; id < kViews; id++)
        views.push_back(vorl_winid_to_view(id));
    Tcl_Obj *words[] = {Tcl_NewStringObj("vorl", -1), Tcl_NewStringObj("load_file", -1),
                        Tcl_NewStringObj(path.c_str(), -1)};
    for (Tcl_Obj *word : words)
        Tcl_IncrRefCount(word);
    unsigned long before[kViews];
    for (int i = 0; i < kViews; i++)
        before[i] = views[i] ? views[i]->frames_swapped : 0;

    const long long resident = reset_peak();
    const double start = now_s();
    Tcl_EvalObjv(interp, 3, words, TCL_EVAL_GLOBAL);
    Tcl_Eval(interp, "update idletasks");
    for (VorlViewWin *view : views) {
        if (!view)
            continue;
        view->set_current();
        glFinish();
    }
    outcome.seconds = now_s() - start;
    outcome.peak_growth = status_bytes("VmHWM") - resident;
    for (int i = 0; i < kViews; i++)
        outcome.frames[i] = views[i] ? views[i]->frames_swapped - before[i] : 0;
    for (int i = 0; i < kRedraws; i++) {
        redraw_all_now();
        for (VorlViewWin *view : views) {
            if (!view)
                continue;
            view->set_current();
            glFinish();
        }
    }
    outcome.redrawn_growth = status_bytes("VmHWM") - resident;
    for (Tcl_Obj *word : words)
        Tcl_DecrRefCount(word);

    outcome.ok = world && world->numchildren > 0;
    return outcome;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

std::vector<int> sizes_of(const char *text)
{
    std::vector<int> sizes;
    for (const char *p = text; *p;) {
        sizes.push_back(atoi(p));
        const char *comma = strchr(p, ',');
        if (!comma)
            break;
        p = comma + 1;
    }
    return sizes;
}

} // namespace

int main(int argc, char **argv)
{
    int runs = 3;
    std::vector<int> sizes = {200000, 1000000};
    for (int i = 1; i + 1 < argc; i += 2) {
        if (!strcmp(argv[i], "--runs"))
            runs = std::max(1, atoi(argv[i + 1]));
        else if (!strcmp(argv[i], "--sizes"))
            sizes = sizes_of(argv[i + 1]);
    }
    if (!getenv("DISPLAY")) {
        fprintf(stderr, "bench_first_frame needs an X server (xvfb-run)\n");
        return 1;
    }
    printf("%10s %8s %8s %8s %10s %10s %10s %10s %12s %9s  %s\n", "triangles", "floor_s",
           "read_s", "load_s", "read/floor", "load/floor", "read_B/tri", "load_B/tri",
           "redrawn_B/tri", "raw_B/tri", "frames per view (front top right perspective)");
    for (int triangles : sizes) {
        const std::string path =
            "/tmp/vorl_first_frame_" + std::to_string(getpid()) + "_" + std::to_string(triangles) +
            ".vorl";
        if (!in_child([&] { return write_grid(path, triangles); }).ok) {
            fprintf(stderr, "could not write %s\n", path.c_str());
            return 1;
        }
        std::vector<double> floors, reads, loads, read_peaks, load_peaks, redrawn_peaks;
        Outcome first_load, floor;
        for (int run = 0; run < runs; run++) {
            floor = in_child([&] { return floor_alone(path); });
            const Outcome read = in_child([&] { return read_alone(path); });
            const Outcome load = in_child([&] { return load_until_shown(path); });
            if (!floor.ok || !read.ok || !load.ok) {
                fprintf(stderr, "the parse, the read or the load of %s failed\n", path.c_str());
                unlink(path.c_str());
                return 1;
            }
            if (run == 0)
                first_load = load;
            floors.push_back(floor.seconds);
            reads.push_back(read.seconds);
            loads.push_back(load.seconds);
            read_peaks.push_back((double)read.peak_growth);
            load_peaks.push_back((double)load.peak_growth);
            redrawn_peaks.push_back((double)load.redrawn_growth);
        }
        unlink(path.c_str());
        const double floor_s = median(floors), read_s = median(reads), load_s = median(loads);
        printf("%10d %8.3f %8.3f %8.3f %10.2f %10.2f %10.0f %10.0f %12.0f %9.0f  %lu %lu %lu %lu\n",
               triangles, floor_s, read_s, load_s, read_s / floor_s, load_s / floor_s,
               median(read_peaks) / triangles, median(load_peaks) / triangles,
               median(redrawn_peaks) / triangles, (double)floor.raw_bytes / triangles,
               first_load.frames[0], first_load.frames[1], first_load.frames[2],
               first_load.frames[3]);
        fflush(stdout);
    }
    return 0;
}
