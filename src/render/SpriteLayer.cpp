#include "render/SpriteLayer.h"

#include <algorithm>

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
    std::stable_sort(entries_.begin(), entries_.end(), [](const Entry& a, const Entry& b) {
        return a.key2 != b.key2 ? a.key2 < b.key2 : a.key1 < b.key1;
    });
    sorted_ = true;
}

void SpriteLayer::draw(SpriteSink& sink, RenderTarget target, IntVector2 offset) {
    sortIfNeeded();
    for (const Entry& e : entries_) {
        const IntVector2 at(e.x + offset.x, e.y + offset.y);
        if (e.renderer)
            e.renderer->render(target, at);
        else
            sink.drawSprite(e.sprite, at, e.tint);
    }
}

void SpriteLayer::draw(SpriteIndex& index, RenderTarget target, IntVector2 offset) {
    class RendererSink : public SpriteSink {
    public:
        RendererSink(SpriteIndex& i, RenderTarget t) : index(i), target(t) {}
        void drawSprite(const SpriteDef& s, IntVector2 p, Color32 tint) override {
            Renderer* r = Renderer::instance();
            if (!r) return;
            SpriteDrawParams params;
            params.srcX = s.x;
            params.srcY = s.y;
            params.srcW = s.w;
            params.srcH = s.h;
            params.destX = p.x;
            params.destY = p.y;
            params.blendMode = kBlendAlpha;
            params.tint = tint;
            r->drawSprite(index.texture(s.textureIndex), target, params);
        }
        SpriteIndex& index;
        RenderTarget target;
    } sink(index, target);
    draw(sink, target, offset);
}

}  // namespace drav
