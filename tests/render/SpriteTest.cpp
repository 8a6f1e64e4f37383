// Sprites by name, number and object form; animations; sprite layers; tiled canvases.
#include <gtest/gtest.h>

#include <atomic>
#include <sstream>
#include <thread>

#include <nlohmann/json.hpp>

#include "SpriteTestSupport.h"
#include "core/Crc32.h"
#include "core/JsonRead.h"
#include "core/ResourceManager.h"
#include "render/RenderIds.h"
#include "render/SpriteIndex.h"
#include "render/SpriteLayer.h"
#include "render/TiledTexture.h"

namespace drav {
namespace {

using nlohmann::json;

// The tests below find the Sprites names numbered from 1 in this order (Misc1 is 1, Terrain 2,
// white 3); nowhere.png and Broken.png are not under Textures. Water mixes two frame names with an
// object-form frame that names no atlas; Still has no frames.
const char* kResources = R"({
    "Textures": ["GeneratedSpriteSheets/Misc1.png", "GeneratedSpriteSheets/Terrain.png", "Art/white.png"],
    "Sprites": ["GeneratedSpriteSheets/Misc1.png", "GeneratedSpriteSheets/Terrain.png", "Art/white.png", "Art/nowhere.png",
                "GeneratedSpriteSheets/Broken.png"],
    "SpriteAnimations": [{"Id": "Water", "Sprites": ["Terrain/Water1", "Terrain/Water2", {"X": 64, "Y": 0, "W": 32, "H": 32}]},
                         {"Id": "Still", "Sprites": []}]
})";

// One frame in the sheet JSON shape; frame(32, 0, 16, 16) is the 16 x 16 Skull at x 32.
std::string frame(int x, int y, int w, int h) {
    return json{{"frame", {{"x", x}, {"y", y}, {"width", w}, {"height", h}}}}.dump();
}

class SpriteIndexTest : public ::testing::Test {
protected:
    // The number table's 1002 names a frame Terrain.json lacks; Broken.json has a frame with only
    // x; Unlisted.json has no image and is not under Sprites; every sheet image is one flat
    // colour.
    SpriteIndexTest()
        : pack(test::spritePack({
              {"Configs/sprite_index.json", R"({"Misc1/Skull": 7, "Terrain/Grass": 1001, "Terrain/Missing": 1002})"},
              {"GeneratedSpriteSheets/Misc1.json", "{\"White\": " + frame(0, 0, 32, 32) + ", \"Skull\": " + frame(32, 0, 16, 16) + "}"},
              {"GeneratedSpriteSheets/Misc1.png", test::pngOf(48, 32, 0xFFFFFFFFu)},
              {"GeneratedSpriteSheets/Terrain.json", "{\"Grass\": " + frame(0, 0, 32, 32) + ", \"Water1\": " + frame(32, 0, 32, 32) +
                                                         ", \"Water2\": " + frame(0, 32, 32, 32) + "}"},
              {"GeneratedSpriteSheets/Terrain.png", test::pngOf(96, 64, 0xFF00FF00u)},
              {"GeneratedSpriteSheets/Broken.json", "{\"A\": {\"frame\": {\"x\": 1}}}"},
              {"GeneratedSpriteSheets/Broken.png", test::pngOf(8, 8, 0xFF000000u)},
              {"GeneratedSpriteSheets/Unlisted.json", "{\"A\": " + frame(0, 0, 1, 1) + "}"},
              {"Art/white.png", test::pngOf(8, 8, 0xFFFFFFFFu)},
          })),
          resources(pack) {
        // Resources are registered before the index is built on them; loading the table then reads
        // the animations, which reads the Terrain sheet already.
        const json table = drav::parseJson(kResources);
        resources.registerResources(table);
        index = std::make_unique<SpriteIndex>(&resources);
        index->loadResourceTable(table);
    }

    std::shared_ptr<Datapack> pack;
    ResourceManager resources;
    std::unique_ptr<SpriteIndex> index;
};

TEST_F(SpriteIndexTest, NamesResolveToTheirSheetTextureAndRectangle) {
    const int before = index->sheetReads();  // the animations read "Terrain" already
    // Skull is the first Misc1 lookup, so Misc1.json is read now and counted once.
    const SpriteDef skull = index->sprite("Misc1/Skull");
    EXPECT_EQ(skull, (SpriteDef{1, 32, 0, 16, 16}));  // Misc1.png is the first "Sprites" name
    EXPECT_EQ(index->sheetReads(), before + 1);
    EXPECT_EQ(index->sprite("Misc1/White"), (SpriteDef{1, 0, 0, 32, 32}));
    EXPECT_EQ(index->sheetReads(), before + 1) << "a second sprite of a loaded sheet needs no file access";
    EXPECT_EQ(index->sprite("Terrain/Water2"), (SpriteDef{2, 0, 32, 32, 32}));
    EXPECT_EQ(index->sheetReads(), before + 1);
    // The same reference every time.
    EXPECT_EQ(&index->sprite("Misc1/Skull"), &index->sprite("Misc1/Skull"));
}

