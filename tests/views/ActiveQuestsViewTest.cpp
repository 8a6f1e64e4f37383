// The quest list: built from the party's quest data, its items and its quest scripts,
// in a fixed order, and laid out as title and text pairs.
#include <gtest/gtest.h>

#include <SDL.h>

#include <memory>

#include "bindings/GameBindings.h"
#include "bindings/PartyBindings.h"
#include "core/Crc32.h"
#include "core/MessageLog.h"
#include "core/StringTable.h"
#include "rpg/Item.h"
#include "rpg/ItemDatabase.h"
#include "rpg/Party.h"
#include "ui/UIContainer.h"
#include "ui/UIEngine.h"
#include "ui/UIText.h"
#include "views/ActiveQuestsView.h"
#include "views/ViewsTestSupport.h"
#include "views/widgets/UIMenuHeader.h"
#include "world/Level.h"
#include "world/World.h"

namespace drav {
namespace {

using test::keyOf;

class QuestsTest : public ::testing::Test {
protected:
    void SetUp() override {
        test::loadSampleTables();
        setParty(std::make_unique<PartyData>());
        deleteWorld();
        MessageLog::instance().clear();
        lua::installGameBindings();
        lua::setScriptParty(&lua::gameScriptParty());
        pack = std::make_unique<test::PackScope>(
            std::map<std::string, std::string>{
                {"Quests/Alpha.lua", "function getQuestTitle() return 'Alpha' end\n"
                                     "function getQuestStatus() return 'Alpha status' end\n"},
                {"Quests/Bad.lua", "function getQuestTitle() return 'Broken' end\n"},
                {"Quests/Beta.lua", "function getQuestTitle() return 'Beta' end\n"
                                    "function getQuestStatus() return 'key 7 is ' .. quGetQuestData(7) end\n"}},
            test::contentFile("Configs/Strings.json"));
    }
    void TearDown() override {
        pack.reset();
        lua::setScriptParty(nullptr);
        lua::uninstallGameBindings();
        MessageLog::instance().clear();
    }
    std::unique_ptr<test::PackScope> pack;
    static PartyData& party() { return getParty(); }
    static void set(std::int32_t key, std::int32_t value) { party().questData[key] = value; }
    static std::vector<std::string> titles(const std::vector<QuestEntry>& list) {
        std::vector<std::string> out;
        for (const auto& q : list) out.push_back(q.title);
        return out;
    }
};

// With no quest data the list is empty, and setting keys 5 and 99 to 1 still adds nothing, so a
// key shows an entry only at the values the list knows for it.
TEST_F(QuestsTest, NothingOpenGivesAnEmptyList) {
    EXPECT_TRUE(activeQuests(party(), nullptr).empty());
    set(5, 1);  // a value no entry names
    set(99, 1);
    EXPECT_TRUE(activeQuests(party(), nullptr).empty());
}

// Key 5 at value 3 and key 16 at value 2 give two entries in that order. The first entry's texts
// come from the string table by id, and the second entry's texts are fixed strings.
TEST_F(QuestsTest, KeyedQuestsByValue) {
    set(5, 3);
    set(16, 2);
    const auto list = activeQuests(party(), nullptr);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].title, getStringTable().get(0x863E8A89u));
    EXPECT_EQ(list[0].body, getStringTable().get(0xCB0A27EEu));
    EXPECT_EQ(list[1].title, "Kill the orcish chief");
    EXPECT_EQ(list[1].body, "Done! Return to Buglurji for reward.");
}

// Key 54 at 1 shows a quest whose body ends with the hours left, taken from key 55 in seconds and
// rounded to the nearest hour. For example, 5400 s is 1.5 h and gives 2, 5399 s gives 1, and 86400
// s gives 24. Key 54 at 2 switches the body to the completed text.
TEST_F(QuestsTest, PhantomHoursAreRounded) {
    struct Case {
        std::int32_t seconds;
        const char* ending;
    };
    for (const Case c : {Case{5400, "(Hours left: 2)"}, Case{5399, "(Hours left: 1)"}, Case{0, "(Hours left: 0)"},
                         Case{86400, "(Hours left: 24)"}}) {
        set(54, 1);
        set(55, c.seconds);
        const auto list = activeQuests(party(), nullptr);
        ASSERT_EQ(list.size(), 1u);
        const std::string& body = list[0].body;
        // Only the tail of the body, as long as the expected ending, is compared, so the start of
        // the text is free to change.
        EXPECT_EQ(body.substr(body.size() - std::string(c.ending).size()), c.ending) << c.seconds;
    }
    set(54, 2);
    EXPECT_EQ(activeQuests(party(), nullptr).at(0).body, "Done! Return to the royal counsellor for reward.");
}

