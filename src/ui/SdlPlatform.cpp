/*
 * Implements the interface's platform over SDL and the process-wide renderer. GlCanvas hands each
 * drawing call to Renderer::instance() with its render target and throws when no renderer exists
 * yet; text is drawn by the font itself. SdlPlatform takes input from SDL's event queue and
 * keyboard state, time from the steady clock, and fonts and images through the Content lookups
 * that Content::from builds, each failing with std::runtime_error when unset or when the thing is
 * not found. Both look up mainWindow() on each call when built without a window.
 */
#include "ui/SdlPlatform.h"

#include <chrono>
#include <stdexcept>
#include <thread>

#include "core/ResourceManager.h"
#include "render/Font.h"
#include "render/SpriteIndex.h"
#include "render/Window.h"

namespace drav {

// --- GlCanvas ---------------------------------------------------------------------------

GlCanvas::GlCanvas(RenderTarget target, Window* window) : target_(target), window_(window) {}

// A null window_ follows whatever mainWindow() returns at the time of the call.
Window* GlCanvas::window() const { return window_ ? window_ : mainWindow(); }

Renderer& GlCanvas::renderer() const {
    Renderer* r = Renderer::instance();
    // Drawing before the renderer exists throws instead of silently doing nothing.
    if (!r) throw std::runtime_error("the interface draws before the renderer exists");
    return *r;
}

IntVector2 GlCanvas::size() const {
    // A texture target measures as its texture; otherwise the window's size, or (0, 0) when there
    // is no window.
    if (target_.texture) return {target_.texture->width(), target_.texture->height()};
    const Window* w = window();
    return w ? IntVector2{w->width, w->height} : IntVector2{};
}

void GlCanvas::clear(Color32 colour) {
    Renderer& r = renderer();
    // Renderer::clear takes no target, so this canvas's target is bound first; the other calls
    // pass the target themselves.
    r.bindRenderTarget(target_);
    r.clear(colour);
}

void GlCanvas::fillRect(const Rect& rect, Color32 colour) { renderer().fillRect(target_, rect, colour); }

void GlCanvas::drawRect(const Rect& rect, Color32 colour) { renderer().drawRect(target_, rect, colour); }

void GlCanvas::drawLines(bool closedLoop, bool strip, const float* points, int count, Color32 colour) {
    renderer().drawLines(closedLoop, target_, strip, points, count, colour);
}

void GlCanvas::drawSprite(Texture& texture, const SpriteDrawParams& params) {
    renderer().drawSprite(texture, target_, params);
}

std::int32_t GlCanvas::drawText(BitmapFont& font, const char* text, std::int32_t x, std::int32_t y,
                                Color32 colour, std::int32_t lineHeight) {
    return font.drawText(target_, text, x, y, colour, lineHeight);
}

void GlCanvas::pushClip(const Rect& rect) { renderer().pushClip(rect); }

void GlCanvas::popClip() { renderer().popClip(); }

// --- SdlPlatform ---------------------------------------------------------------------------

SdlPlatform::Content SdlPlatform::Content::from(FontManager* fonts, SpriteIndex* sprites, ResourceManager* resources) {
    // Each lambda holds a raw registry pointer, so the registries must outlive this Content and
    // any platform holding it.
    Content c;
    if (fonts) {
        c.font = [fonts](const std::string& name) -> BitmapFont& {
            // A font the manager lacks becomes an exception naming it, so the returned reference
            // always refers to a loaded font.
            if (BitmapFont* f = fonts->font(name)) return *f;
            throw std::runtime_error("the font \"" + name + "\" is not loaded");
        };
    }
    if (sprites) {
        c.spriteTexture = [sprites](std::uint32_t index) -> Texture& { return sprites->texture(index); };
        c.sprite = [sprites](const std::string& name) { return sprites->sprite(name); };
    }
    if (resources) {
        c.textureResource = [resources](std::uint32_t id) -> Texture& {
            // An unknown id and a sound alike are no texture to show.
            if (!resources->contains(id)) throw std::runtime_error("Requested resource type is wrong.");
            return *resources->getTexture(id);
        };
    }
    return c;
}

SdlPlatform::SdlPlatform(Window* window, Content c)
    : content(std::move(c)), window_(window), canvas_(RenderTarget::window(), window) {}

Window* SdlPlatform::window() const { return window_ ? window_ : mainWindow(); }

std::int64_t SdlPlatform::nowMicroseconds() {
    // Microseconds since the steady clock's epoch: only the difference between two readings has
    // meaning.
    return std::chrono::duration_cast<std::chrono::microseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void SdlPlatform::sleepMicroseconds(std::int64_t microseconds) {
    // Zero or negative waits return at once.
    if (microseconds > 0) std::this_thread::sleep_for(std::chrono::microseconds(microseconds));
}

bool SdlPlatform::pollEvent(SDL_Event& event) { return SDL_PollEvent(&event) != 0; }

IntVector2 SdlPlatform::mousePosition() {
    int x = 0, y = 0;
    SDL_GetMouseState(&x, &y);
    return {x, y};
}

bool SdlPlatform::isKeyHeld(SDL_Scancode scancode) {
    int count = 0;
    const Uint8* keys = SDL_GetKeyboardState(&count);
    // The scancode is checked against the array length SDL reports, so a negative or too large
    // value reads nothing and gives false.
    return keys && scancode >= 0 && scancode < count && keys[scancode] != 0;
}

void SdlPlatform::startTextInput() { SDL_StartTextInput(); }

void SdlPlatform::stopTextInput() { SDL_StopTextInput(); }

IntVector2 SdlPlatform::windowSize() {
    const Window* w = window();
    return w ? IntVector2{w->width, w->height} : IntVector2{};
}

void SdlPlatform::present() {
    // With no window, presenting does nothing.
    if (Window* w = window()) w->swap();
}

BitmapFont& SdlPlatform::font(const std::string& name) {
    // Each content accessor throws when its lookup was never set, e.g. when Content::from got a
    // null registry.
    if (content.font) return content.font(name);
    throw std::runtime_error("no font registry to find the font \"" + name + "\" in");
}

Texture& SdlPlatform::spriteTexture(std::uint32_t textureIndex) {
    if (content.spriteTexture) return content.spriteTexture(textureIndex);
    throw std::runtime_error("no sprite index to find texture " + std::to_string(textureIndex) + " in");
}

SpriteDef SdlPlatform::sprite(const std::string& name) {
    if (content.sprite) return content.sprite(name);
    throw std::runtime_error("no sprite index to find the sprite \"" + name + "\" in");
}

Texture& SdlPlatform::textureResource(std::uint32_t id) {
    if (content.textureResource) return content.textureResource(id);
    // Same message as the resource lookup's own failure, so an unset lookup and an unknown id look
    // alike to callers.
    throw std::runtime_error("Requested resource type is wrong.");
}

}  // namespace drav