TEST_F(SpriteIndexTest, MissingSheetsFramesAndBadSheetsAreErrorsNamingThem) {
    auto message = [&](const std::string& name) {
        try {
            index->sprite(name);
        } catch (const std::runtime_error& e) {
            return std::string(e.what());
        }
        return std::string("no error");
    };
    EXPECT_NE(message("Misc1/Nothing").find("Misc1/Nothing"), std::string::npos);
    // Misc1.json was read by the lookup above, so the repeated failing name is looked up in the
    // loaded sheet.
    const int reads = index->sheetReads();
    EXPECT_THROW(index->sprite("Misc1/Nothing"), std::runtime_error);
    EXPECT_EQ(index->sheetReads(), reads) << "an unknown frame does not read its sheet again";
    // A name without a slash is all sheet: the file is read, and no frame matches.
    EXPECT_NE(message("Terrain").find("Sprite not found"), std::string::npos);
    // A sheet absent from the pack is named by its JSON file, and so is a sheet whose frame lacks
    // y, width and height.
    EXPECT_NE(message("Nosuch/A").find("GeneratedSpriteSheets/Nosuch.json"), std::string::npos);
    EXPECT_NE(message("Broken/A").find("GeneratedSpriteSheets/Broken.json"), std::string::npos);
    // Unlisted.json exists but no image for it is registered, so the error names the PNG.
    EXPECT_NE(message("Unlisted/A").find("GeneratedSpriteSheets/Unlisted.png"), std::string::npos);
}

// The object form overrides only the fields it gives, X and Y being required; SpriteAtlas sets the
// texture by name, an unknown atlas gives texture 0, and a plain string is looked up as a sprite
// name, ignoring the defaults.
TEST_F(SpriteIndexTest, ObjectFormKeepsTheDefaultsItLeavesOut) {
    const SpriteDef def{5, 1, 2, 30, 40};
    struct Case {
        const char* json;
        SpriteDef expected;
    } cases[] = {
        {R"({"X": 3, "Y": 4})", {5, 3, 4, 30, 40}},
        {R"({"X": 3, "Y": 4, "W": 8})", {5, 3, 4, 8, 40}},
        {R"({"SpriteAtlas": "GeneratedSpriteSheets/Terrain.png", "X": 0, "Y": 32, "W": 16, "H": 16})", {2, 0, 32, 16, 16}},
        {R"({"SpriteAtlas": "Art/never-registered.png", "X": 1, "Y": 1})", {0, 1, 1, 30, 40}},
        {R"("Terrain/Grass")", {2, 0, 0, 32, 32}},
    };
    for (const Case& c : cases) EXPECT_EQ(readSpriteDef(*index, def, drav::parseJson(c.json)), c.expected) << c.json;
    // Refused: X or Y alone, a number written as a string, a non-string atlas, and JSON that is
    // neither object nor string.
    for (const char* bad : {R"({"X": 3})", R"({"Y": 3})", R"({"X": "3", "Y": 4})", R"({"X": 1, "Y": 2, "SpriteAtlas": 5})", "12", "[1, 2]"})
        EXPECT_THROW(readSpriteDef(*index, def, drav::parseJson(bad)), std::runtime_error) << bad;
}

