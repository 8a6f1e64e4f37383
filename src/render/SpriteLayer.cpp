/*
 * Keeps a flat list of entries, each either a sprite or a custom drawer, stable-sorts it on demand
 * and draws it in that order, through a caller's sink or through the renderer. The renderer path
 * batches consecutive sprites of one texture and flushes the batch before each custom drawer and
 * at the end, so the drawing order is kept.
 */
#include "render/SpriteLayer.h"

#include <algorithm>

#include "render/SpriteBatch.h"
#include "render/SpriteIndex.h"

namespace drav {

void SpriteLayer::addSprite(const SpriteDef& sprite, IntVector2 position, std::uint32_t key1, std::uint32_t key2, Color32 tint) {
    entries_.push_back({sprite, nullptr, position.x, position.y, key1, key2, tint});
    sorted_ = false;
}

void SpriteLayer::addRenderer(CustomSpriteRenderer* renderer, IntVector2 position, std::uint32_t key1, std::uint32_t key2,
                              Color32 tint) {
    entries_.push_back({SpriteDef{}, renderer, position.x, position.y, key1, key2, tint});
    sorted_ = false;
}

void SpriteLayer::clear() {
    entries_.clear();
    sorted_ = false;
}

void SpriteLayer::sortIfNeeded() {
    if (sorted_) return;
    // Key 2 decides first and key 1 only breaks ties. Example: an entry with key2 0, key1 9 is
    // drawn before one with key2 1, key1 5.
    std::stable_sort(entries_.begin(), entries_.end(), [](const Entry& a, const Entry& b) {
        return a.key2 != b.key2 ? a.key2 < b.key2 : a.key1 < b.key1;
    });
    sorted_ = true;
}

void SpriteLayer::draw(SpriteSink& sink, RenderTarget target, IntVector2 offset) {
    sortIfNeeded();
    // This path does no batching; each plain entry goes straight to the sink at its position plus
    // the offset.
    for (const Entry& e : entries_) {
        const IntVector2 at(e.x + offset.x, e.y + offset.y);
        if (e.renderer)
            e.renderer->render(target, at);
        else
            sink.drawSprite(e.sprite, at, e.tint);
    }
}

void SpriteLayer::draw(SpriteIndex& index, RenderTarget target, IntVector2 offset) {
    Renderer* renderer = Renderer::instance();
    if (!renderer) return;
    // With the default shader current, runs of sprites of one texture go out as one
    // instanced draw each; under any other shader (a caller's effect) every sprite
    // is drawn with drawSprite so that the shader applies.
    const bool batched = renderer->currentShaderId() == kShaderDefault && renderer->shader(kShaderSpriteBatch);
    // The local sink owns the batch, so the batch lives only for this draw call.
    class RendererSink : public SpriteSink {
    public:
        RendererSink(Renderer& r, SpriteIndex& i, RenderTarget t, bool b) : renderer(r), index(i), target(t), batch(r), batched(b) {}
        void drawSprite(const SpriteDef& s, IntVector2 p, Color32 tint) override {
            const SpriteDrawParams params = SpriteDrawParams::region(Rect(s.x, s.y, s.w, s.h), p, tint);
            // Resolving the texture loads it through the resource manager on first use.
            Texture& texture = index.texture(s.textureIndex);
            if (batched)
                batch.add(texture, target, params);
            else
                renderer.drawSprite(texture, target, params);
        }
        Renderer& renderer;
        SpriteIndex& index;
        RenderTarget target;
        SpriteBatch batch;
        bool batched;
    } sink(*renderer, index, target, batched);
    sortIfNeeded();
    for (const Entry& e : entries_) {
        const IntVector2 at(e.x + offset.x, e.y + offset.y);
        if (e.renderer) {
            sink.batch.flush();  // what came before is drawn before the custom drawer
            e.renderer->render(target, at);
        } else {
            sink.drawSprite(e.sprite, at, e.tint);
        }
    }
    // Sends the last run; without it the tail of the layer would not appear.
    sink.batch.flush();
}

}  // namespace drav
