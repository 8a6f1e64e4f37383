// The inventory screen on the fake platform: its rows, pages, keys and drops, the item
// commands on a table of items, and the item choices of other screens.
#include <gtest/gtest.h>

#include <SDL2/SDL_keycode.h>

#include <cctype>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "battle/Battle.h"
#include "battle/BattleActions.h"
#include "battle/Fighter.h"
#include "bindings/PartyBindings.h"
#include "core/Config.h"
#include "core/Crc32.h"
#include "core/MessageLog.h"
#include "core/StringTable.h"
#include "core/TextUtil.h"
#include "rpg/Character.h"
#include "rpg/DerivedStats.h"
#include "rpg/Inventory.h"
#include "rpg/Item.h"
#include "rpg/ItemType.h"
#include "rpg/Party.h"
#include "ui/UIEngine.h"
#include "ui/UIList.h"
#include "ui/UIText.h"
#include "views/InventoryView.h"
#include "views/MessageBox.h"
#include "views/ViewsTestSupport.h"
#include "views/widgets/UIInventorySlots.h"
#include "views/widgets/UIMenuHeader.h"
#include "views/widgets/UIPartyWidgets.h"
#include "script/ScriptHost.h"
#include "world/ConversationService.h"
#include "world/Level.h"
#include "world/World.h"
#include "world/WorldActions.h"

namespace drav {
namespace {

// Turns a typed character into a keypress. A letter gets its lower-case key code and shift when it
// is upper case, so key('E') and key('e') share a key code but differ in shift and character, and
// reach different commands. Any other character is its own key code.
KeyboardResult key(char c) {
    KeyboardResult k;
    k.character = c;
    k.keyCode = std::isalpha(static_cast<unsigned char>(c)) ? std::tolower(static_cast<unsigned char>(c)) : c;
    k.shift = std::isupper(static_cast<unsigned char>(c)) != 0;
    return k;
}

// A keypress from a key code alone. Only space also carries a character, so arrows, Enter and Tab
// reach the handlers with character 0.
KeyboardResult code(std::int32_t keyCode) {
    KeyboardResult k;
    k.keyCode = keyCode;
    k.character = keyCode == SDLK_SPACE ? ' ' : 0;
    return k;
}

std::string text(std::uint32_t id) { return getStringTable().get(id); }

// An item made from its base name's CRC, with the count given; used for stacks such as arrows and
// gold.
Item stack(const char* base, std::int32_t count) { return makeItemByBase(crc32OfString(base), count); }

class InventoryTest : public ::testing::Test {
protected:
    // Each test starts with the sample tables, an equal party and a fresh 10 x 8 level. Sort type
    // 0 is forced so rows keep the order the tests expect, and the old value is put back in
    // TearDown.
    void SetUp() override {
        test::loadSampleTables(true);
        savedSort = config().sortType;
        config().sortType = 0;
        test::makeEqualParty();
        deleteWorld();
        getWorld().level = std::make_unique<Level>(10, 8);
        partyCell = {3, 3};
        fixture = std::make_unique<test::ViewsFixture>();
    }
    // The screen goes before the fixture whose UI it was built on, and the world is deleted before
    // the saved sort type comes back.
    void TearDown() override {
        screen.reset();
        fixture.reset();
        deleteWorld();
        config().sortType = savedSort;
    }

    Character& member(int i = 0) { return getParty().member(i); }

    // Each call replaces the previous screen, so a test can change an inventory and reopen to see
    // the new rows. Activation comes before any rows are read.
    InventoryView& open(InventoryViewParams p) {
        screen = std::make_unique<InventoryView>(fixture->ui(), p);
        screen->activate();
        return *screen;
    }
    InventoryView& openFor(int slot = 0) {
        InventoryViewParams p;
        p.character = &member(slot);
        return open(p);
    }
    // The labels of the screen's rows, in the order shown, taken from its entries rather than from
    // the list widget.
    std::vector<std::string> rows() const {
        std::vector<std::string> out;
        for (const auto& e : screen->entries) out.push_back(e.label());
        return out;
    }
    // The text of the message box on top, or "" when the top is no message box.
    std::string topMessage() const {
        // Only the topmost view is looked at, so a message box under another view counts as none.
        auto& views = fixture->ui().views;
        if (views.empty()) return {};
        auto* box = dynamic_cast<MessageBox*>(views.back().get());
        if (!box) return {};
        auto* label = box->findComponentAs<UILabel>("MessageText");
        return label ? label->getText() : std::string();
    }
    // Selects the row whose label is the text.
    void selectRow(const std::string& label) {
        // The first row with that label is chosen. The item list gets the focus first, so the keys
        // sent afterwards act on rows, not slots.
        for (std::size_t i = 0; i < screen->entries.size(); ++i)
            if (screen->entries[i].label() == label) {
                screen->setFocus(screen->itemList);
                screen->itemList->select(static_cast<std::int32_t>(i));
                return;
            }
        FAIL() << "no row " << label;
    }
    std::int32_t pops() const { return fixture->ui().pendingPops; }
    // Counts non-empty ground items on one cell; emptied entries can stay in the level's list and
    // must not be counted.
    std::size_t groundCountAt(IntVector2 cell) const {
        std::size_t n = 0;
        for (const GroundItem& g : getWorld().level->data.groundItems)
            if (g.cell == cell && !g.item.empty()) ++n;
        return n;
    }

