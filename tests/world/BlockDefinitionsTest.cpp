/*
 * Checks how BlockDefinitions turns a blocks JSON text into a table of per-id definitions. Most
 * tests go through load, which wraps a Blocks array and optional SortingLayers into one document
 * and passes fakeSprite and fakeAnimation as the resolvers, so sprite results can be compared
 * without any textures. The cases cover table size, inheritance between blocks, sprite lists,
 * sprite copying, map colours, battle data, flags, and error messages, which must all begin with
 * the file name. The last test instead reads the built sample packs and resolves sprites through a
 * SpriteIndex loaded from the resource table.
 */
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/Crc32.h"
#include "core/Datapack.h"
#include "core/JsonRead.h"
#include "render/SpriteIndex.h"
#include "rpg/Race.h"
#include "world/BlockDefinitions.h"

namespace {

using drav::BlockBattleData;
using drav::BlockDefinitions;
using drav::SortOrder;
using drav::SpriteDef;
using json = nlohmann::json;

// Names become sprites of texture 7 whose x is a function of the name; objects set X and Y.
SpriteDef fakeSprite(const SpriteDef& def, const json& v) {
    // A name gives texture 7, y 0, size 32 by 32 and an x equal to the name's CRC-32 modulo 1000,
    // so the same name always gives an equal sprite; a name starting with Missing/ throws, which
    // lets the error test check the message.
    if (v.is_string()) {
        const std::string name = v.get<std::string>();
        if (name.rfind("Missing/", 0) == 0) throw std::runtime_error("Sprite not found: " + name);
        return SpriteDef{7, std::int32_t(drav::crc32OfString(name) % 1000), 0, 32, 32};
    }
    // Any non-string value is read as an object: it starts from the given default and only X and Y
    // are overwritten, so texture and size come from def.
    SpriteDef s = def;
    s.x = v.at("X").get<int>();
    s.y = v.at("Y").get<int>();
    return s;
}

// Two frames on texture 3; tests compare animation pointers against this vector's address.
const std::vector<SpriteDef> kWaterFrames{{3, 0, 0, 32, 32}, {3, 32, 0, 32, 32}};

const std::vector<SpriteDef>* fakeAnimation(std::uint32_t id) {
    // Every id other than the CRC-32 of Water gives null, standing for an unknown animation.
    return id == drav::crc32OfString("Water") ? &kWaterFrames : nullptr;
}

// Builds {"SortingLayers": layers, "Blocks": blocks}; the default {} defines no named layers.
BlockDefinitions load(const std::string& blocks, const std::string& layers = "{}") {
    return BlockDefinitions(R"({"SortingLayers": )" + layers + R"(, "Blocks": )" + blocks + "}",
                            BlockDefinitions::kFileName, fakeSprite, fakeAnimation);
}

// Ground resolves to Global 0, WithinRow 2 and Objects to 130, 140; tests expect these pairs in
// SortOrder results.
const std::string kLayers = R"({"Ground": {"Global": 0, "WithinRow": 2}, "Objects": {"Global": 130, "WithinRow": 140}})";

TEST(BlockDefinitionsTest, TableHoldsAtLeast1500IdsAndGrowsToTheLargest) {
    // A single small id still gives 1500 entries, while id 1600 grows the table to 1601, one past
    // the largest id.
    EXPECT_EQ(load(R"([{"Id": 20}])").size(), 1500u);
    const BlockDefinitions big = load(R"([{"Id": 1600, "Blocks": true}, {"Id": 3}])");
    ASSERT_EQ(big.size(), 1601u);
    EXPECT_TRUE(big[1600].blocks);
    // An id the file never defines keeps the default: no extra sprite, shootable over, opaque.
    EXPECT_FALSE(big[1599].hasExtraSprite());
    EXPECT_EQ(big[1599].canShootOver, 1);
    EXPECT_FALSE(big[1599].canSeeOver);
    // Ids past either end give back one shared entry, so the two addresses compare equal.
    EXPECT_EQ(&big.at(5000), &big.at(-1));
}

TEST(BlockDefinitionsTest, ChildInheritsFromItsParentsWithTheResetsAndAccumulations) {
    const BlockDefinitions t = load(R"([
        {"Id": 2, "Tags": ["Ground"], "Water": true, "BlockText": "old"},
        {"Id": 3, "Inherit": 2, "Script": "Fire", "Tags": ["Hot"], "MouseMovementPref": 0.5, "CanShootOver": false,
         "Light": {"Radius": 3}, "CanSeeOver": true, "Variant": 7, "Tag": 5, "MapColor": "112233",
         "Sprites": [{"Sprite": "A/One", "SortOrder": "Objects", "RenderOffset": {"X": 3, "Y": 4}}, "A/Two"]},
        {"Id": 12, "Inherit": 3, "Tags": ["Wet"], "Light": {}, "CanSeeOver": false, "Water": false, "Variant": 8,
         "Sprites": [{"Sprite": "B/One", "SortOrder": "Ground"}]},
        {"Id": 13, "Inherit": 12, "Variants": [9]}
    ])", kLayers);
    // Id 12 inherits from 3, which inherits from 2. Script, MouseMovementPref and CanShootOver
    // return to their defaults instead of the parent's values; tags gather across all three
    // levels; CanSeeOver and Water stay on though the child sets them false.
    const auto& child = t[12];
    EXPECT_EQ(child.script, "");                 // always written
    EXPECT_FLOAT_EQ(child.mouseMovementPref, 1.0f);
    EXPECT_EQ(child.canShootOver, 1);
    EXPECT_FLOAT_EQ(child.lightRadius, 0.0f);    // "Light" without "Radius"
    EXPECT_TRUE(child.canSeeOver);               // cannot be switched off
    EXPECT_TRUE(child.hasFlag(drav::BlockFlag::Water));
    EXPECT_EQ(child.tags, (std::set<std::uint32_t>{drav::crc32OfString("Ground"), drav::crc32OfString("Hot"),
                                                   drav::crc32OfString("Wet")}));
    EXPECT_TRUE(child.hasTag("Hot"));
    // Variant appends: 7 from the parent, then 8 from the child.
    EXPECT_EQ(child.variants, (std::vector<std::int32_t>{7, 8}));
    EXPECT_EQ(child.tag, 5);
    // Six hex digits get FF as the top byte, so 112233 becomes 0xFF112233.
    EXPECT_EQ(child.mapColor, 0xFF112233u);
    EXPECT_EQ(child.blockText, "old");
    // The inherited first sprite is updated in place: its offset stays, the list shrinks to one.
    ASSERT_EQ(child.sprites.size(), 1u);
    EXPECT_EQ(child.sprites[0].sprite, fakeSprite({}, "B/One"));
    EXPECT_EQ(child.sprites[0].renderOffset, (drav::IntVector2{3, 4}));
    // Ground gives {0, 2} through kLayers.
    EXPECT_EQ(child.sprites[0].sortOrder, (SortOrder{0, 2}));
    // The parent keeps its own script and both sprites after a child is built from it.
    EXPECT_EQ(t[3].script, "Fire");
    EXPECT_EQ(t[3].sprites.size(), 2u);
    // A Variants list replaces the inherited variants, so 13 ends with {9}, while its tags are the
    // three inherited from 12.
    EXPECT_EQ(t[13].variants, (std::vector<std::int32_t>{9}));
    EXPECT_EQ(t[13].tags.size(), 3u);
}

