// The conversation screen over small talk files: which lines and answers a node
// shows, what each kind of answer does, the script hooks, and that nothing a talk
// file or script gets wrong holds the party in the conversation.
#include <gtest/gtest.h>

#include <SDL.h>

#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "bindings/GameBindings.h"
#include "bindings/PartyBindings.h"
#include "core/MessageLog.h"
#include "rpg/Party.h"
#include "rpg/Item.h"
#include "rpg/ItemType.h"
#include "core/Crc32.h"
#include "core/Datapack.h"
#include "rpg/CreatureType.h"
#include "ui/UIEngine.h"
#include "views/ActiveQuestsView.h"
#include "views/ArtificerView.h"
#include "views/CharacterSkillsView.h"
#include "views/GameMainView.h"
#include "views/InventoryView.h"
#include "views/MessageBox.h"
#include "views/ViewIds.h"
#include "ui/UIList.h"
#include "ui/UIText.h"
#include "views/ConversationView.h"
#include "views/TravelView.h"
#include "views/ViewsTestSupport.h"
#include "views/widgets/UIMenuHeader.h"
#include "world/ConversationService.h"
#include "world/ShipTravel.h"
#include "world/Level.h"
#include "world/TalkFile.h"
#include "world/World.h"
#include "world/WorldEvent.h"

namespace drav {
namespace {

using test::keyOf;

constexpr std::int32_t kLevel = 901;
constexpr std::uint32_t kGroupId = 0x00010007u;  // 65543: 65543 % 3 = 2

const char* kSmith =
    "[Smith]\n"
    "Title=Orla the Smith\n"
    "Line1=Good_day, traveller.\n"
    "Line2=MENU_TITLE_CREDITS\n"
    "Line10=Tenth line.\n"
    "Line11=Not node one's.\n"
    "AChoice1=Wares\nBChoice2=Fight\nCChoice3=Finish\nDChoice4=Code\nEChoice5=Onward\nFChoice6=Leave\n"
    "Goto1=SHOP12\nGoto2=FIGHT\nGoto3=FINISH667\nGoto4=667\nGoto5=11\nGoto6=-2\n"
    "UseOtherConv11=31\n"
    "Line31=Borrowed line.\n"
    "AChoice11=Back\nGoto11=1\n"
    "IfHostile1=21\n"
    "Line21=Get out!\nAChoice21=Leave\nGoto21=FINISH0\n"
    "BChoice42=Only B\nGoto41=1\nGoto42=FINISH5\n"