    std::int32_t savedSort = 0;
    std::unique_ptr<test::ViewsFixture> fixture;
    std::unique_ptr<InventoryView> screen;
};

// --- rows ---------------------------------------------------------------------------------------

TEST_F(InventoryTest, IdenticalItemsShareARowAndAmmunitionNeverDoes) {
    // Two plain Daggers share the row "(2) Dagger", and the +2 Dagger gets its own row. The 5 and
    // 7 arrow stacks stay on separate rows of one item each, making 4 rows in all.
    Item better("Dagger");
    better.descriptor.bonus = 2;
    for (const Item& i : {Item("Dagger"), Item("Dagger"), better, stack("Arrows", 5), stack("Arrows", 7)})
        member().inventory.addToBackpack(i);
    openFor();
    const std::vector<std::string> r = rows();
    ASSERT_EQ(r.size(), 4u);
    EXPECT_EQ(r[0], "(2) " + std::string(Item("Dagger").displayName()));
    EXPECT_EQ(r[1], better.displayName());
    EXPECT_EQ(screen->entries[2].items.size(), 1u);
    EXPECT_EQ(screen->entries[3].items.size(), 1u);
}

// Only items alike in every way share a row: a row stands for any of its items.
TEST_F(InventoryTest, ItemsThatDifferShareNoRow) {
    Item cursed("Dagger");
    cursed.descriptor.cursed = 1;
    Item unknown("Dagger");
    unknown.identified = !unknown.identified;
    // A cursed and an unidentified Dagger are each put beside a plain one; every round clears the
    // backpack and reopens. Two rows of one item each are expected every time.
    for (const Item& other : {cursed, unknown}) {
        member().inventory.backpack.clear();
        member().inventory.addToBackpack(Item("Dagger"));
        member().inventory.addToBackpack(other);
        openFor();
        ASSERT_EQ(screen->entries.size(), 2u) << rows().front();
        EXPECT_EQ(screen->entries[0].items.size(), 1u);
    }
}

// The selection stays in the list when the row it was on goes: on the new last row.
TEST_F(InventoryTest, DroppingTheLastRowSelectsTheRowBeforeIt) {
    member().inventory.addToBackpack(Item("Dagger"));
    member().inventory.addToBackpack(Item("Helm"));
    openFor();
    // Dropping Helm, the last of two rows, leaves one row, and the selection moves to index 0. A
    // second drop empties the list, and both items lie on the party's cell.
    selectRow("Helm");
    screen->onKeyDown(key('d'));
    ASSERT_EQ(rows(), std::vector<std::string>{"Dagger"});
    EXPECT_EQ(screen->itemList->selectedIndex, 0);
    screen->onKeyDown(key('d'));
    EXPECT_TRUE(rows().empty());
    EXPECT_EQ(groundCountAt(partyCell), 2u);
}

TEST_F(InventoryTest, UpFromTheFirstRowReachesTheLastSlotAndDownComesBack) {
    member().inventory.addToBackpack(Item("Dagger"));
    member().inventory.addToBackpack(Item("Helm"));
    openFor();
    selectRow("Helm");
    // The first Up moves from Helm to row 0. A second Up on row 0 moves the focus to the slot list
    // (focus 1) on its last slot, 9. Down from there returns to row 0 of the item list.
    screen->onKeyDown(code(SDLK_UP));
    EXPECT_EQ(screen->focus, 0);
    EXPECT_EQ(screen->itemList->selectedIndex, 0);
    screen->onKeyDown(code(SDLK_UP));
    EXPECT_EQ(screen->focus, 1);
    EXPECT_EQ(screen->slots->list()->selectedIndex, 9);
    screen->onKeyDown(code(SDLK_DOWN));
    EXPECT_EQ(screen->focus, 0);
    EXPECT_EQ(screen->itemList->selectedIndex, 0);
}

TEST_F(InventoryTest, TheArrowsChooseTheReceiverRoundTheParty) {
    openFor();
    ASSERT_EQ(screen->targetMember, 0);
    // Left from member 0 wraps to member 7, and keypad 6 from 7 wraps back to 0.
    screen->onKeyDown(code(SDLK_LEFT));
    EXPECT_EQ(screen->targetMember, 7);
    screen->onKeyDown(code(SDLK_KP_6));
    EXPECT_EQ(screen->targetMember, 0);
}

TEST_F(InventoryTest, SortByKindPutsHelmetsBeforeArrowsAndNamesInByteOrder) {
    // Sort type 1 groups by kind, putting helmets before arrows. Within a kind, names follow byte
    // order: 'G' < 'H' < 'L'.
    config().sortType = 1;
    for (const Item& i : {stack("Arrows", 5), Item("Helm"), Item("Leather cap"), Item("Great helm")})
        member().inventory.addToBackpack(i);
    openFor();
    const std::vector<std::string> r = rows();
    ASSERT_EQ(r.size(), 4u);
    EXPECT_EQ(r[0], "Great helm");
    EXPECT_EQ(r[1], "Helm");
    EXPECT_EQ(r[2], "Leather cap");
    EXPECT_EQ(screen->entries[3].category, kItemTypeArrows);
}

// --- wielding ------------------------------------------------------------------------------------

TEST_F(InventoryTest, WhereEquippedItemsGo) {
    // dropped is the slot an item was dropped on, -1 when none was; slot is where it goes.
    struct Case {
        const char* item;
        std::int32_t dropped;
        std::int32_t slot;  // -1 asks for a hand, -2 wears nothing
    };
    // A Boots item dropped on the right hand still goes to the boots, and a 2-h sword dropped on
    // the left hand takes the right hand. A Dagger with no slot, or dropped on the head, asks for
    // a hand, while a Buckler dropped on the right hand stays there.
    const Case cases[] = {
        {"Helm", -1, kSlotHead},         {"Boots", kSlotRightHand, kSlotBoots},
        {"2-h sword", -1, kSlotRightHand}, {"2-h sword", kSlotLeftHand, kSlotRightHand},
        {"Dagger", -1, -1},              {"Dagger", kSlotLeftHand, kSlotLeftHand},
        {"Dagger", kSlotHead, -1},       {"Buckler", kSlotRightHand, kSlotRightHand},
        {"Gold ring", kSlotLeftRing, kSlotLeftRing}, {"Gold ring", kSlotBody, -1},
        {"Bread", -1, -2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.item) + " dropped on " + std::to_string(c.dropped));
        EXPECT_EQ(equipmentSlotFor(Item(c.item), c.dropped), c.slot);
    }
}

TEST_F(InventoryTest, EnterWieldsATwoHandedSwordAndFreesTheOtherHand) {
    Inventory& inv = member().inventory;
    inv.equipment[kSlotLeftHand] = Item("Buckler");
    inv.addToBackpack(Item("2-h sword"));
    openFor();
    selectRow("2-h sword");
    // Enter on the two-handed sword moves the Buckler out of the left hand into the backpack, so
    // it becomes the only row.
    screen->onKeyDown(code(SDLK_RETURN));
    EXPECT_EQ(std::string(inv.equipment[kSlotRightHand].name()), "2-h sword");
    EXPECT_TRUE(inv.equipment[kSlotLeftHand].empty());
    EXPECT_EQ(rows(), std::vector<std::string>{"Buckler"});
}

TEST_F(InventoryTest, ADaggerAsksForTheHand) {
    member().inventory.addToBackpack(Item("Dagger"));
    openFor();
    selectRow("Dagger");
    const std::size_t before = fixture->ui().views.size();
    screen->onKeyDown(code(SDLK_RETURN));
    ASSERT_EQ(fixture->ui().views.size(), before + 1);
    auto* box = dynamic_cast<MultiChoiceQuestionBox*>(fixture->ui().views.back().get());
    ASSERT_NE(box, nullptr);
    // The question box is answered directly through its callback: answer 1 puts the Dagger in the
    // left hand.
    box->answerCallback(1);
    EXPECT_EQ(std::string(member().inventory.equipment[kSlotLeftHand].name()), "Dagger");
}

TEST_F(InventoryTest, ACursedItemNeitherComesOffNorIsPushedAside) {
    Inventory& inv = member().inventory;
    Item cursedSword("2-h sword");
    cursedSword.descriptor.cursed = 1;
    inv.equipment[kSlotRightHand] = cursedSword;
    inv.addToBackpack(Item("Buckler"));
    inv.addToBackpack(Item("Long sword"));
    openFor();
    // Into the left hand beside a cursed two-handed sword: refused.
    selectRow("Buckler");
    // Calls equipSelected directly with the target slot. The box text checks that the left hand
    // beside a cursed two-handed sword is refused.
    screen->equipSelected(true, -1, kSlotLeftHand);
    EXPECT_EQ(topMessage(), text(invtext::kSlotHoldsCursed));
    // Onto the cursed sword's own hand: refused.
    selectRow("Long sword");
    screen->equipSelected(true, -1, kSlotRightHand);
    EXPECT_EQ(std::string(inv.equipment[kSlotRightHand].name()), "2-h sword");
    // Taking it off: refused.
    screen->setFocus(screen->slots->list());
    screen->slots->list()->select(kSlotRightHand);
    // Enter on the cursed slot refuses removal. The sword stays, and the backpack still shows its
    // two rows.
    screen->onKeyDown(code(SDLK_RETURN));
    EXPECT_EQ(topMessage(), text(invtext::kCursedCannotRemove));
    EXPECT_FALSE(inv.equipment[kSlotRightHand].empty());
    EXPECT_EQ(rows().size(), 2u);
}

TEST_F(InventoryTest, TakingOffPutsTheItemBackInTheBackpack) {
    member().inventory.equipment[kSlotHead] = Item("Helm");
    openFor();
    // Tab moves the focus from the item list (0) to the slot list (1).
    screen->onKeyDown(code(SDLK_TAB));
    EXPECT_EQ(screen->focus, 1);
    screen->slots->list()->select(kSlotHead);
    screen->onKeyDown(code(SDLK_RETURN));
    EXPECT_TRUE(member().inventory.equipment[kSlotHead].empty());
    EXPECT_EQ(rows(), std::vector<std::string>{"Helm"});
}

// The quiver holds 20. With 10 already inside, Enter takes 10 from the stack of 25, leaving 15. A
// second Enter on a full quiver moves nothing.
TEST_F(InventoryTest, QuiverTakesUpToTwentyArrows) {
    Inventory& inv = member().inventory;
    inv.arrows = 10;
    inv.addToBackpack(stack("Arrows", 25));
    openFor();
    selectRow(rows().front());
    screen->onKeyDown(code(SDLK_RETURN));
    EXPECT_EQ(inv.arrows, 20);
    EXPECT_EQ(inv.backpack.front().descriptor.count, 15);
    EXPECT_EQ(screen->findComponentAs<UILabel>("ArrowCountLabel")->getText(), "20/20");
    screen->onKeyDown(code(SDLK_RETURN));
    EXPECT_EQ(inv.backpack.front().descriptor.count, 15);
    // 'Q' unloads the quiver into one stack again.
    screen->onKeyDown(key('Q'));
    EXPECT_EQ(inv.arrows, 0);
    screen->onKeyDown(key('C'));
    ASSERT_EQ(rows().size(), 1u);
    EXPECT_EQ(screen->entries.front().items.front()->descriptor.count, 35);
}

TEST_F(InventoryTest, OneDragOnTwoSlotComponentsEquipsOnce) {
    member().inventory.addToBackpack(Item("Helm"));
    member().inventory.addToBackpack(Item("Leather cap"));
    openFor();
    selectRow("Helm");
    // A drag starts with id 41, and id 42 is the drop onto the head slot's label.
    screen->onDragEvent({41, true, screen->itemList->selectedRow(), nullptr});
    auto* slotLabel = screen->slots->getChildren().front().get();  // "slotIndex" 0
    screen->onDragEvent({42, false, screen->itemList->selectedRow(), slotLabel});
    ASSERT_EQ(std::string(member().inventory.equipment[kSlotHead].name()), "Helm");
    // The same drop heard again by another component (after the list was rebuilt and
    // "Leather cap" became the selected row) changes nothing.
    selectRow("Leather cap");
    // The same drop id arriving again, now with Leather cap as the selected row, is ignored. So a
    // drop reported by two components equips once.
    screen->onDragEvent({42, false, screen->itemList->selectedRow(), slotLabel});
    EXPECT_EQ(std::string(member().inventory.equipment[kSlotHead].name()), "Helm");
}

// --- giving, dropping, taking -------------------------------------------------------------------

TEST_F(InventoryTest, GiveChecksTheReceiver) {
    member().inventory.addToBackpack(Item("Dagger"));
    openFor();
    selectRow("Dagger");
    member(1).deadOrAbsent = 1;
    // The dead receiver's name is filled into the message.
    screen->giveToMember(1, true);
    EXPECT_EQ(topMessage(), formatString(text(invtext::kReceiverDead), member(1).name));
    // With 100000 arrows, member 2 is overloaded and the give is refused.
    member(2).inventory.addToBackpack(stack("Arrows", 100000));  // far beyond twice the capacity
    screen->giveToMember(2, true);
    EXPECT_EQ(topMessage(), formatString(text(invtext::kOverloaded), member(2).name));
    // The target starts as the page's owner: giving to it only says how to choose.
    ASSERT_EQ(screen->targetMember, 0);
    // The target starts as the page's own member, so 't' only shows the hint about the arrow keys
    // and the row stays.
    screen->onKeyDown(key('t'));
    EXPECT_NE(topMessage().find("Left and Right"), std::string::npos) << topMessage();
    EXPECT_EQ(rows().size(), 1u);
    // 't' gives to the target member, chosen with the arrows.
    screen->onKeyDown(code(SDLK_RIGHT));
    screen->onKeyDown(code(SDLK_RIGHT));
    screen->onKeyDown(code(SDLK_RIGHT));
    EXPECT_EQ(screen->targetMember, 3);
    MessageLog::instance().clear();
    // After three Rights the target is member 3. 't' moves the Dagger there, and exactly one log
    // line names giver, item and receiver.
    screen->onKeyDown(key('t'));
    EXPECT_TRUE(rows().empty());
    EXPECT_EQ(std::string(member(3).inventory.backpack.front().name()), "Dagger");
    // The item left the list at once: the log says who has it now.
    ASSERT_EQ(MessageLog::instance().messages().size(), 1u);
    const std::string& told = MessageLog::instance().messages().front().text;
    EXPECT_EQ(told.rfind(member().name + " gives ", 0), 0u) << told;
    EXPECT_NE(told.find("Dagger"), std::string::npos) << told;
    EXPECT_NE(told.find(" to " + member(3).name + "."), std::string::npos) << told;
    MessageLog::instance().clear();
}

TEST_F(InventoryTest, GoldGoesToThePurseOfPlayerCharactersOnly) {
    member().inventory.addToBackpack(stack("Gold coins", 30));
    member().inventory.addToBackpack(stack("Gold coins", 40));
    // Clearing the party-member flag makes member 1 a mercenary. Coins given to a mercenary go to
    // its backpack as items, and the purse stays at 5.
    member(1).flags &= ~kCharacterIsPartyMember;  // a mercenary
    getParty().money = 5;
    openFor();
    selectRow(rows().front());
    screen->giveToMember(1, true);
    EXPECT_EQ(getParty().money, 5);
    EXPECT_EQ(member(1).inventory.backpack.front().descriptor.count, 30);
    MessageLog::instance().clear();
    selectRow(rows().front());
    // The 40 coins given to member 2, a party member, go into the purse: 5 + 40 = 45. The log
    // names the owner of the page as the one who put them in.
    screen->giveToMember(2, true);
    EXPECT_EQ(getParty().money, 45);
    EXPECT_TRUE(rows().empty());
    ASSERT_EQ(MessageLog::instance().messages().size(), 1u);
    EXPECT_EQ(MessageLog::instance().messages().front().text,
              member().name + " puts 40 gold pieces in the party's purse.");
    MessageLog::instance().clear();
}

TEST_F(InventoryTest, DropThenPickUpFromTheGroundPage) {
    member().inventory.addToBackpack(Item("Dagger"));
    openFor();
    selectRow("Dagger");
    screen->onKeyDown(key('d'));
    EXPECT_TRUE(rows().empty());
    EXPECT_EQ(groundCountAt(partyCell), 1u);
    // ',' from member 1 shows the ground page while something lies there.
    screen->onKeyDown(key(','));
    EXPECT_EQ(screen->character, nullptr);
    EXPECT_EQ(screen->findComponentAs<UILabel>("BackpackLabel")->getText(), text(invtext::kGroundLabel));
    ASSERT_EQ(rows(), std::vector<std::string>{"Dagger"});
    screen->targetMember = 4;
    // Enter on the ground page gives the item to the target member, here slot 4.
    screen->onKeyDown(code(SDLK_RETURN));
    EXPECT_EQ(groundCountAt(partyCell), 0u);
    EXPECT_EQ(std::string(member(4).inventory.backpack.front().name()), "Dagger");
    // Nothing left on the ground: paging skips the ground page.
    screen->onKeyDown(key('.'));
    EXPECT_EQ(screen->character, &member(0));
    screen->onKeyDown(key(','));
    EXPECT_EQ(screen->character, &member(7));
}

TEST_F(InventoryTest, PickUpModeOpensOnTheCellsItemsWithThePickerAsReceiver) {
    const IntVector2 chest{5, 2};
    getWorld().level->addItem(Item("Helm"), chest);
    getWorld().level->addItem(stack("Gold coins", 12), chest);
    InventoryViewParams p;
    p.character = &member(2);
    // Mode 1 opens on the given cell's items. The receiver is the picker's slot, 2, and no member
    // page is shown.
    p.mode = 1;
    p.cell = chest;
    getParty().money = 0;
    open(p);
    EXPECT_EQ(screen->character, nullptr);
    EXPECT_EQ(screen->targetMember, 2);
    ASSERT_EQ(rows().size(), 2u);
    screen->onKeyDown(code(SDLK_RETURN));
    screen->onKeyDown(code(SDLK_RETURN));
    EXPECT_EQ(groundCountAt(chest), 0u);
    EXPECT_EQ(std::string(member(2).inventory.backpack.front().name()), "Helm");
    // Two Enters take both items: the Helm goes to member 2's backpack and the 12 coins to the
    // purse.
    EXPECT_EQ(getParty().money, 12);
}

// Whatever is taken from the ground page, by Enter or by 't' to a member, is told in
// the message log under the taker's name; a refused pick-up says why in a box and
// tells of nothing taken.
TEST_F(InventoryTest, TakingFromTheGroundIsToldInTheMessageLog) {
    const IntVector2 chest{5, 2};
    getWorld().level->addItem(Item("Helm"), chest);
    getWorld().level->addItem(Item("Dagger"), chest);
    getWorld().level->addItem(stack("Gold coins", 12), chest);
    MessageLog::instance().clear();
    InventoryViewParams p;
    p.character = &member(2);
    p.mode = 1;
    p.cell = chest;
    open(p);
    const auto logged = [] {
        std::vector<std::string> out;
        for (const MessageLog::Message& m : MessageLog::instance().messages()) out.push_back(m.text);
        return out;
    };

    // Member 4 carries far beyond twice what it can: it is refused, and nothing is logged.
    member(3).inventory.addToBackpack(stack("Arrows", 100000));
    selectRow("Dagger");
    screen->giveToMember(3, true);
    EXPECT_EQ(topMessage(), formatString(text(invtext::kOverloaded), member(3).name));
    EXPECT_TRUE(logged().empty());
    EXPECT_EQ(groundCountAt(chest), 3u);
    // The refusal box is removed so that topMessage and the next keys see the screen again.
    fixture->ui().views.clear();

    selectRow("Helm");
    screen->onKeyDown(code(SDLK_RETURN));
    getParty().money = 0;
    for (const std::string& row : rows())
        if (row != "Dagger") selectRow(row);  // the coins
    screen->onKeyDown(code(SDLK_RETURN));
    ASSERT_EQ(getParty().money, 12);
    selectRow("Dagger");
    screen->giveToMember(1, true);
    EXPECT_EQ(groundCountAt(chest), 0u);

    const std::vector<std::string> lines = logged();
    // Three lines: Helm and the coins for slot 2, which the log calls "Member 3", by Enter, then
    // the Dagger for slot 1 ("Member 2") by give. The names are one-based.
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].rfind("Member 3 picks up: ", 0), 0u) << lines[0];
    EXPECT_NE(lines[0].find("Helm"), std::string::npos) << lines[0];
    EXPECT_EQ(lines[1], "Member 3 picks up: 12 gold pieces.");
    EXPECT_EQ(lines[2].rfind("Member 2 picks up: ", 0), 0u) << lines[2];
    EXPECT_NE(lines[2].find("Dagger"), std::string::npos) << lines[2];
    MessageLog::instance().clear();
}

