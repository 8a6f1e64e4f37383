#pragma once
// The names of the races' figures. The race table reads each figure of "Sprites" from
// a sprite name ("Humans/MageF"); the name tells whose figure it is, which party
// creation uses to dress a new member for its calling. Kept beside the table, by the
// figure's default sprite, and filled while the table loads.
#include <string>

#include "render/Sprite.h"

namespace drav {

// Records the sprite name a figure was read from (the last name read for a sprite wins).
void noteRaceFigureName(const SpriteDef& defaultSprite, const std::string& name);
// The name a figure's default sprite was read from, or "" when none was recorded.
std::string raceFigureName(const SpriteDef& defaultSprite);

}  // namespace drav
