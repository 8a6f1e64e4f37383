// The text the player reads when examining an item. Lines go from the common facts
// (name, weight, value, weapon and armour numbers) to what only an identified item
// tells: type-specific lines, the adjectives' powers, resistances, bonuses, the base
// item's own words; enchantments and the broken state show either way.
//
// Texts from the string table are formats written by the data, so every line goes
// through our own formatter: a stray or missing directive there shows as text, never
// reads an argument that is not there.
#include "rpg/ItemDescription.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "core/Config.h"
#include "core/Crc32.h"
#include "core/StringTable.h"
#include "core/TextUtil.h"
#include "core/Vocabulary.h"
#include "rpg/DerivedStats.h"
#include "rpg/Item.h"
#include "rpg/ItemDatabase.h"
#include "rpg/RpgIds.h"
#include "spells/Spell.h"
#include "spells/SpellDatabase.h"
#include "spells/SpellIds.h"

namespace drav {

namespace {

// The numbers below come from data and can be large; they are worked out in 64 bits
// and shown saturated to the 32-bit range.
std::int32_t saturate(std::int64_t v) {
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, std::numeric_limits<std::int32_t>::min(),
                                                              std::numeric_limits<std::int32_t>::max()));
}

// Nearest integer, halves away from zero; NaN counts as 0.
std::int32_t roundToInt(double v) {
    // Casting NaN to an integer is undefined behaviour, so NaN is caught before any rounding or
    // conversion.
    if (std::isnan(v)) return 0;
    // Halves go away from zero, so 2.5 rounds to 3 and -2.5 rounds to -3.
    const double r = std::round(v);
    // A result at or beyond either end of the 32-bit range returns that end instead of being cast,
    // so 5e9 gives 2147483647.
    if (r >= 2147483647.0) return std::numeric_limits<std::int32_t>::max();
    if (r <= -2147483648.0) return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(r);
}

// The word shown for a weapon kind; these differ from the kinds' names in the data.
const char* weaponKindWord(std::int32_t kind) {
    static constexpr const char* kWords[] = {"Sword", "Axe",     "2h-Sword", "2h-Axe",           "Mace",    "Bow",
                                             "Crossbow", "Staff", "",         "Polearm", "Daggers & knives", "Blowpipe"};
    // A kind that is negative or past the end of the table gives an empty word, and the Type line
    // then shows no kind.
    if (kind < 0 || kind >= static_cast<std::int32_t>(std::size(kWords))) return "";
    return kWords[kind];
}

const char* schoolWord(std::int32_t school) {
    if (school == kSchoolMagic) return "Magic";
    if (school == kSchoolPrayer) return "Prayer";
    return "";
}

// The bands are half-open, so 59 reads Easy and 60 reads Intermediate; anything below 20,
// negatives included, reads Very Easy, and 150 or more reads Very Hard.
const char* hardnessWord(std::int32_t h) {
    if (h < 20) return "Very Easy";
    if (h < 60) return "Easy";
    if (h < 100) return "Intermediate";
    if (h < 150) return "Hard";
    return "Very Hard";
}

// Items of these six types always get the AC and DB lines, even when both numbers are zero.
bool isArmourType(std::int32_t type) {
    return type == kItemTypeCloak || type == kItemTypeArmour || type == kItemTypeShield ||
           type == kItemTypeGauntlets || type == kItemTypeBoots || type == kItemTypeHelmet;
}

// Character special powers an item can bestow that the description names, with
// their texts, in ascending power order.
constexpr std::pair<std::int32_t, std::uint32_t> kPowerTexts[] = {
    {1, kDescCanNotStunText},          // Can Not Stun
    {2, kDescCanNotGetConfusedText},   // Can Not Get Confused
};

// Post-hit effects of weapons in the order they are listed.
constexpr std::pair<std::uint32_t, std::uint32_t> kPostHitTexts[] = {
    {kFireHit1, kDescFireHit1Text},   {kFireHit2, kDescFireHit2Text},   {kIceHit1, kDescIceHit1Text},
    {kIceHit2, kDescIceHit2Text},     {kShockHit1, kDescShockHit1Text}, {kShockHit2, kDescShockHit2Text},
};

// Collects the description in one string. It holds a reference to the string table, so the table
// must outlive it; text() hands out that string itself so the caller can edit it or move it out.
class DescriptionText {
public:
    explicit DescriptionText(const StringTable& strings) : strings_(strings) {}