// --- stacks and containers ----------------------------------------------------------------------

TEST_F(InventoryTest, SplitAStackOfFiveIntoTwoAndThree) {
    member().inventory.addToBackpack(stack("Arrows", 5));
    openFor();
    selectRow(rows().front());
    // 'E' splits 5 arrows into rows of 2 and 3. On a single Helm it refuses, since there is
    // nothing to split.
    screen->onKeyDown(key('E'));
    ASSERT_EQ(screen->entries.size(), 2u);
    EXPECT_EQ(screen->entries[0].items.front()->descriptor.count, 2);
    EXPECT_EQ(screen->entries[1].items.front()->descriptor.count, 3);
    member().inventory.addToBackpack(Item("Helm"));
    screen->refresh();
    selectRow("Helm");
    screen->onKeyDown(key('E'));
    EXPECT_EQ(topMessage(), text(invtext::kNothingToSplit));
}

TEST_F(InventoryTest, EmptyingAContainerHandsOverItsContentsAndForgetsIt) {
    Container& bag = getWorld().createContainer();
    bag.name = "Old satchel";
    bag.items = {Item("Dagger"), Item("Helm")};
    Item satchel(kGenericPlaceholderName);
    satchel.setStatus(kStatusContainer, true);
    // The satchel item finds its world container through its tag, which holds the container's id,
    // and the row shows the container's name.
    satchel.tag = static_cast<std::int16_t>(bag.id);
    const std::int32_t id = bag.id;
    member().inventory.addToBackpack(satchel);
    openFor();
    ASSERT_EQ(rows(), std::vector<std::string>{"Old satchel"});
    selectRow("Old satchel");
    // 'E' empties the satchel: its contents become rows, and the world no longer has the
    // container.
    screen->onKeyDown(key('E'));
    EXPECT_EQ(rows(), (std::vector<std::string>{"Dagger", "Helm"}));
    EXPECT_EQ(getWorld().findContainer(id), nullptr);
}

