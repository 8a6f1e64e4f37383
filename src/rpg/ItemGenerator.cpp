#include "rpg/ItemGenerator.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <limits>

#include "bindings/PartyBindings.h"
#include "core/Crc32.h"
#include "core/Random.h"
#include "rpg/RpgIds.h"
#include "script/ScriptEnvironment.h"
#include "script/ScriptHost.h"
#include "spells/SpellDatabase.h"

namespace drav {

namespace {

std::atomic<GeneratedUniqueItems*>& installedUniques() {
    static std::atomic<GeneratedUniqueItems*> installed{nullptr};
    return installed;
}

std::string hexId(std::uint32_t id) {
    char buf[16];
    // Always eight uppercase hex digits, e.g. 255 becomes "0x000000FF", so ids line up in error
    // messages.
    std::snprintf(buf, sizeof buf, "0x%08X", id);
    return buf;
}

std::string typeLabel(std::int32_t type) {
    const std::string name = itemTypeName(type);
    // Types that itemTypeName does not know still get a readable label, e.g. "type 42".
    return name.empty() ? "type " + std::to_string(type) : name;
}

// next(R): an integer in 0 to 16777215.
std::int32_t next(Random& r) { return r.drawInt24(); }

// Goodness bounds grow by doubling; they stop at the int range instead of overflowing.
std::int32_t doubledPlusTwo(std::int32_t v) {
    // Computed in 64 bits so that bound x 2 + 2 cannot overflow before the clamp, e.g. 2000000000
    // gives 4000000002, which clamps to 2147483647; -1 gives 0.
    const std::int64_t d = std::int64_t{v} * 2 + 2;
    return static_cast<std::int32_t>(
        std::clamp<std::int64_t>(d, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}

// An index into candidates with weights: the only one directly, several by weight.
std::size_t pickIndex(Random& r, const std::vector<double>& weights) {
    // With a single candidate no draw is taken, so the sequence of later draws differs from a case
    // with two or more candidates.
    if (weights.size() == 1) return 0;
    return static_cast<std::size_t>(r.weightedIndex(weights));
}

// The type of one draw over the definition's weighted item types. Weights missing
// at the end of the list count as 0.
std::int32_t drawItemType(Random& r, const ItemGenerationDef& def) {
    // A single type is returned without a draw, whatever its weight.
    if (def.itemTypes.size() == 1) return def.itemTypes.front();
    // Weights beyond the number of types are ignored and missing ones stay 0, so the two vectors
    // may differ in length without an out-of-range read.
    std::vector<double> weights(def.itemTypes.size(), 0.0);
    for (std::size_t i = 0; i < weights.size() && i < def.itemTypeWeights.size(); ++i)
        weights[i] = def.itemTypeWeights[i];
    return def.itemTypes[static_cast<std::size_t>(r.weightedIndex(weights))];
}

bool containsType(const std::vector<std::int32_t>& types, std::int32_t type) {
    return std::find(types.begin(), types.end(), type) != types.end();
}

bool carriesAll(const BaseItem& base, const std::set<std::uint32_t>& tags) {
    // std::includes needs both ranges sorted in the same order; an empty tag set is always
    // included, so definitions without required tags pass every base.
    return std::includes(base.Tags.begin(), base.Tags.end(), tags.begin(), tags.end());
}

constexpr std::int32_t kNeverOnRandomItemsLevel = 99;

// The spells a special generator may put on an item: the spell table in its order,
// without the default record at its end (no spell anyone can find) and without the
// spells of level 99, which the table keeps off random items however wide the window.
template <class Allowed, class InWindow>
void spellCandidates(Allowed allowed, InWindow inWindow, std::vector<const Spell*>& spells,
                     std::vector<double>& weights) {
    const auto& records = SpellDatabase::instance().records();
    // Only the first kSpellCount records are read, so the extra record kept at the end of the
    // table is never offered.
    const std::size_t n = std::min(records.size(), SpellDatabase::kSpellCount);
    for (std::size_t i = 0; i < n; ++i) {
        const Spell& s = records[i];
        if (s.level >= kNeverOnRandomItemsLevel) continue;
        // spells and weights are filled together, so the index pickIndex returns over weights
        // addresses the same spell in spells.
        if (!allowed(s) || !inWindow(static_cast<std::int32_t>(s.level))) continue;
        spells.push_back(&s);
        weights.push_back(s.generationWeight);
    }
}

// Callers such as generateUnique and the special generators can be reached with a null rng, so
// this falls back to sharedRandom() instead of dereferencing null.
Random& drawsOf(const ItemGenerationDef& def) { return def.rng ? *def.rng : sharedRandom(); }

std::string appearanceWord(const ItemGenerationDef& def, std::int32_t type) {
    const auto& words = ItemDatabase::instance().adjectivesByType();
    auto it = words.find(type);
    if (it == words.end() || it->second.empty()) return kDefaultAppearanceText;
    // The word is chosen with the second sequence, not rng, so changing the number of words does
    // not shift the main draws; e.g. a draw of 7 over three words picks index 1.
    return it->second[static_cast<std::size_t>(auxDraw(def)) % it->second.size()];
}

}  // namespace

// ---------------------------------------------------------------------------------

GeneratedUniqueItems& generatedUniqueItems() {
    // Acquire pairs with the release store in setGeneratedUniqueItems, so a thread that sees the
    // pointer also sees the set as it was when installed.
    if (GeneratedUniqueItems* u = installedUniques().load(std::memory_order_acquire)) return *u;
    static GeneratedUniqueItems standIn;
    return standIn;
}

void setGeneratedUniqueItems(GeneratedUniqueItems* uniques) {
    installedUniques().store(uniques, std::memory_order_release);
}

std::int32_t auxDraw(const ItemGenerationDef& def) {
    // Masked to 15 bits so a seeded sequence gives the same 0 to 32767 range that the code expects
    // from rand() values.
    if (def.auxRng) return def.auxRng->drawInt24() & 0x7FFF;
    return std::rand();
}

std::int32_t ItemDescriptor::goodness() const {
    const auto& db = ItemDatabase::instance();
    std::int64_t g = 0;
    // Each part that the tables do not know adds nothing. For example, base 3, a bonus entry of 2
    // and a material of 1 give 6; with an unknown race id it is still 6.
    if (const BaseItem* base = db.baseById(baseId)) g += base->Goodness;
    auto it = db.bonusGoodness().find(bonus);
    if (it != db.bonusGoodness().end()) {
        g += it->second;
    } else if (bonus != 0) {
        // Tables without an entry for bonus 0 still make plain items; any other bonus
        // must have its entry.
        throw std::runtime_error(std::string(ItemDatabase::kItemGenFile) + ": \"BonusGoodness\" has no entry for bonus " +
                                 std::to_string(bonus));
    }
    if (race != 0)
        if (const auto* r = db.raceById(race)) g += r->Goodness;
    if (material != 0)
        if (const auto* m = db.materialById(material)) g += m->Goodness;
    if (preAttribute != 0)
        if (const auto* p = db.preAttributeById(preAttribute)) g += p->Goodness;
    if (postAttribute != 0)
        if (const auto* p = db.postAttributeById(postAttribute)) g += p->Goodness;
    // The sum is kept in 64 bits and clamped, so several large table values cannot wrap into a
    // small or negative goodness.
    return static_cast<std::int32_t>(
        std::clamp<std::int64_t>(g, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}

// ---------------------------------------------------------------------------------
// The generator

struct ItemGenerator::LuaHolder {
    lua::StatePtr state;
    std::unique_ptr<lua::ScriptEnvironment> environment;
    ~LuaHolder() {
        // The environment is built from the state, so it must go while the state still exists.
        environment.reset();  // the environment first, then the state
        state.reset();
    }
};

ItemGenerator::ItemGenerator() : ItemGenerator(generatedUniqueItems()) {}

// Each type with an entry in special_ bypasses the adjective loop entirely; every other type is
// made by adjectiveLoop.
ItemGenerator::ItemGenerator(GeneratedUniqueItems& uniques) : db_(ItemDatabase::instance()), uniques_(&uniques) {
    special_[kItemTypeScroll] = &generateScroll;
    special_[kItemTypePotion] = &generatePotion;
    special_[kItemTypeArrows] = &generateArrows;
    special_[kItemTypeBolts] = &generateBolts;
    special_[kItemTypeBook] = &generateBook;
    special_[kItemTypeWand] = &generateWand;
}

ItemGenerator::~ItemGenerator() = default;

Item ItemGenerator::generate(const ItemGenerationDef& definition) {
    // The caller's definition is never changed; the loop's widening of the goodness bounds applies
    // only to this copy.
    ItemGenerationDef def = definition;
    if (def.rng) {
        // Sharing the caller's generator for both sequences makes a seeded definition repeatable;
        // without a caller generator, auxRng stays null and the second sequence comes from rand().
        if (!def.auxRng) def.auxRng = def.rng;
    } else {
        def.rng = &sharedRandom();
    }
    // The surprise is applied before the unique chance, so a raised bound also widens the goodness
    // window for uniques.
    def.maxGoodness = goodnessSurprise(*def.rng, def.maxGoodness);
    return generateRandom(def);
}

std::int32_t ItemGenerator::goodnessSurprise(Random& r, std::int32_t maxGoodness) {
    // next gives 0 to 16777215, so remainders 0 and 1 pass. A bound of 5 becomes 12 after one
    // passing roll and 26 after two; each further roll can raise it again.
    if (next(r) % 100 < 2) {
        do {
            maxGoodness = doubledPlusTwo(maxGoodness);
        } while (next(r) % 100 < 2);
    }
    return maxGoodness;
}

Item ItemGenerator::generateRandom(ItemGenerationDef& def) {
    Random& r = *def.rng;
    // A forced unique skips the type list, the special generators and the adjective loop, and also
    // returns the non-unique fallback when no unique is left.
    if (def.forceUnique) return generateUnique(def);
    // The chance is tested before the type draw. A result whose base is not marked Unique (the
    // fallback or an empty Item) is dropped, and the ordinary item follows from the draws that
    // remain.
    if (def.canBeUnique && static_cast<float>(r.drawUnit()) < 0.0033333334f) {
        Item unique = generateUnique(def);
        if (const BaseItem* base = db_.baseById(unique.descriptor.baseId); base && base->Unique) return unique;
    }

    std::int32_t type = 0;
    if (!def.itemTypes.empty()) {
        type = drawItemType(r, def);
        // The special generators receive the definition with the raised upper bound, and baseItem
        // plays no part in their result.
        if (auto it = special_.find(type); it != special_.end()) return it->second(def, *uniques_);
    } else if (def.baseItem != 0) {
        // One fixed base and no list of types: the base's own type, made the ordinary way.
        const BaseItem* base = db_.baseById(def.baseItem);
        if (!base)
            throw ItemGenerationError("The item tables have no base item " + hexId(def.baseItem) +
                                      " for the item generation definition (" + def.describe() + ").");
        // Only the base's type is taken here; adjectiveLoop then uses def.baseItem itself on every
        // try.
        type = base->ItemType;
    } else {
        // No types and no base: any kind of item the tables can make, each as likely.
        std::vector<std::int32_t> kinds;
        for (std::int32_t t : db_.supportedItemTypes()) {
            // A type counts as makeable if a special generator covers it or at least one
            // non-unique base item has it, so the even pick below never lands on a type with
            // nothing to make.
            bool makeable = special_.count(t) != 0;
            for (const auto& b : db_.baseItems()) makeable = makeable || (!b.Unique && b.ItemType == t);
            if (makeable) kinds.push_back(t);
        }
        if (kinds.empty())
            throw ItemGenerationError("The item tables support no item type that can be generated (" + def.describe() +
                                      ").");
        // All weights are 1.0, so with four makeable kinds each has a one-in-four chance, apart
        // from any bias in weightedIndex.
        type = kinds[static_cast<std::size_t>(r.weightedIndex(std::vector<double>(kinds.size(), 1.0)))];
        if (auto it = special_.find(type); it != special_.end()) return it->second(def, *uniques_);
    }
    return adjectiveLoop(def, type);
}

Item ItemGenerator::adjectiveLoop(ItemGenerationDef& def, std::int32_t type) {
    Random& r = *def.rng;
    const auto& p = db_.percentages();

    // Definitions no combination can fit are refused before the loop.
    if (def.baseItem != 0) {
        const BaseItem* base = db_.baseById(def.baseItem);
        if (!base)
            throw ItemGenerationError("The item tables have no base item " + hexId(def.baseItem) +
                                      " for the item generation definition (" + def.describe() + ").");
        if (!def.itemTypes.empty() && !containsType(def.itemTypes, base->ItemType))
            throw ItemGenerationError("The base item \"" + base->Name + "\" is of type " + typeLabel(base->ItemType) +
                                      ", which the item generation definition does not allow (" + def.describe() + ").");
        if (!carriesAll(*base, def.requiredTags))
            throw ItemGenerationError("The base item \"" + base->Name +
                                      "\" lacks tags the item generation definition requires (" + def.describe() + ").");
    } else {
        bool anyBase = false;
        bool anyTagged = false;
        for (const auto& b : db_.baseItems()) {
            // Mirrors the filter in pickBaseItem, so the check refuses exactly the cases where
            // pickBaseItem would find nothing to choose.
            if (b.Unique || b.ItemType != type || (def.forceRace != 0 && b.DisableAllRaces)) continue;
            anyBase = true;
            anyTagged = anyTagged || carriesAll(b, def.requiredTags);
        }
        if (!anyBase)
            throw ItemGenerationError("No base item of type " + typeLabel(type) +
                                      " can be generated for the item generation definition (" + def.describe() + ").");
        if (!anyTagged)
            throw ItemGenerationError("No base item of type " + typeLabel(type) +
                                      " carries the tags the item generation definition requires (" + def.describe() +
                                      ").");
    }

    ItemDescriptor d;
    const BaseItem* B = nullptr;
    bool accepted = false;
    // tries rises before accepts is called, so acceptance can end the loop on any try, including
    // the last.
    for (int tries = 0; tries < kMaxTries && !accepted;) {
        // Reset on each try so no adjective from a rejected combination carries over into the
        // next.
        d = ItemDescriptor{};
        d.baseId = def.baseItem != 0 ? def.baseItem : pickBaseItem(r, def, type);
        B = db_.baseById(d.baseId);
        // pickBaseItem returns 0 when no candidate is left, and this throw catches that case.
        if (!B) throw ItemGenerationError("No base item of type " + typeLabel(type) + " could be picked.");
        d.type = B->ItemType;

        // The roll comes first in the condition, so a draw is taken even when the base disables
        // bonuses; this keeps the number of draws per try independent of the base. A probability
        // of 30 passes remainders 0 to 29.
        if (next(r) % 100 < p.HasBonusProbability && !B->DisableBonuses) d.bonus = static_cast<std::int16_t>(pickBonus(r));
        if (def.forceRace != 0) {
            // A forced race takes no draw and ignores DisableAllRaces; the pre-check and
            // pickBaseItem already exclude bases that disable races.
            d.race = def.forceRace;
        } else if (next(r) % 100 < p.HasRaceProbability && !B->DisableAllRaces) {
            const ItemRace* race = pickRandomRace(def);
            // The race comes from the second sequence through pickRandomRace, and its id is the
            // CRC-32 of its name, the same form that forceRace uses.
            d.race = race ? crc32OfString(race->Name) : 0;
        }
        if (next(r) % 100 < p.HasMaterialProbability && !B->DisableAllMaterials)
            d.material = pickMaterial(r, d.type, d.baseId);
        if (next(r) % 100 < p.HasPreAttributeProbability && !B->DisableAllPreAttributes)
            d.preAttribute = pickPreAttribute(r, d.type);
        // A required post attribute takes no roll and ignores DisableAllPostAttributes; it can
        // still be 0 when no attribute fits the type and base tags.
        if (B->MustHavePostAttribute) {
            d.postAttribute = pickPostAttribute(r, d.type, d.baseId);
        } else if (next(r) % 100 < p.HasPostAttributeProbability && !B->DisableAllPostAttributes) {
            d.postAttribute = pickPostAttribute(r, d.type, d.baseId);
        }
        // A post attribute that lists this item type in NoBonusWithItemTypes cancels a bonus
        // rolled earlier, so the goodness check below sees the item without it.
        if (d.bonus != 0 && d.postAttribute != 0)
            if (const auto* post = db_.postAttributeById(d.postAttribute); post && post->NoBonusWithItemTypes.count(d.type))
                d.bonus = 0;
        d.cursed = 0;
        // Without canBeCursed no curse roll is drawn at all. A curse can still be refused by a pre
        // attribute that blocks curses or by the base's CanNotBeCursed.
        if (def.canBeCursed && next(r) % 100 < p.CurseProbability) {
            const ItemPreAttribute* pre = d.preAttribute != 0 ? db_.preAttributeById(d.preAttribute) : nullptr;
            if (!(pre && pre->BlocksCurse) && !B->CanNotBeCursed) d.cursed = 1;
        }

        ++tries;
        // The lower bound never goes below 0 through this step. A minimum of 10 reaches 0 after
        // 1000 tries, while the maximum gains 1 every 200 tries, up to 100 over 20000.
        if (tries % 100 == 0 && def.minGoodness > 0) --def.minGoodness;
        if (tries % 200 == 0 && def.maxGoodness < std::numeric_limits<std::int32_t>::max()) ++def.maxGoodness;
        // accepts sees the bounds as already widened on this try.
        accepted = accepts(d, def);
    }
    if (!accepted)
        throw ItemGenerationError("No item fits the item generation definition (" + def.describe() + ") after " +
                                  std::to_string(kMaxTries) + " tries.");

    Item item;
    const bool plain = d.material == 0 && d.bonus == 0 && d.postAttribute == 0 && d.preAttribute == 0 && d.race == 0;
    // Only a plain, uncursed item of a base that needs no identification is identified; every
    // other item gets an appearance word drawn from the second sequence.
    if (plain && !B->NeedsIdentification && !d.cursed) {
        item.identified = true;
    } else {
        item.identified = false;
        d.appearance = crc32OfString(appearanceWord(def, d.type));
    }
    item.setDescriptor(d);
    return item;
}

bool ItemGenerator::accepts(const ItemDescriptor& d, const ItemGenerationDef& def) const {
    // The type is checked again because a fixed base item's type may fall outside the list.
    if (!def.itemTypes.empty() && !containsType(def.itemTypes, d.type)) return false;
    // goodness() throws std::runtime_error for a non-zero bonus that the bonus table lacks, and
    // that error reaches the caller of generate.
    const std::int32_t g = d.goodness();
    if (g < def.minGoodness || g > def.maxGoodness) return false;
    if (!def.requiredTags.empty()) {
        const BaseItem* base = db_.baseById(d.baseId);
        if (!base || !carriesAll(*base, def.requiredTags)) return false;
    }
    // A discarded material rejects the whole combination; the loop then draws a new one rather
    // than removing the material.
    if (d.material != 0 && def.discardMaterials.count(d.material)) return false;
    return true;
}

Item ItemGenerator::generateUnique(ItemGenerationDef def) {
    // Called directly, the definition may have a null rng, so the draws come from drawsOf.
    Random& r = drawsOf(def);
    std::int32_t type = 0;
    // Without item types, uniques of every type compete on rarity alone.
    if (!def.itemTypes.empty()) type = drawItemType(r, def);

    std::vector<const BaseItem*> candidates;
    std::vector<double> weights;
    for (const auto& b : db_.baseItems()) {
        // A rarity of 0 keeps a unique out of random generation entirely.
        if (!b.Unique || b.Rarity == 0.0f) continue;
        // The game records and tests uniques by base item, so a unique whose full
        // name differs from its base name is still found only once.
        if (uniques_->contains(crc32OfString(b.Name))) continue;
        if (!def.itemTypes.empty() && b.ItemType != type) continue;
        // Only the base's own goodness is compared, since a unique carries no adjectives.
        if (b.Goodness < def.minGoodness || b.Goodness > def.maxGoodness) continue;
        candidates.push_back(&b);
        weights.push_back(b.Rarity);
    }
    if (!candidates.empty()) {
        const BaseItem& b = *candidates[pickIndex(r, weights)];
        ItemDescriptor d;
        d.baseId = crc32OfString(b.Name);
        d.type = b.ItemType;
        Item item;
        item.identified = false;
        item.setDescriptor(d);
        // Recorded before returning, so later calls with the same set never offer this base again.
        uniques_->add(d.baseId);
        return item;
    }
    // Nothing left: the fallback base, which is not unique (the caller of a chance
    // at a unique goes on to an ordinary item; a forced unique gives it).
    if (!db_.baseById(kUniqueFallbackBase)) {
        if (def.forceUnique)
            throw ItemGenerationError(std::string("The item tables lack \"") + kUniqueFallbackName +
                                      "\", which a forced unique gives once every unique is found.");
        // An empty Item tells a chance-at-unique caller to go on to an ordinary item.
        return Item();
    }
    return Item::fromBaseId(kUniqueFallbackBase);
}

// ---------------------------------------------------------------------------------
// Pick helpers

std::uint32_t ItemGenerator::pickBaseItem(Random& r, const ItemGenerationDef& def, std::int32_t type) const {
    std::vector<const BaseItem*> candidates;
    std::vector<double> weights;
    for (const auto& b : db_.baseItems()) {
        // Uniques are never ordinary bases; their only way in is generateUnique.
        if (b.Unique || b.ItemType != type) continue;
        if (def.forceRace != 0 && b.DisableAllRaces) continue;
        candidates.push_back(&b);
        weights.push_back(b.Rarity);
    }
    if (candidates.empty()) return 0;
    return crc32OfString(candidates[pickIndex(r, weights)]->Name);
}

std::int32_t ItemGenerator::pickBonus(Random& r) const {
    const auto& rarity = db_.bonusRarity();
    // An empty bonus table gives bonus 0 without taking a draw.
    if (rarity.empty()) return 0;
    std::vector<std::int32_t> bonuses;
    std::vector<double> weights;
    // The map's ascending order fixes which bonus each index means, so a given draw always yields
    // the same bonus.
    for (const auto& [bonus, w] : rarity) {  // ascending bonus
        bonuses.push_back(bonus);
        weights.push_back(w);
    }
    return bonuses[pickIndex(r, weights)];
}

std::uint32_t ItemGenerator::pickMaterial(Random& r, std::int32_t type, std::uint32_t baseId) const {
    const BaseItem* base = db_.baseById(baseId);
    std::vector<std::uint32_t> ids;
    std::vector<double> weights;
    for (const auto& m : db_.materials()) {
        if (!m.PossibleItemTypes.count(type)) continue;
        const std::uint32_t id = crc32OfString(m.Name);
        // A base that is missing from the tables rejects no material.
        if (base && base->RejectedMaterials.count(id)) continue;
        ids.push_back(id);
        weights.push_back(m.Rarity);
    }
    // An empty candidate list gives 0, which the loop treats as no material.
    return ids.empty() ? 0 : ids[pickIndex(r, weights)];
}

std::uint32_t ItemGenerator::pickPreAttribute(Random& r, std::int32_t type) const {
    std::vector<std::uint32_t> ids;
    std::vector<double> weights;
    for (const auto& a : db_.preAttributes()) {
        if (!a.PossibleItemTypes.count(type)) continue;
        ids.push_back(crc32OfString(a.Name));
        weights.push_back(a.Rarity);
    }
    return ids.empty() ? 0 : ids[pickIndex(r, weights)];
}

std::uint32_t ItemGenerator::pickPostAttribute(Random& r, std::int32_t type, std::uint32_t baseId) const {
    const BaseItem* base = db_.baseById(baseId);
    static const IdSet kNoTags;
    // Without a base, only post attributes that require no tags can be chosen.
    const IdSet& tags = base ? base->Tags : kNoTags;
    std::vector<std::uint32_t> ids;
    std::vector<double> weights;
    for (const auto& a : db_.postAttributes()) {
        if (!a.PossibleItemTypes.count(type)) continue;
        if (!std::includes(tags.begin(), tags.end(), a.RequiredBaseItemTags.begin(), a.RequiredBaseItemTags.end()))
            continue;
        ids.push_back(crc32OfString(a.Name));
        weights.push_back(a.Rarity);
    }
    return ids.empty() ? 0 : ids[pickIndex(r, weights)];
}

const ItemRace* ItemGenerator::pickRandomRace(const ItemGenerationDef& def) const {
    const auto& races = db_.races();
    if (races.empty()) return nullptr;  // no race rather than a division by zero
    // An even choice by remainder: a draw of 10 over four races picks index 2.
    return &races[static_cast<std::size_t>(auxDraw(def)) % races.size()];
}

// ---------------------------------------------------------------------------------
// Special generators

Item generateScroll(const ItemGenerationDef& def, GeneratedUniqueItems&) {
    // The lower edge is capped at 4, so a high minimum still leaves spells to choose. For example,
    // minimum 7 and maximum 9 give lo 4 and hi 9, which admits spells of level 5 to 10.
    const std::int32_t lo = std::min(def.minGoodness, 4);
    // hi is at least lo, so the window is never empty merely because the maximum is lower than the
    // minimum.
    const std::int32_t hi = std::max(def.maxGoodness, lo);
    std::vector<const Spell*> spells;
    std::vector<double> weights;
    spellCandidates([](const Spell& s) { return s.scrollAllowed != 0; },
                    [&](std::int32_t level) { return level - 1 >= lo && level - 1 <= hi; }, spells, weights);
    // The auxiliary draw is taken only when some spell fits. With lo below 3, about one remainder
    // in fifteen turns the scroll into "Empty scroll".
    if (spells.empty() || (auxDraw(def) % 15 == 0 && lo < 3)) return Item("Empty scroll");
    return Item::makeScroll(spells[pickIndex(drawsOf(def), weights)]->id);
}

Item generatePotion(const ItemGenerationDef& def, GeneratedUniqueItems&) {
    const std::int32_t lo = std::min(def.minGoodness, 4);
    const std::int32_t hi = std::max(def.maxGoodness, lo);
    std::vector<const Spell*> spells;
    std::vector<double> weights;
    spellCandidates([](const Spell& s) { return s.potionAllowed != 0; },
                    [&](std::int32_t level) { return level - 1 >= lo && level - 1 <= hi; }, spells, weights);
    // makePotion(0, 0) is the empty potion, returned in the same cases as the empty scroll.
    if (spells.empty() || (auxDraw(def) % 15 == 0 && lo < 3)) return Item::makePotion(0, 0);
    const std::uint32_t spell = spells[pickIndex(drawsOf(def), weights)]->id;
    // The spell is picked with the main sequence; a further auxiliary draw becomes makePotion's
    // second argument.
    return Item::makePotion(spell, static_cast<std::uint32_t>(auxDraw(def)));
}

Item generateBook(const ItemGenerationDef& def, GeneratedUniqueItems&) {
    const std::int32_t lo = std::min(def.minGoodness, 4);
    // Books shift the window the other way (level + 1): with minimum and maximum 0, lo is 0 and hi
    // is 3, so spells of level up to 2 are admitted.
    const std::int32_t hi = std::max(std::max(def.maxGoodness, 3), lo);
    std::vector<const Spell*> spells;
    std::vector<double> weights;
    spellCandidates([](const Spell& s) { return s.bookAllowed != 0; },
                    [&](std::int32_t level) { return level + 1 >= lo && level + 1 <= hi; }, spells, weights);
    if (spells.empty()) return Item();  // no spell fits: nothing to make
    const std::string text = "Book " + spells[pickIndex(drawsOf(def), weights)]->ofName;
    // The same text serves as both names, and the third argument is 0.
    return Item(text, text, 0);
}

Item generateWand(const ItemGenerationDef& def, GeneratedUniqueItems&) {
    const std::int32_t lo = std::min(def.minGoodness, 4);
    // The upper edge is at least 2 and levels are compared unshifted, so minimum and maximum 0
    // admit wand spells of level 0 to 2.
    const std::int32_t hi = std::max(std::max(def.maxGoodness, 2), lo);
    std::vector<const Spell*> spells;
    std::vector<double> weights;
    spellCandidates([](const Spell& s) { return s.wandAllowed != 0; },
                    [&](std::int32_t level) { return level >= lo && level <= hi; }, spells, weights);
    if (spells.empty()) return Item();  // no spell fits: nothing to make
    const Spell& spell = *spells[pickIndex(drawsOf(def), weights)];
    const std::string visible = appearanceWord(def, kItemTypeWand) + " wand";
    // A remainder of 0 to 5 plus 7 gives 7 to 12 charges; this draw comes after the appearance
    // word in the second sequence.
    const auto charges = static_cast<std::int16_t>(auxDraw(def) % 6 + 7);
    return Item("Wand " + spell.ofName, visible, charges);
}

Item generateArrows(const ItemGenerationDef& def, GeneratedUniqueItems&) {
    static const char* const kTexts[3] = {"20 arrows", "40 arrows", "60 arrows"};
    // Each of the three stacks is equally likely, up to the bias of the remainder; auxDraw is
    // never negative, so the index stays in range.
    return Item(kTexts[auxDraw(def) % 3]);
}

Item generateBolts(const ItemGenerationDef& def, GeneratedUniqueItems&) {
    static const char* const kTexts[3] = {"20 bolts", "40 bolts", "60 bolts"};
    return Item(kTexts[auxDraw(def) % 3]);
}

Item makeRandomFood() {
    // No rng is given, so the shared generator and rand() supply the draws, and the temporary
    // generator records into the running game's unique set.
    ItemGenerationDef def;
    def.minGoodness = 0;
    def.maxGoodness = 5;
    def.canBeCursed = false;
    def.canBeUnique = false;
    def.itemTypes = {kItemTypeFood};
    def.itemTypeWeights = {1.0};
    return ItemGenerator().generate(def);
}

// ---------------------------------------------------------------------------------
// Script items

lua::ScriptEnvironment& ItemGenerator::luaState() {
    if (!lua_) lua_ = std::make_unique<LuaHolder>();
    if (!lua_->environment) {
        // A state that survived a failed environment build is reused rather than replaced.
        if (!lua_->state) lua_->state = lua::newHost();
        lua_->environment = std::make_unique<lua::ScriptEnvironment>(kItemGeneratorScript, lua_->state);
    }
    return *lua_->environment;
}

Item ItemGenerator::generateFromExpression(const std::string& expression) {
    lua::ScriptEnvironment& env = luaState();
    lua_State* L = env.host()->get();
    // The guard marks the stack top on entry; the message handler is pushed just above it, and
    // that index is the one passed to protectedCallAt.
    lua::detail::StackGuard guard(L);
    lua::detail::ensureStack(L, 4);
    const std::string chunk =
        "_ENV = _G.environments[" + std::to_string(env.number()) + "]\nreturn " + expression;
    const std::string where = "while evaluating the item expression \"" + expression + "\"";
    Item item;
    try {
        env.activate();
        lua_pushcfunction(L, &lua::detail::messageHandler);
        lua::detail::loadText(L, chunk.data(), chunk.size(), "=item expression");
        lua::detail::protectedCallAt(L, guard.top() + 1, 0, 1);
        auto wrapper = lua::Value<lua::LuaItemWrapper>::get(L, -1);
        if (!wrapper)
            throw lua::Error("the item expression gave " + lua::detail::typeNameAt(L, -1) + ", not an Item");
        item = wrapper->toItem();
    } catch (const lua::Error& e) {
        throw e.withContext(where);
    } catch (const std::runtime_error& e) {
        // Converting to lua::Error means evaluation failures reach the caller as lua::Error only,
        // each with the expression named.
        throw lua::Error(e.what()).withContext(where);  // an item view that names no item
    }
    return item;
}

// ---------------------------------------------------------------------------------
// Content

std::vector<ItemDataFault> checkItemGeneratorContent(const ItemDatabase& db) {
    // Problems are collected rather than thrown, so one call reports every fault at once.
    std::vector<ItemDataFault> out;
    const char* gen = ItemDatabase::kItemGenFile;
    if (!db.bonusGoodness().count(0))
        out.push_back({gen, "BonusGoodness", "", "there is no entry for bonus 0, which every plain item has"});
    if (db.percentages().HasRaceProbability > 0 && db.races().empty())
        out.push_back({gen, "Races", "", "HasRaceProbability is above 0 but there are no item races", false});
    auto words = db.adjectivesByType().find(kItemTypeWand);
    if (words == db.adjectivesByType().end() || words->second.empty())
        out.push_back({gen, "Params.Adjectives.Wand", "", "wands need at least one appearance word"});
    // The texts the special generators make must read as the items they stand for.
    struct Text {
        const char* text;
        std::int32_t type;
    };
    const Text texts[] = {{"Empty scroll", kItemTypeScroll}, {"20 arrows", kItemTypeArrows},
                          {"60 arrows", kItemTypeArrows},    {"20 bolts", kItemTypeBolts},
                          {"60 bolts", kItemTypeBolts}};
    // A text counts as faulty when parseTexts throws or reads it as another type.
    for (const auto& t : texts) {
        bool ok = false;
        try {
            const ItemDescriptor d = db.parseTexts(t.text, t.text, true, 0);
            ok = d.type == t.type;
        } catch (const std::exception&) {
        }
        if (!ok)
            out.push_back({ItemDatabase::kItemsFile, "BaseItemData", std::string("\"") + t.text + "\"",
                           "the item generator makes this text, which must read as an item of type " +
                               itemTypeName(t.type)});
    }
    for (const auto& [bonus, goodness] : db.bonusGoodness()) {
        (void)goodness;
        // adjectiveLoop casts each bonus to int16, so a table bonus outside that range would not
        // survive the cast unchanged.
        if (bonus < std::numeric_limits<std::int16_t>::min() || bonus > std::numeric_limits<std::int16_t>::max())
            out.push_back({gen, "BonusGoodness", "bonus " + std::to_string(bonus),
                           "an item's bonus must lie within -32768 to 32767"});
    }
    return out;
}

}  // namespace drav
