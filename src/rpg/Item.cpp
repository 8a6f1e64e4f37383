/*
 * Builds, names, weighs and inspects items through the item database singleton. Items come from a
 * text, a JSON value or a base id. Texts are parsed into a descriptor. Descriptors built here go
 * through setDescriptor, which derives both names and resets the weight and base-index caches.
 * Status is an 80-bit field that hasStatus and setStatus read and write; container handling, name
 * colour and enchantment wear all rely on it. A container item finds its contents and name through
 * the itemServices hooks, keyed by its tag. Wear-off draws use the unitRandom hook when one is set
 * and the shared generator otherwise.
 */
#include "rpg/Item.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string_view>

#include <nlohmann/json.hpp>

#include "core/Crc32.h"
#include "core/Random.h"
#include "rpg/ItemDatabase.h"
#include "rpg/ItemQueries.h"

namespace drav {

namespace {

// Every wear-off draw passes through here, so setting unitRandom replaces the shared generator for
// all of them.
double unitDraw() {
    const auto& services = itemServices();
    if (services.unitRandom) return services.unitRandom();
    return sharedRandom().drawUnit();
}

// Formats an id for error texts, for example 255 as 0x000000FF; the 16-byte buffer holds those 10
// characters and the terminator.
std::string hex8(std::uint32_t v) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "0x%08X", v);
    return buf;
}

}  // namespace

// clear() does not touch identified, so a new item keeps the member default of false.
Item::Item() { clear(); }

Item::Item(const std::string& fullName) { setFromText(fullName, fullName, 0); }

Item::Item(const std::string& fullName, const std::string& visibleName, std::int16_t tagValue) {
    setFromText(fullName, visibleName, tagValue);
}

Item Item::fromJson(const nlohmann::json& value) {
    // A bare text is read as a full name that the player can see, so it parses as identified.
    if (value.is_string()) return Item(value.get<std::string>());
    if (!value.is_object() || !value.contains("Name") || !value["Name"].is_string() || !value.contains("Unidentified") ||
        !value["Unidentified"].is_string())
        throw std::runtime_error("An item must be a text or an object with the texts \"Name\" and \"Unidentified\": " +
                                 value.dump());
    std::int16_t tag = 0;
    if (value.contains("Tag")) {
        const auto& t = value["Tag"];
        const double number = t.is_number() ? t.get<double>() : 0.0;
        // The ternary avoids reading a non-number as double. The bounds let -32768.5 through,
        // which the cast truncates to -32768, while 32768 is rejected.
        if (!t.is_number() || !(number > -32769.0 && number < 32768.0))
            throw std::runtime_error("An item's \"Tag\" must be a number from -32768 to 32767: " + value.dump());
        tag = static_cast<std::int16_t>(number);
    }
    Item item(value["Name"].get<std::string>(), value["Unidentified"].get<std::string>(), tag);
    if (value.contains("Attributes")) {
        const auto& list = value["Attributes"];
        if (!list.is_array()) throw std::runtime_error("An item's \"Attributes\" must be an array: " + value.dump());
        for (const auto& name : list) {
            if (!name.is_string())
                throw std::runtime_error("An item's \"Attributes\" must hold status names: " + value.dump());
            // setStatus ignores any bit outside 0 to 79, so a name that maps outside that range
            // sets nothing.
            item.setStatus(itemStatusByName(name.get<std::string>()), true);
        }
    }
    return item;
}

Item Item::fromBaseId(std::uint32_t baseId) {
    const auto& db = ItemDatabase::instance();
    const BaseItem* base = db.baseById(baseId);
    if (!base) throw std::runtime_error("No base item has the id " + hex8(baseId) + ".");
    Item item;
    ItemDescriptor d;
    d.baseId = baseId;
    d.type = base->ItemType;
    // Whether the item starts identified comes from the base record; count, bonus and adjectives
    // keep the descriptor's defaults.
    item.identified = !base->NeedsIdentification;
    item.setDescriptor(d);
    return item;
}

// Fills the descriptor directly rather than through setDescriptor, so only the identified name is
// built; the caches keep the sentinel values from Item().
Item makeItemByBase(std::uint32_t baseId, std::int32_t count) {
    const auto& db = ItemDatabase::instance();
    const BaseItem* base = db.baseById(baseId);
    if (!base) throw std::runtime_error("No base item has the id " + hex8(baseId) + ".");
    Item item;
    item.descriptor.baseId = baseId;
    item.descriptor.count = count;
    item.descriptor.type = base->ItemType;
    item.identifiedName = db.itemName(item.descriptor, true);
    item.unidentifiedName = "";
    item.identified = true;
    return item;
}

Item Item::makePotion(std::uint32_t spellId) {
    // Draws from the process-wide rand() state, so the appearance depends on every earlier rand()
    // call and on the seed.
    return makePotion(spellId, static_cast<std::uint32_t>(std::rand()));
}

