// The component types view files can name in "Type".
#include <algorithm>
#include <vector>

#include <nlohmann/json.hpp>

#include "ui/UIEngine.h"
#include "ui/UIGameList.h"
#include "ui/UIImages.h"
#include "ui/UIList.h"
#include "ui/UIOptions.h"
#include "ui/UIScroller.h"
#include "ui/UIText.h"

namespace drav {

namespace {

// Built on first use, so the list exists whenever addComponentTypeInstaller is called, even during
// another file's static initialisation.
std::vector<UIComponentTypeInstaller>& componentTypeInstallers() {
    static std::vector<UIComponentTypeInstaller> installers;
    return installers;
}

// The key and both "X" and "Y" are required and throw from at() when missing; unlike parseNumber,
// no Lua expression is accepted here.
IntVector2 requiredIntPair(const nlohmann::json& element, const char* key) {
    const nlohmann::json& pair = element.at(key);
    return {pair.at("X").get<std::int32_t>(), pair.at("Y").get<std::int32_t>()};
}

}  // namespace

void addComponentTypeInstaller(UIComponentTypeInstaller installer) {
    auto& installers = componentTypeInstallers();
    // Null installers and ones already added are ignored, so adding the same function twice
    // installs it once.
    if (installer && std::find(installers.begin(), installers.end(), installer) == installers.end())
        installers.push_back(installer);
}

void UIEngine::registerComponentTypes() {
    // The game's own widgets (menu header, inventory slots, spell table) come from
    // the installers their code adds (addComponentTypeInstaller).
    registerComponentType("UIBackgroundImage", componentFactoryOf<UIBackgroundImage>());
    registerComponentType("UILabel", componentFactoryOf<UILabel>());
    registerComponentType("UIPanel", componentFactoryOf<UIPanel>());
    registerComponentType("UIList", componentFactoryOf<UIList>());
    registerComponentType("UIScroller", componentFactoryOf<UIScroller>());
    registerComponentType("UIContainer", componentFactoryOf<UIContainer>());
    registerComponentType("UIScrollBar", componentFactoryOf<UIScrollBar>());
    registerComponentType("UIOptionsList", componentFactoryOf<UIOptionsList>());
    registerComponentType("UIGameList", componentFactoryOf<UIGameList>());
    registerComponentType("UITextField", componentFactoryOf<UITextField>());
    registerComponentType("UIButton", componentFactoryOf<UIButton>());
    // The image size and spacing are constructor arguments, so this factory reads them before
    // loadFromJson; an element without "ImageSize" or "ImageSpacing" fails to build.
    registerComponentType("UIImageList", [](UIView& view, const nlohmann::json& element) {
        const IntVector2 size = requiredIntPair(element, "ImageSize");
        const IntVector2 spacing = requiredIntPair(element, "ImageSpacing");
        auto list = std::make_shared<UIImageList>(view, size, spacing);
        list->loadFromJson(element);
        return std::shared_ptr<UIComponent>(list);
    });
    registerComponentType("UILegacyImage", componentFactoryOf<UILegacyImage>());
    registerComponentType("UILine", componentFactoryOf<UILine>());
    // Installers run after the built-in types, each with this engine, on every call of this
    // method.
    for (UIComponentTypeInstaller install : componentTypeInstallers()) install(*this);
}

}  // namespace drav
