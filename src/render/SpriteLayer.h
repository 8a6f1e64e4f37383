#pragma once
// A list of sprites and custom drawers drawn in a sorted order (the battle map draws
// its blocks, fighters and blood through one).
#include <cstdint>
#include <vector>

#include "core/Geometry.h"
#include "render/Renderer.h"
#include "render/Sprite.h"

namespace drav {

class SpriteIndex;

// Something that draws itself at a position (fighters, blood on walls).
class CustomSpriteRenderer {
public:
    virtual ~CustomSpriteRenderer() = default;
    virtual void render(RenderTarget target, IntVector2 position) = 0;
};

class SpriteLayer {
public:
    struct Entry {
        SpriteDef sprite;
        CustomSpriteRenderer* renderer = nullptr;  // null for a plain sprite
        std::int32_t x = 0, y = 0;
        std::uint32_t key1 = 0, key2 = 0;
        Color32 tint = 0xFFFFFFFFu;
    };
    // Draws one plain entry; the default draws the sprite's texture with the renderer.
    class SpriteSink {
    public:
        virtual ~SpriteSink() = default;
        virtual void drawSprite(const SpriteDef& sprite, IntVector2 position, Color32 tint) = 0;
    };

    void addSprite(const SpriteDef& sprite, IntVector2 position, std::uint32_t key1, std::uint32_t key2, Color32 tint);
    void addRenderer(CustomSpriteRenderer* renderer, IntVector2 position, std::uint32_t key1, std::uint32_t key2,
                     Color32 tint);
    // Empties the layer for the next frame.
    void clear();

    // Draws every entry, sorted by key 2 then key 1 (both ascending, unsigned;
    // entries with equal keys keep the order they were added in). A layer is sorted
    // once and again only after entries were added.
    void draw(SpriteIndex& index, RenderTarget target, IntVector2 offset);
    void draw(SpriteSink& sink, RenderTarget target, IntVector2 offset);

    const std::vector<Entry>& entries() const { return entries_; }
    bool sorted() const { return sorted_; }

private:
    void sortIfNeeded();

    std::vector<Entry> entries_;
    bool sorted_ = false;
};

}  // namespace drav
