// Reading DXF drawings: pairs of lines, a group code and its value, read
// one line at a time and built into objects entity by entity.
#include "formats/dxf_groups.h"
#include "formats/dxf_inserts.h"
#include "formats/dxf_ocs.h"
#include "formats/dxf_pairs.h"
#include "formats/dxf_target.h"
#include "formats/formats.h"
#include "formats/left_out_tally.h"
#include "formats/number_words.h"
#include "formats/shape_budget.h"
#include "model/alloc.h"
#include "model/count_bounds.h"
#include "model/file_text.h"
#include "model/hierarchy.h"
#include "model/load_notes.h"
#include "model/material.h"
#include "model/matrix.h"
#include "model/object.h"
#include "model/object_class.h"
#include "model/prefs_values.h"
#include "model/primitives.h"
#include "model/surface.h"
#include "model/vertex.h"
#include "model/world.h"
#include "modelling/text3d.h"
#include "shell/tcl_bridge.h"

#include <sys/stat.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

const char *vorl_import_dxf_info = "internal V1.5, by Talbrook";

namespace {

enum class Entity {
    None,
    BlockHeader,
    PolylineHeader,
    Line,
    LwPolyline,
    Vertex,
    Face,
    Circle,
    Arc,
    Insert,
    Text
};

// The group 0 values that start an entity built at the next group 0
// (POLYLINE, SEQEND, BLOCK and ENDBLK change the reader's state at once).
struct EntityName {
    const char *name;
    Entity entity;
};
const EntityName kEntities[] = {
    {"LINE", Entity::Line},     {"LWPOLYLINE", Entity::LwPolyline}, {"VERTEX", Entity::Vertex},
    {"3DFACE", Entity::Face},   {"UCS", Entity::Face},              {"CIRCLE", Entity::Circle},
    {"ARC", Entity::Arc},       {"TEXT", Entity::Text},             {"INSERT", Entity::Insert},
};

// Group 0 values that hold no geometry of their own, or whose geometry
// other entities carry: the structure of the file, and dimensions, whose
// lines and texts are a block of the drawing.
const char *const kNoGeometry[] = {"SECTION", "ENDSEC", "EOF",    "POLYLINE", "SEQEND",
                                   "BLOCK",   "ENDBLK", "ATTDEF", "VIEWPORT", "DIMENSION"};

class DxfReader {
public:
    DxfReader(FILE *file, long long max_inserted_bytes)
        : file_(file), text_(file), max_inserted_bytes_(max_inserted_bytes)
    {
    }
    ~DxfReader();
    VorlObject *read();

private:
    // The next line of the file; NULL at its end.
    char *next_line();
    // Reads the next pair. Results: false after the failure's messages.
    bool read_pair(int *code, char **value);
    bool store(int code, char *value);
    void start_entity(const char *name);
    void build_pending();
    void move_progress();
    // Whether group 0 names entities here: in the ENTITIES and BLOCKS
    // sections, or in a file without sections.
    bool in_entities() const
    {
        return section_.empty() || section_ == "ENTITIES" || section_ == "BLOCKS";
    }
    // What the entity being built, or the group just read, left out.
    void left_out(const std::string &what)
    {
        left_out_.add("DXF import: " + what, entity_line_);
    }
    void left_out_here(const std::string &what) { left_out_.add("DXF import: " + what, line_); }
    // What the entity being built left out of the drawing's geometry.
    void geometry_left_out(const std::string &what)
    {
        left_out_.add_geometry("DXF import: " + what, entity_line_);
    }
    // The object coordinate system of the entity being built.
    Ocs entity_ocs();
    void add_polyline_point(const point3_t &p);
    void build_lw_polyline();
    void start_polyline();

    Surface *new_line_surface(int type);
    Vertex *vertex_at(const point3_t &p) { return current_->at(p); }
    // Adds a corner at the end (or the head) of a polyline; past the most
    // corners a surface holds, the rest are left out with one message.
    void add_corner(Surface *surface, Vertex *vertex, bool head = false);
    void build_line();
    void build_vertex();
    void build_polyface_face();
    void build_face();
    void add_child(VorlObject *child);
    void build_circle();
    void build_arc();
    void build_insert();
    void build_text();
    void end_block();
    VorlObject *finish();
    void add_to_world(VorlObject *object)
    {
        if (listitem *link = object_add_child_fast(world_, object, world_tail_))
            world_tail_ = link;
    }
    int material();

