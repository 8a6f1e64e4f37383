#pragma once
// Layer: rules. Drawing the battle: the map as the fighter whose turn it is sees it
// (ground, blood, items, fighters and upright blocks in one sorted layer, field
// effects, particles, fog), each fighter with its marks, and the information panel
// under the map. Everything goes through the interface canvas, so the screen draws
// it into the window and tests record it.
#include <cstdint>
#include <functional>
#include <string>

#include "core/Geometry.h"
#include "render/Sprite.h"

namespace drav {

class Battle;
class BattleVision;
class Fighter;
class UICanvas;
class UIPlatform;

// Display settings the map drawing reads.
inline constexpr const char* kTransparentItemRenderingSetting = "TransparentItemRendering";

// Fighters sort between the blocks of their row by these two bytes.
inline constexpr std::uint32_t kFighterSortKeyBase = 0x78008200u;

// The packed sort key of a sprite in a cell: global layer, row, order within the
// row, column.
std::uint32_t battleSortKey(std::uint8_t global, std::uint8_t withinRow, IntVector2 cell);

// The vision the map is drawn with: the active fighter's own, or the party's shared
// one while a computer fighter has its turn after the first round. Null without an
// active fighter.
BattleVision* decidingVision(Battle& battle);

// The fog alpha of a display level (0 hidden .. 4 fully lit); 0 means no fog.
std::uint8_t fogAlphaForDisplayLevel(std::int32_t level);

// Draws the battle map into the canvas at (0, 0); time in seconds drives block
// animations.
void refresh_arena(Battle& battle, UICanvas& target, UIPlatform& content, float time);

// Draws one fighter whose top-left cell is at the pixel position, as the fighter
// whose turn it is sees it.
void drawFighterAt(Battle& battle, Fighter& fighter, UICanvas& target, UIPlatform& content, IntVector2 position);

// Only the fighter's picture, placed as drawFighterAt places it, without its marks
// and regardless of who sees it: for a figure on its way into place (a divided
// creature's new half). Nothing before its pictures are built.
void drawFighterPicture(Fighter& fighter, UICanvas& target, IntVector2 position);

// The panel under the map for a fighter.
void drawFighterInfo(Battle& battle, Fighter& fighter, UICanvas& target, UIPlatform& content);
// The status letters of the panel, from the origin to the right.
void drawFighterStatusLetters(Battle& battle, UICanvas& target, Fighter& fighter, UIPlatform& content, IntVector2 origin);

// The wound wording of an enemy's panel line for its hit points in percent.
const char* woundWording(double percent);

// How numbered sprites (field effects) are found: the game installs its sprite
// index's numbers. Without it, or for a number it lacks, the effect is not drawn.
using NumberedSpriteLookup = std::function<SpriteDef(std::uint32_t number)>;
void setNumberedSpriteLookup(NumberedSpriteLookup lookup);

// Frees what the map drawing keeps between frames (its off-screen fog and map
// pictures, the fog sprites it looked up). Call it while the GL context those were
// made in is still current: a later window has a context of its own.
void releaseBattleMapDrawing();

// The sprite of that name, or an empty one (texture 0) when the packs lack it.
SpriteDef spriteOrNone(UIPlatform& content, const std::string& name);

// Draws a sprite found by name at its own size; nothing when the packs lack it.
void drawNamedSprite(UICanvas& target, UIPlatform& content, const char* name, IntVector2 at, Color32 tint = 0xFFFFFFFFu);

}  // namespace drav
