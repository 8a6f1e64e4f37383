#pragma once
// The spells a character knows as a grid of 36 x 36 icons, grouped into bands of
// spell hardness (easiest first), with one selected icon. The spell chooser fills it
// and moves the selection with the keyboard; a click selects an icon and tells the
// view (onSelectionChanged with the table).
#include <cstdint>
#include <set>
#include <vector>

#include "render/Sprite.h"
#include "ui/UIContainer.h"

namespace drav {

struct Spell;

class UISpellIcon : public UIComponent {
public:
    static constexpr std::int32_t kSize = 36;

    UISpellIcon(UIView& view, std::int32_t column, std::int32_t row, const Spell& spell);
    ~UISpellIcon() override;

    // The frame, the spell's icon inside it, and the selection frame when selected.
    void draw(UICanvas& target, IntVector2 origin) override;

    SpriteDef frameSprite{0, 1934, 366, 36, 36};
    SpriteDef iconSprite;
    std::uint32_t spellId = 0;
    bool selected = false;
    std::int32_t column = 0;
    std::int32_t row = 0;
};

class UISpellTable : public UIContainer {
public:
    // Pixels between hardness bands, and the lower bounds of the bands after the first.
    static constexpr std::int32_t kBandGap = 44;
    static constexpr std::int32_t kBandBounds[4] = {20, 60, 100, 150};

    explicit UISpellTable(UIView& view);
    ~UISpellTable() override;

    // Builds the grid from the spell ids (ids the spell table lacks are left out) and
    // selects the first icon.
    void setSpells(const std::set<std::uint32_t>& ids);
    // Selects the icon of the spell; false (selection unchanged) when none has it.
    bool selectSpell(std::uint32_t id);
    // The selected spell's id, 0 when nothing is selected.
    std::uint32_t selectedSpell() const;

    void selectNext();
    void selectPrevious();
    void selectUp() { selectBy(0, -1); }
    void selectDown() { selectBy(0, 1); }
    void selectUpLeft() { selectBy(-1, -1); }
    void selectUpRight() { selectBy(1, -1); }
    void selectDownLeft() { selectBy(-1, 1); }
    void selectDownRight() { selectBy(1, 1); }
    void selectLast();
    // The next spell in reading order (wrapping) whose name starts with the letter.
    void selectByLetter(char letter);

    void onMousePress(std::int32_t x, std::int32_t y, std::int32_t button) override;

    std::vector<std::vector<UISpellIcon*>> rows;  // not owning: the icons are children
    UISpellIcon* selectedIcon = nullptr;

private:
    void selectBy(std::int32_t dx, std::int32_t dy);
    // The icon after this one in reading order, wrapping to the first.
    UISpellIcon* following(const UISpellIcon* icon) const;
};

}  // namespace drav