    FILE *file_;
    FileText text_;
    long long file_size_ = 0;
    long long line_ = 0;
    // The line of the name of the entity being read.
    long long entity_line_ = 0;
    int last_percent_ = 0;

    VorlObject *world_ = nullptr;
    listitem *world_tail_ = nullptr;
    DxfTarget main_;
    DxfTarget block_;
    DxfTarget *current_ = &main_;
    // Blocks by name (the last definition of a name wins) in definition
    // order, and the copies of top-level inserts in file order.
    std::vector<VorlObject *> blocks_;
    std::unordered_map<std::string, VorlObject *> block_by_name_;
    // The base points of the blocks (the origin unless the block gives one),
    // which inserts put at their insertion points.
    std::unordered_map<VorlObject *, point3_t> base_of_block_;
    point3_t block_base_ = {0, 0, 0};
    std::vector<VorlObject *> instances_;
    std::string defining_name_;
    // The bytes the copies made so far take, the most they may, and the
    // bytes a copy of each finished block takes (blocks do not change once
    // defined).
    long long max_inserted_bytes_;
    // What the file's circles, arcs and texts make together.
    ShapeBudget made_budget_;
    long long inserted_bytes_ = 0;
    std::unordered_map<VorlObject *, long long> bytes_of_block_;
    // Set when an insert would pass the most: the read ends.
    bool refused_ = false;
    // How deep each block's copies of other blocks nest (0: none), and of
    // the block being defined.
    std::unordered_map<VorlObject *, int> nesting_of_block_;
    int defining_nesting_ = 0;

