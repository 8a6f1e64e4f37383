// The properties of an item that are worked out from the item tables on demand:
// kind, damage, ranges, armour, goodness, value, tags, actions. Only weight and value
// are cached; everything else is cheap enough to compute each time.
#include "rpg/ItemQueries.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string>

#include "core/IntClamp.h"
#include "core/Crc32.h"
#include "rpg/Item.h"
#include "rpg/RpgIds.h"

namespace drav {

namespace {

// Ids of the containers whose value is being summed on this thread, innermost last. ContainerVisit
// pushes and pops this list, so a container that holds itself, directly or through another
// container, is counted once instead of recursing without end. Being thread_local, threads summing
// the same container do not see each other's visits.
thread_local std::vector<int> containersBeingSummed;

bool isArmourSlotType(std::int32_t type) {
    return type == kItemTypeCloak || type == kItemTypeArmour || type == kItemTypeShield ||
           type == kItemTypeGauntlets || type == kItemTypeBoots || type == kItemTypeHelmet;
}

bool holdsSpell(std::int32_t type) {
    return type == kItemTypePotion || type == kItemTypeScroll || type == kItemTypeBook || type == kItemTypeWand;
}

std::string hexId(std::uint32_t id) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "0x%08X", id);
    return buf;
}

}  // namespace

// Only the first visit of an id pushes it. Nested visits of the same id leave the list untouched
// and report first() as false.
ContainerVisit::ContainerVisit(int containerId) : id_(containerId) {
    first_ = std::find(containersBeingSummed.begin(), containersBeingSummed.end(), id_) == containersBeingSummed.end();
    if (first_) containersBeingSummed.push_back(id_);
}

// Pops only what the constructor pushed. Visits must end in the reverse order of their start, as
// scoped objects do, so that pop_back removes this id and not another.
ContainerVisit::~ContainerVisit() {
    if (first_) containersBeingSummed.pop_back();
}

// ---------------------------------------------------------------------------------
// Kind and tags

std::int32_t Item::weaponKind() const {
    // Zero for any item whose base is missing or is not a weapon.
    const BaseItem* base = ItemDatabase::instance().baseOf(*this);
    return base && base->ItemType == kItemTypeWeapon ? base->WeaponData.Type : 0;
}

// Decided first by the descriptor's type, then by the base's weapon kind, and last by three fixed
// bases that need two hands whatever their kind.
bool Item::requiresTwoHands() const {
    if (empty() || descriptor.baseId == kGenericPlaceholderBase || descriptor.type != kItemTypeWeapon) return false;
    switch (weaponKind()) {
        case kWeapon2hSword:
        case kWeapon2hAxe:
        case kWeaponBow:
        case kWeaponCrossbow:
        case kWeaponStaff:
        case kWeaponBlowpipe:
            return true;
        default:
            break;
    }
    // checkItemQueryContent, at the end of this file, reports these ids when they are absent from
    // the tables or are not weapons.
    return descriptor.baseId == kMaulBase || descriptor.baseId == kTwoHandedBases[0] ||
           descriptor.baseId == kTwoHandedBases[1];
}

bool Item::isThrowable() const {
    const BaseItem* base = ItemDatabase::instance().baseOf(*this);
    return base && base->ItemType == kItemTypeWeapon && base->WeaponData.Throwable;
}

bool Item::allowsAction(int action) const {
    const BaseItem* base = ItemDatabase::instance().baseOf(*this);
    return base && base->PossibleActions.count(action) != 0;
}

// Any of the five tables can grant the tag. They are tried in the order base, material, race,
// pre-attribute, post-attribute, and the first that holds it answers true.
bool Item::hasTag(std::uint32_t tagId) const {
    if (empty()) return false;
    const auto& db = ItemDatabase::instance();
    if (const BaseItem* base = db.baseOf(*this); base && base->Tags.count(tagId)) return true;
    if (const auto* m = db.materialOf(*this); m && m->ProvidesTags.count(tagId)) return true;
    if (const auto* r = db.raceOf(*this); r && r->ProvidesTags.count(tagId)) return true;
    if (const auto* p = db.preAttributeOf(*this); p && p->ProvidesTags.count(tagId)) return true;
    if (const auto* p = db.postAttributeOf(*this); p && p->ProvidesTags.count(tagId)) return true;
    return false;
}

