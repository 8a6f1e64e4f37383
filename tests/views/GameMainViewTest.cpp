// The exploration screen: its layout for a window, the party panels it shows, the
// statistics, status lines and clock it fills each frame, and how messages reach
// its message line.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <utility>

#include "core/Crc32.h"
#include "core/MessageLog.h"
#include "core/StringTable.h"
#include "core/TextUtil.h"
#include "rpg/Character.h"
#include "rpg/DerivedStats.h"
#include "rpg/Party.h"
#include "rpg/RpgIds.h"
#include "spells/SpellDatabase.h"
#include "ui/UIContainer.h"
#include "views/widgets/UIGameView.h"
#include "ui/UIImages.h"
#include "views/widgets/UIPartyWidgets.h"
#include "ui/UIText.h"
#include "views/GameMainView.h"
#include "views/ViewIds.h"
#include "views/ViewsTestSupport.h"
#include "world/World.h"

namespace drav {
namespace {

// The screen on the fake platform with the sample world's texts and tables.
struct MainScreen {
    // The logo texture has to be in the platform's texture map, keyed by the CRC-32 of its name,
    // before the view is built, or the constructor throws as AMissingLogoIsTheResourceError shows;
    // its 160 x 20 size is the one the layout tests expect the logo to take.
    explicit MainScreen(IntVector2 window = {960, 600}) : fixture(window) {
        fixture.platform().textures[crc32OfString(kMainLogoName)] = std::make_unique<Texture>(160, 20);
        screen = std::make_unique<GameMainView>(fixture.ui());
    }
    // Declared before screen so it is built first, since the constructor hands its ui() to the
    // view, and destroyed after that view.
    test::ViewsFixture fixture;
    std::unique_ptr<GameMainView> screen;
};

class MainScreenTest : public ::testing::Test {
protected:
    // The message log and buffer are process-wide, so both are emptied here and again in TearDown;
    // every slot gets a name so none counts as empty, and member 0 is the active one.
    void SetUp() override {
        test::loadSampleTables();
        setParty(std::make_unique<PartyData>());
        for (int i = 0; i < kPartySlotCount; ++i) getParty().member(i).name = "Member " + std::to_string(i + 1);
        getParty().members->activeMember = 0;
        MessageLog::instance().clear();
        messageBuffer().clear();
    }
    void TearDown() override {
        MessageLog::instance().clear();
        messageBuffer().clear();
    }
    // Slot 0, which SetUp made the active member.
    static Character& hero() { return getParty().member(0); }
};

// The colour-tagged line as the status text writes it.
std::string line(const std::string& text, Color32 c) {
    // For example line("Dead", 0xFF656565u) gives <color="ff656565">Dead</color> followed by a
    // newline, the format ColouredLineFormat pins down.
    std::string out;
    appendColoredLine(out, text, c);
    return out;
}

TEST(MainViewLayout, FollowsTheWindowSize) {
    struct Case {
        IntVector2 window;
        std::int32_t panelW, panelH, mapW, mapH, messageY;
    };
    // In all three cases the message line sits 15 pixels below the map's height (416 + 15 = 431,
    // 512 + 15 = 527), and the map widths are 17, 13 and 23 tiles of 32 pixels.
    for (const Case& c : {Case{{960, 600}, 96, 125, 544, 416, 431},
                          // 800 * 80 / 800 is 80: panels keep 92 pixels.
                          Case{{800, 600}, 92, 125, 416, 416, 431},
                          Case{{1280, 720}, 128, 150, 736, 512, 527}}) {
        const MainViewLayout l = computeMainViewLayout(c.window);
        SCOPED_TRACE(c.window.x);
        EXPECT_EQ(l.panelWidth, c.panelW);
        EXPECT_EQ(l.panelHeight, c.panelH);
        EXPECT_EQ(l.map.w, c.mapW);
        EXPECT_EQ(l.map.h, c.mapH);
        EXPECT_EQ(l.map.w % 32, 0);
        EXPECT_EQ(l.messageLabel.y, c.messageY);
        // The map sits in its one-pixel frame; the panels end 5 pixels from the right.
        EXPECT_EQ(l.mapFrame.x + 1, l.map.x);
        EXPECT_EQ(l.mapFrame.w, l.map.w + 2);
        EXPECT_EQ(l.partyPanels.x + l.partyPanels.w, c.window.x - 5);
    }
    const MainViewLayout l = computeMainViewLayout({960, 600});
    EXPECT_EQ(l.mapLeft, 13);  // (576 - 544 - 5) / 2
    // That is 290, the box top that the logo's centring and the hired panels' height are measured
    // against.
    EXPECT_EQ(l.leftBox.y, 416 - 133 + 7);
    EXPECT_EQ(l.rightBox.x, l.leftBox.x + 2 * 96);
    EXPECT_EQ(l.logo.x, 576);
    // (250 + 290 + 5) / 2 is 272 in integer division, and taking off half the logo's 20-pixel
    // height gives 262, so the logo is centred between the party rows and the boxes.
    EXPECT_EQ(l.logo.y, (250 + 290 + 5) / 2 - 10);
}

TEST_F(MainScreenTest, IsBuiltAndLaidOutForTheWindow) {
    MainScreen s;
    GameMainView& v = *s.screen;
    EXPECT_EQ(v.name, "MainView");
    EXPECT_EQ(v.findComponent("PC PANEL CONTAINER"), v.partyPanelContainer.get());
    for (int i = 0; i < GameMainView::kPartyPanelCount; ++i) {
        auto* panel = v.findComponentAs<UIPCPanel>("PCPANEL" + std::to_string(i));
        ASSERT_NE(panel, nullptr);
        EXPECT_EQ(panel->memberIndex, i);
        EXPECT_EQ(panel->size(), (IntVector2{96, 125}));
        // Panels fill rows of four: panel i sits at column i % 4 and row i / 4, so panel 5 is at
        // (96, 125) inside the container.
        EXPECT_EQ(panel->position(), (IntVector2{96 * (i % 4), 125 * (i / 4)}));
        EXPECT_TRUE(panel->visible);
    }
    EXPECT_EQ(v.mapView->size(), (IntVector2{544, 416}));
    // x is the layout's mapLeft of 13 plus the one-pixel frame.
    EXPECT_EQ(v.mapView->position(), (IntVector2{14, 6}));
    EXPECT_EQ(v.messageLabel->position(), (IntVector2{16, 431}));
    EXPECT_EQ(v.messageLabel->lineHeight(), 19);
    EXPECT_TRUE(v.messageLabel->wraps());
    EXPECT_EQ(v.messageLabel->verticalAlignment(), 0);
    // The logo shows its whole picture.
    EXPECT_EQ(v.logo->size(), (IntVector2{160, 20}));
    // Drawing order of the root.
    const auto& children = v.root->getChildren();
    // The root's children draw in order, so the map comes third and the logo, being last, is drawn
    // over everything before it.
    ASSERT_EQ(children.size(), 11u);
    EXPECT_EQ(children[2].get(), v.mapView.get());
    EXPECT_EQ(children[10].get(), v.logo.get());
    // The statistics rows, 19 pixels apart.
    EXPECT_EQ(v.manaLabel->position(), (IntVector2{0, 95}));
    // Gold is the third row down (3 x 19 = 57) and mana the fifth (5 x 19 = 95).
    EXPECT_EQ(v.goldLabel->position(), (IntVector2{0, 57}));
}

TEST_F(MainScreenTest, APartyOfOneShowsOnlyTheFirstPanel) {
    // Every slot but the first is named as empty, which is what hides a panel; at 640 pixels wide
    // the panels keep the same 92-pixel width as at 800.
    for (int i = 1; i < kPartySlotCount; ++i) getParty().member(i).name = kEmptySlotName;
    MainScreen s({640, 480});
    EXPECT_TRUE(s.screen->partyPanels[0]->visible);
    for (int i = 1; i < GameMainView::kPartyPanelCount; ++i) EXPECT_FALSE(s.screen->partyPanels[i]->visible) << i;
    EXPECT_EQ(s.screen->partyPanels[0]->width, 92);
}

TEST_F(MainScreenTest, AMissingLogoIsTheResourceError) {
    // Unlike MainScreen, this fixture registers no logo texture, so the constructor must throw
    // before any view exists.
    test::ViewsFixture fixture;
    try {
        GameMainView v(fixture.ui());
        FAIL() << "built without its logo";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "Requested resource type is wrong.");
    }
}

TEST_F(MainScreenTest, StatusOfTheDeadIsOnlyDead) {
    // Starvation, burden and an effect are all set to show that being dead replaces every other
    // line.
    hero().deadOrAbsent = 1;
    hero().food = 0.0;
    hero().flags |= kCharacterBurdened;
    hero().addEffect(kEnfeebledEffect, 3, 100);
    EXPECT_EQ(describeCharacterStatus(hero()), line("Dead", 0xFF656565u));
}

TEST_F(MainScreenTest, HungerLines) {
    struct Case {
        double food;
        std::int32_t race;
        std::string expected;
    };
    const std::string hungry = line("Hungry", 0xFFFF0000u);
    // Food is a fraction of a maxFood of 100: 0.449 is still Hungry while 0.45 gives no line, 0.89
    // none and 0.9 Satiated, and a golem shows nothing even near empty.
    for (const Case& c : {Case{0.05, 0, line("Starving", 0xFFFF0000u)}, Case{0.3, 0, hungry}, Case{0.449, 0, hungry},
                          Case{0.45, 0, ""}, Case{0.89, 0, ""}, Case{0.9, 0, line("Satiated", 0xFFCECECEu)},
                          Case{0.05, kRaceGolem, ""}}) {
        Character c0;
        c0.race = c.race;
        c0.maxFood = 100.0;
        c0.food = c.food * 100.0;
        EXPECT_EQ(describeCharacterStatus(c0), c.expected) << c.food << " race " << c.race;
    }
}

TEST_F(MainScreenTest, EffectsSharingLetterAndColourGiveOneLine) {
    test::ViewsFixture texts;  // the sample world's string table
    // Two spells of the table whose status letter and colour agree.
    const auto& records = SpellDatabase::instance().records();
    const Spell* first = nullptr;
    const Spell* second = nullptr;
    // The loops stop at the first matching pair, with record i before j in table order; differing
    // effect names make sure the two are separate effects.
    for (std::size_t i = 0; i < SpellDatabase::kSpellCount && !second; ++i)
        for (std::size_t j = i + 1; j < SpellDatabase::kSpellCount && !second; ++j)
            if (records[i].hasStatusLetter() && records[i].statusLetter == records[j].statusLetter &&
                records[i].statusColor == records[j].statusColor && records[i].effectName != records[j].effectName) {
                first = &records[i];
                second = &records[j];
            }
    ASSERT_NE(second, nullptr) << "the spell table has no two effects sharing a letter";
    Character c;
    // Half-fed, so no hunger line joins the status.
    c.food = c.maxFood * 0.5;
    c.addEffect(first->id, 1, 100);
    c.addEffect(second->id, 1, 100);
    const std::string status = describeCharacterStatus(c);
    // One line, for whichever of the two comes first in effect order.
    const Spell& shown = first->id < second->id ? *first : *second;
    EXPECT_EQ(status, line(getStringTable().translate(shown.effectName), shown.statusColor));
    // The panel's letters merge the pair too.
    EXPECT_EQ(panelStatusLetters(c).size(), 1u);
}

TEST_F(MainScreenTest, BurdenAndEnfeebledLines) {
    Character c;
    c.food = c.maxFood * 0.5;
    c.flags = kCharacterBurdened | kCharacterOverloaded;
    c.addEffect(kEnfeebledEffect, 2, 100);
    // The effect line comes first, then the two flags give two Burdened lines, the second marked
    // with an exclamation point.
    EXPECT_EQ(describeCharacterStatus(c), line("Enfeebled", 0xFF808080u) + line("Burdened", 0xFF717171u) +
                                              line("Burdened!", 0xFF717171u));
}

TEST(MainViewText, ColouredLineFormat) {
    std::string out = "x";
    appendColoredLine(out, "Poisoned", 0xFF00C00Au);
    // The colour is written as eight lowercase hex digits, alpha first, and the line is appended
    // after any text already there and closed by a newline.
    EXPECT_EQ(out, "x<color=\"ff00c00a\">Poisoned</color>\n");
}

TEST_F(MainScreenTest, ClockOfGameTimeZero) {
    test::ViewsFixture texts;  // the sample world's string table
    const ClockTexts t = clockTexts(0, 0);
    EXPECT_EQ(t.time, "00:00:00");
    // Day and year come from the string table's formats, so the expectations are built the same
    // way instead of spelling out the text.
    EXPECT_EQ(t.day, formatText(getStringTable().get(kMainDayText), {0}));
    EXPECT_EQ(t.year, formatText(getStringTable().get(kMainYearText), {0}));
    EXPECT_NE(t.day.find('0'), std::string::npos);
    EXPECT_NE(t.year.find('0'), std::string::npos);
    EXPECT_NE(t.day, "ERR");
    // A later time: 1 year, 5 days, 13:07:09.
    const std::uint32_t s = 31536000u + 5u * 86400u + 13u * 3600u + 7u * 60u + 9u;
    const ClockTexts later = clockTexts(s, 1234);
    EXPECT_EQ(later.time, "13:07:09");
    EXPECT_EQ(later.day, formatText(getStringTable().get(kMainDayText), {5}));
    EXPECT_EQ(later.year, formatText(getStringTable().get(kMainYearText), {1}));
    EXPECT_EQ(later.money, formatText(getStringTable().get(kMainMoneyText), {1234}));
}

TEST_F(MainScreenTest, ClockChangesOnlyWithTheGameSecond) {
    getParty().time = 0;
    MainScreen s;
    GameMainView& v = *s.screen;
    v.update(0.01f);
    EXPECT_EQ(v.timeLabel->getText(), "00:00:00");
    // Overwriting the label shows whether the next update rewrites it: at the same game second it
    // does not, and only the change of party time to 61 does.
    v.timeLabel->setText("kept");
    v.update(0.01f);
    EXPECT_EQ(v.timeLabel->getText(), "kept");
    getParty().time = 61;
    v.update(0.01f);
    EXPECT_EQ(v.timeLabel->getText(), "00:01:01");
}

TEST_F(MainScreenTest, StatisticsOrStatusOfTheSelectedMember) {
    // Member 1 is the selected one, at level 4 and zero hit points, so the labels must follow the
    // active member rather than slot 0.
    getParty().members->activeMember = 1;
    getParty().member(1).level = 4;
    getParty().member(1).hitPointFraction = 0;
    MainScreen s;
    GameMainView& v = *s.screen;
    v.update(0.01f);
    EXPECT_TRUE(v.statisticsContainer->visible);
    EXPECT_FALSE(v.statusContainer->visible);
    EXPECT_EQ(v.nameLabel->getText(), "Member 2");
    EXPECT_EQ(v.levelLabel->getText(), formatText(getStringTable().get(kMainLevelText), {4}));
    const std::int32_t maxHp = getParty().member(1).maxHitPoints();
    EXPECT_EQ(v.hitPointsLabel->getText(), formatText(getStringTable().get(kMainHitPointsText), {0, maxHp}));

    // Fed, and under no effect: the panel says so instead of staying blank.
    getParty().member(1).maxFood = 100.0;
    getParty().member(1).food = 60.0;
    v.statusToggle = 1;
    v.update(0.01f);
    EXPECT_NE(v.statusLabel->getText().find("No conditions"), std::string::npos) << v.statusLabel->getText();

    // Once the member is dead the statistics container is hidden and the status container shows
    // the Dead line alone.
    getParty().member(1).deadOrAbsent = 1;
    v.update(0.01f);
    EXPECT_FALSE(v.statisticsContainer->visible);
    EXPECT_TRUE(v.statusContainer->visible);
    EXPECT_EQ(v.statusLabel->getText(), line("Dead", 0xFF656565u));
}

TEST_F(MainScreenTest, FlushingTheMessageLog) {
    // The second argument leaves the text unchanged: each message is appended followed by one
    // space, and the flush empties the log.
    MessageLog::instance().add("You see a door.", false, false);
    MessageLog::instance().add("Important!", true, false);
    EXPECT_FALSE(flushMessageQueue());
    EXPECT_EQ(messageBuffer(), "You see a door. Important! ");
    EXPECT_TRUE(MessageLog::instance().empty());

    messageBuffer().clear();
    // A true third argument makes the flush return true and puts "(space) " after the whole batch,
    // not after the flagged message.
    MessageLog::instance().add("A trap!", false, true);
    MessageLog::instance().add("Ouch.", false, false);
    EXPECT_TRUE(flushMessageQueue());
    EXPECT_EQ(messageBuffer(), "A trap! Ouch. (space) ");

    // An empty log leaves the buffer as it is.
    EXPECT_FALSE(flushMessageQueue());
    EXPECT_EQ(messageBuffer(), "A trap! Ouch. (space) ");
}

TEST_F(MainScreenTest, TheMessageBufferNeverOutgrowsItsSize) {
    // 4090 characters plus "0123456789 " and the "(space) " marker would come to 4109; the buffer
    // stops at 4095.
    messageBuffer() = std::string(4090, 'a');
    MessageLog::instance().add("0123456789", false, true);
    EXPECT_TRUE(flushMessageQueue());
    EXPECT_EQ(messageBuffer().size(), 4095u);
}

TEST_F(MainScreenTest, TheTurnHandsMessagesToTheMessageLine) {
    MainScreen s;
    GameMainView& v = *s.screen;
    MessageLog::instance().add("Welcome to the moor.", false, false);
    // A new view starts in RunTurn, and one update both moves the log into the message line and
    // drops back to Normal, leaving the buffer empty.
    ASSERT_EQ(v.modeState->mode, GameMainView::Mode::RunTurn);
    v.update(0.01f);
    EXPECT_EQ(v.messageLabel->getText(), "Welcome to the moor. ");
    EXPECT_EQ(v.modeState->mode, GameMainView::Mode::Normal);
    EXPECT_TRUE(messageBuffer().empty());
    v.setMessageLine("");
    EXPECT_EQ(v.messageLabel->getText(), "");
}

TEST_F(MainScreenTest, FoundOnTheStackOrMadeAndPushedAtOnce) {
    test::ViewsFixture fixture;
    fixture.platform().textures[crc32OfString(kMainLogoName)] = std::make_unique<Texture>(160, 20);
    // With no main view on the stack the call makes one and pushes it at once; the second call
    // finds it and pushes nothing.
    GameMainView& made = getGameMainView(fixture.ui());
    ASSERT_EQ(fixture.ui().views.size(), 1u);
    EXPECT_EQ(fixture.ui().views[0].get(), &made);
    EXPECT_EQ(&getGameMainView(fixture.ui()), &made);
    EXPECT_EQ(fixture.ui().views.size(), 1u);
}

TEST_F(MainScreenTest, ActivatingPutsTheCursorOnTheParty) {
    MainScreen s;
    // partyCell is set after the view is built, so only activate() can have moved the cursor
    // there.
    partyCell = {36, 27};
    s.screen->activate();
    EXPECT_EQ(s.screen->mapView->state.cursorCell, (IntVector2{36, 27}));
}

}  // namespace
}  // namespace drav

