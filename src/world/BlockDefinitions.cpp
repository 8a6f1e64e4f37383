/*
 * Turns the text of a blocks file into a vector of BlockDefinition indexed by block id. The
 * constructor parses the JSON and calls load, which reads "SortingLayers" first and then each
 * element of "Blocks" in file order. For each element, parseBlock follows the "Inherit" chain
 * through the objects kept in objects_ and has applyKeys apply every object, oldest ancestor
 * first. "UseBackgroundFrom" and "UseSpriteFrom" are only recorded while reading; load copies them
 * and checks variant ids once all blocks are read. The value helpers throw std::runtime_error
 * naming the key, and load rethrows through fail so the message starts with the file name and
 * block id.
 */
#include "world/BlockDefinitions.h"

#include <cmath>
#include <limits>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "core/Crc32.h"
#include "core/Datapack.h"
#include "core/JsonRead.h"
#include "render/SpriteIndex.h"
#include "rpg/Race.h"

namespace drav {

using json = nlohmann::json;

namespace {

// The first element a key needs when its list is empty.
BlockSprite starterSprite() {
    // Coordinates of -1 mean no sprite has been read yet; the sort order and render offset keep
    // the BlockSprite defaults (128/128 and 0,0).
    BlockSprite s;
    s.sprite = SpriteDef{0, -1, -1, 32, 32};
    return s;
}

// Throws with the key's name when it is absent; the returned reference points into `object` and is
// only valid while that object lives.
const json& member(const json& object, const char* key) {
    auto it = object.find(key);
    if (it == object.end()) throw std::runtime_error(std::string("missing required key \"") + key + "\"");
    return *it;
}

// Accepts only JSON integers, so 3.0 is refused even though its value is whole; both bounds are
// inclusive.
std::int64_t integer(const json& value, const char* what, std::int64_t lo, std::int64_t hi) {
    if (!value.is_number_integer())
        throw std::runtime_error(std::string("\"") + what + "\" must be a whole number, not " + value.dump());
    // A very large unsigned value would wrap when read as int64, so anything above `hi` becomes hi
    // + 1 and fails the range check: 18446744073709551615 with hi 65535 becomes 65536 and throws.
    const std::int64_t v = value.is_number_unsigned() && value.get<std::uint64_t>() > std::uint64_t(hi)
                               ? hi + 1
                               : value.get<std::int64_t>();
    if (v < lo || v > hi)
        throw std::runtime_error(std::string("\"") + what + "\" is " + value.dump() + ", outside " +
                                 std::to_string(lo) + " to " + std::to_string(hi));
    return v;
}

// Block ids run from 0 to kMaxId, so a table grown to fit an id holds at most 65536 entries.
std::int32_t blockId(const json& value, const char* what) {
    return std::int32_t(integer(value, what, 0, BlockDefinitions::kMaxId));
}

// Accepts integers and floating-point values alike and refuses any non-finite result.
double number(const json& value, const char* what) {
    if (!value.is_number()) throw std::runtime_error(std::string("\"") + what + "\" must be a number, not " + value.dump());
    const double v = value.get<double>();
    if (!std::isfinite(v)) throw std::runtime_error(std::string("\"") + what + "\" must be finite");
    return v;
}

// Checked before the cast so that, for example, 1e39 is refused instead of turning into float
// infinity.
float floatNumber(const json& value, const char* what) {
    const double v = number(value, what);
    if (std::fabs(v) > double(std::numeric_limits<float>::max()))
        throw std::runtime_error(std::string("\"") + what + "\" is out of range");
    return float(v);
}

bool boolean(const json& value, const char* what) {
    if (!value.is_boolean()) throw std::runtime_error(std::string("\"") + what + "\" must be true or false");
    return value.get<bool>();
}

std::string text(const json& value, const char* what) {
    if (!value.is_string()) throw std::runtime_error(std::string("\"") + what + "\" must be a string");
    return value.get<std::string>();
}

const json& objectValue(const json& value, const char* what) {
    if (!value.is_object()) throw std::runtime_error(std::string("\"") + what + "\" must be an object");
    return value;
}

const json& arrayValue(const json& value, const char* what) {
    if (!value.is_array()) throw std::runtime_error(std::string("\"") + what + "\" must be an array");
    return value;
}

// Both "X" and "Y" are required; each may be any 32-bit signed value.
IntVector2 offset(const json& value, const char* what) {
    objectValue(value, what);
    return {std::int32_t(integer(member(value, "X"), "X", INT32_MIN, INT32_MAX)),
            std::int32_t(integer(member(value, "Y"), "Y", INT32_MIN, INT32_MAX))};
}

// "RRGGBB" or "AARRGGBB", with or without "0x"; six digits are opaque.
Color32 parseColorString(const std::string& s) {
    std::string digits = s;
    // Only a leading "0x" or "0X" is stripped; the digit count is checked afterwards, so "0x"
    // followed by six digits is accepted.
    if (digits.size() >= 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X')) digits = digits.substr(2);
    if (digits.size() != 6 && digits.size() != 8)
        throw std::runtime_error("\"MapColor\" \"" + s + "\" must have six or eight hexadecimal digits");
    Color32 c = 0;
    for (char ch : digits) {
        int d;
        if (ch >= '0' && ch <= '9') d = ch - '0';
        else if (ch >= 'a' && ch <= 'f') d = ch - 'a' + 10;
        else if (ch >= 'A' && ch <= 'F') d = ch - 'A' + 10;
        else throw std::runtime_error("\"MapColor\" \"" + s + "\" is not hexadecimal");
        // Each digit shifts in four bits, so eight digits fill all 32 bits: "80FF0000" gives
        // 0x80FF0000 with alpha 0x80.
        c = (c << 4) | Color32(d);
    }
    // Six digits leave the top byte empty, so alpha is forced to 0xFF: "FF8000" gives 0xFFFF8000.
    if (digits.size() == 6) c |= 0xFF000000u;
    return c;
}

// The object form needs "R", "G" and "B" in 0 to 255, with "A" optional and 255 by default:
// {"R":255,"G":128,"B":0} gives 0xFFFF8000.
Color32 readMapColor(const json& value) {
    if (value.is_string()) return parseColorString(value.get<std::string>());
    if (!value.is_object()) throw std::runtime_error("\"MapColor\" must be a hexadecimal string or {\"R\", \"G\", \"B\"}");
    auto channel = [&](const char* key) { return Color32(integer(member(value, key), key, 0, 255)); };
    const Color32 a = value.contains("A") ? channel("A") : 255u;
    return a << 24 | channel("R") << 16 | channel("G") << 8 | channel("B");
}

// Only the first kind key present is read, checked in the order Matrix, OneSpecialBlock,
// PutRandomly, OpenDoor, TableChairSet, Distribution, NoiseLevels; when none is present `out` is
// left as it was.
void readBattleData(const json& data, BlockBattleData& out) {
    objectValue(data, "BattleData");
    if (auto it = data.find("Matrix"); it != data.end()) {
        arrayValue(*it, "Matrix");
        if (it->size() != BlockBattleData::kMatrixSize)
            throw std::runtime_error("\"Matrix\" must hold exactly 36 block ids (6 x 6), not " +
                                     std::to_string(it->size()));
        auto matrix = std::make_shared<std::array<std::int32_t, BlockBattleData::kMatrixSize>>();
        // Each of the 36 elements must be a block id; the array is filled in file order.
        for (std::size_t i = 0; i < matrix->size(); ++i) (*matrix)[i] = blockId((*it)[i], "Matrix");
        out.kind = BlockBattleData::Matrix;
        out.matrix = std::move(matrix);
    } else if (auto it = data.find("OneSpecialBlock"); it != data.end()) {
        objectValue(*it, "OneSpecialBlock");
        out.kind = BlockBattleData::OneSpecialBlock;
        out.slot1 = blockId(member(*it, "Block"), "Block");
        out.slot2 = blockId(member(*it, "Other"), "Other");
        // The boolean "Center" is stored as 1 or 0, since the slots are integers.
        out.slot3 = boolean(member(*it, "Center"), "Center") ? 1 : 0;
    } else if (auto it = data.find("PutRandomly"); it != data.end()) {
        objectValue(*it, "PutRandomly");
        out.kind = BlockBattleData::PutRandomly;
        out.slot1 = blockId(member(*it, "Block"), "Block");
        out.slot2 = blockId(member(*it, "Other"), "Other");
        // "P" only has to be a finite float here; no range is imposed on it.
        out.probability = floatNumber(member(*it, "P"), "P");
    } else if (auto it = data.find("OpenDoor"); it != data.end()) {
        objectValue(*it, "OpenDoor");
        out.kind = BlockBattleData::OpenDoor;
        out.slot1 = blockId(member(*it, "Fallback"), "Fallback");
    } else if (auto it = data.find("TableChairSet"); it != data.end()) {
        const json& t = objectValue(*it, "TableChairSet");
        out.kind = BlockBattleData::TableChairSet;
        out.slot1 = blockId(member(t, "Table"), "Table");
        out.slot2 = blockId(member(t, "LeftChair"), "LeftChair");
        out.slot3 = blockId(member(t, "RightChair"), "RightChair");
        out.slot4 = blockId(member(t, "UpChair"), "UpChair");
        out.slot5 = blockId(member(t, "DownChair"), "DownChair");
        out.slot6 = blockId(member(t, "Floor"), "Floor");
    } else if (auto it = data.find("Distribution"); it != data.end()) {
        arrayValue(*it, "Distribution");
        auto choice = std::make_shared<WeightedIntChoice>();
        double total = 0.0;
        for (const json& e : *it) {
            objectValue(e, "Distribution");
            // A missing "Id" becomes 0 and a missing "P" becomes 1.0: [{"Id":5},{"Id":7,"P":3}]
            // gives weights 1 and 3, a total of 4.
            const std::int32_t id = e.contains("Id") ? blockId(e["Id"], "Id") : 0;
            const double p = e.contains("P") ? number(e["P"], "P") : 1.0;
            if (p < 0.0) throw std::runtime_error("\"Distribution\" weights must not be negative");
            total += p;
            choice->entries.emplace_back(id, p);
        }
        // The builder draws one of them for every cell: there must be something to draw.
        if (!(total > 0.0)) throw std::runtime_error("\"Distribution\" needs an entry with a positive weight");
        out.kind = BlockBattleData::Distribution;
        out.distribution = std::move(choice);
    } else if (auto it = data.find("NoiseLevels"); it != data.end()) {
        objectValue(*it, "NoiseLevels");
        auto levels = it->find("Levels");
        // "Levels" is a flat array of pairs, block id then float: [3, 0.2, 5, 0.7] gives (3, 0.2)
        // and (5, 0.7). An empty array or an odd length is refused.
        if (levels == it->end() || !levels->is_array() || levels->empty() || levels->size() % 2 != 0)
            throw std::runtime_error("Noise levels not properly set.");
        auto pairs = std::make_shared<std::vector<std::pair<std::int32_t, float>>>();
        for (std::size_t i = 0; i < levels->size(); i += 2)
            pairs->emplace_back(blockId((*levels)[i], "Levels"), floatNumber((*levels)[i + 1], "Levels"));
        out.kind = BlockBattleData::NoiseLevels;
        // Without "Scale" the noise scale is 0.04, the same as the field's default.
        out.noiseScale = it->contains("Scale") ? floatNumber((*it)["Scale"], "Scale") : 0.04f;
        out.noiseLevels = std::move(pairs);
    }
}

}  // namespace

// Hashes the name with the same CRC-32 used when "Tags" are read, so both overloads test the same
// set.
bool BlockDefinition::hasTag(const std::string& name) const { return hasTag(crc32OfString(name)); }

// 1500 default definitions; contains() is true for ids 0 to 1499.
BlockDefinitions::BlockDefinitions() : blocks_(kDefaultSize) {}

BlockDefinitions::BlockDefinitions(const std::string& jsonText, const std::string& fileName, SpriteReader readSprite,
                                   AnimationLookup animations)
    : fileName_(fileName), readSprite_(std::move(readSprite)), animations_(std::move(animations)) {
    // A missing file reaches here as empty text, and fail throws before any parsing.
    if (jsonText.empty()) fail("the file is missing or empty");
    json doc;
    try {
        doc = drav::parseJson(jsonText);
    } catch (const json::exception& e) {
        // Rethrown through fail so the JSON library's message carries the file name; currentId_ is
        // still -1, so no block id is added.
        fail(e.what());
    }
    load(doc);
    // Nothing of the loading state is needed afterwards.
    layers_.clear();
    objects_.clear();
    backgroundFrom_.clear();
    spriteFrom_.clear();
    // Dropping the callbacks means the finished table calls nothing outside itself.
    readSprite_ = nullptr;
    animations_ = nullptr;
}

// Example message: "Configs/blocks.json: block 12: \"P\" must be a number, not \"x\"". The block
// part appears only while currentId_ is 0 or more.
void BlockDefinitions::fail(const std::string& what) const {
    std::string where = fileName_;
    if (currentId_ >= 0) where += ": block " + std::to_string(currentId_);
    throw std::runtime_error(where + ": " + what);
}

const BlockDefinition& BlockDefinitions::at(std::int64_t id) const {
    // One shared default object answers for every id outside the table, negative ids included.
    static const BlockDefinition none;
    return contains(id) ? blocks_[std::size_t(id)] : none;
}

void BlockDefinitions::load(const json& doc) {
    if (!doc.is_object()) fail("the file must hold a JSON object");
    // Every load starts from 1500 default entries; larger ids grow the table later.
    blocks_.assign(kDefaultSize, BlockDefinition{});
    try {
        // "SortingLayers" is required and is read before any block, so sort orders given by layer
        // name can be resolved while blocks are read.
        readSortingLayers(member(doc, "SortingLayers"));
    } catch (const std::exception& e) {
        fail(std::string("\"SortingLayers\": ") + e.what());
    }
    // "Blocks" is optional; without it the table keeps its 1500 default entries.
    auto list = doc.find("Blocks");
    if (list != doc.end()) {
        if (!list->is_array()) fail("\"Blocks\" must be an array");
        for (std::size_t i = 0; i < list->size(); ++i) {
            const json& block = (*list)[i];
            // Reset for each element, so an error found before "Id" is read does not name the
            // previous block.
            currentId_ = -1;
            try {
                if (!block.is_object()) throw std::runtime_error("element " + std::to_string(i) + " of \"Blocks\" is not an object");
                auto idValue = block.find("Id");
                if (idValue == block.end())
                    throw std::runtime_error("element " + std::to_string(i) + " of \"Blocks\" has no \"Id\"");
                const std::int32_t id = blockId(*idValue, "Id");
                currentId_ = id;
                // Grows the table to fit the id: id 2000 makes it 2001 entries, and the entries in
                // between keep the default definition. A repeated id applies its keys over the
                // definition the earlier element left behind.
                if (blocks_.size() < std::size_t(id) + 1) blocks_.resize(std::size_t(id) + 1);
                parseBlock(block, id);
            } catch (const std::exception& e) {
                // The first error stops loading; fail adds the file name and the block id, if one
                // was read.
                fail(e.what());
            }
        }
    }
    // After the loop, error texts name their blocks themselves, so fail must not add a stale id.
    currentId_ = -1;
    // Copies come after every block is read, so a source may come later in the file.
    for (const auto& [target, source] : backgroundFrom_) {
        // Copies run in recording order, so chains depend on that order: with (5, 6) then (6, 7),
        // block 5 gets block 6's own list before block 6 takes block 7's.
        if (target == source) continue;
        if (std::size_t(source) >= blocks_.size())
            fail("block " + std::to_string(target) + ": \"UseBackgroundFrom\" " + std::to_string(source) +
                 " is not a block of the table");
        // The whole list is replaced, including sort orders and offsets.
        blocks_[std::size_t(target)].backgroundSprites = blocks_[std::size_t(source)].backgroundSprites;
    }
    for (const auto& [target, source] : spriteFrom_) {
        if (target == source) continue;
        if (std::size_t(source) >= blocks_.size())
            fail("block " + std::to_string(target) + ": \"UseSpriteFrom\" " + std::to_string(source) +
                 " is not a block of the table");
        blocks_[std::size_t(target)].sprites = blocks_[std::size_t(source)].sprites;
    }
    // Level entry swaps blocks for their variants: a variant must be a block of the table.
    for (std::size_t id = 0; id < blocks_.size(); ++id)
        for (std::int32_t v : blocks_[id].variants)
            if (std::size_t(v) >= blocks_.size())
                fail("block " + std::to_string(id) + ": variant " + std::to_string(v) + " is not a block of the table");
}

// Layers are keyed by the CRC-32 of their name; each needs "Global" and "WithinRow" in 0 to 255.
void BlockDefinitions::readSortingLayers(const json& layers) {
    objectValue(layers, "SortingLayers");
    for (const auto& entry : layers.items()) {
        const json& v = objectValue(entry.value(), entry.key().c_str());
        SortOrder order;
        order.global = std::uint8_t(integer(member(v, "Global"), "Global", 0, 255));
        order.withinRow = std::uint8_t(integer(member(v, "WithinRow"), "WithinRow", 0, 255));
        layers_[crc32OfString(entry.key())] = order;
    }
}

void BlockDefinitions::readSortOrder(const json& value, SortOrder& out) const {
    if (value.is_string()) {
        // A layer name that is not in "SortingLayers" does not throw; it quietly gives {0, 0}.
        auto it = layers_.find(crc32OfString(value.get<std::string>()));
        out = it == layers_.end() ? SortOrder{0, 0} : it->second;
        return;
    }
    if (!value.is_object()) throw std::runtime_error("a sort order must be a layer name or {\"Global\", \"WithinRow\"}");
    out.global = std::uint8_t(integer(member(value, "Global"), "Global", 0, 255));
    out.withinRow = std::uint8_t(integer(member(value, "WithinRow"), "WithinRow", 0, 255));
}

// Resizing to the JSON length drops any extra entries and keeps existing ones (for example,
// inherited ones) as the base each element is read over; added entries start with default values.
void BlockDefinitions::readSpriteList(const json& list, std::vector<BlockSprite>& sprites) {
    arrayValue(list, "Sprites");
    sprites.resize(list.size());
    for (std::size_t i = 0; i < list.size(); ++i) {
        const json& e = list[i];
        BlockSprite& entry = sprites[i];
        if (e.is_string()) {
            // The reader gets the current sprite as its base; without a reader the sprite stays
            // unchanged.
            entry.sprite = readSprite_ ? readSprite_(entry.sprite, e) : entry.sprite;
            entry.renderOffset = {0, 0};
            // A bare name resets the offset and sets sort order 120/128, so it does not keep the
            // inherited offset or order.
            entry.sortOrder = {120, 128};
            continue;
        }
        if (!e.is_object()) throw std::runtime_error("a sprite list element must be a sprite name or an object");
        if (auto s = e.find("Sprite"); s != e.end()) {
            entry.sprite = readSprite_ ? readSprite_(entry.sprite, *s) : entry.sprite;
        } else if (auto a = e.find("SpriteAnim"); a != e.end()) {
            objectValue(*a, "SpriteAnim");
            const std::string name = a->contains("Name") ? text((*a)["Name"], "Name") : std::string();
            entry.animation = animations_ ? animations_(crc32OfString(name)) : nullptr;
            entry.framesPerSecond =
                a->contains("FramesPerSecond") ? floatNumber((*a)["FramesPerSecond"], "FramesPerSecond") : 30.0f;
        }
        if (auto r = e.find("RenderOffset"); r != e.end()) entry.renderOffset = offset(*r, "RenderOffset");
        // Object elements must give "SortOrder"; "RenderOffset" is optional and otherwise keeps
        // the previous value.
        readSortOrder(member(e, "SortOrder"), entry.sortOrder);
    }
}

void BlockDefinitions::parseBlock(const json& object, std::int32_t id) {
    // A copy of every object is kept so that later blocks can inherit from it.
    objects_[id] = std::make_shared<const json>(object);
    // The chain of parents, nearest first; each must be lower and already read.
    std::vector<const json*> chain{objects_[id].get()};
    std::int32_t childId = id;
    // Each parent must be lower than the block that names it, so ids strictly fall and the walk
    // always ends: 30 inheriting 12, which inherits 4, gives chain [30, 12, 4].
    for (const json* cur = chain.back(); cur->contains("Inherit"); cur = chain.back()) {
        const json& inherit = (*cur)["Inherit"];
        if (!inherit.is_number_integer()) throw std::runtime_error("\"Inherit\" must be a block id");
        const std::int64_t parent = inherit.get<std::int64_t>();
        // A parent that is higher, or lower but not yet read, is not looked up and fails with the
        // error below.
        auto it = parent < childId ? objects_.find(std::int32_t(parent)) : objects_.end();
        if (parent < 0 || it == objects_.end())
            throw std::runtime_error("You can only inherit from previously defined blocks.");
        chain.push_back(it->second.get());
        childId = std::int32_t(parent);
    }
    // The oldest ancestor's keys go in first; every later object writes over them.
    BlockDefinition& def = blocks_[std::size_t(id)];
    // With chain [30, 12, 4] the order is 4, 12, 30. extraSprite is reset before each object, so
    // only the block's own "ExtraSprite" is kept and a parent's is never inherited.
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        def.extraSprite = SpriteDef{0, -1, -1, 32, 32};
        applyKeys(**it, id, def);
    }
}

// Keys are applied in a fixed order. Script, MouseMovementPref and CanShootOver are reset when an
// object lacks them, so they are not inherited. Flags, tags, CanSeeOver and Blocks are only ever
// set, so an inherited true can never be cleared.
void BlockDefinitions::applyKeys(const json& b, std::int32_t id, BlockDefinition& def) {
    auto has = [&](const char* key) -> const json* {
        auto it = b.find(key);
        return it == b.end() ? nullptr : &*it;
    };
    auto sprite = [&](const SpriteDef& current, const json& v) { return readSprite_ ? readSprite_(current, v) : current; };
    // Creates element 0 when the list is empty, so the single-sprite keys below always have an
    // entry to write to.
    auto first = [](std::vector<BlockSprite>& list) -> BlockSprite& {
        if (list.empty()) list.push_back(starterSprite());
        return list.front();
    };

    if (const json* v = has("Graphics")) {
        BlockSprite& s = first(def.backgroundSprites);
        s.sprite = sprite(s.sprite, *v);
    }
    if (const json* v = has("Sprite")) {
        BlockSprite& s = first(def.sprites);
        s.sprite = sprite(s.sprite, *v);
    }
    if (const json* v = has("ExtraSprite")) def.extraSprite = sprite(def.extraSprite, *v);
    // The ids are range-checked now; whether the source is in the table is checked after all
    // blocks are read.
    if (const json* v = has("UseBackgroundFrom")) backgroundFrom_.emplace_back(id, blockId(*v, "UseBackgroundFrom"));
    if (const json* v = has("UseSpriteFrom")) spriteFrom_.emplace_back(id, blockId(*v, "UseSpriteFrom"));
    if (const json* v = has("Tags")) {
        for (const json& t : arrayValue(*v, "Tags")) def.tags.insert(crc32OfString(text(t, "Tags")));
    }
    // Read after "Sprite", so an element of "Sprites" is read over whatever "Sprite" put in
    // element 0.
    if (const json* v = has("Sprites")) readSpriteList(*v, def.sprites);
    if (const json* v = has("BackgroundSprites")) readSpriteList(*v, def.backgroundSprites);
    def.script = has("Script") ? text(b["Script"], "Script") : std::string();
    def.mouseMovementPref = has("MouseMovementPref") ? floatNumber(b["MouseMovementPref"], "MouseMovementPref") : 1.0f;
    // In a single object, "BattleBlockId" wins and "BattleData" is ignored.
    if (const json* v = has("BattleBlockId")) {
        def.battleBlockId = blockId(*v, "BattleBlockId");
        def.battleData.kind = BlockBattleData::SingleBlock;
    } else if (const json* d = has("BattleData")) {
        readBattleData(*d, def.battleData);
    }
    if (const json* v = has("MapColor")) def.mapColor = readMapColor(*v);
    if (const json* v = has("Light")) {
        objectValue(*v, "Light");
        def.lightRadius = v->contains("Radius") ? floatNumber((*v)["Radius"], "Radius") : 0.0f;
        // A "Light" object without "Radius" sets the radius to 0.
        if (def.lightRadius < 0.0f) throw std::runtime_error("\"Radius\" must not be negative");
    }
    def.canShootOver = has("CanShootOver") ? (boolean(b["CanShootOver"], "CanShootOver") ? 1 : 0) : 1;
    if (const json* v = has("CanSeeOver"); v && boolean(*v, "CanSeeOver")) def.canSeeOver = true;
    auto flag = [&](const char* key, std::uint16_t bit) {
        // A true value sets the bit; false or absent leaves it, so bits are never cleared.
        if (const json* v = has(key); v && boolean(*v, key)) def.flags |= bit;
    };
    flag("ItemsInaccessible", BlockFlag::ItemsInaccessible);
    flag("Water", BlockFlag::Water);
    flag("CanContain", BlockFlag::CanContain);
    if (const json* v = has("Wilderness")) {
        objectValue(*v, "Wilderness");
        if (auto f = v->find("BattleField"); f != v->end())
            def.battleFieldGenerator = std::make_shared<const json>(objectValue(*f, "BattleField"));
        if (auto p = v->find("RandomEncounterProbability"); p != v->end())
            def.randomEncounterProbability = number(*p, "RandomEncounterProbability");
        if (auto h = v->find("HuntingModifier"); h != v->end())
            def.huntingModifier = std::int32_t(integer(*h, "HuntingModifier", INT32_MIN, INT32_MAX));
    }
    flag("HasReadableSign", BlockFlag::HasReadableSign);
    if (const json* v = has("WalkOverTimeMul")) {
        def.walkOverTimeMul = number(*v, "WalkOverTimeMul");
        if (def.walkOverTimeMul < 0.0) throw std::runtime_error("\"WalkOverTimeMul\" must not be negative");
    }
    // These run after the lists, so they override element 0 of any "Sprites" or
    // "BackgroundSprites" given in the same object.
    if (const json* v = has("BackgroundSortOrder")) readSortOrder(*v, first(def.backgroundSprites).sortOrder);
    if (const json* v = has("SortOrder")) readSortOrder(*v, first(def.sprites).sortOrder);
    if (const json* v = has("BackgroundRenderOffset"))
        first(def.backgroundSprites).renderOffset = offset(*v, "BackgroundRenderOffset");
    if (const json* v = has("RenderOffset")) first(def.sprites).renderOffset = offset(*v, "RenderOffset");
    if (const json* v = has("AIBlocking")) {
        for (const json& e : arrayValue(*v, "AIBlocking")) {
            const std::string s = text(e, "AIBlocking");
            // Strings other than these three are ignored without an error.
            if (s == "Enemies") def.flags |= BlockFlag::BlocksEnemies;
            else if (s == "Friends") def.flags |= BlockFlag::BlocksFriends;
            else if (s == "FriendsInCities") def.flags |= BlockFlag::BlocksFriendsInCities;
        }
    }
    flag("IsLand", BlockFlag::IsLand);
    flag("HinderMovement", BlockFlag::HinderMovement);
    if (const json* v = has("Blocks"); v && boolean(*v, "Blocks")) def.blocks = true;
    if (const json* v = has("Tag")) def.tag = std::int16_t(integer(*v, "Tag", INT16_MIN, INT16_MAX));
    // "Variant" appends, but "Variants" replaces the whole list: {"Variant":3,"Variants":[5,6]}
    // leaves [5, 6].
    if (const json* v = has("Variant")) def.variants.push_back(blockId(*v, "Variant"));
    if (const json* v = has("Variants")) {
        std::vector<std::int32_t> variants;
        for (const json& e : arrayValue(*v, "Variants")) variants.push_back(blockId(e, "Variants"));
        def.variants = std::move(variants);
    }
    if (const json* v = has("BlockText")) def.blockText = text(*v, "BlockText");
    if (const json* v = has("WalkOverText")) def.walkOverText = text(*v, "WalkOverText");
    if (const json* v = has("Trap")) {
        objectValue(*v, "Trap");
        def.trapType = crc32OfString(text(member(*v, "Type"), "Type"));
        def.trapProbability = floatNumber(member(*v, "Probability"), "Probability");
    }
    // Only the key's presence counts; its value is never read.
    if (has("Deprecated")) def.flags |= BlockFlag::Deprecated;
}

BlockDefinitions& getBlockDefinitions() {
    // A throwing constructor leaves the static uninitialised: the next call retries.
    static BlockDefinitions table = [] {
        // Without a pack or without the file, the text is empty and the constructor fails with
        // "the file is missing or empty".
        const auto pack = gamePack();
        return BlockDefinitions(pack && pack->contains(BlockDefinitions::kFileName)
                                    ? pack->readText(BlockDefinitions::kFileName)
                                    : std::string(),
                                BlockDefinitions::kFileName, readGameSprite, gameSpriteAnimation);
    }();
    return table;
}

}  // namespace drav
