/*
 * Finds the conversation of a creature group on the current level, opens it through screen
 * services kept in one shared record, and turns the conversation's end code into an action: a
 * shop, an inventory service, ship travel or a training question. openConversation gives the
 * screen a callback that calls runConversationService with the same group reference and speaker.
 * The group is therefore looked up on the level again when the conversation ends, rather than
 * being kept as a pointer. Screens must install the service functions first. Until then, the
 * openers that rely on them do nothing, while shops fall back to openShop.
 */
#include "world/ConversationService.h"

#include <exception>
#include <iostream>

#include "rpg/Character.h"
#include "rpg/CreatureType.h"
#include "rpg/NpcDatabase.h"
#include "rpg/RpgIds.h"
#include "world/Level.h"
#include "world/ShipTravel.h"
#include "world/Shops.h"
#include "world/World.h"
#include "world/WorldEvent.h"

namespace drav {

ConversationServices& conversationServices() {
    // A function-local static, built on first use, so rules and screens share one record without
    // depending on the order of global initialisation.
    static ConversationServices services;
    return services;
}

CreatureGroup* currentLevelGroup(const CreatureGroupRef& ref) {
    if (!hasWorld()) return nullptr;
    Level* level = getWorld().level.get();
    if (!level) return nullptr;
    CreatureGroup* g = resolveGroup(level->data.groups, currentLevelId, ref);
    // A slot that resolves but is no longer in use counts as gone, so callers get null just as
    // when there is no level.
    return g && g->used() ? g : nullptr;
}

std::string conversationNameOf(const CreatureGroup& group) {
    if (!isCreatureType(group.representativeType)) return {};
    try {
        // Called only to check that the creature database can be loaded; when that throws, the
        // group is treated as having no conversation and creatureTypes is not read.
        CreatureDatabase::instance();
    } catch (const std::exception&) {
        return {};
    }
    return creatureTypes[static_cast<std::size_t>(group.representativeType)].conversation;
}

void openConversation(const CreatureGroupRef& group, Character* speaker, std::int32_t startNode) {
    CreatureGroup* partner = currentLevelGroup(group);
    if (!partner) return;
    const std::string name = conversationNameOf(*partner);
    auto& open = conversationServices().openConversationScreen;
    if (name.empty() || !open) return;
    // The callback captures the reference and the speaker by value, not the resolved group, so the
    // end handler resolves the partner afresh on whatever level is current then.
    open(name, group, startNode, [group, speaker](std::int32_t code) { runConversationService(group, speaker, code); });
}

// Any code without a training kind gives -1, which runConversationService takes to mean "not a
// training code".
std::int32_t trainingKindOf(std::int32_t code) {
    switch (code) {
        case kTalkTrainMagic: return 5;
        case kTalkTrainWeapons: return 3;
        case kTalkTrainToughness: return 4;
        default: return -1;
    }
}

std::int32_t serviceListKindOf(std::int32_t code) {
    switch (code) {
        case kTalkRecharge: return 3;
        case kTalkRepair: return 8;
        case kTalkIdentify: return 2;
        case kTalkEnchant: return 11;
        default: return -1;
    }
}

namespace {

// The shop id an entity names with its "ShopId" property; 0 when it has none.
std::uint32_t ownShopId(const CreatureGroup& group) {
    try {
        const Character* npc = getNpcDatabase().creatureTemplate(static_cast<std::uint32_t>(group.representativeType));
        return npc ? static_cast<std::uint32_t>(npc->getProperty(kShopIdProperty)) : 0u;
    } catch (const std::exception& e) {
        std::cerr << "The shopkeeper's entity cannot be read: " << e.what() << '\n';
        return 0;
    }
}

void openShopOf(const CreatureGroupRef& ref, std::uint32_t shopId) {
    CreatureGroup* group = currentLevelGroup(ref);
    // The keeper has gone (the level changed under the conversation): no shop.
    if (!group) return;
    openShopFor(*group, shopId, 0);
}

}  // namespace

void runConversationService(const CreatureGroupRef& group, Character* speaker, std::int32_t code) {
    ConversationServices& s = conversationServices();
    if (code == kTalkOwnShop) {
        // The group is resolved again here; if it has left the level, nothing opens. A template
        // without a shop id passes 0 on as the shop id.
        if (CreatureGroup* g = currentLevelGroup(group)) openShopOf(group, ownShopId(*g));
        return;
    }
    // Negative end codes such as -1 have every bit set, so the code >= 1 test keeps them out; e.g.
    // 0x10005 opens shop 5. Codes 667 to 674 lack the bit and fall through to the checks below.
    if (code >= 1 && (code & kTalkShopBit) != 0) {
        openShopOf(group, static_cast<std::uint32_t>(code & 0xFFFF));
        return;
    }
    if (const std::int32_t kind = serviceListKindOf(code); kind >= 0) {
        // Without a speaker there is no inventory to open, but the code is still consumed.
        if (speaker) openInventoryForService(*speaker, kind);
        return;
    }
    if (code == kTalkShipTravel) {
        openTravelView();
        return;
    }
    if (const std::int32_t kind = trainingKindOf(code); kind >= 0) {
        // Nothing happens when no screen has installed askTrainWhom.
        if (s.askTrainWhom) s.askTrainWhom(kind);
        return;
    }
}

void openShopFor(CreatureGroup& keeper, std::uint32_t shopId, std::int32_t flag) {
    if (auto& open = conversationServices().openShop)
        open(keeper, shopId, flag);
    else
        openShop(keeper, shopId, flag);
}

void openInventoryForService(Character& character, std::int32_t listKind) {
    if (auto& open = conversationServices().openInventoryForService) open(character, listKind);
}

}  // namespace drav
