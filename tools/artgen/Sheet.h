#pragma once
// Sprite sheets: frames packed into one image, written as
// "GeneratedSpriteSheets/<Sheet>.png" with a JSON index of frame rectangles.
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "Image.h"

namespace art {

struct FrameRect {
    int x = 0, y = 0, w = 0, h = 0;
};

class Sheet {
public:
    explicit Sheet(std::string name, int width = 512) : sheetName(std::move(name)), width(width) {}

    // Appends a frame; frames are packed in rows in the order they are added.
    void add(const std::string& frame, const Image& img);
    // A second name for a part of an existing frame (for example the top half of a
    // two-pose figure), in that frame's coordinates.
    void alias(const std::string& frame, const std::string& of, int dx, int dy, int w, int h);
    // Starts a new row of frames.
    void newRow() { items.push_back({"", Image(), true}); }

    const std::string& name() const { return sheetName; }
    // The picture of a frame added earlier (null when there is none).
    const Image* find(const std::string& frame) const;
    // Packs the frames; fills the image and the rectangles.
    void pack();
    const Image& image() const { return packed; }
    const std::map<std::string, FrameRect>& rects() const { return frameRects; }
    nlohmann::json json() const;

private:
    struct Item {
        std::string name;
        Image img;
        bool rowBreak = false;
    };
    struct Alias {
        std::string name, of;
        int dx, dy, w, h;
    };
    std::string sheetName;
    int width;
    std::vector<Item> items;
    std::vector<Alias> aliases;
    Image packed;
    std::map<std::string, FrameRect> frameRects;
};

}  // namespace art
