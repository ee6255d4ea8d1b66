// The memory the copies of a DXF drawing's inserts take.
#include "formats/dxf_inserts.h"

#include "formats/dxf_pairs.h"
#include "formats/formats.h"
#include "model/file_text.h"
#include "model/hierarchy.h"
#include "model/notify.h"
#include "model/surface.h"

#include <algorithm>
#include <unordered_map>

namespace {

// What the records of a copy take in memory, each with its list link and
// the allocator's share, measured on the records a clone makes.
constexpr long long kObjectBytes = 512, kVertexBytes = 112, kSurfaceBytes = 96,
                    kCornerBytes = 64;

} // namespace

// What a copy of an object and its descendants takes in memory.
long long dxf_copy_bytes(VorlObject *object)
{
    long long bytes = 0;
    for (VorlObject *each : object_tree_preorder(object)) {
        bytes += kObjectBytes + each->numvert * kVertexBytes + each->numsurface * kSurfaceBytes;
        for (listitem *link = each->surfacelist; link; link = link->next)
            bytes += ((Surface *)link->data)->corner_count * kCornerBytes;
    }
    return bytes;
}

// The refusal of a drawing whose inserts would copy more than the most.
void dxf_refuse_inserts(long long max_bytes, long long line, const std::string &block)
{
    message_dialog("Load DXF file:\n\nThe drawing is not loaded: the copies its inserts make "
                   "would take more than %lld MiB (at line %lld, an insert of block '%s').",
                   max_bytes >> 20, line, block.c_str());
}

// Counts, from the drawing's structure alone and before anything is made,
// the least the copies of its inserts take: one object per copy and its
// block's own lines and polylines, blocks nested as the reader nests them.
// Blocks that insert each other over and over are so refused at once, not
// after their copies have filled memory; the reader's own count of each
// copy stays the exact bound.
// Results: true when the least stays within max_bytes; false after the
// refusal.
bool dxf_inserts_fit(FILE *file, long long max_bytes)
{
    struct Block {
        long long bytes;
        int nesting;
    };
    std::unordered_map<std::string, Block> blocks;
    std::string defining, insert_of, last_entity;
    bool in_block = false, header = false;
    Block own = {0, 0};
    long long total = 0, line = 0;
    auto end_block = [&] {
        if (in_block)
            blocks[defining] = own;
        in_block = false;
    };
    FileText text(file);
    for (;;) {
        // The code is read before the value line: reading that line may
        // move or free the buffer the code line lies in.
        const char *code_line = text.line();
        long long code = 0;
        if (!code_line || number_scan_whole(code_line, &code) != NumberScan::Read)
            return true; // the reader reports what is wrong
        char *value = text.line();
        if (!value)
            return true;
        line += 2;
        if (code == 2) {
            if (last_entity == "INSERT")
                insert_of = dxf_trimmed(value);
            else if (header)
                defining = dxf_trimmed(value);
        }
        if (code != 0)
            continue;
        auto found = blocks.find(insert_of);
        if (last_entity == "INSERT" && found != blocks.end() &&
            !(in_block && insert_of == defining)) {
            const int nesting = found->second.nesting + 1;
            if (!in_block || nesting <= kMaxDxfBlockNesting) {
                total += found->second.bytes;
                if (in_block) {
                    own.bytes += found->second.bytes;
                    own.nesting = std::max(own.nesting, nesting);
                }
                if (total > max_bytes) {
                    dxf_refuse_inserts(max_bytes, line, insert_of);
                    return false;
                }
            }
        }
        last_entity = dxf_trimmed(value);
        insert_of.clear();
        header = false;
        if (last_entity == "BLOCK") {
            end_block();
            in_block = header = true;
            defining.clear();
            own = {kObjectBytes, 0};
        } else if (last_entity == "ENDBLK") {
            end_block();
        } else if (in_block && (last_entity == "LINE" || last_entity == "LWPOLYLINE")) {
            own.bytes += kSurfaceBytes;
        } else if (last_entity == "EOF") {
            return true;
        }
    }
}
