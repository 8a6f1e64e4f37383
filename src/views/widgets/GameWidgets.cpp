/*
 * Registers the game's menu header and inventory slots as component types of an engine;
 * installGameWidgetTypes hands that registration to the engine's installer list.
 */
#include "views/widgets/GameWidgets.h"

#include "ui/UIEngine.h"
#include "views/widgets/UIInventorySlots.h"
#include "views/widgets/UIMenuHeader.h"

namespace drav {

namespace {

void registerGameWidgets(UIEngine& engine) {
    engine.registerComponentType("UIMenuHeader", componentFactoryOf<UIMenuHeader>());
    engine.registerComponentType("UIInventorySlots", componentFactoryOf<UIInventorySlots>());
}

}  // namespace

void installGameWidgetTypes() { addComponentTypeInstaller(&registerGameWidgets); }

}  // namespace drav