TEST(BlockDefinitionsTest, SpriteListsAndFirstSpriteKeys) {
    const BlockDefinitions t = load(R"([
        {"Id": 4, "Graphics": "T/Grass"},
        {"Id": 5, "Sprites": ["T/Tree", {"SpriteAnim": {"Name": "Water", "FramesPerSecond": 4}, "SortOrder": "Nowhere"},
                             {"SpriteAnim": {"Name": "NoSuchAnimation"}, "SortOrder": {"Global": 1, "WithinRow": 2}}],
         "SortOrder": "Objects", "RenderOffset": {"X": -2, "Y": 5}},
        {"Id": 6, "BackgroundSortOrder": {"Global": 9, "WithinRow": 8}, "ExtraSprite": {"X": 64, "Y": 32}},
        {"Id": 7, "Inherit": 5, "Sprites": [{"Sprite": {"X": 1, "Y": 2}, "SortOrder": "Objects"}, "T/Rock"]}
    ])", kLayers);
    // "Graphics" on an empty list: one starter entry at {128, 128} with the sprite.
    ASSERT_EQ(t[4].backgroundSprites.size(), 1u);
    EXPECT_EQ(t[4].backgroundSprites[0].sortOrder, (SortOrder{128, 128}));
    EXPECT_EQ(t[4].backgroundSprites[0].sprite, fakeSprite({}, "T/Grass"));
    // Graphics fills only the background list; no ExtraSprite is given.
    EXPECT_FALSE(t[4].hasExtraSprite());

    const auto& s = t[5].sprites;
    ASSERT_EQ(s.size(), 3u);
    EXPECT_EQ(s[0].sprite, fakeSprite({}, "T/Tree"));
    EXPECT_EQ(s[0].sortOrder, (SortOrder{130, 140}));  // "SortOrder" of the block sets the first entry
    EXPECT_EQ(s[0].renderOffset, (drav::IntVector2{-2, 5}));
    // The Water name resolves to kWaterFrames with 4 frames per second; the layer name Nowhere is
    // not in kLayers.
    EXPECT_EQ(s[1].animation, &kWaterFrames);
    EXPECT_FLOAT_EQ(s[1].framesPerSecond, 4.0f);
    EXPECT_EQ(s[1].sortOrder, (SortOrder{0, 0}));  // unknown layer
    // An animation name fakeAnimation does not know leaves the pointer null and the rate at 30,
    // and an object SortOrder is taken as given.
    EXPECT_EQ(s[2].animation, nullptr);
    EXPECT_FLOAT_EQ(s[2].framesPerSecond, 30.0f);
    EXPECT_EQ(s[2].sortOrder, (SortOrder{1, 2}));

    // A key that needs a first entry starts from the starter sprite.
    ASSERT_EQ(t[6].backgroundSprites.size(), 1u);
    // The starter sprite is texture 0 at -1, -1, sized 32 by 32; BackgroundSortOrder changes only
    // the order.
    EXPECT_EQ(t[6].backgroundSprites[0].sprite, (SpriteDef{0, -1, -1, 32, 32}));
    EXPECT_EQ(t[6].backgroundSprites[0].sortOrder, (SortOrder{9, 8}));
    // ExtraSprite as an object starts from that same starter sprite, so only X and Y change.
    EXPECT_EQ(t[6].extraSprite, (SpriteDef{0, 64, 32, 32, 32}));

    // In-place update: the object keeps the parent's texture; a string resets offset and order.
    const auto& c = t[7].sprites;
    ASSERT_EQ(c.size(), 2u);
    // The object starts from the parent's first entry, so it keeps texture 7 from T/Tree and the
    // 32 by 32 size, with X 1 and Y 2.
    EXPECT_EQ(c[0].sprite, (SpriteDef{s[0].sprite.textureIndex, 1, 2, 32, 32}));
    EXPECT_EQ(c[0].renderOffset, (drav::IntVector2{-2, 5}));
    // T/Rock as a string on the second entry resets its order to {120, 128}, while the inherited
    // Water animation stays.
    EXPECT_EQ(c[1].sortOrder, (SortOrder{120, 128}));
    EXPECT_EQ(c[1].animation, &kWaterFrames);  // a string element leaves the animation
}

