// Passage by ship between the harbours, and the end of the game.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "LevelChangeTestSupport.h"
#include "core/Config.h"
#include "core/Paths.h"
#include "rpg/Character.h"
#include "world/ShipTravel.h"

namespace drav {
namespace {

// Fares are looked up per direction, so a pair can differ each way: 4 to 31 costs 1200 but 31 to 4
// costs 1300, and 30 to 34 costs 900 against 800 back. The same level, or any level off the
// harbour table (1, 0, 107, -1), gives a fare of 0.
TEST(TravelPrice, FaresFollowTheTableAndAreNotSymmetric) {
    const struct {
        std::int32_t from, to, fare;
    } cases[] = {
        {4, 34, 200},   {34, 4, 200},   {4, 30, 800},   {30, 4, 800},   {4, 31, 1200},
        {31, 4, 1300},  {30, 31, 2000}, {31, 30, 2000}, {30, 34, 900},  {34, 30, 800},
        {31, 34, 1200}, {34, 31, 1200}, {4, 4, 0},      {31, 31, 0},    {1, 4, 0},
        {4, 1, 0},      {0, 107, 0},    {-1, 30, 0},
    };
    // The streamed pair names the failing case, since one loop checks every row.
    for (const auto& c : cases) EXPECT_EQ(travelPrice(c.from, c.to), c.fare) << c.from << " -> " << c.to;
}

TEST(TravelPrice, EveryDestinationOfThePassageScreenIsAHarbour) {
    // Each destination offered on the passage screen must be a harbour, and its first corner must
    // lie strictly before its second on both axes.
    for (const TravelDestination& d : travelDestinations) {
        EXPECT_TRUE(isHarbourLevel(d.level)) << d.name;
        EXPECT_LT(d.firstCorner.x, d.secondCorner.x) << d.name;
        EXPECT_LT(d.firstCorner.y, d.secondCorner.y) << d.name;
    }
}

// Four harbours, a level that is none (7) and the end level, all open ground.
class ShipTravelTest : public levelchangetest::LevelWorld {
protected:
    // Builds six 50 by 50 open levels, installs them as one level table, loads a pack made of
    // test0.dat plus the standard packs, and leaves a party of exactly two named members.
    void SetUp() override {
        LevelWorld::SetUp();
        std::string table;
        for (const int id : {4, 30, 31, 34, 7, kGameClearLevel}) {
            const std::string file = "l" + std::to_string(id) + ".al3";
            addLevelFile(file, *makeLevel(50, 50));
            // A comma is put only between entries, so the first entry gets none and the table
            // stays valid.
            table += (table.empty() ? "" : ",") + levelEntry(id, file);
        }
        install(table);
        // The members' numbers come from the sample world's class and race tables.
        std::vector<std::string> paths{packs_.file("test0.dat")};
        for (const std::string& p : standardPackPaths(std::string(DRAV_BINARY_DIR) + "/data/")) paths.push_back(p);
        setGamePack(std::make_shared<Datapack>(paths));

        PartyData& party = getParty();
        // Every slot is emptied first so that only slots 0 and 1 take part in eating and healing.
        for (int slot = 0; slot < kPartySlotCount; ++slot) party.member(slot).name = kEmptySlotName;
        for (int slot : {0, 1}) {
            Character& c = party.member(slot);
            c.name = slot == 0 ? "Ada" : "Bren";
            c.attributes.fill(12);
            c.food = 5.0;
        }
        messageBuffer().clear();
    }

