// The world section of a save: shop stock and containers.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "WorldTestSupport.h"
#include "core/BinIO.h"
#include "rpg/Character.h"
#include "rpg/SaveRecords.h"

namespace drav {
namespace {

using worldtest::WorldTest;

// Fixture for the world's save section: fills a world, writes the section to a string and reads it
// back.
class WorldSaveTest : public WorldTest {
protected:
    // A world with two shops (items, mercenaries) and two containers.
    void fill(World& world) {
        // Stock is keyed by shop id; this world uses shops 1 and 5.
        world.stock[1].items = {Item("Rope"), Item("Torch")};
        auto merc = makeMercenary();
        ASSERT_NE(merc, nullptr);
        world.stock[5].mercenaries.push_back(std::move(merc));
        Container& a = world.createContainer();
        a.name = "Heap of bones";
        a.items = {Item("Bread")};
        world.createContainer().name = "Empty chest";
        // Erasing id 1 leaves a gap that "Refilled" fills, so id 1 is Refilled and id 2 is Empty
        // chest, not the order of creation.
        world.containers.erase(1);
        world.createContainer().name = "Refilled";
    }

    static std::string section(const World& world) {
        std::ostringstream out;
        // Only the world section is written, so the string holds exactly the bytes readSave must
        // consume.
        world.writeSave(out);
        return out.str();
    }
};

TEST_F(WorldSaveTest, StockAndContainersComeBackAsTheyWere) {
    fill(getWorld());
    // The trailing "next" checks that readSave stops at the section's end.
    const std::string bytes = section(getWorld()) + "next";
    World loaded(ShopDefinitions{});
    std::istringstream in(bytes);
    loaded.readSave(in);
    ASSERT_EQ(loaded.stock.size(), 2u);
    ASSERT_EQ(loaded.stock[1].items.size(), 2u);
    EXPECT_STREQ(loaded.stock[1].items[1].name(), "Torch");
    ASSERT_EQ(loaded.stock[5].mercenaries.size(), 1u);
    // Mercenaries are compared by name only.
    EXPECT_EQ(loaded.stock[5].mercenaries[0]->name, getWorld().stock[5].mercenaries[0]->name);
    ASSERT_EQ(loaded.containers.size(), 2u);
    EXPECT_EQ(loaded.findContainer(1)->name, "Refilled");
    EXPECT_EQ(loaded.findContainer(2)->name, "Empty chest");
    EXPECT_EQ(loaded.findContainer(2)->id, 2);
    // The stream stands right after the section.
    std::string rest;
    in >> rest;
    EXPECT_EQ(rest, "next");
    // Writing again gives the same bytes.
    EXPECT_EQ(section(loaded) + "next", bytes);
}

TEST_F(WorldSaveTest, AStreamWithoutTheMagicHasNoWorldSection) {
    World world(ShopDefinitions{});
    world.createContainer().name = "kept";
    std::ostringstream out;
    binio::writeInt32(out, 36);  // the party's x of an old save
    std::istringstream in(out.str());
    // The stream holds no magic, so after readSave the 36 can still be read and the existing
    // container is kept.
    world.readSave(in);
    std::int32_t x = 0;
    ASSERT_TRUE(binio::readInt32(in, x));
    EXPECT_EQ(x, 36);
    EXPECT_EQ(world.containers.size(), 1u);
}

TEST_F(WorldSaveTest, OlderSectionVersionsReadWhatTheyHold) {
    // Version 2: stock only; the containers are emptied.
    std::ostringstream v2;
    binio::writeInt32(v2, kWorldSectionMagic);
    binio::writeInt32(v2, 2);
    binio::writeInt32(v2, 1);  // one shop
    binio::writeInt32(v2, 3);  // shop id
    // The stock record version comes after the shop id and decides what the record holds; version
    // 1 has items but no mercenaries.
    binio::writeInt32(v2, 1);  // stock record version 1: items only
    binio::writeInt32(v2, 1);
    Item("Rope").write(v2);
    World world(ShopDefinitions{});
    world.createContainer();
    world.stock[9].items = {Item("Torch")};
    std::istringstream in2(v2.str());
    world.readSave(in2);
    EXPECT_EQ(world.stock.size(), 1u);
    EXPECT_EQ(world.stock[3].items.size(), 1u);
    EXPECT_TRUE(world.stock[3].mercenaries.empty());
    // Reading version 2 replaces shop 9 with shop 3 and empties the containers.
    EXPECT_TRUE(world.containers.empty());

    // Version 1: neither.
    std::ostringstream v1;
    binio::writeInt32(v1, kWorldSectionMagic);
    binio::writeInt32(v1, 1);
    world.createContainer();
    std::istringstream in1(v1.str());
    world.readSave(in1);
    // Stock keeps the one shop from the previous read, while the containers are emptied again.
    EXPECT_EQ(world.stock.size(), 1u);
    EXPECT_TRUE(world.containers.empty());
}

TEST_F(WorldSaveTest, DamagedSectionsAreRefusedAndLeaveTheWorldAsItWas) {
    World source(ShopDefinitions{});
    fill(source);
    const std::string good = section(source);

    // Offsets: magic 0, version 4, stock count 8, first shop id 12.
    const auto patched = [&good](std::size_t offset, std::int32_t value) {
        std::string bytes = good;
        // Writes the value in little-endian order at the offset. The cases count on binio storing
        // each int32 that way, so that offset 16 is the first stock record version and 20 its item
        // count.
        for (int i = 0; i < 4; ++i) bytes[offset + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
        return bytes;
    };
    const struct {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"future version", patched(4, 4)},
        {"version 0", patched(4, 0)},
        {"negative stock count", patched(8, -1)},
        {"huge stock count", patched(8, 0x7FFFFFFF)},
        {"bad stock record version", patched(16, 9)},
        {"huge item count", patched(20, 0x40000000)},
        {"cut in the stock", good.substr(0, 30)},
        {"cut in the containers", good.substr(0, good.size() - 3)},
        {"only the magic", good.substr(0, 4)},
    };
    for (const auto& c : cases) {
        World world(ShopDefinitions{});
        world.stock[7].items = {Item("Rope")};
        world.createContainer().name = "mine";
        std::istringstream in(c.bytes);
        // After every damaged input readSave throws SaveRecordError, and the checks below find
        // shop 7 and container "mine" untouched.
        EXPECT_THROW(world.readSave(in), SaveRecordError) << c.what;
        EXPECT_EQ(world.stock.size(), 1u) << c.what;
        EXPECT_EQ(world.stock[7].items.size(), 1u) << c.what;
        ASSERT_EQ(world.containers.size(), 1u) << c.what;
        EXPECT_EQ(world.findContainer(1)->name, "mine") << c.what;
    }
}

}  // namespace
}  // namespace drav