bool Item::hasStunningAttack() const { return hasTag(kStunningAttackTag); }

// Gives 0 for items that take no damage, 2 for potions and elixirs, and 1 for the listed equipment
// types and any type outside 1..28, unless the base carries the undamageable tag. The material
// test comes first, so items of that material are never damaged, whatever their type.
int Item::damageableKind() const {
    if (empty() || descriptor.material == kUndamageableMaterial) return 0;
    const std::int32_t t = type();
    if (t == kItemTypePotion || t == kItemTypeElixir) return 2;
    const bool equipment = t == kItemTypeArmour || t == kItemTypeWeapon || t == kItemTypeShield ||
                           t == kItemTypeGauntlets || t == kItemTypeBoots || t == kItemTypeHelmet ||
                           t == kItemType18 || t == kItemTypeKey || t == kItemTypeInstrument || t < 1 || t > 28;
    if (!equipment) return 0;
    const BaseItem* base = ItemDatabase::instance().baseOf(*this);
    return base && base->Tags.count(kUndamageableTag) ? 0 : 1;
}

// ---------------------------------------------------------------------------------
// Numbers

std::int32_t Item::goodness() const {
    // Sums in 64 bits so the parts cannot overflow before the clamp. Example: bonus +2, base 1,
    // material 3 and broken gives 2 + 1 + 3 - 5 = 1.
    if (empty()) return 0;
    const auto& db = ItemDatabase::instance();
    std::int64_t g = descriptor.bonus;
    if (const BaseItem* base = db.baseOf(*this)) g += base->Bonus;
    if (const auto* p = db.preAttributeOf(*this)) g += p->Bonus;
    if (const auto* r = db.raceOf(*this)) g += r->Bonus;
    if (const auto* m = db.materialOf(*this)) g += m->Bonus;
    if (hasStatus(kStatusBroken)) g -= 5;
    return clampToInt32(g);
}

std::int32_t Item::weaponDamage() const {
    const auto& db = ItemDatabase::instance();
    const BaseItem* base = db.baseOf(*this);
    if (!base || base->ItemType != kItemTypeWeapon) return 0;
    std::int32_t d = base->WeaponData.Damage;
    // A base damage of 0 or less is returned as it is, without goodness or multiplier.
    if (d <= 0) return d;
    d = clampToInt32(std::int64_t{d} + goodness());
    if (const auto* pre = db.preAttributeOf(*this)) {
        // Example: damage 6 and goodness 3 give 9; a multiplier of 1.5 makes 13.5, which rounds to
        // 14. The product is taken in float, so very large damages lose precision before rounding.
        const float scaled = static_cast<float>(d) * pre->DamageMultiplier;
        d = clampToInt32(static_cast<double>(std::round(scaled)));  // halves away from zero
    }
    return d;
}

std::int32_t Item::throwDamage() const {
    const BaseItem* base = ItemDatabase::instance().baseOf(*this);
    // Unlike weaponDamage, any base is accepted, and so is none. Goodness is added even when
    // ThrowDamage is 0.
    return clampToInt32(std::int64_t{base ? base->WeaponData.ThrowDamage : 0} + goodness());
}

std::int32_t Item::rangedAttackRange() const {
    const auto& db = ItemDatabase::instance();
    std::int64_t r = 0;
    if (const BaseItem* base = db.baseOf(*this)) r += base->WeaponData.ShootRange;
    if (const auto* pre = db.preAttributeOf(*this)) r += pre->ShootRangeBonus;
    if (const auto* race = db.raceOf(*this)) r += race->ShootRangeBonus;
    return clampToInt32(r);
}

std::int32_t Item::throwRange() const {
    const auto& db = ItemDatabase::instance();
    // Starts from goodness, so every bonus lengthens the throw. rangedAttackRange ignores
    // goodness.
    std::int64_t r = goodness();
    if (const BaseItem* base = db.baseOf(*this)) r += base->WeaponData.ThrowRange;
    if (const auto* post = db.postAttributeOf(*this)) r += post->ThrowRangeBonus;
    if (const auto* pre = db.preAttributeOf(*this)) r += pre->ThrowRangeBonus;
    if (const auto* race = db.raceOf(*this)) r += race->ThrowRangeBonus;
    return clampToInt32(r);
}

