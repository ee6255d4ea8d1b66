// vrml1_nodes.cpp: the database of the standard VRML 1.0 node types and the
// four extension nodes, with their fields and default values.

#include "formats/vrml1_parse.h"
#include "formats/vrml1_reader.h"

#include <cstddef>
#include <unordered_map>
#include <utility>

namespace {

// Lists of the words an enum or bitmask field accepts, each ended by nullptr; a field whose list
// pointer is nullptr (the ShapeHints enums, for one) accepts any word.
const char *const kJustification[] = {"LEFT", "CENTER", "RIGHT", nullptr};
const char *const kConeParts[] = {"SIDES", "BOTTOM", "ALL", nullptr};
const char *const kCylinderParts[] = {"SIDES", "TOP", "BOTTOM", "ALL", nullptr};
const char *const kFontFamilies[] = {"SERIF", "SANS", "TYPEWRITER", nullptr};
const char *const kFontStyles[] = {"NONE", "BOLD", "ITALIC", nullptr};
// Shared by MaterialBinding and NormalBinding, which differ only in their default word.
const char *const kBindings[] = {"DEFAULT",  "OVERALL",           "PER_PART",
                                 "PER_PART_INDEXED", "PER_FACE",  "PER_FACE_INDEXED",
                                 "PER_VERTEX", "PER_VERTEX_INDEXED", nullptr};
const char *const kCulling[] = {"ON", "OFF", "AUTO", nullptr};
const char *const kWrap[] = {"REPEAT", "CLAMP", nullptr};
const char *const kAnchorMaps[] = {"NONE", "POINT", nullptr};
// The words of the type field of DiveProperty.
const char *const kPropertyTypes[] = {"INT",     "FLOAT",   "STRING", "POINT_T",
                                      "OBJID_T", "MAT_T",   nullptr};

// One field row of the table: its name, its type code from wrl_field_type, the text its default is
// parsed from, and its allowed words or nullptr. Each default text ends in a blank.
struct FieldRow {
    const char *name;
    int type;
    const char *default_text;
    const char *const *allowed;
};

// One node type. Bit 0 of flags marks a leaf: 1 for shapes and properties, 0 for the grouping
// types (Group, LOD, Separator, Switch, TransformSeparator, WWWAnchor). The four extension nodes
// use 3, the same value wrl_description_parse gives descriptions read from a file.
struct NodeRow {
    const char *name;
    int flags;
    std::vector<FieldRow> fields;
};

// Builds the whole table anew on each call. Within this code it is called only by the initializer
// of database(), so it runs once per program.
std::vector<NodeRow> node_rows()
{
    // IndexedFaceSet and IndexedLineSet both take these four lists; coordIndex defaults to one
    // index 0, and the other three to one element -1.
    const FieldRow index_fields[] = {{"coordIndex", WRL_MFLONG, "0 ", nullptr},
                                     {"materialIndex", WRL_MFLONG, "-1 ", nullptr},
                                     {"normalIndex", WRL_MFLONG, "-1 ", nullptr},
                                     {"textureCoordIndex", WRL_MFLONG, "-1 ", nullptr}};
    // Copied into a vector so that the same field list can be placed in two rows of the table
    // below.
    const std::vector<FieldRow> indices(std::begin(index_fields), std::end(index_fields));
    // The three fields at the start of both cameras.
    const std::vector<FieldRow> camera_place = {
        {"position", WRL_SFVEC3F, "0 0 1 ", nullptr},
        {"orientation", WRL_SFROTATION, "0 0 1 0 ", nullptr},
        {"focalDistance", WRL_SFFLOAT, "5 ", nullptr}};
    // Builds a camera's six fields in order: position, orientation, focalDistance, the given view
    // field (height or heightAngle), nearDistance, farDistance. A node's fields follow this order,
    // since wrl_node_init_fields copies them position by position.
    auto camera = [&](const FieldRow &view) {
        std::vector<FieldRow> fields = camera_place;
        fields.push_back(view);
        fields.push_back({"nearDistance", WRL_SFFLOAT, "1 ", nullptr});
        fields.push_back({"farDistance", WRL_SFFLOAT, "10 ", nullptr});
        return fields;
    };
    // Rows shared by several node types: DirectionalLight takes on, intensity, color and
    // direction; PointLight swaps direction for location; SpotLight takes both, then its two cone
    // fields.
    const FieldRow on = {"on", WRL_SFBOOL, "TRUE ", nullptr};
    const FieldRow intensity = {"intensity", WRL_SFFLOAT, "1 ", nullptr};
    const FieldRow white = {"color", WRL_SFCOLOR, "1 1 1 ", nullptr};
    const FieldRow location = {"location", WRL_SFVEC3F, "0 0 1 ", nullptr};
    const FieldRow direction = {"direction", WRL_SFVEC3F, "0 0 -1 ", nullptr};
    // The one field of both Dive velocity nodes.
    const FieldRow velocity = {"velocity", WRL_SFVEC3F, "0 0 0 ", nullptr};
    // Used by Rotation and as the second field of Transform.
    const FieldRow no_rotation = {"rotation", WRL_SFROTATION, "0 0 1 0 ", nullptr};

    // The order of the rows is the order of wrl_build_description_db(). "[ ] " defaults give an
    // empty list, and the MatrixTransform default is the identity matrix written row by row.
    return {
        {"AsciiText", 1,
         {{"string", WRL_MFSTRING, "\"\" ", nullptr},
          {"spacing", WRL_SFFLOAT, "1 ", nullptr},
          {"justification", WRL_SFENUM, "LEFT ", kJustification},
          {"width", WRL_MFFLOAT, "0 ", nullptr}}},
        {"Cone", 1,
         {{"parts", WRL_SFBITMASK, "ALL ", kConeParts},
          {"bottomRadius", WRL_SFFLOAT, "1 ", nullptr},
          {"height", WRL_SFFLOAT, "2 ", nullptr}}},
        {"Coordinate3", 1, {{"point", WRL_MFVEC3F, "0 0 0 ", nullptr}}},
        {"Cube", 1,
         {{"width", WRL_SFFLOAT, "2 ", nullptr},
          {"height", WRL_SFFLOAT, "2 ", nullptr},
          {"depth", WRL_SFFLOAT, "2 ", nullptr}}},
        {"Cylinder", 1,
         {{"parts", WRL_SFBITMASK, "ALL ", kCylinderParts},
          {"radius", WRL_SFFLOAT, "1 ", nullptr},
          {"height", WRL_SFFLOAT, "2 ", nullptr}}},
        {"DirectionalLight", 1, {on, intensity, white, direction}},
        {"FontStyle", 1,
         {{"size", WRL_SFFLOAT, "10 ", nullptr},
          {"family", WRL_SFENUM, "SERIF ", kFontFamilies},
          {"style", WRL_SFBITMASK, "NONE ", kFontStyles}}},
        {"Group", 0, {}},
        {"IndexedFaceSet", 1, indices},
        {"IndexedLineSet", 1, indices},
        {"Info", 1, {{"string", WRL_SFSTRING, "\"<Undefined Info>\" ", nullptr}}},
        {"LOD", 0,
         {{"range", WRL_MFFLOAT, "[ ] ", nullptr}, {"center", WRL_SFVEC3F, "0 0 0 ", nullptr}}},
        {"Material", 1,
         {{"ambientColor", WRL_MFCOLOR, "0.2 0.2 0.2 ", nullptr},
          {"diffuseColor", WRL_MFCOLOR, "0.8 0.8 0.8 ", nullptr},
          {"specularColor", WRL_MFCOLOR, "0 0 0 ", nullptr},
          {"emissiveColor", WRL_MFCOLOR, "0 0 0 ", nullptr},
          {"shininess", WRL_MFFLOAT, "0.2 ", nullptr},
          {"transparency", WRL_MFFLOAT, "0 ", nullptr}}},
        {"MaterialBinding", 1, {{"value", WRL_SFENUM, "OVERALL ", kBindings}}},
        {"MatrixTransform", 1,
         {{"matrix", WRL_SFMATRIX, "1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1 ", nullptr}}},
        {"Normal", 1, {{"vector", WRL_MFVEC3F, "[ ] ", nullptr}}},
        {"NormalBinding", 1, {{"value", WRL_SFENUM, "DEFAULT ", kBindings}}},
        {"OrthographicCamera", 1, camera({"height", WRL_SFFLOAT, "2 ", nullptr})},
        {"PerspectiveCamera", 1, camera({"heightAngle", WRL_SFFLOAT, "0.785398 ", nullptr})},
        {"PointLight", 1, {on, intensity, white, location}},
        {"PointSet", 1,
         {{"startIndex", WRL_SFLONG, "0 ", nullptr}, {"numPoints", WRL_SFLONG, "-1 ", nullptr}}},
        {"Rotation", 1, {no_rotation}},
        {"Scale", 1, {{"scaleFactor", WRL_SFVEC3F, "1 1 1 ", nullptr}}},
        {"Separator", 0, {{"renderCulling", WRL_SFENUM, "AUTO ", kCulling}}},
        {"ShapeHints", 1,
         {{"vertexOrdering", WRL_SFENUM, "COUNTERCLOCKWISE ", nullptr},
          {"shapeType", WRL_SFENUM, "SOLID ", nullptr},
          {"faceType", WRL_SFENUM, "CONVEX ", nullptr},
          {"creaseAngle", WRL_SFFLOAT, "0 ", nullptr}}},
        {"Sphere", 1, {{"radius", WRL_SFFLOAT, "1 ", nullptr}}},
        {"SpotLight", 1,
         {on, intensity, white, location, direction,
          {"dropOffRate", WRL_SFFLOAT, "0 ", nullptr},
          {"cutOffAngle", WRL_SFFLOAT, "0.785398 ", nullptr}}},
        {"Switch", 0, {{"whichChild", WRL_SFLONG, "-1 ", nullptr}}},
        {"Texture2", 1,
         {{"filename", WRL_SFSTRING, "\"\" ", nullptr},
          {"image", WRL_SFIMAGE, "0 0 0 ", nullptr},
          {"wrapS", WRL_SFENUM, "REPEAT ", kWrap},
          {"wrapT", WRL_SFENUM, "REPEAT ", kWrap}}},
        {"Texture2Transform", 1,
         {{"translation", WRL_SFVEC2F, "0 0 ", nullptr},
          {"rotation", WRL_SFFLOAT, "0 ", nullptr},
          {"scaleFactor", WRL_SFVEC2F, "1 1 ", nullptr},
          {"center", WRL_SFVEC2F, "0 0 ", nullptr}}},
        {"TextureCoordinate2", 1, {{"point", WRL_MFVEC2F, "0 0 ", nullptr}}},
        {"Transform", 1,
         {{"translation", WRL_SFVEC3F, "0 0 0 ", nullptr},
          no_rotation,
          {"scaleFactor", WRL_SFVEC3F, "1 1 1 ", nullptr},
          {"scaleOrientation", WRL_SFROTATION, "0 0 1 0 ", nullptr},
          {"center", WRL_SFVEC3F, "0 0 0 ", nullptr}}},
        {"TransformSeparator", 0, {}},
        {"Translation", 1, {{"translation", WRL_SFVEC3F, "0 0 0 ", nullptr}}},
        {"WWWAnchor", 0,
         {{"name", WRL_SFSTRING, "\"\" ", nullptr},
          {"description", WRL_SFSTRING, "\"\" ", nullptr},
          {"map", WRL_SFENUM, "NONE ", kAnchorMaps}}},
        {"WWWInline", 1,
         {{"name", WRL_SFSTRING, "\"\" ", nullptr},
          {"bboxSize", WRL_SFVEC3F, "0 0 0 ", nullptr},
          {"bboxCenter", WRL_SFVEC3F, "0 0 0 ", nullptr}}},
        {"DiveScript", 3,
         {{"filename", WRL_SFSTRING, "\"\" ", nullptr},
          {"inline", WRL_SFSTRING, "\"\" ", nullptr}}},
        {"DiveProperty", 3,
         {{"name", WRL_SFSTRING, "\"\" ", nullptr},
          {"type", WRL_SFENUM, "STRING ", kPropertyTypes},
          {"value", WRL_SFSTRING, "\"\" ", nullptr}}},
        {"DiveDirectionalVelocity", 3, {velocity}},
        {"DiveAngularVelocity", 3, {velocity}},
    };
}

// The database and, per type, its fields with the defaults parsed once.
struct Database {
    // Indexed by the same position as prototypes: the description of a type and its fields with
    // parsed defaults.
    std::vector<wrl_node_description> descriptions;
    std::vector<std::vector<wrl_field>> prototypes;
    // Maps a type name to its position in both vectors.
    std::unordered_map<std::string, size_t> index;
};

// The database is built on the first call, since it is a function-local static, and C++ guarantees
// that initialization runs once even across threads. Each default is parsed only here, and later
// nodes copy the prototypes.
const Database &database()
{
    static const Database db = [] {
        Database built;
        for (const NodeRow &row : node_rows()) {
            wrl_node_description description;
            description.name = row.name;
            description.flags = row.flags;
            for (const FieldRow &field : row.fields)
                description.fields.push_back(
                    {field.type, field.name, field.allowed, field.default_text});
            // Taken before the push_back, so size() is the position the new description is about
            // to get. A repeated name would map to its later row.
            built.index[description.name] = built.descriptions.size();
            // The prototype is built while description still holds its fields; the std::move on
            // the next line leaves it in a moved-from state.
            built.prototypes.push_back(wrl_node_init_fields(description));
            built.descriptions.push_back(std::move(description));
        }
        return built;
    }();
    return db;
}

}  // namespace

