/* safe_write.h: replacing a file through a temporary one beside it. */
#ifndef BRICK_SAFE_WRITE_H
#define BRICK_SAFE_WRITE_H

#include <cstdio>
#include <functional>
#include <string>

namespace brickport {

/* How write_file_safely went. */
enum class WriteResult {
    Written,   /* the file holds the new text */
    CantOpen,  /* no file could be created there: the old one is untouched */
    CantWrite  /* writing or replacing failed: the old file is kept */
};

/*
 * Writes a file through write so that a failure never destroys the old
 * one: the text goes to a new file beside the target (mode of the old file,
 * else as a new file), which is checked for write errors, synced and then
 * renamed over the target; a symbolic link is followed to its file.
 * write answers false to abandon the file. Only regular files are
 * replaced: any other existing target gives CantOpen.
 * Results: as WriteResult; no temporary file is left on failure.
 */
WriteResult write_file_safely(const std::string &path, const std::function<bool(FILE *)> &write);

} // namespace brickport

#endif /* BRICK_SAFE_WRITE_H */
