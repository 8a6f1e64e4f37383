#pragma once
// The item tables: base items and the appearance words of Configs/Items.json, and the
// generation tables of Configs/ItemGen.json (item races, materials, pre- and
// post-attributes, bonus goodness, percentages, supported types, appearance words per
// type). Items refer to every record by the CRC-32 of its Name. The process-wide
// database is built on first use and only read afterwards; it also turns item texts
// into descriptors and descriptors into names (ItemNames.cpp).
#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "rpg/Item.h"
#include "rpg/ItemDescriptor.h"

namespace drav {

class Datapack;
class SpellDatabase;

using IdSet = std::set<std::uint32_t>;
using ResistBonusArray = std::array<std::int32_t, 6>;  // Fire, Cold, Magic, Shock, Poison, Fear
using AttribBonusArray = std::array<std::int32_t, 8>;  // Strength ... Learning

inline constexpr std::uint32_t kBitmaskEndlessWandCharges = 1;
inline constexpr std::uint32_t kBitmaskCountable = 2;
inline constexpr int kMaxPermanentSpells = 4;

// How an adjective changes an item's value.
struct ItemPricing {
    float AddToMultiplier = 0.0f;
    float MultiplyMultiplier = 1.0f;
    float ExtraValuePerPound = 0.0f;
    float ConstantAdd = 0.0f;
};

struct ItemWeaponData {
    std::int32_t Type = kWeaponSword;
    std::int32_t Damage = 0;
    bool Throwable = false;
    std::int32_t ThrowDamage = 0;
    std::int32_t ThrowRange = 0;  // 666 = unlimited
    std::int32_t KnockbackBonus = 0;
    std::int32_t ShootRange = 0;
    IdSet PostHitEffects;
    std::string typeName;  // the weapon-kind name as written, resolved into Type
};

struct ItemArmourData {
    std::int32_t DB = 0;
    std::int32_t AC = 0;
};

struct ItemNutritionData {
    std::int32_t Amount = 0;
    bool CanBeEatenTwice = false;
    bool CanCauseDisease = false;
};

struct ItemRandomBonuses {
    std::int32_t Mana = 0;
    std::int32_t Health = 0;
    float HealthMul = 1.0f;
    float ManaMul = 1.0f;
    std::int32_t VisibilityRadius = 0;
    std::int32_t Quickness = 0;
};

struct ItemActionTexts {
    std::uint32_t OnEat = 0;
    std::uint32_t OnDrink = 0;
    std::uint32_t OnRead = 0;
};

// Names as the data writes them, kept beside the values they resolve to so that
// checks can name them and later tables can resolve them again.
struct ItemVocabularyNames {
    std::map<std::string, std::int32_t> skillBonus;  // skill name -> bonus
    std::vector<std::string> attribBonus;            // attribute names given
    std::vector<std::string> specialPowers;          // BestowsCharacterSpecialPowers
    std::vector<std::string> spells;                 // Spells, PermanentSpells / PermanentSpell
};

struct BaseItem {
    std::string Name;
    std::string lowerName;
    bool DisableAllPostAttributes = false;
    bool DisableAllMaterials = false;
    bool DisableAllRaces = false;
    bool DisableBonuses = false;
    bool DisableAllPreAttributes = false;
    bool MustHavePostAttribute = false;
    bool NeedsIdentification = false;
    bool CanNotBeCursed = false;
    bool Unique = false;
    float Price = 0.0f;
    float Weight = 0.0f;
    std::int32_t Bonus = 0;
    std::string Description;
    std::string UnidentifiedName;
    std::int32_t Goodness = 0;
    float Rarity = 1.0f;
    std::int32_t ItemType = kItemTypeNone;
    IdSet RejectedMaterials;
    IdSet Tags;
    ItemGraphics Graphics;
    std::uint32_t Bitmask = 0;
    std::int32_t permanentSpellCount = 0;
    std::array<std::uint32_t, kMaxPermanentSpells> PermanentSpells{};
    std::map<std::int32_t, float> SpellDamageMul;  // spell kind 3 ice, 4 fire, 5 shock
    ItemWeaponData WeaponData;
    std::uint32_t useSound = 0;  // audio bank id of SFX.OnUse
    ItemArmourData ArmourData;
    ItemNutritionData NutritionData;
    ItemRandomBonuses RandomBonuses;
    ResistBonusArray ResistBonus{};
    ItemActionTexts ActionTexts;
    std::set<std::int32_t> PossibleActions;
    std::map<std::int32_t, std::int32_t> SkillBonus;
    AttribBonusArray AttribBonus{};
    std::set<std::int32_t> BestowsCharacterSpecialPowers;
    IdSet Spells;
    ItemVocabularyNames names;
    // Keys that have no default: an entry must give them itself or through Inherit.
    bool goodnessGiven = false;
    bool itemTypeGiven = false;
    bool weaponTypeGiven = false;