TEST(BlockDefinitionsTest, SpriteCopiesComeAfterAllBlocksInFileOrder) {
    const BlockDefinitions t = load(R"([
        {"Id": 5, "Sprites": ["A/Own"], "UseSpriteFrom": 6, "UseBackgroundFrom": 8},
        {"Id": 6, "Sprites": ["B/Own", "B/Two"], "UseSpriteFrom": 5},
        {"Id": 7, "Sprites": ["C/Own"], "UseSpriteFrom": 7},
        {"Id": 8, "Graphics": "D/Ground"}
    ])");
    // Copies run in file order on current values: 5 takes 6's two B sprites first, then 6 takes
    // 5's now-updated list, so 6 still shows B/Own rather than A/Own. Block 7 copying itself
    // changes nothing.
    ASSERT_EQ(t[5].sprites.size(), 2u);
    EXPECT_EQ(t[5].sprites[1].sprite, fakeSprite({}, "B/Two"));
    ASSERT_EQ(t[6].sprites.size(), 2u);
    EXPECT_EQ(t[6].sprites[0].sprite, fakeSprite({}, "B/Own"));
    EXPECT_EQ(t[7].sprites[0].sprite, fakeSprite({}, "C/Own"));
    // UseBackgroundFrom 8 names a block defined later in the file, which works only because copies
    // run after every block is read.
    ASSERT_EQ(t[5].backgroundSprites.size(), 1u);
    EXPECT_EQ(t[5].backgroundSprites[0].sprite, fakeSprite({}, "D/Ground"));
}

