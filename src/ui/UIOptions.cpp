/*
 * Implements a settings panel: UIOptionsList keeps one Option value (toggle, gauge, number or
 * choice) and one row container per option, each holding a name label and a value widget named
 * "OnOffText", "Value" or "Gauge". Keys, clicks and horizontal drags change the Option data
 * through stepSelected and activateSelected, and refreshRows then copies that data into the
 * widgets. A UIGauge is the one widget that writes back, through its value-changed callback into
 * its option's level. UIGauge maps the pointer's x to a fraction of its track inside a one-pixel
 * border while a drag lasts.
 */
#include "ui/UIOptions.h"

#include <algorithm>
#include <cstdlib>

#include <nlohmann/json.hpp>

#include "core/StringTable.h"
#include "ui/UIEngine.h"
#include "ui/UIIds.h"
#include "ui/UIPlatform.h"
#include "ui/UIText.h"
#include "ui/UIView.h"

namespace drav {

// --- UIGauge -----------------------------------------------------------------------------

UIGauge::UIGauge(UIView& view) : UIComponent(view) {}

void UIGauge::onMousePress(std::int32_t px, std::int32_t py, std::int32_t button) {
    UIComponent::onMousePress(px, py, button);
    // A drag starts only on a press inside the gauge while it is interactive; the options list
    // sets interactive only on the selected row's gauge.
    if (containsLocal(px, py) && interactive) {
        draggingValue = true;
        pressPointLocal = {px, py};
    }
}

void UIGauge::onMouseRelease(std::int32_t, std::int32_t, std::int32_t) { draggingValue = false; }

void UIGauge::update(float) {
    if (!draggingValue) return;
    IntVector2 local;
    windowToLocal(local, mouseWindowPosition());
    // The track leaves one pixel of border at each side: width 102 and local x 51 give (51 - 1) /
    // 100 = 0.5.
    const std::int32_t track = width - 2;
    // A gauge too narrow for a track is either empty or full.
    value = track > 0 ? std::clamp(float(local.x - 1) / float(track), 0.0f, 1.0f) : (local.x >= 1 ? 1.0f : 0.0f);
    // Holds a strong reference so the gauge stays alive while the view and the callbacks run, even
    // if they remove it; both run every frame of a drag, changed value or not.
    const std::shared_ptr<UIComponent> keepAlive = weak_from_this().lock();
    view().onValueChanged(this);
    raise(kEventValueChanged);
}

void UIGauge::draw(UICanvas& target, IntVector2 origin) {
    if (!visible) return;
    const Rect r(origin.x + x, origin.y + y, width, height);
    // An alpha byte of zero skips the fill or border; a border in the fill's colour is not drawn
    // twice.
    if ((backgroundColor >> 24) != 0) target.fillRect(r, backgroundColor);
    if ((borderColor >> 24) != 0 && borderColor != backgroundColor) {
        const float x0 = float(r.x), y0 = float(r.y);
        const float x1 = float(r.x + width - 1), y1 = float(r.y + height - 1);
        const float points[8] = {x0, y0, x1, y0, x1, y1, x0, y1};
        target.drawLines(true, false, points, 4, borderColor);
    }
    // The fill sits one pixel inside the border: width 102 and value 0.5 fill 50 pixels.
    const std::int32_t fill = roundToInt32(double(width - 2) * value);
    target.fillRect(Rect(r.x + 1, r.y + 1, fill, height - 2), fillColor);
}

// --- UIOptionsList ------------------------------------------------------------------------

UIOptionsList::UIOptionsList(UIView& view) : UIContainer(view) { focusable = true; }

UIContainer* UIOptionsList::rowAt(std::int32_t index) const {
    if (index < 0 || index >= static_cast<std::int32_t>(rows_.size())) return nullptr;
    return rows_[static_cast<std::size_t>(index)].get();
}

// Labels are full row height and centred vertically; callers pick x and width, name at 4 and value
// at half width.
std::shared_ptr<UILabel> UIOptionsList::makeLabel(std::int32_t lx, std::int32_t w, const std::string& text) {
    auto label = std::make_shared<UILabel>(view());
    label->setPosition({lx, 0});
    label->setSize(w, rowHeight);
    label->setFont(fontName);
    label->setVerticalAlignment(1);
    label->setText(text);
    return label;
}

void UIOptionsList::addToggle(const std::string& label, bool value) {
    Option o;
    o.kind = kToggle;
    o.on = value;
    addOption(label, o);
}

void UIOptionsList::addGauge(const std::string& label, float value) {
    Option o;
    o.kind = kGauge;
    o.level = std::clamp(value, 0.0f, 1.0f);
    addOption(label, o);
}

void UIOptionsList::addNumber(const std::string& label, std::int32_t value, std::int32_t step, std::int32_t min,
                              std::int32_t max) {
    Option o;
    o.kind = kNumber;
    o.number = value;
    o.step = step;
    o.min = min;
    o.max = max;
    addOption(label, o);
}

void UIOptionsList::addChoice(const std::string& label, const std::vector<std::string>& choices,
                              std::int32_t selected) {
    Option o;
    o.kind = kChoice;
    o.choices = choices;
    o.min = 0;
    // An empty choice list gives max -1; clampToRange then keeps number at 0. The selected index
    // is not clamped here, and refreshRows shows an empty text for one out of range.
    o.max = static_cast<std::int32_t>(choices.size()) - 1;
    o.step = 1;
    o.number = selected;
    addOption(label, o);
}

void UIOptionsList::addOption(const std::string& label, const Option& option) {
    // The bar is created with the first option, so a list with no options has none.
    if (!selectionBar) {
        selectionBar = std::make_shared<UIPanel>(view());
        selectionBar->setSize(width, rowHeight);
        selectionBar->setPosition({0, 0});
        selectionBar->backgroundColor = view().theme().selectionBarColor;
        selectionBar->borderColor = view().theme().selectionBarColor;
        selectionBar->visible = true;
        addChild(selectionBar);
    }
    const std::int32_t index = optionCount();
    auto row = std::make_shared<UIContainer>(view());
    row->setPosition({0, rowHeight * index});
    row->setSize(width, rowHeight);
    row->addChild(makeLabel(4, width / 2, label));
    if (option.kind == kToggle || option.kind == kNumber || option.kind == kChoice) {
        auto value = makeLabel(width / 2, width / 2, "");
        value->name = option.kind == kToggle ? "OnOffText" : "Value";
        row->addChild(value);
    } else if (option.kind == kGauge) {
        auto gauge = std::make_shared<UIGauge>(view());
        gauge->name = "Gauge";
        gauge->setPosition({width / 2, 0});
        gauge->setSize(width / 6, rowHeight);
        const UIComponentRef self(this);
        // The callback captures the row index and checks it against optionCount before writing the
        // gauge's value into that option's level.
        gauge->callbacks[kEventValueChanged] = [self, index](UIComponent* c) {
            auto* list = static_cast<UIOptionsList*>(self.get());
            if (list && index < list->optionCount()) {
                list->options[static_cast<std::size_t>(index)].level = static_cast<UIGauge*>(c)->value;
            }
        };
        row->addChild(gauge);
    }
    options.push_back(option);
    addChild(row);
    rows_.push_back(row);
    // The first option becomes selected, then refreshRows fills every value widget.
    if (index == 0) selectRow(0);
    refreshRows();
}

void UIOptionsList::selectRow(std::int32_t index) {
    auto colourRow = [&](std::int32_t i, Color32 colour) {
        if (UIContainer* row = rowAt(i)) {
            for (const auto& child : row->children) {
                if (auto* label = dynamic_cast<UILabel*>(child.get())) label->setTextColor(colour);
            }
        }
    };
    // rowAt returns null for -1, so the first call only colours the new row; the old row goes back
    // to the theme colour and the new one turns white.
    colourRow(selectedRow, view().theme().textColor);
    colourRow(index, 0xFFFFFFFFu);
    selectedRow = index;
    if (selectionBar) selectionBar->setPosition({0, index * rowHeight});
}

void UIOptionsList::refreshRows() {
    const StringTable& strings = getStringTable();
    for (std::int32_t i = 0; i < optionCount(); ++i) {
        const Option& o = options[static_cast<std::size_t>(i)];
        UIContainer* row = rowAt(i);
        if (!row) continue;
        for (const auto& child : row->children) {
            // Widgets are found by the names given in addOption; each kind updates only its own
            // widget.
            if (o.kind == kToggle && child->name == "OnOffText") {
                static_cast<UILabel*>(child.get())->setText(strings.get(o.on ? kOptionOnText : kOptionOffText));
            } else if (o.kind == kNumber && child->name == "Value") {
                static_cast<UILabel*>(child.get())->setText(std::to_string(o.number));
            } else if (o.kind == kChoice && child->name == "Value") {
                const bool inRange = o.number >= 0 && o.number < static_cast<std::int32_t>(o.choices.size());
                static_cast<UILabel*>(child.get())->setText(inRange ? o.choices[std::size_t(o.number)] : "");
            } else if (o.kind == kGauge && child->name == "Gauge") {
                static_cast<UIGauge*>(child.get())->value = o.level;
            }
        }
    }
}

namespace {

std::int32_t clampToRange(std::int64_t v, std::int32_t lo, std::int32_t hi) {
    // 64-bit arithmetic keeps number + direction * step from overflowing; an empty range (hi below
    // lo) yields lo.
    if (hi < lo) return lo;
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, lo, hi));
}

}  // namespace