    "AChoice50=Nowhere\nGoto50=70\n"
    "Random0Line1=Zero.\nRandom1Line1=One.\nRandom2Line1=Two.\nRandom2Line12=Two, last.\nRandomChoice=Bye\n"
    "[Circle]\n"
    "Line1=One.\nAChoice1=a\nGoto1=1\nIfHostile1=2\n"
    "Line2=Two.\nAChoice2=b\nGoto2=1\nIfHostile2=1\n";

const char* kScripted =
    "[Scripted]\n"
    "Script=Scripted.lua\n"
    "Line1=Start.\nAChoice1=Go\nGoto1=FINISH3\nBChoice2=Plain\nGoto2=668\nCChoice3=Switch\nGoto3=80\n"
    "Line9=Redirected.\nAChoice9=y\nGoto9=FINISH1\n"
    "AChoice80=z\nGoto80=FINISH0\n";
const char* kScriptedLua =
    "calls = {}\n"
    "function init(name, node, id) table.insert(calls, 'init ' .. name .. ' ' .. node .. ' ' .. id)\n"
    "  if quGetQuestData(9) == 1 then return -1 end\n"
    "  return node end\n"
    "function onConversation(n) if n == 7 then return 9 end\n"
    "  if n == 80 then loadConversationData('Other') end\n"
    "  return n end\n"
    "function getTextLine(k) if k == 6 then return 'From_script.' end return '' end\n"
    "function onFinish(c) if c == 1 then error('boom') end return c * 100 end\n";
// Each answer asks the script to open shop 4 with another option value.
const char* kShopper =
    "[Shopper]\nScript=Shopper.lua\n"
    "AChoice1=nil\nGoto1=FINISH0\nBChoice2=false\nGoto2=FINISH1\nCChoice3=zero\nGoto3=FINISH2\n"
    "DChoice4=true\nGoto4=FINISH3\nEChoice5=bad id\nGoto5=FINISH4\n";
const char* kShopperLua =
    "local options = {[0] = nil, [1] = false, [2] = 0, [3] = true}\n"
    "function onFinish(c) if c == 4 then convGotoShop(70000) else convGotoShop(4, options[c]) end return -1 end\n";
// Gifts in both directions: two torches and 150 gold at the greeting, a torch and a
// gold piece taken back at the second node.
const char* kGifts = "[Gifts]\nScript=Gifts.lua\nLine1=Take these.\nAChoice1=Thanks\nGoto1=11\n"
                     "Line11=Now pay.\nAChoice11=Bye\nGoto11=FINISH0\n";
const char* kGiftsLua =
    "function init(name, node, group) return node end\n"
    "function onConversation(node)\n"
    "  if node == 1 then\n"
    "    ptyAddToInventory('Torch', 'Torch', 0) ptyAddToInventory('Torch', 'Torch', 0)\n"
    "    ptySetMoney(ptyGetMoney() + 150)\n"
    "  elseif node == 11 then\n"
    "    ptyConsumeUniqueItem(CRC32('Torch')) ptySetMoney(ptyGetMoney() - 1)\n"
    "  end\n"
    "  return node\n"
    "end\n"
    "function onFinish(code) return code end\n";
const char* kOther = "[Other]\nLine80=Other file.\nAChoice80=done\nGoto80=FINISH4\n";

class ConversationTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The gifts' talk gives and takes items: the item tables must be there
        // whichever test ran before.
        test::loadSampleTables(true);
        setParty(std::make_unique<PartyData>());
        deleteWorld();
        MessageLog::instance().clear();
        WorldEventQueue::instance().clear();
        lua::installGameBindings();
        lua::setScriptParty(&lua::gameScriptParty());
        fixture = std::make_unique<test::ViewsFixture>(
            IntVector2{960, 600},
            std::map<std::string, std::string>{{"Configs/Talk/smith.tlk", kSmith},
                                               {"Configs/Talk/circle.tlk", kSmith},
                                               {"Configs/Talk/scripted.tlk", kScripted},
                                               {"Configs/Talk/Scripted.lua", kScriptedLua},
                                               {"Configs/Talk/other.tlk", kOther},
                                               {"Configs/Talk/gifts.tlk", kGifts},
                                               {"Configs/Talk/Gifts.lua", kGiftsLua},
                                               {"Configs/Talk/shopper.tlk", kShopper},
                                               {"Configs/Talk/Shopper.lua", kShopperLua},
                                               {"Configs/Talk/broken.tlk", "[Broken]\nGoto1=SHOPX\n"}});
        getWorld().level = std::make_unique<Level>(10, 8);
        currentLevelId = kLevel;
        CreatureGroup& g = group();
        g = CreatureGroup();
        g.id = kGroupId;
        g.representativeType = 549;  // a type without a record
        g.memberCount = 1;
        g.hostility = kGroupStanding;
        g.setName("the smith");
    }
    void TearDown() override {
        views.clear();
        fixture.reset();
        deleteWorld();
        currentLevelId = -1;
        WorldEventQueue::instance().clear();
        MessageLog::instance().clear();
        lua::setScriptParty(nullptr);
        lua::uninstallGameBindings();
    }
    static CreatureGroup& group() { return getWorld().level->data.groups[3]; }
    static CreatureGroupRef ref() { return CreatureGroupRef{kLevel, 3, std::int32_t(kGroupId)}; }

    ConversationView& open(const std::string& name, std::int32_t start = 1) {
        views.push_back(std::make_unique<ConversationView>(fixture->ui(), name, ref(), start,
                                                           [this](std::int32_t code) { results.push_back(code); }));
        return *views.back();
    }
    static std::vector<std::string> texts(const ConversationView& v) {
        std::vector<std::string> out;
        for (const auto& c : v.choices()) out.push_back(c.text);
        return out;
    }

    std::unique_ptr<test::ViewsFixture> fixture;
    std::vector<std::unique_ptr<ConversationView>> views;
    std::vector<std::int32_t> results;
};