Item Item::makePotion(std::uint32_t spellId, std::uint32_t appearanceDraw) {
    const auto& db = ItemDatabase::instance();
    if (!db.baseById(kPotionBase)) throw std::runtime_error("The item table has no \"Potion\".");
    ItemDescriptor d;
    d.baseId = kPotionBase;
    d.content = spellId;
    d.type = kItemTypePotion;
    // The appearance is drawn from the potion words; without any the default stays
    // rather than dividing by an empty list.
    auto words = db.adjectivesByType().find(kItemTypePotion);
    if (words != db.adjectivesByType().end() && !words->second.empty())
        d.appearance = crc32OfString(words->second[appearanceDraw % words->second.size()]);
    Item item;
    item.setDescriptor(d);
    // Set after setDescriptor, which leaves identified unchanged.
    item.identified = spellId == 0;
    return item;
}

Item Item::makeScroll(std::uint32_t spellId) {
    const auto& db = ItemDatabase::instance();
    if (!db.baseById(kScrollBase)) throw std::runtime_error("The item table has no \"Scroll\".");
    ItemDescriptor d;
    d.baseId = kScrollBase;
    d.content = spellId;
    d.type = kItemTypeScroll;
    Item item;
    item.setDescriptor(d);
    item.identified = true;
    return item;
}

void Item::clear() {
    identifiedName = "";
    unidentifiedName = "";
    cachedWeight = -1.0f;
    cachedBaseIndex = -1;
    status.fill(0);
    tag = 0;
    descriptor = ItemDescriptor{};
    // Setting kNoBase after the reset is what makes empty() true; the caches go back to their
    // not-computed sentinels.
    descriptor.baseId = ItemDescriptor::kNoBase;
}

void Item::setFromText(const std::string& fullName, const std::string& visibleName, std::int16_t tagValue) {
    clear();
    // An empty full name gives the empty item, and identified keeps its old value because clear()
    // leaves it alone.
    if (fullName.empty()) return;
    tag = tagValue;
    identified = fullName == visibleName;
    const auto& db = ItemDatabase::instance();
    ItemDescriptor d;
    bool parsed = true;
    try {
        // A runtime_error from parsing is handled the same way as a parse that yields an empty
        // descriptor.
        d = db.parseTexts(fullName, visibleName, identified, tag);
    } catch (const std::runtime_error&) {
        parsed = false;
    }
    if (parsed && !d.empty()) {
        descriptor = d;
        identifiedName = db.itemName(d, true);
        unidentifiedName = db.itemName(d, false);
        return;
    }
    // A text that names no item becomes the fallback item (its tag is lost).
    if (db.baseById(kFallbackItemBase)) {
        *this = fromBaseId(kFallbackItemBase);
    } else {
        // The tag was set above, so clearing again keeps a table without the fallback base from
        // producing an empty item that still carries a tag.
        clear();
    }
}

void Item::setDescriptor(const ItemDescriptor& d) {
    const auto& db = ItemDatabase::instance();
    descriptor = d;
    identifiedName = db.itemName(d, true);
    unidentifiedName = db.itemName(d, false);
    // Weight and base index both depend on the descriptor, so a new descriptor invalidates both
    // caches.
    cachedWeight = -1.0f;
    cachedBaseIndex = -1;
}

void Item::wearOffStatus(float elapsedSeconds) {
    static constexpr int kTemporary[] = {kStatusFireWeapon, kStatusIceWeapon, kStatusShockWeapon, kStatusEnchantWeapon};
    for (int bit : kTemporary) {
        if (!hasStatus(bit)) continue;
        const double r = unitDraw();
        // Survival falls geometrically with time: after 600 s, p is 0.9988454^600, about 0.5, so
        // half the enchantments fade in ten minutes; each bit takes its own draw.
        const float p = std::pow(0.9988454f, elapsedSeconds);
        if (r > p) setStatus(bit, false);
    }
}

bool Item::hasStatus(int bit) const {
    if (bit < 0 || bit >= kStatusBytes * 8) return false;
    // Bit 13, for example, is read from byte 1 at shift 5; bits outside 0 to 79 read as unset.
    return (status[static_cast<std::size_t>(bit / 8)] >> (bit % 8)) & 1u;
}

void Item::setStatus(int bit, bool on) {
    if (bit < 0 || bit >= kStatusBytes * 8) return;
    auto& byte = status[static_cast<std::size_t>(bit / 8)];
    const auto mask = static_cast<std::uint8_t>(1u << (bit % 8));
    byte = on ? static_cast<std::uint8_t>(byte | mask) : static_cast<std::uint8_t>(byte & ~mask);
}

std::int32_t Item::type() const {
    // The placeholder base reports the generic type whatever its descriptor says.
    if (empty() || descriptor.baseId == kGenericPlaceholderBase) return kItemTypeGeneric;
    return descriptor.type;
}

std::string Item::displayName() const {
    if (isContainer()) {
        const auto& services = itemServices();
        // A missing hook or an unknown tag gives the empty text.
        const std::string* name = services.containerName ? services.containerName(tag) : nullptr;
        return name ? *name : std::string();
    }
    return identified ? identifiedName : unidentifiedName;
}

