#pragma once
// The header bar of the game's menu screens: the portrait and title of the character
// shown ("Name (race class)"), an optional label at the right end (the party's money
// unless the screen writes something else), and a row of party portraits with a
// marker on the selected member. Clicking another member's portrait selects it and
// tells the view (onSelectionChanged with the header).
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ui/UIContainer.h"

namespace drav {

class Character;
class UILabel;
class UILegacyImage;
struct SpriteDef;

class UIMenuHeader : public UIContainer {
public:
    static constexpr std::int32_t kPortraitSize = 32;
    // The alpha of a dead or absent member's portrait.
    static constexpr std::uint8_t kFadedAlpha = 150;

    // A party portrait of the header: while the screen lets items be dropped on
    // members (dropTargetMode), the marker follows a drag over the portraits.
    class PartyCharImage;

    explicit UIMenuHeader(UIView& view);
    ~UIMenuHeader() override;

    // The base keys and "ShowMovementPoints".
    void loadFromJson(const nlohmann::json& element) override;
    // Rewrites the money label when the party's money changed since it was written.
    void draw(UICanvas& target, IntVector2 origin) override;
    // Keeps the marker on the selected member.
    void update(float dt) override;
    void onMousePress(std::int32_t x, std::int32_t y, std::int32_t button) override;

    void setTitle(const std::string& text);
    void setPortrait(const SpriteDef& sprite);
    // The character's map sprite and "Name (race class)".
    void setCharacter(const Character& character);
    // The label at the right end, made once.
    void createInfoLabel();
    // Shows (or hides) the party portraits and marks the member of that slot; a slot
    // outside the party hides the marker.
    void selectMember(bool showParty, std::int32_t index);

    std::shared_ptr<UILegacyImage> portrait;
    std::shared_ptr<UILabel> titleLabel;
    std::shared_ptr<UILabel> infoLabel;
    std::int32_t shownMoney = 0;
    bool moneyShown = false;  // whether the label holds a money text yet
    bool partyMode = false;
    bool showMovementPoints = false;
    std::int32_t selectedMember = -1;
    std::vector<UILegacyImage*> memberImages;  // children (PartyCharImage), in slot order
    std::shared_ptr<UILegacyImage> selectionMarker;
    bool dropTargetMode = false;

private:
    void placeMarker();
    // With the party's portraits shown in the right half, a title too long for the
    // left half takes the smaller font instead of running under the portraits.
    void fitTitle();
};

}  // namespace drav