TEST_F(SpriteIndexTest, NumberedSpritesAndTextureIds) {
    EXPECT_EQ(index->spriteById(7), index->sprite("Misc1/Skull"));
    EXPECT_EQ(index->spriteById(1001), (SpriteDef{2, 0, 0, 32, 32}));
    EXPECT_THROW(index->spriteById(1002), std::runtime_error);  // names a frame its sheet lacks
    EXPECT_THROW(index->spriteById(4242), std::runtime_error);  // names nothing

    // Six ids, 0 to 5; texture(6) below is out of range.
    EXPECT_EQ(index->textureCount(), 6u);
    EXPECT_EQ(index->textureId(kLegacyAtlasTexture), 0u);
    EXPECT_EQ(index->textureId(kRetiredAtlasTexture), 0u);
    EXPECT_EQ(index->textureIdByName("Art/white.png"), 3u);
    // textureIdByName gives 0 for an unknown name, while findTextureId gives no value at all for
    // it.
    EXPECT_EQ(index->textureIdByName("Art/unknown.png"), 0u);
    EXPECT_FALSE(index->findTextureId(crc32("Art/unknown.png")).has_value());

    // The texture is loaded on first request and the same object is returned afterwards.
    Texture& white = index->texture(3);
    EXPECT_EQ(white.width(), 8);
    EXPECT_EQ(&index->texture(3), &white);
    EXPECT_THROW(index->texture(6), std::runtime_error);
    try {
        index->texture(4);  // numbered, but without a resource entry
        ADD_FAILURE();
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "Resource not found.\n");
    }
    // A resource of another kind is added under the key of Art/white.png; a fresh index asking for
    // texture 3 then refuses its type.
    resources.addSample(crc32("Art/white.png"), "Art/white.png");
    SpriteIndex fresh(&resources);
    fresh.loadResourceTable(drav::parseJson(kResources));
    try {
        fresh.texture(3);
        ADD_FAILURE();
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "Requested resource type is wrong.");
    }
}

TEST_F(SpriteIndexTest, AnimationsPickFramesByTime) {
    const std::vector<SpriteDef>* water = index->animation(crc32("Water"));
    ASSERT_NE(water, nullptr);
    ASSERT_EQ(water->size(), 3u);
    EXPECT_EQ((*water)[0], index->sprite("Terrain/Water1"));
    EXPECT_EQ((*water)[2], (SpriteDef{0, 64, 0, 32, 32}));
    EXPECT_EQ(index->animation(crc32("Nothing")), nullptr);

    struct Case {
        float fps;
        double seconds;
        std::uint32_t offset;
        std::size_t frame;
    } cases[] = {
        {4, 0.0, 0, 0}, {4, 0.24, 0, 0}, {4, 0.26, 0, 1}, {4, 0.5, 0, 2}, {4, 0.75, 0, 0},  // wraps after three
        {4, 0.26, 2, 0},  // the cell's offset shifts the cycle
        {30, 10.0, 0, 0}, // 300 frames
        {4, -0.3, 0, (std::size_t(0xFFFFFFFFu) % 3)},  // negative steps wrap as unsigned numbers
    };
    // Each case expects whole steps of seconds × fps, plus the offset, modulo the three frames:
    // 0.26 s at 4 fps is step 1, frame 1; 0.75 s is step 3, frame 0; with offset 2, step 1 + 2 = 3
    // is frame 0; -0.3 s is -1.2 steps, expected as 0xFFFFFFFF, and 0xFFFFFFFF % 3 is 0.
    for (const Case& c : cases) {
        const SpriteDef* f = animationFrame(*water, c.fps, c.seconds, c.offset);
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f - water->data(), std::ptrdiff_t(c.frame)) << c.fps << " fps at " << c.seconds << " s, offset " << c.offset;
    }
    // An animation with no frames has none to give, so animationFrame returns null.
    const std::vector<SpriteDef>* still = index->animation(crc32("Still"));
    ASSERT_NE(still, nullptr);
    EXPECT_EQ(animationFrame(*still, 4, 1.0), nullptr);
}

// Refused: an animation without Id, one naming a sprite no sheet has, a Sprites entry that is not
// a string, and a number table whose value is a string, which already fails in the SpriteIndex
// constructor and names its file.
TEST_F(SpriteIndexTest, BadTablesNameTheirFile) {
    EXPECT_THROW(index->loadAnimations(drav::parseJson(R"([{"Sprites": []}])")), std::runtime_error);
    EXPECT_THROW(index->loadAnimations(drav::parseJson(R"([{"Id": "A", "Sprites": ["Terrain/Nope"]}])")), std::runtime_error);
    EXPECT_THROW(index->loadResourceTable(drav::parseJson(R"({"Sprites": [3]})")), std::runtime_error);
    auto bad = test::spritePack({{"Configs/sprite_index.json", R"({"A/B": "seven"})"}});
    ResourceManager rm(bad);
    try {
        SpriteIndex broken(&rm);
        ADD_FAILURE();
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("Configs/sprite_index.json"), std::string::npos);
    }
    ResourceManager empty(test::spritePack({{"Other.txt", "x"}}));
    SpriteIndex none(&empty);  // no sprite_index.json: no numbered sprites, no error
    EXPECT_THROW(none.spriteById(1), std::runtime_error);
}

