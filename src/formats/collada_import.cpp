// The COLLADA importer: reads the document's libraries into records in the
// order their dependencies need, then places every visual scene.
#include "formats/collada_document.h"
#include "formats/formats.h"
#include "model/file_text.h"
#include "model/normals.h"
#include "model/object.h"
#include "model/object_class.h"
#include "model/world.h"

#include <tinyxml.h>

#include <filesystem>
#include <string>
#include <unordered_map>
#include <vector>
#include <system_error>

extern "C" const char vorl_import_collada_info[] = "internal 1.0, by Talbrook";

VorlObject *vorl_import_collada(char *path)
{
    return collada::Load(path ? path : "");
}

namespace collada {

namespace {

const char kFailedToLoad[] = "failed to load file";

// Empties the per-document state however the import ends.
struct DocumentStateGuard {
    DocumentStateGuard() { clear_document_state(); }
    ~DocumentStateGuard() { clear_document_state(); }
    DocumentStateGuard(const DocumentStateGuard &) = delete;
    DocumentStateGuard &operator=(const DocumentStateGuard &) = delete;
};

// Where the markup starting at data[at] ends (just past close), or npos.
size_t skip_past(const std::string &data, size_t at, const char *close)
{
    const size_t found = data.find(close, at);
    return found == std::string::npos ? found : found + strlen(close);
}

// Walks the markup without building anything, so that what the parser
// (which recurses per element) is given nests no deeper than
// kMaxElementDepth and declares no document type, whose entities could
// otherwise expand beyond any bound. Malformed markup is left for the
// parser to report.
bool check_markup(const std::string &data, std::string *error)
{
    int depth = 0;
    size_t at = 0;
    while ((at = data.find('<', at)) != std::string::npos) {
        if (data.compare(at, 4, "<!--") == 0) {
            at = skip_past(data, at + 4, "-->");
        } else if (data.compare(at, 9, "<![CDATA[") == 0) {
            at = skip_past(data, at + 9, "]]>");
        } else if (data.compare(at, 2, "<?") == 0) {
            at = skip_past(data, at + 2, "?>");
        } else if (data.compare(at, 2, "<!") == 0) {
            *error = "document type declarations are not read";
            return false;
        } else if (data.compare(at, 2, "</") == 0) {
            depth--;
            at = skip_past(data, at + 2, ">");
        } else {
            // A start tag: '>' may stand inside a quoted attribute value.
            char quote = 0;
            size_t end = at + 1;
            for (; end < data.size(); end++) {
                const char c = data[end];
                if (quote) {
                    if (c == quote)
                        quote = 0;
                } else if (c == '"' || c == '\'') {
                    quote = c;
                } else if (c == '>') {
                    break;
                }
            }
            if (end >= data.size())
                return true;
            if (data[end - 1] != '/' && ++depth > kMaxElementDepth) {
                *error = "elements nested deeper than " + std::to_string(kMaxElementDepth);
                return false;
            }
            at = end + 1;
        }
        if (at == std::string::npos)
            return true;
    }
    return true;
}

// The file's text with CR LF and lone CR as LF, as the parser's own file
// loading gives it.
std::string normalised_lines(const std::vector<unsigned char> &bytes)
{
    std::string data;
    data.reserve(bytes.size());
    for (size_t i = 0; i < bytes.size(); i++) {
        if (bytes[i] != '\r')
            data.push_back((char)bytes[i]);
        else if (i + 1 >= bytes.size() || bytes[i + 1] != '\n')
            data.push_back('\n');
    }
    return data;
}

// Text in UTF-16, with or without a byte order mark: the parser reads
// UTF-8 (and its ASCII subset) only.
bool is_utf16(const std::vector<unsigned char> &bytes)
{
    if (bytes.size() < 2)
        return false;
    const unsigned char a = bytes[0], b = bytes[1];
    return (a == 0xFF && b == 0xFE) || (a == 0xFE && b == 0xFF) || (a == '<' && b == 0) ||
           (a == 0 && b == '<');
}

// Says why a document is refused: the status line, and a dialog with the
// reason, so that the load does not end in a bare "nothing could be read".
VorlObject *refuse_document(const std::string &path, const std::string &status,
                            const std::string &reason)
{
    display_message("%s", status.c_str());
    message_dialog("Can't read COLLADA file %s: %s.", path.c_str(), reason.c_str());
    return nullptr;
}

// Reads every child of root named name into a list.
template <typename T> element<T> read_all(const TiXmlElement *root, const char *name)
{
    element<T> list;
    LoadItem(root, name, list);
    return list;
}

// Tells the first id given to a second element: references find one of
// the two, and the other's contents would count twice or not at all.
void tell_repeated_ids(const TiXmlElement *root)
{
    std::unordered_map<std::string, int> row_of_id;
    std::vector<const TiXmlElement *> pending = {root}, children;
    while (!pending.empty()) {
        const TiXmlElement *element = pending.back();
        pending.pop_back();
        if (const char *id = element->Attribute("id")) {
            auto known = row_of_id.emplace(id, element->Row());
            if (!known.second) {
                note("COLLADA: the id '%s' of line %d given again (line %d), both elements "
                     "read\n",
                     id, known.first->second, element->Row());
                return;
            }
        }
        // In document order.
        children.clear();
        for (const TiXmlElement *child = element->FirstChildElement(); child;
             child = child->NextSiblingElement())
            children.push_back(child);
        pending.insert(pending.end(), children.rbegin(), children.rend());
    }
}

} // namespace

bool parse_document(const std::string &path, TiXmlDocument *document, std::string *error,
                    std::string *reason)
{
    // A size known in advance is refused before anything is read; a
    // stream is bounded while it is read.
    std::error_code unknown;
    const auto size = std::filesystem::file_size(path, unknown);
    if (!unknown && size > kMaxDocumentBytes) {
        *error = *reason = "file larger than 1 GiB not read";
        return false;
    }
    std::vector<unsigned char> bytes;
    if (!read_whole_file(path.c_str(), &bytes, kMaxDocumentBytes)) {
        *error = kFailedToLoad;
        *reason = "the file cannot be read";
        return false;
    }
    if (bytes.empty()) {
        *error = kFailedToLoad;
        *reason = "the file is empty";
        return false;
    }
    if (is_utf16(bytes)) {
        *error = kFailedToLoad;
        *reason = kUtf16TextRefused;
        return false;
    }
    const std::string data = normalised_lines(bytes);
    bytes = std::vector<unsigned char>();
    if (!check_markup(data, error)) {
        *reason = *error;
        return false;
    }
    document->Parse(data.c_str(), nullptr, TIXML_DEFAULT_ENCODING);
    if (document->Error()) {
        *error = kFailedToLoad;
        *reason = std::string("it is not well-formed XML (line ") +
                  std::to_string(document->ErrorRow()) + ": " + document->ErrorDesc() + ")";
        return false;
    }
    return true;
}

VorlObject *Load(const std::string &path)
{
    geometry_filename = path;
    DocumentStateGuard guard;

    TiXmlDocument document;
    std::string error, reason;
    if (!parse_document(path, &document, &error, &reason))
        return refuse_document(path, error, reason);
    set_progress_bar(5);
    const TiXmlElement *root = document.FirstChildElement("COLLADA");
    if (!root)
        return refuse_document(path, kFailedToLoad, "it holds no COLLADA element");
    tell_repeated_ids(root);
    set_progress_bar(8);

    // Images before effects (an effect looks up its texture), effects
    // before materials, node libraries before the visual scenes that
    // instance them.
    const auto assets = read_all<Asset>(root, "asset");
    set_progress_bar(10);
    const auto images = read_all<Library_Images>(root, "library_images");
    set_progress_bar(15);
    const auto effects = read_all<Library_Effects>(root, "library_effects");
    const auto materials = read_all<Library_Materials>(root, "library_materials");
    set_progress_bar(15);
    LoadItem(root, "library_geometries", library_geometries);
    set_progress_bar(20);
    LoadItem(root, "library_nodes", library_nodes);
    set_progress_bar(30);
    auto visual_scenes = read_all<Library_Visual_Scenes>(root, "library_visual_scenes");
    set_progress_bar(40);
    // The scene elements select nothing: every visual scene is placed.
    const auto scenes = read_all<Scene>(root, "scene");
    set_progress_bar(50);

    if (!refusal().empty()) {
        set_progress_bar(0);
        return refuse_document(path, refusal(), refusal());
    }

    VorlObject *world = vorl_new_world();
    display_message("parsing scene");
    for (Library_Visual_Scenes &library : visual_scenes) {
        const int n = (int)library.visual_scenes.size();
        for (int j = 0; j < n; j++) {
            set_progress_bar(50 + 40 / (j + n + 1));
            for (Node &node : library.visual_scenes[j].nodes)
                handle_node(node, nullptr, world);
        }
    }
    set_progress_bar(90);
    const std::string placing_refused = refusal();
    const bool all_left_out = !world->childrenlist && notes_given() > 0;
    clear_document_state();
    if (!placing_refused.empty()) {
        object_free(world);
        set_progress_bar(0);
        return refuse_document(path, placing_refused, placing_refused);
    }
    // A document of which everything was left out is refused: the notes
    // say why, in the one box the load ends with.
    if (all_left_out) {
        object_free(world);
        set_progress_bar(0);
        display_message("%s", kFailedToLoad);
        return nullptr;
    }
    // Numbers read finite may still multiply up to infinities.
    if (object_tree_find_non_finite(world)) {
        object_free(world);
        set_progress_bar(0);
        const std::string reason = "a position lies beyond the range of numbers";
        return refuse_document(path, reason, reason);
    }
    object_calc_normals(world);
    set_progress_bar(0);
    return world;
}

} // namespace collada