std::int32_t Item::knockback() const {
    const std::int32_t kind = weaponKind();
    // Ranged weapons have no knockback at all, whatever their attributes or material.
    if (kind == kWeaponBow || kind == kWeaponCrossbow || kind == kWeaponBlowpipe) return 0;
    const auto& db = ItemDatabase::instance();
    std::int64_t k = 0;
    if (const BaseItem* base = db.baseOf(*this)) k = base->WeaponData.KnockbackBonus;
    // Kind 0 is also what every non-weapon answers, so they lose the point too.
    if (kind == kWeaponSword || kind == kWeaponDagger) k -= 1;
    if (const auto* pre = db.preAttributeOf(*this)) k += pre->KnockbackBonus;
    if (const auto* m = db.materialOf(*this)) k += m->KnockbackBonus;
    return clampToInt32(k);
}

float Item::spellDamageMultiplier(int spellKind) const {
    const auto& db = ItemDatabase::instance();
    float m = 1.0f;
    if (const BaseItem* base = db.baseOf(*this)) {
        auto it = base->SpellDamageMul.find(spellKind);
        if (it != base->SpellDamageMul.end()) m = it->second;
    }
    const std::uint32_t post = descriptor.postAttribute;
    // The base's per-kind multiplier (1 when it has none) is raised only when the post-attribute
    // matches the kind: fire with 4, ice with 3, shock with 5.
    const bool strengthens = (post == kFireSpellPostAttribute && spellKind == 4) ||
                             (post == kIceSpellPostAttribute && spellKind == 3) ||
                             (post == kShockSpellPostAttribute && spellKind == 5);
    // Example: goodness 4 and a base multiplier of 1 give 4 * 0.05 + 1.1 = 1.3.
    if (strengthens) return (static_cast<float>(goodness()) * 0.05f + 1.1f) * m;
    return m;
}

std::int32_t Item::armourClass() const {
    const BaseItem* base = ItemDatabase::instance().baseOf(*this);
    std::int64_t a = base ? base->ArmourData.AC : 0;
    if (descriptor.postAttribute == kArmourClassPostAttribute) a += 3;
    // Goodness is added only to a nonzero armour class or to an armour-slot type. A ring with no
    // AC gains none from its bonuses.
    if (a != 0 || isArmourSlotType(type())) a += goodness();
    // In this order, each division cut toward zero.
    if (descriptor.preAttribute == kArmourFiveHalvesPreAttribute) a = a * 5 / 2;
    if (descriptor.preAttribute == kArmourThreeHalvesPreAttribute) a = a * 3 / 2;
    if (hasStatus(kStatusBroken)) a /= 2;
    return clampToInt32(a);
}

std::int32_t Item::defensiveBonus() const {
    const BaseItem* base = ItemDatabase::instance().baseOf(*this);
    std::int64_t a = base ? base->ArmourData.DB : 0;
    if (descriptor.postAttribute == kDefensiveBonusPostAttribute) a += 3;
    // Unlike the armour class, the test reads the descriptor's own type.
    if (a != 0 || isArmourSlotType(descriptor.type)) a += goodness();
    if (hasStatus(kStatusBroken)) a /= 2;
    // The floor at 0 comes after halving. Example: -5 when broken becomes -2, since the division
    // cuts toward zero, and Blessed then makes it 0.
    if (descriptor.preAttribute == kNonNegativeDefencePreAttribute && a < 0) a = 0;
    return clampToInt32(a);
}

std::int32_t Item::resistBonus(int kind) const {
    // Only kinds 0 to 5 index the ResistBonus arrays. Any other kind, and any empty item, gives 0.
    if (empty() || kind < 0 || kind >= 6) return 0;
    const auto& db = ItemDatabase::instance();
    const auto k = static_cast<std::size_t>(kind);
    std::int64_t r = 0;
    if (const BaseItem* base = db.baseOf(*this)) r += base->ResistBonus[k];
    if (const auto* post = db.postAttributeOf(*this)) r += post->ResistBonus[k];
    if (const auto* m = db.materialOf(*this)) r += m->ResistBonus[k];
    return clampToInt32(r);
}

