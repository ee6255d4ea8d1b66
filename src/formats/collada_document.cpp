// collada_document.cpp: the element readers of the COLLADA document model,
// the number lists, and the per-document state.
#include "formats/collada_document.h"
#include "model/file_text.h"
#include "model/load_notes.h"

#include <tinyxml.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

namespace collada {

// Not emptied by clear_document_state, so it outlives the rest of the per-document state between
// imports.
std::string geometry_filename;
std::string global_axis;
element<Library_Geometries> library_geometries;
element<Library_Nodes> library_nodes;
std::map<std::string, int> effect_table;
std::map<std::string, std::string> material_table;
std::map<std::string, int> imagetexturemap;

namespace {

// Holds the message of the first refuse() call since the last clear_document_state; later refusals
// are dropped while it is non-empty.
std::string first_refusal;
// Counts calls to note() only; load_default_note messages never pass through here, so they are not
// counted.
int notes_said = 0;

bool is_xml_space(char c)
{
    // Only the four XML white space characters: a vertical tab or form feed stays inside a piece
    // and makes that piece fail as a number.
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// A piece of a number list, shortened for a message.
std::string quoted_piece(const char *start, const char *end)
{
    // Example: a 40-character piece is shown as its first 32 characters followed by "...", all
    // inside double quotes.
    const size_t shown = 32;
    std::string piece(start, std::min<size_t>(size_t(end - start), shown));
    if (size_t(end - start) > shown)
        piece += "...";
    return "\"" + piece + "\"";
}

// Calls add(start, end) for every piece between white space. Results: false
// as soon as add does.
template <typename Add> bool for_each_piece(const char *text, Add add)
{
    // NULL text yields no pieces and counts as success, as blank text does.
    if (!text)
        return true;
    const char *at = text;
    while (*at) {
        // Runs of white space are skipped, so "  1\t\n2 " gives exactly the pieces "1" and "2" and
        // never an empty one.
        while (is_xml_space(*at))
            at++;
        if (!*at)
            break;
        const char *start = at;
        while (*at && !is_xml_space(*at))
            at++;
        // [start, end) is the piece without a terminator; add must use the end pointer rather than
        // read to the NUL.
        if (!add(start, at))
            return false;
    }
    return true;
}

// A number written under a comma-decimal locale ("1,5", "-0,25e3"): one
// comma between digits and no point, read as the decimal separator.
bool read_decimal_comma(const char *start, const char *end, double *value)
{
    // Accepts "1,5" (1.5) and "-0,25e3" (-250). It rejects ",5" and "5," (comma at an edge),
    // "1,2,3" (a second comma), "1.5,2" (a point as well) and "a,5" (no digit before the comma).
    // "1,000" passes and is read as 1.
    const char *comma = std::find(start, end, ',');
    if (comma == start || comma == end || comma + 1 == end ||
        std::find(comma + 1, end, ',') != end || std::find(start, end, '.') != end ||
        !isdigit((unsigned char)comma[-1]) || !isdigit((unsigned char)comma[1]))
        return false;
    // The piece is copied so the comma can be swapped for a point without touching the document
    // text.
    std::string text(start, end);
    text[size_t(comma - start)] = '.';
    const char *stop = nullptr;
    // The whole copy must be consumed; trailing characters such as "1,5x" make this false.
    return number_scan_double(text.c_str(), value, &stop) == NumberScan::Read &&
           stop == text.c_str() + text.size();
}

// Tells each child element of xml (a what) that is none of known: a
// misspelled element would otherwise leave out what it holds in silence.
void tell_unknown_children(const TiXmlElement *xml, const char *what,
                           std::initializer_list<const char *> known)
{
    // A NULL xml yields no children and so no notes; each unknown child gives its own note and
    // raises notes_given().
    for (const TiXmlElement *child = xml ? xml->FirstChildElement() : nullptr; child;
         child = child->NextSiblingElement())
        if (std::none_of(known.begin(), known.end(),
                         [child](const char *name) { return strcmp(child->Value(), name) == 0; }))
            note("COLLADA: an element <%s> of a %s, not one this reader knows, left out "
                 "(line %d)\n",
                 child->Value(), what, child->Row());
}

// Tells a primitive of one index list that holds more.
void tell_index_lists(const TiXmlElement *xml, size_t lists)
{
    // Zero or one list says nothing.
    if (lists > 1)
        note("COLLADA: a <%s> of %zu <p> elements, where it holds one, read as one list (line "
             "%d)\n",
             xml->Value(), lists, xml->Row());
}

} // namespace

// Every note goes to load_note_v and also raises the count that notes_given reports.
void note(const char *format, ...)
{
    va_list args;
    va_start(args, format);
    load_note_v(true, nullptr, format, args);
    va_end(args);
    notes_said++;
}

int notes_given()
{
    return notes_said;
}

void refuse(const std::string &message)
{
    // Keeps the first message only. An empty message leaves the slot empty, so a later refusal can
    // still fill it.
    if (first_refusal.empty())
        first_refusal = message;
}

const std::string &refusal()
{
    return first_refusal;
}

// Resets everything a previous document filled, including the placement budget, so one import's
// refusal or notes never carry into the next.
void clear_document_state()
{
    global_axis.clear();
    library_geometries.clear();
    library_nodes.clear();
    effect_table.clear();
    material_table.clear();
    imagetexturemap.clear();
    first_refusal.clear();
    notes_said = 0;
    reset_placement_budget();
}

bool GetValueArray(const char *text, std::vector<float> &values, int row)
{
    // One per list, so a list of many comma numbers gives a single message naming the first one.
    bool comma_told = false;
    return for_each_piece(text, [&](const char *start, const char *end) {
        // The scan stops at the white space that ends the piece, or at the
        // end of the text; anything else left over is not part of a number.
        // It reads decimals alone, as every model reader does.
        const char *stop = start;
        double value = 0;
        // A piece counts as a number only when the scan reads it and stops exactly at the piece's
        // end; "1.5abc" fails here.
        const NumberScan scanned = number_scan_double(start, &value, &stop);
        bool whole = scanned == NumberScan::Read && stop == end;
        // Forcing HUGE_VAL makes the finite check below refuse the piece, whatever the scan left
        // in value.
        if (scanned == NumberScan::NotFinite)
            value = HUGE_VAL;
        // The comma reading is tried only after the plain reading fails, so "1.5" never reaches
        // it.
        if (!whole && read_decimal_comma(start, end, &value)) {
            whole = true;
            if (!comma_told)
                load_default_note("COLLADA: a number with a comma read with the comma as its "
                                  "decimal point: %s taken as %g (line %d)\n",
                                  quoted_piece(start, end).c_str(), value, row);
            comma_told = true;
        }
        // The FLT_MAX bound refuses values such as 1e39, which are finite as double but would
        // become infinity once cast to float.
        if (!whole || !std::isfinite(value) || std::fabs(value) > FLT_MAX) {
            refuse("not a number in a number list: " + quoted_piece(start, end));
            // Returning false stops the split, so numbers after the bad piece are not appended.
            return false;
        }
        values.push_back((float)value);
        return true;
    });
}

bool GetValueArray(const char *text, std::vector<Index> &values)
{
    return for_each_piece(text, [&](const char *start, const char *end) {
        const char *at = start;
        // A lone "+" is kept and then fails as a non-digit; a leading "-" is never skipped, so
        // "-1" is refused.
        if (*at == '+' && at + 1 < end)
            at++;
        uint64_t value = 0;
        // Accumulating in 64 bits and stopping as soon as the value passes UINT32_MAX keeps the
        // sum from wrapping. Example: "4294967296" fails on its last digit, and "007" reads as 7.
        bool good = at < end;
        for (; good && at < end; at++) {
            if (*at < '0' || *at > '9')
                good = false;
            else {
                value = value * 10 + uint64_t(*at - '0');
                good = value <= UINT32_MAX;
            }
        }
        if (!good) {
            refuse("not an index from 0 to 4294967295 in an index list: " +
                   quoted_piece(start, end));
            return false;
        }
        values.push_back((Index)value);
        return true;
    });
}

// The instantiations at the end of this file supply the record types used from other files.
template <typename T>
void LoadItem(const TiXmlElement *parent, const char *name, element<T> &out)
{
    if (!parent)
        return;
    // Each matching direct child becomes one T, built by T's constructor from that element, so
    // nested records are read recursively.
    for (const TiXmlElement *child = parent->FirstChildElement(name); child;
         child = child->NextSiblingElement(name))
        out.emplace_back(child);
}

void LoadItem(const TiXmlElement *element, const char *attribute, std::string &out)
{
    if (!element)
        return;
    const char *value = element->Attribute(attribute);
    // An absent attribute overwrites any earlier value of out with "".
    out = value ? value : "";
}

void LoadItem(const TiXmlElement *parent, const char *name, element_text<float> &out)
{
    // Only the first child of that name is read; later siblings of the same name are ignored. A
    // bad number records a refusal and keeps the numbers before it.
    const TiXmlElement *child = parent ? parent->FirstChildElement(name) : nullptr;
    if (child)
        GetValueArray(child->GetText(), out, child->Row());
}

void LoadItem(const TiXmlElement *parent, const char *name, element_text<Index> &out)
{
    const TiXmlElement *child = parent ? parent->FirstChildElement(name) : nullptr;
    if (child)
        GetValueArray(child->GetText(), out);
}

// The element's own text is read, so the name argument is ignored.
void LoadItem(const TiXmlElement *element, const char *, text<Index> &out)
{
    if (element)
        GetValueArray(element->GetText(), out);
}

// A direct child always wins over a deeper hit. For <a><c><b/></c><b/></a>, searching "b" from a
// returns the second b, not the one inside c.
const TiXmlElement *find_xml_node_recurse(const TiXmlElement *element, const char *name)
{
    if (!element)
        return nullptr;
    if (const TiXmlElement *child = element->FirstChildElement(name))
        return child;
    for (const TiXmlElement *child = element->FirstChildElement(); child;
         child = child->NextSiblingElement())
        if (const TiXmlElement *hit = find_xml_node_recurse(child, name))
            return hit;
    return nullptr;
}

bool read_int_attribute(const TiXmlElement *element, const char *name, int minimum, int *out)
{
    const char *text = element ? element->Attribute(name) : nullptr;
    // An absent attribute is not an error, so *out keeps its default, such as a stride of 1.
    if (!text)
        return true;
    // Parsed here rather than by the parser's atoi, which wraps numbers
    // past 32 bits into small ones.
    const char *at = text;
    while (is_xml_space(*at))
        at++;
    char *stop = nullptr;
    // Cleared first so that an ERANGE seen below comes from this strtoll call only.
    errno = 0;
    const long long value = strtoll(at, &stop, 10);
    // Trailing white space is allowed, so " 12 " reads as 12.
    while (stop != at && is_xml_space(*stop))
        stop++;
    // "12x" fails on the leftover character, "" or " " fails with no digits, "-1" fails against a
    // minimum of 0, and "5000000000" fails against INT32_MAX. On failure *out is not written.
    if (stop == at || *stop || errno == ERANGE || value < minimum || value > INT32_MAX) {
        refuse(std::string(element->Value()) + " " + name + " \"" + text +
               "\" is not a whole number from " + std::to_string(minimum) + " to " +
               std::to_string(INT32_MAX));
        return false;
    }
    *out = (int)value;
    return true;
}

namespace {

// The element's text, "" when it has none.
std::string text_of(const TiXmlElement *xml)
{
    // An element without text, or a NULL element, gives "".
    const char *text = xml ? xml->GetText() : nullptr;
    return text ? text : "";
}

} // namespace

// ---------------------------------------------------------------------------
// Records
// ---------------------------------------------------------------------------

UpAxis::UpAxis(const TiXmlElement *xml) : text(text_of(xml))
{
    // Every up_axis read overwrites the shared value, so with several the last one read wins.
    global_axis = text;
}

Asset::Asset(const TiXmlElement *xml)
{
    LoadItem(xml, "up_axis", up_axes);
}

Instance_Visual_Scene::Instance_Visual_Scene(const TiXmlElement *xml)
{
    LoadItem(xml, "url", url);
}

Scene::Scene(const TiXmlElement *xml)
{
    LoadItem(xml, "instance_visual_scene", instance_visual_scenes);
}

ImageInitFrom::ImageInitFrom(const TiXmlElement *xml) : text(text_of(xml)) {}

Image::Image(const TiXmlElement *xml)
{
    LoadItem(xml, "id", id);
    LoadItem(xml, "name", name);
    LoadItem(xml, "init_from", sources);
    // load_texture runs only after id, name and sources are filled, because it uses them.
    load_texture();
}

Library_Images::Library_Images(const TiXmlElement *xml)
{
    LoadItem(xml, "image", images);
}

InitFrom::InitFrom(const TiXmlElement *xml) : text(text_of(xml)) {}

NPSurface::NPSurface(const TiXmlElement *xml)
{
    LoadItem(xml, "init_from", sources);
}

NPSource::NPSource(const TiXmlElement *xml) : text(text_of(xml)) {}

NPSampler2D::NPSampler2D(const TiXmlElement *xml)
{
    LoadItem(xml, "source", sources);
}

NewParam::NewParam(const TiXmlElement *xml)
{
    LoadItem(xml, "surface", surfaces);
    LoadItem(xml, "sampler2D", samplers);
    LoadItem(xml, "sid", sid);
}

Color::Color(const TiXmlElement *xml)
{
    LoadItem(xml, "color", colour);
    // The element's own name is used in the message. xml must not be NULL here, since it is
    // dereferenced.
    tell_unknown_children(xml, xml->Value(), {"color", "texture", "param"});
    // An element with no child at all is noted, and colour stays empty.
    if (!xml->FirstChildElement())
        load_default_note("COLLADA: a <%s> that holds no colour, the default taken (line %d)\n",
                          xml->Value(), xml->Row());
}

MatDetails::MatDetails(const TiXmlElement *xml)
{
    tell_unknown_children(xml, "shading",
                          {"emission", "ambient", "diffuse", "specular", "shininess",
                           "reflective", "reflectivity", "transparent", "transparency",
                           "index_of_refraction"});
    LoadItem(xml, "diffuse", diffuse);
    LoadItem(xml, "ambient", ambient);
    LoadItem(xml, "specular", specular);
}

Technique::Technique(const TiXmlElement *xml)
{
    LoadItem(xml, "blinn", blinn);
    LoadItem(xml, "phong", phong);
    LoadItem(xml, "lambert", lambert);
    LoadItem(xml, "sid", sid);
}

Profile_common::Profile_common(const TiXmlElement *xml)
{
    LoadItem(xml, "technique", techniques);
    LoadItem(xml, "newparam", parameters);
    // Runs after both techniques and parameters are read, because the sampler map is built from
    // those lists.
    build_sampler_map();
}

Effect::Effect(const TiXmlElement *xml)
{
    LoadItem(xml, "id", id);
    LoadItem(xml, "profile_COMMON", profiles);
    // The raw element is passed on, so the texture search can look at the XML as well as at the
    // records just read.
    find_diffuse_texture(xml);
}

Library_Effects::Library_Effects(const TiXmlElement *xml)
{
    LoadItem(xml, "effect", effects);
    // Palette materials are made only once every effect of this library has been read.
    make_palette_materials();
}

Instance_Effect::Instance_Effect(const TiXmlElement *xml)
{
    LoadItem(xml, "url", url);
}

Material::Material(const TiXmlElement *xml)
{
    LoadItem(xml, "id", id);
    LoadItem(xml, "instance_effect", instance_effects);
    // The table entry needs the id and instance_effects read just above.
    enter_in_material_table();
}

Library_Materials::Library_Materials(const TiXmlElement *xml)
{
    LoadItem(xml, "material", materials);
}

Accessor::Accessor(const TiXmlElement *xml)
{
    // A missing or refused stride leaves the default of 1 in place.
    read_int_attribute(xml, "stride", 1, &stride);
}

TechniqueCommon::TechniqueCommon(const TiXmlElement *xml)
{
    LoadItem(xml, "accessor", accessors);
}

Source::Source(const TiXmlElement *xml)
{
    LoadItem(xml, "id", id);
    LoadItem(xml, "name", name);
    LoadItem(xml, "float_array", values);
    LoadItem(xml, "technique_common", techniques);
    // Only the first accessor of the first technique_common counts; any others are read but
    // ignored.
    if (!techniques.empty() && !techniques.front().accessors.empty())
        stride = techniques.front().accessors.front().stride;
    else
        load_default_note("COLLADA: a source without an accessor, its values taken one to an "
                          "element (line %d)\n",
                          xml ? xml->Row() : 0);
}

Input::Input(const TiXmlElement *xml)
{
    LoadItem(xml, "semantic", semantic);
    LoadItem(xml, "source", source);
    // A minimum of 0 refuses negative offsets, so step() never sees one.
    read_int_attribute(xml, "offset", 0, &offset);
}

Vertices::Vertices(const TiXmlElement *xml)
{
    LoadItem(xml, "id", id);
    LoadItem(xml, "input", inputs);
}

P::P(const TiXmlElement *xml)
{
    LoadItem(xml, "p", indices);
}

size_t Primitive::step() const
{
    // Example: inputs at offsets 0, 1 and 1 give a step of 2; a primitive with no inputs gives a
    // step of 1.
    size_t highest = 0;
    for (const Input &input : inputs)
        highest = std::max(highest, size_t(input.offset));
    return highest + 1;
}

void Primitive::read(const TiXmlElement *xml)
{
    LoadItem(xml, "material", material);
    LoadItem(xml, "input", inputs);
    LoadItem(xml, "p", index_lists);
}

size_t Primitive::index_total() const
{
    size_t total = 0;
    for (const P &list : index_lists)
        total += list.indices.size();
    return total;
}

void Primitive::settle_count(const TiXmlElement *xml, size_t derived)
{
    // -1 marks an absent attribute. With a minimum of 0, any count that is present and accepted is
    // at least 0.
    int claimed = -1;
    if (!read_int_attribute(xml, "count", 0, &claimed))
        return;
    if (claimed < 0) {
        // The derived count is capped at INT32_MAX so that the int cast cannot wrap.
        count = (int)std::min<size_t>(derived, INT32_MAX);
        return;
    }
    // Example: count="4" on triangles whose 30 indices have a step of 3 gives derived 30 / 9 = 3,
    // so this sets the problem and count stays 0.
    if (size_t(claimed) > derived) {
        problem = "count " + std::to_string(claimed) + " is more than its indices hold (" +
                  std::to_string(derived) + ")";
        return;
    }
    count = claimed;
}

Triangles::Triangles(const TiXmlElement *xml)
{
    read(xml);
    tell_index_lists(xml, index_lists.size());
    // Integer division drops a partial triangle: 20 indices with a step of 3 give 2 triangles.
    settle_count(xml, index_total() / (3 * step()));
}

Lines::Lines(const TiXmlElement *xml)
{
    read(xml);
    tell_index_lists(xml, index_lists.size());
    // Two corners per line: 12 indices with a step of 2 give 3 lines.
    settle_count(xml, index_total() / (2 * step()));
}

Linestrips::Linestrips(const TiXmlElement *xml)
{
    read(xml);
    // One strip per <p> list, so the count is checked against the number of lists, not the
    // indices.
    settle_count(xml, index_lists.size());
}

Tristrips::Tristrips(const TiXmlElement *xml)
{
    read(xml);
    settle_count(xml, index_lists.size());
}

Trifans::Trifans(const TiXmlElement *xml)
{
    read(xml);
    settle_count(xml, index_lists.size());
}

Polygons::Polygons(const TiXmlElement *xml)
{
    read(xml);
    settle_count(xml, index_lists.size());
    size_t holes = 0;
    // Holes are counted only to be reported in unread; their indices are not loaded. xml must not
    // be NULL here.
    for (const TiXmlElement *ph = xml->FirstChildElement("ph"); ph;
         ph = ph->NextSiblingElement("ph"))
        holes++;
    if (holes)
        unread = "polygons with holes (ph): " + std::to_string(holes) + " left out";
}

Polylist::Polylist(const TiXmlElement *xml)
{
    read(xml);
    tell_index_lists(xml, index_lists.size());
    LoadItem(xml, "vcount", vcount);
    // The count is checked against the number of vcount entries, one per polygon.
    settle_count(xml, vcount.size());
    // The polygons take their corners one after another: counts that do
    // not add up to the corners would shift every polygon after the
    // wrong one, and which one it is cannot be told.
    uint64_t counted = 0;
    // Summed in 64 bits, because many 32-bit vcount entries could overflow a 32-bit total.
    for (Index corners : vcount)
        counted += corners;
    const size_t corners = index_total() / step();
    // A problem already set by settle_count is kept. Example: vcount "3 4" sums to 7, and 14
    // indices with a step of 2 give 7 corners, so they agree.
    if (problem.empty() && counted != corners)
        problem = "its vcount adds up to " + std::to_string(counted) + " corners, its p holds " +
                  std::to_string(corners);
}

Mesh::Mesh(const TiXmlElement *xml)
{
    LoadItem(xml, "source", sources);
    LoadItem(xml, "vertices", vertices);
    LoadItem(xml, "triangles", triangles);
    LoadItem(xml, "polylist", polylists);
    LoadItem(xml, "linestrips", linestrips);
    LoadItem(xml, "lines", lines);
    LoadItem(xml, "tristrips", tristrips);
    LoadItem(xml, "trifans", trifans);
    LoadItem(xml, "polygons", polygons);
    // "extra" is listed so that it is not reported, though it is never read.
    tell_unknown_children(xml, "mesh",
                          {"source", "vertices", "triangles", "polylist", "linestrips", "lines",
                           "tristrips", "trifans", "polygons", "extra"});
}

Geometry::Geometry(const TiXmlElement *xml)
{
    LoadItem(xml, "id", id);
    LoadItem(xml, "name", name);
    LoadItem(xml, "mesh", meshes);
}

Library_Geometries::Library_Geometries(const TiXmlElement *xml)
{
    LoadItem(xml, "geometry", geometries);
}

InstanceMaterial::InstanceMaterial(const TiXmlElement *xml)
{
    LoadItem(xml, "symbol", symbol);
    LoadItem(xml, "target", target);
}

BMTechniqueCommon::BMTechniqueCommon(const TiXmlElement *xml)
{
    LoadItem(xml, "instance_material", instance_materials);
}

BindMaterial::BindMaterial(const TiXmlElement *xml)
{
    LoadItem(xml, "technique_common", techniques);
}

InstanceGeometry::InstanceGeometry(const TiXmlElement *xml)
{
    LoadItem(xml, "bind_material", bind_materials);
    LoadItem(xml, "url", url);
}

InstanceNode::InstanceNode(const TiXmlElement *xml)
{
    LoadItem(xml, "url", url);
}

Node::Node(const TiXmlElement *xml)
{
    LoadItem(xml, "id", id);
    LoadItem(xml, "name", name);
    // The local matrix is read from the transform children before child nodes are built; global
    // stays the identity here.
    local = node_local_matrix(xml);
    LoadItem(xml, "instance_geometry", instance_geometries);
    LoadItem(xml, "instance_node", instance_nodes);
    LoadItem(xml, "node", nodes);
    tell_unknown_children(xml, "node",
                          {"asset", "lookat", "matrix", "rotate", "scale", "skew", "translate",
                           "instance_camera", "instance_controller", "instance_geometry",
                           "instance_light", "instance_node", "node", "extra"});
    for (const TiXmlElement *child = xml->FirstChildElement("instance_controller"); child;
         child = child->NextSiblingElement("instance_controller"))
        controllers++;
}

Library_Nodes::Library_Nodes(const TiXmlElement *xml)
{
    LoadItem(xml, "node", nodes);
}

Visual_Scene::Visual_Scene(const TiXmlElement *xml)
{
    LoadItem(xml, "node", nodes);
    tell_unknown_children(xml, "visual scene", {"asset", "node", "evaluate_scene", "extra"});
}

Library_Visual_Scenes::Library_Visual_Scenes(const TiXmlElement *xml)
{
    LoadItem(xml, "visual_scene", visual_scenes);
}

// The record types read through the generic reader from other files.
template void LoadItem(const TiXmlElement *, const char *, element<Asset> &);
template void LoadItem(const TiXmlElement *, const char *, element<Library_Images> &);
template void LoadItem(const TiXmlElement *, const char *, element<Library_Effects> &);
template void LoadItem(const TiXmlElement *, const char *, element<Library_Materials> &);
template void LoadItem(const TiXmlElement *, const char *, element<Library_Geometries> &);
template void LoadItem(const TiXmlElement *, const char *, element<Library_Nodes> &);
template void LoadItem(const TiXmlElement *, const char *, element<Library_Visual_Scenes> &);
template void LoadItem(const TiXmlElement *, const char *, element<Scene> &);

} // namespace collada
