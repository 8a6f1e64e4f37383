#pragma once
// The saved games of the load and save screens, in two columns: each entry shows a
// screenshot (when it has one), the game's name and two lines of figures. Keys and
// the mouse select; pressing the selected entry again activates it, which the view
// hears as onItemActivated with {this list, index}. Every change of the selection is
// reported to the view's onSelectionChanged.
//
// Children: the selection bar first, then one row container per entry.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ui/UIContainer.h"

namespace drav {

class Texture;
class UILabel;

// The texts of a row: a free slot, and the two lines of figures (one integer; two).
inline constexpr const char* kGameListFreeSlotTextName = "SAVEGAME_FREE_SLOT";
inline constexpr const char* kGameListFirstFigureTextName = "SAVEGAME_FIGURE_LINE_1";
inline constexpr const char* kGameListSecondFiguresTextName = "SAVEGAME_FIGURE_LINE_2";

class UIGameList : public UIContainer {
public:
    struct Entry {
        std::string name;  // empty: a free slot
        std::int32_t figure1 = 0;
        std::int32_t figure2 = 0;
        std::int32_t figure3 = 0;
        std::shared_ptr<Texture> screenshot;
    };

    explicit UIGameList(UIView& view);
    ~UIGameList() override;

    // The base keys and "ElementHeight": a Lua expression in a string (a JSON number
    // is refused), truncated to an integer.
    void loadFromJson(const nlohmann::json& element) override;
    void onKeyDown(const KeyboardResult& key) override;
    void onMousePress(std::int32_t x, std::int32_t y, std::int32_t button) override;
    void onMouseRelease(std::int32_t x, std::int32_t y, std::int32_t button) override;

    // Rebuilds every row and selects entry 0.
    void setEntries(std::vector<Entry> newEntries);
    // Selects the entry (an index outside the entries selects the nearest one; with no
    // entries nothing is selected), moves the bar to it and recolours the labels.
    void setSelected(std::int32_t index);

    std::int32_t entryCount() const { return static_cast<std::int32_t>(entries.size()); }
    // Rows per column: half the entries, rounded up, so that every entry lies in one
    // of the two columns.
    std::int32_t rowsPerColumn() const;
    // The top-left corner of an entry's row in the list's own pixels.
    IntVector2 entryPosition(std::int32_t index) const;
    // The entry whose row holds the point (local pixels), or -1.
    std::int32_t entryAt(std::int32_t x, std::int32_t y) const;
    // The labels of an entry's row: the name, then the figure lines of a used slot.
    std::vector<UILabel*> rowLabels(std::int32_t index) const;

    std::vector<Entry> entries;
    std::vector<std::shared_ptr<UIContainer>> rows;
    std::int32_t selected = 0;
    std::shared_ptr<UIPanel> selectionBar;
    std::int32_t elementHeight = 0;
    std::int32_t pressedIndex = -1;
};

}  // namespace drav
