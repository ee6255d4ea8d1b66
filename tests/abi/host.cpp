// host.cpp: loads a plain-C plug-in against the exported core.
#include "model/entity.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <unistd.h>

#include <cctype>
#include <cstddef>
#include <cstdio>
#include <fstream>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace {

// Our own path, resolved here: inside a popen'ed shell /proc/self is nm.
std::string self_path()
{
    char self[4096];
    ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
    if (length <= 0)
        return "";
    self[length] = '\0';
    return self;
}

std::set<std::string> exported_symbols(const std::string &binary)
{
    std::set<std::string> names;
    if (binary.empty())
        return names;
    std::string command = "nm -D --defined-only '" + binary + "'";
    FILE *pipe = popen(command.c_str(), "r");
    if (!pipe)
        return names;
    char line[512];
    while (fgets(line, sizeof line, pipe)) {
        char address[64], kind[8], name[400];
        if (sscanf(line, "%63s %7s %399s", address, kind, name) == 3)
            names.insert(name);
    }
    pclose(pipe);
    return names;
}

// The names of the functions a header declares: a line that starts a
// declaration (not a comment, directive, typedef or record member) and holds
// "name(".
std::set<std::string> declared_functions(const char *path)
{
    std::set<std::string> names;
    std::ifstream header(path);
    const std::regex declaration(R"(^[A-Za-z_][\w \*]*?\b([A-Za-z_]\w*)\s*\()");
    std::string line;
    while (std::getline(header, line)) {
        if (line.rfind("typedef", 0) == 0 || line.rfind("extern", 0) == 0)
            continue;
        std::smatch match;
        if (std::regex_search(line, match, declaration))
            names.insert(match[1]);
    }
    return names;
}

// The functions the plug-ins import, by family, as the interface documents
// them: the header may declare more, never fewer.
const char *const kPluginInterface[] = {
    "vorl_get_version_number",
    "list_count", "list_add_item_head", "list_add_item", "list_free",
    "new_vertex_set",
    "new_surface", "surface_add_vertex", "surface_add_vertex_head", "surface_copy_properties",
    "surface_get_type", "surface_set_type", "surface_set_col", "surface_set_twosided",
    "surface_set_shading", "object_of_surface", "vorl_surfacelist_free",
    "vorl_object_get_vertexlist", "vorl_object_get_surfacelist", "vorl_object_get_num_vertices",
    "vorl_object_get_num_surfaces", "vorl_object_get_texture_index", "vorl_object_has_texture",
    "vorl_object_get_data", "vorl_object_set_data", "vorl_object_set_name",
    "vorl_object_set_centre", "vorl_object_set_crease_angle",
    "vorl_object_get_triangle_surfaces", "object_add_vertices", "object_add_surfaces",
    "object_add_vertex_head", "object_add_surface_head", "object_add_new_vertex_reuse",
    "object_delete", "object_exists", "object_clone",
    "object_parent", "vorl_object_get_childrenlist", "object_add_child", "object_add_children",
    "object_reparent",
    "object_calc_normals_force",
    "find_bounding_box",
    "vorl_entity_get_rgb_value", "vorl_entity_get_float_value",
    "new_object", "vorl_new_object", "vorl_new_group",
    "vorl_get_num_palette", "vorl_palette_get_material", "vorl_palette_append_material",
    "vorl_new_material_from_template",
    "object_texture_set",
    "nothing_is_selected", "vorl_selection_get_whole_surfaces_all",
    "add_undoable_world_add_object", "add_undoable_world_add_objectlist",
    "tcl_command", "message_dialog", "vorl_load_note", "display_message", "display_status",
    "set_progress_bar", "vorl_get_made_bounds",
    "vorl_text_lines_open", "vorl_text_lines_next", "vorl_text_lines_failed",
    "vorl_text_lines_consumed", "vorl_text_lines_close", "vorl_scan_real",
    "prefs_append_prefspec", "vorl_tcl_link_pref", "vorl_pref_alloc_string",
    "vorl_add_command_full",
    "vorl_add_tools_menu_item", "vorl_unbackslash_string", "vorl_get_world",
    "vorl_object_get_name", "vorl_object_get_contents",
    "vorl_register_file_importer", "vorl_register_file_exporter",
    "redraw_all",
};