// Key 18 at 1 asks for lotus flowers. Four stacks of ten (40 flowers) are not enough, and a fifth
// stack of a single flower completes it, so the count is of stacks.
TEST_F(QuestsTest, LotusFlowersCountStacksNotFlowers) {
    // The sample world's items, left installed as the other screens' tests expect them.
    static const Datapack sample(standardPackPaths(std::string(DRAV_BINARY_DIR) + "/data/"));
    // Builds the item database once per test run from the sample pack, so that makeItemByBase can
    // find the lotus flower by the CRC of its name.
    ItemDatabase::install(std::make_unique<ItemDatabase>(sample));
    set(18, 1);
    const std::uint32_t lotus = crc32("Lotus flower");
    for (int i = 0; i < 4; ++i) party().member(i).inventory.backpack.push_back(makeItemByBase(lotus, 10));
    EXPECT_NE(activeQuests(party(), nullptr).at(0).body, "You've got them! Go to Loran for reward.");
    // The fifth stack may be in any slot, active or not.
    party().member(7).inventory.backpack.push_back(makeItemByBase(lotus, 1));
    EXPECT_EQ(activeQuests(party(), nullptr).at(0).body, "You've got them! Go to Loran for reward.");
}

// Group 2 of type 194 following the party shows Charlene's quest. When group 5 of the same type is
// wandering, the list is empty, because the last group of that type is the one checked.
TEST_F(QuestsTest, CharleneShowsWhileTheLastGroupOfHerTypeFollows) {
    getWorld().level = std::make_unique<Level>(4, 4);
    auto& groups = getWorld().level->data.groups;
    groups[2].representativeType = 194;
    groups[2].hostility = kGroupFollower;
    EXPECT_EQ(titles(activeQuests(party(), getWorld().level.get())),
              std::vector<std::string>{"Take Charlene to her brother"});
    groups[5].representativeType = 194;
    groups[5].hostility = kGroupWandering;  // the last such group decides
    EXPECT_TRUE(activeQuests(party(), getWorld().level.get()).empty());
    // Drops the level built here so the next test starts without one.
    deleteWorld();
}

// Keys 46, 44, 61 and 7 are set, and four script names are inserted, Alpha twice. The expected
// order is built-in entries, then scripts in name order, then keyed entries, then the idol.
TEST_F(QuestsTest, BuiltInsThenScriptsThenKeyedThenTheIdol) {
    set(46, 1);
    set(44, 1);
    set(61, 7);
    set(7, 3);
    party().members->questNames.insert("Quests/Beta.lua");
    party().members->questNames.insert("Quests/Alpha.lua");
    party().members->questNames.insert("Quests/Alpha.lua");  // a set holds it once
    party().members->questNames.insert("Quests/Bad.lua");
    // Bad.lua defines no status function, so it gives no entry. Beta, which sorts after it, must
    // still appear.
    const auto list = activeQuests(party(), nullptr);
    EXPECT_EQ(titles(list), (std::vector<std::string>{"Slay Samebi", "Alpha", "Beta", "Destroy the icemen",
                                                      "Find The Idol of Ra"}));
    EXPECT_EQ(list[1].body, "Alpha status");
    EXPECT_EQ(list[2].body, "key 7 is 3");
    // The broken script is reported by name, and the rest of the list still shows,
    // the scripts after it (in name order) included.
    ASSERT_EQ(MessageLog::instance().messages().size(), 1u);
    EXPECT_NE(MessageLog::instance().messages().front().text.find("Quests/Bad.lua"), std::string::npos);
}

// Keys 16 at 1 and 44 at 2 give two quests, so the content area holds four labels, each title
// followed by its body.
TEST_F(QuestsTest, TheScreenListsTitleAndTextAndClosesOnAnyKey) {
    test::ViewsFixture f;
    set(16, 1);
    set(44, 2);
    ViewQuestsView view(f.ui(), party());
    EXPECT_EQ(view.findComponentAs<UIMenuHeader>("MenuHeader") != nullptr, true);
    auto* area = view.findComponentAs<UIContainer>("ContentArea");
    ASSERT_NE(area, nullptr);
    std::vector<std::string> texts;
    // Keeps only labels whose parent is the content area itself, taken in the view's component
    // order.
    for (UIComponent* c : view.getAllComponents())
        if (c->parent == area)
            if (auto* label = dynamic_cast<UILabel*>(c)) texts.push_back(label->getText());
    ASSERT_EQ(texts.size(), 4u);
    EXPECT_EQ(texts[0], "Kill the orcish chief");
    EXPECT_EQ(texts[2], "Destroy the icemen");
    EXPECT_EQ(texts[3], "Done! Return to Dukhada for reward.");
    // The third argument marks a key repeat, so the held key that opened the screen must not close
    // it. The next fresh key, space, pops the view once.
    view.onKeyDown(keyOf('q', 'q', true));  // the opening key repeating
    EXPECT_EQ(f.ui().pendingPops, 0);
    view.onKeyDown(keyOf(SDLK_SPACE, ' '));
    EXPECT_EQ(f.ui().pendingPops, 1);
    EXPECT_TRUE(getStringTable().has(kQuestsTitle));
}

}  // namespace
}  // namespace drav