TEST_F(ConversationTest, ANodeShowsItsTenLinesAndSixAnswers) {
    ConversationView& v = open("Smith");
    ASSERT_EQ(v.lines().size(), 14u);
    EXPECT_EQ(v.lines()[0], "Good day, traveller.");
    EXPECT_EQ(v.lines()[1], "Credits");  // a string-table key is replaced by its text
    EXPECT_EQ(v.lines()[9], "Tenth line.");
    EXPECT_EQ(v.lines()[10], "");  // Line11 belongs to the next node
    EXPECT_EQ(texts(v), (std::vector<std::string>{"Wares", "Fight", "Finish", "Code", "Onward", "Leave"}));
    EXPECT_EQ(v.findComponentAs<UIMenuHeader>("MenuHeader")->titleLabel->getText(), "Orla the Smith");
    auto* list = v.findComponentAs<UIList>("Selections");
    EXPECT_EQ(list->itemCount(), 6);
    EXPECT_EQ(list->selectedIndex, 0);
    EXPECT_NE(v.findComponentAs<UILabel>("TalkText")->getText().find("Tenth line.\n"), std::string::npos);
    EXPECT_EQ(v.conversationName(), "Smith");
}

TEST_F(ConversationTest, EachKindOfAnswer) {
    struct Case {
        std::int32_t answer;
        std::vector<std::int32_t> results;
        std::int32_t nodeAfter;  // when the talk goes on
    };
    const Case cases[] = {
        {0, {65548}, -1},  // SHOP12: the shop id with bit 16
        {1, {-2}, -1},     // FIGHT
        {2, {667}, -1},    // FINISH667 without a script
        {3, {667}, -1},    // a result code
        {4, {}, 11},       // the next node
        {5, {-2}, -1},
    };
    for (const Case& c : cases) {
        results.clear();
        WorldEventQueue::instance().clear();
        group().hostility = kGroupStanding;
        fixture->ui().pendingPops = 0;
        ConversationView& v = open("Smith");
        v.selectChoice(c.answer);
        EXPECT_EQ(results, c.results) << c.answer;
        EXPECT_EQ(fixture->ui().pendingPops, c.results.empty() ? 0 : 1) << c.answer;
        if (c.nodeAfter >= 0) {
            EXPECT_EQ(v.currentNode(), c.nodeAfter);
        }
        const bool fight = c.answer == 1;
        EXPECT_EQ(group().hostility, fight ? kGroupHunter : kGroupStanding) << c.answer;
        ASSERT_EQ(WorldEventQueue::instance().size(), fight ? 1u : 0u) << c.answer;
        if (fight) {
            EXPECT_EQ(WorldEventQueue::instance().begin()->battle.group.id, std::int32_t(kGroupId));
        }
    }
}

TEST_F(ConversationTest, OtherLinesAnswersByLetterAndHostility) {
    ConversationView& v = open("Smith", 11);
    EXPECT_EQ(v.lines()[0], "Borrowed line.");  // UseOtherConv11=31, answers stay node 11's
    EXPECT_EQ(texts(v), std::vector<std::string>{"Back"});
    v.selectChoice(0);
    EXPECT_EQ(v.currentNode(), 1);

    // BChoice42 alone: the one answer shown follows its own Goto42, not Goto41.
    ConversationView& lone = open("Smith", 41);
    EXPECT_EQ(texts(lone), std::vector<std::string>{"Only B"});
    lone.selectChoice(0);
    EXPECT_EQ(results, std::vector<std::int32_t>{5});

    group().hostility = kGroupHunter;
    ConversationView& hostile = open("Smith");
    EXPECT_EQ(hostile.currentNode(), 21);
    EXPECT_EQ(hostile.lines()[0], "Get out!");
    // Hostile redirections in a circle stop instead of recursing for ever.
    ConversationView& circle = open("Circle");
    EXPECT_FALSE(circle.choices().empty());
}

TEST_F(ConversationTest, RandomChatterPicksByGroupIdAndEndsWithZero) {
    ConversationView& v = open("Smith", 6000);
    EXPECT_EQ(v.lines()[0], "Two.");  // 65543 % 3 = 2
    EXPECT_EQ(v.lines()[11], "Two, last.");
    EXPECT_EQ(texts(v), std::vector<std::string>{"Bye"});
    v.selectChoice(0);
    EXPECT_EQ(results, std::vector<std::int32_t>{0});

    // Without any random lines there is still an answer, and no division by zero.
    ConversationView& empty = open("Scripted", 6000);
    EXPECT_EQ(texts(empty), std::vector<std::string>{ConversationView::kLeaveText});
}

