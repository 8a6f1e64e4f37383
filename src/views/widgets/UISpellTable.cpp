/*
 * Lays out a set of spells as a grid of icon children, grouped into five bands by each spell's
 * hardness using kBandBounds. It also keeps a row-by-row index of the icons for keyboard, letter
 * and mouse selection. setSpells rebuilds the children and the rows and selects the first icon.
 * Each UISpellIcon remembers its row and column in that index, which the navigation methods use to
 * pick the icon handed to selectSpell. selectSpell alone moves the selected flag, and
 * selectedSpell reports 0 while nothing is selected.
 */
#include "views/widgets/UISpellTable.h"

#include <algorithm>
#include <memory>

#include "core/Crc32.h"
#include "render/Renderer.h"
#include "spells/Spell.h"
#include "spells/SpellDatabase.h"
#include "ui/UIEngine.h"
#include "ui/UIPlatform.h"
#include "ui/UIView.h"

namespace drav {

namespace {

// The frame drawn over the selected icon: a texture of the packs.
constexpr std::uint32_t kSelectionFrameId = crc32("Graphics/SpellSelectionFrame.png");

}  // namespace

UISpellIcon::UISpellIcon(UIView& view, std::int32_t column, std::int32_t row, const Spell& spell)
    : UIComponent(view), spellId(spell.id), column(column), row(row) {
    // A negative texture index in the spell record is clamped to texture 0.
    iconSprite.textureIndex = static_cast<std::uint32_t>(std::max(spell.iconTexture, 0));
    iconSprite.x = spell.iconRect.x;
    iconSprite.y = spell.iconRect.y;
    iconSprite.w = spell.iconRect.w;
    iconSprite.h = spell.iconRect.h;
    setSize(kSize, kSize);
}

UISpellIcon::~UISpellIcon() = default;

void UISpellIcon::draw(UICanvas& target, IntVector2 origin) {
    if (!visible) return;
    const IntVector2 p{origin.x + x, origin.y + y};
    UIPlatform& platform = view().engine().platform();
    target.drawSprite(platform.spriteTexture(frameSprite.textureIndex), SpriteDrawParams::region(frameSprite.rect(), p));
    // The icon is inset 2 pixels inside its frame.
    target.drawSprite(platform.spriteTexture(iconSprite.textureIndex),
                      SpriteDrawParams::region(iconSprite.rect(), {p.x + 2, p.y + 2}));
    // A resource of another kind under the frame's name throws "Requested resource
    // type is wrong." (the game loop shows it and goes back to the menu).
    if (selected)
        target.drawSprite(platform.textureResource(kSelectionFrameId),
                          SpriteDrawParams::region(Rect(0, 0, kSize, kSize), p));
}

UISpellTable::UISpellTable(UIView& view) : UIContainer(view) {}

UISpellTable::~UISpellTable() = default;

void UISpellTable::setSpells(const std::set<std::uint32_t>& ids) {
    // Clearing children, rows and the selection first makes a second call replace the grid rather
    // than add to it.
    clearChildren();
    rows.clear();
    selectedIcon = nullptr;
    const SpellDatabase& table = SpellDatabase::instance();
    std::int32_t px = 0, py = 0, r = 0;
    for (int band = 0; band < 5; ++band) {
        // Band 0 takes every hardness below kBandBounds[0], and band 4 every hardness from
        // kBandBounds[3] up. Each band n in between takes hardness from kBandBounds[n-1] up to,
        // but not including, kBandBounds[n].
        const std::int32_t low = band == 0 ? INT32_MIN : kBandBounds[band - 1];
        const std::int32_t high = band == 4 ? INT32_MAX : kBandBounds[band];
        std::vector<const Spell*> spells;
        for (std::uint32_t id : ids) {
            // Ids without a spell record are left out of the grid.
            if (!table.contains(id)) continue;
            const Spell& s = table.find(id);
            if (s.hardness >= low && s.hardness < high) spells.push_back(&s);
        }
        // An empty band adds no row and no gap.
        if (spells.empty()) continue;
        // stable_sort keeps spells of equal hardness in the order of their ids in the set.
        std::stable_sort(spells.begin(), spells.end(),
                         [](const Spell* a, const Spell* b) { return a->hardness < b->hardness; });
        std::int32_t c = 0;
        for (std::size_t k = 0; k < spells.size(); ++k) {
            auto icon = std::make_shared<UISpellIcon>(view(), c, r, *spells[k]);
            icon->setPosition({px, py});
            if (rows.size() <= std::size_t(r)) rows.resize(std::size_t(r) + 1);
            rows[std::size_t(r)].push_back(icon.get());
            if (r == 0 && c == 0) {
                icon->selected = true;
                selectedIcon = icon.get();
            }
            addChild(icon);
            px += UISpellIcon::kSize;
            // The row wraps once the next icon would not fully fit, unless this was the band's
            // last spell. With width 3 * kSize, px reaches 3 * kSize after the third icon, which
            // exceeds 2 * kSize, so each row holds three icons.
            if (px > width - UISpellIcon::kSize && k + 1 < spells.size()) {
                py += UISpellIcon::kSize;
                px = 0;
                r += 1;
                c = 0;
            } else {
                c += 1;
            }
        }
        // Each band starts a new row, and the next band begins kBandGap below the top of this
        // band's last row.
        r += 1;
        py += kBandGap;
        px = 0;
    }
}

bool UISpellTable::selectSpell(std::uint32_t id) {
    // An id not in the grid returns false and leaves the selection as it was.
    for (auto& row : rows)
        for (UISpellIcon* icon : row) {
            if (icon->spellId != id) continue;
            if (selectedIcon) selectedIcon->selected = false;
            icon->selected = true;
            selectedIcon = icon;
            return true;
        }
    return false;
}

std::uint32_t UISpellTable::selectedSpell() const { return selectedIcon ? selectedIcon->spellId : 0; }

void UISpellTable::selectNext() {
    if (!selectedIcon) return;
    const auto& row = rows[std::size_t(selectedIcon->row)];
    // The selection moves right within the row, else to the start of the next row. At the very
    // last icon it stays put.
    if (std::size_t(selectedIcon->column) + 1 < row.size())
        selectSpell(row[std::size_t(selectedIcon->column) + 1]->spellId);
    else if (std::size_t(selectedIcon->row) + 1 < rows.size() && !rows[std::size_t(selectedIcon->row) + 1].empty())
        selectSpell(rows[std::size_t(selectedIcon->row) + 1].front()->spellId);
}

void UISpellTable::selectPrevious() {
    if (!selectedIcon) return;
    const auto& row = rows[std::size_t(selectedIcon->row)];
    if (selectedIcon->column > 0)
        selectSpell(row[std::size_t(selectedIcon->column) - 1]->spellId);
    else if (selectedIcon->row > 0 && !rows[std::size_t(selectedIcon->row) - 1].empty())
        selectSpell(rows[std::size_t(selectedIcon->row) - 1].back()->spellId);
}

void UISpellTable::selectBy(std::int32_t dx, std::int32_t dy) {
    if (!selectedIcon) return;
    std::int32_t r = selectedIcon->row + dy;
    // A move off the top or bottom keeps the current row. The column is clamped to the target row,
    // so column 4 moving to a 2-icon row lands on column 1.
    if (r < 0 || std::size_t(r) >= rows.size() || rows[std::size_t(r)].empty()) r = selectedIcon->row;
    const auto& row = rows[std::size_t(r)];
    const std::int32_t c = std::clamp(selectedIcon->column + dx, 0, std::int32_t(row.size()) - 1);
    selectSpell(row[std::size_t(c)]->spellId);
}

void UISpellTable::selectLast() {
    if (!selectedIcon || rows.empty() || rows.back().empty()) return;
    selectSpell(rows.back().back()->spellId);
}

UISpellIcon* UISpellTable::following(const UISpellIcon* icon) const {
    const auto& row = rows[std::size_t(icon->row)];
    if (std::size_t(icon->column) + 1 < row.size()) return row[std::size_t(icon->column) + 1];
    for (std::size_t r = std::size_t(icon->row) + 1; r < rows.size(); ++r)
        if (!rows[r].empty()) return rows[r].front();
    // After the last icon it wraps to the first, so repeated calls cycle through the whole grid.
    return rows.front().front();
}

void UISpellTable::selectByLetter(char letter) {
    if (rows.empty() || rows.front().empty()) return;
    const SpellDatabase& table = SpellDatabase::instance();
    UISpellIcon* start = selectedIcon ? selectedIcon : rows.front().front();
    UISpellIcon* at = following(start);
    // The search starts after the current icon and stops on coming back to it. With no match, it
    // then reselects the current icon.
    while (at != start) {
        // An id without a record reads as the table's first spell, as every lookup does.
        const std::string& name = table.find(at->spellId).name;
        // Adding 32 to an ASCII uppercase first letter gives its lowercase, so the key 'f' finds a
        // name starting with 'F'.
        if (!name.empty() && name[0] + 32 == letter) break;
        at = following(at);
    }
    selectSpell(at->spellId);
}

void UISpellTable::onMousePress(std::int32_t px, std::int32_t py, std::int32_t button) {
    UIContainer::onMousePress(px, py, button);
    // The loop iterates a copy of the children, so children changed by the view's selection
    // handler do not affect it.
    for (const auto& child : std::vector<std::shared_ptr<UIComponent>>(getChildren())) {
        auto* icon = dynamic_cast<UISpellIcon*>(child.get());
        if (!icon || !icon->containsLocal(px - icon->x, py - icon->y)) continue;
        // Clicking the already selected icon sends no selection change.
        if (icon->spellId == selectedSpell()) continue;
        selectSpell(icon->spellId);
        view().onSelectionChanged(this);
    }
}

}  // namespace drav