void UIOptionsList::stepSelected(std::int32_t direction) {
    if (selectedRow < 0 || selectedRow >= optionCount()) return;
    Option& o = options[static_cast<std::size_t>(selectedRow)];
    switch (o.kind) {
        case kToggle:
            o.on = !o.on;
            break;
        case kGauge:
            // Each step moves a gauge by 5%, clamped to the range 0 to 1.
            o.level = std::clamp(o.level + float(direction) * 0.05f, 0.0f, 1.0f);
            break;
        case kNumber:
        case kChoice:
            o.number = clampToRange(std::int64_t(o.number) + std::int64_t(direction) * o.step, o.min, o.max);
            break;
        default:
            break;
    }
}

void UIOptionsList::activateSelected() {
    if (selectedRow >= 0 && selectedRow < optionCount()) {
        Option& o = options[static_cast<std::size_t>(selectedRow)];
        // A number counts as two-valued when its range holds at most one step: min 0, max 1, step
        // 1 give 1 / 1 = 1. A choice always cycles: 0, 1, 2, then back to 0 past max.
        const bool twoValued =
            o.kind == kChoice || (o.kind == kNumber && o.step > 0 && (std::int64_t(o.max) - o.min) / o.step <= 1);
        if (o.kind == kToggle) {
            o.on = !o.on;
        } else if (twoValued) {
            const std::int64_t next = std::int64_t(o.number) + o.step;
            o.number = next > o.max ? o.min : static_cast<std::int32_t>(next);
        }
    }
    // The rows are refreshed even with nothing selected.
    refreshRows();
}

