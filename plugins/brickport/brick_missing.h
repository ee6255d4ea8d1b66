/* brick_missing.h: the sub-files an import could not find, told together
 * once it ends. */
#ifndef BRICK_MISSING_H
#define BRICK_MISSING_H

#include <string>
#include <unordered_set>
#include <vector>

namespace brickport {

/* A model names hundreds of library parts; with the library not set, or
 * set wrong, every one of them is missing. They are told in one note that
 * names them and the preference that decides where they are looked for. */
class MissingFiles {
public:
    /* One sub-file line whose file was not found under name. */
    void add(const std::string &name);
    /* Takes one load note naming the files (the first kShownFiles of them)
     * and their count, and where parts were looked for: library, the value
     * of brickport_base_path ("" or NULL when not set). Nothing when no
     * file was missing. Forgets them. */
    void tell(const char *library);

    static constexpr size_t kShownFiles = 20;

private:
    std::vector<std::string> names_; // in the order first met
    std::unordered_set<std::string> known_; // the names in lower case
    long long lines_ = 0;
};

} // namespace brickport

#endif /* BRICK_MISSING_H */