std::int32_t Item::rechargeCost() const {
    const ItemSpell* spell = ItemDatabase::instance().spellById(descriptor.content);
    const std::int64_t d = spell ? spell->level : 0;
    // Spells above level 13 would give a negative cost (the shop paying the player);
    // no such spell goes on a wand, but the cost is kept at 0 or more all the same.
    const std::int64_t cost = (8 * d * d * d + 8) * (14 - d);
    return clampToInt32(std::max<std::int64_t>(cost, 0));
}

// ---------------------------------------------------------------------------------
// Value

std::int32_t Item::baseValue() const {
    // r is the raw price, C a constant addition, W a per-pound addition and M the multiplier. They
    // combine at the end as ((m - 1) * 2 + r) * m + C + W, with m at least 0.1.
    const auto& db = ItemDatabase::instance();
    double r = 1.0;
    std::int32_t C = 0;
    double W = 0.0;
    double M = 1.0;

    const BaseItem* base = db.baseOf(*this);
    if (base) {
        r = base->Price;
        // Unique bases return their price untouched, skipping spell, bonus and attributes.
        if (base->Unique) return clampToInt32(static_cast<double>(base->Price));
        // Countable items price the whole stack: 20 at 2 each give 40.
        if (base->countable()) r = static_cast<double>(descriptor.count) * base->Price;
    }

    const std::int32_t t = type();
    if (holdsSpell(t) && descriptor.content != 0) {
        const ItemSpell* spell = db.spellById(descriptor.content);
        const std::int64_t L = spell ? spell->level : 0;
        const double levelFactor = static_cast<double>(L * L + 1);
        if (t == kItemTypeWand) {
            if (!(base && base->endlessCharges())) {
                // Charges below 0 count as none, and a spell of level 10 or more (whose
                // full load would be 0 charges) counts as fully charged with any charge
                // left, rather than dividing by 0 or a negative load.
                const std::int64_t load = 10 - L;
                // The item's tag is read as the charge count, and min caps it at a full load.
                const std::int64_t charges = std::max<std::int64_t>(tag, 0);
                if (load > 0) {
                    // Example: a level 2 spell, price 100 and 4 charges give load 8 and factor 5,
                    // so 5 * 100 * 4 / 8 + 5 = 255.
                    r = levelFactor * r * static_cast<double>(std::min(charges, load)) / static_cast<double>(load) + 5.0;
                } else {
                    r = levelFactor * r * (charges > 0 ? 1.0 : 0.0) + 5.0;
                }
            }
        } else {
            r = levelFactor * r;
        }
        // Applied after the charge scaling, so it also scales the flat 5 a wand adds.
        if (spell) r *= spell->priceFactor;
    }

    // The bonus is the one the item's texts name, as a shop reads it. Texts that no
    // longer read (bad data) fall back to the item's own bonus instead of failing
    // while a screen draws the name.
    std::int32_t b = descriptor.bonus;
    try {
        b = db.itemFromText(*this).bonus;
    } catch (const std::exception&) {
    }
    // Only a positive bonus sets these. Example: +2 gives C = 1000 and M = 2 * 2^1.5 + 1, about
    // 6.66. A negative bonus is handled further down.
    if (b > 0) {
        C = clampToInt32(std::int64_t{500} * b);
        M = 2.0 * std::pow(static_cast<double>(b), 1.5) + 1.0;
    }

    // Up to four pricing records, one for each attribute that the descriptor names and the tables
    // hold, in the order material, race, pre-attribute, post-attribute.
    const ItemPricing* pricing[4] = {};
    std::size_t n = 0;
    if (descriptor.material != 0)
        if (const auto* m = db.materialOf(*this)) pricing[n++] = &m->Pricing;
    if (descriptor.race != 0)
        if (const auto* race = db.raceOf(*this)) pricing[n++] = &race->Pricing;
    if (descriptor.preAttribute != 0)
        if (const auto* pre = db.preAttributeOf(*this)) pricing[n++] = &pre->Pricing;
    if (descriptor.postAttribute != 0)
        if (const auto* post = db.postAttributeOf(*this)) pricing[n++] = &post->Pricing;
    // Every addition is made before any multiplication, so MultiplyMultiplier also scales the
    // added parts, and the order of the records does not change M.
    for (std::size_t i = 0; i < n; ++i) {
        M += pricing[i]->AddToMultiplier;
        // C passes through float on each addition, so large sums lose precision before the clamp.
        C = clampToInt32(static_cast<double>(static_cast<float>(C) + pricing[i]->ConstantAdd));
        W += static_cast<double>(weight() * pricing[i]->ExtraValuePerPound);
    }
    for (std::size_t i = 0; i < n; ++i) M *= pricing[i]->MultiplyMultiplier;

    // A negative bonus takes 2 off the multiplier after the attributes. The 0.1 floor keeps it
    // positive: with M = 1 and r = 100, this gives ((0.1 - 1) * 2 + 100) * 0.1, about 9.8.
    if (b < 0) M -= 2.0;
    const double m = std::max(0.1, M);
    // Example: r = 100 and bonus +1 with no attributes give C = 500 and M = 3, so (2 * 2 + 100) *
    // 3 + 500 = 812.
    return clampToInt32(((m - 1.0) * 2.0 + r) * m + static_cast<double>(C) + W);
}

