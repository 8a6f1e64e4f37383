// The game-over screen: the summary of a defeated party and its one key.
#include <gtest/gtest.h>

#include <SDL.h>

#include "core/Crc32.h"
#include "rpg/Character.h"
#include "rpg/Party.h"
#include "ui/UIText.h"
#include "views/GameOverView.h"
#include "views/ViewIds.h"
#include "views/ViewsTestSupport.h"

namespace drav {
namespace {

using test::keyOf;

// A party of eight called "Ravens" whose members are named A..H with the kills given.
std::unique_ptr<PartyData> partyWithKills(std::initializer_list<std::int32_t> kills) {
    auto party = std::make_unique<PartyData>();
    party->setPartyName("Ravens");
    int slot = 0;
    for (std::int32_t k : kills) {
        Character& c = party->member(slot);
        c.name = std::string(1, char('A' + slot));
        c.kills = k;
        c.deathCause = 1;
        ++slot;
    }
    return party;
}

TEST(GameOver, TheSummaryNamesTheDaysTheKillsAndTheBestFighter) {
    test::ViewsFixture f;
    auto party = partyWithKills({3, 9, 2, 9, 0, 1, 0, 4});
    party->time = 86400u * 3u + 86399u;
    const std::string text = gameOverText(*party);
    const std::string expected =
        "Your party, called Ravens, has been defeated. Your adventures lasted 3 days."
        "\n\nAltogether, your characters killed 28 enemies. The greediest slayer in your party was B. He killed 9 "
        "enemies.\n\n";
    EXPECT_EQ(text.substr(0, expected.size()), expected);
    // One line per member, in slot order.
    EXPECT_EQ(text.substr(expected.size()),
              "A walked into a trap.\nB walked into a trap.\nC walked into a trap.\nD walked into a trap.\n"
              "E walked into a trap.\nF walked into a trap.\nG walked into a trap.\nH walked into a trap.\n");
}

TEST(GameOver, DaysAndTheSlayerAtTheEdges) {
    test::ViewsFixture f;
    auto party = partyWithKills({0, 0, 0, 0, 0, 0, 0, 0});
    party->time = 86399u;
    std::string text = gameOverText(*party);
    EXPECT_NE(text.find("lasted 0 days."), std::string::npos);
    EXPECT_NE(text.find("killed 0 enemies. The greediest slayer in your party was A. He killed 0"), std::string::npos);
    party->time = 86400u;
    EXPECT_NE(gameOverText(*party).find("lasted 1 days."), std::string::npos);
    party->time = 0xFFFFFFFFu;
    EXPECT_NE(gameOverText(*party).find("lasted 49710 days."), std::string::npos);
    // Kills that would overflow a 32-bit sum are still added up right.
    auto many = partyWithKills({2147483647, 2147483647, 0, 0, 0, 0, 0, 0});
    EXPECT_NE(gameOverText(*many).find("killed 4294967294 enemies"), std::string::npos);
}

TEST(GameOver, APartyOfOneHasOneLine) {
    test::ViewsFixture f;
    PartyData party;
    party.setupNewParty(0, "Lone", true);
    party.member(0).name = "Ysolde";
    party.member(0).kills = 12;
    party.member(0).deathCause = 11;
    party.member(1).kills = 99;  // not a member of a party of one
    const std::string text = gameOverText(party);
    EXPECT_NE(text.find("killed 12 enemies. The greediest slayer in your party was Ysolde. He killed 12"),
              std::string::npos)
        << text;
    EXPECT_EQ(text.substr(text.size() - 27), "\n\nYsolde starved to death.\n");
}

TEST(GameOver, EveryCauseOfDeathHasItsLine) {
    test::ViewsFixture f;
    struct Case {
        std::int32_t cause;
        const char* line;
    };
    const Case cases[] = {
        {0, "Mira was killed by a cave troll."},
        {1, "Mira walked into a trap."},
        {2, "Mira burned to death."},
        {3, "Mira bled to death."},
        {4, "Mira poisoned to death."},
        {5, "Mira surrendered to enemy."},
        {6, "Mira drank a lethal drink."},
        {7, "Mira was betrayed by a friend."},
        {8, "Mira died due to an unfortunate accident."},
        {9, "Mira was dissolved by acid."},
        {10, "Mira was petrified."},
        {11, "Mira starved to death."},
        {13, "Mira died due to an unknown reason."},
        {-1, "Mira died due to an unknown reason."},
        {2147483647, "Mira died due to an unknown reason."},
    };
    for (const Case& c : cases) {
        Character mira;
        mira.name = "Mira";
        mira.killedBy = "a cave troll";
        mira.deathCause = c.cause;
        EXPECT_EQ(deathLine(mira), c.line) << c.cause;
    }
}

TEST(GameOver, ADeathTextFromTheDataIsFilledInSafely) {
    test::ViewsFixture f;
    Character mira;
    mira.name = "Mira";
    mira.deathCause = 12;
    // No text named: the string table's answer for a missing text.
    EXPECT_EQ(deathLine(mira), "ERR");
    // A text of the string table; its directives are filled in by our own formatter.
    mira.setVariableUInt(kDeathTextProperty, 0x55CE10A1u);
    EXPECT_EQ(deathLine(mira), "Mira chokes on the poison fumes and loses all moves!");
    // Ids that are no text, or no number at all, show the missing-text answer.
    for (const double bad : {-1.0, 1e300, std::nan("")}) {
        mira.properties[kDeathTextProperty] = bad;
        EXPECT_EQ(deathLine(mira), "ERR") << bad;
    }
}

TEST(GameOver, TheScreenShowsTheSummaryAndAnyKeyClosesItOnce) {
    test::ViewsFixture f;
    auto party = partyWithKills({1, 2, 3, 4, 5, 6, 7, 8});
    GameOverView view(f.ui(), *party);
    EXPECT_EQ(view.findComponentAs<UILabel>("MainText")->getText(), gameOverText(*party));
    // Keys and clicks in its first moments are the last turns' presses, not answers.
    view.onKeyDown(keyOf(' ', ' '));
    view.onMousePress(10, 10, 0);
    view.update(5.0f);  // one long first step is one frame, not five seconds
    view.onKeyDown(keyOf(' ', ' '));
    EXPECT_EQ(f.ui().pendingPops, 0);
    for (int frame = 0; frame < 7; ++frame) view.update(0.1f);
    view.onKeyDown(keyOf(SDLK_RETURN, 13, true));  // still repeating from the game
    view.onMousePress(10, 10, 2);                 // not a right click either
    EXPECT_EQ(f.ui().pendingPops, 0);
    view.onKeyDown(keyOf(SDLK_F5));
    view.onKeyDown(keyOf('q', 'q'));
    view.onMousePress(10, 10, 0);
    EXPECT_EQ(f.ui().pendingPops, 1);
}

TEST(GameOver, ALeftClickClosesItToo) {
    test::ViewsFixture f;
    auto party = partyWithKills({1, 0, 0, 0, 0, 0, 0, 0});
    GameOverView view(f.ui(), *party);
    for (int frame = 0; frame < 60; ++frame) view.update(1.0f / 60.0f);
    view.onMousePress(400, 300, 0);
    EXPECT_EQ(f.ui().pendingPops, 1);
}

}  // namespace
}  // namespace drav
