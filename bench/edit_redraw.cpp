// edit_redraw.cpp: edits and drag steps on a large model, each with the redraw it causes,
// timed beside a plain redraw of the four views; and the memory of a session of edits.
//
// Needs an X server: run on a Release build as
//   xvfb-run -a -s "-screen 0 1280x1024x24" bench_edit_redraw [--quads] [triangles] [rounds]
//                                                                 [only]
//   xvfb-run -a -s "-screen 0 1280x1024x24" bench_edit_redraw --session [triangles] [rounds]
//                                                                 [undo levels]
// The model is the grid of bench/support (a million triangles unless told;
// --quads: the grid of quads drawn as as many triangles, whose splits the
// views decide again as their corners move), selected whole, in the four views of bench/support/views.h. Each round
// times a plain redraw of the four views (the floor) and, right after it,
// each figure: a drag step (pointer motion of a move drag in the front
// view, object mode and vertex mode with every vertex selected), `move`,
// its undo and redo, and clone (its undo untimed), each up to the end of
// the redraw it asks for (Tk idle time, then glFinish); only the figures
// whose names contain `only` when given. Printed: the median of every
// figure over the rounds, and its ratio to the floor's median.
// --session runs select all, move, undo, redo, clone and delete, each with
// its redraw, once per round and prints the resident size after each round;
// each round leaves four records on the undo stack, so with fewer undo levels
// than four times the rounds the oldest deleted clones are let go.
#include "model/bounds.h"
#include "model/object.h"
#include "model/object_class.h"
#include "model/prefs_values.h"
#include "model/world.h"
#include "shell/tcl_bridge.h"
#include "support/models.h"
#include "support/views.h"
#include "view/view.h"