std::int32_t Item::cachedValue() const {
    const auto& db = ItemDatabase::instance();
    std::int32_t v = 0;
    // Keyed only by full name and tag. Once stored, a price is returned for any item with that
    // name and tag, whatever its other fields.
    if (db.cachedValue(identifiedName, tag, v)) return v;
    v = baseValue();
    db.storeValue(identifiedName, tag, v);
    return v;
}

std::int32_t Item::value() const {
    // A container sums the values of its contents, recursing through nested containers. Its own
    // price is not included.
    if (!isContainer()) return cachedValue();
    const auto& services = itemServices();
    const std::vector<Item>* items = services.containerItems ? services.containerItems(tag) : nullptr;
    if (!items) return 0;
    ContainerVisit visit(tag);
    // A container with no item list, or one already being summed on this thread, is worth 0. In a
    // loop of containers, each one therefore adds once.
    if (!visit.first()) return 0;
    std::int64_t sum = 0;
    for (const auto& inner : *items) sum += inner.value();
    return clampToInt32(sum);
}

// The cache is keyed by the full name text and the tag themselves: two different
// items whose name checksum and tag happen to combine to the same number must not
// share a price. It lives with the tables, so new tables never see old prices.
bool ItemDatabase::cachedValue(const char* fullName, std::int16_t tag, std::int32_t& value) const {
    std::lock_guard<std::mutex> guard(valueLock_);
    // A null name is keyed as the empty string, so null and "" share entries.
    auto it = valueCache_.find({std::string(fullName ? fullName : ""), tag});
    if (it == valueCache_.end()) return false;
    value = it->second;
    return true;
}

void ItemDatabase::storeValue(const char* fullName, std::int16_t tag, std::int32_t value) const {
    std::lock_guard<std::mutex> guard(valueLock_);
    // emplace keeps the first value stored for a key, so a later store for the same name and tag
    // leaves it unchanged.
    valueCache_.emplace(std::make_pair(std::string(fullName ? fullName : ""), tag), value);
}

bool ItemDatabase::canBeEnchanted(const Item& item) const {
    ItemDescriptor d;
    try {
        // The descriptor is read again from the texts, not taken from the item, so the answer
        // follows what the names say.
        d = itemFromText(item);
    } catch (const std::exception&) {
        return false;  // texts that no longer read name nothing to enchant
    }
    const BaseItem* base = baseById(d.baseId);
    // Says no for a base id the tables lack, for unique bases, for types outside the eight listed,
    // and for a post-attribute that excludes the item's type.
    if (!base || base->Unique) return false;
    switch (d.type) {
        case kItemTypeWeapon:
        case kItemTypeHelmet:
        case kItemTypeAmulet:
        case kItemTypeCloak:
        case kItemTypeArmour:
        case kItemTypeShield:
        case kItemTypeGauntlets:
        case kItemTypeRing:
            break;
        default:
            return false;
    }
    if (d.postAttribute != 0)
        if (const auto* post = postAttributeById(d.postAttribute); post && post->NoBonusWithItemTypes.count(d.type))
            return false;
    return true;
}