TEST(BlockDefinitionsTest, MapColourForms) {
    const struct {
        const char* value;
        drav::Color32 expected;
    } cases[] = {
        {R"("00FF00")", 0xFF00FF00u},
        {R"("0x00ff00")", 0xFF00FF00u},
        {R"("8000FF00")", 0x8000FF00u},
        {R"("0X8000ff00")", 0x8000FF00u},
        {R"({"R": 1, "G": 2, "B": 3})", 0xFF010203u},
        {R"({"R": 1, "G": 2, "B": 3, "A": 16})", 0x10010203u},
    };
    // Six digits get alpha FF, eight digits keep their first byte as alpha, a 0x or 0X prefix and
    // either letter case are accepted, and an object without A also gets FF.
    for (const auto& c : cases) {
        const BlockDefinitions t = load(std::string(R"([{"Id": 2, "MapColor": )") + c.value + "}]");
        EXPECT_EQ(t[2].mapColor, c.expected) << c.value;
    }
}

TEST(BlockDefinitionsTest, BattleDataKinds) {
    std::string matrix = "[";
    // Builds [0,1,...,35], the 36 entries a matrix needs; a three-entry matrix fails in the error
    // test.
    for (int i = 0; i < 36; ++i) matrix += std::to_string(i) + (i < 35 ? "," : "]");
    const BlockDefinitions t = load(R"([
        {"Id": 2, "BattleData": {"NoiseLevels": {"Levels": [1, 0.5]}, "Matrix": )" + matrix + R"(}},
        {"Id": 3, "BattleBlockId": 44, "BattleData": {"OpenDoor": {"Fallback": 8}}},
        {"Id": 4, "BattleData": {"NoiseLevels": {"Scale": 0.1, "Levels": [5, 0.3, 7, 0.9]}}},
        {"Id": 5, "BattleData": {"Distribution": [{"Id": 3}, {"P": 2.5}]}},
        {"Id": 6, "BattleData": {"TableChairSet": {"Table": 1, "LeftChair": 2, "RightChair": 3, "UpChair": 4,
                                                   "DownChair": 5, "Floor": 6}}},
        {"Id": 7, "BattleData": {"OneSpecialBlock": {"Block": 9, "Other": 2, "Center": true}}},
        {"Id": 8, "BattleData": {"PutRandomly": {"Block": 9, "Other": 2, "P": 0.25}}},
        {"Id": 9, "Wilderness": {"BattleField": {"Type": "Swamp"}, "RandomEncounterProbability": 0.05,
                                 "HuntingModifier": -3}}
    ])");
    // With both Matrix and NoiseLevels given, kind is Matrix and noiseLevels stays unset.
    EXPECT_EQ(t[2].battleData.kind, BlockBattleData::Matrix);
    ASSERT_TRUE(t[2].battleData.matrix);
    EXPECT_EQ((*t[2].battleData.matrix)[35], 35);
    EXPECT_FALSE(t[2].battleData.noiseLevels);
    // OpenDoor gives SingleBlock kind; BattleBlockId is a separate field read from the block
    // itself.
    EXPECT_EQ(t[3].battleData.kind, BlockBattleData::SingleBlock);
    EXPECT_EQ(t[3].battleBlockId, 44);
    EXPECT_EQ(t[4].battleData.kind, BlockBattleData::NoiseLevels);
    EXPECT_FLOAT_EQ(t[4].battleData.noiseScale, 0.1f);
    ASSERT_TRUE(t[4].battleData.noiseLevels);
    // Levels are read as pairs of block id and threshold, so [5, 0.3, 7, 0.9] becomes {5, 0.3} and
    // {7, 0.9}; an odd count or an empty list fails.
    EXPECT_EQ(*t[4].battleData.noiseLevels, (std::vector<std::pair<std::int32_t, float>>{{5, 0.3f}, {7, 0.9f}}));
    ASSERT_TRUE(t[5].battleData.distribution);
    // An entry without P reads as 1.0 and one without Id as 0.
    EXPECT_EQ(t[5].battleData.distribution->entries,
              (std::vector<std::pair<std::int32_t, double>>{{3, 1.0}, {0, 2.5}}));
    const auto& set = t[6].battleData;
    EXPECT_EQ(set.kind, BlockBattleData::TableChairSet);
    // Table, LeftChair, RightChair, UpChair, DownChair and Floor fill slot1 to slot6 in that
    // order.
    EXPECT_EQ((std::vector<int>{set.slot1, set.slot2, set.slot3, set.slot4, set.slot5, set.slot6}),
              (std::vector<int>{1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(t[7].battleData.slot3, 1);
    EXPECT_FLOAT_EQ(t[8].battleData.probability, 0.25f);
    // Wilderness keeps the BattleField object as JSON and reads the encounter chance and hunting
    // modifier as numbers.
    ASSERT_TRUE(t[9].battleFieldGenerator);
    EXPECT_EQ((*t[9].battleFieldGenerator)["Type"], "Swamp");
    EXPECT_DOUBLE_EQ(t[9].randomEncounterProbability, 0.05);
    EXPECT_EQ(t[9].huntingModifier, -3);
}

TEST(BlockDefinitionsTest, FlagsOnlySwitchOn) {
    const BlockDefinitions t = load(R"([
        {"Id": 2, "Deprecated": false, "CanSeeOver": false, "Blocks": false, "CanContain": true,
         "AIBlocking": ["Enemies", "FriendsInCities", "Nobody"], "HasReadableSign": true, "Trap": {"Type": "Spikes", "Probability": 0.5}},
        {"Id": 3, "WalkOverText": "Mud.", "WalkOverTimeMul": 2.5},
        {"Id": 3, "BlockText": "Twice."}
    ])");
    using namespace drav::BlockFlag;
    // AIBlocking names map to BlocksEnemies and BlocksFriendsInCities, and Nobody adds no bit
    // beyond those, while CanSeeOver and Blocks set to false stay false.
    EXPECT_EQ(t[2].flags, Deprecated | CanContain | BlocksEnemies | BlocksFriendsInCities | HasReadableSign);
    EXPECT_FALSE(t[2].canSeeOver);
    EXPECT_FALSE(t[2].blocks);
    // The trap type is stored as the CRC-32 of its name.
    EXPECT_EQ(t[2].trapType, drav::crc32OfString("Spikes"));
    EXPECT_FLOAT_EQ(t[2].trapProbability, 0.5f);
    // An id given twice is applied twice into the same definition.
    EXPECT_EQ(t[3].walkOverText, "Mud.");
    EXPECT_EQ(t[3].blockText, "Twice.");
    // The second Id 3 entry adds BlockText without clearing WalkOverText or WalkOverTimeMul from
    // the first.
    EXPECT_DOUBLE_EQ(t[3].walkOverTimeMul, 2.5);
}

TEST(BlockDefinitionsTest, BrokenFilesGiveErrorsNamingTheFile) {
    // Inherit may only name an id defined earlier in the file, so inheriting from itself, from a
    // later id or from an undefined one fails. Negative, too large or string ids fail, and so does
    // an entry without Id.
    const struct {
        std::string blocks;
        const char* expected;
    } cases[] = {
        {R"([{"Id": 4, "Inherit": 4}])", "You can only inherit from previously defined blocks."},
        {R"([{"Id": 4, "Inherit": 5}, {"Id": 5}])", "You can only inherit from previously defined blocks."},
        {R"([{"Id": 4, "Inherit": 2}])", "You can only inherit from previously defined blocks."},
        {R"([{"Id": 4, "BattleData": {"NoiseLevels": {"Levels": [5, 0.3, 7]}}}])", "Noise levels not properly set."},
        {R"([{"Id": 4, "BattleData": {"NoiseLevels": {"Levels": []}}}])", "Noise levels not properly set."},
        {R"([{"Id": 4, "BattleData": {"NoiseLevels": {}}}])", "Noise levels not properly set."},
        {R"([{"Id": 4, "BattleData": {"Matrix": [1, 2, 3]}}])", "36"},
        {R"([{"Id": 4, "BattleData": {"OpenDoor": {}}}])", "Fallback"},
        {R"([{"Id": 4, "BattleData": {"Distribution": [{"P": 0}]}}])", "Distribution"},
        {R"([{"Id": -1}])", "\"Id\""},
        {R"([{"Id": 70000}])", "\"Id\""},
        {R"([{"Id": 18446744073709551615}])", "\"Id\""},
        {R"([{"Id": "4"}])", "\"Id\""},
        {R"([{"Blocks": true}])", "no \"Id\""},
        {R"([{"Id": 4, "Sprites": [{"Sprite": "A/B"}]}])", "SortOrder"},
        {R"([{"Id": 4, "Trap": {"Type": "Spikes"}}])", "Probability"},
        {R"([{"Id": 4, "Sprite": "Missing/Frame"}])", "block 4: Sprite not found: Missing/Frame"},
        {R"([{"Id": 4, "MapColor": "12345"}])", "MapColor"},
        {R"([{"Id": 4, "MapColor": "00GG00"}])", "MapColor"},
        {R"([{"Id": 4, "Variant": 1500}])", "variant 1500"},
        {R"([{"Id": 4, "UseSpriteFrom": 3000}])", "UseSpriteFrom"},
        {R"([{"Id": 4, "Tag": 40000}])", "\"Tag\""},
        {R"([{"Id": 4, "BlockText": 5}])", "BlockText"},
        {R"([{"Id": 4, "SortOrder": {"Global": 256, "WithinRow": 0}}])", "Global"},
        {R"({"Id": 4})", "\"Blocks\" must be an array"},
    };
    // Each case must throw runtime_error whose message starts with the file name and contains the
    // expected fragment; loading without a throw is a failure.
    for (const auto& c : cases) {
        try {
            load(c.blocks);
            ADD_FAILURE() << "loaded: " << c.blocks;
        } catch (const std::runtime_error& e) {
            const std::string what = e.what();
            EXPECT_EQ(what.rfind("Configs/blocks.json: ", 0), 0u) << what;
            EXPECT_NE(what.find(c.expected), std::string::npos) << what;
        }
    }
    // These texts go straight to the constructor because load always adds both keys: empty text, a
    // document without SortingLayers, and cut-off JSON must each throw.
    for (const std::string& text : {std::string(), std::string("{\"Blocks\": []}"), std::string("{\"SortingLayers\": {}, ")}) {
        EXPECT_THROW(BlockDefinitions(text, BlockDefinitions::kFileName, fakeSprite, fakeAnimation), std::runtime_error)
            << text;
    }
}

// The sample world's blocks, through the generated sprite sheets of the built packs.
TEST(BlockDefinitionsTest, SampleWorldBlocksLoadWithTheSharedIds) {
    const std::string data = std::string(DRAV_BINARY_DIR) + "/data/";
    const auto pack = std::make_shared<drav::Datapack>(drav::standardPackPaths(data));
    // Stops this test with a hint when the packs have not been built into the binary directory.
    ASSERT_TRUE(pack->contains(BlockDefinitions::kFileName)) << "the packs are not built in " << data;
    drav::SpriteIndex index(nullptr, pack);
    index.loadResourceTable(drav::parseJson(pack->readText("Configs/resources.json")));
    // Sprites are resolved through readSpriteDef on the index and animations by id through the
    // same index.
    const BlockDefinitions t(
        pack->readText(BlockDefinitions::kFileName), BlockDefinitions::kFileName,
        [&](const SpriteDef& def, const json& v) { return drav::readSpriteDef(index, def, v); },
        [&](std::uint32_t id) { return index.animation(id); });

    using namespace drav::BlockFlag;
    // Water that blocks movement yet can be seen over, with an animated background.
    EXPECT_TRUE(t[14].hasFlag(Water));
    EXPECT_TRUE(t[14].blocks);
    EXPECT_TRUE(t[14].canSeeOver);
    ASSERT_FALSE(t[14].backgroundSprites.empty());
    EXPECT_NE(t[14].backgroundSprites[0].animation, nullptr);
    EXPECT_FALSE(t[17].blocks);
    // Stairs down carry tag 5 and stairs up tag 6.
    EXPECT_EQ(t[55].tag, 5);
    EXPECT_TRUE(t[55].hasTag("StairsDown"));
    EXPECT_EQ(t[56].tag, 6);
    EXPECT_TRUE(t[56].hasTag("StairsUp"));
    EXPECT_GT(t[28].lightRadius, 0.0f);
    EXPECT_GT(t[34].lightRadius, 0.0f);
    EXPECT_TRUE(t[26].hasFlag(HasReadableSign));

    // Opening adds one, unlocking adds two, a found secret door adds two, closing an open door takes one.
    const struct {
        int from, tag, to, toTag;
    } steps[] = {{40, 1, 41, 2}, {39, 3, 41, 2}, {44, 8, 45, 9}, {43, 7, 45, 9},
                 {46, 11, 47, 12}, {48, 4, 50, 1}, {50, 1, 51, 2}, {41, 2, 40, 1}, {51, 2, 50, 1}};
    // Each step is from-id, from-tag, to-id, to-tag; 40 with tag 1 opening to 41 with tag 2 is the
    // add-one case.
    for (const auto& s : steps) {
        EXPECT_EQ(t[std::size_t(s.from)].tag, s.tag) << s.from;
        EXPECT_EQ(t[std::size_t(s.to)].tag, s.toTag) << s.to;
    }
    for (int id : {44, 45, 46, 47}) EXPECT_TRUE(t[std::size_t(id)].hasFlag(CanContain)) << id;

    // Every block of the shared table has a picture; see-over and blocking as the table says.
    const int seeOver[] = {2, 3, 4, 5, 8, 10, 11, 12, 14, 15, 16, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 31, 32, 34, 41, 51, 116};
    const int opaque[] = {6, 7, 9, 30, 39, 40, 48};
    const int blocking[] = {6, 7, 9, 10, 11, 14, 18, 22, 23, 25, 26, 27, 28, 30, 34, 39, 40, 48};
    for (int id : seeOver) EXPECT_TRUE(t[std::size_t(id)].canSeeOver) << id;
    for (int id : opaque) EXPECT_FALSE(t[std::size_t(id)].canSeeOver) << id;
    for (int id : blocking) EXPECT_TRUE(t[std::size_t(id)].blocks) << id;
    for (int id : {2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29,
                   30, 31, 32, 34, 39, 40, 41, 43, 44, 45, 46, 47, 48, 50, 51, 55, 56, 116}) {
        const auto& b = t[std::size_t(id)];
        ASSERT_FALSE(b.backgroundSprites.empty()) << id;
        // An x of -1 or texture 0 would mean the starter sprite {0, -1, -1, 32, 32} was left in
        // place.
        EXPECT_NE(b.backgroundSprites[0].sprite.x, -1) << id;
        EXPECT_NE(b.backgroundSprites[0].sprite.textureIndex, 0u) << id;
    }
    // The secret door looks like the dungeon wall.
    EXPECT_EQ(t[48].backgroundSprites[0].sprite, t[30].backgroundSprites[0].sprite);
}

}  // namespace