// --- using items --------------------------------------------------------------------------------

TEST_F(InventoryTest, EatingQueuesTheMealClosesTheScreenAndFeedsOnTheTurn) {
    member().inventory.addToBackpack(Item("Trail rations"));
    member().food = 0;
    member().maxFood = 1000;
    openFor();
    selectRow("Trail rations");
    // Outside battle, 'e' queues the meal and closes the screen with one pop. The ration leaves
    // the backpack at once and the hunger changes only when the world's actions run.
    screen->onKeyDown(key('e'));
    EXPECT_EQ(pops(), 1);
    EXPECT_TRUE(member().inventory.backpack.front().empty());
    getWorld().runActions();
    EXPECT_GT(member().food, 0);
    // Rations are eaten in two meals: what is left comes back.
    EXPECT_FALSE(member().inventory.backpack.front().empty());
}

// Each command on a Helm must refuse with its message, leave the screen open and keep the item.
// Drinking uses a literal text rather than a string id.
TEST_F(InventoryTest, CommandsRefuseWhatTheItemOrMemberCannotDo) {
    struct Case {
        const char* item;
        char key;
        std::string message;
    };
    const Case cases[] = {
        {"Helm", 'e', text(invtext::kCannotEat)},
        {"Helm", 'D', "You can't drink this item."},
        {"Helm", 'r', text(invtext::kCannotRead)},
        {"Helm", 'Z', text(invtext::kCannotZap)},
        {"Helm", 'u', text(invtext::kCannotUse)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(1, c.key));
        member().inventory = Inventory();
        member().inventory.addToBackpack(Item(c.item));
        openFor();
        selectRow(c.item);
        screen->onKeyDown(key(c.key));
        EXPECT_EQ(topMessage(), c.message);
        EXPECT_EQ(pops(), 0);
        EXPECT_FALSE(member().inventory.backpack.front().empty());
    }
    // A dull member cannot read; a dead one does nothing at all.
    member().inventory.addToBackpack(Item("Letter"));
    // With every attribute at 1 the member is too dull to read. Once it is marked dead, even
    // eating answers with the dead-member text.
    member().attributes.fill(1);
    openFor();
    selectRow("Letter");
    screen->onKeyDown(key('r'));
    EXPECT_EQ(topMessage(), formatString(text(invtext::kTooDullToRead), member().name));
    member().deadOrAbsent = 1;
    screen->onKeyDown(key('e'));
    EXPECT_EQ(topMessage(), text(invtext::kMemberDead));
}

