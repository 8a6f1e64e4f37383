#pragma once
// A vertical list of selectable text rows inside a scroller: rows of equal height, an
// optional icon per row, a selection bar behind the selected row, keyboard navigation
// with optional wrap-around, selection and activation by mouse (a click on the
// selected row activates it), and optional drag and drop of rows.
//
// Children: the selection bar first, then one row per item. A row is a container
// whose tag is its index; its first child is its label, then its icons.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ui/UIScroller.h"
#include "ui/UIView.h"

namespace drav {

class UILabel;
class UIPanel;
struct SpriteDef;

class UIList : public UIScroller {
public:
    struct Item {
        Item();
        ~Item();
        std::string text;
        std::int32_t value = 0;  // for the screen's use
        Color32 normalColor = 0;
        Color32 highlightColor = 0;
        Color32 barColor = 0;
        std::unique_ptr<SpriteDef> icon;
    };
    struct Settings {
        Color32 textColor = 0xFFFF0000u;
        Color32 highlightColor = 0xFFFFFFFFu;  // text colour of the selected row
        Color32 selectionBarColor = 0xFFFF0000u;
        std::string fontName = "SmallFont";
        std::int32_t textLeftMargin = 0;
        std::shared_ptr<UIPanel> selectionBar;
        bool allowDragAndDrop = false;
        bool wrapSelection = false;
        bool showSelectionWhenUnfocused = true;
    };

    // Red text and bar unless the view's script gives theme colours.
    explicit UIList(UIView& view);
    ~UIList() override;

    // The scroller's keys and "Font", "AllowDragAndDrop", "WrapSelection",
    // "ElementHeight", "TextLeftMargin", "ShowSelectionWhenHasNoFocus".
    void loadFromJson(const nlohmann::json& element) override;
    void setSize(std::int32_t w, std::int32_t h) override;
    void setSizeVec(IntVector2 size) override;
    // Styles the bar: filled while the list has the focus, an outline (or nothing)
    // otherwise.
    void lateUpdate(float dt) override;
    // Up, Down, Home and End move the selection and keep it in view.
    void onKeyDown(const KeyboardResult& key) override;
    // Removes every item; the content size and the scroll position stay.
    void clearChildren() override;

    void addItem(const std::string& text, std::int32_t value);
    // Selects a row and tells the view; an index outside the rows clears the selection.
    void select(std::int32_t index);
    void setItemText(std::int32_t index, const std::string& text);
    // Adds an icon before the row's text, scaled down to the row height.
    void setItemIcon(std::int32_t index, const SpriteDef& sprite);
    void setItemProperty(std::int32_t index, const std::string& key, const std::string& value);
    // Centres the selected row when it lies wholly outside the visible part.
    void scrollToSelection();

    std::int32_t itemCount() const { return static_cast<std::int32_t>(items.size()); }
    // The row of an index (null outside the rows) and its label.
    UIContainer* row(std::int32_t index) const;
    UILabel* rowLabel(std::int32_t index) const;
    UIContainer* selectedRow() const;

    std::unique_ptr<Settings> settings;
    std::vector<std::unique_ptr<Item>> items;
    std::int32_t elementHeight = 20;
    std::int32_t selectedIndex = -1;

private:
    void highlight(std::int32_t index);
    void unhighlight(std::int32_t index);
    void rowPressed(std::int32_t index);
    void resizeRows(std::int32_t w);

    std::vector<std::shared_ptr<UIContainer>> rows_;
};

}  // namespace drav
