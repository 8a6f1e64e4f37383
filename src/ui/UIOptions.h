#pragma once
// The settings list of the options screen and the gauge bar it uses.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ui/UIContainer.h"

namespace drav {

class UILabel;

// A horizontal bar showing a value from 0 to 1, dragged with the mouse while its
// owner allows it (interactive).
class UIGauge : public UIComponent {
public:
    explicit UIGauge(UIView& view);

    void draw(UICanvas& target, IntVector2 origin) override;
    // While dragged: the value follows the mouse; the view's onValueChanged and the
    // function of kEventValueChanged are told.
    void update(float dt) override;
    void onMousePress(std::int32_t x, std::int32_t y, std::int32_t button) override;
    void onMouseRelease(std::int32_t x, std::int32_t y, std::int32_t button) override;

    Color32 backgroundColor = 0xFF000000u;
    Color32 borderColor = 0xFFC8C8C8u;
    Color32 fillColor = 0xFFFF0000u;
    float value = 0.5f;
    bool interactive = false;
    bool draggingValue = false;
    IntVector2 pressPointLocal;
};

// One row per option: its name on the left half and its value on the right half, as
// an on/off text, a number, a choice text or a gauge. Arrows, clicks on the selected
// row and sideways drags change values; the screen reads them back from options.
class UIOptionsList : public UIContainer {
public:
    enum Kind : std::int32_t { kToggle = 0, kGauge = 1, kNumber = 2, kChoice = 3 };
    struct Option {
        std::int32_t kind = kToggle;
        std::int32_t min = 0;
        std::int32_t max = 0;
        std::int32_t step = 0;
        std::vector<std::string> choices;
        // The value: `on` for a toggle, `level` (0..1) for a gauge, `number` for a
        // number or a choice index.
        bool on = false;
        float level = 0.0f;
        std::int32_t number = 0;
    };

    static constexpr std::int32_t kRowHeight = 21;

    explicit UIOptionsList(UIView& view);

    void onMouseMove(std::int32_t x, std::int32_t y) override;
    void onMousePress(std::int32_t x, std::int32_t y, std::int32_t button) override;
    void onMouseRelease(std::int32_t x, std::int32_t y, std::int32_t button) override;
    void onKeyDown(const KeyboardResult& key) override;

    void addToggle(const std::string& label, bool value);
    void addGauge(const std::string& label, float value);
    void addNumber(const std::string& label, std::int32_t value, std::int32_t step, std::int32_t min, std::int32_t max);
    void addChoice(const std::string& label, const std::vector<std::string>& choices, std::int32_t selected);
    void addOption(const std::string& label, const Option& option);
    void selectRow(std::int32_t index);
    // Shows every option's value in its row.
    void refreshRows();
    // Changes the selected option by one step in direction d (+1 or -1).
    void stepSelected(std::int32_t direction);
    // What a click on the selected row does: flips a toggle, cycles a choice and a
    // two-valued number.
    void activateSelected();

    std::int32_t optionCount() const { return static_cast<std::int32_t>(options.size()); }
    UIContainer* rowAt(std::int32_t index) const;

    std::shared_ptr<UIPanel> selectionBar;
    std::int32_t rowHeight = kRowHeight;
    std::string fontName = "MainFont";
    std::vector<Option> options;
    std::int32_t selectedRow = -1;
    bool dragActive = false;
    IntVector2 lastPoint;

private:
    std::shared_ptr<UILabel> makeLabel(std::int32_t lx, std::int32_t w, const std::string& text);

    std::vector<std::shared_ptr<UIContainer>> rows_;
};

}  // namespace drav