// ---------------------------------------------------------------------------------
// Content

std::vector<ItemDataFault> checkItemQueryContent(const ItemDatabase& db) {
    // Collects one fault for each fixed-id record that the queries above rely on and that is
    // missing or of the wrong type. Nothing is thrown. An empty result means every such id
    // resolves.
    std::vector<ItemDataFault> out;
    auto label = [](const std::string& name, std::uint32_t id) { return "\"" + name + "\" (" + hexId(id) + ")"; };
    // A type below 0 skips the type test and only requires the base to exist.
    auto needBase = [&](const char* name, std::uint32_t id, std::int32_t type, const char* why) {
        const BaseItem* b = db.baseById(id);
        if (!b) {
            out.push_back({ItemDatabase::kItemsFile, "BaseItemData", label(name, id), std::string("is missing: ") + why});
        } else if (type >= 0 && b->ItemType != type) {
            out.push_back({ItemDatabase::kItemsFile, "ItemType", label(name, id),
                           "must be of type " + itemTypeName(type) + ": " + why});
        }
    };
    needBase("Maul", kMaulBase, kItemTypeWeapon, "a weapon that always needs two hands");
    for (int i = 0; i < 2; ++i)
        needBase(kTwoHandedBaseNames[i], kTwoHandedBases[i], kItemTypeWeapon, "a weapon that always needs two hands");
    needBase(kUniqueFallbackName, kUniqueFallbackBase, -1, "what a forced unique gives once every unique is found");
    // A missing fallback gives its one fault through needBase and none here. This test only fires
    // when the record exists and is unique.
    if (const BaseItem* b = db.baseById(kUniqueFallbackBase); b && b->Unique)
        out.push_back({ItemDatabase::kItemsFile, "Unique", label(kUniqueFallbackName, kUniqueFallbackBase),
                       "the fallback of the unique items must not be unique itself"});

    struct Adjective {
        std::uint32_t id;
        const char* name;
        const char* table;
        const char* why;
    };
    const Adjective adjectives[] = {
        {kUndamageableMaterial, "Adamant", "Materials", "blows never harm items of this material"},
        {kFireSpellPostAttribute, kFireSpellPostAttributeName, "PostAttributes", "strengthens fire spells"},
        {kIceSpellPostAttribute, kIceSpellPostAttributeName, "PostAttributes", "strengthens ice spells"},
        {kShockSpellPostAttribute, kShockSpellPostAttributeName, "PostAttributes", "strengthens shock spells"},
        {kArmourClassPostAttribute, "of warding", "PostAttributes", "adds 3 to the armour class"},
        {kDefensiveBonusPostAttribute, "of evasion", "PostAttributes", "adds 3 to the defensive bonus"},
        {kArmourFiveHalvesPreAttribute, "Reinforced", "PreAttributes", "multiplies the armour class by 5/2"},
        {kArmourThreeHalvesPreAttribute, "Padded", "PreAttributes", "multiplies the armour class by 3/2"},
        {kNonNegativeDefencePreAttribute, "Blessed", "PreAttributes", "keeps the defensive bonus from going below 0"},
    };
    // Each id is matched only within its named table, against the checksum of each record's name.
    // A record spelled differently therefore counts as missing.
    for (const auto& a : adjectives) {
        const std::string table = a.table;
        bool found = false;
        if (table == "Materials")
            for (const auto& m : db.materials()) found = found || crc32OfString(m.Name) == a.id;
        if (table == "PreAttributes")
            for (const auto& p : db.preAttributes()) found = found || crc32OfString(p.Name) == a.id;
        if (table == "PostAttributes")
            for (const auto& p : db.postAttributes()) found = found || crc32OfString(p.Name) == a.id;
        if (!found)
            out.push_back({ItemDatabase::kItemGenFile, a.table, label(a.name, a.id), std::string("is missing: ") + a.why});
    }
    return out;
}

}  // namespace drav