// Eight threads each make 200 lookups on an index without animations, so neither sheet is read in
// advance; each starts at a different name (t + k modulo 5), and the count of two reads shows each
// sheet was loaded once however the first lookups met.
TEST_F(SpriteIndexTest, SeveralThreadsLookUpAtOnce) {
    const std::vector<std::string> names = {"Misc1/Skull", "Terrain/Grass", "Misc1/White", "Terrain/Water1", "Terrain/Water2"};
    std::vector<std::thread> threads;
    std::atomic<int> wrong{0};
    SpriteIndex fresh(&resources);
    fresh.loadResourceTable(drav::parseJson(R"({"Sprites": ["GeneratedSpriteSheets/Misc1.png", "GeneratedSpriteSheets/Terrain.png"]})"));
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&, t] {
            for (int k = 0; k < 200; ++k) {
                const std::string& n = names[std::size_t(t + k) % names.size()];
                const SpriteDef& s = fresh.sprite(n);
                if (s.textureIndex != (n.rfind("Misc1", 0) == 0 ? 1u : 2u)) ++wrong;
                if (fresh.spriteById(7).w != 16) ++wrong;
                if (fresh.textureIdByName("GeneratedSpriteSheets/Terrain.png") != 2u) ++wrong;
            }
        });
    for (auto& th : threads) th.join();
    EXPECT_EQ(wrong.load(), 0);
    EXPECT_EQ(fresh.sheetReads(), 2) << "each sheet is read once";
}

// Five 32-bit little-endian fields, 20 bytes: 3 is 03 00 00 00, -1 is FF FF FF FF, 0x01020304 is
// 04 03 02 01.
TEST(SpriteDefBinary, TwentyBytesLittleEndianAndBack) {
    std::ostringstream out;
    writeSpriteDef(out, SpriteDef{3, -1, 2, 32, 0x01020304});
    const std::string bytes = out.str();
    ASSERT_EQ(bytes.size(), 20u);
    EXPECT_EQ(bytes.substr(0, 4), std::string("\x03\0\0\0", 4));
    EXPECT_EQ(bytes.substr(4, 4), std::string("\xFF\xFF\xFF\xFF", 4));
    EXPECT_EQ(bytes.substr(16, 4), std::string("\x04\x03\x02\x01", 4));
    std::istringstream in(bytes);
    SpriteDef back;
    ASSERT_TRUE(readSpriteDefBinary(in, back));
    EXPECT_EQ(back, (SpriteDef{3, -1, 2, 32, 0x01020304}));
    // One byte short fails and leaves the target as it was.
    std::istringstream shortIn(bytes.substr(0, 19));
    SpriteDef kept{9, 9, 9, 9, 9};
    EXPECT_FALSE(readSpriteDefBinary(shortIn, kept));
    EXPECT_EQ(kept, (SpriteDef{9, 9, 9, 9, 9}));
}

// ---- sprite layers -----------------------------------------------------------

struct Recorder : SpriteLayer::SpriteSink {
    std::vector<std::string> order;
    // Logs "s", the sprite's x as its label, and the drawn position.
    void drawSprite(const SpriteDef& s, IntVector2 p, Color32) override {
        order.push_back("s" + std::to_string(s.x) + "@" + std::to_string(p.x) + "," + std::to_string(p.y));
    }
};

// Logs into the same recorder as the sprites, so the interleaving of custom drawers and sprites
// shows.
struct NamedRenderer : CustomSpriteRenderer {
    NamedRenderer(std::string n, Recorder& r) : name(std::move(n)), rec(r) {}
    void render(RenderTarget, IntVector2 p) override { rec.order.push_back(name + "@" + std::to_string(p.x) + "," + std::to_string(p.y)); }
    std::string name;
    Recorder& rec;
};

