/*
 * Builds and drives the two-column saved-game list. setEntries drops every child and rebuilds the
 * selection bar and one row per entry, placing each at entryPosition; setSelected moves the bar
 * and recolours the row labels through rowLabels. Keys move the selection within or across the
 * columns. The mouse selects on press and activates on release only when the release lands on the
 * entry that was already selected at the press. Every selection change, including a rebuild,
 * reaches the view's onSelectionChanged.
 */
#include "ui/UIGameList.h"

#include <SDL.h>

#include <algorithm>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "core/Crc32.h"
#include "core/StringTable.h"
#include "core/TextUtil.h"
#include "render/Texture.h"
#include "ui/UIImages.h"
#include "ui/UIText.h"
#include "ui/UIView.h"

namespace drav {

namespace {

constexpr const char* kRowFont = "MainFont";
constexpr std::int32_t kLabelWidth = 100;
constexpr std::int32_t kLabelHeight = 19;
constexpr Color32 kSelectedTextColor = 0xFFFFFFFFu;

// Display texts are looked up in the string table by the CRC-32 of their name.
std::string displayText(const char* name) { return getStringTable().get(crc32OfString(name)); }

std::shared_ptr<UILabel> rowLabel(UIView& view, IntVector2 at, const std::string& text) {
    auto label = std::make_shared<UILabel>(view);
    label->setFont(kRowFont);
    label->setSize(kLabelWidth, kLabelHeight);
    label->setPosition(at);
    label->setText(text);
    return label;
}

}  // namespace

UIGameList::UIGameList(UIView& view) : UIContainer(view) { focusable = true; }

UIGameList::~UIGameList() = default;

void UIGameList::loadFromJson(const nlohmann::json& element) {
    UIContainer::loadFromJson(element);
    if (auto it = element.find("ElementHeight"); it != element.end()) {
        // get_ref throws for anything but a JSON string, so a bare number in the file is an error.
        const std::string& text = it->get_ref<const std::string&>();  // a number is a type error
        lua::ScriptEnvironment* script = view().scriptEnvironment();
        if (!script) {
            throw std::runtime_error("the value \"" + text +
                                     "\" is a Lua expression, but the view has no \"Script\" to evaluate it in");
        }
        // The expression's float result is truncated, so "40.9" gives a height of 40.
        elementHeight = truncToInt32(evaluateUIExpression(*script, text));
    }
}

// Example: 5 entries give 3 rows per column, so entries 0 to 2 fill the left column and 3 to 4 the
// right one.
std::int32_t UIGameList::rowsPerColumn() const { return (entryCount() + 1) / 2; }

IntVector2 UIGameList::entryPosition(std::int32_t index) const {
    // The floor of 1 keeps an empty list from dividing by zero.
    const std::int32_t h = std::max(rowsPerColumn(), 1);
    // Example: with 3 rows per column, entry 4 sits in column 1, row 1, at (width / 2,
    // elementHeight).
    return {index / h * (width / 2), index % h * elementHeight};
}

std::int32_t UIGameList::entryAt(std::int32_t px, std::int32_t py) const {
    // The point is compared with each row's rectangle in list-local pixels, and the first row that
    // holds it wins.
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const UIContainer& row = *rows[i];
        if (px >= row.x && py >= row.y && px < row.x + row.width && py < row.y + row.height)
            return static_cast<std::int32_t>(i);
    }
    return -1;
}

std::vector<UILabel*> UIGameList::rowLabels(std::int32_t index) const {
    std::vector<UILabel*> labels;
    if (index < 0 || index >= static_cast<std::int32_t>(rows.size())) return labels;
    // Only UILabel children are kept, so a row's screenshot picture is never recoloured.
    for (const auto& child : rows[static_cast<std::size_t>(index)]->children)
        if (auto* label = dynamic_cast<UILabel*>(child.get())) labels.push_back(label);
    return labels;
}

