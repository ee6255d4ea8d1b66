// Tests of the record slabs and of the records made from them.
#include "model/alloc.h"
#include "model/surface.h"
#include "model/vertex.h"
#include "model/record_slabs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace
{

constexpr size_t kChunk = RecordSlabs::kChunkBytes;

TEST(RecordSlabs, SizeClassesRoundUpToEightBytes)
{
    RecordSlabs slabs(RecordSlabs::kSlotMax / 8 * kChunk); // a chunk per class
    struct Case {
        size_t size;
        size_t slot; // 0: refused
    };
    const Case cases[] = {{0, 0},   {1, 8},   {8, 8},   {9, 16},    {16, 16},
                          {40, 40}, {64, 64}, {88, 88}, {128, 128}, {129, 0}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.size);
        void *slot = slabs.allocate(c.size);
        if (c.slot == 0) {
            EXPECT_EQ(slot, nullptr);
            continue;
        }
        ASSERT_NE(slot, nullptr);
        EXPECT_TRUE(slabs.owns(slot));
        EXPECT_EQ(reinterpret_cast<uintptr_t>(slot) % 8, 0u);
        EXPECT_EQ(slabs.slot_size(slot), c.slot);
        memset(slot, 0xA5, c.slot);
    }
    // Anything else is not a slot: a block of the system allocator, the
    // stack, NULL.
    void *plain = malloc(16);
    int local = 0;
    EXPECT_FALSE(slabs.owns(plain));
    EXPECT_FALSE(slabs.owns(&local));
    EXPECT_FALSE(slabs.owns(nullptr));
    free(plain);
}

TEST(RecordSlabs, FreedSlotIsTheNextOfItsClassOnly)
{
    RecordSlabs slabs(4 * kChunk);
    void *first = slabs.allocate(40);
    void *second = slabs.allocate(40);
    void *link = slabs.allocate(16);
    ASSERT_TRUE(first && second && link);
    memset(link, 0x5A, 16);

    slabs.release(first);
    slabs.release(second);
    // Another class does not take them.
    void *other = slabs.allocate(16);
    EXPECT_NE(other, first);
    EXPECT_NE(other, second);
    // Last freed, first reused; then the class carries on with fresh slots.
    EXPECT_EQ(slabs.allocate(40), second);
    EXPECT_EQ(slabs.allocate(40), first);
    void *fresh = slabs.allocate(40);
    EXPECT_NE(fresh, first);
    EXPECT_NE(fresh, second);
    // Neighbouring slots were left alone.
    EXPECT_EQ(static_cast<unsigned char *>(link)[15], 0x5A);
}

TEST(RecordSlabs, ManyFreedSlotsComeBackInAddressOrder)
{
    // Every other slot freed in a scrambled order, as a mesh's records are
    // when it is deleted after editing: they are handed out again in
    // address order, and only they until the list is used up.
    RecordSlabs slabs(2 * kChunk);
    std::vector<void *> slots;
    for (size_t i = 0; i < 4 * RecordSlabs::kOrderAfterFrees; i++)
        slots.push_back(slabs.allocate(16));
    std::vector<void *> freed;
    for (size_t i = 0; i < slots.size(); i += 2)
        freed.push_back(slots[i]);
    std::mt19937 random(5);
    std::shuffle(freed.begin(), freed.end(), random);
    for (void *slot : freed)
        slabs.release(slot);
    std::vector<void *> again;
    for (size_t i = 0; i < freed.size(); i++)
        again.push_back(slabs.allocate(16));
    std::sort(freed.begin(), freed.end());
    EXPECT_EQ(again, freed);
    void *fresh = slabs.allocate(16);
    EXPECT_GT(fresh, slots.back());
}

// Classes take chunks in turns; each slot still knows its class, every slot
// holds its own value, and once the range is used up the slabs refuse (the
// callers then take the system allocator's blocks) until slots are freed.
TEST(RecordSlabs, ManySlotsOfInterleavedClassesThenExhaustion)
{
    const size_t chunks = 6;
    RecordSlabs slabs(chunks * kChunk);
    std::vector<uint64_t *> links, corners;
    for (;;) {
        auto *link = static_cast<uint64_t *>(slabs.allocate(16));
        auto *corner = static_cast<uint64_t *>(slabs.allocate(40));
        if (link) {
            *link = 2 * links.size();
            links.push_back(link);
        }
        if (corner) {
            *corner = 2 * corners.size() + 1;
            corners.push_back(corner);
        }
        if (!link && !corner)
            break;
    }
    // Six chunks between two classes: the counts fill them but for the
    // tail of a chunk that no slot fits.
    EXPECT_GE(links.size() * 16 + corners.size() * 40, (chunks - 1) * kChunk);
    EXPECT_GT(links.size(), 100000u);
    EXPECT_GT(corners.size(), 20000u);

    std::set<uint64_t *> distinct(links.begin(), links.end());
    distinct.insert(corners.begin(), corners.end());
    EXPECT_EQ(distinct.size(), links.size() + corners.size());
    for (size_t i = 0; i < links.size(); i++) {
        ASSERT_EQ(*links[i], 2 * i);
        ASSERT_EQ(slabs.slot_size(links[i]), 16u);
    }
    for (size_t i = 0; i < corners.size(); i++) {
        ASSERT_EQ(*corners[i], 2 * i + 1);
        ASSERT_EQ(slabs.slot_size(corners[i]), 40u);
    }
    // A class with no chunk of its own gets none now.
    EXPECT_EQ(slabs.allocate(64), nullptr);

    // Every freed slot serves again, without a chunk more.
    for (uint64_t *link : links)
        slabs.release(link);
    std::set<void *> again;
    for (size_t i = 0; i < links.size(); i++)
        again.insert(slabs.allocate(16));
    EXPECT_EQ(again, std::set<void *>(links.begin(), links.end()));
    EXPECT_EQ(slabs.allocate(16), nullptr);
}