    bool countable() const { return (Bitmask & kBitmaskCountable) != 0; }
    bool endlessCharges() const { return (Bitmask & kBitmaskEndlessWandCharges) != 0; }
};

struct ItemRace {
    std::string Name;
    std::string lowerName;
    std::int32_t Goodness = 0;
    std::int32_t Bonus = 0;
    float WeightMul = 1.0f;
    ItemPricing Pricing;
    IdSet ProvidesTags;
    std::int32_t ShootRangeBonus = 0;
    std::int32_t ThrowRangeBonus = 0;
};

struct ItemMaterial {
    std::string Name;
    std::string lowerName;
    std::int32_t Goodness = 0;
    float Rarity = 1.0f;
    std::int32_t Bonus = 0;
    float WeightMul = 1.0f;
    std::set<std::int32_t> PossibleItemTypes;
    ItemPricing Pricing;
    std::int32_t KnockbackBonus = 0;
    IdSet ProvidesTags;
    ResistBonusArray ResistBonus{};
};

struct ItemPreAttribute {
    std::string Name;
    std::string lowerName;
    std::int32_t Goodness = 0;
    std::int32_t Bonus = 0;
    float Rarity = 1.0f;
    std::uint32_t Description = 0;  // string id
    bool BlocksCurse = false;
    float WeightMul = 1.0f;
    std::set<std::int32_t> PossibleItemTypes;
    ItemPricing Pricing;
    std::int32_t KnockbackBonus = 0;
    std::int32_t ShootRangeBonus = 0;
    std::int32_t ThrowRangeBonus = 0;
    float DamageMultiplier = 1.0f;
    IdSet ProvidesTags;
};

struct ItemPostAttribute {
    std::string Name;
    std::string lowerName;
    std::int32_t Goodness = 0;
    float Rarity = 1.0f;
    std::uint32_t Description = 0;     // string id
    std::uint32_t PermanentSpell = 0;  // spell id
    std::map<std::int32_t, std::int32_t> SkillBonus;
    std::set<std::int32_t> PossibleItemTypes;
    std::set<std::int32_t> NoBonusWithItemTypes;
    IdSet RequiredBaseItemTags;
    std::set<std::int32_t> BestowsCharacterSpecialPowers;
    AttribBonusArray AttribBonus{};
    bool AddBonusToAttribBonus = false;
    std::uint32_t drinkText = 0;  // string id of ActionTexts.OnDrink
    ItemPricing Pricing;
    IdSet ProvidesTags;
    ItemGraphics OverrideGraphics;
    bool hasOverrideGraphics = false;
    std::int32_t VisibilityRadius = 0;
    std::int32_t ThrowRangeBonus = 0;
    ResistBonusArray ResistBonus{};
    ItemVocabularyNames names;
};

// Chances in percent that a generated item gets each kind of adjective.
struct ItemGenerationPercentages {
    std::int32_t HasRaceProbability = 0;
    std::int32_t HasMaterialProbability = 0;
    std::int32_t HasBonusProbability = 0;
    std::int32_t CurseProbability = 0;
    std::int32_t HasPreAttributeProbability = 0;
    std::int32_t HasPostAttributeProbability = 0;
};

// What the item rules need of a spell.
struct ItemSpell {
    std::uint32_t id = 0;
    std::string name;
    std::string ofName;  // "of " + the name, in lower case
    std::int32_t level = 0;
    float priceFactor = 1.0f;
};
// The spells of the spell table, in its order.
std::vector<ItemSpell> itemSpellsFromTable(const SpellDatabase& table);

// One problem in the item data: which file, which key, which entry.
struct ItemDataFault {
    std::string file;
    std::string key;
    std::string id;  // the entry: its name and CRC-32 id, or its position
    std::string message;
    bool fatal = true;  // false: the loader falls back to a default the game can live with
    std::string text() const;
};

// Services the item rules take from other parts of the game (sprites, the world's
// containers, the shared random generator). Install them at start-up before the item
// database is first used; an unset service gives the plain answer named at each member.
struct ItemServices {
    // Fills the rectangle of a picture given by sprite or atlas name (unset: a named
    // picture stays unresolved and items show the default picture).
    std::function<void(ItemGraphics&)> resolveSprite;
    // The name and the items of the world container with an id (unset or unknown: none).
    std::function<const std::string*(int)> containerName;
    std::function<const std::vector<Item>*(int)> containerItems;
    // A uniform draw in [0, 1) for the wear of enchantments (unset: the game's shared
    // generator, sharedRandom()).
    std::function<double()> unitRandom;
};
ItemServices& itemServices();

class ItemDatabase {
public:
    static constexpr const char* kItemsFile = "Configs/Items.json";
    static constexpr const char* kItemGenFile = "Configs/ItemGen.json";

