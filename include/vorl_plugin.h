/* vorl_plugin.h: the interface between the Vorl host and its plug-ins. */
#ifndef VORL_PLUGIN_H
#define VORL_PLUGIN_H

/*
 * Plug-ins are shared objects with the suffix ".p" in the plugins directory.
 * They call the plain functions declared here, which the executable exports,
 * and read the few records below directly, so the layout of those records is
 * fixed. Everything else about the host's objects is private to the host:
 * plug-ins only ever hold pointers to them.
 *
 * Ownership: lists the host returns belong to the plug-in, which frees them
 * with list_free (the items stay the host's). Vertices, surfaces and objects
 * a plug-in creates become the host's once added to an object or the world.
 */

#include <stddef.h>
#include <stdint.h>
#include <stdio.h>

#ifdef __cplusplus
class VorlObject;
class VorlEntity;
class VorlMaterial;
extern "C" {
#else
typedef struct VorlObject VorlObject;
typedef struct VorlEntity VorlEntity;
typedef struct VorlMaterial VorlMaterial;
#endif

/* A point or vector of three floats. */
typedef struct point3_t {
    float x, y, z;
} point3_t;

/* One link of a singly linked list; a list is a pointer to its first link. */
typedef struct listitem {
    void *data;
    struct listitem *next;
} listitem;

/*
 * A point of one object. Plug-ins read only the position; the host defines
 * the rest of the record (VORL_HOST is set inside the host only).
 */
#ifndef VORL_HOST
typedef struct Vertex {
    point3_t position;
} Vertex;
#else
typedef struct Vertex Vertex;
#endif

/* One corner of a surface. */
typedef struct svertex_t {
    Vertex *vertex;
    float u, v;
    point3_t normal;
    void *edge; /* subdivision edge record of the edge starting here */
} svertex_t;

/* Surface type codes (low three bits of the flag word). */
enum {
    SURFACE_POLYGON = 0,
    SURFACE_CLOSEDLINE = 1,
    SURFACE_LINE = 2
};

/* A polygon or polyline of one object. */
typedef struct Surface {
    listitem *corners;       /* svertex_t corners in order */
    uint16_t corner_count;   /* length of corners, at most 65535 */
    uint16_t material;       /* palette index */
    point3_t normal;
    unsigned char type : 3;
    unsigned char smooth : 1;
    unsigned char twosided : 1;
    unsigned char selected : 1;
    unsigned char marked : 1;
    unsigned char triangulation_failed : 1;
    unsigned char needs_recalc : 1;
    unsigned char hidden : 1;
    VorlObject *owner;
    point3_t centre;
    /* scratch word of one command: a number, or a pointer (pointer-wide) */
    union {
        intptr_t index;
        void *index_ptr;
    };
    struct Surface *proxy;   /* control surface of a subdivided copy's surface */
} Surface;

/*
 * The ceiling on what one step makes: an edit, a shape, or one run of a
 * plug-in's generator. It is the range of the int counts objects and lists
 * keep, far above any work that fits in memory: what bounds a step is the
 * memory the host can still get, which vorl_get_made_bounds turns into
 * counts. A step past either is refused before anything is made; a reader
 * lowers the setting that multiplies its output instead.
 */
#define VORL_MOST_SURFACES_MADE 2147483647L
#define VORL_MOST_VERTICES_MADE 2147483647L

/* Object type codes. */
enum {
    OBJECT_NORMAL = 0,
    OBJECT_GROUP = 1,
    OBJECT_LIGHT = 2,
    OBJECT_JOINT = 5,
    OBJECT_WORLD = 999
};

/* ---- plug-in entry points ---- */

/*
 * A plug-in defines these, marked VORL_PLUGIN_ENTRY (its only exported
 * symbols); the host finds them by name when it loads the plug-in:
 *
 *   int VorlPluginInit(plugin_init_t *record)   required; called once at
 *       load, where the plug-in registers what it adds. -1 refuses the
 *       plug-in, any other value accepts it.
 *   int VorlPluginExit(void)                    required; called once at
 *       process exit, the last loaded plug-in first. The result is ignored.
 *   const char *VorlPluginAbout(void)           optional; a short text.
 *   const char *VorlPluginInfo(void)            optional; a longer text.
 */
/*
 * Running out of memory: no exception of the host ever reaches a plug-in's
 * frames, which may be C without unwind tables. A host function below that
 * cannot allocate what it needs returns NULL (a pointer), 0 (a count or a
 * success flag; -1 for vorl_palette_append_material) or does nothing (no
 * result), as its own text says; the plug-in checks, frees what it made and
 * gives up. A word of the plug-in during which memory ran out is then
 * taken back like any other: what it pushed as undoable steps is undone
 * and the word fails in Tcl with "<word>: out of memory; nothing was
 * changed".
 */
#ifdef __cplusplus
#define VORL_PLUGIN_ENTRY extern "C" __attribute__((visibility("default")))
#else
#define VORL_PLUGIN_ENTRY __attribute__((visibility("default")))
#endif

/* What VorlPluginInit receives; valid only during the call. */
typedef struct plugin_init_t {
    char *filename;  /* the plug-in's file name, "greeble.p" */
    char *directory; /* the directory it was loaded from */
    char *path;      /* directory, "/", file name */
} plugin_init_t;

/* ---- version ---- */

/** The host's version number (6.0). */
double vorl_get_version_number(void);
/** The host's revision (8.14). */
double vorl_get_version_revision(void);
/** The host's version text, "Vorl 6.8.14 " (with the trailing blank). */
const char *get_version_string(void);
/** The platform's name, "Linux". */
const char *vorl_get_platform(void);

/* ---- host utilities ---- */

/** The host's Tcl interpreter (Tcl_Interp); NULL before Tcl starts. */
struct Tcl_Interp *vorl_get_tcl_interp(void);
/** Whether the user asked a long operation to stop: always 0. */
int check_escape_pressed(void);
/**
 * Splits line in place into at most max words: blanks, tabs, carriage
 * returns and line feeds separate words, and a word opened by a double
 * quote runs to the next double quote or line end (a backslash in it takes
 * the next character as it is). The ends of the words are overwritten with
 * zeros.
 * Results: the number of words, also in *count; -1 for a line of more than
 * max words, with max in *count and the first max words in words.
 */
int vorl_get_tokens(char *line, int *count, char **words, int max);

/*
 * A text file read line by line with the host's reader: a large block at
 * a time, lines ended by "\n", "\r\n" or a lone "\r" (as any system
 * writes them), the UTF-8 byte order mark at the start of a file skipped.
 */
typedef struct vorl_text_lines vorl_text_lines;
/**
 * Starts reading file at its current position; the file stays the
 * caller's, and is read ahead of the lines handed out.
 * Results: the reader; NULL when memory runs out.
 */
vorl_text_lines *vorl_text_lines_open(FILE *file);
/**
 * The next line without its end, a zero written after it; it stays until
 * the next call with this reader. *length (may be NULL) is its length in
 * bytes, zero bytes within it counted.
 * Results: NULL at the end of the file, after a read error or when memory
 * runs out (vorl_text_lines_failed tells these apart).
 */
char *vorl_text_lines_next(vorl_text_lines *lines, size_t *length);
/**
 * Reads the number at the start of text as the host's model readers read
 * theirs: white space skipped, then a decimal number in the C locale
 * ("-1.5", ".5", "2e3"). A hexadecimal form ("0x10", "0x1p3") is no number
 * in a model file, whatever the C conversions make of it.
 * Results: 1 with the number in *value; 0 when no number starts there;
 * -1 for a number that is not finite ("nan", "inf", or beyond a double),
 * *value then untouched. *end (may be NULL) is set after what was read, or
 * to text when no number starts there.
 */
int vorl_scan_real(const char *text, double *value, const char **end);
/** Whether a read error or a lack of memory ended the lines: 1, else 0. */
int vorl_text_lines_failed(const vorl_text_lines *lines);
/**
 * The bytes consumed up to the end of the last line handed out, counted
 * from where reading started (a skipped byte order mark included).
 */
long long vorl_text_lines_consumed(const vorl_text_lines *lines);
/** Frees the reader; the file stays open, read ahead of its last line. */
void vorl_text_lines_close(vorl_text_lines *lines);

/* ---- diagnostics ---- */

/** Bytes outstanding in the host's allocator (counted under -debugmem only). */
long long get_total_mem(void);
/** Prints "total allocated <bytes> \ttotal allocations <blocks>". */
void report_mem(void);
/** Prints the wall-clock time as "seconds.microseconds : ". */
void print_time(void);
/** Prints "point x y z" (each "%f"). */
void printp(point3_t *point);
/** out = the per-axis absolute difference of a and b. */
void calc_size(point3_t *a, point3_t *b, point3_t *out);
/** out = the per-axis mid-point of a and b. */
void calc_centre(point3_t *a, point3_t *b, point3_t *out);

/* ---- lists ---- */

/** Number of links in a list (0 for NULL). */
int list_count(listitem *list);
/** Appends a link holding item; returns the new link. */
listitem *list_add_item(listitem **list, void *item);
/** Prepends a link holding item; returns the new link. */
listitem *list_add_item_head(listitem **list, void *item);
/** Frees every link (not the items) and sets *list to NULL; NULL is ignored. */
void list_free(listitem **list);

/* ---- vertices ---- */

/** A new vertex at (x, y, z) that no object holds yet. */
Vertex *new_vertex_set(float x, float y, float z);

/* ---- surfaces ---- */

/** A new smooth, two-sided polygon with material 1 and no corners. */
Surface *new_surface(void);
/**
 * Appends a corner at vertex with texture coordinates (u, v).
 * Results: the new corner; NULL (and a printed line) for a NULL vertex or a
 * surface that already holds 65535 corners.
 */
svertex_t *surface_add_vertex(Surface *surface, Vertex *vertex, float u, float v);
/** As surface_add_vertex, but prepends the corner. */
svertex_t *surface_add_vertex_head(Surface *surface, Vertex *vertex, float u, float v);
/** Copies material, normal, type, shading and two-sidedness. */
void surface_copy_properties(Surface *source, Surface *destination);
int surface_get_type(Surface *surface);
/** Keeps the low three bits of type. */
void surface_set_type(Surface *surface, int type);
/** Sets the material (palette) index; one outside 0 to 65535 is refused
 * with a printed line and the surface keeps its material. */
void surface_set_col(Surface *surface, int material_index);
void surface_set_shading(Surface *surface, int smooth);
void surface_set_twosided(Surface *surface, int twosided);
/** The object whose surface list holds the surface, NULL when none. */
VorlObject *object_of_surface(Surface *surface);
/** Frees every surface of the list with its corners, then the links. */
void vorl_surfacelist_free(listitem **list);

/* ---- objects ---- */

/** A new ordinary object with an empty name. */
VorlObject *vorl_new_object(void);
/** A new empty group. */
VorlObject *vorl_new_group(void);
/** A new object of the class the type code names, named after the class. */
VorlObject *new_object(int type);

/* ---- object contents ---- */

/** The object's own vertex list (not a copy: do not free it). */
listitem *vorl_object_get_vertexlist(VorlObject *object);
/** The object's own surface list (not a copy: do not free it). */
listitem *vorl_object_get_surfacelist(VorlObject *object);
int vorl_object_get_num_vertices(VorlObject *object);
int vorl_object_get_num_surfaces(VorlObject *object);
/** The object's texture index (0-255), meaningful while it has a texture. */
int vorl_object_get_texture_index(VorlObject *object);
/** Nonzero when the object shows its texture. */
int vorl_object_has_texture(VorlObject *object);
/** Copies *centre into the object's centre. */
void vorl_object_set_centre(VorlObject *object, point3_t *centre);
/** The object's data text (owned by the object), or NULL. */
const char *vorl_object_get_data(VorlObject *object);
/** Replace the name / data text with a copy of text; NULL clears it. */
void vorl_object_set_name(VorlObject *object, const char *name);
void vorl_object_set_data(VorlObject *object, const char *data);
/**
 * Keeps the object (on) out of every file the host writes, native or
 * exported (an exporter, the plug-ins' too, never sees it), with its
 * descendants, or lets it be written again (off): for a preview that stands
 * in the scene without being part of what the user saves.
 */
void vorl_object_set_unwritten(VorlObject *object, int on);
/**
 * Sets the crease angle (degrees) of the object, of every descendant and of
 * their subdivided copies.
 * Side effects: their normals are recalculated at the next refresh.
 */
void vorl_object_set_crease_angle(VorlObject *object, float degrees);
/**
 * Triangles covering the object's polygons: a copy of each triangle, the
 * triangulation of each larger polygon; lines are skipped. Each is put in
 * front of the ones found before.
 * Results: a new list of new surfaces that no object holds; the caller frees
 * it with vorl_surfacelist_free.
 */
listitem *vorl_object_get_triangle_surfaces(VorlObject *object);
/**
 * Prepends a vertex / surface to the object, which owns it from then on.
 * A NULL item prints "warning - attempt to add null point to object" (or
 * "... null surface ...") and changes nothing.
 */
void object_add_vertex_head(VorlObject *object, Vertex *vertex);
void object_add_surface_head(VorlObject *object, Surface *surface);
/**
 * Prepends each vertex of the list in turn (so they end up in reverse order
 * in front); the list stays the caller's.
 * Results: the number added.
 */
int object_add_vertices(VorlObject *object, listitem *vertices);
/** Prepends each surface of the list in turn; the list stays the caller's. */
void object_add_surfaces(VorlObject *object, listitem *surfaces);
/**
 * The object's first vertex exactly at *point, else a new vertex there put
 * at the head of its vertices.
 * Results: that vertex; NULL (and a printed warning) for a NULL point.
 */
Vertex *object_add_new_vertex_reuse(VorlObject *object, point3_t *point);
/**
 * Deletes the object with everything below it; the pointer is invalid
 * afterwards. A NULL object prints a line.
 * Side effects: a parent left with no children and no vertices is deleted in
 * turn, upwards, but never the world.
 */
void object_delete(VorlObject *object);
/**
 * Results: 1 when object is the world or lies anywhere below it, else 0.
 * Safe with any pointer value: the object is only compared, never read.
 */
int object_exists(VorlObject *object);
/**
 * A deep copy of the object with its vertices, surfaces (both in reverse
 * order) and children, of the same class and with the same properties.
 * Results: the copy, which has no parent and is not in the scene; NULL when
 * the copy cannot be made.
 */
VorlObject *object_clone(VorlObject *object);

/* ---- normals ---- */

/**
 * Recalculates every surface and corner normal of the object and of its
 * descendants (call it after building or changing geometry). NULL is
 * ignored.
 */
void object_calc_normals_force(VorlObject *object);

/* ---- bounds ---- */

/**
 * Recomputes the selection's bounding box from what is selected (selected
 * vertices, the corners of selected surfaces, the selected objects with
 * their descendants). With nothing selected the box is marked invalid and
 * its corners stay as they were.
 */
void find_bounding_box(void);

/* ---- world ---- */

/** The root object of the scene. */
VorlObject *vorl_get_world(void);
/** The object's name text (not a copy; may be NULL). */
const char *vorl_object_get_name(VorlObject *object);
/**
 * Reads the object's counts and its own vertex, surface and child lists
 * (not copies: do not free them) into the outputs that are not NULL; a NULL
 * object gives 0 and NULL.
 * Results: the child list.
 */
listitem *vorl_object_get_contents(VorlObject *object, int *numvert, int *numsurf, int *numkids,
                                   listitem **vertices, listitem **surfaces, listitem **kids);

/* ---- object hierarchy ---- */

/** The object's parent; NULL for the world and for an object not placed. */
VorlObject *object_parent(VorlObject *object);
/** The object's own children list (not a copy: do not free it). */
listitem *vorl_object_get_childrenlist(VorlObject *object);
/**
 * Appends child to parent's children; parent owns it from then on.
 * Results: 1; 0 for a refusal, which prints a warning and changes nothing:
 * a NULL child, or a child that is parent itself or one of its ancestors.
 */
int object_add_child(VorlObject *parent, VorlObject *child);
/**
 * object_add_child for each object of the list in order; the list stays the
 * caller's.
 */
void object_add_children(VorlObject *parent, listitem *children);
/**
 * Moves object from its parent to the end of new_parent's children.
 * Results: 1; 0 for a refusal as object_add_child's (object stays where it
 * was).
 */
int object_reparent(VorlObject *object, VorlObject *new_parent);

/* ---- entities ---- */

/**
 * Reads a float resource of an entity by name.
 * Results: 1 and the value in *out; 0 and a printed line when the entity has
 * no resource of that name or it is not of type float.
 */
int vorl_entity_get_float_value(VorlEntity *entity, const char *name, float *out);
/** As vorl_entity_get_float_value for an rgb resource (three floats). */
int vorl_entity_get_rgb_value(VorlEntity *entity, const char *name, float out[3]);

/* ---- selection ---- */

/** Results: 1 when nothing at all is selected, else 0. */
int nothing_is_selected(void);
/**
 * Every surface the selection stands for: in group mode all surfaces of the
 * selected top-level objects and their descendants, in object mode the
 * surfaces of the selected objects, in surface mode the selected surfaces,
 * in vertex mode the surfaces whose corners are all selected.
 * Results: a new list the caller frees with list_free (NULL when empty).
 */
listitem *vorl_selection_get_whole_surfaces_all(void);

/* ---- undoable additions ---- */

/**
 * Adds an object that is not yet in the scene to the end of the world's
 * children and makes it the only selected thing, as one undoable step named
 * name. From then on the world owns the object. The caller redraws.
 * Results: 1; 0 with a printed warning, nothing changed, for a NULL object
 * or one that already has a parent, and while an undo, redo or another
 * undoable step is running (the object then stays the caller's).
 */
int add_undoable_world_add_object(const char *name, VorlObject *object);
/**
 * Adds the listed objects, in list order, at the front of the world's
 * children and selects them (replacing the selection), as one undoable step.
 * The list stays the caller's (not the objects). NULL, repeated and already
 * placed objects are left out with a printed warning. The caller redraws.
 * Results: 1; 0 when no object is left to add, or with a printed warning
 * while an undo, redo or another undoable step is running (nothing changed;
 * the objects stay the caller's).
 */
int add_undoable_world_add_objectlist(const char *name, listitem *objects);

/* ---- importers and exporters ---- */

/* An importer reads the file at path into a new object tree (not yet in
 * the scene) and returns it; NULL after its own message when it cannot. */
typedef VorlObject *(*vorl_importer_func)(char *path);
/* An exporter writes the world to path; non-zero on success. */
typedef int (*vorl_exporter_func)(char *path, VorlObject *world);
/* Runs before an importer or the export dialog; 0 cancels. */
typedef int (*vorl_settings_func)(void);
typedef struct file_importer_t file_importer_t;
typedef struct file_exporter_t file_exporter_t;

/**
 * Registers an importer for files whose suffix (with its dot) is one of the
 * blank-separated suffixes, tried after those registered before it. Every
 * text is copied; a NULL description or info becomes "-".
 * Results: the record; NULL (nothing registered) without name or suffixes
 * or when memory runs out.
 */
file_importer_t *vorl_register_file_importer(const char *name, const char *suffixes,
                                             const char *description,
                                             vorl_importer_func function, const char *info);
/**
 * Registers an exporter found by its name, and adds "<description>..." to
 * the Export menu, which runs the export dialog of that exporter.
 * Results: as vorl_register_file_importer.
 */
file_exporter_t *vorl_register_file_exporter(const char *name, const char *suffixes,
                                             const char *description,
                                             vorl_exporter_func function, const char *info);
/**
 * Gives the importer found by suffix (the first whose suffix field is that
 * suffix, else the first that holds it) a settings function, which runs
 * before it: an answer of 0 cancels the import without a further message.
 * Results: 1; 0 after a printed message when no importer takes the suffix.
 */
int vorl_importer_set_settings_function(const char *suffix, vorl_settings_func settings);

/* ---- scripts and messages ---- */

/**
 * Evaluates a printf-formatted Tcl script. Only for scripts the caller
 * wrote: outside text (names, paths, messages) must never be formatted into
 * it.
 * Results: the interpreter's result text, valid until the next evaluation,
 * also after an error; "" when there is no interpreter.
 * Side effects: an error prints "TCL ERROR IN Vorl in <script>:" with the
 * error text and the stack trace; with no interpreter the script is printed.
 */
const char *tcl_command(const char *format, ...) __attribute__((format(printf, 1, 2)));
/**
 * Calls the script procedure proc with each following text as one word of
 * its own (no substitution of any kind: outside text such as a path is safe
 * here), in the global frame; the list ends with NULL.
 * Results: the interpreter's result text (valid until the next evaluation),
 * also after an error; "" with no interpreter.
 * Side effects: a Tcl error prints the report of a failed tcl_command.
 */
const char *tcl_call(const char *proc, ...) __attribute__((sentinel));
/**
 * Shows a printf-formatted text in a modal message box titled "Vorl message"
 * and returns when the user closes it; the answer is left in ::tkms.
 * Results: 1.
 * Side effects: with no interpreter the text is printed on standard output.
 */
int message_dialog(const char *format, ...) __attribute__((format(printf, 1, 2)));
/**
 * Keeps a printf-formatted note about the file an importer is reading: why
 * it refuses the file, or what it left out of a file it read in part. The
 * notes are shown with the file's name once the importer returns.
 * Side effects: the text is printed on standard output too.
 */
void vorl_load_note(const char *format, ...) __attribute__((format(printf, 1, 2)));
/** Shows a printf-formatted text in the status line (nothing when headless). */
void display_message(const char *format, ...) __attribute__((format(printf, 1, 2)));
/** Asks the scripts to refresh every status field (sync_ui). */
void display_status(void);
/** Moves the progress bar to percent and remembers it. */
void set_progress_bar(int percent);
/**
 * The most one step may make now: the surfaces and the vertices that fit,
 * each in half of the memory the host can still get for a step (so a run
 * that holds both counts to these fits), and never more than
 * VORL_MOST_SURFACES_MADE and VORL_MOST_VERTICES_MADE or the lower ceiling
 * the host's tests set. Memory changes as the program runs: a generator
 * asks once before a run and holds the run to these.
 */
void vorl_get_made_bounds(long *surfaces, long *vertices);

/* ---- views ---- */

/**
 * Redraws every view, in creation order, once the program is idle: several
 * calls in a row draw each view once, and whatever reads a view's picture
 * before then sees the new one.
 * Side effects: nothing while the preference allow_redraws is 0 or when
 * there are no views.
 */
void redraw_all(void);

/** What the renderer hands the render hook for one object. */
typedef struct render_object_t {
    VorlObject *object;
    int selected;             /* 1 when the object itself is selected */
    int filled;               /* 1 when the view draws filled, lit surfaces */
    int preview_subdivisions; /* the view's subdivision-preview preference */
} render_object_t;
typedef int (*vorl_render_object_func)(render_object_t *record);
typedef int (*vorl_render_pass_func)(VorlObject *object, int pass);

/**
 * Sets the hook called for each visible, unlocked object other than a light
 * in the surface pass; NULL switches it off.
 * Side effects: an answer of 0 makes the renderer draw nothing more of the
 * object in that pass.
 */
void vorl_set_render_object_callback(vorl_render_object_func fn);
/**
 * Sets the hook called before anything of an object is drawn in a pass
 * (1 surface pass, 0 overlay pass), for every object of the tree, the world
 * included; NULL switches it off. Its answer is not used.
 */
void vorl_set_pre_render_object_callback(vorl_render_pass_func fn);
/** As above, called after the object and its descendants were drawn. */
void vorl_set_post_render_object_callback(vorl_render_pass_func fn);
/**
 * Set the GL magnification / minification filter of every texture built
 * from now on; textures already built keep theirs.
 * Results: the previous filter.
 */
int vorl_set_opengl_texture_mag_filter(int filter);
int vorl_set_opengl_texture_min_filter(int filter);

/* ---- host utilities ---- */

/**
 * Adds an item to the Tools menu through the scripts' add_tools_menu_item,
 * each text one word of its own (NULL as ""). command is a Tcl script run
 * when the item is chosen, as a rule a sub-command the plug-in added.
 * Results: the interpreter's result text ("" when headless).
 */
const char *vorl_add_tools_menu_item(const char *label, const char *command, const char *help);
/** Turns every "\" of text into "/", in place. Results: text. */
char *vorl_unbackslash_string(char *text);

/* ---- sub-commands of vorl ---- */

/*
 * A sub-command handler as the host stores it. Register a handler (which
 * returns int) cast to this type; the host calls it with exactly the
 * parameters its template names: none for no template; (int count,
 * char **words) for "argv", word 0 being the sub-command; else one
 * parameter per letter in word order, int for d, float for f, char * for s
 * (valid only during the call). The templates the host can call: d f s dd
 * df ddd dsd dss ss ssd sss dsss sd sdd ds ff fff fffd ffffff dffffff
 * dffffffffffffff. The return value is ignored.
 */
typedef void (*vorl_command_func)(void);

/**
 * Adds a run-time sub-command with no template (called with no arguments;
 * extra words are ignored), no usage and the help "user command". It is
 * found before the built-in ones and before older run-time ones of the same
 * word. The word is copied.
 */
void vorl_add_command(const char *name, vorl_command_func handler);
/**
 * Adds a run-time sub-command as vorl_add_command does, with its word count,
 * template, usage and help (each copied; NULL stays NULL). The host checks
 * the count of words against nargs except for no template and "argv".
 * Side effects: a template the host cannot call prints "unknown arg
 * template" and the accepted templates; the sub-command is still added and
 * does nothing when used.
 */
void vorl_add_command_full(const char *name, vorl_command_func handler, int nargs,
                           const char *arg_template, const char *usage, const char *help);
/**
 * Gives the sub-command of that word (run-time ones first, then the
 * built-in ones) a new handler, called as its template says.
 * Results: 1 when the word was found, else 0.
 */
int vorl_replace_command_function(const char *name, vorl_command_func handler);
/**
 * Reads a word as the host reads the f words of every sub-command: the
 * whole word a decimal number (blanks around it allowed) that a float holds
 * and that is finite ("2,5", "12abc", "", "0x10", "nan", "1e39" and
 * "1e-320" are not). For handlers that take their words as "argv".
 * Results: 1 with the number in *value (when not NULL), else 0.
 */
int vorl_word_real(const char *word, float *value);
/**
 * Reads a word as the host reads the d words of every sub-command: the
 * whole word a decimal integer (blanks around it allowed; "1e2", "2.5" and
 * "" are not), here also within least to most.
 * Results: 1 with the number in *value (when not NULL), else 0.
 */
int vorl_word_integer(const char *word, int least, int most, int *value);

/* ---- materials and palette ---- */

/*
 * A wanted material, described before it is found in or added to the
 * palette. Colours are red, green, blue from 0 to 1. Note the order:
 * specular comes before emissive here.
 */
typedef struct material_template_t {
    float diffuse[3];
    float ambient[3];
    float specular[3];
    float emissive[3];
    float shininess;
    float transparency;
} material_template_t;

/** Number of palette entries. */
int vorl_get_num_palette(void);
/**
 * The palette material at index.
 * Results: the material, or NULL (and a printed line) when index is not
 * from 0 to the palette size - 1. The material stays the palette's.
 */
VorlMaterial *vorl_palette_get_material(int index);
/**
 * Appends a material to the palette, which owns it from then on.
 * Results: the new palette index; -1 for a NULL material.
 * Side effects: the scripts get a new palette button (add_palette_button).
 */
int vorl_palette_append_material(VorlMaterial *material);
/**
 * A new material with the template's colours, shininess and transparency
 * and an empty name; not added to the palette (NULL template: defaults).
 */
VorlMaterial *vorl_new_material_from_template(material_template_t *material_template);

/* ---- images and textures ---- */

#ifdef __cplusplus
class VorlImage;
#else
typedef struct VorlImage VorlImage;
#endif
typedef struct vorl_texture_loader_t vorl_texture_loader_t;

/*
 * A texture loader: takes the path of an image file (a writable text) and
 * returns a new image made with new_vorlimage (named with the path), its
 * size set with vorl_image_set_dim and its pixels handed over with
 * vorl_image_set_data; on failure it reports the problem itself and
 * returns NULL.
 */
typedef VorlImage *(*vorl_texture_load_func)(char *path);

/** A new image named with a copy of name (NULL: empty) and no pixels; NULL when memory runs out. */
VorlImage *new_vorlimage(const char *name);
/** Frees the image with its pixels and names; NULL is ignored. */
void free_vorlimage(VorlImage *image);
/** Width and height in pixels; depth in bytes per pixel: 1 grey, 2 grey+alpha, 3 RGB, 4 RGBA. */
void vorl_image_set_dim(VorlImage *image, int width, int height, int depth);
void vorl_image_get_dim(VorlImage *image, int *width, int *height, int *depth);
/**
 * Gives the image its pixels: width x height x depth bytes from malloc, one
 * byte per channel, rows without gaps, the bottom row first. The image frees
 * them (and any pixels it held before).
 */
void vorl_image_set_data(VorlImage *image, unsigned char *pixels);
unsigned char *vorl_image_get_data(VorlImage *image);
/** Alpha-mask flags: 1 some alpha is 255, 2 some alpha is 0, 16 some alpha lies between. */
void vorl_image_set_alpha_mask(VorlImage *image, int flags);
int vorl_image_get_alpha_mask(VorlImage *image);

/**
 * Registers a loader for files with the given suffixes (with the dot,
 * several separated by blanks: ".rgb .rgba"), described for the file
 * dialog; the texts are copied. Loaders registered later are tried first.
 * Results: the loader's record; NULL when it cannot be allocated.
 */
vorl_texture_loader_t *vorl_register_texture_loader(const char *suffixes, const char *description,
                                                    vorl_texture_load_func load);
/** The loader that reads files with this suffix (".gif", any case), or NULL. */
vorl_texture_loader_t *vorl_get_texture_loader_by_suffix(const char *suffix);
/** Number of registered textures: texture ids run from 0 to this - 1. */
int vorl_get_num_textures(void);
/**
 * The image of a texture id (the registry's: do not free it).
 * Results: NULL for an id not registered; a negative id also prints
 * "texture id %d invalid - in texture_id_to_image".
 */
VorlImage *texture_id_to_image(int id);
/**
 * The file name of a texture id (the image's own text).
 * Results: NULL for an id not registered, after
 * "invalid texture id passed to texture_id_to_name (%d)".
 */
const char *texture_id_to_name(int id);
/**
 * Shows texture id on every object without children in the tree of object
 * (object included) and on their subdivided copies; groups with children
 * keep their own setting.
 * Results: 1; 0 for a NULL object, and 0 with a printed line, nothing
 * changed, for an id outside 0-255 (an object holds eight bits).
 */
int object_texture_set(VorlObject *object, int id);

/* ---- preferences ---- */

/* prefspec.flags: one type bit, plus behaviour bits. */
enum {
    PREF_INT = 0x01,     /* int */
    PREF_DOUBLE = 0x02,  /* double */
    PREF_HEX = 0x04,     /* int, written 0xRRGGBB (colours) */
    PREF_STRING = 0x08,  /* char *, text from vorl_pref_alloc_string */
    PREF_KEY = 0x10,     /* one character code; no longer supported */
    PREF_BOOLEAN = 0x20, /* int, 0 or 1 */
    PREF_NOSAVE = 0x80,  /* never written to the preferences file */
    PREF_ALLOC = 0x100   /* the host allocates the value and default */
};

/*
 * One preference. Every preference is linked to the Tcl variable
 * "prefs_<name>"; the name is compared case-insensitively everywhere.
 */
typedef struct prefspec {
    const char *name;
    int flags;
    void *value;         /* where the value lives */
    void *default_value; /* the default: used only with PREF_ALLOC (for a
                            string, the text itself) */
} prefspec;

/**
 * Registers a copy of spec (the name is copied, the pointers taken over)
 * after every preference registered before; a name already registered
 * prints a warning and the first registration keeps answering lookups.
 * Results: NULL without PREF_ALLOC (the caller's value storage is used as
 * it is); with PREF_ALLOC the new description, whose value and default
 * cells the host allocated, the default copied from spec's and the value
 * set to it; NULL for an unknown type (which stays registered).
 * Side effects: the file read at start-up after the plug-ins are loaded
 * gives the preference its saved value.
 */
prefspec *prefs_append_prefspec(prefspec *spec);
/**
 * Links the value of the registered preference of spec's name to the Tcl
 * variable "prefs_<name>" (nothing when the host runs without Tcl).
 * Side effects: prints "vorl_tcl_link_pref: error - PrefSpec not found in
 * main prefs - add it first" when the name is not registered.
 */
void vorl_tcl_link_pref(prefspec *spec);
/**
 * A copy of text from Tcl's allocator: the only kind of text a string
 * preference's value may hold, since Tcl frees it when a script assigns
 * the variable. NULL counts as "".
 */
char *vorl_pref_alloc_string(const char *text);

/* ---- triangle meshes ---- */

/* One triangle of a mesh: vertex numbers into the mesh's vertices, the
 * corners' texture coordinates, the palette index, the surface flag word
 * (type in the low 3 bits, 0x10 smooth, 0x20 two-sided) and the normal. */
typedef struct VorlMeshTriangle_t {
    int vertex[3];
    float u[3];
    float v[3];
    int material;
    int flags;
    point3_t normal;
} VorlMeshTriangle_t;

/* Two vertex numbers and the two triangles (or surfaces) on the edge; an
 * edge of one triangle holds its number twice. */
typedef struct VorlMeshEdge_t {
    int vertex[2];
    int triangle[2];
} VorlMeshEdge_t;

/* An indexed triangle mesh; every array is a block of the host's allocator
 * and null while its count is 0. */
typedef struct VorlMesh_t {
    int num_vertices;
    int num_triangles;
    int num_edges;
    point3_t *vertices;
    VorlMeshTriangle_t *triangles;
    VorlMeshEdge_t *edges;
} VorlMesh_t;

/** An empty mesh (counts 0, arrays null). */
VorlMesh_t *vorl_new_mesh(void);
/** Frees the three arrays and the mesh; NULL is ignored. */
void vorl_mesh_free(VorlMesh_t *mesh);
/** Frees the triangles; the count becomes 0 and the array null. */
void vorl_mesh_delete_all_triangles(VorlMesh_t *mesh);
/** Append copies of n points / triangle records. */
void vorl_mesh_add_vertices(VorlMesh_t *mesh, point3_t *points, int n);
void vorl_mesh_add_triangles(VorlMesh_t *mesh, VorlMeshTriangle_t *triangles, int n);
/**
 * Sets the mesh's vertices to copies of the object's vertex positions in
 * list order (the old array freed). Results: their number.
 */
int vorl_mesh_get_object_vertices(VorlObject *object, VorlMesh_t *mesh);
/**
 * Triangle records of the object's polygons (lines and surfaces of fewer
 * than 3 corners give none; larger polygons are triangulated), vertex
 * numbers by position in the object's vertex list, the last made first.
 * Results: a new list of records from the system allocator: the caller
 * frees each with free(), then the links with list_free.
 */
listitem *vorl_object_get_meshtriangle_list(VorlObject *object);
/** The same records as one new array in *array. Results: their number
 * (0 and a null array when none). */
int vorl_object_get_meshtriangle_array(VorlObject *object, VorlMeshTriangle_t **array);
/** A new mesh of the object's triangles, vertex positions and edges;
 * NULL when the object gives no triangle. */
VorlMesh_t *vorl_object_to_mesh(VorlObject *object);
/** A new list of new edge records between the mesh's triangles, the last
 * made first; freed as vorl_object_get_meshtriangle_list's. */
listitem *vorl_mesh_get_edge_list(VorlMesh_t *mesh);
/** Replaces the mesh's edges by those of vorl_mesh_get_edge_list.
 * Results: their number. */
int vorl_mesh_find_edges(VorlMesh_t *mesh);
/**
 * Edge records of the object's surfaces: per vertex pair that is a side of
 * a surface, the first such surface s and the lowest-numbered other surface
 * that has a corner at both ends (s when none). Results: their number and a
 * new array in *array (0 and null when none).
 */
int vorl_object_find_edges(VorlObject *object, VorlMeshEdge_t **array);
/** Results: the number of the first mesh edge between vertices a and b and
 * in *direction 1 when stored as (a, b), -1 as (b, a); -1 and 0 when none. */
int find_edge_in_meshedges(VorlMesh_t *mesh, int a, int b, int *direction);
/** A new edge record from the system allocator (free it with free()). */
VorlMeshEdge_t *vorl_new_edge(int a, int b, int t1, int t2);
/** Prints "VorlMeshEdge <record> <a> <b>  <t1> <t2>". */
void vorl_edge_print(VorlMeshEdge_t *edge);
/**
 * A new object (not in the scene) with one vertex per mesh vertex in mesh
 * order and one triangle per mesh triangle (corners, texture coordinates,
 * material, flags), the last triangle first; normals are not set.
 */
VorlObject *vorl_mesh_to_object(VorlMesh_t *mesh);

/* ---- property lists ---- */

/* A named, typed text value; a property list is a list of them. */
typedef struct VorlProp_t {
    char *name;
    char *type;
    char *value;
} VorlProp_t;

/** A new property holding copies of the three texts (NULL stays NULL). */
VorlProp_t *vorl_new_prop(const char *name, const char *type, const char *value);
/** Frees the property's three texts only: the caller then frees the record
 * itself with free(). */
void vorl_prop_free(VorlProp_t *prop);
/** The first property of that name, or NULL. */
VorlProp_t *vorl_proplist_get_prop(listitem *list, const char *name);
/** The value text of the first property of that name, or NULL. */
const char *vorl_proplist_get_value(listitem *list, const char *name);
/** Replaces the value of the first property of that name (result 1), else
 * appends a new property (result 0). */
int vorl_proplist_set_value(listitem **list, const char *name, const char *type,
                            const char *value);
/** A new list of copies of the properties in order (NULL when empty). */
listitem *vorl_proplist_duplicate(listitem *list);

#ifdef __cplusplus
}
#endif

#endif /* VORL_PLUGIN_H */