TEST(SpriteLayer, DrawsByKeyTwoThenKeyOneEveryFrame) {
    Recorder rec;
    NamedRenderer fighter("fighter", rec);
    SpriteLayer layer;
    auto fill = [&](std::uint32_t shift) {
        // Keys (key1, key2): (5, 1), (2, 1), (9, 0), then a renderer sharing (2, 1).
        layer.addSprite(SpriteDef{0, 5, 0, 1, 1}, {10, 20}, 5, 1 + shift, 0xFFFFFFFFu);
        layer.addSprite(SpriteDef{0, 2, 0, 1, 1}, {11, 20}, 2, 1 + shift, 0xFFFFFFFFu);
        layer.addSprite(SpriteDef{0, 9, 0, 1, 1}, {12, 20}, 9, 0 + shift, 0xFFFFFFFFu);
        layer.addRenderer(&fighter, {13, 20}, 2, 1 + shift, 0xFFFFFFFFu);
    };
    // Sorted by key2 first, then key1: (9, 0) precedes the key2-1 entries, ordered 2, 2, 5, and
    // the sprite and renderer tied at (2, 1) keep the order they were added; each y is 20 plus the
    // offset's 1.
    const std::vector<std::string> expected = {"s9@12,21", "s2@11,21", "fighter@13,21", "s5@10,21"};
    fill(0);
    layer.draw(rec, {}, {0, 1});
    EXPECT_EQ(rec.order, expected);

    // The next frame empties and refills the layer: it must sort again.
    layer.clear();
    rec.order.clear();
    // Adding 0x10000 to every key2 keeps the relative order, so the same sequence is expected.
    fill(0x10000);
    layer.draw(rec, {}, {0, 1});
    EXPECT_EQ(rec.order, expected);

    // Something added after a draw still takes its place.
    layer.addSprite(SpriteDef{0, 1, 0, 1, 1}, {0, 0}, 0, 0, 0xFFFFFFFFu);
    // The new sprite has key2 0, below every refilled key, so it must come first.
    rec.order.clear();
    layer.draw(rec, {}, {0, 0});
    ASSERT_FALSE(rec.order.empty());
    EXPECT_EQ(rec.order.front(), "s1@0,0");
}

// ---- tiled canvases -----------------------------------------------------------

TEST(TiledTexture, GridAndPixels) {
    // 1000 / 256 rounds up to 4 columns, 600 / 256 to 3 rows.
    TiledTexture canvas({1000, 600}, {256, 256});
    EXPECT_EQ(canvas.columns(), 4);
    EXPECT_EQ(canvas.rows(), 3);
    // Writes outside 0..999 by 0..599 are dropped and create no tile.
    canvas.setPixel({-1, 5}, 0xFFFF0000u);
    canvas.setPixel({1000, 5}, 0xFFFF0000u);
    canvas.setPixel({5, 600}, 0xFFFF0000u);
    EXPECT_EQ(canvas.tilesMade(), 0);
    canvas.setPixel({999, 599}, 0xFF00FF00u);
    ASSERT_NE(canvas.tile(3, 2), nullptr);
    // (999, 599) lies in tile (3, 2), whose corner is (768, 512), at local (231, 87).
    EXPECT_EQ(canvas.tile(3, 2)->pixel(999 - 768, 599 - 512), 0xFF00FF00u);
    EXPECT_EQ(canvas.tilesMade(), 1);
    EXPECT_THROW(TiledTexture({10, 10}, {0, 8}), std::invalid_argument);
}

TEST(TiledTexture, PaintAcrossTileBordersAndPastTheCanvas) {
    // Each brush pixel holds y * 8 + x in its low byte, so a landed pixel tells which brush pixel
    // it came from.
    Texture brush(8, 8);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) brush.setPixel(x, y, 0xFF000000u | Color32(y * 8 + x));
    TiledTexture canvas({100, 100}, {64, 64});
    canvas.paint(brush, Rect(2, 2, 4, 4), {62, 62});  // straddles all four tiles
    EXPECT_EQ(canvas.tilesMade(), 4);
    // Canvas (62, 62) takes brush (2, 2); (64, 62), the first column of tile (1, 0), takes brush
    // (4, 2); (63, 64) takes (3, 4); (65, 65) takes (5, 5).
    EXPECT_EQ(canvas.tile(0, 0)->pixel(62, 62), 0xFF000000u | (2 * 8 + 2));
    EXPECT_EQ(canvas.tile(1, 0)->pixel(0, 62), 0xFF000000u | (2 * 8 + 4));
    EXPECT_EQ(canvas.tile(0, 1)->pixel(63, 0), 0xFF000000u | (4 * 8 + 3));
    EXPECT_EQ(canvas.tile(1, 1)->pixel(1, 1), 0xFF000000u | (5 * 8 + 5));
    EXPECT_TRUE(canvas.tile(1, 1)->isDirty());

    TiledTexture edge({100, 100}, {64, 64});
    edge.paint(brush, Rect(0, 0, 8, 8), {96, -4});  // partly outside: only the canvas part lands
    edge.paint(brush, Rect(0, 0, 8, 8), {200, 200});
    // The brush at (96, -4) lands only on x 96..99, y 0..3, all in tile (1, 0); the paint at (200,
    // 200) misses the canvas and makes no tile.
    EXPECT_EQ(edge.tilesMade(), 1);
    // Canvas (96, 0) is local (32, 0) and takes brush (0, 4), four rows down because of the -4.
    EXPECT_EQ(edge.tile(1, 0)->pixel(96 - 64, 0), 0xFF000000u | (4 * 8 + 0));
}

}  // namespace
}  // namespace drav
