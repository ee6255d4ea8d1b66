/* brick_count.h: what an import of a brick model would make, counted
 * before anything is made, so that sub-files placing others over and over
 * are refused instead of filling the memory. */
#ifndef BRICK_COUNT_H
#define BRICK_COUNT_H

#include <stdint.h>

#include <string>
#include <unordered_map>
#include <vector>

namespace brickport {

/* What reading a model would make: its surfaces and lines, and the
 * sub-file placements it follows (which make nothing of their own when the
 * files they place are empty, yet each costs the reading). */
struct Made {
    uint64_t surfaces = 0;
    uint64_t placements = 0;
};

/*
 * Counts what reading a model file would make, the way the import reads
 * it: sub-files found by brk_open, a file placed within itself left out,
 * nothing below kMaxDepth, the options that leave lines or polygons out or
 * double the polygons. Each file is read once; a file's count is kept
 * where it does not depend on the files that placed it, so a model whose
 * files place the one before twice, twenty deep, costs twenty files. The
 * count stops once either number passes limit (the host's bound of what
 * one step makes, vorl_get_made_bounds).
 */
class MadeCounter {
public:
    MadeCounter(uint64_t limit, std::unordered_map<std::string, std::string> &identities)
        : limit_(limit), identities_(identities)
    {
    }
    /* Results: what reading path would make; a number above the limit
     * once the count passed it. */
    Made count(const std::string &path);

private:
    struct FileSummary {
        uint64_t own = 0;                // surfaces and lines of its own lines
        std::vector<std::string> placed; // the sub-files it places, in order
    };
    struct Count {
        Made made;
        size_t relies_on; // the shallowest open file the count left out as a loop, or none
    };
    static constexpr size_t kNone = ~size_t(0);

    Count count_file(const std::string &name, int depth);
    const std::string *identity_of_name(const std::string &name);
    const FileSummary &summary_of(const std::string &identity, FILE *file);
    uint64_t add(uint64_t a, uint64_t b) const { return a + b > limit_ ? limit_ + 1 : a + b; }
    bool over(const Made &made) const { return made.surfaces > limit_ || made.placements > limit_; }

    uint64_t limit_;
    uint64_t placements_ = 0; // placements followed so far, which bounds the work
    std::unordered_map<std::string, std::string> &identities_;
    std::unordered_map<std::string, std::string> name_identity_; // "" when not found
    std::unordered_map<std::string, FileSummary> summaries_;
    std::unordered_map<std::string, Made> counted_;
    std::vector<const std::string *> open_; // the files being counted, outermost first
};

} // namespace brickport

#endif /* BRICK_COUNT_H */
