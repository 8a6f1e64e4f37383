// The component types view files can name in "Type".
#include <nlohmann/json.hpp>

#include "ui/UIEngine.h"
#include "ui/UIGameList.h"
#include "ui/UIImages.h"
#include "ui/UIInventorySlots.h"
#include "ui/UIList.h"
#include "ui/UIMenuHeader.h"
#include "ui/UIOptions.h"
#include "ui/UIScroller.h"
#include "ui/UIText.h"

namespace drav {

namespace {

template <class T>
UIComponentFactory factoryOf() {
    return [](UIView& view, const nlohmann::json& element) -> std::shared_ptr<UIComponent> {
        auto component = std::make_shared<T>(view);
        component->loadFromJson(element);
        return component;
    };
}

IntVector2 requiredIntPair(const nlohmann::json& element, const char* key) {
    const nlohmann::json& pair = element.at(key);
    return {pair.at("X").get<std::int32_t>(), pair.at("Y").get<std::int32_t>()};
}

}  // namespace

void UIEngine::registerComponentTypes() {
    // The game's other widgets (the spell table, the saved-game list and the
    // inventory slots) are registered with registerComponentType by the code
    // that defines them.
    registerComponentType("UIBackgroundImage", factoryOf<UIBackgroundImage>());
    registerComponentType("UILabel", factoryOf<UILabel>());
    registerComponentType("UIPanel", factoryOf<UIPanel>());
    registerComponentType("UIList", factoryOf<UIList>());
    registerComponentType("UIScroller", factoryOf<UIScroller>());
    registerComponentType("UIContainer", factoryOf<UIContainer>());
    registerComponentType("UIScrollBar", factoryOf<UIScrollBar>());
    registerComponentType("UIOptionsList", factoryOf<UIOptionsList>());
    registerComponentType("UIGameList", factoryOf<UIGameList>());
    registerComponentType("UITextField", factoryOf<UITextField>());
    registerComponentType("UIButton", factoryOf<UIButton>());
    registerComponentType("UIImageList", [](UIView& view, const nlohmann::json& element) {
        const IntVector2 size = requiredIntPair(element, "ImageSize");
        const IntVector2 spacing = requiredIntPair(element, "ImageSpacing");
        auto list = std::make_shared<UIImageList>(view, size, spacing);
        list->loadFromJson(element);
        return std::shared_ptr<UIComponent>(list);
    });
    registerComponentType("UILegacyImage", factoryOf<UILegacyImage>());
    registerComponentType("UILine", factoryOf<UILine>());
    registerComponentType("UIMenuHeader", factoryOf<UIMenuHeader>());
    registerComponentType("UIInventorySlots", factoryOf<UIInventorySlots>());
}

}  // namespace drav