TEST_F(ConversationTest, NothingHoldsThePartyInTheConversation) {
    // A node reached by a Goto that has no answers offers "(Leave)".
    ConversationView& v = open("Smith", 50);
    v.selectChoice(0);
    EXPECT_EQ(v.currentNode(), 70);
    EXPECT_EQ(texts(v), std::vector<std::string>{ConversationView::kLeaveText});
    v.selectChoice(0);
    EXPECT_EQ(results, std::vector<std::int32_t>{-1});

    // A missing talk file: the group's name, no lines, one way out.
    ConversationView& missing = open("Nobody");
    EXPECT_EQ(missing.findComponentAs<UIMenuHeader>("MenuHeader")->titleLabel->getText(), "the smith");
    EXPECT_EQ(texts(missing), std::vector<std::string>{ConversationView::kLeaveText});

    // Escape walks away; keys after the end deliver nothing more.
    results.clear();
    ConversationView& esc = open("Smith");
    esc.onKeyDown(keyOf(SDLK_ESCAPE));
    esc.onKeyDown(keyOf(SDLK_RETURN));
    esc.selectChoice(0);
    EXPECT_EQ(results, std::vector<std::int32_t>{-1});

    // A broken file is refused with its name and line.
    try {
        open("Broken");
        ADD_FAILURE();
    } catch (const TalkFileError& e) {
        EXPECT_NE(std::string(e.what()).find("Configs/Talk/broken.tlk:2"), std::string::npos) << e.what();
    }
}

TEST_F(ConversationTest, ABrokenTalkFileCostsTheConversationNotTheGame) {
    setMainUIEngine(&fixture->ui());
    installConversationScreenServices();
    bool ended = false;
    conversationServices().openConversationScreen("Broken", ref(), 1, [&ended](std::int32_t) { ended = true; });
    auto* box = dynamic_cast<MessageBox*>(fixture->ui().topView());
    conversationServices() = ConversationServices{};
    setMainUIEngine(nullptr);
    ASSERT_NE(box, nullptr);
    EXPECT_NE(box->findComponentAs<UILabel>("MessageText")->getText().find("Configs/Talk/broken.tlk:2"),
              std::string::npos);
    EXPECT_FALSE(ended);
}

TEST_F(ConversationTest, KeysChooseTheHighlightedAnswer) {
    ConversationView& v = open("Smith");
    v.onKeyDown(keyOf(SDLK_DOWN));
    v.onKeyDown(keyOf(SDLK_DOWN));
    v.onKeyDown(keyOf(SDLK_DOWN));
    v.onKeyDown(keyOf(SDLK_RETURN, '\r'));
    EXPECT_EQ(results, std::vector<std::int32_t>{667});
    ConversationView& w = open("Smith");
    w.onItemActivated({w.findComponent("Selections"), 4});
    EXPECT_EQ(w.currentNode(), 11);
    w.onKeyDown(keyOf(SDLK_KP_ENTER));
    EXPECT_EQ(w.currentNode(), 1);
}

TEST_F(ConversationTest, ScriptHooks) {
    ConversationView& v = open("Scripted", 1);
    // Node 1 asks getTextLine for each of its empty lines; the script answers line 6.
    EXPECT_EQ(v.lines()[0], "Start.");
    EXPECT_EQ(v.lines()[5], "From script.");
    v.selectChoice(0);  // FINISH3 through onFinish
    EXPECT_EQ(results, std::vector<std::int32_t>{300});

    results.clear();
    ConversationView& plain = open("Scripted", 1);
    plain.selectChoice(1);  // a bare code skips onFinish
    EXPECT_EQ(results, std::vector<std::int32_t>{668});

    // onConversation redirects 7 to 9: its lines, answers and Gotos show.
    results.clear();
    ConversationView& redirected = open("Scripted", 7);
    EXPECT_EQ(redirected.lines()[0], "Redirected.");
    EXPECT_EQ(redirected.currentNode(), 9);

    // loadConversationData switches to another talk file and its section.
    ConversationView& switched = open("Scripted", 1);
    switched.selectChoice(2);
    EXPECT_EQ(switched.conversationName(), "Other");
    EXPECT_EQ(switched.lines()[0], "Other file.");
    switched.selectChoice(0);
    EXPECT_EQ(results, std::vector<std::int32_t>{400});
}

TEST_F(ConversationTest, AFailingScriptEndsTheTalkAndIsReportedByName) {
    ConversationView& v = open("Scripted", 7);
    v.selectChoice(0);  // FINISH1: onFinish raises an error
    EXPECT_TRUE(results.empty());
    EXPECT_TRUE(v.closed());
    v.lateUpdate(0.0f);
    EXPECT_EQ(results, std::vector<std::int32_t>{-1});
    EXPECT_EQ(fixture->ui().pendingPops, 1);
    ASSERT_FALSE(MessageLog::instance().messages().empty());
    EXPECT_NE(MessageLog::instance().messages().back().text.find("Configs/Talk/Scripted.lua"), std::string::npos);
}