    std::string& text() { return out_; }
    void append(std::string_view s) { out_ += s; }
    void line(std::string_view s) {
        out_ += s;
        out_ += '\n';
    }
    // A format of our own or of the data with one value, as a line.
    void lineWith(std::string_view format, const FormatArg& value) {
        // formatText takes the argument list as one array, so the single value is wrapped in an
        // array of one.
        const FormatArg args[] = {value};
        line(formatText(format, args));
    }
    // A display text of the string table, as a line.
    void display(std::uint32_t id) { line(strings_.get(id)); }
    void displayWith(std::uint32_t id, const FormatArg& value) { lineWith(strings_.get(id), value); }

private:
    const StringTable& strings_;
    std::string out_;
};

// A content id of 0 means no spell. An id the database lacks also gives null, because contains()
// is checked before find() is called.
const Spell* heldSpell(const Item& item) {
    const std::uint32_t id = item.descriptor.content;
    if (id == 0) return nullptr;
    const SpellDatabase& spells = SpellDatabase::instance();
    return spells.contains(id) ? &spells.find(id) : nullptr;
}

}  // namespace

std::string skillName(std::int32_t skill) {
    const StringTable& strings = getStringTable();
    // The key is the CRC-32 of the text, so skill 3 is looked up under the CRC of "SKILL_3".
    const std::uint32_t id = crc32OfString(formatString("SKILL_%d", skill));
    if (strings.has(id)) return strings.get(id);
    return skillNameByValue(skill);
}

std::string spellDescription(const Spell& spell) {
    // A fixed description wins even when the spell also has a describe callback; the callback is
    // asked only for level 1.
    if (!spell.description.empty()) return getStringTable().translate(spell.description);
    if (spell.describe) return spell.describe(1);
    return {};
}

