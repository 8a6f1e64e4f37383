#pragma once
// An item lying on a level cell or a battle cell, with the picture it is drawn with and
// where inside its 32 x 32 pixel cell the picture sits.
#include <iosfwd>

#include "core/Geometry.h"
#include "rpg/Item.h"

namespace drav {

struct GroundItem {
    Item item;
    ItemSpriteDef sprite;
    IntVector2 pixelOffset;  // where the sprite sits inside its cell
    IntVector2 cell;         // the map or battle cell

    GroundItem() = default;
    // Takes the item's picture; a picture narrower or lower than the cell is placed at
    // a random offset (the C library's rand()) so that piles do not look stacked.
    GroundItem(const Item& item, IntVector2 cell);

    // The save record (SaveRecords.cpp): the cell and the item. The reader takes the
    // item's picture again and keeps the pixel offset; on a bad record it throws
    // std::runtime_error and leaves the ground item as it was.
    void write(std::ostream& out) const;
    std::istream& read(std::istream& in);
};

}  // namespace drav