// --- in battle ------------------------------------------------------------------------------------

// Member 1 fights on cell (10, 10) with four moves; its turn is the one running.
class InventoryBattleTest : public InventoryTest {
protected:
    // Experimental combat is turned off for these tests. Member 0 fights at (10, 10) with 4 moves
    // and no initiative delay, and is the active fighter, so item commands become its battle
    // actions.
    void SetUp() override {
        InventoryTest::SetUp();
        savedExperimental = config().experimentalCombatMechanics;
        config().experimentalCombatMechanics = false;
        battle = std::make_unique<Battle>();
        currentBattle = battle.get();
        battleRunning = true;
        auto f = std::make_unique<Fighter>();
        f->character = &member();
        f->x = f->y = 10;
        fighter = &battle->addFighter(std::move(f));
        fighter->side = fighter->originalSide = kSideParty;
        fighter->aiControlled = 0;
        fighter->turn.movesLeft = 4;
        fighter->turn.initiativeDelay = 0;
        battle->activeFighter = fighter;
    }
    // The screen goes first, then the battle globals are cleared before the battle itself is
    // freed.
    void TearDown() override {
        screen.reset();
        battleRunning = false;
        currentBattle = nullptr;
        battle.reset();
        config().experimentalCombatMechanics = savedExperimental;
        InventoryTest::TearDown();
    }
    // The fighter's queued actions run, newest first, each with the events it queued.
    void runQueuedActions() {
        // Actions are popped newest first. After each one, events run in 0.05 steps, at most 4000
        // of them, and the state must end idle or the test fails.
        while (auto action = fighter->popAction()) {
            action->execute();
            for (int i = 0; i < 4000 && !battle->state.idle(); ++i) battle->state.runEvents(0.05f);
            ASSERT_TRUE(battle->state.idle());
        }
    }
    std::size_t lyingUnderTheFighter() const {
        std::size_t n = 0;
        for (const GroundItem& g : battle->groundItems) n += g.cell == fighter->cell() && !g.item.empty();
        return n;
    }

