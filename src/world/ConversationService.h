#pragma once
// Layer: rules. Talking with a creature group: which conversation it has, and what the
// end of a conversation asks for (a shop, an item service, training, travel). The
// screens these open are reached through services the screens install at start-up;
// the rules never include a screen header.
#include <cstdint>
#include <functional>
#include <string>

namespace drav {

class Character;
class CreatureGroup;
struct CreatureGroupRef;

// Result codes a conversation ends with, as its owner handles them.
inline constexpr std::int32_t kTalkEndFight = -2;
inline constexpr std::int32_t kTalkEndNothing = -1;
inline constexpr std::int32_t kTalkOwnShop = 666;
inline constexpr std::int32_t kTalkRecharge = 667;
inline constexpr std::int32_t kTalkRepair = 668;
inline constexpr std::int32_t kTalkIdentify = 669;
inline constexpr std::int32_t kTalkEnchant = 670;
inline constexpr std::int32_t kTalkShipTravel = 671;
inline constexpr std::int32_t kTalkTrainMagic = 672;
inline constexpr std::int32_t kTalkTrainWeapons = 673;
inline constexpr std::int32_t kTalkTrainToughness = 674;
// A positive code with this bit opens the shop of the low 16 bits.
inline constexpr std::int32_t kTalkShopBit = 0x10000;

// The question of the training codes.
inline constexpr const char* kTrainWhomText = "Train whom?";

struct ConversationServices {
    // Pushes the conversation screen: the conversation's name, the partner, the start
    // node and what to do with the result code.
    std::function<void(const std::string& name, const CreatureGroupRef& partner, std::int32_t startNode,
                       std::function<void(std::int32_t)> onEnd)>
        openConversationScreen;
    // Pushes the inventory screen of the member with no shop and a service list kind.
    std::function<void(Character& member, std::int32_t listKind)> openInventoryForService;
    // Asks "Train whom?" and opens the skills screen of the chosen member in the kind.
    std::function<void(std::int32_t skillsKind)> askTrainWhom;
    // A message the player must read.
    std::function<void(const std::string& text)> showMessage;
    // Opens a shop for its keeper; empty: drav::openShop.
    std::function<void(CreatureGroup& keeper, std::uint32_t shopId, std::int32_t flag)> openShop;
};

// The services of the screens; empty functions until the screens install them.
ConversationServices& conversationServices();

// The group a reference names on the world's current level, when it is still there.
CreatureGroup* currentLevelGroup(const CreatureGroupRef& ref);
// The conversation name of the group's creature type; empty when it has none.
std::string conversationNameOf(const CreatureGroup& group);

// Opens the conversation of the group's creature type, spoken by the speaker, at the
// start node; its end runs runConversationService. Nothing when the group is gone or
// has no conversation.
void openConversation(const CreatureGroupRef& group, Character* speaker, std::int32_t startNode);

// What a conversation's end code asks for: 666 the group's own shop (its entity's
// "ShopId"), a positive code with bit 16 the shop of the low 16 bits, 667 to 670 the
// speaker's inventory in the recharging, repair, identification and enchanting
// services, 671 ship travel, 672 to 674 training magic, weapons and toughness;
// anything else nothing more.
void runConversationService(const CreatureGroupRef& group, Character* speaker, std::int32_t code);

// Opens a shop for its keeper (through the services' openShop when set).
void openShopFor(CreatureGroup& keeper, std::uint32_t shopId, std::int32_t flag);

// The member's inventory screen in a service list kind.
void openInventoryForService(Character& character, std::int32_t listKind);

// The skills-screen kind of a training code (672, 673, 674); -1 for another code.
std::int32_t trainingKindOf(std::int32_t code);
// The inventory list kind of a service code (667 to 670); -1 for another code.
std::int32_t serviceListKindOf(std::int32_t code);

}  // namespace drav
