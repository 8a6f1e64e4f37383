#pragma once
// Widgets that draw pictures: a screen background, one sprite or texture, a grid of
// selectable keyed sprites, and a straight line.
#include <cstdint>
#include <functional>
#include <memory>

#include "render/Renderer.h"
#include "render/Sprite.h"
#include "ui/UIScroller.h"
#include "ui/UIView.h"

namespace drav {

class Texture;

// One texture resource as the screen's background, optionally fitted to the window's
// height. It draws at its parent's origin (plus the offset that centres a narrow
// image); its own position is not used. Screens read params and matchHeight to map
// points of the image to the window.
class UIBackgroundImage : public UIComponent {
public:
    explicit UIBackgroundImage(UIView& view);

    // "Image" (a texture resource name), "MatchHeight".
    void loadFromJson(const nlohmann::json& element) override;
    void draw(UICanvas& target, IntVector2 origin) override;

    // Shows a texture and computes the drawing parameters for it (fitted to the
    // window when fit is set).
    void setTexture(Texture& texture, bool fit);

    Texture* texture = nullptr;
    SpriteDrawParams params;
    bool matchHeight = false;
    IntVector2 offset;
    IntVector2 textureSize;
    std::unique_ptr<Texture> ownedTexture;
};

// The drawing parameters of a background of texture size (tw, th) fitted to a window
// of size (W, H): the centre part of a wider image fills the window; a narrower image
// keeps its proportions, centred with bars at the sides (the x offset returned).
struct BackgroundFit {
    SpriteDrawParams params;
    IntVector2 offset;
};
BackgroundFit fitBackground(IntVector2 textureSize, IntVector2 windowSize);

// One sprite, or one texture, at its natural size or stretched to the component.
class UILegacyImage : public UIComponent {
public:
    explicit UILegacyImage(UIView& view);

    void draw(UICanvas& target, IntVector2 origin) override;

    // Shows the sprite (and no longer a texture).
    void setSprite(const SpriteDef& sprite);
    // Shows the plain white sprite "Misc1/White32x32".
    void setWhiteSprite();
    // Shows the texture instead of the sprite.
    void setTexture(std::shared_ptr<Texture> texture);

    SpriteDef sprite;
    std::uint8_t alpha = 255;
    bool stretch = false;
    std::shared_ptr<Texture> directTexture;
};

class UIImageList;

// One image of an image list; its tag is its key.
class UIImageListImage : public UILegacyImage {
public:
    UIImageListImage(UIView& view, UIImageList& list);

    void draw(UICanvas& target, IntVector2 origin) override;
    void onMousePress(std::int32_t x, std::int32_t y, std::int32_t button) override;
    void onMouseRelease(std::int32_t x, std::int32_t y, std::int32_t button) override;

    UIImageList* list() const;
    bool selected = false;
    bool held = false;

private:
    UIComponentRef list_;
};

// A scroller holding a grid of keyed sprite images, one of which can be selected by
// mouse or arrow keys; choosing the selected image again activates it.
class UIImageList : public UIScroller {
public:
    // Image size and spacing come from the element's "ImageSize" and "ImageSpacing",
    // which the factory reads before making the list.
    UIImageList(UIView& view, IntVector2 imageSize, IntVector2 imageSpacing);

    // Arrow and keypad keys move the selection through the grid (while focused).
    void onKeyDown(const KeyboardResult& key) override;

    // Appends an image at the next place of the grid.
    void addImage(const SpriteDef& sprite, std::int32_t key);
    // Selects the image with the key; an image selected already is activated.
    void select(std::int32_t key);
    // The key of the first selected image, or -1.
    std::int32_t selectedKey() const;
    // The child position of the last image with the selected key, or -1.
    std::int32_t selectedIndex() const;
    void setImageSprite(std::int32_t key, const SpriteDef& sprite);
    std::vector<UIImageListImage*> images() const;

    IntVector2 nextPosition;
    IntVector2 imageSize;
    IntVector2 imageSpacing;
    std::int32_t columns = 0;
    std::int32_t rowCount = 0;
    std::unique_ptr<Texture> selectionOverlay;
    // The image selected last (null once it is gone).
    UIComponentRef selectedImage;
    std::function<void(std::int32_t key)> onActivate;
};

// A straight line from the position to the end position (both in the parent's
// content coordinates).
class UILine : public UIComponent {
public:
    explicit UILine(UIView& view);

    // "Color", "EndPos". A line without "Color" takes the theme's text colour; one
    // without "EndPos" is a single point.
    void loadFromJson(const nlohmann::json& element) override;
    void draw(UICanvas& target, IntVector2 origin) override;

    Color32 color = 0;
    IntVector2 endPosition;
};

}  // namespace drav
