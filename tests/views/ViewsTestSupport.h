#pragma once
// The game's own screens on the interface's fake platform: the real layouts and
// texts of content/, fake fonts, and stand-in textures for the pictures.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>

#include "core/Crc32.h"
#include "core/Datapack.h"
#include "rpg/CharacterClass.h"
#include "rpg/ItemDatabase.h"
#include "rpg/Party.h"
#include "rpg/Race.h"
#include "world/BlockDefinitions.h"
#include "world/LevelInfos.h"
#include "ui/UITestSupport.h"
#include "views/widgets/GameWidgets.h"

namespace drav::test {

inline std::string contentFile(const std::string& path) {
    std::ifstream in(std::string(DRAV_SOURCE_DIR) + "/content/" + path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Makes the engines made after it know the game's widgets, as start-up does.
struct GameWidgetTypes {
    GameWidgetTypes() { installGameWidgetTypes(); }
};

// An engine over the real layouts of the screens and the real string table.
struct ViewsFixture {
    static std::map<std::string, std::string> layouts() {
        std::map<std::string, std::string> files;
        for (const char* f : {"UI/Views/MainMenu.json", "UI/Views/MessageBox.json", "UI/Views/MessageBoxYesNo.json",
                              "UI/Views/MessageBoxChoice.json", "UI/Views/Credits.json", "UI/Views/GameClear.json",
                              "UI/Views/CharacterSkills.json", "UI/Views/ReadLetter.json",
                              "UI/Views/GameOptions.json", "UI/Views/Help.json",
                              "UI/Views/RandomAttribs.json", "UI/Views/ChooseCharacterName.json",
                              "UI/Views/ChoosePlayerCharacterImage.json",
                              "UI/Views/ChoosePartyName.json", "UI/Views/ShowStory.json",
                              "UI/Views/ChooseRace.json", "UI/Views/ChooseClass.json",
                              "UI/Views/ContinueGame.json", "UI/Views/GameOver.json", "UI/Views/SelectSpell.json",
                              "UI/Views/Automap.json", "UI/Views/ActiveQuests.json",
                              "UI/Views/ChooseCombatTactic.json", "UI/Scripts/Automap.lua",
                              "UI/Views/Conversation.json"})
            files[f] = contentFile(f);
        for (const char* f : {"UI/Scripts/Screens.lua", "UI/Scripts/CharacterSkills.lua"}) files[f] = contentFile(f);
        for (const char* f : {"UI/Views/CharacterStats.json", "UI/Scripts/CharacterStats.lua"}) files[f] = contentFile(f);
        for (const char* f : {"UI/Views/Inventory.json", "UI/Scripts/Inventory.lua"}) files[f] = contentFile(f);
        for (const char* f : {"UI/Views/HireMercenary.json", "UI/Views/Artificer.json"}) files[f] = contentFile(f);
        return files;
    }

    // extra: more pack files (they may replace a layout).
    explicit ViewsFixture(IntVector2 window = {960, 600}, const std::map<std::string, std::string>& extra = {})
        : engine(withExtra(layouts(), extra), window, contentFile("Configs/Strings.json")) {
        auto& p = *engine.platform;
        p.fonts["TitleFont"] = std::make_unique<FakeFont>(12, 20);
        p.fonts["TimesRoman"] = std::make_unique<FakeFont>(7, 12);
        p.textures[crc32OfString("Textures/MainMenuBackground.png")] = std::make_unique<Texture>(960, 600);
        p.textures[0xA189BD0Eu] = std::make_unique<Texture>(226, 276);
        p.textures[0xE629C7DEu] = std::make_unique<Texture>(226, 276);
        p.sprites["Particles1/WhiteLight3x3"] = SpriteDef{1, 4, 4, 3, 3};
        p.sprites["Misc1/White32x32"] = SpriteDef{1, 0, 0, 32, 32};
    }

    static std::map<std::string, std::string> withExtra(std::map<std::string, std::string> files,
                                                        const std::map<std::string, std::string>& extra) {
        for (const auto& [name, text] : extra) files[name] = text;
        return files;
    }

    UIEngine& ui() { return *engine.engine; }
    FakePlatform& platform() { return *engine.platform; }

    GameWidgetTypes widgetTypes;
    EngineFixture engine;
};

inline KeyboardResult keyOf(std::int32_t code, char character = 0, bool repeat = false) {
    KeyboardResult k;
    k.keyCode = code;
    k.character = character;
    k.repeat = repeat;
    return k;
}

// The race, class, block and level tables (and, when asked, the item tables) of the sample world's
// built packs. The first four are read once and then kept by the process; the item tables
// are read again whenever none are installed, as tests discard theirs when they end.
inline void loadSampleTables(bool withItems = false) {
    static const std::shared_ptr<Datapack> sample =
        std::make_shared<Datapack>(standardPackPaths(std::string(DRAV_BINARY_DIR) + "/data/"));
    static const bool loaded = [] {
        const auto previous = gamePack();
        setGamePack(sample);
        RaceDatabase::instance();
        CharacterClasses::instance();
        getLevelInfos();
        getBlockDefinitions();
        setGamePack(previous);
        return true;
    }();
    (void)loaded;
    if (withItems) {
        // Builds from the sample packs only when no database is installed.
        const auto previous = gamePack();
        setGamePack(sample);
        ItemDatabase::instance();
        setGamePack(previous);
    }
}

// A new party of eight members named "Member 1" to "Member 8", every attribute 12,
// the first one active.
inline PartyData& makeEqualParty() {
    setParty(std::make_unique<PartyData>());
    PartyData& party = getParty();
    for (int i = 0; i < kPartySlotCount; ++i) {
        Character& c = party.member(i);
        c.name = "Member " + std::to_string(i + 1);
        c.flags |= kCharacterIsPartyMember;
        c.attributes.fill(12);
    }
    party.members->activeMember = 0;
    return party;
}

}  // namespace drav::test