void UIOptionsList::onKeyDown(const KeyboardResult& key) {
    if (!hasFocus() || selectedRow < 0) return;
    switch (key.keyCode) {
        case SDLK_LEFT:
        case SDLK_KP_4:
            stepSelected(-1);
            break;
        case SDLK_RIGHT:
        case SDLK_KP_6:
            stepSelected(+1);
            break;
        case SDLK_DOWN:
        case SDLK_KP_2:
            // Up and Down stop at the ends without wrapping; any key refreshes the rows
            // afterwards.
            selectRow(std::min(selectedRow + 1, optionCount() - 1));
            break;
        case SDLK_UP:
        case SDLK_KP_8:
            selectRow(std::max(selectedRow - 1, 0));
            break;
        default:
            break;
    }
    refreshRows();
}

void UIOptionsList::onMousePress(std::int32_t px, std::int32_t py, std::int32_t button) {
    if (containsLocal(px, py) && rowHeight > 0) {
        // The row comes from the press height: rowHeight 20 and py 45 give row 2.
        const std::int32_t f = py / rowHeight;
        if (f < optionCount()) {
            if (options[static_cast<std::size_t>(f)].kind == kGauge) {
                if (UIContainer* row = rowAt(f)) {
                    for (const auto& child : row->children) {
                        // A gauge becomes draggable only on its row selected already, so the first
                        // click on a gauge row selects it and a later click can drag it; this is
                        // set before the container's handling of the press runs.
                        if (auto* gauge = dynamic_cast<UIGauge*>(child.get())) gauge->interactive = (f == selectedRow);
                    }
                }
            }
            if (f == selectedRow) {
                activateSelected();
            } else {
                selectRow(f);
            }
            dragActive = true;
            lastPoint = {px, py};
        }
    }
    UIContainer::onMousePress(px, py, button);
}

void UIOptionsList::onMouseRelease(std::int32_t px, std::int32_t py, std::int32_t button) {
    UIContainer::onMouseRelease(px, py, button);
    dragActive = false;
}

void UIOptionsList::onMouseMove(std::int32_t px, std::int32_t py) {
    UIComponent::onMouseMove(px, py);
    if (!containsLocal(px, py) || !dragActive) return;
    // Horizontal motion past a fortieth of the window width (20 pixels in 800) steps the value
    // once and resets the reference point, so each further 21 pixels step again.
    const std::int32_t threshold = view().engine().windowSize().x / 40;
    const std::int32_t dx = px - lastPoint.x;
    if (std::abs(dx) <= threshold) return;
    if (selectedRow >= 0 && selectedRow < optionCount() &&
        options[static_cast<std::size_t>(selectedRow)].kind != kGauge) {
        stepSelected(dx > threshold ? +1 : -1);
    }
    lastPoint = {px, py};
    refreshRows();
}

}  // namespace drav