// Chunks whose slots are all free go back to the system and serve any class
// again; a chunk with one live slot stays, and no live slot is touched.
TEST(RecordSlabs, FreeChunksAreGivenBackAndTakenAgain)
{
    const size_t chunks = 6;
    RecordSlabs slabs(chunks * kChunk);
    // Three chunks of links, the third the class's newest, part filled; a
    // chunk and a half of corners.
    const size_t per_link_chunk = kChunk / 16;
    std::vector<uint64_t *> links, corners;
    for (size_t i = 0; i < 2 * per_link_chunk + 100; i++)
        links.push_back(static_cast<uint64_t *>(slabs.allocate(16)));
    for (size_t i = 0; i < kChunk / 40 * 3 / 2; i++) {
        corners.push_back(static_cast<uint64_t *>(slabs.allocate(40)));
        *corners.back() = i;
    }
    ASSERT_EQ(std::count(links.begin(), links.end(), nullptr), 0);
    ASSERT_EQ(std::count(corners.begin(), corners.end(), nullptr), 0);
    uint64_t *kept = links[per_link_chunk + 7]; // in the second chunk
    *kept = 12345;
    for (uint64_t *link : links)
        if (link != kept)
            slabs.release(link);

    EXPECT_EQ(slabs.give_back_free_chunks(), 2u);
    EXPECT_EQ(slabs.give_back_free_chunks(), 0u);
    EXPECT_EQ(*kept, 12345u);
    for (size_t i = 0; i < corners.size(); i++)
        ASSERT_EQ(*corners[i], i);

    // The links left are the kept one's chunk's free slots, then a new
    // chunk; every chunk not held by a live slot serves the 64-byte class.
    std::set<void *> taken(corners.begin(), corners.end());
    taken.insert(kept);
    const size_t free_chunks = chunks - 3;
    size_t big = 0;
    while (void *slot = slabs.allocate(64)) {
        ASSERT_TRUE(taken.insert(slot).second);
        memset(slot, 0xAB, 64);
        big++;
    }
    EXPECT_EQ(big, free_chunks * (kChunk / 64));
    for (size_t i = 0; i < per_link_chunk - 1; i++) {
        void *slot = slabs.allocate(16);
        ASSERT_NE(slot, nullptr);
        ASSERT_TRUE(taken.insert(slot).second);
    }
    EXPECT_EQ(slabs.allocate(16), nullptr);
    EXPECT_EQ(*kept, 12345u);
}

TEST(RecordSlabs, NoRangeMeansNoSlots)
{
    RecordSlabs slabs(kChunk - 1); // less than a chunk: nothing to reserve
    EXPECT_EQ(slabs.allocate(16), nullptr);
    EXPECT_FALSE(slabs.owns(nullptr));
    int local = 0;
    EXPECT_FALSE(slabs.owns(&local));
}

// ---------------------------------------------------------------------------
// Records of the scene
// ---------------------------------------------------------------------------

class Records : public testing::Test
{
  protected:
    void SetUp() override { debugmem = 0; }
    void TearDown() override { debugmem = 0; }
};

// Whether this build makes records from the slabs (the sanitizer build does
// not).
bool pooled()
{
    void *probe = myalloc_record(sizeof(listitem));
    const bool slot = record_slabs().owns(probe);
    myfree(probe);
    return slot;
}

std::set<void *> links_of(listitem *list)
{
    std::set<void *> links;
    for (; list; list = list->next)
        links.insert(list);
    return links;
}

std::set<void *> items_of(listitem *list)
{
    std::set<void *> items;
    for (; list; list = list->next)
        items.insert(list->data);
    return items;
}

