// The item actions the inventory screen puts on the world: finding the item again by
// its place, and a member's repair.
#include <gtest/gtest.h>

#include <string>

#include "core/MessageLog.h"
#include "rpg/Character.h"
#include "rpg/DerivedStats.h"
#include "rpg/Inventory.h"
#include "rpg/Item.h"
#include "rpg/ItemType.h"
#include "world/WorldActions.h"

namespace drav {
namespace {

Item marked(std::int32_t n) {
    Item item;
    item.descriptor.baseId = 1000u + static_cast<std::uint32_t>(n);
    return item;
}

TEST(CarriedItem, FindsItsItemAfterTheBackpackGrew) {
    Character c;
    c.inventory.backpack = {marked(0), marked(1)};
    c.inventory.equipment[kSlotBoots] = marked(9);
    const CarriedItem inPack(&c, &c.inventory.backpack[1]);
    const CarriedItem worn(&c, &c.inventory.equipment[kSlotBoots]);
    for (int i = 2; i < 200; ++i) c.inventory.backpack.push_back(marked(i));  // storage moves
    ASSERT_NE(inPack.get(), nullptr);
    EXPECT_EQ(inPack.get(), &c.inventory.backpack[1]);
    EXPECT_EQ(worn.get(), &c.inventory.equipment[kSlotBoots]);
    // A place the character no longer has gives nothing; an item it never carried too.
    c.inventory.backpack.resize(1);
    EXPECT_EQ(inPack.get(), nullptr);
    Item elsewhere = marked(7);
    EXPECT_EQ(CarriedItem(&c, &elsewhere).get(), nullptr);
}

TEST(RepairItem, AHighRollMendsAndTeachesALowOneFails) {
    MessageLog::instance().clear();
    Character smith;
    smith.name = "Bree";
    Item sword = marked(3);
    sword.setStatus(kStatusBroken, true);
    repairItem(smith, sword, 0);
    EXPECT_TRUE(sword.hasStatus(kStatusBroken));
    ASSERT_FALSE(MessageLog::instance().messages().empty());
    EXPECT_EQ(MessageLog::instance().messages().back().text, "Bree failed to repair the item.");
    const std::int64_t before = smith.experience;
    repairItem(smith, sword, 100000);
    EXPECT_FALSE(sword.hasStatus(kStatusBroken));
    EXPECT_EQ(smith.experience, before + 150);
    MessageLog::instance().clear();
}

TEST(RepairItem, TheRepairNeedsMoreThanOneHundred) {
    Character smith;
    smith.name = "Bree";
    // A smith of skill 100 adds nothing to the roll.
    bool skilled = false;
    for (double raw = 0; raw < 3000 && !skilled; raw += 1) {
        smith.skills[kSkillBlacksmith] = raw;
        skilled = smith.skillValue(kSkillBlacksmith) == 100;
    }
    ASSERT_TRUE(skilled);
    for (const auto& [roll, mended] : {std::pair{100, false}, std::pair{101, true}}) {
        Item sword = marked(3);
        sword.setStatus(kStatusBroken, true);
        repairItem(smith, sword, roll);
        EXPECT_EQ(sword.hasStatus(kStatusBroken), !mended) << "roll " << roll;
    }
    MessageLog::instance().clear();
}

}  // namespace
}  // namespace drav
