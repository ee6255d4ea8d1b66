// Every exporter of the format table, run through the registry, writes a
// scene holding objects marked unwritten (a plug-in's preview) byte for
// byte as it writes the scene without them, and leaves them where they were.
#include "formats/format_table.h"
#include "model/hierarchy.h"
#include "model/world.h"
#include "import_fixture.h"
#include "support/gtest_helpers.h"
#include "support/scene_digest.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace {

// Every file the exporter writes for base (some write companions beside
// it), by name, removed afterwards so that the next run starts afresh.
std::map<std::string, std::string> export_files(const char *exporter, const std::string &dir,
                                                const std::string &base)
{
    EXPECT_EQ(write_through_registry(exporter, dir + "/" + base), 1);
    std::map<std::string, std::string> files;
    for (const std::string &name : directory_entries(dir)) {
        files[name] = read_file(dir + "/" + name);
        std::remove((dir + "/" + name).c_str());
    }
    return files;
}

// An unwritten cube at place among the parent's children.
void add_preview(VorlObject *parent, int place, const char *name)
{
    VorlObject *preview = fixture::cube(name, {0.5f, 0.25f, 2});
    vorl_object_set_unwritten(preview, 1);
    ASSERT_EQ(object_add_child_at(parent, preview, place), 1);
}

class ExportsLeaveOutPreviews : public ImportTest {
protected:
    void SetUp() override
    {
        ImportTest::SetUp();
        if (!vorl_exporter_get_by_name("VRML1"))
            vorl_register_internal_file_exporters();
    }
};

TEST_F(ExportsLeaveOutPreviews, SameBytesAsWithoutThem)
{
    fixture::add_to_world(fixture::cube("box"));
    VorlObject *group = fixture::add_to_world(fixture::group("group"));
    fixture::add(group, fixture::cube("inner", {3, 0, 0}));
    fixture::add(group, fixture::cube("inner2", {0, 3, 0}));
    fixture::add_to_world(fixture::cube("last", {0, 0, 3}, 2));
    const std::string out = dir_.path() + "/out";
    ASSERT_EQ(mkdir(out.c_str(), 0700), 0);

    std::vector<std::map<std::string, std::string>> without;
    const std::vector<file_exporter_t *> exporters =
        list_items<file_exporter_t>(vorl_file_exporter_list);
    ASSERT_FALSE(exporters.empty());
    for (file_exporter_t *exporter : exporters) {
        const std::string suffixes = exporter->suffixes;
        without.push_back(
            export_files(exporter->name, out, "model" + suffixes.substr(0, suffixes.find(' '))));
    }

    // One at the head of the world's children, one between a group's, one
    // behind a preview of its own that holds a child.
    add_preview(world, 0, "preview");
    add_preview(group, 1, "preview2");
    add_preview(world, 3, "preview3");
    VorlObject *third = fixture::find("preview3");
    fixture::add(third, fixture::cube("under", {1, 1, 1}));
    const std::string scene = scene_digest();
    for (size_t i = 0; i < exporters.size(); i++) {
        SCOPED_TRACE(exporters[i]->name);
        const std::string suffixes = exporters[i]->suffixes;
        EXPECT_EQ(export_files(exporters[i]->name, out,
                               "model" + suffixes.substr(0, suffixes.find(' '))),
                  without[i]);
        EXPECT_EQ(scene_digest(), scene);
    }
}

} // namespace