// The lifetime of records as a plug-in sees it, through the host's functions
// alone: every record freed goes back, the block count comes back to where
// it was, and the next records of each kind are the freed ones.
TEST_F(Records, PluginStyleCreateAndFreeReusesTheRecords)
{
    const int blocks = get_total_blocks();
    Vertex *a = new_vertex_set(0, 0, 0);
    Vertex *b = new_vertex_set(1, 0, 0);
    Surface *surface = new_surface();
    ASSERT_TRUE(a && b && surface);
    ASSERT_NE(surface_add_vertex(surface, a, 0, 0), nullptr);
    ASSERT_NE(surface_add_vertex(surface, b, 1, 0), nullptr);
    ASSERT_NE(surface_add_vertex_head(surface, b, 0, 1), nullptr);
    listitem *surfaces = nullptr;
    list_add_item(&surfaces, surface);
    list_add_item_head(&surfaces, surface);
    EXPECT_EQ(list_count(surfaces), 2);
    EXPECT_EQ(surface->corner_count, 3);
    // Three corners with their links, two links of the list.
    EXPECT_EQ(get_total_blocks(), blocks + 8);

    std::set<void *> links = links_of(surface->corners);
    const std::set<void *> list_links = links_of(surfaces);
    links.insert(list_links.begin(), list_links.end());
    const std::set<void *> corners = items_of(surface->corners);
    list_free(&surfaces);
    surface_free(surface);
    vertex_free(b);
    EXPECT_EQ(surfaces, nullptr);
    EXPECT_EQ(get_total_blocks(), blocks);
    if (!pooled()) {
        vertex_free(a);
        GTEST_SKIP() << "records are plain blocks in this build";
    }

    EXPECT_EQ(new_vertex_set(2, 2, 2), b);
    Surface *again = new_surface();
    EXPECT_EQ(again, surface);
    for (int i = 0; i < 3; i++)
        surface_add_vertex(again, i == 1 ? b : a, 0, 0);
    list_add_item(&surfaces, again);
    list_add_item(&surfaces, again);
    EXPECT_EQ(items_of(again->corners), corners);
    std::set<void *> reused = links_of(again->corners);
    const std::set<void *> reused_list = links_of(surfaces);
    reused.insert(reused_list.begin(), reused_list.end());
    EXPECT_EQ(reused, links);

    list_free(&surfaces);
    surface_free(again);
    vertex_free(a);
    vertex_free(b);
    EXPECT_EQ(get_total_blocks(), blocks);
}

// Links and corners are myalloc blocks to everyone: myfree frees the ones
// the list and surface functions made, and those functions free the ones a
// plug-in made with myalloc.
TEST_F(Records, GenericAndRecordFreesMix)
{
    const int blocks = get_total_blocks();
    Vertex *vertex = new_vertex_set(0, 0, 0);
    Surface *surface = new_surface();
    ASSERT_TRUE(vertex && surface);

    // Unlinked by hand and freed with myfree, as object code unlinks.
    listitem *list = nullptr;
    list_add_item(&list, vertex);
    EXPECT_EQ(myfree(list), 1);
    svertex_t *corner = surface_add_vertex(surface, vertex, 1, 1);
    listitem *link = surface->corners;
    surface->corners = nullptr;
    surface->corner_count = 0;
    EXPECT_EQ(myfree(corner), 1);
    EXPECT_EQ(myfree(link), 1);

    // Made with myalloc, freed by the list and surface functions.
    auto *made_link = static_cast<listitem *>(myalloc(sizeof(listitem)));
    auto *made_corner = static_cast<svertex_t *>(myalloc(sizeof(svertex_t)));
    ASSERT_TRUE(made_link && made_corner);
    *made_corner = {vertex, 0.5f, 0.5f, {0, 0, 1}, nullptr};
    *made_link = {made_corner, nullptr};
    surface->corners = made_link;
    surface->corner_count = 1;
    ASSERT_NE(surface_add_vertex(surface, vertex, 1, 0), nullptr);
    EXPECT_EQ(surface->corner_count, 2);
    surface_free(surface);
    vertex_free(vertex);
    EXPECT_EQ(get_total_blocks(), blocks);
}

// -debugmem guards and traces links and corners as before: a double free
// is caught and the block freed once.
TEST_F(Records, DebugMemGuardsAndTracesRecords)
{
    debugmem = 1;
    const long long bytes = get_total_mem();
    testing::internal::CaptureStdout();
    listitem *list = nullptr;
    list_add_item(&list, &list);
    svertex_t *corner = new_svertex(nullptr, 0, 0);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find(" allocated 16 bytes (loc = 0x"), std::string::npos) << out;
    EXPECT_NE(out.find(" allocated 40 bytes (loc = 0x"), std::string::npos) << out;
    EXPECT_EQ(get_total_mem(), bytes + 16 + 40);
    EXPECT_FALSE(record_slabs().owns(list));

    testing::internal::CaptureStdout();
    EXPECT_EQ(myfree(corner), 1);
    EXPECT_EQ(myfree(corner), 0);
    list_free(&list);
    out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("trying to free already freed space size=40"), std::string::npos) << out;
    EXPECT_EQ(get_total_mem(), bytes);
}

} // namespace
