/*
 * Keeps the game world's shared state: the shop definitions read from the pack, each shop's stock,
 * numbered containers, a stack of pending world actions and the turns still to pass. tick draws
 * how many new entries each shop gets over some elapsed seconds, and addShopItem or addMercenary
 * makes each entry, appending until a shop holds maxItems and then overwriting a random one.
 * writeSave and readSave store stock and containers in a versioned section. getWorld creates the
 * single World on first use and links the item services to its containers. The file also holds the
 * message line buffer and the identification of item kinds the party knows.
 */
#include "world/World.h"

#include <cmath>
#include <cstdlib>
#include <istream>
#include <ostream>
#include <stdexcept>

#include "core/BinIO.h"
#include "core/Crc32.h"
#include "core/Datapack.h"
#include "core/GameFlags.h"
#include "core/Random.h"
#include "rpg/Character.h"
#include "rpg/DerivedStats.h"
#include "rpg/Inventory.h"
#include "rpg/ItemDatabase.h"
#include "rpg/ItemGenerator.h"
#include "rpg/Party.h"
#include "rpg/SaveRecords.h"
#include "script/LuaState.h"
#include "script/ScriptHost.h"

namespace drav {

IntVector2 partyCell{0, 0};
std::int32_t currentLevelId = 0;

namespace {

// No pack or no shops file gives an empty set of shops rather than an error; a file that is
// present is parsed, and its errors are left to parseShopDefinitions.
ShopDefinitions shopsFromPack() {
    const auto pack = gamePack();
    if (!pack || !pack->contains(kShopsFile)) return {};
    return parseShopDefinitions(pack->readText(kShopsFile), kShopsFile);
}

// A function-local static keeps the installed game turn apart from any World, so it outlives
// deleteWorld and serves the next World too.
std::function<void()>& gameTurnSlot() {
    static std::function<void()> turn;
    return turn;
}

}  // namespace

// The default constructor reads the shops from the game pack; the other constructor takes
// definitions directly and reads no pack.
World::World() : World(shopsFromPack()) {}

World::World(ShopDefinitions shopDefinitions)
    : shops(std::move(shopDefinitions)),
      runtime(std::make_unique<WorldRuntime>()),
      turnsToPass(runtime->turnsToPass),
      stock(runtime->stock),
      scriptHost_(lua::newHost()) {}

World::~World() {
    // Pending actions and stock go first, then the script host, then the containers,
    // the shop definitions and last the level.
    runtime.reset();
    scriptHost_.reset();
}

void World::loadShops() { shops = shopsFromPack(); }

// ---------------------------------------------------------------------------
// World actions

void World::pushAction(std::unique_ptr<WorldAction> action) {
    // A null action is dropped, so popAction returns null only for an empty stack.
    if (action) runtime->actions.push_back(std::move(action));
}

// The actions form a stack: the one pushed last runs first.
std::unique_ptr<WorldAction> World::popAction() {
    auto& actions = runtime->actions;
    if (actions.empty()) return nullptr;
    std::unique_ptr<WorldAction> top = std::move(actions.back());
    actions.pop_back();
    return top;
}

void World::setGameTurn(std::function<void()> turn) { gameTurnSlot() = std::move(turn); }

// When no game turn is installed, a turn is advanceTime(6, true).
void World::passGameTurn() {
    if (const auto& turn = gameTurnSlot()) {
        turn();
    } else {
        advanceTime(6, true);
    }
}

void World::runActions() {
    // Lets the pending turns pass; false when the run must stop (the game is being
    // left or nobody is left standing). The count only goes down while positive: a
    // count that went negative would otherwise spin for billions of turns.
    const auto passTurns = [this]() -> bool {
        while (runtime->turnsToPass > 0) {
            passGameTurn();
            if (leaveGameRequested || getParty().allIncapacitated()) return false;
            --runtime->turnsToPass;
        }
        runtime->turnsToPass = 0;
        return true;
    };
    std::unique_ptr<WorldAction> action = popAction();
    // After each action its pending turns pass. An action that sets turnsToPass to 3 gives three
    // passGameTurn calls, or fewer when the game is being left or the whole party is
    // incapacitated; either of these ends the run and leaves the remaining count as it was.
    while (action) {
        action->execute();
        action.reset();
        // Popped before the turns pass: an action pushed by the one just run comes next,
        // and when the run stops it is dropped unexecuted.
        std::unique_ptr<WorldAction> next = popAction();
        if (!passTurns()) return;
        action = std::move(next);
    }
    // Turns queued without any action still pass here.
    passTurns();
}

// ---------------------------------------------------------------------------
// Shops

void World::tick(std::uint32_t seconds) {
    Random& random = sharedRandom();
    for (const auto& [id, shop] : shops) {
        std::int64_t k = 0;
        // With a positive rate, the number of new entries is Poisson-distributed with mean seconds
        // / rate: 600 seconds at rate 60 give a mean of 10. Without a rate, at most one entry
        // comes, with chance 1 - (1 - p)^(seconds / 2); p 0.1 over 20 seconds keeps the stock
        // unchanged with chance 0.9^10 ≈ 0.35, so about 65% add one.
        if (shop.itemGenerationRate > 0.0f) {
            const double mean = static_cast<double>(seconds) / static_cast<double>(shop.itemGenerationRate);
            k = random.poisson(mean);
        } else {
            const float u = static_cast<float>(random.drawUnit());
            const float keep = std::pow(1.0f - shop.p, static_cast<float>(seconds) * 0.5f);
            k = u > keep ? 1 : 0;
        }
        // Beyond a few times the stock size every further entry only replaces a fresh
        // one; a tiny rate over a long journey must not mean millions of draws.
        const std::int64_t limit = 4 * static_cast<std::int64_t>(std::max(shop.maxItems, 0));
        // A shop with maxItems 5 gets at most 20 entries per tick; a negative maxItems gives a
        // limit of 0.
        if (k > limit) k = limit;
        for (std::int64_t i = 0; i < k; ++i) {
            if (shop.mercenaryDealer)
                addMercenary(id);
            else
                addShopItem(id);
        }
    }
}

void World::addMercenary(std::int32_t shopId) {
    const auto def = shops.find(shopId);
    // An unknown shop or one with maxItems of 0 or less gets nothing.
    if (def == shops.end() || def->second.maxItems <= 0) return;
    const ShopDefinition& shop = def->second;
    std::unique_ptr<Character> mercenary = makeMercenary();
    if (!mercenary) return;  // the world has no mercenary template

    Random& random = sharedRandom();
    const auto u = [&random] { return static_cast<float>(random.drawUnit()); };
    const std::int32_t oldLevel = mercenary->level;
    // The level is u * 3 + goodness * 10, truncated and at least 1: goodness 0.5 with u 0.4 gives
    // 6.2, so level 6.
    const float levelValue = u() * 3.0f + shop.mercenaryGoodness * 10.0f;
    const std::int32_t newLevel = levelValue <= 1.0f ? 1 : static_cast<std::int32_t>(levelValue);
    mercenary->level = newLevel;
    // Each listed skill changes by u * 5 plus 5 per level gained, truncated toward zero: u 0.5
    // going from level 1 to 6 adds 27 (27.5), and a level below the template's lowers the skills.
    for (const int skill : {kSkillSword, kSkillAxe, kSkillMace, kSkillToughness, kSkill2hAxe, kSkill2hSword})
        mercenary->skills[static_cast<std::size_t>(skill)] +=
            static_cast<std::int32_t>(u() * 5.0f + 5.0f * static_cast<float>(newLevel - oldLevel));

    const ItemDatabase& items = ItemDatabase::instance();
    // Each item held in the right-hand and body slots is replaced by a newly generated item of the
    // same base and type that is neither cursed nor unique; if generation gives nothing, the slot
    // is left empty.
    for (const int slot : {kSlotRightHand, kSlotBody}) {
        Item& held = mercenary->inventory.equipment[static_cast<std::size_t>(slot)];
        if (held.empty()) continue;
        const BaseItem* base = items.baseOf(held);
        if (!base) continue;
        ItemGenerationDef request;
        request.minGoodness = base->Goodness;
        // The goodness range runs from the base's goodness up to that plus 2u + 1 truncated: base
        // 4 with u 0.7 gives 4..6.
        request.maxGoodness = base->Goodness + static_cast<std::int32_t>(std::fabs(2.0f * u() + 1.0f));
        request.canBeCursed = false;
        request.canBeUnique = false;
        request.baseItem = crc32OfString(base->Name);
        request.itemTypes = {base->ItemType};
        request.itemTypeWeights = {1.0};
        Item better = ItemGenerator().generate(request);
        if (better.empty()) {
            held.clear();
        } else {
            better.identified = true;
            held = std::move(better);
        }
    }

    // Example: defensive bonus 2, armour class 5 and level 6 give 130; adding damage 10 and 60 hit
    // points gives 200, so the wage is 50.
    const float wage = static_cast<float>((mercenary->defensiveBonus() + mercenary->armourClass() + mercenary->level) * 10 +
                                          mercenary->attackDamage(0, false) + mercenary->maxHitPoints()) *
                       0.25f;
    mercenary->setProperty(kMercenaryWageProperty, static_cast<std::int32_t>(wage));

    // stock[shopId] creates the shop's stock on first use; below maxItems the mercenary is
    // appended, otherwise it overwrites an entry picked with std::rand, not the shared Random.
    auto& mercenaries = stock[shopId].mercenaries;
    if (mercenaries.size() < static_cast<std::size_t>(shop.maxItems)) {
        mercenaries.push_back(std::move(mercenary));
    } else {
        mercenaries[static_cast<std::size_t>(std::rand()) % mercenaries.size()] = std::move(mercenary);
    }
}

void World::addShopItem(std::int32_t shopId) {
    const auto def = shops.find(shopId);
    if (def == shops.end() || def->second.maxItems <= 0) return;
    const ShopDefinition& shop = def->second;
    Random& random = sharedRandom();

    // Special names and rarities pair up by index; the extra entries of the longer list are
    // ignored.
    const std::size_t n = std::min(shop.specialItemNames.size(), shop.specialItemRarities.size());
    std::int32_t special = -1;
    if (n > 0) {
        std::vector<double> weights(shop.specialItemRarities.begin(), shop.specialItemRarities.begin() + n);
        double typeWeights = 0.0;
        for (const double w : shop.itemGeneration.itemTypeWeights) typeWeights += w;
        // The last weight stands for ordinary generation, the sum of the type weights. Rarities
        // {1, 3} with type weights summing to 4 give {1, 3, 4}: half the draws pick a special
        // item, and a second draw over {1, 3} alone then picks the second one three times in four.
        weights.push_back(typeWeights);
        bool anyPositive = false;
        for (const double w : weights) anyPositive = anyPositive || w > 0.0;
        // With no positive weight there is nothing to choose by: the shop's ordinary
        // generation makes the item.
        if (anyPositive) {
            const std::int32_t pick = random.weightedIndex(weights);
            if (pick < static_cast<std::int32_t>(n)) {
                special = n == 1 ? 0
                                 : random.weightedIndex(std::vector<double>(shop.specialItemRarities.begin(),
                                                                            shop.specialItemRarities.begin() + n));
            }
        }
    }

    Item item;
    if (special >= 0) {
        const std::string& name = shop.specialItemNames[static_cast<std::size_t>(special)];
        item = Item(name, name, 0);
    } else {
        // A generation failure is rethrown with the shops file and the shop id in its message.
        try {
            item = ItemGenerator().generate(shop.itemGeneration);
        } catch (const ItemGenerationError& e) {
            throw std::runtime_error(std::string(kShopsFile) + ": shop " + std::to_string(shopId) +
                                     ": its \"ItemGenerationDef\" cannot make an item: " + e.what());
        }
    }
    // Every non-empty item that enters the stock is identified; an empty one is cleared and still
    // takes a place in the stock.
    if (item.empty())
        item.clear();
    else
        item.identified = true;

    auto& items = stock[shopId].items;
    if (items.size() < static_cast<std::size_t>(shop.maxItems)) {
        items.push_back(std::move(item));
    } else {
        items[static_cast<std::size_t>(std::rand()) % items.size()] = std::move(item);
    }
}

void World::restockShop(std::int32_t shopId) {
    // Both lists are cleared and maxItems entries are made anew; a mercenary dealer's list can end
    // shorter when makeMercenary gives nothing.
    const ShopDefinition& shop = shops[shopId];
    ShopStock& s = stock[shopId];
    s.items.clear();
    s.mercenaries.clear();
    for (std::int32_t i = 0; i < shop.maxItems; ++i) {
        if (shop.mercenaryDealer)
            addMercenary(shopId);
        else
            addShopItem(shopId);
    }
}

// Unlike restockShop nothing is cleared: each shop gets maxItems more entries, which fill it up to
// maxItems and then overwrite random old ones.
void World::restockAllShops() {
    for (const auto& [id, shop] : shops) {
        for (std::int32_t i = 0; i < shop.maxItems; ++i) {
            if (shop.mercenaryDealer)
                addMercenary(id);
            else
                addShopItem(id);
        }
    }
}

// ---------------------------------------------------------------------------
// Containers

Container& World::createContainer() {
    // Finds the smallest free id from 1: with ids {1, 2, 4} the walk reaches 3 at key 4 and stops,
    // so the new container is 3; ids below 1 are passed over.
    std::int32_t id = 1;
    // The map is ordered, so the first gap in the ids is found in one walk.
    for (const auto& [used, container] : containers) {
        if (used < id) continue;
        if (used > id) break;
        ++id;
    }
    // std::map keeps references to its elements valid across later inserts, so the returned
    // reference stays good until that container is erased.
    Container& c = containers[id];
    c.id = id;
    return c;
}

Container* World::findContainer(std::int32_t id) {
    const auto it = containers.find(id);
    return it == containers.end() ? nullptr : &it->second;
}

// ---------------------------------------------------------------------------
// Saving

namespace {

[[noreturn]] void corruptWorld(const std::string& what) {
    throw SaveRecordError("Corrupt save game file: " + what);
}

// A negative count or one above kMaxSavedEntries is refused before any loop uses it.
std::int32_t readWorldCount(std::istream& in, const char* what) {
    std::int32_t n = 0;
    if (!binio::readInt32(in, n)) corruptWorld(std::string("the file ends inside the ") + what);
    if (n < 0 || n > kMaxSavedEntries) corruptWorld(std::string("impossible count of ") + what + " (" + std::to_string(n) + ")");
    return n;
}

}  // namespace

// The layout is magic, version, the stock count followed by an id and a record per shop, then the
// container count followed by an id and a record per container; both maps are written in ascending
// id order.
void World::writeSave(std::ostream& out) const {
    binio::writeInt32(out, kWorldSectionMagic);
    binio::writeInt32(out, kWorldSectionVersion);
    if (stock.size() > static_cast<std::size_t>(kMaxSavedEntries) ||
        containers.size() > static_cast<std::size_t>(kMaxSavedEntries))
        throw SaveRecordError("Too many shops or containers to save");
    binio::writeInt32(out, static_cast<std::int32_t>(stock.size()));
    for (const auto& [id, s] : stock) {
        binio::writeInt32(out, id);
        s.write(out);
    }
    binio::writeInt32(out, static_cast<std::int32_t>(containers.size()));
    for (const auto& [id, c] : containers) {
        binio::writeInt32(out, id);
        c.write(out);
    }
}

void World::readSave(std::istream& in) {
    const std::istream::pos_type start = in.tellg();
    std::int32_t magic = 0;
    if (!binio::readInt32(in, magic) || magic != kWorldSectionMagic) {
        // No world section: the next field belongs to the caller.
        in.clear();
        in.seekg(start);
        return;
    }
    std::int32_t version = 0;
    if (!binio::readInt32(in, version)) corruptWorld("the file ends inside the world section");
    // Versions 1 to the current one are read: version 1 holds neither stock nor containers,
    // version 2 adds stock, and version 3 and later also hold containers.
    if (version < 1 || version > kWorldSectionVersion)
        corruptWorld("unknown world section version " + std::to_string(version));

    // Everything is read aside and put in place only once the whole section was good.
    bool replaceStock = false;
    std::map<std::int32_t, ShopStock> newStock;
    if (version > 1) {
        replaceStock = true;
        const std::int32_t n = readWorldCount(in, "shop stock");
        for (std::int32_t i = 0; i < n; ++i) {
            std::int32_t id = 0;
            if (!binio::readInt32(in, id)) corruptWorld("the file ends inside the shop stock");
            ShopStock s;
            s.read(in);
            newStock[id] = std::move(s);
        }
    }
    std::map<std::int32_t, Container> newContainers;
    if (version >= 3) {
        const std::int32_t n = readWorldCount(in, "containers");
        for (std::int32_t i = 0; i < n; ++i) {
            std::int32_t id = 0;
            if (!binio::readInt32(in, id)) corruptWorld("the file ends inside the containers");
            Container c;
            c.read(in);
            c.id = id;  // the map key is the container's id
            newContainers[id] = std::move(c);
        }
    }
    // A version 1 section keeps the current stock; containers are replaced for every version, so a
    // section older than 3 leaves the world with none.
    if (replaceStock) stock = std::move(newStock);
    containers = std::move(newContainers);
}

// ---------------------------------------------------------------------------

namespace {
std::unique_ptr<World>& worldSlot() {
    static std::unique_ptr<World> world;
    return world;
}

// Items read a container item's name and contents from the world's containers.
void connectContainersToItems() {
    ItemServices& services = itemServices();
    // The lambdas look the world up on each call, so they follow a World created later and answer
    // null after deleteWorld.
    services.containerName = [](int id) -> const std::string* {
        const auto& world = worldSlot();
        const Container* c = world ? world->findContainer(id) : nullptr;
        return c ? &c->name : nullptr;
    };
    services.containerItems = [](int id) -> const std::vector<Item>* {
        const auto& world = worldSlot();
        const Container* c = world ? world->findContainer(id) : nullptr;
        return c ? &c->items : nullptr;
    };
}
}  // namespace

// The World is created on first use from the game pack, and only then are the item services
// linked; after deleteWorld the next call makes a new World and links them again.
World& getWorld() {
    auto& slot = worldSlot();
    if (!slot) {
        slot = std::make_unique<World>();
        connectContainersToItems();
    }
    return *slot;
}

void deleteWorld() { worldSlot().reset(); }

bool hasWorld() { return worldSlot() != nullptr; }

// Identifies items of kinds the party knows, both on the ground of the current level and in each
// member's backpack; equipped items are not visited, and calling this creates the World if there
// is none.
void identifyKnownItems() {
    PartyData& party = getParty();
    auto identify = [&party](Item& item) {
        if (!item.empty() && !item.identified && party.isItemKindKnown(item)) item.identified = true;
    };
    if (Level* level = getWorld().level.get())
        for (GroundItem& g : level->data.groundItems) identify(g.item);
    for (int slot = 0; slot < party.membersEnd(); ++slot)
        for (Item& item : party.members->characters[static_cast<std::size_t>(slot)].inventory.backpack) identify(item);
}

std::string& messageBuffer() {
    static std::string buffer;
    return buffer;
}

void showMessage(const std::string& text) {
    // The message line holds at most 4095 bytes between two flushes: a text that does
    // not fit whole keeps as much as fits, cut at the start of a UTF-8 character, and
    // later texts are dropped until the next flush.
    constexpr std::size_t kCapacity = 4095;
    std::string& buffer = messageBuffer();
    if (buffer.size() + text.size() + 1 <= kCapacity) {
        buffer += text;
        buffer += ' ';
        return;
    }
    // Each text is followed by a space while it fits. With 4090 bytes held, "hello" needs 4096, so
    // the 5 bytes of room take "hello" without its space; the buffer is then full and later texts
    // add nothing.
    std::size_t room = kCapacity > buffer.size() ? kCapacity - buffer.size() : 0;
    if (room >= text.size()) room = text.size();
    while (room > 0 && room < text.size() && (static_cast<unsigned char>(text[room]) & 0xC0) == 0x80) --room;
    buffer.append(text, 0, room);
}

std::string flushMessageBuffer() {
    std::string text;
    // The swap hands the text over and leaves the buffer empty for the next messages.
    text.swap(messageBuffer());
    return text;
}

}  // namespace drav