    // The process-wide database, loaded from the game pack on first use. Safe when
    // several threads ask at once: one database is built and the others wait for it.
    // Throws std::runtime_error naming the file and entry when the data is bad.
    static ItemDatabase& instance();
    // Replaces the process-wide database (a new game pack, tests).
    static void install(std::unique_ptr<ItemDatabase> database);
    static void discard();
    // How many databases instance() has built in this process.
    static int buildCount();

    // Loads the two tables from a pack. With `faults` every problem is collected and
    // loading goes on; without, the first fatal problem throws std::runtime_error.
    explicit ItemDatabase(const Datapack& pack, std::vector<ItemDataFault>* faults = nullptr);
    // The same from the two files' texts.
    ItemDatabase(const std::string& itemsJson, const std::string& itemGenJson,
                 std::vector<ItemDataFault>* faults = nullptr);
    ItemDatabase(const ItemDatabase&) = delete;
    ItemDatabase& operator=(const ItemDatabase&) = delete;
    ~ItemDatabase();

    // Records by id. A base id the table lacks gives none. An adjective id of 0 gives
    // none; an id the table lacks gives its first record (none when it is empty).
    const BaseItem* baseById(std::uint32_t id) const;
    const BaseItem* baseOf(const Item& item) const;  // through the item's cached position
    const ItemRace* raceById(std::uint32_t id) const;
    const ItemMaterial* materialById(std::uint32_t id) const;
    const ItemPreAttribute* preAttributeById(std::uint32_t id) const;
    const ItemPostAttribute* postAttributeById(std::uint32_t id) const;
    const ItemRace* raceOf(const Item& item) const { return raceById(item.descriptor.race); }
    const ItemMaterial* materialOf(const Item& item) const { return materialById(item.descriptor.material); }
    const ItemPreAttribute* preAttributeOf(const Item& item) const {
        return preAttributeById(item.descriptor.preAttribute);
    }
    const ItemPostAttribute* postAttributeOf(const Item& item) const {
        return postAttributeById(item.descriptor.postAttribute);
    }
    bool hasAdjective(std::uint32_t id) const { return adjectives_.count(id) != 0; }

    // Item names (ItemNames.cpp). The parser throws std::runtime_error with "Could not
    // detect base item type.", "Failed to convert <full>,<visible>" or "Unrecognized
    // adjective: <word>"; results are cached per texts, tag and identification.
    ItemDescriptor itemFromText(const Item& item) const;
    ItemDescriptor parseTexts(const std::string& fullText, const std::string& visibleText, bool identified,
                              std::int16_t tag) const;
    // The identified or unidentified name; the text lives as long as the process.
    const char* itemName(const ItemDescriptor& descriptor, bool identified) const;