    Entity pending_ = Entity::None;
    DxfGroups groups_;
    // The last name or layer (group 2 or 8), and whether a SEQEND came
    // since: a new one starts a new polyface point table.
    std::string last_name_;
    bool name_after_seqend_ = false;
    // A LWPOLYLINE is being read: its points come in its groups 10 and 20.
    bool lw_polyline_ = false;
    // The last corner of the light-weight polyline, where the next goes.
    listitem *corner_tail_ = nullptr;
    bool corner_limit_said_ = false;
    Surface *polyline_ = nullptr;
    bool polyline_starts_ = false;
    // The POLYLINE whose vertices come: what they make, its system and
    // elevation (for a 2D one), and whether it is closed.
    enum class PolylineKind { None, Lines3d, Lines2d, Polyface, Mesh };
    PolylineKind polyline_kind_ = PolylineKind::None;
    Ocs polyline_ocs_;
    float polyline_elevation_ = 0;
    bool polyline_closed_ = false;
    int polyline_colour_number_ = 7;
    // The points of the light-weight polyline being read, in its system:
    // placed once its extrusion, which follows them, is known.
    std::vector<std::pair<float, float>> lw_points_;
    // The section being read ("" before the first and between them).
    std::string section_;
    bool section_name_due_ = false;
    LeftOutTally left_out_;
    std::vector<point3_t> polyface_points_;
    // The palette index of each colour number's colour, found once.
    std::unordered_map<long, int> material_of_rgb_;
    bool material_known_ = false;
    int last_colour_number_ = 0;
    int last_material_ = 0;
};

DxfReader::~DxfReader()
{
    // Whatever is still held after a failure; finish() empties these.
    if (world_)
        object_free(world_);
    if (main_.object)
        object_free(main_.object);
    if (block_.object)
        object_free(block_.object);
    for (VorlObject *block : blocks_)
        object_free(block);
    for (VorlObject *copy : instances_)
        object_free(copy);
}

// The next line, a zero byte inside it told: it ends the line there.
char *DxfReader::next_line()
{
    size_t length = 0;
    char *line = text_.line(&length);
    if (line && strlen(line) != length)
        left_out_.add_geometry(std::string("DXF import: ") + kZeroByteEndsLine, line_ + 1);
    return line;
}

bool DxfReader::read_pair(int *code, char **value)
{
    char *code_line = next_line();
    long long number = 0;
    const char *after = nullptr;
    if (!code_line || number_word_whole(code_line, &number, &after) != NumberScan::Read ||
        !only_blanks(after)) {
        load_note("error reading code at line %lld\n", line_);
        return false;
    }
    line_++;
    *code = number < INT_MIN ? INT_MIN : number > INT_MAX ? INT_MAX : (int)number;
    *value = next_line();
    if (!*value) {
        load_note("error reading value at line %lld\n", line_);
        return false;
    }
    line_++;
    return true;
}

// Stores one value by its group. Results: false after a message for a
// number that cannot be read.
bool DxfReader::store(int code, char *value)
{
    const DxfValueKind kind = dxf_value_kind(code);
    if (kind == DxfValueKind::Unknown) {
        printf("Unknown DXF code: %d\n", code);
        return true;
    }
    if (kind == DxfValueKind::Word) {
        value = dxf_trimmed(value);
        if (code == 1) {
            groups_.text = value;
            groups_.given |= DxfGroups::kText;
        } else if (code == 999) {
            fprintf(stderr, "Comment: %s\n", value);
        } else if (code == 2 || code == 8) {
            if (code == 2 && section_name_due_)
                section_ = value;
            if (code == 2 && pending_ == Entity::Insert) {
                groups_.block_name = value;
                groups_.given |= DxfGroups::kBlockName;
            }
            if (code == 2 && pending_ == Entity::BlockHeader) {
                defining_name_ = value;
                vorl_object_set_name(block_.object, value);
            }
            if (name_after_seqend_ || last_name_ != value) {
                polyface_points_.clear();
                name_after_seqend_ = false;
                last_name_ = value;
            }
        }
        return true;
    }
    if (kind == DxfValueKind::Colour || kind == DxfValueKind::Whole) {
        long long number = 0;
        const char *after = nullptr;
        if (number_word_whole(value, &number, &after) != NumberScan::Read || !only_blanks(after)) {
            load_note("DXF import: %s at line %lld\n", number_scan_reason(NumberScan::None), line_);
            return false;
        }
        if (kind == DxfValueKind::Colour) {
            // 1 to 255 name the palette's colours, 0 the block's and 256
            // the layer's (not read: white). A negative number is that of
            // a layer that is off: its colour is the number's magnitude.
            if (number < 0 && number >= -255) {
                left_out_.add("DXF import: a negative colour number (a layer that is off) drawn "
                              "in the colour of its magnitude",
                              line_, LoadNoteWeight::value);
                number = -number;
            } else if (number < 0 || number > 256) {
                left_out_.add("DXF import: a colour number outside 0 to 256 drawn white", line_,
                              LoadNoteWeight::value);
                number = 7;
            }
            groups_.colour_number = (int)number;
            groups_.colour_given = true;
            groups_.given |= DxfGroups::kColour;
        } else if (code == 70) {
            groups_.flags = number;
            groups_.given |= DxfGroups::kFlags;
        } else if (code >= 71 && code <= 74) {
            groups_.corner_index[code - 71] = number;
            groups_.given |= DxfGroups::kCorners;
        }
        return true;
    }
    float number = 0;
    const char *after = nullptr;
    NumberScan scanned = number_word_float(value, &number, &after);
    if (scanned == NumberScan::Read && !only_blanks(after))
        scanned = NumberScan::None;
    if (scanned != NumberScan::Read) {
        load_note("DXF import: %s at line %lld\n", number_scan_reason(scanned), line_);
        return false;
    }
    const int axis = code / 10 - 1, which = code % 10;
    if (code >= 10 && code <= 33 && which <= 3) {
        float *coordinate = &groups_.point[which].x + axis;
        *coordinate = number;
        groups_.given |= DxfGroups::kPoints;
        if (which == 3)
            groups_.fourth_point = true;
        if (which == 0 && pending_ == Entity::BlockHeader)
            *(&block_base_.x + axis) = number;
        if (code == 20 && pending_ == Entity::LwPolyline && lw_polyline_) {
            groups_.point[0].z = 0;
            lw_points_.emplace_back(groups_.point[0].x, groups_.point[0].y);
        }
    } else if (code == 40) {
        groups_.size = number;
        groups_.given |= DxfGroups::kSize;
    } else if (code >= 41 && code <= 43) {
        groups_.scale[code - 41] = number;
        groups_.given |= DxfGroups::kScale;
        // Group 42 of a polyline's vertex is its bulge: the arc to the
        // next vertex, which this reader draws straight.
        if (code == 42 && number != 0 &&
            (pending_ == Entity::LwPolyline || pending_ == Entity::Vertex))
            left_out_here("a polyline arc (a bulge) drawn as a straight line");
    } else if (code == 38) {
        groups_.elevation = number;
        groups_.given |= DxfGroups::kElevation;
    } else if (code == 39) {
        groups_.thickness = number;
        groups_.given |= DxfGroups::kThickness;
    } else if (code == 210 || code == 220 || code == 230) {
        (&groups_.extrusion.x)[code / 10 - 21] = number;
        groups_.given |= DxfGroups::kExtrusion;
    } else if (code == 50) {
        groups_.angle = number;
        groups_.given |= DxfGroups::kAngle;
    } else if (code == 51) {
        groups_.end_angle = number;
        groups_.given |= DxfGroups::kEndAngle;
    }
    return true;
}

void DxfReader::move_progress()
{
    if (file_size_ <= 0)
        return;
    const int percent = (int)(100.0 * (double)text_.consumed() / (double)file_size_);
    if (percent - last_percent_ > 10) {
        set_progress_bar(percent);
        last_percent_ = percent;
    }
}

int DxfReader::material()
{
    // A polyline's vertices without a colour of their own take its colour.
    const int number = pending_ == Entity::Vertex && !groups_.colour_given
                           ? polyline_colour_number_
                           : groups_.colour_number;
    if (material_known_ && number == last_colour_number_)
        return last_material_;
    const long rgb = dxf_colour_rgb(number);
    last_colour_number_ = number;
    material_known_ = true;
    auto found = material_of_rgb_.find(rgb);
    if (found == material_of_rgb_.end())
        found = material_of_rgb_.emplace(rgb, rgb_to_index(rgb)).first;
    last_material_ = found->second;
    return last_material_;
}

// A new surface of the type at the head of the current object's surfaces,
// in the current colour.
Surface *DxfReader::new_line_surface(int type)
{
    Surface *surface = new_surface();
    surface_set_type(surface, type);
    surface_set_col(surface, material());
    object_add_surface_head(current_->object, surface);
    return surface;
}

void DxfReader::add_corner(Surface *surface, Vertex *vertex, bool head)
{
    if (surface->corner_count < kMaxSurfaceCorners) {
        if (head)
            surface_add_vertex_head(surface, vertex, 0, 0);
        else if (listitem *link = surface_add_vertex_fast(surface, vertex, 0, 0, corner_tail_))
            corner_tail_ = link;
    } else if (!corner_limit_said_) {
        load_geometry_note("DXF import: a polyline of more than %d corners is cut off at line %lld\n",
                  kMaxSurfaceCorners, line_);
        corner_limit_said_ = true;
    }
}

void DxfReader::build_line()
{
    Surface *surface = new_line_surface(SURFACE_LINE);
    surface_add_vertex(surface, vertex_at(groups_.point[0]), 0, 0);
    surface_add_vertex(surface, vertex_at(groups_.point[1]), 0, 0);
}

Ocs DxfReader::entity_ocs()
{
    Ocs ocs;
    if (!dxf_ocs_of(groups_.extrusion, &ocs))
        left_out("an extrusion direction of no length read as (0, 0, 1)");
    return ocs;
}

// The POLYLINE's own groups, which its vertices follow.
void DxfReader::start_polyline()
{
    polyline_ocs_ = entity_ocs();
    polyline_elevation_ = groups_.point[0].z;
    polyline_closed_ = (groups_.flags & 1) != 0;
    polyline_colour_number_ = groups_.colour_number;
    if (groups_.flags & 64) {
        polyline_kind_ = PolylineKind::Polyface;
    } else if (groups_.flags & 16) {
        polyline_kind_ = PolylineKind::Mesh;
        geometry_left_out("a polygon mesh POLYLINE left out");
    } else {
        polyline_kind_ = groups_.flags & 8 ? PolylineKind::Lines3d : PolylineKind::Lines2d;
    }
}

// A polyline's vertex: a new vertex at the head of the object's and at the
// head of the polyline's corners, so that the line runs from its last
// vertex to its first.
void DxfReader::add_polyline_point(const point3_t &at)
{
    if (polyline_starts_) {
        printf("NEW POLYLINE SURFACE\n");
        polyline_ = new_line_surface(polyline_closed_ ? SURFACE_CLOSEDLINE : SURFACE_LINE);
        polyline_starts_ = false;
        corner_limit_said_ = false;
    }
    if (!polyline_) {
        geometry_left_out("a VERTEX outside any POLYLINE left out");
        return;
    }
    point3_t p = at;
    Vertex *vertex = object_add_new_vertex_head(current_->object, &p);
    current_->vertices->add(vertex);
    add_corner(polyline_, vertex, true);
}

void DxfReader::build_vertex()
{
    const long long flags = groups_.flags;
    if (flags & 128) {
        if (flags & 64)
            polyface_points_.push_back(groups_.point[0]);
        else
            build_polyface_face();
    } else if (flags & 32) {
        add_polyline_point(groups_.point[0]);
    } else if (flags & 64) {
        // A polygon mesh's vertex: its POLYLINE was told as left out.
        if (polyline_kind_ != PolylineKind::Mesh)
            geometry_left_out("a VERTEX outside any POLYLINE left out");
    } else if (polyline_kind_ == PolylineKind::Lines2d) {
        // A 2D polyline's vertex, in its polyline's system at its
        // elevation; a spline's frame control point (16) is not on the line.
        if (!(flags & 16))
            add_polyline_point(polyline_ocs_.to_world(
                {groups_.point[0].x, groups_.point[0].y, polyline_elevation_}));
    } else {
        geometry_left_out("a VERTEX outside any POLYLINE left out");
    }
}

// A face record of a polyface mesh: corners at the points its indices
// name, counted from 1; a negative index marks a hidden edge.
void DxfReader::build_polyface_face()
{
    const long long *index = groups_.corner_index;
    auto magnitude = [](long long i) {
        return i < 0 ? 0ull - (unsigned long long)i : (unsigned long long)i;
    };
    // Its first three corners are always given; only the fourth may be
    // left out (0), for a triangle.
    if (index[0] == 0 || index[1] == 0 || index[2] == 0) {
        geometry_left_out("a polyface face of fewer than three corners (an index 0) left out");
        return;
    }
    int used[4];
    int count = 0;
    for (int k = 0; k < 4; k++) {
        if (index[k] == 0 || (k == 3 && magnitude(index[3]) == magnitude(index[0])))
            continue;
        if (magnitude(index[k]) > polyface_points_.size()) {
            load_geometry_note("DXF import: a polyface face at line %lld names point %lld of %zu, face "
                      "skipped\n",
                      line_, index[k], polyface_points_.size());
            return;
        }
        used[count++] = (int)(magnitude(index[k]) - 1);
    }
    Surface *surface = new_line_surface(SURFACE_POLYGON);
    for (int k = 0; k < count; k++)
        surface_add_vertex(surface, vertex_at(polyface_points_[(size_t)used[k]]), 0, 0);
}

void DxfReader::build_face()
{
    const point3_t *p = groups_.point;
    // A fourth corner left out is the third: the face is the triangle its
    // three points give, as writers mean by a face whose last corners meet.
    // A UCS of the tables gives no fourth point: it is no face.
    if (!groups_.fourth_point && !in_entities())
        return;
    Surface *surface = new_line_surface(SURFACE_POLYGON);
    if (groups_.fourth_point && (p[2].x != p[3].x || p[2].y != p[3].y || p[2].z != p[3].z)) {
        static const float kUv[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
        for (int k = 0; k < 4; k++)
            surface_add_vertex(surface, vertex_at(p[k]), kUv[k][0], kUv[k][1]);
    } else {
        for (int k = 0; k < 3; k++)
            surface_add_vertex(surface, vertex_at(p[k]), 0, 0);
    }
}

void DxfReader::add_child(VorlObject *child)
{
    current_->add_child(child);
}

void DxfReader::build_circle()
{
    // Its points would all lie on its centre.
    if (groups_.size == 0) {
        geometry_left_out("a CIRCLE of radius 0 left out");
        return;
    }
    if (groups_.size < 0) {
        geometry_left_out("a CIRCLE of a negative radius left out");
        return;
    }
    VorlObject *circle =
        new_circle(0, groups_.size, groups_.size, made_budget_.next_points(1));
    if (!circle) {
        geometry_left_out("a CIRCLE that could not be made left out");
        return;
    }
    const Ocs ocs = entity_ocs();
    ocs.orient(circle);
    point3_t at = ocs.to_world(groups_.point[0]);
    circle->translate(&at);
    add_child(circle);
}

void DxfReader::build_arc()
{
    // An arc runs counter-clockwise from its start angle to its end angle,
    // and the angles count modulo 360: its span is the end less the start
    // brought into (0, 360], so that 350 to 10 crosses 0 degrees, 10 to 380
    // is 10 degrees and not a turn more, and equal angles are the whole
    // circle. new_arc, which would swap a descending pair into the
    // complementary arc, is handed the start and the start plus the span.
    if (groups_.size == 0) {
        geometry_left_out("an ARC of radius 0 left out");
        return;
    }
    if (groups_.size < 0) {
        geometry_left_out("an ARC of a negative radius left out");
        return;
    }
    double span = std::fmod((double)groups_.end_angle - groups_.angle, 360.0);
    if (span <= 0)
        span += 360.0;
    VorlObject *arc = new_arc(0, groups_.size, groups_.angle, (float)(groups_.angle + span),
                              made_budget_.next_points(span / 360.0));
    if (arc) {
        // In its system: the extrusion (0, 0, -1) mirrors it.
        const Ocs ocs = entity_ocs();
        ocs.orient(arc);
        point3_t at = ocs.to_world(groups_.point[0]);
        arc->translate(&at);
        add_child(arc);
    } else {
        geometry_left_out("an ARC that could not be made left out");
    }
}

// A copy of the named block, its base point at the origin, scaled, rotated
// about z and moved to the insertion point.
void DxfReader::build_insert()
{
    const std::string &name = groups_.block_name;
    auto found = block_by_name_.find(name);
    const bool into_block = current_ == &block_;
    if (into_block && name == defining_name_) {
        load_geometry_note("DXF import: block '%s' inserts itself at line %lld, insert skipped\n",
                  name.c_str(), line_);
    } else if (found == block_by_name_.end()) {
        geometry_left_out("an INSERT of the block '" + name + "', not defined before it, left out");
    } else if (groups_.scale[0] == 0 || groups_.scale[1] == 0 || groups_.scale[2] == 0) {
        // Its copy would collapse onto a plane, a line or a point.
        geometry_left_out("an INSERT of a scale of 0 left out");
    } else {
        if (groups_.flags > 1 || groups_.corner_index[0] > 1)
            left_out("an INSERT's array of copies made as its first copy alone");
        VorlObject *block = found->second;
        const int nesting = nesting_of_block_[block] + 1;
        auto known = bytes_of_block_.find(block);
        if (known == bytes_of_block_.end())
            known = bytes_of_block_.emplace(block, dxf_copy_bytes(block)).first;
        const long long bytes = known->second;
        if (into_block && nesting > kMaxDxfBlockNesting) {
            load_geometry_note("DXF import: block '%s' would nest blocks deeper than %d at line %lld, "
                      "insert skipped\n",
                      defining_name_.c_str(), kMaxDxfBlockNesting, line_);
        } else if (bytes > max_inserted_bytes_ - inserted_bytes_) {
            // Counted before the copy is made.
            dxf_refuse_inserts(max_inserted_bytes_, line_, name);
            refused_ = true;
        } else if (VorlObject *copy = object_clone(block)) {
            inserted_bytes_ += bytes;
            if (into_block && nesting > defining_nesting_)
                defining_nesting_ = nesting;
            point3_t base = base_of_block_[block];
            base = {-base.x, -base.y, -base.z};
            copy->translate(&base);
            const double radians = groups_.angle * (3.141592653589793 / 180.0);
            const float c = groups_.angle != 0 ? (float)cos(radians) : 1.0f;
            const float s = groups_.angle != 0 ? (float)sin(radians) : 0.0f;
            const float *k = groups_.scale;
            // Column by column: rotation times scale.
            const float m[9] = {c * k[0], s * k[0], 0, -s * k[1], c * k[1], 0, 0, 0, k[2]};
            const point3_t origin = {0, 0, 0};
            object_rotate_matrix(copy, m, &origin);
            // The rotation keeps handedness: an odd number of negative
            // scales mirrors the copy, whose corners then run the other way
            // round and are reversed so that its faces still face out.
            if ((double)k[0] * k[1] * k[2] < 0)
                object_reverse_normals(copy);
            // The insertion point, rotation and scales are in the insert's
            // system.
            const Ocs ocs = entity_ocs();
            ocs.orient(copy);
            point3_t at = ocs.to_world(groups_.point[0]);
            copy->translate(&at);
            if (into_block)
                add_child(copy);
            else
                instances_.push_back(copy);
        }
    }
}

void DxfReader::build_text()
{
    debugf("DXF text '%s'\n", groups_.text.c_str());
    // A text of no characters draws nothing.
    if (groups_.text.empty())
        return;
    // Each character copies a glyph of the font model: counted first, so
    // that many long texts cannot multiply past what one step makes.
    double surfaces = 0, vertices = 0;
    const bool counted = text_made_counts(groups_.text.c_str(), &surfaces, &vertices);
    if (counted && !made_budget_.take(surfaces, vertices)) {
        geometry_left_out("a TEXT left out: the file's circles, arcs and texts would make " +
                          made_budget_.full_reason());
        return;
    }
    VorlObject *text = counted ? create_text(groups_.text.c_str()) : nullptr;
    if (!text) {
        printf("DXF import: failed to create text - check that .vorl font file is installed\n");
        geometry_left_out(std::string("a TEXT that could not be made left out: no font model with its "
                             "characters was read from '") +
                 (prefs.fontpath ? prefs.fontpath : "") +
                 "', the file the preference fontpath names");
        return;
    }
    if (groups_.angle != 0)
        left_out("a TEXT's rotation not applied");
    const float m[9] = {groups_.size, 0, 0, 0, groups_.size, 0, 0, 0, groups_.size};
    const point3_t origin = {0, 0, 0};
    object_rotate_matrix(text, m, &origin);
    // Its point is in its system.
    const Ocs ocs = entity_ocs();
    ocs.orient(text);
    point3_t at = ocs.to_world(groups_.point[0]);
    text->translate(&at);
    add_child(text);
}

void DxfReader::build_pending()
{
    if (groups_.thickness != 0 && pending_ != Entity::None && pending_ != Entity::BlockHeader)
        left_out("an entity's thickness (its height along its extrusion) not built");
    switch (pending_) {
    case Entity::None:
        break;
    case Entity::BlockHeader:
        base_of_block_[block_.object] = block_base_;
        break;
    case Entity::Line:
        build_line();
        break;
    case Entity::PolylineHeader:
        start_polyline();
        break;
    case Entity::LwPolyline:
        build_lw_polyline();
        break;
    case Entity::Vertex:
        build_vertex();
        break;
    case Entity::Face:
        build_face();
        break;
    case Entity::Circle:
        build_circle();
        break;
    case Entity::Arc:
        build_arc();
        break;
    case Entity::Insert:
        build_insert();
        break;
    case Entity::Text:
        build_text();
        break;
    }
    pending_ = Entity::None;
    lw_polyline_ = false;
}

// The light-weight polyline's corners, at its points in its system at its
// elevation; its colour and extrusion come after its start.
void DxfReader::build_lw_polyline()
{
    if (lw_polyline_ && lw_points_.size() < 2) {
        geometry_left_out("a LWPOLYLINE of fewer than two points left out");
    } else if (lw_polyline_) {
        Surface *surface =
            new_line_surface(groups_.flags & 1 ? SURFACE_CLOSEDLINE : SURFACE_LINE);
        const Ocs ocs = entity_ocs();
        for (const auto &xy : lw_points_)
            add_corner(surface, vertex_at(ocs.to_world({xy.first, xy.second, groups_.elevation})));
    }
    lw_points_.clear();
}

void DxfReader::end_block()
{
    if (current_ != &block_)
        return;
    VorlObject *block = block_.object;
    blocks_.push_back(block);
    block_by_name_[defining_name_] = block;
    nesting_of_block_[block] = defining_nesting_;
    defining_nesting_ = 0;
    block_.object = nullptr;
    block_.vertices.reset();
    current_ = &main_;
    polyline_ = nullptr;
    defining_name_.clear();
}

void DxfReader::start_entity(const char *name)
{
    entity_line_ = line_;
    groups_.reset();
    section_name_due_ = strcmp(name, "SECTION") == 0;
    if (strcmp(name, "ENDSEC") == 0)
        section_.clear();
    for (const EntityName &each : kEntities)
        if (strcmp(name, each.name) == 0) {
            pending_ = each.entity;
            if (pending_ == Entity::LwPolyline) {
                lw_polyline_ = true;
                corner_tail_ = nullptr;
                corner_limit_said_ = false;
            }
            return;
        }
    if (strcmp(name, "POLYLINE") == 0) {
        polyline_starts_ = true;
        polyline_ = nullptr;
        pending_ = Entity::PolylineHeader;
    } else if (strcmp(name, "SEQEND") == 0) {
        name_after_seqend_ = true;
        polyline_ = nullptr;
        polyline_starts_ = false;
        polyline_kind_ = PolylineKind::None;
    } else if (strcmp(name, "BLOCK") == 0) {
        // A BLOCK without its ENDBLK ends at the next one.
        end_block();
        block_.start(vorl_new_object());
        current_ = &block_;
        polyline_ = nullptr;
        pending_ = Entity::BlockHeader;
        block_base_ = {0, 0, 0};
    } else if (strcmp(name, "ENDBLK") == 0) {
        end_block();
    } else if (in_entities() &&
               std::none_of(std::begin(kNoGeometry), std::end(kNoGeometry),
                            [name](const char *quiet) { return strcmp(name, quiet) == 0; })) {
        geometry_left_out(std::string("a ") + name + " entity left out");
    }
}

VorlObject *DxfReader::read()
{
    struct stat status;
    if (fstat(fileno(file_), &status) == 0)
        file_size_ = (long long)status.st_size;
    world_ = new_object(OBJECT_WORLD);
    if (!world_)
        return nullptr;
    display_message("Loading DXF file...");
    set_progress_bar(0);
    main_.start(vorl_new_object());
    for (;;) {
        int code;
        char *value;
        if (!read_pair(&code, &value) || !store(code, value)) {
            fprintf(stderr, "failed to load dxf file\n");
            return nullptr;
        }
        if (code != 0)
            continue;
        move_progress();
        build_pending();
        if (refused_) {
            fprintf(stderr, "failed to load dxf file\n");
            return nullptr;
        }
        const char *name = dxf_trimmed(value);
        if (strcmp(name, "EOF") == 0)
            return finish();
        start_entity(name);
    }
}

VorlObject *DxfReader::finish()
{
    set_progress_bar(0);
    end_block();
    VorlObject *main = main_.object;
    main_.object = nullptr;
    main_.vertices.reset();
    if (main->numvert == 0 && !main->childrenlist)
        object_free(main);
    else
        instances_.push_back(main);
    std::vector<VorlObject *> kept;
    for (VorlObject *block : blocks_) {
        if (block->numvert == 0 && !block->childrenlist)
            object_free(block);
        else
            kept.push_back(block);
    }
    blocks_.clear();
    blocks_ = kept;
    // Numbers read finite may still multiply up to infinities.
    for (auto *list : {&instances_, &blocks_})
        for (VorlObject *object : *list)
            if (object_tree_find_non_finite(object)) {
                load_note("DXF import: a position lies beyond the range of numbers\n");
                fprintf(stderr, "failed to load dxf file\n");
                return nullptr;
            }
    // The scene's selection is the load's to change: its step selects what
    // it adds, and puts back the selection before it when it is taken back.
    if (!instances_.empty()) {
        display_message("Calculating normals...");
        for (size_t i = 0; i < instances_.size(); i++) {
            object_calc_normals_force(instances_[i]);
            add_to_world(instances_[i]);
            set_progress_bar_tick((int)instances_.size(), (int)i + 1);
        }
        instances_.clear();
        display_message("Done");
        set_progress_bar(0);
    }
    left_out_.tell();
    for (VorlObject *block : blocks_) {
        object_calc_normals_force(block);
        add_to_world(block);
    }
    blocks_.clear();
    VorlObject *world = world_;
    world_ = nullptr;
    return world;
}

} // namespace

VorlObject *load_dxf_file(const char *path, long long max_inserted_bytes)
{
    FILE *file = path ? fopen(path, "r") : nullptr;
    if (!file) {
        load_note("can't open file for reading\n");
        return nullptr;
    }
    if (const char *refusal = dxf_text_refusal(file)) {
        load_note("%s\n", refusal);
        fprintf(stderr, "failed to load dxf file\n");
        fclose(file);
        return nullptr;
    }
    // Only a regular file can be read twice.
    struct stat status;
    if (fstat(fileno(file), &status) == 0 && S_ISREG(status.st_mode)) {
        const bool fit = dxf_inserts_fit(file, max_inserted_bytes);
        if (!fit || fseek(file, 0, SEEK_SET) != 0) {
            fprintf(stderr, "failed to load dxf file\n");
            fclose(file);
            return nullptr;
        }
    }
    VorlObject *world;
    {
        DxfReader reader(file, max_inserted_bytes);
        world = reader.read();
    }
    fclose(file);
    return world;
}

VorlObject *vorl_import_dxf(char *path)
{
    return load_dxf_file(path);
}
