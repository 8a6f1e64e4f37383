#pragma once
// The game's own widgets that view files name by "Type" (the menu header, the
// inventory slots). They live above the interface engine, so the engine learns of
// them through an installer added once at start-up.
namespace drav {

// Makes every interface engine created from now on know the game's widgets.
// Calling it again changes nothing.
void installGameWidgetTypes();

}  // namespace drav
