#include "rpg/GroundItem.h"

#include <cstdlib>

namespace drav {

GroundItem::GroundItem(const Item& itemValue, IntVector2 cellValue)
    : item(itemValue), sprite(itemValue.spriteDef()), pixelOffset(0, 0), cell(cellValue) {
    constexpr int kCell = 32;
    // A negative size from bad data counts as 0, which keeps the modulus in range.
    const int w = sprite.w < 0 ? 0 : sprite.w;
    const int h = sprite.h < 0 ? 0 : sprite.h;
    if (w < kCell) pixelOffset.x = std::rand() % (kCell - w);
    if (h < kCell) pixelOffset.y = std::rand() % (kCell - h);
}

}  // namespace drav
