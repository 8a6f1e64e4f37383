#pragma once
// What the interface needs from the world outside it: a clock, the input events, the
// mouse and keyboard state, the window, drawing, fonts and images.
//
// The game uses SdlPlatform (ui/SdlPlatform.h), which asks SDL, the renderer and the
// game's font and sprite registries. Tests hand the engine a platform of their own,
// so the frame loop, the input rules and the widgets run without a window.
#include <SDL.h>

#include <cstdint>
#include <string>

#include "core/Geometry.h"

namespace drav {

class BitmapFont;
class Texture;
struct SpriteDef;
struct SpriteDrawParams;
struct RenderTarget;

// Where the interface draws: the window in the game. Coordinates are window pixels,
// y down.
class UICanvas {
public:
    virtual ~UICanvas() = default;

    // The render target of the draws, for widgets that draw with the renderer
    // themselves (the window in the game).
    virtual RenderTarget renderTarget() const = 0;
    virtual IntVector2 size() const = 0;

    virtual void clear(Color32 colour) = 0;
    virtual void fillRect(const Rect& rect, Color32 colour) = 0;
    // The one-pixel outline of the rectangle.
    virtual void drawRect(const Rect& rect, Color32 colour) = 0;
    // count (x, y) points: a closed loop, a strip, or separate segments.
    virtual void drawLines(bool closedLoop, bool strip, const float* points, int count, Color32 colour) = 0;
    virtual void drawSprite(Texture& texture, const SpriteDrawParams& params) = 0;
    // Draws a text with its markup; returns the width of its last line.
    virtual std::int32_t drawText(BitmapFont& font, const char* text, std::int32_t x, std::int32_t y,
                                  Color32 colour, std::int32_t lineHeight) = 0;

    // Restricts drawing to the rectangle, intersected with the clip in force;
    // popClip restores the previous clip.
    virtual void pushClip(const Rect& rect) = 0;
    virtual void popClip() = 0;
};

// A clip for the length of a scope: popped again however the scope ends, so a draw
// that throws cannot leave every later screen clipped.
class UIClipScope {
public:
    UIClipScope(UICanvas& canvas, const Rect& rect) : canvas_(canvas) { canvas_.pushClip(rect); }
    ~UIClipScope() { canvas_.popClip(); }
    UIClipScope(const UIClipScope&) = delete;
    UIClipScope& operator=(const UIClipScope&) = delete;

private:
    UICanvas& canvas_;
};

class UIPlatform {
public:
    virtual ~UIPlatform() = default;

    // --- time ----------------------------------------------------------------
    // The steady clock in whole microseconds.
    virtual std::int64_t nowMicroseconds() = 0;
    virtual void sleepMicroseconds(std::int64_t microseconds) = 0;

    // --- input ---------------------------------------------------------------
    // The next pending event, false when there is none.
    virtual bool pollEvent(SDL_Event& event) = 0;
    // The mouse position in window coordinates.
    virtual IntVector2 mousePosition() = 0;
    // True while the key of the scancode is held down.
    virtual bool isKeyHeld(SDL_Scancode scancode) = 0;
    virtual void startTextInput() = 0;
    virtual void stopTextInput() = 0;

    // --- output --------------------------------------------------------------
    // The window's size in pixels.
    virtual IntVector2 windowSize() = 0;
    virtual UICanvas& canvas() = 0;
    // Shows the frame drawn so far.
    virtual void present() = 0;

    // --- content -------------------------------------------------------------
    // The bitmap font of that name. Throws std::runtime_error naming it when there is none.
    virtual BitmapFont& font(const std::string& name) = 0;
    // The texture behind a sprite's texture index.
    virtual Texture& spriteTexture(std::uint32_t textureIndex) = 0;
    // The sprite of that name (sheet, slash, frame).
    virtual SpriteDef sprite(const std::string& name) = 0;
    // The texture resource of that name id. Throws std::runtime_error
    // "Requested resource type is wrong." when the id names no texture.
    virtual Texture& textureResource(std::uint32_t id) = 0;
};

}  // namespace drav