TEST_F(ConversationTest, ConvGotoShopOpensTheShopForThePartnerWithItsOption) {
    std::vector<std::tuple<std::uint32_t, std::uint32_t, std::int32_t>> opened;
    conversationServices().openShop = [&opened](CreatureGroup& keeper, std::uint32_t id, std::int32_t flag) {
        opened.emplace_back(keeper.id, id, flag);
    };
    for (std::int32_t answer = 0; answer < 5; ++answer) open("Shopper").selectChoice(answer);
    conversationServices() = ConversationServices{};
    using Opened = std::tuple<std::uint32_t, std::uint32_t, std::int32_t>;
    // nil and false pass the option off, 0 and true on; a shop id past 65535 is a script error.
    EXPECT_EQ(opened, (std::vector<Opened>{{kGroupId, 4u, 0}, {kGroupId, 4u, 0}, {kGroupId, 4u, 1}, {kGroupId, 4u, 1}}));
    EXPECT_EQ(results, (std::vector<std::int32_t>{-1, -1, -1, -1}));  // the failed one ends at the next frame
    EXPECT_TRUE(views.back()->closed());
    ASSERT_FALSE(MessageLog::instance().messages().empty());
    EXPECT_NE(MessageLog::instance().messages().back().text.find("no shop has the id 70000"), std::string::npos);
}

// What a talk's script gives, pays or takes shows on the message line as picking up
// does, once per change, and a node that changes nothing adds no line.
TEST_F(ConversationTest, GiftsAndPaymentsOfTheScriptReachTheMessageLine) {
    PartyData& party = getParty();
    party.members->activeMember = 0;
    party.member(0).name = "Vara";
    party.money = 10;
    flushMessageBuffer();
    ConversationView& v = open("Gifts", 1);
    EXPECT_EQ(party.money, 160);
    // Names keep the colour of their kind, as on picking up.
    const std::string torch = "<color=\"ffe2c081\">Torch</color>";
    EXPECT_EQ(flushMessageBuffer(), "Vara receives: " + torch + " (2). The party receives 150 gold pieces. ");
    v.selectChoice(0);
    EXPECT_EQ(v.currentNode(), 11);
    EXPECT_EQ(flushMessageBuffer(), "Vara hands over: " + torch + ". The party pays 1 gold piece. ");
    v.selectChoice(0);
    EXPECT_EQ(results, std::vector<std::int32_t>{0});
    EXPECT_EQ(flushMessageBuffer(), "");
}

TEST_F(ConversationTest, InitReturningMinusOneClosesOnTheFirstFrame) {
    getParty().questData[9] = 1;
    ConversationView& v = open("Scripted", 1);
    EXPECT_TRUE(results.empty());
    v.lateUpdate(0.0f);
    EXPECT_EQ(results, std::vector<std::int32_t>{-1});
    EXPECT_EQ(fixture->ui().pendingPops, 1);
    v.lateUpdate(0.0f);
    EXPECT_EQ(results.size(), 1u);
}

}  // namespace
}  // namespace drav