void UIGameList::setEntries(std::vector<Entry> newEntries) {
    // Clearing the children also removes the old selection bar, which is replaced below.
    clearChildren();
    entries.clear();
    rows.clear();
    entries = std::move(newEntries);

    selectionBar = std::make_shared<UIPanel>(view());
    selectionBar->setSize(width / 2, elementHeight);
    selectionBar->setPosition({0, 0});
    selectionBar->backgroundColor = view().theme().selectionBarColor;
    selectionBar->borderColor = view().theme().selectionBarColor;
    selectionBar->visible = true;
    // The bar is added before any row, keeping the child order the header describes.
    addChild(selectionBar);

    const std::string freeText = displayText(kGameListFreeSlotTextName);
    const std::string firstLine = displayText(kGameListFirstFigureTextName);
    const std::string secondLine = displayText(kGameListSecondFiguresTextName);
    for (std::int32_t i = 0; i < entryCount(); ++i) {
        const Entry& entry = entries[static_cast<std::size_t>(i)];
        auto row = std::make_shared<UIContainer>(view());
        row->setPosition(entryPosition(i));
        row->setSize(width / 2, elementHeight);
        row->tag = i;
        // Text starts 16 pixels in, or 16 pixels past the square screenshot when there is one.
        std::int32_t x0 = 16;
        if (entry.screenshot) {
            auto picture = std::make_shared<UILegacyImage>(view());
            picture->setTexture(entry.screenshot);
            picture->stretch = true;
            picture->setSize(elementHeight, elementHeight);
            picture->setPosition({0, 0});
            row->addChild(picture);
            x0 = elementHeight + 16;
        }
        row->addChild(rowLabel(view(), {x0, 0}, entry.name.empty() ? freeText : entry.name));
        if (!entry.name.empty()) {
            // The texts come from data: our own formatter fills them in.
            row->addChild(rowLabel(view(), {x0, 22}, formatText(firstLine, {entry.figure1})));
            // The three 19-pixel labels sit at heights 0, 22 and 41 within the row.
            row->addChild(rowLabel(view(), {x0, 41}, formatText(secondLine, {entry.figure2, entry.figure3})));
        }
        rows.push_back(row);
        addChild(row);
    }
    // A press begun before the rebuild can no longer activate an entry.
    pressedIndex = -1;
    // With no entries this selects nothing (-1) and hides the bar.
    setSelected(0);
}

void UIGameList::setSelected(std::int32_t index) {
    const std::int32_t n = entryCount();
    selected = n == 0 ? -1 : std::clamp(index, 0, n - 1);
    if (selectionBar) {
        selectionBar->visible = selected >= 0;
        if (selected >= 0) selectionBar->setPosition(entryPosition(selected));
    }
    const UITheme& theme = view().theme();
    for (std::int32_t i = 0; i < n; ++i) {
        // The selected entry is white, free slots are dimmed, and used slots take the theme's text
        // colour.
        const Color32 colour = i == selected                                  ? kSelectedTextColor
                               : entries[static_cast<std::size_t>(i)].name.empty() ? theme.dimTextColor
                                                                                   : theme.textColor;
        for (UILabel* label : rowLabels(i)) label->setTextColor(colour);
    }
    // Reported on every call, even when the index did not change.
    view().onSelectionChanged(this);
}

void UIGameList::onKeyDown(const KeyboardResult& key) {
    if (!hasFocus() || !visible || !enabled) return;
    const std::int32_t n = entryCount();
    if (n == 0) return;
    const std::int32_t h = rowsPerColumn();
    std::int32_t s = selected;
    switch (key.keyCode) {
        case SDLK_DOWN:
        case SDLK_KP_2:
            s += 1;
            break;
        case SDLK_UP:
        case SDLK_KP_8:
            s -= 1;
            break;
        case SDLK_LEFT:
        case SDLK_KP_4:
            // Left and right jump by a whole column, and only from the other column.
            if (s >= h) s -= h;
            break;
        case SDLK_HOME:
            s = 0;
            break;
        case SDLK_END:
            s = n - 1;
            break;
        case SDLK_RIGHT:
        case SDLK_KP_6:
            // Example: with 5 entries and 3 rows, Right from entry 2 gives 5, which the clamp
            // below turns into 4.
            if (s < h) s += h;
            break;
        default:
            return;
    }
    // Up and Down use this clamp too, so Down from the last entry of the left column continues
    // into the right column.
    setSelected(std::clamp(s, 0, n - 1));
}

void UIGameList::onMousePress(std::int32_t px, std::int32_t py, std::int32_t button) {
    if (!visible || !enabled) return;
    UIContainer::onMousePress(px, py, button);
    // Only a press on the list itself can lead to an activation: a press elsewhere
    // that is released over the selected entry is not a choice.
    pressedIndex = containsLocal(px, py) ? selected : -1;
    const std::int32_t under = containsLocal(px, py) ? entryAt(px, py) : -1;
    if (under >= 0) setSelected(under);
}

void UIGameList::onMouseRelease(std::int32_t px, std::int32_t py, std::int32_t button) {
    UIContainer::onMouseRelease(px, py, button);
    const std::int32_t pressedOn = pressedIndex;
    pressedIndex = -1;
    if (pressedOn == -1 || !containsLocal(px, py)) return;
    // Activates only when the release lands over the entry that was selected at the press.
    if (entryAt(px, py) == pressedOn) view().onItemActivated({this, pressedOn});
}

}  // namespace drav
