#pragma once
// The interface's platform in the game: SDL input, the steady clock, the main window
// with the renderer, and the game's fonts and images.
#include <functional>
#include <memory>
#include <string>

#include "render/Renderer.h"
#include "render/Sprite.h"
#include "ui/UIPlatform.h"

namespace drav {

class FontManager;
class ResourceManager;
class SpriteIndex;
class Window;

// Draws into the window (or a render texture) with the process-wide renderer.
class GlCanvas : public UICanvas {
public:
    // The window when target names no texture; the window's size is read from
    // `window` (mainWindow() when null).
    explicit GlCanvas(RenderTarget target = RenderTarget::window(), Window* window = nullptr);

    RenderTarget renderTarget() const override { return target_; }
    IntVector2 size() const override;
    void clear(Color32 colour) override;
    void fillRect(const Rect& rect, Color32 colour) override;
    void drawRect(const Rect& rect, Color32 colour) override;
    void drawLines(bool closedLoop, bool strip, const float* points, int count, Color32 colour) override;
    void drawSprite(Texture& texture, const SpriteDrawParams& params) override;
    std::int32_t drawText(BitmapFont& font, const char* text, std::int32_t x, std::int32_t y, Color32 colour,
                          std::int32_t lineHeight) override;
    void pushClip(const Rect& rect) override;
    void popClip() override;

private:
    Renderer& renderer() const;
    Window* window() const;

    RenderTarget target_;
    Window* window_;
};

class SdlPlatform : public UIPlatform {
public:
    // Where the platform finds the game's fonts and images. Each lookup throws
    // std::runtime_error naming what it cannot find; an unset lookup fails likewise.
    struct Content {
        std::function<BitmapFont&(const std::string& name)> font;
        std::function<Texture&(std::uint32_t textureIndex)> spriteTexture;
        std::function<SpriteDef(const std::string& name)> sprite;
        std::function<Texture&(std::uint32_t id)> textureResource;

        // Lookups in the game's registries (each may be null: its lookups stay unset).
        static Content from(FontManager* fonts, SpriteIndex* sprites, ResourceManager* resources);
    };

    // The main window (mainWindow() when null) and the content lookups.
    explicit SdlPlatform(Window* window = nullptr, Content content = {});

    std::int64_t nowMicroseconds() override;
    void sleepMicroseconds(std::int64_t microseconds) override;
    bool pollEvent(SDL_Event& event) override;
    IntVector2 mousePosition() override;
    bool isKeyHeld(SDL_Scancode scancode) override;
    void startTextInput() override;
    void stopTextInput() override;
    IntVector2 windowSize() override;
    UICanvas& canvas() override { return canvas_; }
    void present() override;
    BitmapFont& font(const std::string& name) override;
    Texture& spriteTexture(std::uint32_t textureIndex) override;
    SpriteDef sprite(const std::string& name) override;
    Texture& textureResource(std::uint32_t id) override;

    Content content;

private:
    Window* window() const;

    Window* window_;
    GlCanvas canvas_;
};

}  // namespace drav
