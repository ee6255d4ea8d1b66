// pick_codes.cpp: colour codes, hit records and the item table of a pick.
#include "view/picking.h"
#include "view/view.h"
#include "model/alloc.h"
#include "shell/selection.h"

#include <cstddef>
#include <vector>

// Turns pick numbers into flat colours and back, keeps the table of items a pick frame numbers,
// and reads GL select-buffer hit records into a list of those items to change the selection with.
// Items are numbered from 1 by pick_items_add as they are drawn, and a colour or a hit name
// carries that number back to pick_items_get. pick_items_reset starts a new frame, and
// pick_memory_release also frees the select buffer and sets its size back to 512 words.
pick_matrix_info_t pick_matrix_info;
GLuint *selectbuf = nullptr;
int selectbufsize = 512;

namespace
{

// Items of the current pick frame; number n stands for items[n - 1].
std::vector<void *> items;

unsigned channel_mask(int bits)
{
    // A mask of the low bits ones, e.g. 5 bits give 31; zero or fewer bits give 0.
    return bits <= 0 ? 0u : (1u << bits) - 1u;
}

// Channel values come back with the code in their top bits.
unsigned channel_code(unsigned value, int bits)
{
    if (bits <= 0)
        return 0;
    if (bits >= 8)
        return value & 0xFF;
    // Keeps the top bits of the byte: with 5 bits, 0xF8 gives 0xF8 >> 3 = 31.
    return (value & 0xFF) >> (8 - bits);
}

unsigned join_channels(unsigned r, unsigned g, unsigned b, int green_bits, int blue_bits)
{
    // Red above green above blue: with 5, 6 and 5 bits, r << 11 | g << 5 | b.
    return (r << (green_bits + blue_bits)) | (g << blue_bits) | b;
}

} // namespace

void pick_code_colour(unsigned n, int red_bits, int green_bits, int blue_bits, float out[3])
{
    const unsigned rmax = channel_mask(red_bits);
    const unsigned gmax = channel_mask(green_bits);
    const unsigned bmax = channel_mask(blue_bits);
    // Each field of n is scaled by its channel's maximum, so a full field gives 1.0: with 5/6/5
    // bits, n = 0x0821 gives 1/31, 1/63, 1/31.
    out[0] = rmax ? (float)((n >> (green_bits + blue_bits)) & rmax) / (float)rmax : 0.0f;
    out[1] = gmax ? (float)((n >> blue_bits) & gmax) / (float)gmax : 0.0f;
    out[2] = bmax ? (float)(n & bmax) / (float)bmax : 0.0f;
}

unsigned pick_decode_bytes(const unsigned char rgba[4], int red_bits, int green_bits, int blue_bits)
{
    return join_channels(channel_code(rgba[0], red_bits), channel_code(rgba[1], green_bits),
                         channel_code(rgba[2], blue_bits), green_bits, blue_bits);
}

unsigned pick_decode_floats(const float rgba[4], int red_bits, int green_bits, int blue_bits)
{
    unsigned v[3];
    for (int i = 0; i < 3; i++) {
        float f = rgba[i];
        // Clamped first: converting a value outside 0..255 to unsigned is undefined.
        if (!(f > 0.0f))
            f = 0.0f;
        if (f > 1.0f)
            f = 1.0f;
        // After clamping, f * 255 truncates to 0..255.
        v[i] = (unsigned)(f * 255.0f) & 0xFF;
    }
    return join_channels(channel_code(v[0], red_bits), channel_code(v[1], green_bits),
                         channel_code(v[2], blue_bits), green_bits, blue_bits);
}

int pick_colour_depth_usable(int red_bits, int green_bits, int blue_bits)
{
    // Eight bits or fewer across the three channels are refused with a printed message and 0.
    if (red_bits + green_bits + blue_bits <= 8) {
        printf("this mode of selection is not available in this graphics depth.\n");
        return 0;
    }
    return 1;
}

void pick_items_reset()
{
    items.clear();
}

void pick_memory_release()
{
    std::vector<void *>().swap(items);
    myfree(selectbuf);
    selectbuf = nullptr;
    selectbufsize = 512;
}

unsigned pick_items_add(void *item)
{
    items.push_back(item);
    // The number is the new size, so the first item is 1 and 0 is never given, which lets
    // pick_items_get return null for 0.
    return (unsigned)items.size();
}

void *pick_items_get(unsigned n)
{
    if (n == 0 || n > items.size())
        return nullptr;
    return items[n - 1];
}

unsigned pick_items_count()
{
    return (unsigned)items.size();
}

listitem *pick_hit_items(GLint hits, const GLuint *buffer, int buffer_words, int nearest)
{
    listitem *list = nullptr;
    if (hits <= 0 || buffer == nullptr || buffer_words <= 0)
        return nullptr;

    const size_t words = (size_t)buffer_words;
    size_t pos = 0;
    int have_nearest = 0;
    GLuint nearest_depth = 0;
    GLuint nearest_name = 0;
    for (GLint i = 0; i < hits; i++) {
        // Each record is its name count, two depths and then the names; a record running past
        // buffer_words stops the reading, and the items gathered so far are kept.
        if (words - pos < 3)
            break;
        const size_t count = buffer[pos];
        const GLuint depth = buffer[pos + 1];
        const GLuint *names = buffer + pos + 3;
        if (count > words - pos - 3)
            break;
        pos += 3 + count;
        if (count == 0)
            continue;
        if (nearest) {
            // Equal depths: the later record wins.
            if (!have_nearest || depth <= nearest_depth) {
                have_nearest = 1;
                nearest_depth = depth;
                // The record's last name, the innermost of the name stack, stands for the hit.
                nearest_name = names[count - 1];
            }
            continue;
        }
        // Without nearest, every name found in the table goes on the head of the list, so the list
        // runs opposite to the records.
        for (size_t k = 0; k < count; k++) {
            void *item = pick_items_get(names[k]);
            if (item)
                list_add_item_head(&list, item);
        }
    }
    if (have_nearest) {
        void *item = pick_items_get(nearest_name);
        if (item)
            list_add_item_head(&list, item);
    }
    return list;
}

void pick_apply(listitem **list, int add, int remove)
{
    // An empty list clears the selection only when neither add nor remove is asked; it is then
    // redrawn and shown, and the list is freed in every case.
    if (*list)
        selection_alter(*list, add, remove);
    else if (!add && !remove)
        selection_alter(nullptr, 0, 0);
    request_redraw_all();
    display_status();
    list_free(list);
}

void processHits(GLint hits, GLuint *buffer, int add, int remove, int nearest)
{
    // The buffer is the select buffer GL filled: selectbufsize words.
    listitem *list = pick_hit_items(hits, buffer, selectbufsize, nearest);
    pick_apply(&list, add, remove);
}