    bool savedExperimental = false;
    std::unique_ptr<Battle> battle;
    Fighter* fighter = nullptr;
};

// Eating, drinking, using, reading, zapping and throwing become the fighter's battle
// action and close the screen; what the action takes out of the backpack leaves at
// once, what it works on in place stays until it runs. The turn is paid when the
// action runs, not before.
TEST_F(InventoryBattleTest, ItemCommandsQueueTheFightersActionWhichDoesTheRest) {
    struct Case {
        const char* what;
        Item item;
        char key;
        bool leavesAtOnce;
        // The predicate checks the queued action's type. A null effect means the action is cleared
        // unrun, and leavesAtOnce says whether the item is gone before it runs.
        bool (*queued)(const BattleAction&);
        std::function<void(Character&)> effect;  // checked after the action ran; null: not run here
    };
    const Case cases[] = {
        {"a healing herb is eaten", Item("Healing herb"), 'e', true,
         [](const BattleAction& a) { return dynamic_cast<const EatItemBattleAction*>(&a) != nullptr; },
         [](Character& c) { EXPECT_GE(hitPoints(c), std::min(maxHitPoints(c), 1 + 100)); }},
        {"ale is drunk", Item("Ale"), 'D', true,
         [](const BattleAction& a) { return dynamic_cast<const DrinkItemBattleAction*>(&a) != nullptr; },
         [](Character& c) { EXPECT_TRUE(c.hasEffect(crc32("Drunk"))); }},
        {"a bandage is used", Item("Bandage"), 'u', false,
         [](const BattleAction& a) { return dynamic_cast<const UseItemBattleAction*>(&a) != nullptr; },
         [](Character& c) {
             EXPECT_EQ(fighterOf(c)->bleeding, 0);
             EXPECT_TRUE(c.inventory.backpack.front().empty());
         }},
        {"a scroll is read", Item("Scroll of light"), 'r', false,
         [](const BattleAction& a) { return dynamic_cast<const ReadItemBattleAction*>(&a) != nullptr; }, nullptr},
        {"a wand is zapped", Item("Wand of fire dart"), 'Z', false,
         [](const BattleAction& a) { return dynamic_cast<const ZapItemBattleAction*>(&a) != nullptr; }, nullptr},
        {"a dagger is thrown", Item("Dagger"), 'T', true,
         [](const BattleAction& a) { return dynamic_cast<const ThrowItemBattleAction*>(&a) != nullptr; }, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_FALSE(c.item.empty());
        member().inventory = Inventory();
        member().inventory.addToBackpack(c.item);
        if (c.item.type() == kItemTypeWand) member().inventory.backpack.front().tag = 3;
        member().deadOrAbsent = 0;
        member().removeEffect(crc32("Drunk"));
        // Every case starts alike: 20 hit points, bleeding 5, 4 moves, no pending pops and no
        // Drunk effect, so one case cannot affect the next.
        changeHitPoints(member(), 20 - hitPoints(member()));
        fighter->bleeding = 5;
        fighter->turn.movesLeft = 4;
        fixture->ui().pendingPops = 0;
        openFor();
        selectRow(rows().front());
        screen->onKeyDown(key(c.key));
        EXPECT_EQ(pops(), 1);
        EXPECT_EQ(topMessage(), "");
        // Queueing costs nothing: the moves are still 4 here and drop to 0 only after the action
        // has run.
        EXPECT_EQ(fighter->turn.movesLeft, 4);
        ASSERT_EQ(fighter->turn.actions.size(), 1u);
        EXPECT_TRUE(c.queued(*fighter->turn.actions.front()));
        EXPECT_EQ(member().inventory.backpack.front().empty(), c.leavesAtOnce);
        if (!c.effect) {
            fighter->turn.actions.clear();
            continue;
        }
        runQueuedActions();
        c.effect(member());
        EXPECT_EQ(fighter->turn.movesLeft, 0);
    }
}

// In battle a meal is too long, and without moves nothing is done at all; in the arena
// the fight is the fighters' own: no potion, scroll, wand or tool. Each refusal says
// why, keeps the item and costs nothing.
TEST_F(InventoryBattleTest, RefusalsKeepTheItemAndTheMoves) {
    struct Case {
        const char* item;
        char key;
        std::int32_t moves;
        bool arena;
        std::uint32_t message;
    };
    // Every case must show its message, close nothing, queue nothing and change neither the moves
    // nor the initiative delay. A Food ration with 4 moves and a Dull tome with 4 moves still get
    // the no-moves message.
    const Case cases[] = {
        {"Food ration", 'e', 4, false, invtext::kNoMovesLeft},  {"Healing herb", 'e', 0, false, invtext::kNoMovesLeft},
        {"Ale", 'D', 0, false, invtext::kNoMovesLeft},          {"Bandage", 'u', 0, false, invtext::kNoMovesLeft},
        {"Dagger", 'T', 0, false, invtext::kNoMovesLeft},       {"Dagger", 'd', 0, false, invtext::kNoMovesLeft},
        {"Dull tome", 'r', 4, false, invtext::kNoMovesLeft},      {"Ale", 'D', 4, true, invtext::kNotInArena},
        {"Bandage", 'u', 4, true, invtext::kNotInArena},        {"Scroll of light", 'r', 4, true, invtext::kNotInArena},
        {"Wand of fire dart", 'Z', 4, true, invtext::kNotInArena},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.item) + " " + c.key);
        member().inventory = Inventory();
        member().inventory.addToBackpack(Item(c.item));
        fighter->turn.movesLeft = c.moves;
        fighter->turn.initiativeDelay = 0;
        battle->arenaBattle = c.arena;
        fixture->ui().pendingPops = 0;
        openFor();
        selectRow(rows().front());
        screen->onKeyDown(key(c.key));
        EXPECT_EQ(topMessage(), text(c.message));
        EXPECT_EQ(pops(), 0);
        EXPECT_TRUE(fighter->turn.actions.empty());
        EXPECT_FALSE(member().inventory.backpack.front().empty());
        EXPECT_EQ(fighter->turn.movesLeft, c.moves);
        EXPECT_EQ(fighter->turn.initiativeDelay, 0);
        fixture->ui().views.clear();
    }
}