namespace drav {
namespace {

// The sample world's conversations over its built packs.
class SampleConversationTest : public ConversationTest {
protected:
    void SetUp() override {
        ConversationTest::SetUp();
        test::loadSampleTables(true);
        saved = gamePack();
        setGamePack(std::make_shared<Datapack>(standardPackPaths(std::string(DRAV_BINARY_DIR) + "/data/")));
        CreatureDatabase::instance();
    }
    void TearDown() override {
        setGamePack(saved);
        ConversationTest::TearDown();
    }
    // Puts a group of the creature type in slot 3 and talks to it from node 1.
    ConversationView& talkTo(std::int32_t type, const std::string& name) {
        CreatureGroup& g = group();
        g.representativeType = type;
        g.members[0] = type;
        return open(name, 1);
    }
    std::shared_ptr<Datapack> saved;
};

TEST_F(SampleConversationTest, EveryConversationOfTheVillageOpensWithAnswers) {
    struct Person {
        std::int32_t type;
        const char* conversation;
    };
    for (const Person p : {Person{124, "Reeve"}, Person{125, "Hermit"}, Person{126, "Widow"}, Person{110, "Blacksmith"},
                           Person{111, "GeneralStore"}, Person{112, "Alchemist"}, Person{113, "Inn"},
                           Person{114, "Temple"}, Person{116, "Trainer"}, Person{118, "MercenaryDealer"},
                           Person{119, "Harbour"}}) {
        ASSERT_EQ(creatureTypes[static_cast<std::size_t>(p.type)].conversation, p.conversation) << p.type;
        ConversationView& v = talkTo(p.type, p.conversation);
        EXPECT_FALSE(v.closed()) << p.conversation;
        ASSERT_FALSE(v.choices().empty()) << p.conversation;
        EXPECT_NE(v.choices().front().text, ConversationView::kLeaveText) << p.conversation;
        EXPECT_FALSE(v.lines().front().empty()) << p.conversation;
    }
    EXPECT_TRUE(MessageLog::instance().messages().empty());
}

TEST_F(SampleConversationTest, TheSmithsArtificerTakesTheConversationsPlace) {
    ConversationView& v = talkTo(110, "Blacksmith");
    v.selectChoice(2);  // "Can you make us something special?"
    EXPECT_NE(dynamic_cast<ArtificerView*>(fixture->ui().state->replacementView.get()), nullptr);
    EXPECT_TRUE(results.empty());  // the owner hears nothing
    EXPECT_TRUE(v.closed());
    EXPECT_EQ(fixture->ui().pendingPops, 0);
    fixture->ui().state->replacementView.reset();
}

TEST_F(SampleConversationTest, TheReevesErrandRunsThroughHermitAndWidow) {
    const std::string quest = "Scripts/Quests/ReevesErrand.lua";
    PartyData& party = getParty();
    // The reeve's scroll of Light for the dark cellars, wherever in the party it went.
    const auto lightScrolls = [&party] {
        int count = 0;
        for (int slot = 0; slot < party.membersEnd(); ++slot)
            for (const Item& item : party.member(slot).inventory.backpack)
                if (!item.empty() && item.type() == kItemTypeScroll && item.descriptor.content == crc32("Light"))
                    ++count;
        return count;
    };
    ASSERT_EQ(lightScrolls(), 0);
    // The widow does not trust strangers yet.
    ConversationView& widow = talkTo(126, "Widow");
    widow.selectChoice(0);
    EXPECT_EQ(widow.currentNode(), 11);

    ConversationView& reeve = talkTo(124, "Reeve");
    reeve.selectChoice(0);  // work?
    EXPECT_EQ(reeve.currentNode(), 11);
    flushMessageBuffer();
    reeve.selectChoice(0);  // we will go
    EXPECT_EQ(reeve.currentNode(), 21);
    const std::string given = flushMessageBuffer();
    EXPECT_NE(given.find(" receives: "), std::string::npos) << given;
    EXPECT_NE(given.find("Scroll of light"), std::string::npos) << given;
    EXPECT_EQ(party.questData[200], 1);
    EXPECT_EQ(party.members->questNames.count(quest), 1u);
    EXPECT_EQ(lightScrolls(), 1);
    const auto list = activeQuests(party, nullptr);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].title, "The reeve's errand");

    // Now the widow hands over the key, once.
    ConversationView& trusting = talkTo(126, "Widow");
    trusting.selectChoice(0);
    EXPECT_EQ(trusting.currentNode(), 21);
    EXPECT_EQ(party.questData[201], 1);
    EXPECT_EQ(talkTo(126, "Widow").currentNode(), 31);

    EXPECT_EQ(talkTo(124, "Reeve").currentNode(), 41);  // back before the cellars
    EXPECT_EQ(lightScrolls(), 1);                          // the scroll was given once
    // Back from the cellars with nothing, the party may ask what to look for: the
    // reeve sends it after the spilled grain.
    ConversationView& asking = talkTo(124, "Reeve");
    asking.selectChoice(3);  // "We have been down. What should we look for?"
    EXPECT_EQ(asking.currentNode(), 151);
    std::string lead;
    for (const auto& line : asking.lines()) lead += line + " ";
    EXPECT_NE(lead.find("spilled grain"), std::string::npos) << lead;
    EXPECT_EQ(party.questData[200], 1);
    // The level scripts move the errand on (the cellars' goblins, the tower's look-out,
    // the vale's bandits); the reeve and the hermit answer each step.
    party.questData[200] = 2;
    EXPECT_EQ(talkTo(124, "Reeve").currentNode(), 91);
    party.questData[200] = 3;
    EXPECT_EQ(talkTo(124, "Reeve").currentNode(), 121);
    EXPECT_EQ(talkTo(125, "Hermit").currentNode(), 21);
    EXPECT_EQ(party.questData[200], 3);
    party.questData[200] = 4;
    const std::int32_t money = party.money;
    flushMessageBuffer();
    EXPECT_EQ(talkTo(124, "Reeve").currentNode(), 61);
    EXPECT_EQ(party.money, money + 150);
    EXPECT_EQ(flushMessageBuffer(), "The party receives 150 gold pieces. ");
    EXPECT_EQ(party.questData[200], 5);
    // The errand goes on toward the harbour: it stays on the list, paid once.
    EXPECT_EQ(party.members->questNames.count(quest), 1u);
    EXPECT_EQ(talkTo(124, "Reeve").currentNode(), 71);
    EXPECT_EQ(party.money, money + 150);
    EXPECT_EQ(talkTo(125, "Hermit").currentNode(), 1);
    EXPECT_TRUE(MessageLog::instance().messages().empty());
}

