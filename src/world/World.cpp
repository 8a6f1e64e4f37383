#include "world/World.h"

#include "rpg/Character.h"
#include "rpg/ItemDatabase.h"
#include "rpg/Party.h"

namespace drav {

IntVector2 partyCell{0, 0};
std::int32_t currentLevelId = 0;

ShopStock::ShopStock() = default;
ShopStock::~ShopStock() = default;
ShopStock::ShopStock(ShopStock&&) noexcept = default;
ShopStock& ShopStock::operator=(ShopStock&&) noexcept = default;

World::World() = default;
World::~World() = default;

Container& World::createContainer() {
    std::int32_t id = 1;
    // The map is ordered, so the first gap in the ids is found in one walk.
    for (const auto& [used, container] : containers) {
        if (used < id) continue;
        if (used > id) break;
        ++id;
    }
    Container& c = containers[id];
    c.id = id;
    return c;
}

Container* World::findContainer(std::int32_t id) {
    const auto it = containers.find(id);
    return it == containers.end() ? nullptr : &it->second;
}

namespace {
std::unique_ptr<World>& worldSlot() {
    static std::unique_ptr<World> world;
    return world;
}
}  // namespace

namespace {
// Items read a container item's name and contents from the world's containers.
void connectContainersToItems() {
    ItemServices& services = itemServices();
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

void World::restockAllShops() {}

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
    std::string& buffer = messageBuffer();
    buffer += text;
    buffer += ' ';
}

std::string flushMessageBuffer() {
    std::string text;
    text.swap(messageBuffer());
    return text;
}

void advanceTime(std::uint32_t seconds, bool withParty) {
    PartyData& party = getParty();
    party.time += seconds;  // unsigned: wraps after about 136 game years
    if (!withParty) return;
    // A character's upkeep takes a signed count; a longer span goes in pieces.
    const auto upkeep = [seconds](Character& c) {
        std::uint32_t left = seconds;
        do {
            const std::uint32_t step = left > 0x7FFFFFFFu ? 0x7FFFFFFFu : left;
            c.advanceTime(static_cast<std::int32_t>(step));
            left -= step;
        } while (left > 0);
    };
    for (int slot = 0; slot < party.membersEnd(); ++slot)
        upkeep(party.members->characters[static_cast<std::size_t>(slot)]);
    for (const auto& hired : party.hiredCharacters())
        if (hired) upkeep(*hired);
}

}  // namespace drav
