#pragma once
// What the art generator produces, and the drawing modules that fill it.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "Image.h"
#include "Paint.h"
#include "Palette.h"
#include "Sheet.h"

namespace art {

// A texture written outside the sprite sheets (fixed textures named by id).
struct LooseTexture {
    std::string name;     // pack path, also its resource name
    Image img;
    bool numbered = true; // listed under "Sprites" so that the sprite index numbers it
};

struct Output {
    std::vector<std::unique_ptr<Sheet>> sheets;
    std::vector<LooseTexture> textures;
    std::vector<std::pair<std::string, int>> spriteIds;  // sprite name -> numeric sprite id
    nlohmann::json animations = nlohmann::json::array();

    Sheet& sheet(const std::string& name, int width = 512);
    Sheet* findSheet(const std::string& name);
    void animation(const std::string& id, const std::vector<std::string>& frames);
    // A copy of a frame drawn earlier, by its sprite name "Sheet/Frame"; throws when absent.
    Image frame(const std::string& spriteName);
};

// Drawing modules, in the order main runs them.
void drawTerrain(Output& out);
void drawStructures(Output& out);
void drawNature(Output& out);
void drawFurniture(Output& out);
void drawOverland(Output& out);     // overland marks, and fittings the furniture sheet lacks
void drawFigures(Output& out);      // people of every race, party and townsfolk
void drawCreatures(Output& out);    // animals and monsters
void drawPortraits(Output& out);
void drawItems(Output& out);
void drawSpellIcons(Output& out);   // also fills the legacy atlas's icon grid (see Atlas)
void drawInterface(Output& out);    // UI, Misc1, Battle1
void drawParticles(Output& out);    // Particles1, Fog
void drawFixedTextures(Output& out);

// ---- shared pieces --------------------------------------------------------------

// The 32 x 32 tombstone of a dead party member (a heap of stones for golems).
Image tombstoneIcon(bool golem);

// A 32 x 32 spell icon by spell name, and the plain one several spells share.
Image spellIcon(const std::string& spellName);
Image genericSpellIcon();

// Where each spell's icon sits on the legacy atlas (texture index 0) or on the
// second icon sheet.
struct SpellIconPlace {
    const char* spell;
    int x, y;
    bool secondSheet;
};
const std::vector<SpellIconPlace>& spellIconPlaces();

// Names of the fixed textures (forged so that their CRC-32 is the id the code uses).
inline constexpr const char* kLegacyAtlasName = "Textures/LegacyAtlas.B@LHF@MH.png";     // 0x2DE0DBD6
inline constexpr const char* kPlainWhiteName = "Textures/PlainWhite.@OJ@ACKH.png";       // 0xE7DE53A4
// The two glows of a landed spell's aura.
inline constexpr const char* kAuraGlowRareName = "Textures/AuraGlowRare.OlHjMhIN.png";  // 0x9C2E3C70
inline constexpr const char* kAuraGlowName = "Textures/AuraGlow.nOnjlhHG.png";          // 0xAA85618F
inline constexpr const char* kSpellIcons2Name = "Textures/SpellIcons2.BAHGKJGH.png";     // 0x209282B9
inline constexpr const char* kArenaFightersName = "Textures/ArenaFighters_HI@JKAB@.png"; // 0xE192D917
inline constexpr const char* kMainMenuName = "Textures/MainMenu_CDJ@GGN@.png";           // 0xA189BD0E
inline constexpr const char* kMainMenuLitName = "Textures/MainMenuLit_EJEKOMK@.png";     // 0xE629C7DE
inline constexpr const char* kAttributeIconsName = "Textures/AttributeIconsIIjJjhnO.png"; // 0x5F8D89D1
// The rock the Boulder spell hurls (and the chips it breaks into): its 7 x 7 corner.
inline constexpr const char* kBoulderName = "Textures/BoulderNhoKkolo.png";             // 0xBEA85122

// Finishes an object sprite: a dark outline around everything drawn in the box.
inline void finish(Image& img) { outline(img, 0, 0, img.w, img.h, pal::kInk); }

}  // namespace art
