// picking.h: picking what lies under window pixels, through GL_SELECT or
// colour codes, and the parts of a pick that need no GL.
#pragma once

#include "model/list.h"

#include <GL/gl.h>

class VorlObject;
class VorlViewWin;

struct pick_matrix_info_t {
    double x, y, width, height;
    GLint viewport[4];
};
extern pick_matrix_info_t pick_matrix_info;
extern GLuint *selectbuf;
extern int selectbufsize; // 512 at start, doubled on overflow

// Picks what lies under the rectangle of window pixels (y down; a click
// when both corners are equal) and hands it to selection_alter: everything
// drawn there, or the nearest hit only, through GL_SELECT...
void window_select_transparent(int x1, int y1, int x2, int y2, VorlViewWin *view, int add,
                               int remove, int nearest);
// ...or only what is visible there, through colour codes in the back buffer
// (refused with a printed line on 8 colour bits or fewer).
void window_select_opaque(int x1, int y1, int x2, int y2, VorlViewWin *view, int add,
                          int remove);
// Applies the hits of a select buffer of selectbufsize words to the
// selection (see pick_hit_items), then redraws and refreshes the status.
void processHits(GLint hits, GLuint *buffer, int add, int remove, int nearest);
// Ends a pick with its items (freed): selection_alter of them, or a cleared
// selection for none unless adding or removing; then a redraw is requested
// and the status line refreshed.
void pick_apply(listitem **list, int add, int remove);
void do_pick_projection_matrix(GLint *viewport);
// Marks the geometry that follows as item (a Vertex, Surface or object)
// while a pick frame is drawn: the item joins the frame's item table and its
// number becomes the GL name or the colour code. Nothing otherwise.
void gl_load_name(void *item);
// The pick pass of view_render_common.
void render_pickables(VorlObject *object, VorlViewWin *view);

// --- pick_codes.cpp: the parts of a pick that need no GL ---

// The colour (each channel 0..1) that codes item number n on a colour
// buffer of those bits per channel; bits of n above their sum are dropped,
// so larger numbers wrap around.
void pick_code_colour(unsigned n, int red_bits, int green_bits, int blue_bits, float out[3]);
// The item number of a pixel read back as RGBA bytes (8-bit channels) or
// RGBA floats (other depths); 0 for the background.
unsigned pick_decode_bytes(const unsigned char rgba[4], int red_bits, int green_bits,
                           int blue_bits);
unsigned pick_decode_floats(const float rgba[4], int red_bits, int green_bits, int blue_bits);
// Whether colour coding can tell items apart with these bit counts.
// Results: 0, after the printed refusal line, for 8 bits or fewer in all.
int pick_colour_depth_usable(int red_bits, int green_bits, int blue_bits);

// The items of the pick frame being drawn, numbered from 1 in the order
// they were drawn; GL names and colour codes are these numbers.
void pick_items_reset();
// Results: the item's number.
unsigned pick_items_add(void *item);
// The item of number n, NULL for 0 or a number beyond the table.
void *pick_items_get(unsigned n);
unsigned pick_items_count();
// Gives back the item table and the select buffer, which grow with the
// largest scene picked: for a scene cleared.
void pick_memory_release();

// The items a select buffer of buffer_words words names in its first hits
// records: the nearest record's last name, or every name (each put at the
// head). Names outside the item table are skipped; the walk stops at a
// record that does not fit the buffer.
// Results: a new list the caller frees with list_free (NULL when empty).
listitem *pick_hit_items(GLint hits, const GLuint *buffer, int buffer_words, int nearest);