// A drop costs a move and lays the item under the fighter; ',' shows that ground, where
// Enter picks it up again for all the moves left; ',' goes back to the fighter's page.
TEST_F(InventoryBattleTest, DropAndPickUpAgainFromTheGroundPage) {
    member().inventory.addToBackpack(Item("Dagger"));
    member().inventory.addToBackpack(Item("Helm"));
    openFor();
    // Nothing lies under the fighter yet, so ',' leaves the page where it was.
    screen->onKeyDown(key(','));  // nothing lies there yet: the page stays
    EXPECT_EQ(screen->character, &member());
    selectRow("Dagger");
    screen->onKeyDown(key('d'));
    // A drop costs one move (4 to 3), adds 1666 to the initiative delay and lays the item under
    // the fighter.
    EXPECT_EQ(fighter->turn.movesLeft, 3);
    EXPECT_EQ(fighter->turn.initiativeDelay, 1666);
    EXPECT_EQ(lyingUnderTheFighter(), 1u);
    EXPECT_EQ(rows(), std::vector<std::string>{"Helm"});

    // In battle, '.' from the fighter's page reaches the ground under the fighter.
    screen->onKeyDown(key('.'));
    EXPECT_EQ(screen->character, nullptr);
    EXPECT_EQ(screen->findComponentAs<UILabel>("BackpackLabel")->getText(), text(invtext::kGroundLabel));
    ASSERT_EQ(rows(), std::vector<std::string>{"Dagger"});
    screen->onKeyDown(code(SDLK_RETURN));
    EXPECT_EQ(lyingUnderTheFighter(), 0u);
    // Picking up takes all the moves left and adds 2500 more to the delay, while the screen stays
    // open.
    EXPECT_EQ(fighter->turn.movesLeft, 0);
    EXPECT_EQ(fighter->turn.initiativeDelay, 1666 + 2500);
    EXPECT_TRUE(rows().empty());
    EXPECT_EQ(pops(), 0);

    screen->onKeyDown(key(','));
    EXPECT_EQ(screen->character, &member());
    EXPECT_EQ(rows(), (std::vector<std::string>{"Dagger", "Helm"}));
}

// Several items under a fighter open the pick-up page; what it takes goes to the
// fighter whose turn it is, and a fighter who cannot carry more pays nothing.
TEST_F(InventoryBattleTest, PickUpModeGivesToTheFighterAndARefusalCostsNothing) {
    // The Dagger on the next cell is not under the fighter, so only the Helm is listed.
    battle->groundItems.emplace_back(Item("Helm"), fighter->cell());
    battle->groundItems.emplace_back(Item("Dagger"), IntVector2{11, 10});
    InventoryViewParams p;
    p.character = &member();
    p.mode = 1;
    open(p);
    ASSERT_EQ(rows(), std::vector<std::string>{"Helm"});
    member().deadOrAbsent = 1;
    screen->onKeyDown(code(SDLK_RETURN));
    // A dead receiver is refused with no move spent, the Helm still on the ground and no battle
    // event queued.
    EXPECT_EQ(topMessage(), formatString(text(invtext::kReceiverDead), member().name));
    EXPECT_EQ(fighter->turn.movesLeft, 4);
    EXPECT_EQ(lyingUnderTheFighter(), 1u);
    EXPECT_TRUE(battle->state.events.empty());  // nothing to tell
    member().deadOrAbsent = 0;
    screen->onKeyDown(code(SDLK_RETURN));
    EXPECT_EQ(lyingUnderTheFighter(), 0u);
    EXPECT_EQ(std::string(member().inventory.backpack.front().name()), "Helm");
    EXPECT_EQ(fighter->turn.movesLeft, 0);
    // Told on the battle's own message line, where the player looks during a fight,
    // once the turn's events run.
    for (int i = 0; i < 4000 && !battle->state.idle(); ++i) battle->state.runEvents(0.05f);
    // Once the events run, the pick-up shows on the battle's message line with the item's
    // colour-coded name.
    EXPECT_EQ(battle->message, "Member 1 picks up: " + Item("Helm").nameWithColorCoding() + ".");
}

// --- item choices --------------------------------------------------------------------------------

TEST_F(InventoryTest, IdentifyOnAnIdentifiedItemWieldsAsEnterWould) {
    member().inventory.addToBackpack(Item("Helm"));
    InventoryViewParams p;
    p.character = &member();
    p.listKind = kListIdentifySpell;
    open(p);
    EXPECT_EQ(screen->findComponentAs<UILabel>("BackpackLabel")->getText(), text(invtext::kIdentifyPrompt));
    selectRow("Helm");
    // An identify list on an already identified Helm acts as Enter would and wears it on the head.
    screen->onKeyDown(code(SDLK_RETURN));
    EXPECT_EQ(std::string(member().inventory.equipment[kSlotHead].name()), "Helm");
}