    // The spells items can hold, in the spell table's order, taken when the database
    // was built.
    const std::vector<ItemSpell>& spells() const { return spells_; }
    // The spell of an id; an id no spell has gives the first spell (none without spells).
    const ItemSpell* spellById(std::uint32_t id) const;

    // The tables, for the item generator and the item description.
    const std::map<std::uint32_t, std::string>& adjectiveDictionary() const { return adjectives_; }
    const std::vector<BaseItem>& baseItems() const { return bases_; }
    const std::vector<ItemRace>& races() const { return races_; }
    const std::vector<ItemMaterial>& materials() const { return materials_; }
    const std::vector<ItemPreAttribute>& preAttributes() const { return preAttributes_; }
    const std::vector<ItemPostAttribute>& postAttributes() const { return postAttributes_; }
    const std::map<std::int32_t, std::int32_t>& bonusGoodness() const { return bonusGoodness_; }
    const std::map<std::int32_t, float>& bonusRarity() const { return bonusRarity_; }
    const ItemGenerationPercentages& percentages() const { return percentages_; }
    const std::set<std::int32_t>& supportedItemTypes() const { return supportedTypes_; }
    const std::map<std::int32_t, std::vector<std::string>>& adjectivesByType() const { return adjectivesByType_; }

    // Checks that go beyond reading the files: the entries the rules need by name or
    // role, the appearance words, and that every name the tables can build reads back
    // as the same item.
    std::vector<ItemDataFault> checkContent() const;

    // Whether an enchantment may raise the item's bonus: a weapon, helmet, amulet,
    // cloak, armour, shield, gauntlets or ring read from its texts, not unique, and
    // not of a post-attribute that refuses a bonus on its type (ItemQueries.cpp).
    bool canBeEnchanted(const Item& item) const;

    // The value cache of Item::cachedValue: worth per full name and tag, kept for as
    // long as these tables live (ItemQueries.cpp).
    bool cachedValue(const char* fullName, std::int16_t tag, std::int32_t& value) const;
    void storeValue(const char* fullName, std::int16_t tag, std::int32_t value) const;

private:
    friend class ItemTableLoader;
    template <class Record>
    static const Record* adjectiveLookup(const std::vector<Record>& records,
                                         const std::map<std::uint32_t, std::size_t>& index, std::uint32_t id);
    void load(const std::string& itemsJson, const std::string& itemGenJson, std::vector<ItemDataFault>* faults);

    std::map<std::uint32_t, std::string> adjectives_;
    std::vector<BaseItem> bases_;
    std::map<std::uint32_t, std::size_t> baseIndex_;
    std::vector<ItemRace> races_;
    std::map<std::uint32_t, std::size_t> raceIndex_;
    std::vector<ItemMaterial> materials_;
    std::map<std::uint32_t, std::size_t> materialIndex_;
    std::vector<ItemPreAttribute> preAttributes_;
    std::map<std::uint32_t, std::size_t> preIndex_;
    std::vector<ItemPostAttribute> postAttributes_;
    std::map<std::uint32_t, std::size_t> postIndex_;
    std::map<std::int32_t, std::int32_t> bonusGoodness_;
    std::map<std::int32_t, float> bonusRarity_;
    ItemGenerationPercentages percentages_;
    std::set<std::int32_t> supportedTypes_;
    std::map<std::int32_t, std::vector<std::string>> adjectivesByType_;
    std::vector<ItemSpell> spells_;

    // Caches of the names; filled from any thread, so each has its own lock.
    using ParseKey = std::tuple<std::string, std::string, std::int16_t, bool>;
    mutable std::mutex parseLock_;
    mutable std::map<ParseKey, ItemDescriptor> parseCache_;
    mutable std::mutex nameLock_;
    mutable std::map<std::pair<ItemDescriptor, bool>, const char*> nameCache_;
    mutable std::mutex valueLock_;
    mutable std::map<std::pair<std::string, std::int16_t>, std::int32_t> valueCache_;
};

}  // namespace drav