// In Buglurji the errand goes on: the tally clerk names the buyer (step 5 -> 6), and a
// win in Hrodna's ring at that step pays the rest of the fare to Dukhada and food for
// the voyage (-> 7).
TEST_F(SampleConversationTest, TheClerkAndTheArenaSendTheErrandOverTheSea) {
    const std::string quest = "Scripts/Quests/ReevesErrand.lua";
    constexpr std::int32_t kFareAndFood = 900;
    PartyData& party = getParty();
    ASSERT_EQ(creatureTypes[127].conversation, "Clerk");
    const struct {
        const char* what;
        std::int32_t type;
        const char* conversation;
        std::int32_t start, stage, money;
        std::int32_t node, stageAfter, moneyAfter;
    } cases[] = {
        {"the clerk before the errand", 127, "Clerk", 1, 0, 100, 1, 0, 100},
        {"the clerk names the buyer", 127, "Clerk", 1, 5, 100, 11, 6, 100},
        {"the clerk reminds", 127, "Clerk", 1, 7, 100, 41, 7, 100},
        {"the clerk after the bell", 127, "Clerk", 1, 10, 100, 51, 10, 100},
        {"a win while looking for the fare", 120, "Arena", 31, 6, 300, 41, 7, kFareAndFood},
        {"a win with the fare in hand", 120, "Arena", 31, 6, 1000, 41, 7, 1000},
        {"a win before the clerk", 120, "Arena", 31, 5, 300, 31, 5, 300},
        {"a win after the fare", 120, "Arena", 31, 7, 300, 31, 7, 300},
        {"asking who fights on the errand", 120, "Arena", 1, 6, 300, 1, 6, 300},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        party.questData[200] = c.stage;
        party.money = c.money;
        party.members->questNames.clear();
        CreatureGroup& g = group();
        g.representativeType = c.type;
        g.members[0] = c.type;
        ConversationView& v = open(c.conversation, c.start);
        EXPECT_EQ(v.currentNode(), c.node);
        EXPECT_FALSE(v.lines().front().empty());
        EXPECT_FALSE(v.choices().empty());
        EXPECT_EQ(party.questData[200], c.stageAfter);
        EXPECT_EQ(party.money, c.moneyAfter);
        if (c.stage == 5 && c.stageAfter == 6) {
            EXPECT_EQ(party.members->questNames.count(quest), 1u);
        }
    }
    // The log tells nothing but the two wins on the errand's reward.
    const auto& said = MessageLog::instance().messages();
    ASSERT_EQ(said.size(), 2u);
    for (const auto& m : said) EXPECT_EQ(m.text, "Every member of the party gains 500 experience.");
}

}  // namespace
}  // namespace drav