TEST_F(InventoryTest, RepairServiceCostsATenthOfTheValuePlusFifty) {
    Item helm("Helm");
    helm.setStatus(kStatusBroken, true);
    member().inventory.addToBackpack(helm);
    // The price is a tenth of the value plus 50, and the money is set to exactly that, so the
    // purse ends at 0.
    const std::int32_t price = helm.value() / 10 + 50;
    getParty().money = price;
    InventoryViewParams p;
    p.character = &member();
    p.listKind = kListRepairService;
    open(p);
    selectRow(rows().front());
    screen->onKeyDown(code(SDLK_RETURN));
    auto* box = dynamic_cast<ConfirmationBox*>(fixture->ui().views.back().get());
    ASSERT_NE(box, nullptr);
    box->onKeyDown(key('y'));
    EXPECT_FALSE(member().inventory.backpack.front().hasStatus(kStatusBroken));
    EXPECT_EQ(getParty().money, 0);
    // The service stays: another item can be brought; a whole one is refused.
    EXPECT_EQ(screen->params.listKind, kListRepairService);
    selectRow(rows().front());
    screen->onKeyDown(code(SDLK_RETURN));
    EXPECT_EQ(topMessage(), text(invtext::kNotBroken));
}

// A script's shopIdentifyItems opens the identification service on the active
// member's backpack: the unknown helm is identified for its price, and play goes on.
TEST_F(InventoryTest, AScriptsIdentificationServiceIdentifiesForItsPrice) {
    lua::installPartyBindings();
    // The hook opens the screen from inside the script call and is cleared right after, so later
    // tests do not reach this fixture.
    conversationServices().openInventoryForService = [this](Character& m, std::int32_t kind) {
        InventoryViewParams p;
        p.character = &m;
        p.listKind = kind;
        open(p);
    };
    Item helm("Helm");
    helm.identified = false;
    member(2).inventory.addToBackpack(helm);
    getParty().members->activeMember = 2;
    getParty().money = 10;
    auto host = lua::newHost();
    // The active member is slot 2, so the service opens on its backpack, and identifying takes the
    // money from 10 down to 8.
    host->run("shopIdentifyItems(0)", "test");
    conversationServices().openInventoryForService = nullptr;
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->character, &member(2));
    EXPECT_EQ(screen->findComponentAs<UILabel>("BackpackLabel")->getText(), text(invtext::kIdentifyPrompt));
    selectRow(rows().front());
    screen->onKeyDown(code(SDLK_RETURN));
    auto* box = dynamic_cast<ConfirmationBox*>(fixture->ui().views.back().get());
    ASSERT_NE(box, nullptr);
    box->onKeyDown(key('y'));
    EXPECT_TRUE(member(2).inventory.backpack.front().identified);
    EXPECT_EQ(getParty().money, 8);
}

TEST_F(InventoryTest, UncurseLiftsACurseUnlessItIsForever) {
    Item ring("Gold ring");
    ring.descriptor.cursed = 1;
    Item forever = ring;
    forever.status[1] |= 1;
    member().inventory.addToBackpack(Item("Helm"));
    member().inventory.addToBackpack(ring);
    InventoryViewParams p;
    p.character = &member();
    p.listKind = kListUncurseSpell;
    open(p);
    // Uncurse on an item that is not cursed refuses with a message.
    selectRow("Helm");
    screen->onKeyDown(code(SDLK_RETURN));
    EXPECT_EQ(topMessage(), text(invtext::kNotCursed));
    selectRow("Gold ring");
    screen->onKeyDown(code(SDLK_RETURN));
    // The ring is at index 1. After it is uncursed the list kind drops back to normal.
    EXPECT_EQ(member().inventory.backpack[1].descriptor.cursed, 0);
    EXPECT_EQ(screen->params.listKind, kListNormal);
}

TEST_F(InventoryTest, AScriptsChoiceUsesTheItemUpOnlyWhenItSaysSoAndClosesTheScreen) {
    // The script callback's return decides whether the item is used up. Either way the screen
    // closes once and the Helm is not worn.
    for (const bool usedUp : {false, true}) {
        SCOPED_TRACE(usedUp);
        member().inventory = Inventory();
        member().inventory.addToBackpack(Item("Helm"));
        fixture->ui().pendingPops = 0;
        InventoryViewParams p;
        p.character = &member();
        p.listKind = kListScripted;
        p.promptTextId = invtext::kRepairPrompt;
        std::string seen;
        p.callback = [&](const lua::LuaItemWrapper&) {
            seen = "asked";
            return usedUp;
        };
        open(p);
        EXPECT_EQ(screen->findComponentAs<UILabel>("BackpackLabel")->getText(), text(invtext::kRepairPrompt));
        selectRow("Helm");
        screen->onKeyDown(code(SDLK_RETURN));
        EXPECT_EQ(seen, "asked");
        EXPECT_EQ(pops(), 1);
        EXPECT_EQ(member().inventory.backpack.front().empty(), usedUp);
        EXPECT_TRUE(member().inventory.equipment[kSlotHead].empty());
    }
}

TEST(InventoryItemSpells, ItemSpellsChooseTheirKindOfItem) {
    // Only item spells map to their own list kinds; any other spell gives the normal list.
    EXPECT_EQ(listKindForItemSpell(crc32("Identify")), kListIdentifySpell);
    EXPECT_EQ(listKindForItemSpell(crc32("Shock Weapon")), kListShockWeaponSpell);
    EXPECT_EQ(listKindForItemSpell(crc32("Fireball")), kListNormal);
}

// --- the party widgets --------------------------------------------------------------------------

TEST_F(InventoryTest, TransferTargetsLightOnlyWhileADragFromTheListHoversAndMarkTheDead) {
    member(3).deadOrAbsent = 1;
    member().inventory.addToBackpack(Item("Helm"));
    openFor();
    auto* targets = screen->findComponentAs<UIContainer>("TransferToTargets");
    // Nine children: one image per member, then the selection panel. The dead member 3's image is
    // drawn at alpha 150.
    ASSERT_EQ(targets->getChildren().size(), 9u);  // eight members and the selection panel
    auto* image = dynamic_cast<UICharacterEntityImage*>(targets->getChildren()[3].get());
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->getProperty("playerCharacterIndex"), "3");
    EXPECT_EQ(image->alpha, 150);
    // Hovering lights the image only during a drag that started in the item list, and the next
    // update clears the light.
    image->onDragOver({0, 0});
    EXPECT_FALSE(image->dropHover);
    selectRow("Helm");
    screen->onDragEvent({7, true, screen->itemList->selectedRow(), nullptr});
    EXPECT_TRUE(screen->menuHeader->dropTargetMode);
    image->onDragOver({0, 0});
    EXPECT_TRUE(image->dropHover);
    image->update(0.0f);
    EXPECT_FALSE(image->dropHover);
}

}  // namespace
}  // namespace drav
