// qhull_peer.cpp: runs Qhull's programs on a point table through temporary
// files and parses their answers.
#include "support/qhull_peer.h"

#include "support/files.h"

#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <sstream>

namespace qhull_peer {
namespace {

// out and err hold the program's two outputs, read back from files; error stays empty unless the
// program could not run or exited with a nonzero status.
struct Run {
    std::string out, err, error;
};

// Runs program with the words of options, input on its standard input;
// collects both outputs. error is set when it could not run or failed.
Run run_program(const std::string &program, const std::vector<std::string> &options,
                const std::string &input)
{
    Run run;
    // The input file and both output files live in this one temporary directory.
    TempDir dir("vorl_qhull_");
    if (dir.path().empty()) {
        run.error = "qhull peer: cannot make a temporary directory";
        return run;
    }
    const std::string in_path = dir.path() + "/in", out_path = dir.path() + "/out",
                      err_path = dir.path() + "/err";
    if (!write_file(in_path, input)) {
        run.error = "qhull peer: cannot write the point file";
        return run;
    }
    pid_t pid = fork();
    if (pid < 0) {
        run.error = "qhull peer: fork failed";
        return run;
    }
    // In the child, the three files replace stdin, stdout and stderr before exec. Exit code 126
    // marks a file that could not be opened, and 127 marks a failed exec, which the parent reports
    // as the program not being installed.
    if (pid == 0) {
        int in = open(in_path.c_str(), O_RDONLY);
        int out = open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        int err = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (in < 0 || out < 0 || err < 0)
            _exit(126);
        dup2(in, 0);
        dup2(out, 1);
        dup2(err, 2);
        // argv is the program name followed by each option, ended by nullptr as execvp requires.
        std::vector<char *> argv;
        argv.push_back(const_cast<char *>(program.c_str()));
        for (const std::string &option : options)
            argv.push_back(const_cast<char *>(option.c_str()));
        argv.push_back(nullptr);
        execvp(program.c_str(), argv.data());
        _exit(127);
    }
    int status = 0;
    // waitpid is called again for as long as it returns an error, so status is read only after a
    // successful wait.
    while (waitpid(pid, &status, 0) < 0) {
    }
    run.out = read_file(out_path);
    run.err = read_file(err_path);
    // 127 is taken as a missing program; any other nonzero exit, or death by a signal, is reported
    // with at most 400 characters of stderr.
    if (WIFEXITED(status) && WEXITSTATUS(status) == 127)
        run.error = program + " is not installed (package qhull-bin; scripts/install-deps.sh)";
    else if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        run.error = program + " failed: " + run.err.substr(0, 400);
    return run;
}

template <size_t D> std::string point_file(const std::vector<std::array<double, D>> &points)
{
    // The point file is the dimension on one line, the point count on the next, then one point per
    // line.
    std::string text = std::to_string(D) + "\n" + std::to_string(points.size()) + "\n";
    char number[40];
    for (const auto &p : points) {
        for (size_t k = 0; k < D; k++) {
            // %.17g reads back exactly; the tests run in the C locale.
            snprintf(number, sizeof number, k + 1 < D ? "%.17g " : "%.17g\n", p[k]);
            text += number;
        }
    }
    return text;
}

} // namespace

Hull qconvex(const std::vector<std::array<double, 3>> &points)
{
    Hull hull;
    // Fx prints on stdout a count and then that many point numbers; the volume is read from the
    // summary text on stderr.
    Run run = run_program("qconvex", {"Fx", "s", "FA"}, point_file(points));
    if (!run.error.empty()) {
        hull.error = run.error;
        return hull;
    }
    std::istringstream out(run.out);
    size_t count = 0;
    // A count larger than the number of points cannot be a vertex list for this input, and
    // rejecting it keeps resize from growing without bound.
    if (!(out >> count) || count > points.size()) {
        hull.error = "qconvex: unreadable vertex list";
        return hull;
    }
    hull.vertices.resize(count);
    for (int &v : hull.vertices)
        if (!(out >> v) || v < 0 || size_t(v) >= points.size()) {
            hull.error = "qconvex: unreadable vertex list";
            return hull;
        }
    // Sorting makes the list comparable regardless of the order Qhull printed it in.
    std::sort(hull.vertices.begin(), hull.vertices.end());
    const std::string key = "volume:";
    size_t at = run.err.find(key);
    if (at == std::string::npos) {
        hull.error = "qconvex: no volume in its summary";
        return hull;
    }
    // strtod skips the spaces after the key and reads the number there; it gives 0 if no number
    // follows.
    hull.volume = strtod(run.err.c_str() + at + key.size(), nullptr);
    return hull;
}

Hull qconvex(const std::vector<point3_t> &points)
{
    // Each float point is widened to double for the point file.
    std::vector<std::array<double, 3>> table;
    table.reserve(points.size());
    for (const point3_t &p : points)
        table.push_back({p.x, p.y, p.z});
    return qconvex(table);
}

Triangulation qdelaunay(const std::vector<std::array<double, 2>> &points)
{
    Triangulation result;
    // i prints the triangle count, then three point numbers per triangle.
    Run run = run_program("qdelaunay", {"i", "Qt", "Qz"}, point_file(points));
    if (!run.error.empty()) {
        result.error = run.error;
        return result;
    }
    std::istringstream out(run.out);
    size_t count = 0;
    // A plane triangulation of n points has at most 2n - 5 triangles; the looser bound 2n + 8
    // still rejects an unreadable count before resize allocates for it.
    if (!(out >> count) || count > 2 * points.size() + 8) {
        result.error = "qdelaunay: unreadable triangle list";
        return result;
    }
    result.triangles.resize(count);
    for (auto &t : result.triangles)
        for (int &v : t)
            if (!(out >> v) || v < 0 || size_t(v) >= points.size()) {
                result.error = "qdelaunay: unreadable triangle list";
                return result;
            }
    return result;
}

} // namespace qhull_peer
