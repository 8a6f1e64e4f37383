#pragma once
// Small value types the interface passes around: the theme, one key event, and the
// records that views receive when their widgets report something.
#include <cstdint>
#include <string>

#include "core/Geometry.h"
#include "core/IntClamp.h"

namespace drav {

class UIComponent;

// Colours and default sizes of the interface. The engine reads its copy from
// "UI/EngineSetup.lua"; every view starts with a copy and may read its own from its
// script; widgets read the copy of their view.
struct UITheme {
    Color32 textColor = 0;
    Color32 dimTextColor = 0;
    Color32 componentBorderColor = 0;
    Color32 selectionBarColor = 0;
    std::int32_t reserved = 20;  // kept for the layout of older scripts; never read from one
    std::int32_t defaultButtonHeight = 24;
    std::int32_t defaultComponentSpacing = 8;
    std::int32_t defaultMargin = 8;

    bool operator==(const UITheme&) const = default;
};

// One key event as the screens see it.
struct KeyboardResult {
    // The key's character: the key code itself for keys that type a character (upper
    // case for a letter pressed with Shift), 0 for keys that type none (arrows,
    // function and keypad keys), so such keys never pass for a letter command.
    char character = 0;
    std::int32_t keyCode = 0;  // SDL key code
    bool ctrl = false;
    bool shift = false;
    bool repeat = false;  // an auto-repeated key-down
};

// The character of a key code: see KeyboardResult::character.
char characterForKey(std::int32_t keyCode, bool shift);

// Mouse buttons as components receive them.
enum UIMouseButton : std::int32_t {
    kMouseLeft = 0,
    kMouseOther = 1,  // middle and extra buttons
    kMouseRight = 2,
};

// Event numbers of UIComponent::callbacks.
enum UIEventNumber : std::int32_t {
    kEventPress = 0,        // raised by the base press
    kEventButtonClick = 1,  // raised by a button when it is clicked
    kEventValueChanged = 2, // raised by a gauge while it is dragged
};

// A click on a component: the release point in its local coordinates.
struct UIClickEvent {
    UIComponent* component = nullptr;
    std::int32_t x = 0;
    std::int32_t y = 0;
};

// A list row activated (clicked or chosen a second time).
struct UIItemActivation {
    UIComponent* component = nullptr;
    std::int32_t index = 0;
};

// The start (began) or a drop (target set, or null) of a drag.
struct UIDragEvent {
    std::int32_t serial = 0;
    bool began = false;
    UIComponent* dragged = nullptr;
    UIComponent* target = nullptr;
};

// A theme colour text as scripts write it: hexadecimal with an optional "0x"; a
// text of exactly six characters, or "0x" and six digits, is made opaque.
Color32 themeColorFromString(const std::string& text);
// A view-file colour text that begins with "0x": the digits after it (which may
// repeat the "0x"); "0x" and six digits, or "0x0x" and six digits, is made opaque.
Color32 hexColorFromString(const std::string& text);

}  // namespace drav