namespace drav {
namespace {

// The end of a conversation reaches its screen or message through the services the
// screens install, and a conversation event of the exploration screen opens the talk.
class ConversationServiceTest : public SampleConversationTest {
protected:
    void SetUp() override {
        SampleConversationTest::SetUp();
        for (int i = 0; i < kPartySlotCount; ++i) getParty().member(i).name = "Member " + std::to_string(i + 1);
        getParty().members->activeMember = 0;
        fixture->platform().textures[crc32OfString(kMainLogoName)] = std::make_unique<Texture>(160, 20);
        setMainUIEngine(&fixture->ui());
        installConversationScreenServices();
        installShipTravelScreenServices();
        conversationServices().openShop = [this](CreatureGroup& keeper, std::uint32_t id, std::int32_t) {
            shops.push_back({keeper.id, id});
        };
        fixture->ui().pushView(std::make_unique<GameMainView>(fixture->ui()));
        main = dynamic_cast<GameMainView*>(fixture->ui().topView());
        main->modeState->mode = GameMainView::Mode::Normal;
    }
    void TearDown() override {
        conversationServices() = ConversationServices{};
        shipTravelServices() = ShipTravelServices{};
        setMainUIEngine(nullptr);
        SampleConversationTest::TearDown();
    }
    UIView* top() { return fixture->ui().topView(); }
    void closeTop() {
        if (top() != main) fixture->ui().views.pop_back();
    }
    GameMainView* main = nullptr;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> shops;  // keeper id, shop id
};

TEST_F(ConversationServiceTest, EveryCodeReachesItsScreen) {
    Character* speaker = &getParty().member(2);
    struct Service {
        std::int32_t code;
        std::int32_t listKind;
    };
    for (const Service s : {Service{667, kListRechargeService}, Service{668, kListRepairService},
                            Service{669, kListIdentifyService}, Service{670, kListEnchantService}}) {
        runConversationService(ref(), speaker, s.code);
        auto* inventory = dynamic_cast<InventoryView*>(top());
        ASSERT_NE(inventory, nullptr) << s.code;
        EXPECT_EQ(inventory->params.listKind, s.listKind) << s.code;
        EXPECT_EQ(inventory->params.character, speaker) << s.code;
        EXPECT_EQ(inventory->params.mode, 0) << s.code;
        closeTop();
    }

    runConversationService(ref(), speaker, kTalkShipTravel);
    auto* box = dynamic_cast<MessageBox*>(top());
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->findComponentAs<UILabel>("MessageText")->getText(), kNoShipHereText);
    closeTop();

    struct Training {
        std::int32_t code;
        std::int32_t kind;
    };
    for (const Training t : {Training{672, CharacterSkillsView::kTrainMagic}, Training{673, CharacterSkillsView::kTrainWeapons},
                             Training{674, CharacterSkillsView::kTrainToughness}}) {
        runConversationService(ref(), speaker, t.code);
        ASSERT_EQ(main->modeState->mode, GameMainView::Mode::ChooseMember) << t.code;
        EXPECT_NE(main->messageLabel->getText().find(kTrainWhomText), std::string::npos);
        main->onKeyDown(keyOf('2', '2'));
        main->onKeyDown(keyOf(SDLK_RETURN, '\r'));
        auto* skills = dynamic_cast<CharacterSkillsView*>(top());
        ASSERT_NE(skills, nullptr) << t.code;
        EXPECT_EQ(skills->kind, t.kind) << t.code;
        EXPECT_EQ(skills->character, &getParty().member(1)) << t.code;
        closeTop();
        main->modeState->mode = GameMainView::Mode::Normal;
    }

    // Shops: the keeper's own (its entity's "ShopId") and one by code.
    group().representativeType = 118;  // the mercenary broker, shop 5
    runConversationService(ref(), speaker, kTalkOwnShop);
    runConversationService(ref(), speaker, kTalkShopBit | 7);
    EXPECT_EQ(shops, (std::vector<std::pair<std::uint32_t, std::uint32_t>>{{kGroupId, 5u}, {kGroupId, 7u}}));

    // Anything else does nothing more.
    for (std::int32_t code : {-2, -1, 0, 665, 675, 12345}) runConversationService(ref(), speaker, code);
    EXPECT_EQ(top(), main);
    EXPECT_EQ(shops.size(), 2u);
    EXPECT_EQ(main->modeState->mode, GameMainView::Mode::Normal);
}

TEST_F(ConversationServiceTest, AConversationEventOpensTheTalkAndItsEndTheShop) {
    group().representativeType = 110;  // the smith
    postConversationEvent(3, std::int32_t(kGroupId), 1);
    main->modeState->mode = GameMainView::Mode::RunTurn;
    main->processTurn();
    auto* talk = dynamic_cast<ConversationView*>(top());
    ASSERT_NE(talk, nullptr);
    EXPECT_EQ(talk->conversationName(), "Blacksmith");
    EXPECT_EQ(talk->currentNode(), 1);
    talk->onKeyDown(keyOf(SDLK_RETURN, '\r'));  // "Show us what you have for sale." (666)
    EXPECT_EQ(shops, (std::vector<std::pair<std::uint32_t, std::uint32_t>>{{kGroupId, 1u}}));
    EXPECT_EQ(fixture->ui().pendingPops, 1);

    // A group that has gone since the event was posted opens nothing.
    closeTop();
    fixture->ui().pendingPops = 0;
    postConversationEvent(3, std::int32_t(kGroupId), 1);
    group().representativeType = 0;
    main->modeState->mode = GameMainView::Mode::RunTurn;
    main->processTurn();
    EXPECT_EQ(top(), main);
}

}  // namespace
}  // namespace drav
