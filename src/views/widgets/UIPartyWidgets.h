#pragma once
// The party panels of the exploration screen: one member each, with its name, its
// portrait (a tombstone once dead), hit-point and mana bars and a row of coloured
// status letters. The frame of the active member's panel stands out, and pulses
// while the screen asks the player to pick a member.
#include <cstdint>
#include <vector>

#include "core/Geometry.h"
#include "render/Sprite.h"
#include "ui/UIContainer.h"
#include "ui/UIImages.h"

namespace drav {

class BitmapFont;
class Character;

// One status letter of a party panel.
struct PanelStatusLetter {
    char letter = 0;
    Color32 colour = 0;
    bool operator==(const PanelStatusLetter&) const = default;
};

// A panel shows at most this many letters; further ones are left out.
inline constexpr std::size_t kPanelStatusLetterLimit = 32;

// The letters of a member's panel, in drawing order: 'D' alone for the dead; hunger
// (not for golems); the status letters of its spells' effects and of its conditions
// (a letter and colour already shown is not repeated); hallucination, enfeeblement
// and the burden.
std::vector<PanelStatusLetter> panelStatusLetters(const Character& member);

// The hit-point bar's colour for a fraction of the maximum.
Color32 hitPointBarColour(double fraction);

class UIPCPanel : public UIPanel {
public:
    explicit UIPCPanel(UIView& view);
    ~UIPCPanel() override;

    // Draws the member of slot memberIndex (nothing while hidden).
    void draw(UICanvas& target, IntVector2 origin) override;

    // The character shown: party slot memberIndex (0 to 7), or for 8 and above the
    // party's hired character number memberIndex - 8; null when there is none.
    Character* shownCharacter() const;

    // Slots from 8 up show hired characters, so that mercenaries appear beside the
    // party; their panels may be shorter than the party's and then leave out the picture.
    std::int32_t memberIndex = 0;
    // 1 while the screen waits for a member choice: the active member's frame pulses.
    std::int32_t highlightMode = 0;

private:
    BitmapFont* smallFont_ = nullptr;
    BitmapFont* mainFont_ = nullptr;
};

// One character's portrait: faded while the character is dead or absent, with a
// skull over a dead one, and lit while an item the screen accepts is dragged over it.
class UICharacterEntityImage : public UILegacyImage {
public:
    static constexpr Color32 kDropHighlight = 0x80FFFFFFu;

    UICharacterEntityImage(UIView& view, Character* character);
    ~UICharacterEntityImage() override;

    // The highlight, the portrait, then the skull of a dead character.
    void draw(UICanvas& target, IntVector2 origin) override;
    // The highlight lasts only the frames in which a drag hovers over the image.
    void update(float dt) override;
    void onDragOver(IntVector2 mouse) override;

    Character* character = nullptr;
    SpriteDef skullSprite;
    bool acceptsDrop = false;  // set by the screen while its drags may end here
    bool dropHover = false;
};

}  // namespace drav