// Makes one field per field of the description, in the same order, and parses each non-empty
// default text with the same wrl_field_parse that reads values in a file. Fields with an empty
// default text keep the zero and empty member values of wrl_field. This is what descriptions read
// from a file get, since wrl_description_parse gives them no defaults.
std::vector<wrl_field> wrl_node_init_fields(const wrl_node_description &description)
{
    std::vector<wrl_field> fields(description.fields.size());
    for (size_t i = 0; i < fields.size(); i++) {
        const wrl_field_description &from = description.fields[i];
        wrl_field &field = fields[i];
        field.name = from.name;
        field.type = from.type;
        field.allowed = from.allowed;
        if (!from.default_text.empty()) {
            wrl_parse_ctx ctx(from.default_text.data(), from.default_text.size(), 0);
            wrl_field_parse(&field, ctx);
        }
    }
    return fields;
}

// start_import calls this before any parse so that the database, with all its defaults, is built
// first.
const std::vector<wrl_node_description> &wrl_build_description_db()
{
    return database().descriptions;
}

// nullptr for a type not in the database. The pointer stays valid for the rest of the program,
// since the database is a static that is never changed.
const wrl_node_description *wrl_find_description(const std::string &type)
{
    const Database &db = database();
    auto found = db.index.find(type);
    return found == db.index.end() ? nullptr : &db.descriptions[found->second];
}

std::unique_ptr<wrl_node> wrl_new_standard_node(const std::string &type)
{
    const Database &db = database();
    auto found = db.index.find(type);
    if (found == db.index.end())
        return nullptr;
    auto node = std::make_unique<wrl_node>();
    node->type = type;
    node->fields = db.prototypes[found->second];
    return node;
}
