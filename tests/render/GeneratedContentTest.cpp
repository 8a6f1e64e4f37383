// The sample world's generated pictures and fonts, read from the packs the build
// wrote, as the game reads them.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <random>
#include <thread>

#include <nlohmann/json.hpp>

#include "core/Crc32.h"
#include "core/Datapack.h"
#include "core/JsonRead.h"
#include "core/ResourceManager.h"
#include "render/Font.h"
#include "render/RenderIds.h"
#include "render/SpriteIndex.h"
#include "spells/SpellDatabase.h"

namespace drav {
namespace {

using nlohmann::json;

// The suite shares one pack, resource manager, resource table and sprite index, all static, so the
// generated packs are opened once for every test below.
class GeneratedContent : public ::testing::Test {
protected:
    // The order matters: the resource manager reads from the pack, and the table must be loaded
    // before the sprite index numbers its entries.
    static void SetUpTestSuite() {
        pack = std::make_shared<Datapack>(standardPackPaths(std::string(DRAV_BINARY_DIR) + "/data/"));
        resources = std::make_unique<ResourceManager>(pack);
        table = resources->loadResourcesConfig();
        index = std::make_unique<SpriteIndex>(resources.get());
        index->loadResourceTable(table);
    }
    // Torn down in reverse: the index holds the resource manager's raw pointer and the manager
    // holds the pack, so each goes before what it uses.
    static void TearDownTestSuite() {
        index.reset();
        resources.reset();
        pack.reset();
    }

    // Every sprite name of every generated sheet the resource table numbers.
    static std::vector<std::string> allSpriteNames() {
        std::vector<std::string> names;
        // Each entry of the table's "Sprites" list is a picture path, and only those under the
        // generated-sheets folder are kept.
        for (const json& s : table["Sprites"]) {
            const std::string png = s.get<std::string>();
            const std::string prefix = "GeneratedSpriteSheets/";
            // rfind with start position 0 only matches at the front, so this is a starts-with
            // test.
            if (png.rfind(prefix, 0) != 0) continue;
            // Drops the prefix and the last four characters. For example,
            // "GeneratedSpriteSheets/Misc1.png" gives "Misc1", whose frames are then read from
            // "GeneratedSpriteSheets/Misc1.json".
            const std::string sheet = png.substr(prefix.size(), png.size() - prefix.size() - 4);
            const json frames = drav::parseJson(pack->readText(prefix + sheet + ".json"));
            // Each top-level key of the sheet's JSON is one frame, named as sheet/frame, such as
            // "Misc1/Skull".
            for (const auto& [frame, value] : frames.items()) names.push_back(sheet + "/" + frame);
        }
        return names;
    }

