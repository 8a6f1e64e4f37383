/*
 * Collects named frames in insertion order, packs them into one image and exports their rectangles
 * as JSON. add, alias and newRow only record data. pack then places frames on shelves from left to
 * right, wrapping when the width runs out or at a row break, and resolves aliases against the
 * placed rectangles. image, rects and json reflect only the last pack.
 */
#include "Sheet.h"

#include <algorithm>
#include <stdexcept>

namespace art {

void Sheet::add(const std::string& frame, const Image& img) {
    for (const Item& it : items)
        if (it.name == frame) throw std::runtime_error("frame " + sheetName + "/" + frame + " added twice");
    // A frame wider than the sheet could never fit on a shelf, so it is rejected here.
    if (img.w > width) throw std::runtime_error("frame " + sheetName + "/" + frame + " is wider than its sheet");
    items.push_back({frame, img, false});
}

const Image* Sheet::find(const std::string& frame) const {
    for (const Item& it : items)
        if (!it.rowBreak && it.name == frame) return &it.img;
    return nullptr;
}

void Sheet::alias(const std::string& frame, const std::string& of, int dx, int dy, int w, int h) {
    aliases.push_back({frame, of, dx, dy, w, h});
}

void Sheet::pack() {
    // Shelf packing in insertion order: deterministic, and related frames stay together.
    int x = 0, y = 0, rowH = 0;
    std::vector<std::pair<const Item*, FrameRect>> placed;
    for (const Item& it : items) {
        if (it.rowBreak) {
            // A break at the start of a row is ignored, so consecutive breaks never leave empty
            // rows.
            if (x > 0) {
                y += rowH;
                x = 0;
                rowH = 0;
            }
            continue;
        }
        if (x + it.img.w > width) {
            y += rowH;
            x = 0;
            rowH = 0;
        }
        placed.push_back({&it, {x, y, it.img.w, it.img.h}});
        x += it.img.w;
        rowH = std::max(rowH, it.img.h);
    }
    const int height = y + rowH;
    // The height is at least 1, so an empty sheet still gets an image.
    packed = Image(width, std::max(1, height));
    frameRects.clear();
    for (const auto& [it, r] : placed) {
        packed.blit(it->img, r.x, r.y);
        frameRects[it->name] = r;
    }
    for (const Alias& a : aliases) {
        auto f = frameRects.find(a.of);
        if (f == frameRects.end()) throw std::runtime_error("alias " + a.name + " of a missing frame " + a.of);
        // Aliases are offsets inside their target; one may name an earlier alias, which is already
        // in frameRects by then.
        frameRects[a.name] = {f->second.x + a.dx, f->second.y + a.dy, a.w, a.h};
    }
}

nlohmann::json Sheet::json() const {
    nlohmann::json j = nlohmann::json::object();
    for (const auto& [name, r] : frameRects)
        j[name] = {{"frame", {{"x", r.x}, {"y", r.y}, {"width", r.w}, {"height", r.h}}}};
    return j;
}

}  // namespace art