namespace drav {
namespace {

TEST_F(MainScreenTest, HiredCharactersShowInPanelsUnderTheParty) {
    MainScreen s;
    GameMainView& v = *s.screen;
    // With nobody hired, every hired panel is hidden and the logo shows.
    v.update(0.01f);
    for (const auto& panel : v.hiredPanels) EXPECT_FALSE(panel->visible);
    EXPECT_TRUE(v.logo->visible);

    auto mercenary = std::make_unique<Character>();
    mercenary->name = "Sellsword";
    mercenary->hitPointFraction = 65535;
    getParty().members->hired.push_back(std::move(mercenary));
    v.update(0.01f);
    EXPECT_TRUE(v.hiredPanels[0]->visible);
    for (int i = 1; i < GameMainView::kHiredPanelCount; ++i) EXPECT_FALSE(v.hiredPanels[i]->visible) << i;
    EXPECT_FALSE(v.logo->visible);  // the panels take its place

    // In the row under the party's panels, no lower than the boxes.
    const MainViewLayout l = computeMainViewLayout({960, 600});
    EXPECT_EQ(v.hiredPanels[0]->position(), (IntVector2{0, 2 * 125}));
    // The panel runs from y 250 down to 2 pixels above the left box: at 960 x 600 that is 290 - (5
    // + 250) - 2 = 33 pixels tall.
    EXPECT_EQ(v.hiredPanels[0]->size(), (IntVector2{96, l.leftBox.y - (5 + 2 * 125) - 2}));
    EXPECT_EQ(v.findComponent("HIREDPANEL0"), v.hiredPanels[0].get());

    // Records a fresh draw of one panel on the fixture's recording canvas and keeps only the text
    // operations, in drawing order.
    auto drawnTexts = [&](UIPCPanel& panel) {
        test::RecordingCanvas& canvas = s.fixture.platform().recording;
        canvas.ops.clear();
        panel.draw(canvas, {0, 0});
        std::vector<std::string> texts;
        for (const auto& op : canvas.ops)
            if (op.kind == test::DrawOp::Text) texts.push_back(op.text);
        return texts;
    };
    const std::vector<std::string> texts = drawnTexts(*v.hiredPanels[0]);
    ASSERT_FALSE(texts.empty());
    EXPECT_EQ(texts.front(), "Sellsword");
    // A panel past the end of the list draws nothing even when shown.
    v.hiredPanels[1]->visible = true;
    EXPECT_TRUE(drawnTexts(*v.hiredPanels[1]).empty());
    EXPECT_EQ(v.hiredPanels[1]->shownCharacter(), nullptr);

    // A dismissed mercenary takes its panel along.
    getParty().members->hired.front().reset();
    v.update(0.01f);
    EXPECT_FALSE(v.hiredPanels[0]->visible);
    EXPECT_TRUE(v.logo->visible);
}

}  // namespace
}  // namespace drav
