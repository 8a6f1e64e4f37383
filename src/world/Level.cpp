#include "world/Level.h"

#include <stdexcept>

#include "script/ScriptEnvironment.h"

namespace drav {

Level::Level(std::int32_t w, std::int32_t h) : width(w), height(h) {
    if (w < 0 || h < 0) throw std::invalid_argument("A level cannot have a negative size.");
    cells.assign(static_cast<std::size_t>(w) * static_cast<std::size_t>(h), 0);
}

Level::~Level() = default;

void Level::addItem(const Item& item, IntVector2 cell) {
    if (item.empty()) return;
    GroundItem placed(item, cell);
    bool stored = false;
    for (GroundItem& slot : data.groundItems) {
        if (!slot.item.empty()) continue;
        slot = std::move(placed);
        stored = true;
        break;
    }
    if (!stored) data.groundItems.push_back(std::move(placed));
    if (script && script->hasFunction("onItemAdded")) script->call("onItemAdded", 0, 0);
}

}  // namespace drav