std::string Item::describe() const {
    // An empty descriptor (the base id is kNoBase) gives an empty text, not a blank line.
    if (empty()) return {};
    const ItemDatabase& db = ItemDatabase::instance();
    const StringTable& strings = getStringTable();
    const BaseItem* base = db.baseOf(*this);
    const std::int32_t itemType = type();
    // Goodness is widened to 64 bits so that the products below, such as g * 50, cannot overflow
    // before saturate pins them.
    const std::int64_t g = goodness();
    const std::uint32_t pre = descriptor.preAttribute;
    const std::uint32_t post = descriptor.postAttribute;
    const std::uint32_t material = descriptor.material;
    DescriptionText d(strings);

    d.line(displayName());

    // Under one pound the number would read 0 or 1 and mislead; a weight that is not a
    // number at all (bad data) counts as light too.
    const float w = weight();
    if (!(w >= 1.0f)) d.line("Weight:  Less than 1 pound");
    else d.line("Weight:  " + std::to_string(roundToInt(w)) + " pounds");
    // Only identified items show their value. The empty line after it ends the header block for
    // every item.
    if (identified) d.lineWith("Value:  %d gold pieces", value());
    d.append("\n");

    // A container shows only its content count after the header. The early return also skips the
    // enchantment and broken lines and the '|' replacement done at the end.
    if (isContainer()) {
        const auto& services = itemServices();
        // The container hook is optional; with no hook, or when it returns null, the count reads
        // 0.
        const std::vector<Item>* items = services.containerItems ? services.containerItems(tag) : nullptr;
        const std::int64_t count = items ? static_cast<std::int64_t>(items->size()) : 0;
        const FormatArg args[] = {FormatArg(static_cast<long long>(count))};
        d.append(formatText(strings.get(kDescContainerContentsText), args));
        return std::move(d.text());
    }

    // Weapon numbers show whether or not the item is identified; only the knockback text waits for
    // identification.
    if (itemType == kItemTypeWeapon) {
        const std::int32_t kind = weaponKind();
        d.lineWith("Type:  %s", weaponKindWord(kind));
        // Ranged kinds show their damage plus their range, and melee kinds show damage alone. A
        // throwable weapon adds its throw lines in either case.
        if (isRangedWeaponKind(kind)) {
            d.lineWith("Ranged damage:  %d", weaponDamage());
            d.lineWith("Range:  %d", rangedAttackRange());
        } else {
            d.lineWith("Melee damage:  %d", weaponDamage());
        }
        if (isThrowable()) {
            d.lineWith("Throw damage:  %d", throwDamage());
            const std::int32_t range = throwRange();
            // Only the exact value 666 reads Unlimited; every other range, larger ones included,
            // is printed as a number.
            if (range == 666) d.line("Throw range:  Unlimited");
            else d.lineWith("Throw range:  %d", range);
        }
        if (requiresTwoHands()) d.line("Requires two hands.");
        if (knockback() > 0 && identified) d.display(kDescKnockbackText);
    }

    const std::int32_t ac = armourClass();
    const std::int32_t defence = defensiveBonus();
    // For other item types, a zero AC or DB is left out, so a ring with AC 2 and DB 0 shows only
    // the AC line.
    if (ac != 0 || isArmourType(itemType)) d.lineWith("AC:  %+d", ac);
    if (defence != 0 || isArmourType(itemType)) d.lineWith("DB:  %+d", defence);

    // An unidentified item shows this one line and skips straight to the enchantments and the
    // broken text.
    if (!identified) {
        d.line("You need to identify this item.");
    } else {
        // The spell is null when the content is 0 or unknown, and each case that uses it checks
        // for that first.
        const Spell* spell = heldSpell(*this);
        switch (itemType) {
            case kItemTypeBook:
                if (spell) {
                    d.lineWith("Spell type: %s", schoolWord(spell->school));
                    d.lineWith("Difficulty: %s", hardnessWord(spell->hardness));
                    d.append("\n");
                    // Ended by a line break like every other line, so that what follows
                    // (the book's own words) does not run on in the same sentence.
                    if (const std::string text = spellDescription(*spell); !text.empty()) d.line(text);
                }
                break;
            case kItemTypeLockpicks:
                // Goodness 3 reads Lockpicking: +15. A goodness of zero or less adds no line, and
                // the same holds for Music below.
                if (g > 0) d.lineWith("Lockpicking: %+d", saturate(g * 5));
                break;
            case kItemTypeInstrument:
                if (g > 0) d.lineWith("Music: %+d", saturate(g * 5));
                break;
            case kItemTypeElixir:
            case kItemTypePotion:
            case kItemTypeScroll:
                if (spell) d.line(spellDescription(*spell));
                break;
            case kItemTypeWand:
                // Without a base item, the charges always come from the tag; the tag is read as a
                // charge count here.
                if (base && base->endlessCharges()) d.line("Charges: Infinite");
                else d.lineWith("Charges: %d", static_cast<int>(tag));
                if (spell) d.line(spellDescription(*spell));
                break;
            case kItemTypeRing:
            case kItemTypeAmulet:
                // With goodness 2, Might reads Damage: +9, Carrying reads +200 as (2 + 2) * 50,
                // and Mastery reads +15 as (2 + 1) * 5. Only one of these adjectives can match,
                // because they test the same post-attribute.
                if (post == kMightPostAttribute) d.lineWith("Damage: +%d", saturate(g * 2 + 5));
                else if (post == kCarryingPostAttribute) d.lineWith("Carrying capacity: +%d", saturate((g + 2) * 50));
                else if (post == kMasteryPostAttribute) d.lineWith("+%d to active weapon skill", saturate((g + 1) * 5));
                else if (post == kSkillDrainPostAttribute) d.line("Carrier's all skills are strongly reduced.");
                break;
            default:
                break;
        }

        // With quickness 50 and Swiftness at goodness 2, the classic rules show moves 50 / 25 + 3
        // = 5, and the experimental rules show 50 + 20 + 25 = 95. The division truncates toward
        // zero.
        const std::int64_t quickness = base ? base->RandomBonuses.Quickness : 0;
        const bool swift = post == kSwiftnessPostAttribute;
        if (quickness != 0 || swift) {
            if (!config().experimentalCombatMechanics)
                d.displayWith(kDescMovesText, saturate(quickness / 25 + (swift ? g + 1 : 0)));
            else
                d.displayWith(kDescQuicknessText, saturate(quickness + (swift ? g * 10 + 25 : 0)));
        }

        if (itemType == kItemTypeWeapon) {
            // Either of the two reinforcing pre-attributes gives the same single text.
            if (pre == kArmourFiveHalvesPreAttribute || pre == kArmourThreeHalvesPreAttribute)
                d.display(kDescReinforcedWeaponText);
            // The material and edge checks are each exclusive chains, so one weapon shows at most
            // one bane line and at most one edge line.
            if (material == kUndeadBaneMaterial) d.line("Double damage against the undead.");
            else if (material == kGhostBaneMaterial)
                d.line("Double damage against ethereal creatures (such as ghosts, etc...).");
            if (pre == kFireEdgePreAttribute) d.line("Extra fire damage 10-20.");
            else if (pre == kIceEdgePreAttribute) d.line("Extra ice damage 10-20.");
            else if (pre == kShockEdgePreAttribute) d.line("Extra shock damage 10-20.");
            if (post == kParalysingPostAttribute) d.line("40% chance to paralyse target.");
            else if (post == kWeakeningPostAttribute) d.line("Weakness on target.");
            else if (post == kFrighteningPostAttribute) d.line("Fear on target.");
            if (hasTag(kGreatBleedingTag)) d.line("Causes great bleeding.");
            if (hasTag(kStunningAttackTag)) d.line("50% chance to stun enemy.");
            // Post-hit effects follow the table's order, and each one shows at most once, however
            // often the base item lists it.
            if (base)
                for (const auto& [effect, text] : kPostHitTexts)
                    if (base->WeaponData.PostHitEffects.count(effect)) d.display(text);
        }

        // These post-attribute lines hold for every item type, weapons included. Health at
        // goodness 3 reads +25, from (3 + 2) * 5.
        if (post == kInvisibilityPostAttribute) d.line("Carrier becomes invisible.");
        if (post == spellid::kConfusionRecoveryPostAttribute) d.display(kDescClearMindText);
        if (post == kReturningPostAttribute) d.line("Returns back to thrower's hand.");
        if (post == kWaterBreathingPostAttribute) d.line("Carrier can breath in water.");
        if (post == kWaterWalkingPostAttribute) d.line("Carrier can safely walk on water, lava, etc.");
        if (post == kHealthPostAttribute) d.lineWith("Hit points: +%d", saturate((g + 2) * 5));
        if (post == kManaPostAttribute) d.displayWith(kDescManaPointsText, saturate((g + 2) * 5));

        // When all six resistances are equal and nonzero, one Resist all line replaces them, so
        // six 10s read Resist all: +10%. Otherwise the table indexes resist by each kind, and only
        // positive values get a line.
        std::array<std::int32_t, 6> resist{};
        for (int k = 0; k < 6; ++k) resist[static_cast<std::size_t>(k)] = resistBonus(k);
        if (resist[0] != 0 && std::all_of(resist.begin(), resist.end(), [&](std::int32_t r) { return r == resist[0]; })) {
            d.lineWith("Resist all: %+d%%", resist[0]);
        } else {
            static constexpr std::pair<int, const char*> kResistLines[] = {
                {kResistFire, "Resist fire: +%d%%"},     {kResistCold, "Resist cold: +%d%%"},
                {kResistShock, "Resist shock: +%d%%"},   {kResistMagic, "Resist magic: +%d%%"},
                {kResistPoison, "Resist poison: +%d%%"}, {kResistFear, "Resist fear: +%d%%"},
            };
            for (const auto& [kind, format] : kResistLines)
                if (resist[static_cast<std::size_t>(kind)] > 0) d.lineWith(format, resist[static_cast<std::size_t>(kind)]);
        }

        // These come from the item's current statuses, not its adjectives, so a Fire Edge weapon
        // that also has the fire status shows the fire line twice.
        if (hasStatus(kStatusFireWeapon)) d.line("Extra fire damage 10-20.");
        if (hasStatus(kStatusIceWeapon)) d.line("Extra ice damage 10-20.");
        if (hasStatus(kStatusShockWeapon)) d.line("Extra shock damage 10-20.");
        // This line appears only for identified items. The string-table broken text at the end
        // shows for every broken item.
        if (hasStatus(kStatusBroken)) d.line("Broken.");

        // Each skill bonus of the base item gets its own line, named through skillName.
        if (base)
            for (const auto& [skill, bonus] : base->SkillBonus)
                d.line(formatStringAndInt("%s: %+d", skillName(skill).c_str(), bonus));

        // The adjective record is looked up only when a post-attribute is set; otherwise it stays
        // null and every adjective step below is skipped.
        const ItemPostAttribute* postRecord = post != 0 ? db.postAttributeOf(*this) : nullptr;
        // The adjective adds to an attribute only when it sets that attribute itself. With base 0,
        // adjective 2, AddBonusToAttribBonus set and goodness 3, the total is 5.
        std::array<std::int64_t, 8> attributes{};
        for (std::size_t i = 0; i < attributes.size(); ++i) {
            attributes[i] = base ? base->AttribBonus[i] : 0;
            if (postRecord && postRecord->AttribBonus[i] != 0)
                attributes[i] += postRecord->AttribBonus[i] + (postRecord->AddBonusToAttribBonus ? g : 0);
        }
        // When all eight totals are equal and nonzero, one line covers them all; otherwise each
        // nonzero total gets its own line under its attribute name.
        if (attributes[0] != 0 &&
            std::all_of(attributes.begin(), attributes.end(), [&](std::int64_t a) { return a == attributes[0]; })) {
            d.lineWith("%+d to all attributes", saturate(attributes[0]));
        } else {
            for (std::size_t i = 0; i < attributes.size(); ++i)
                if (attributes[i] != 0)
                    d.line(formatStringAndInt("%s: %+d", attributeNameByValue(static_cast<std::int32_t>(i)).c_str(),
                                              saturate(attributes[i])));
        }

        std::int64_t visibility = base ? base->RandomBonuses.VisibilityRadius : 0;
        // Goodness is added only when the adjective has a radius of its own: base 1, adjective 2
        // and goodness 3 give 6.
        if (postRecord && postRecord->VisibilityRadius != 0) visibility += g + postRecord->VisibilityRadius;
        if (visibility != 0) d.displayWith(kDescVisibilityText, saturate(visibility));

        if (base) {
            const ItemRandomBonuses& r = base->RandomBonuses;
            if (r.Mana != 0) d.displayWith(kDescManaText, r.Mana);
            if (r.Health != 0) d.displayWith(kDescHealthText, r.Health);
            // The multiplier is shown as a percentage change, so 1.25 reads 25 and 0.9 reads -10.
            if (r.HealthMul != 1.0f) d.displayWith(kDescHealthMulText, roundToInt((double(r.HealthMul) - 1.0) * 100.0));
        }

        // Each spell kind is paired with its text. A multiplier of 1.5 for a kind reads 50; a
        // multiplier of exactly 1 adds no line.
        static constexpr std::pair<int, std::uint32_t> kSpellKindTexts[] = {
            {3, kDescIceSpellsText}, {4, kDescFireSpellsText}, {5, kDescShockSpellsText}};
        for (const auto& [kind, text] : kSpellKindTexts) {
            const float m = spellDamageMultiplier(kind);
            if (m != 1.0f) d.displayWith(text, roundToInt((double(m) - 1.0) * 100.0));
        }

        if (postRecord) {
            // The half is integer division before goodness scales it: v 10 at goodness 3 gives 3 *
            // 5 + 10 = 25, and v 5 at goodness 2 gives 2 * 2 + 5 = 9.
            for (const auto& [skill, v] : postRecord->SkillBonus)
                d.line(formatStringAndInt("%s: %+d", skillName(skill).c_str(),
                                          saturate(g * (std::int64_t{v} / 2) + v)));
            // The post-attribute's description comes before the pre-attribute's, and a description
            // id of 0 means none.
            if (postRecord->Description != 0) d.display(postRecord->Description);
        }
        const ItemPreAttribute* preRecord = pre != 0 ? db.preAttributeOf(*this) : nullptr;
        if (preRecord && preRecord->Description != 0) d.display(preRecord->Description);

        // A power granted by both the base item and the adjective is still listed once.
        for (const auto& [power, text] : kPowerTexts) {
            const bool fromBase = base && base->BestowsCharacterSpecialPowers.count(power);
            const bool fromPost = postRecord && postRecord->BestowsCharacterSpecialPowers.count(power);
            if (fromBase || fromPost) d.display(text);
        }

        if (base && !base->Description.empty()) {
            // The base text is tried as a string-table key through its CRC-32; when the table
            // lacks that key, the raw text is shown, followed by a blank line.
            const std::uint32_t id = crc32OfString(base->Description);
            d.append(strings.has(id) ? std::string(strings.get(id)) : base->Description);
            d.append("\n\n");
        }
    }

    std::string enchantments;
    int enchantmentCount = 0;
    // Enchantments are listed in the spell database's order, whether or not the item is
    // identified, and each one is counted only when the item carries its status bit.
    for (const Spell& s : SpellDatabase::instance().records()) {
        // The check comes before the count is raised, so the list stops at eight names joined by
        // commas.
        if (enchantmentCount == 8) break;
        if (s.kind != SpellKind::WeaponEnchantment || !hasStatus(s.enchantBit)) continue;
        if (enchantmentCount++ > 0) enchantments += ", ";
        enchantments += s.name;
    }
    if (enchantmentCount > 0) {
        d.append(strings.get(kDescEnchantmentsText));
        d.append(" ");
        d.line(enchantments);
    }

    if (hasStatus(kStatusBroken)) {
        d.append("\n");
        // No line break follows this text, so it ends the description as it is.
        d.append(strings.get(kDescBrokenText));
    }

    std::string& out = d.text();
    // A '|' anywhere, including in texts from the data, becomes a line break here.
    std::replace(out.begin(), out.end(), '|', '\n');
    // The finished string is moved out of the builder rather than copied.
    return std::move(out);
}

}  // namespace drav
