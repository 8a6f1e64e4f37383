/*
 * Builds and drives a scrolling list of text rows. addItem stores an Item and creates a row
 * container, with its label as the first child, at index times elementHeight; one selection bar
 * panel, re-created by clearChildren before any rows are added, marks the selected row. select
 * runs unhighlight then highlight, which keep selectedIndex, the label colours and the bar
 * position in step, and then notifies the view. lateUpdate restyles the bar and the selected label
 * every frame from focus and enabled state, while key presses and row presses change the selection
 * only through select.
 */
#include "ui/UIList.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "render/Sprite.h"
#include "ui/UIEngine.h"
#include "ui/UIImages.h"
#include "ui/UIText.h"

namespace drav {

using nlohmann::json;

UIList::Item::Item() = default;
UIList::Item::~Item() = default;

// Settings is created in the initializer because clearChildren reads it; calling clearChildren
// here creates the selection bar, which highlight and lateUpdate dereference without a null check.
UIList::UIList(UIView& view) : UIScroller(view), settings(std::make_unique<Settings>()) {
    focusable = true;
    if (lua::ScriptEnvironment* script = view.scriptEnvironment()) {
        // Only a view with a script environment overrides the red defaults in Settings.
        settings->textColor = themeColorFromString(evaluateUIStringExpression(*script, "theme.TEXT_COLOR"));
        settings->selectionBarColor =
            themeColorFromString(evaluateUIStringExpression(*script, "theme.SELECTION_BAR_COLOR"));
    }
    UIList::clearChildren();
}

UIList::~UIList() = default;

void UIList::loadFromJson(const json& element) {
    UIScroller::loadFromJson(element);
    if (auto it = element.find("Font"); it != element.end()) settings->fontName = it->get<std::string>();
    settings->allowDragAndDrop = element.value("AllowDragAndDrop", false);
    settings->wrapSelection = element.value("WrapSelection", false);
    // The bar was sized with the old elementHeight in the constructor; lateUpdate resizes it every
    // frame, so a new height here still reaches it.
    if (auto it = element.find("ElementHeight"); it != element.end()) elementHeight = parseNumber(*it);
    if (auto it = element.find("TextLeftMargin"); it != element.end()) {
        settings->textLeftMargin = it->get<std::int32_t>();
    }
    settings->showSelectionWhenUnfocused = element.value("ShowSelectionWhenHasNoFocus", true);
}

// Resets items, the selection and the row list together so that row(), rowLabel() and items stay
// indexed alike, then adds a fresh bar before any rows.
void UIList::clearChildren() {
    items.clear();
    selectedIndex = -1;
    rows_.clear();
    UIScroller::clearChildren();
    auto bar = std::make_shared<UIPanel>(view());
    bar->setSize(width, elementHeight);
    bar->backgroundColor = settings->selectionBarColor;
    bar->borderColor = settings->selectionBarColor;
    settings->selectionBar = bar;
    addChild(bar);
}

UIContainer* UIList::row(std::int32_t index) const {
    if (index < 0 || index >= static_cast<std::int32_t>(rows_.size())) return nullptr;
    return rows_[static_cast<std::size_t>(index)].get();
}

UILabel* UIList::rowLabel(std::int32_t index) const {
    UIContainer* r = row(index);
    if (!r || r->children.empty()) return nullptr;
    // addItem adds the label before anything else, and setItemIcon appends icons after it, so the
    // first child is the label; dynamic_cast yields null otherwise.
    return dynamic_cast<UILabel*>(r->children.front().get());
}

UIContainer* UIList::selectedRow() const { return row(selectedIndex); }

void UIList::addItem(const std::string& text, std::int32_t value) {
    auto item = std::make_unique<Item>();
    item->text = text;
    item->value = value;
    item->normalColor = settings->textColor;
    item->highlightColor = settings->highlightColor;
    item->barColor = settings->selectionBarColor;
    items.push_back(std::move(item));
    const std::int32_t index = itemCount() - 1;
    const std::int32_t margin = settings->textLeftMargin;

    auto newRow = std::make_shared<UIContainer>(view());
    // The margin is taken off twice: width 200 and margin 10 give a row 190 wide and a label 180
    // wide at x 10.
    newRow->setSize(width - margin, elementHeight);
    newRow->setPosition({0, elementHeight * index});
    newRow->draggable = settings->allowDragAndDrop;

    auto label = std::make_shared<UILabel>(view());
    label->setText(text);
    label->setTextColor(items.back()->normalColor);
    label->setFont(settings->fontName);
    label->setVerticalAlignment(1);
    label->setSize(newRow->width - margin, newRow->height);
    label->setPosition({margin, 0});
    newRow->addChild(label);

    newRow->tag = index;
    // The callback holds a UIComponentRef and checks get() for null instead of capturing this; it
    // reads the index from the row's tag at press time.
    const UIComponentRef self(this);
    newRow->callbacks[kEventPress] = [self](UIComponent* pressedRow) {
        if (auto* list = static_cast<UIList*>(self.get())) list->rowPressed(pressedRow->tag);
    };
    addChild(newRow);
    rows_.push_back(newRow);

    // The content height covers every row, for example 5 items of height 20 give 100.
    contentSize = {width, elementHeight * itemCount()};
    // The first item added is selected at once, which also notifies the view.
    if (index == 0) select(0);
}

// A press on the row already selected activates it; a press on any other row only selects it. A
// disabled list ignores presses.
void UIList::rowPressed(std::int32_t index) {
    if (!enabled) return;
    if (index == selectedIndex) {
        view().onItemActivated({this, index});
    } else {
        select(index);
    }
}

// An index without a label leaves the selection untouched; otherwise this is the only place that
// sets selectedIndex to a row.
void UIList::highlight(std::int32_t index) {
    UILabel* label = rowLabel(index);
    if (!label) return;
    const Item& item = *items[static_cast<std::size_t>(index)];
    label->setTextColor(item.highlightColor);
    selectedIndex = index;
    UIPanel& bar = *settings->selectionBar;
    bar.setPosition({0, index * elementHeight});
    bar.backgroundColor = item.barColor;
    bar.borderColor = item.barColor;
    bar.visible = true;
}

void UIList::unhighlight(std::int32_t index) {
    if (UILabel* label = rowLabel(index)) label->setTextColor(items[static_cast<std::size_t>(index)]->normalColor);
    // Only unhighlighting the selected row clears the selection and hides the bar; other rows just
    // get their normal colour back.
    if (index == selectedIndex) {
        selectedIndex = -1;
        settings->selectionBar->visible = false;
    }
}

void UIList::select(std::int32_t index) {
    if (selectedIndex >= 0) unhighlight(selectedIndex);
    if (index >= 0 && index < itemCount()) highlight(index);
    // The view is told even when the index is out of range (the selection is cleared) or the same
    // as before (the row is unhighlighted and highlighted again).
    view().onSelectionChanged(this);
}

void UIList::setItemText(std::int32_t index, const std::string& text) {
    if (index < 0 || index >= itemCount()) return;
    items[static_cast<std::size_t>(index)]->text = text;
    if (UILabel* label = rowLabel(index)) label->setText(text);
}

void UIList::setItemIcon(std::int32_t index, const SpriteDef& sprite) {
    UIContainer* r = row(index);
    if (!r) return;
    items[static_cast<std::size_t>(index)]->icon = std::make_unique<SpriteDef>(sprite);
    float scale = 1.0f;
    // Only a sprite taller than the row shrinks: a 40x32 sprite in rows of height 20 scales by
    // 0.625 to 25x20, sits at y 10 - 10 = 0, and the label moves to x margin + 30.
    const bool shrink = sprite.h > elementHeight && sprite.h > 0;
    if (shrink) scale = float(elementHeight) / float(sprite.h);
    const std::int32_t iconW = truncToInt32(sprite.w * scale);
    const std::int32_t iconH = truncToInt32(sprite.h * scale);
    if (UILabel* label = rowLabel(index)) label->x = settings->textLeftMargin + 5 + iconW;
    auto image = std::make_shared<UILegacyImage>(view());
    image->setSprite(sprite);
    image->stretch = shrink;
    image->setSize(iconW, iconH);
    image->setPosition({1, elementHeight / 2 - iconH / 2});
    r->addChild(image);
}

void UIList::setItemProperty(std::int32_t index, const std::string& key, const std::string& value) {
    if (UIContainer* r = row(index)) r->setProperty(key, value);
}

void UIList::resizeRows(std::int32_t w) {
    // Rows and bar are resized before the scroller itself in both setters.
    settings->selectionBar->setSize(w, settings->selectionBar->height);
    for (const auto& r : rows_) r->setSize(w - settings->textLeftMargin, r->height);
}

void UIList::setSize(std::int32_t w, std::int32_t h) {
    resizeRows(w);
    UIScroller::setSize(w, h);
}

void UIList::setSizeVec(IntVector2 s) {
    resizeRows(s.x);
    UIScroller::setSizeVec(s);
}

void UIList::lateUpdate(float dt) {
    UIScroller::lateUpdate(dt);
    UIPanel& bar = *settings->selectionBar;
    const bool focused = hasFocus();
    const Item* selected = selectedIndex >= 0 && selectedIndex < itemCount()
                               ? items[static_cast<std::size_t>(selectedIndex)].get()
                               : nullptr;
    if (enabled) {
        // Only the colour bits are kept so the alpha byte can be chosen: with bar colour
        // 0xFFFF0000 and no focus, the fill becomes 0x00FF0000 while the border stays 0xFFFF0000
        // when showSelectionWhenUnfocused is set, leaving an outline.
        const Color32 colour = (selected ? selected->barColor : settings->selectionBarColor) & 0x00FFFFFFu;
        bar.backgroundColor = focused ? colour | 0xFF000000u : colour;
        bar.borderColor = settings->showSelectionWhenUnfocused ? colour | 0xFF000000u : colour;
        bar.setSize(width, elementHeight);
        const UIContainer* selRow = selectedRow();
        // With nothing selected there is no row to show a bar behind.
        bar.visible = selected && !(selRow && selRow->dragging);
        bar.setPosition({0, std::max(selectedIndex, 0) * elementHeight});
    } else {
        bar.visible = false;
    }
    if (selected) {
        if (UILabel* label = rowLabel(selectedIndex)) {
            // The selected label keeps its highlight colour without focus only when
            // showSelectionWhenUnfocused is set.
            const bool show = enabled && (focused || settings->showSelectionWhenUnfocused);
            label->setTextColor(show ? selected->highlightColor : selected->normalColor);
        }
    }
}

void UIList::onKeyDown(const KeyboardResult& key) {
    if (!hasFocus() || !enabled) return;
    const std::int32_t n = itemCount();
    const std::int32_t s = selectedIndex;
    const std::int32_t eh = elementHeight;
    const std::int32_t h = height;
    // Home on an empty list does nothing; the same lambda serves Down with wrap-around.
    auto home = [&] {
        if (n <= 0) return;
        select(0);
        scrollTo(0, 0);
    };
    switch (key.keyCode) {
        case SDLK_END:
            if (n > 0) {
                select(n - 1);
                // Aligns the last row's bottom with the view's bottom: 10 rows of 20 in a height
                // of 100 scroll to 200 - 100 = 100.
                scrollTo(0, std::max(0, (selectedIndex + 1) * eh - h));
            }
            break;
        case SDLK_DOWN:
        case SDLK_KP_2:
            if (s < n - 1) {
                select(s + 1);
                const std::int32_t sn = selectedIndex;
                // Scrolls only once the new row starts at or below the visible bottom: row 5,
                // height 20, view 100, scroll 0 give 100 >= 100, then scroll to 120 - 100 = 20.
                if (sn * eh >= h + scrollPixels().y) scrollTo(scrollPixels().x, (sn + 1) * eh - h);
            } else if (settings->wrapSelection) {
                home();
            }
            break;
        case SDLK_HOME:
            home();
            break;
        case SDLK_UP:
        case SDLK_KP_8:
            // With no selection (s is -1) or at the top, Up only wraps to the last row, without
            // scrolling to it.
            if (s <= 0) {
                if (settings->wrapSelection && n > 0) select(n - 1);
            } else {
                select(s - 1);
                const std::int32_t sn = selectedIndex;
                if (sn * eh < scrollPixels().y) scrollTo(scrollPixels().x, sn * eh);
            }
            break;
        default:
            break;
    }
}

void UIList::scrollToSelection() {
    if (!selectedRow()) return;
    const std::int32_t eh = elementHeight;
    const IntVector2 s = scrollPixels();
    const std::int32_t top = selectedIndex * eh;
    // The row and the visible part overlap when each starts before the other ends.
    const bool overlaps = top < s.y + height && s.y < top + eh;
    // Scrolls so the row's centre meets the view's centre: row 10 of height 20 in a view of 100
    // gives 10 + 200 - 50 = 160.
    if (!overlaps) scrollTo(0, std::max(0, eh / 2 + top - height / 2));
}

}  // namespace drav