// Other functions the documents name as exported plain functions of the
// host: version getters, host utilities and diagnostics.
const char *const kHostFunctions[] = {
    "vorl_get_version_revision", "vorl_get_platform", "get_version_string",
    "vorl_get_tcl_interp", "check_escape_pressed", "vorl_get_tokens",
    "get_total_mem", "report_mem", "print_time", "printp", "calc_size", "calc_centre",
    "command_load_vorl_object", "update_ui",
};

// The plain names of the C++ functions among the symbols: "_Z17vorl_get_platformv"
// gives "vorl_get_platform" (functions outside any namespace only).
std::set<std::string> cxx_function_names(const std::set<std::string> &symbols)
{
    std::set<std::string> names;
    for (const std::string &symbol : symbols) {
        if (symbol.rfind("_Z", 0) != 0 || symbol.size() < 3 || !isdigit((unsigned char)symbol[2]))
            continue;
        size_t digits_end = 2;
        while (digits_end < symbol.size() && isdigit((unsigned char)symbol[digits_end]))
            digits_end++;
        size_t length = std::stoul(symbol.substr(2, digits_end - 2));
        names.insert(symbol.substr(digits_end, length));
    }
    return names;
}

// Functions of the interface whose step has not landed yet. A step that
// builds one removes it here.
const std::vector<std::string> kNotYetBuilt = {};

} // namespace

// The program itself exports the whole interface (nm -D --defined-only
// vorl), unmangled, and the header declares all of it.
TEST(PluginAbi, ProgramExportsTheWholeInterface)
{
    std::set<std::string> exported = exported_symbols(VORL_PROGRAM_PATH);
    ASSERT_FALSE(exported.empty()) << VORL_PROGRAM_PATH;
    std::set<std::string> declared = declared_functions(ABI_HEADER_PATH);
    std::set<std::string> not_built(std::begin(kNotYetBuilt), std::end(kNotYetBuilt));
    for (const char *name : kPluginInterface) {
        SCOPED_TRACE(name);
        if (not_built.count(name)) {
            EXPECT_FALSE(exported.count(name)) << "built: remove it from kNotYetBuilt";
            continue;
        }
        EXPECT_TRUE(exported.count(name)) << "not exported by vorl";
        EXPECT_TRUE(declared.count(name)) << "not declared in vorl_plugin.h";
    }
}

// Every function vorl_plugin.h declares, and every other host function the
// documents name, must be exported by the program (and by a host built the
// same way) under its plain C name, never as a C++ name: a plug-in that
// calls one under a C++ name fails to load.
TEST(PluginAbi, InterfaceFunctionsAreExportedUnmangled)
{
    std::set<std::string> wanted = declared_functions(ABI_HEADER_PATH);
    ASSERT_GT(wanted.size(), 20u);
    wanted.insert(std::begin(kHostFunctions), std::end(kHostFunctions));
    for (const std::string &binary : {self_path(), std::string(VORL_PROGRAM_PATH)}) {
        SCOPED_TRACE(binary);
        std::set<std::string> exported = exported_symbols(binary);
        ASSERT_FALSE(exported.empty());
        std::set<std::string> cxx_names = cxx_function_names(exported);
        for (const std::string &name : wanted) {
            EXPECT_TRUE(exported.count(name)) << name << " is not exported";
            EXPECT_FALSE(cxx_names.count(name)) << name << " is exported with C++ linkage";
        }
    }
}

TEST(PluginAbi, ProbeBuildsAndWalksATriangle)
{
    init_classes();
    void *handle = dlopen(ABI_PROBE_PATH, RTLD_NOW);
    ASSERT_NE(handle, nullptr) << dlerror();
    auto probe = reinterpret_cast<int (*)()>(dlsym(handle, "vorl_abi_probe"));
    ASSERT_NE(probe, nullptr) << dlerror();
    EXPECT_EQ(probe(), 0);
    dlclose(handle);
}