    static std::shared_ptr<Datapack> pack;
    static std::unique_ptr<ResourceManager> resources;
    static json table;
    static std::unique_ptr<SpriteIndex> index;
};

std::shared_ptr<Datapack> GeneratedContent::pack;
std::unique_ptr<ResourceManager> GeneratedContent::resources;
json GeneratedContent::table;
std::unique_ptr<SpriteIndex> GeneratedContent::index;

TEST_F(GeneratedContent, TheFixedTexturesAreThere) {
    struct Fixed {
        std::uint32_t id;
        int minW, minH;
        bool numbered;
    } fixed[] = {
        {kLegacyAtlasTexture, 2368, 1248, true},  // spell icons reach x 2367, old figures y 1247
        {kPlainWhiteTexture, 8, 8, true},
        {0x209282B9u, 128, 32, true},    // the second spell icon sheet
        {0xE192D917u, 160, 128, false},  // the arena's fighters
        {0xA189BD0Eu, 226, 276, false},  // the main menu's entries
        {0xE629C7DEu, 226, 276, false},  // the same, highlighted
        {0xBEA85122u, 7, 7, true},       // the Boulder spell's rock
    };
    // Every fixed texture must exist and be at least its minimum size. Only the numbered ones must
    // also have a slot in the sprite index.
    for (const Fixed& f : fixed) {
        ASSERT_TRUE(resources->contains(f.id)) << std::hex << f.id;
        Texture* t = resources->getTexture(f.id);
        ASSERT_NE(t, nullptr);
        EXPECT_GE(t->width(), f.minW) << std::hex << f.id;
        EXPECT_GE(t->height(), f.minH) << std::hex << f.id;
        if (f.numbered) {
            EXPECT_TRUE(index->findTextureId(f.id).has_value()) << std::hex << f.id;
        }
    }
    // The legacy atlas must take slot 0, because the spot checks below fetch it as texture(0).
    EXPECT_EQ(index->textureId(kLegacyAtlasTexture), 0u);
    Texture& white = index->texture(index->textureId(kPlainWhiteTexture));
    for (int y = 0; y < white.height(); ++y)
        for (int x = 0; x < white.width(); ++x) ASSERT_EQ(white.pixel(x, y), 0xFFFFFFFFu);
    // The Boulder flies and breaks as the 7 x 7 corner of its texture: a rock, not a hole.
    Texture& rock = index->texture(index->textureId(0xBEA85122u));
    // Counts fully opaque pixels of the 7 x 7 corner, with the alpha in the top byte. More than 30
    // of the 49 must be solid.
    int rockInk = 0;
    for (int y = 0; y < 7; ++y)
        for (int x = 0; x < 7; ++x) rockInk += (rock.pixel(x, y) >> 24) == 0xFF;
    EXPECT_GT(rockInk, 30);
    // Pictures the code takes from fixed spots of the atlas are not empty.
    Texture& atlas = index->texture(0);
    struct Spot {
        int x, y, w, h;
    } spots[] = {{256, 160, 32, 32}, {288, 160, 32, 32}, {1934, 366, 36, 36}, {192, 192, 16, 16},
                 {512, 1120, 32, 32}, {832, 192, 32, 32}, {2016, 512, 32, 32}, {1844, 212, 10, 8}, {0, 0, 32, 32}};
    for (const Spot& s : spots) {
        // Here any non-zero alpha counts. A spot passes with over a tenth of its area inked; a 32
        // x 32 spot needs more than 102 pixels.
        int ink = 0;
        for (int y = s.y; y < s.y + s.h; ++y)
            for (int x = s.x; x < s.x + s.w; ++x) ink += (atlas.pixel(x, y) >> 24) != 0;
        EXPECT_GT(ink, s.w * s.h / 10) << "atlas picture at " << s.x << ", " << s.y;
    }
}

TEST_F(GeneratedContent, EveryFrameLiesInsideItsSheet) {
    const std::vector<std::string> names = allSpriteNames();
    // Guards against an empty or short name list, which would let the bounds loop pass with
    // nothing checked.
    ASSERT_GT(names.size(), 500u);
    for (const std::string& name : names) {
        const SpriteDef& s = index->sprite(name);
        Texture& sheet = index->texture(s.textureIndex);
        // A frame must have positive size and lie wholly within its sheet's width and height.
        EXPECT_TRUE(s.w > 0 && s.h > 0 && s.x >= 0 && s.y >= 0 && s.x + s.w <= sheet.width() && s.y + s.h <= sheet.height())
            << name;
    }
}

TEST_F(GeneratedContent, TheSpritesTheCodeNamesExist) {
    std::vector<std::string> names = {"Misc1/White32x32", "Misc1/Skull", "Particles1/WhiteLight3x3", "Particles1/WhiteLight4x4",
                                      "Particles1/WhiteLight8x8", "Particles1/Sparkle5x5", "Battle1/Cursor_1x1",
                                      "Battle1/Cursor_3x3", "Battle1/Cursor_6x6"};
    for (int k = 1; k <= 4; ++k) names.push_back("Fog/Fog" + std::to_string(k));
    // Skipping 5 leaves eight values of d, each giving a plain and an active fighter name.
    for (int d = 1; d <= 9; ++d)
        if (d != 5) {
            names.push_back("Battle1/FighterAngle" + std::to_string(d));
            names.push_back("Battle1/ActiveFighterAngle" + std::to_string(d));
        }
    for (const char* n : {"Orcs/Orc1", "Orcs/Orc2", "Orcs/Orc3", "Fairies/Fairy1", "Fairies/Fairy2", "Golems/Golem1", "Golems/Golem2",
                          "Trolls/Troll1"}) {
        names.push_back(std::string(n) + "_Default");
        names.push_back(std::string(n) + "_Active");
    }
    for (const char* n : {"Elves/Elf1", "Elves/Elf2", "Elves/Elf3", "Elves/Elf4"}) names.push_back(std::string(n) + "_Default");
    // A throw from sprite() is taken as the sprite being missing.
    for (const std::string& n : names) EXPECT_NO_THROW(index->sprite(n)) << n;
    EXPECT_EQ(index->sprite("Misc1/White32x32").w, 32);
    EXPECT_EQ(index->sprite("Battle1/Cursor_3x3").w, 96);
    for (std::uint32_t id : {1001u, 1002u, 1003u}) EXPECT_NO_THROW(index->spriteById(id)) << id;

    // Every spell's icon, by the name the spell table gives it.
    const SpellDatabase spells;
    int icons = 0;
    // Spells without an icon name are skipped. Exactly 139 must have one, each 32 pixels wide.
    for (const Spell& s : spells.records()) {
        if (s.iconName.empty()) continue;
        EXPECT_EQ(index->sprite(s.iconName).w, 32) << s.iconName;
        ++icons;
    }
    EXPECT_EQ(icons, 139);

    // Animations are keyed by the CRC-32 of their name, and null means none. It is checked before
    // size() is read.
    const std::vector<SpriteDef>* water = index->animation(crc32("Water"));
    ASSERT_NE(water, nullptr);
    EXPECT_EQ(water->size(), 4u);
}

TEST_F(GeneratedContent, SheetsLoadFromSeveralThreadsAtOnce) {
    const std::vector<std::string> names = allSpriteNames();
    // A second index over the same resources and table, so its sheets are loaded while the threads
    // run rather than coming from the shared index.
    SpriteIndex fresh(resources.get());
    fresh.loadResourceTable(table);
    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 6; ++t)
        threads.emplace_back([&, t] {
            std::vector<std::string> mine = names;
            // Seeding with the thread number gives each thread a different order that repeats from
            // run to run.
            std::shuffle(mine.begin(), mine.end(), std::mt19937(unsigned(t)));
            for (const std::string& n : mine)
                if (fresh.sprite(n) != index->sprite(n)) ++wrong;
        });
    for (auto& th : threads) th.join();
    EXPECT_EQ(wrong.load(), 0);
    // Both indexes must have read the same number of sheets, so concurrent requests for one sheet
    // do not read it twice.
    EXPECT_EQ(fresh.sheetReads(), index->sheetReads()) << "each sheet read once, however many threads ask";
}

TEST_F(GeneratedContent, TheFourFontsLoadFromThePacks) {
    // Fonts come straight from the pack, not through the resource manager.
    FontManager fonts(pack);
    fonts.loadGameFonts();
    for (const char* name : {"MainFont", "TitleFont", "TimesRoman", "SmallFont"}) {
        BitmapFont* f = fonts.font(name);
        ASSERT_NE(f, nullptr) << name;
        EXPECT_GT(f->height(), 6) << name;
        // Every printable ASCII character, 32 through 126, must have a positive advance.
        for (int c = 32; c < 127; ++c) EXPECT_GT(f->advance(std::uint32_t(c)), 0) << name << " character " << c;
        // 'W' must be wider than 'i', so each font is proportional rather than fixed-width.
        EXPECT_GT(f->advance('W'), f->advance('i')) << name;
    }
    // The title font must be taller than the small font.
    EXPECT_GT(fonts.font("TitleFont")->height(), fonts.font("SmallFont")->height());
}

}  // namespace
}  // namespace drav
