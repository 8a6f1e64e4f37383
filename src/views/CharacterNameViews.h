#pragma once
// Two small screens for a party member's name and figure. While a party is made they
// are steps of making a member and hand over to the next step; from the game's main
// screen they change an existing member and close themselves.
#include <cstdint>

#include "ui/UIView.h"

namespace drav {

class Character;
class PartyData;
class UIImageList;
class UITextField;

class ChooseCharacterNameView : public UIView {
public:
    static constexpr const char* kLayout = "UI/Views/ChooseCharacterName.json";

    ChooseCharacterNameView(UIEngine& engine, bool creation, PartyData* party, std::int32_t memberIndex);

    void onKeyDown(const KeyboardResult& key) override;
    // Gives the member the typed name (nothing when it is empty) and goes on.
    void accept();

    bool creation = false;
    PartyData* party = nullptr;
    std::int32_t memberIndex = 0;
    UITextField* nameField = nullptr;
};

class ChoosePlayerCharacterImageView : public UIView {
public:
    static constexpr const char* kLayout = "UI/Views/ChoosePlayerCharacterImage.json";

    ChoosePlayerCharacterImageView(UIEngine& engine, PartyData* party, std::int32_t memberIndex, bool creation);

    // The selected figure shows its active sprite, the others their default one.
    void refreshImages();
    bool lateUpdate(float dt) override;
    void onKeyDown(const KeyboardResult& key) override;

    Character* member = nullptr;
    std::int32_t shownKey = 0;  // the selection the images were last drawn for
    bool creation = false;
    UIImageList* imageList = nullptr;
};

}  // namespace drav