#include <tcl.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace
{

double milliseconds(const std::function<void()> &work)
{
    const auto start = std::chrono::steady_clock::now();
    work();
    glFinish();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
        .count();
}

void tcl(const char *script)
{
    if (Tcl_Eval(interp, script) != TCL_OK)
        fprintf(stderr, "%s: %s\n", script, Tcl_GetStringResult(interp));
}

// A command and the redraw it asks for, drawn when Tk is next idle.
void command_with_redraw(const char *command)
{
    tcl(command);
    tcl("update idletasks");
}

void plain_redraw()
{
    redraw_all_now();
}

long long resident_bytes()
{
    FILE *status = fopen("/proc/self/status", "r");
    if (!status)
        return -1;
    char line[256];
    long long kib = -1;
    while (fgets(line, sizeof line, status))
        if (strncmp(line, "VmRSS:", 6) == 0)
            kib = atoll(line + 6);
    fclose(status);
    return kib * 1024;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// A move drag in the front view from the selection's centre, with X events
// on its widget as the pointer sends them: the press, then steps to the
// right, each a pointer motion and everything Tk does for it.
class MoveDrag {
public:
    MoveDrag()
    {
        start_ = currentselection->centre;
        vorl_winid_to_view(0)->world_to_mouse(&start_, &x_, &y_);
        send("<ButtonPress-1>", 0);
    }
    double step()
    {
        x_ += 3;
        return milliseconds([this] { send("<Motion>", 256); });
    }
    // The release commits the move; it is undone again.
    ~MoveDrag()
    {
        send("<ButtonRelease-1>", 256);
        if (currentselection->centre.x == start_.x)
            fprintf(stderr, "the drag moved nothing\n");
        command_with_redraw("vorl undo");
    }

private:
    void send(const char *event, int state)
    {
        const std::string script = std::string("event generate .view0 ") + event + " -x " +
                                   std::to_string(x_) + " -y " + std::to_string(y_) +
                                   " -state " + std::to_string(state) + "; update";
        tcl(script.c_str());
    }

    point3_t start_;
    int x_ = 0, y_ = 0;
};

void select_whole_model(int select_mode)
{
    tcl(("vorl set_select_mode " + std::to_string(select_mode)).c_str());
    command_with_redraw("vorl select_all");
}

// Each figure in turn, right after a plain redraw; only the figures whose
// name contains only (all when empty).
void time_edits(int rounds, const std::string &only)
{
    std::map<std::string, std::vector<double>> figures;
    std::vector<std::string> order;
    auto wanted = [&](const std::string &name) { return name.find(only) != std::string::npos; };
    auto add = [&](const std::string &name, const std::function<double()> &figure) {
        if (!wanted(name))
            return;
        figures["plain redraw"].push_back(milliseconds(plain_redraw));
        if (!figures.count(name))
            order.push_back(name);
        figures[name].push_back(figure());
    };
    auto command = [](const char *script) {
        return [script] { return milliseconds([script] { command_with_redraw(script); }); };
    };
    auto drag_step = [] {
        MoveDrag drag;
        drag.step(); // the press's first frame
        return drag.step();
    };
    for (int round = 0; round < rounds; round++) {
        select_whole_model(kSelectObject);
        add("drag step, object mode", drag_step);
        add("move", command("vorl move 0.01 0 0"));
        add("undo move", command("vorl undo"));
        add("redo move", command("vorl redo"));
        if (wanted("clone")) {
            add("clone", command("vorl clone_selection"));
            command_with_redraw("vorl undo");
        }
        if (wanted("drag step, vertex mode")) {
            select_whole_model(kSelectVertex);
            add("drag step, vertex mode", drag_step);
        }
    }
    const double floor = median(figures["plain redraw"]);
    printf("%-26s median %8.1f ms over %zu\n", "plain redraw", floor,
           figures["plain redraw"].size());
    for (const std::string &name : order) {
        const double m = median(figures[name]);
        printf("%-26s median %8.1f ms over %zu  ratio to plain redraw %.2f\n", name.c_str(), m,
               figures[name].size(), m / floor);
    }
}

void session_memory(int rounds)
{
    tcl("vorl set_select_mode 1");
    long long first = 0;
    for (int round = 1; round <= rounds; round++) {
        for (const char *command : {"vorl select_all", "vorl move 0.01 0 0", "vorl undo",
                                    "vorl redo", "vorl clone_selection", "vorl delete"})
            command_with_redraw(command);
        const long long now = resident_bytes();
        if (round == 1)
            first = now;
        printf("round %2d  resident %7.1f MB  ratio to round 1 %.2f\n", round, now / 1048576.0,
               (double)now / (double)first);
    }
}

} // namespace

int main(int argc, char **argv)
{
    setvbuf(stdout, nullptr, _IOLBF, 0);
    const bool quads = argc > 1 && strcmp(argv[1], "--quads") == 0;
    bool session = argc > 1 && strcmp(argv[1], "--session") == 0;
    const int first_number = session || quads ? 2 : 1;
    const int triangles = argc > first_number ? atoi(argv[first_number]) : 1000000;
    const int rounds = argc > first_number + 1 ? atoi(argv[first_number + 1]) : (session ? 10 : 3);
    // The third word: the figures to time, or a session's undo levels.
    const char *third = argc > first_number + 2 ? argv[first_number + 2] : nullptr;
    const std::string only = !session && third ? third : "";
    if (!start_views()) {
        fprintf(stderr, "no X display, Tk or Togl\n");
        return 1;
    }
    // After start_views: starting sets every preference to its default.
    if (session && third)
        prefs.undo_levels2 = atoi(third);
    const int side = (int)std::ceil(std::sqrt(triangles / 2.0));
    VorlObject *model = quads ? quad_grid(side, side) : triangle_grid(triangles);
    object_calc_normals_force(model);
    object_add_child(world, model);
    fit_all_views();
    redraw_all_now();
    printf("%d triangles, resident %.1f MB\n", triangles, resident_bytes() / 1048576.0);
    if (session)
        session_memory(rounds);
    else
        time_edits(rounds, only);
    return 0;
}
