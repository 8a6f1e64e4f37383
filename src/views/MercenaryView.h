#pragma once
// The mercenary dealer's screen: the dealer's mercenaries in a list, the portrait,
// name and a short account of the selected one (level, race and class, wage, fee,
// weapon and armour), and 'h' to hire. A hired mercenary follows the party from then
// on, paid daily; what it wears stays its own.
#include <cstdint>
#include <string>

#include "ui/UIView.h"

namespace drav {

class Character;
class CreatureGroup;
class UIList;
struct ShopStock;

namespace mercenarytext {
inline constexpr std::uint32_t kLevelRaceClass = 0x2052B7BBu;  // "%level", "%race", "%class"
inline constexpr std::uint32_t kWage = 0x28C0F420u;            // %d
inline constexpr std::uint32_t kFee = 0xE2DBBA31u;             // %d
inline constexpr std::uint32_t kWeapon = 0x9D521A12u;          // %s
inline constexpr std::uint32_t kArmour = 0x954A608Cu;          // %s
inline constexpr std::uint32_t kCannotPay = 0x472BBB7Fu;
}  // namespace mercenarytext

// The five lines describing a mercenary for hire, each ending in a line break.
std::string mercenaryDescription(const Character& mercenary);

class HireMercenaryView : public UIView {
public:
    static constexpr const char* kLayout = "UI/Views/HireMercenary.json";

    HireMercenaryView(UIEngine& engine, CreatureGroup* dealer, ShopStock& stock);
    ~HireMercenaryView() override;

    bool lateUpdate(float dt) override;
    void onKeyDown(const KeyboardResult& key) override;

    // Refills the list and the detail fields.
    void fillList();
    void hireSelected();
    // The mercenary of the selected row, or null.
    Character* selectedMercenary() const;

    ShopStock* stock = nullptr;
    CreatureGroup* dealer = nullptr;
    std::int32_t shownRow = -1;
    UIList* mercenaryList = nullptr;
};

}  // namespace drav
