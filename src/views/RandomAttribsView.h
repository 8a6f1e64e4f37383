#pragma once
// Making a party member, third step: eight random additions to the attributes the
// race and class gave, rolled again with Space as often as the player likes, kept
// with Enter.
#include <array>
#include <cstdint>
#include <functional>

#include "ui/UIView.h"

namespace drav {

class Character;
class PartyData;
class UILabel;

inline constexpr int kRolledAttributeCount = 8;
using AttributeRoll = std::array<std::int32_t, kRolledAttributeCount>;

// One addition per attribute, in attribute order: a standard normal draw z made
// single precision, then round(z x 1.75 + 4) (halves away from zero). The second form
// draws from the given source instead of the shared generator.
void rollAttributes(AttributeRoll& roll);
void rollAttributes(AttributeRoll& roll, const std::function<double()>& normal);

class RandomAttribsView : public UIView {
public:
    static constexpr const char* kLayout = "UI/Views/RandomAttribs.json";
    // The attribute of each display row, top to bottom, and its icon's cell in the strip.
    static constexpr std::array<std::int32_t, kRolledAttributeCount> kRowAttribute = {0, 1, 2, 4, 3, 5, 6, 7};
    static constexpr std::array<std::int32_t, kRolledAttributeCount> kRowIconX = {0, 96, 32, 192, 64, 128, 160, 224};

    RandomAttribsView(UIEngine& engine, PartyData* party, std::int32_t memberIndex);

    // What a new roll plays (an audio bank); empty plays through the game's player.
    static std::function<void(std::uint32_t bank)>& soundHook();

    // A new roll with its sound, shown at once.
    void rerollAttributes();
    // The value of each row: attribute + roll, at least 1.
    void refreshValues();
    void onKeyDown(const KeyboardResult& key) override;
    // Keeps the shown values and goes on to the name screen.
    void accept();

    std::int32_t memberIndex = 0;
    Character* member = nullptr;
    PartyData* party = nullptr;
    AttributeRoll roll{};
    std::array<UILabel*, kRolledAttributeCount> valueLabels{};
};

// An attribute as the screen shows and stores it: the value plus the addition, at
// least 1.
inline std::int32_t rolledAttributeValue(std::int32_t attribute, std::int32_t addition) {
    const std::int64_t v = static_cast<std::int64_t>(attribute) + addition;
    return v < 1 ? 1 : static_cast<std::int32_t>(v > INT32_MAX ? INT32_MAX : v);
}

}  // namespace drav