    // The second argument of changeLevel is true only once a level is already loaded. The party is
    // then put on the given cell, which defaults to (10, 10).
    void startOn(std::int32_t level, IntVector2 cell = {10, 10}) {
        changeLevel(level, getWorld().level != nullptr);
        getParty().setPartyPosition(cell);
    }
};

TEST_F(ShipTravelTest, AVoyagePaysLandsAndLetsTheHoursAtSeaPass) {
    const struct {
        std::int32_t from, to, gold;
        bool sails;
        IntVector2 cell;  // where the party stands afterwards
        std::int32_t climate;
        const char* message;
    } cases[] = {
        {4, 34, 200, true, {45, 15}, 0, ""},  // exactly the fare: nothing left
        {4, 34, 199, false, {10, 10}, 99, "You don't have enough money! "},
        {31, 4, 1300, true, {38, 21}, 0, ""},
        {31, 4, 1299, false, {10, 10}, 99, "You don't have enough money! "},
        {4, 31, 1200, true, {40, 25}, 32, "You can feel the everlasting heat of the tropics! "},
        {34, 30, 850, true, {21, 32}, 33, "Oh! It isn't too warm here! "},
        {7, kGameClearLevel, 0, true, {10, 10}, 99, ""},  // no fare, no voyage, still a level change
    };
    // Each case starts fresh: same start cell, its own gold, fed members and the climate flag set
    // to 99.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.from) + " -> " + std::to_string(c.to) + " with " + std::to_string(c.gold));
        startOn(c.from);
        PartyData& party = getParty();
        party.money = c.gold;
        // 99 marks the flag as untouched. Refused voyages and the 7 to end-level case expect it to
        // stay 99, while a landing writes the harbour's climate (0, 32 or 33).
        party.setFlag(kClimateFlag, 99);
        for (int slot : {0, 1}) party.member(slot).food = 5.0;
        const std::uint32_t before = party.time;
        messageBuffer().clear();

        travelByShip(c.to);

        const std::int32_t fare = travelPrice(c.from, c.to);
        // The sea time is derived from the fare: 1200 gold gives 1200 x 24 / 400 = 72 steps, 200
        // gives 12, and no fare gives 0.
        const std::uint32_t steps = std::uint32_t(fare * 24 / 400);
        EXPECT_EQ(messageBuffer(), c.message);
        EXPECT_EQ(party.flag(kClimateFlag), c.climate);
        EXPECT_EQ(partyCell, c.cell);
        // A refused voyage changes nothing: level, money, time and cell (checked above) stay as
        // they were.
        if (!c.sails) {
            EXPECT_EQ(currentLevelId, c.from);
            EXPECT_EQ(party.money, c.gold);
            EXPECT_EQ(party.time, before);
            continue;
        }
        EXPECT_EQ(currentLevelId, c.to);
        EXPECT_EQ(party.money, c.gold - fare);
        // Only a harbour destination is checked for a stored landing cell. The end level is
        // checked by the party's cell alone.
        if (isHarbourLevel(c.to)) { EXPECT_EQ(party.savedPosition(c.to), c.cell); }
        EXPECT_EQ(party.savedPosition(c.from), (IntVector2{10, 10}));  // the harbour left keeps its cell
        // Each step takes between 3000 and 4200 time units. For 72 steps that is 216000 to 302400.
        EXPECT_GE(party.time - before, steps * 3000);
        EXPECT_LE(party.time - before, steps * 4200);
        // Fed on board: the last step's hour of eating is all that is missing.
        if (steps > 0) {
            // Food is checked only when time at sea passed, because with no steps nothing was
            // eaten or refilled.
            for (int slot : {0, 1}) EXPECT_GT(party.member(slot).food, 0.9 * party.member(slot).maxFood) << slot;
        }
    }
}

// The level table is cut down to level 4 alone, so harbour 31 cannot be loaded. The voyage is then
// refused with a message, and money, cell and climate flag keep their values.
TEST_F(ShipTravelTest, AHarbourThatCannotBeLoadedCostsNothing) {
    startOn(4);
    getParty().money = 5000;
    getLevelInfos() = LevelInfos(R"({"BattleArenaNoiseData": {}, "Levels": [)" + levelEntry(4, "l4.al3") + "]}",
                                 "Levels.json");
    travelByShip(31);
    EXPECT_EQ(currentLevelId, 4);
    EXPECT_EQ(getParty().money, 5000);
    EXPECT_EQ(partyCell, (IntVector2{10, 10}));
    EXPECT_EQ(getParty().flag(kClimateFlag), 0);
    EXPECT_FALSE(messageBuffer().empty());
}

// The settings file of the test program's folder is put back as it was.
class GameClearTest : public ShipTravelTest {
protected:
    // Keeps a copy of the settings file, or the fact that there was none, and switches single
    // character mode off. That way the test can see it being turned on.
    void SetUp() override {
        ShipTravelTest::SetUp();
        settingsFile_ = Config::path();
        const std::filesystem::path folder = std::filesystem::path(settingsFile_).parent_path();
        // create_directories reports true only when it made a folder, and only then does TearDown
        // remove that folder.
        madeFolder_ = std::filesystem::create_directories(folder);
        std::ifstream in(settingsFile_, std::ios::binary);
        // An opened stream means a file existed. TearDown rewrites it in that case and deletes the
        // one the test wrote otherwise.
        hadSettings_ = static_cast<bool>(in);
        if (hadSettings_) {
            std::ostringstream text;
            text << in.rdbuf();
            oldSettings_ = text.str();
        }
        oldSingle_ = config().enableSingleCharacterMode;
        config().enableSingleCharacterMode = false;
    }
    void TearDown() override {
        config().enableSingleCharacterMode = oldSingle_;
        if (hadSettings_)
            std::ofstream(settingsFile_, std::ios::binary) << oldSettings_;
        else
            std::filesystem::remove(settingsFile_);
        if (madeFolder_) std::filesystem::remove(std::filesystem::path(settingsFile_).parent_path());
        // The services are reset so that the hook set by a test, which refers to that test's
        // locals, is gone before the next test.
        shipTravelServices() = ShipTravelServices{};
        ShipTravelTest::TearDown();
    }
    std::string settingsFile_, oldSettings_;
    bool hadSettings_ = false;
    bool madeFolder_ = false;
    bool oldSingle_ = false;
};

TEST_F(GameClearTest, TheScreenFirstThenADayOfRestThenTheFinalPlace) {
    startOn(7, {3, 4});
    PartyData& party = getParty();
    Character& dead = party.member(0);
    // Member 0 is dead with no hit points and member 1 is wounded. The rest must bring both back
    // alive, at full health and fed.
    dead.deadOrAbsent = 1;
    dead.hitPointFraction = 0;
    Character& wounded = party.member(1);
    wounded.hitPointFraction = 1000;
    const std::uint32_t start = party.time;

    struct Seen {
        std::uint32_t time;
        std::int32_t level;
        bool single;
    };
    std::vector<Seen> screens;
    // The hook records the moment the end screen opens. It must run exactly once, before any time
    // passes, still on level 7 and with single character mode still off.
    shipTravelServices().openGameClearView = [&] {
        screens.push_back({getParty().time, currentLevelId, config().enableSingleCharacterMode});
    };

    runGameClear();

    ASSERT_EQ(screens.size(), 1u);
    EXPECT_EQ(screens[0].time, start);
    EXPECT_EQ(screens[0].level, 7);
    EXPECT_FALSE(screens[0].single);

    // 86400 time units pass between the screen and the move, the day of rest named by the test.
    EXPECT_EQ(party.time - start, 86400u);
    for (Character* c : {&dead, &wounded}) {
        EXPECT_EQ(c->deadOrAbsent, 0) << c->name;
        EXPECT_EQ(c->hitPoints(), c->maxHitPoints()) << c->name;
        EXPECT_GT(c->food, 0.9 * c->maxFood) << c->name;
    }
    EXPECT_TRUE(config().enableSingleCharacterMode);
    std::ifstream saved(Config::path());
    std::ostringstream text;
    text << saved.rdbuf();
    // The mode must be switched on in memory and also written to the settings file under its JSON
    // key.
    EXPECT_NE(text.str().find("\"EnableSingleCharacterMode\": true"), std::string::npos) << text.str();

    EXPECT_EQ(currentLevelId, kGameClearLevel);
    EXPECT_EQ(partyCell, kGameClearCell);
    EXPECT_EQ(party.savedPosition(kGameClearLevel), kGameClearCell);
    // The level left keeps the cell the party stood on, and the end level stores its fixed arrival
    // cell.
    EXPECT_EQ(party.savedPosition(7), (IntVector2{3, 4}));
}

}  // namespace
}  // namespace drav
