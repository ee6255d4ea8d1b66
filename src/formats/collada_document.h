// collada_document.h: the COLLADA importer's document model.
//
// The importer does not work on the XML tree: every element it understands
// is copied into a plain record (a value type owning its strings and lists)
// by a constructor that reads the element's attributes and, through the
// generic LoadItem, the children it needs. Elements and attributes not
// listed here are not read.
//
// The document is outside data: the file size and the element nesting are
// bounded before TinyXML parses it, document type declarations (and so
// entity definitions) are refused, and every number list is checked. A
// reader that meets something it cannot use calls refuse(); the import then
// ends with that one message and no objects.
#pragma once

#include "model/matrix.h"
#include "model/object_class.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

class TiXmlDocument;
class TiXmlElement;

extern "C" {
// The registry's info text.
extern const char vorl_import_collada_info[];
// Reads a COLLADA document (".dae"). Results: a world container holding one
// object or more per geometry instance of the visual scenes; NULL after
// "failed to load file" (or the reason a document is refused) in the status
// line and a dialog "Can't read COLLADA file %s: %s." with the reason.
VorlObject *vorl_import_collada(char *path);
}

namespace collada {

// ---------------------------------------------------------------------------
// Bounds on what a document may hold
// ---------------------------------------------------------------------------

// The largest file read.
constexpr size_t kMaxDocumentBytes = size_t(1) << 30;
// The deepest element nesting read (the XML parser and the readers recurse).
constexpr int kMaxElementDepth = 256;

// ---------------------------------------------------------------------------
// Lists
// ---------------------------------------------------------------------------

// Index lists and vertex counts: unsigned 32-bit numbers.
using Index = uint32_t;

// Records of type T, one per child element of one name, in document order.
template <typename T> struct element : std::vector<T> {
    using std::vector<T>::vector;
};
// Numbers parsed from the text of a parent's first child of a given name.
template <typename T> struct element_text : std::vector<T> {
    using std::vector<T>::vector;
};
// Numbers parsed from an element's own text.
template <typename T> struct text : std::vector<T> {
    using std::vector<T>::vector;
};

// A 4x4 matrix, column-major as OpenGL keeps it: a point (x, y, z) maps to
// (m0 x + m4 y + m8 z + m12, m1 x + m5 y + m9 z + m13, m2 x + m6 y + m10 z + m14).
using Matrix = std::array<float, 16>;
constexpr Matrix kIdentity = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

// ---------------------------------------------------------------------------
// Readers
// ---------------------------------------------------------------------------

// Appends a T built from every direct child of parent named name (exactly,
// case-sensitive), in document order. Nothing when parent is NULL.
template <typename T>
void LoadItem(const TiXmlElement *parent, const char *name, element<T> &out);
// The attribute reader: out becomes the attribute's text, "" when the
// attribute is absent; nothing when element is NULL.
void LoadItem(const TiXmlElement *element, const char *attribute, std::string &out);
// Appends the numbers of the text of parent's first child named name;
// nothing when there is no such child.
void LoadItem(const TiXmlElement *parent, const char *name, element_text<float> &out);
void LoadItem(const TiXmlElement *parent, const char *name, element_text<Index> &out);
// Appends the numbers of the element's own text (name is not used).
void LoadItem(const TiXmlElement *element, const char *name, text<Index> &out);

// Splits text into numbers at XML white space (space, tab, line feed,
// carriage return); empty pieces are ignored, so NULL or blank text gives
// no numbers. Floats are read in the C locale, or with one comma between
// digits as the decimal separator (files written under a comma-decimal
// locale), and must be finite; indices are decimal integers from 0 to
// 4294967295. A comma read as the decimal separator is told (the first
// case, with the element's line row): "1,000" may as well be a thousand.
// Results: true; false after refuse() when a piece is not such a number
// (the numbers before it are appended).
bool GetValueArray(const char *text, std::vector<float> &values, int row = 0);
bool GetValueArray(const char *text, std::vector<Index> &values);

// The first direct child of element named name; else the first hit in the
// subtree of each child in document order, searched the same way; NULL
// when there is none.
const TiXmlElement *find_xml_node_recurse(const TiXmlElement *element, const char *name);

// An integer attribute: *out is left as it is when the attribute is absent.
// Results: false after refuse() when it is present but no whole number from
// minimum to INT32_MAX.
bool read_int_attribute(const TiXmlElement *element, const char *name, int minimum, int *out);

// Says what the import leaves out of the document and where: printed on
// standard output and kept for the box the load ends with
// (model/load_notes.h). A document of which everything is left out is
// refused with these notes as the reasons.
void note(const char *format, ...) __attribute__((format(printf, 1, 2)));
// The notes said since the import began.
int notes_given();
// Records that the document cannot be used, with the message the import
// ends with; the first refusal is kept.
void refuse(const std::string &message);
// The first refusal since the import began ("" for none).
const std::string &refusal();

// ---------------------------------------------------------------------------
// Records
// ---------------------------------------------------------------------------

struct UpAxis {
    std::string text;
    // Also sets global_axis to the text.
    explicit UpAxis(const TiXmlElement *xml);
};

struct Asset {
    element<UpAxis> up_axes;
    explicit Asset(const TiXmlElement *xml);
};

struct Instance_Visual_Scene {
    std::string url;
    explicit Instance_Visual_Scene(const TiXmlElement *xml);
};

struct Scene {
    element<Instance_Visual_Scene> instance_visual_scenes;
    explicit Scene(const TiXmlElement *xml);
};

// Images, effects and materials.

struct ImageInitFrom {
    std::string text;
    explicit ImageInitFrom(const TiXmlElement *xml);
};

struct Image {
    std::string id;
    std::string name;
    element<ImageInitFrom> sources;
    // Reads the image, then load_texture().
    explicit Image(const TiXmlElement *xml);
    // Loads the texture its first source names and enters it in
    // imagetexturemap.
    void load_texture();
};

struct Library_Images {
    element<Image> images;
    explicit Library_Images(const TiXmlElement *xml);
};

struct InitFrom {
    std::string text;
    explicit InitFrom(const TiXmlElement *xml);
};

struct NPSurface {
    element<InitFrom> sources;
    explicit NPSurface(const TiXmlElement *xml);
};

struct NPSource {
    std::string text;
    explicit NPSource(const TiXmlElement *xml);
};

struct NPSampler2D {
    element<NPSource> sources;
    explicit NPSampler2D(const TiXmlElement *xml);
};

struct NewParam {
    element<NPSurface> surfaces;
    element<NPSampler2D> samplers;
    std::string sid;
    explicit NewParam(const TiXmlElement *xml);
};

struct Color {
    // Empty when the element has no color child.
    element_text<float> colour;
    explicit Color(const TiXmlElement *xml);
};

// A blinn, phong or lambert shading.
struct MatDetails {
    element<Color> diffuse;
    element<Color> ambient;
    element<Color> specular;
    explicit MatDetails(const TiXmlElement *xml);
};

struct Technique {
    element<MatDetails> blinn;
    element<MatDetails> phong;
    element<MatDetails> lambert;
    std::string sid;
    explicit Technique(const TiXmlElement *xml);
};

struct Profile_common {
    element<Technique> techniques;
    element<NewParam> parameters;
    // Sampler sid to image id.
    std::map<std::string, std::string> sampler_map;
    // Reads the profile, then build_sampler_map().
    explicit Profile_common(const TiXmlElement *xml);
    void build_sampler_map();
};

struct Effect {
    std::string id;
    element<Profile_common> profiles;
    // Of the diffuse texture; -1 for none.
    int texture_index = -1;
    // Reads the effect, then find_diffuse_texture(xml).
    explicit Effect(const TiXmlElement *xml);
    void find_diffuse_texture(const TiXmlElement *xml);
};

struct Library_Effects {
    element<Effect> effects;
    // Reads the effects, then make_palette_materials().
    explicit Library_Effects(const TiXmlElement *xml);
    // A palette material per shaded effect, entered in effect_table.
    void make_palette_materials();
};

struct Instance_Effect {
    std::string url;
    explicit Instance_Effect(const TiXmlElement *xml);
};

struct Material {
    std::string id;
    element<Instance_Effect> instance_effects;
    // Reads the material, then enter_in_material_table().
    explicit Material(const TiXmlElement *xml);
    void enter_in_material_table();
};

struct Library_Materials {
    element<Material> materials;
    explicit Library_Materials(const TiXmlElement *xml);
};

// Geometry.

struct Accessor {
    int stride = 1;
    explicit Accessor(const TiXmlElement *xml);
};

struct TechniqueCommon {
    element<Accessor> accessors;
    explicit TechniqueCommon(const TiXmlElement *xml);
};

struct Source {
    std::string id;
    std::string name;
    element_text<float> values;
    element<TechniqueCommon> techniques;
    // Of the first accessor of the first technique_common; 1 without one.
    int stride = 1;
    explicit Source(const TiXmlElement *xml);
};

struct Input {
    std::string semantic;
    std::string source;
    int offset = 0;
    explicit Input(const TiXmlElement *xml);
};

struct Vertices {
    std::string id;
    element<Input> inputs;
    explicit Vertices(const TiXmlElement *xml);
};

struct P {
    text<Index> indices;
    explicit P(const TiXmlElement *xml);
};

// The fields every primitive element has. Without a count attribute the
// count is what the index lists hold; a count above that is refused.
struct Primitive {
    int count = 0;
    std::string material;
    element<Input> inputs;
    element<P> index_lists;
    // Why the element makes no surfaces, said when it is converted; empty
    // when it is sound. One faulty element does not cost the document.
    std::string problem;
    // What the element holds that is not read (said when it is converted);
    // empty for none.
    std::string unread;
    // Indices per corner: the highest input offset + 1.
    size_t step() const;

protected:
    Primitive() = default;
    // Reads the common fields (not the count).
    void read(const TiXmlElement *xml);
    // Takes the count attribute, or derived when it is absent; a count
    // past derived sets the problem.
    void settle_count(const TiXmlElement *xml, size_t derived);
    // All indices of the index lists.
    size_t index_total() const;
};

struct Triangles : Primitive {
    explicit Triangles(const TiXmlElement *xml);
};
struct Lines : Primitive {
    explicit Lines(const TiXmlElement *xml);
};
struct Linestrips : Primitive {
    explicit Linestrips(const TiXmlElement *xml);
};
struct Tristrips : Primitive {
    explicit Tristrips(const TiXmlElement *xml);
};
struct Trifans : Primitive {
    explicit Trifans(const TiXmlElement *xml);
};
struct Polygons : Primitive {
    explicit Polygons(const TiXmlElement *xml);
};
struct Polylist : Primitive {
    element_text<Index> vcount;
    explicit Polylist(const TiXmlElement *xml);
};

struct Mesh {
    element<Source> sources;
    element<Vertices> vertices;
    element<Triangles> triangles;
    element<Polylist> polylists;
    element<Linestrips> linestrips;
    element<Lines> lines;
    element<Tristrips> tristrips;
    element<Trifans> trifans;
    element<Polygons> polygons;
    explicit Mesh(const TiXmlElement *xml);
};

struct Geometry {
    std::string id;
    std::string name;
    element<Mesh> meshes;
    explicit Geometry(const TiXmlElement *xml);
};

struct Library_Geometries {
    element<Geometry> geometries;
    explicit Library_Geometries(const TiXmlElement *xml);
};

// Scene nodes.

struct InstanceMaterial {
    std::string symbol;
    std::string target;
    explicit InstanceMaterial(const TiXmlElement *xml);
};

struct BMTechniqueCommon {
    element<InstanceMaterial> instance_materials;
    explicit BMTechniqueCommon(const TiXmlElement *xml);
};

struct BindMaterial {
    element<BMTechniqueCommon> techniques;
    explicit BindMaterial(const TiXmlElement *xml);
};

struct InstanceGeometry {
    element<BindMaterial> bind_materials;
    std::string url;
    explicit InstanceGeometry(const TiXmlElement *xml);
};

struct InstanceNode {
    std::string url;
    explicit InstanceNode(const TiXmlElement *xml);
};

struct Node {
    std::string id;
    std::string name;
    Matrix local = kIdentity;
    element<InstanceGeometry> instance_geometries;
    element<InstanceNode> instance_nodes;
    element<Node> nodes;
    // Its instance_controller children, which are not read.
    size_t controllers = 0;
    Matrix global = kIdentity;
    // Reads id and name, stores node_local_matrix(xml), then reads the
    // instances and the child nodes.
    explicit Node(const TiXmlElement *xml);
};

// The node's transform children (translate, rotate, scale, matrix,
// lookat) multiplied in document order.
Matrix node_local_matrix(const TiXmlElement *xml);

struct Library_Nodes {
    element<Node> nodes;
    explicit Library_Nodes(const TiXmlElement *xml);
};

struct Visual_Scene {
    element<Node> nodes;
    explicit Visual_Scene(const TiXmlElement *xml);
};

struct Library_Visual_Scenes {
    element<Visual_Scene> visual_scenes;
    explicit Library_Visual_Scenes(const TiXmlElement *xml);
};

// Places a node and what it instances into container; parent is the node
// whose global matrix is the base, NULL for a root node of a visual scene.
void handle_node(Node &node, const Node *parent, VorlObject *container);
// Forgets what earlier placements spent of the bounds on node instances, so
// that each document starts with the whole budget.
void reset_placement_budget();

// ---------------------------------------------------------------------------
// The document being imported
// ---------------------------------------------------------------------------
//
// Filled while one document is imported and emptied when the import ends,
// whichever way it ends (geometry_filename stays).

extern std::string geometry_filename;
// The text of the last up_axis read; "" for none.
extern std::string global_axis;
extern element<Library_Geometries> library_geometries;
extern element<Library_Nodes> library_nodes;
// Effect id to palette index.
extern std::map<std::string, int> effect_table;
// Material id to effect id.
extern std::map<std::string, std::string> material_table;
// Image id to texture index.
extern std::map<std::string, int> imagetexturemap;

// Empties the per-document state and the refusal.
void clear_document_state();

// Imports the document at path (see vorl_import_collada).
VorlObject *Load(const std::string &path);

// Reads and parses the document at path for Load: bounds its size and
// nesting and refuses document type declarations before TinyXML parses it.
// Results: true with the parsed document; false with *error set to the
// status line ("failed to load file" for a file that cannot be read or is
// not well-formed XML) and *reason to what the user is told (where the XML
// goes wrong, UTF-16 text).
bool parse_document(const std::string &path, TiXmlDocument *document, std::string *error,
                    std::string *reason);

} // namespace collada