std::uint32_t Item::identityHash() const {
    const std::string_view bytes(reinterpret_cast<const char*>(status.data()), status.size());
    // The tag is sign-extended, so a tag of -1 contributes 0xFFFFFFFF; identification flips only
    // the lowest bit.
    return crc32(identifiedName) ^ crc32Update(0, bytes) ^
           static_cast<std::uint32_t>(static_cast<std::int32_t>(tag)) ^ (identified ? 1u : 0u);
}

Color32 Item::nameColor() const {
    Color32 c = 0xFFE2C081u;  // tan
    if (empty()) return c;
    // The checks run in order and later ones overwrite earlier ones, so green bases win over pink,
    // pink over grey, grey over orange, and orange over teal.
    if (value() > 150) c = 0xFF00B6B6u;  // teal
    if (!identified) c = 0xFFFF560Bu;                                          // orange
    if (hasStatus(kStatusBroken)) c = 0xFF646464u;                             // grey
    if (hasStatus(kStatusEnchantWeapon) || hasStatus(kStatusFireWeapon) || hasStatus(kStatusShockWeapon) ||
        hasStatus(kStatusIceWeapon))
        c = 0xFFFFAEC9u;  // pink
    for (std::uint32_t green : kGreenItemBases)
        if (descriptor.baseId == green) c = 0xFF04C800u;
    return c;
}

std::string Item::nameWithColorCoding() const {
    char colour[16];
    // Prints the colour as eight lower-case hex digits, for example ffe2c081 for tan.
    std::snprintf(colour, sizeof colour, "%08x", nameColor());
    // The name goes in as text, never as a format, and is not cut: the closing tag
    // must always be there.
    return std::string("<color=\"") + colour + "\">" + displayName() + "</color>";
}

bool Item::matches(const Item& o) const {
    const auto& a = descriptor;
    const auto& b = o.descriptor;
    return a.baseId == b.baseId && a.bonus == b.bonus && a.material == b.material &&
           a.preAttribute == b.preAttribute && a.postAttribute == b.postAttribute && a.race == b.race &&
           a.content == b.content && a.cursed == b.cursed;
}

float Item::weight() const {
    if (empty()) return 0.0f;
    if (isContainer()) {
        const auto& services = itemServices();
        const std::vector<Item>* items = services.containerItems ? services.containerItems(tag) : nullptr;
        if (!items) return 0.0f;
        // A container found inside itself (bad save data) weighs nothing the second time.
        ContainerVisit visit(tag);
        if (!visit.first()) return 0.0f;
        // The sum is cut to whole pounds at every step.
        std::int32_t sum = 0;
        // Truncation happens after each addition: three items of 0.6 lb weigh 0, because each step
        // gives int(0 + 0.6) = 0.
        for (const auto& inner : *items) sum = static_cast<std::int32_t>(static_cast<float>(sum) + inner.weight());
        return static_cast<float>(sum);
    }
    // Only non-container weights are cached; a container is summed afresh each time, so changes to
    // its contents show at once.
    if (cachedWeight != -1.0f) return cachedWeight;
    const auto& db = ItemDatabase::instance();
    float w = 0.0f;
    if (const BaseItem* base = db.baseOf(*this)) {
        w = base->Weight;
        // A countable base of 0.1 lb with a count of 30 weighs 3 lb; a material factor of 2 then
        // makes it 6 lb.
        if (base->countable()) w = static_cast<float>(descriptor.count) * w;
    }
    // An adjective id with no record leaves the weight unchanged.
    if (const auto* race = db.raceById(descriptor.race)) w *= race->WeightMul;
    if (const auto* material = db.materialById(descriptor.material)) w *= material->WeightMul;
    if (const auto* pre = db.preAttributeById(descriptor.preAttribute)) w *= pre->WeightMul;
    cachedWeight = w;
    return w;
}

ItemSpriteDef Item::spriteDef() const {
    const auto& db = ItemDatabase::instance();
    if (const auto* post = db.postAttributeById(descriptor.postAttribute); post && post->hasOverrideGraphics)
        return post->OverrideGraphics.def;
    // A base texture of -1 means the graphics never resolved, so the default sprite is used.
    if (const BaseItem* base = db.baseOf(*this); base && base->Graphics.def.texture != -1) return base->Graphics.def;
    return kDefaultItemSprite;
}

const Item* Item::findMatching(const std::vector<Item>& items, const Item& pattern) {
    // Returns the first match. The pointer points into the vector, so it is valid only until the
    // vector reallocates or that element is erased.
    for (const auto& item : items)
        if (item.matches(pattern)) return &item;
    return nullptr;
}

Item* Item::findMatching(std::vector<Item>& items, const Item& pattern) {
    for (auto& item : items)
        if (item.matches(pattern)) return &item;
    return nullptr;
}

bool Item::containsMatching(const std::vector<Item>& items, const Item& pattern) {
    return findMatching(items, pattern) != nullptr;
}

}  // namespace drav
