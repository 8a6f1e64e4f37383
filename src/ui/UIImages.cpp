/*
 * Holds the interface's picture widgets. A background image fits a texture to the window by
 * height, cropping its sides or adding side bars. A legacy image draws either a sprite sheet
 * region or a texture of its own. An image list lays out image children in a grid, selects one by
 * key, and calls onActivate when the already selected key is selected again. A line draws one
 * segment between two points.
 */
#include "ui/UIImages.h"

#include <algorithm>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "core/Crc32.h"
#include "core/Directions.h"
#include "render/Texture.h"
#include "ui/UIEngine.h"
#include "ui/UIIds.h"
#include "ui/UIPlatform.h"

namespace drav {

namespace {
// What the platform says for an id that names no picture.
constexpr const char* kWrongResourceType = "Requested resource type is wrong.";
}  // namespace

using nlohmann::json;

// --- UIBackgroundImage ------------------------------------------------------------------------

BackgroundFit fitBackground(IntVector2 t, IntVector2 w) {
    BackgroundFit fit;
    SpriteDrawParams& p = fit.params;
    p.srcX = 0;
    p.srcY = 0;
    p.srcW = t.x;
    p.srcH = t.y;
    // These defaults draw the whole texture at its own size, and are returned unchanged when there
    // is nothing to fit.
    p.destW = t.x;
    p.destH = t.y;
    p.blendMode = kBlendAlpha;
    // An empty texture or window has nothing to fit.
    if (t.x <= 0 || t.y <= 0 || w.x <= 0 || w.y <= 0) return fit;
    // The height always fills the window, so scaling is requested only when the heights differ.
    p.useDestSize = t.y != w.y;
    p.destW = w.x;
    p.destH = w.y;
    // The window's width, converted to texture pixels at the height scale; 64-bit products keep
    // large sizes from overflowing. Example: a 1024x512 texture in an 800x600 window gives 800 *
    // 512 / 600 = 682 columns starting at (1024 - 682) / 2 = 171, stretched to 800x600.
    const std::int64_t sourceWidth = std::int64_t(w.x) * t.y / w.y;
    p.srcW = static_cast<std::int32_t>(sourceWidth);
    p.srcX = static_cast<std::int32_t>((t.x - sourceWidth) / 2);
    if (t.x < sourceWidth) {
        // Narrower than the window: all of it, centred with bars at the sides.
        p.srcW = t.x;
        p.srcX = 0;
        // Example: a 400x600 texture in an 800x600 window keeps all 400 columns, draws them 400
        // wide and moves them 200 pixels right.
        p.destW = static_cast<std::int32_t>(std::int64_t(t.x) * w.y / t.y);
        fit.offset.x = (w.x - p.destW) / 2;
    }
    return fit;
}

UIBackgroundImage::UIBackgroundImage(UIView& view) : UIComponent(view) {}

void UIBackgroundImage::loadFromJson(const json& element) {
    UIComponent::loadFromJson(element);
    if (auto it = element.find("Image"); it != element.end()) {
        const std::string& name = it->get_ref<const std::string&>();
        Texture* t = nullptr;
        try {
            t = &view().engine().platform().textureResource(crc32OfString(name));
        } catch (const std::exception& e) {
            // The loader's own reason (a file missing from the packs, a picture that
            // cannot be decoded) names the file already; only the bare kind check
            // needs the name added.
            const std::string why = e.what();
            // rfind with position 0 tests whether the message begins with the platform's text.
            if (why.rfind(kWrongResourceType, 0) == 0)
                throw std::runtime_error(std::string(kWrongResourceType) + " (\"" + name + "\" is not a picture of the game's resources)");
            // A message that already names the file is rethrown unchanged.
            if (why.find(name) != std::string::npos) throw;
            throw std::runtime_error("The image \"" + name + "\" cannot be shown: " + why);
        }
        bool fit = false;
        if (auto m = element.find("MatchHeight"); m != element.end()) {
            matchHeight = m->get<bool>();
            // The stored flag is false for "MatchHeight": false, yet the image is still fitted.
            fit = true;  // the key's presence alone fits the image to the window
        }
        setTexture(*t, fit);
    }
}

void UIBackgroundImage::setTexture(Texture& t, bool fit) {
    // Only a pointer is kept; the texture belongs to the platform's resources.
    texture = &t;
    textureSize = {t.width(), t.height()};
    offset = {};
    if (fit) {
        const BackgroundFit f = fitBackground(textureSize, view().engine().windowSize());
        params = f.params;
        offset = f.offset;
        // Filter mode 1 is set on the texture only when the fit stretches it.
        if (params.useDestSize) t.setFilter(1);
    } else {
        params = SpriteDrawParams{};
        params.srcW = textureSize.x;
        params.srcH = textureSize.y;
        params.destW = textureSize.x;
        params.destH = textureSize.y;
        params.blendMode = kBlendAlpha;
    }
    // A background is only drawn: the pixels need not stay in memory once uploaded.
    t.setKeepSurface(false);
}

void UIBackgroundImage::draw(UICanvas& target, IntVector2 origin) {
    if (!visible) return;
    // A texture of the widget's own takes precedence and is stretched over the whole window,
    // ignoring the origin and the offset.
    if (ownedTexture) {
        SpriteDrawParams p;
        p.srcW = ownedTexture->width();
        p.srcH = ownedTexture->height();
        p.useDestSize = true;
        const IntVector2 window = view().engine().windowSize();
        p.destW = window.x;
        p.destH = window.y;
        target.drawSprite(*ownedTexture, p);
        return;
    }
    if (!texture) return;
    SpriteDrawParams p = params;
    p.destX = origin.x + offset.x;
    p.destY = origin.y + offset.y;
    target.drawSprite(*texture, p);
}

// --- UILegacyImage --------------------------------------------------------------------------------

UILegacyImage::UILegacyImage(UIView& view) : UIComponent(view) {}

void UILegacyImage::setSprite(const SpriteDef& s) {
    sprite = s;
    // Dropping the direct texture makes the sprite the one that is drawn.
    directTexture.reset();
}

void UILegacyImage::setWhiteSprite() { setSprite(view().engine().platform().sprite(kWhiteSpriteName)); }

// The sprite is kept; the direct texture takes precedence in draw for as long as it is set.
void UILegacyImage::setTexture(std::shared_ptr<Texture> t) { directTexture = std::move(t); }

void UILegacyImage::draw(UICanvas& target, IntVector2 origin) {
    if (!visible) return;
    Texture* t = nullptr;
    SpriteDrawParams p;
    if (directTexture) {
        t = directTexture.get();
        p.srcW = t->width();
        p.srcH = t->height();
    } else {
        if (sprite.w <= 0 || sprite.h <= 0) return;  // no sprite set
        t = &view().engine().platform().spriteTexture(sprite.textureIndex);
        p.srcX = sprite.x;
        p.srcY = sprite.y;
        p.srcW = sprite.w;
        p.srcH = sprite.h;
    }
    p.destX = origin.x + x;
    p.destY = origin.y + y;
    p.useDestSize = stretch;
    // Without stretch the picture keeps its source size, whatever the widget's size.
    p.destW = stretch ? width : p.srcW;
    p.destH = stretch ? height : p.srcH;
    p.blendMode = kBlendAlpha;
    // The alpha field goes into the tint's top byte, with white colour channels.
    p.tint = Color32(alpha) << 24 | 0x00FFFFFFu;
    target.drawSprite(*t, p);
}

// --- UIImageListImage ----------------------------------------------------------------------------

UIImageListImage::UIImageListImage(UIView& view, UIImageList& list) : UILegacyImage(view), list_(&list) {}

UIImageList* UIImageListImage::list() const { return static_cast<UIImageList*>(list_.get()); }

void UIImageListImage::draw(UICanvas& target, IntVector2 origin) {
    UILegacyImage::draw(target, origin);
    UIImageList* l = list();
    // The overlay is drawn at its own size at the image's top-left corner, over the picture.
    if (!visible || !selected || !l || !l->selectionOverlay) return;
    SpriteDrawParams p;
    p.srcW = l->selectionOverlay->width();
    p.srcH = l->selectionOverlay->height();
    p.destX = origin.x + x;
    p.destY = origin.y + y;
    p.blendMode = kBlendAlpha;
    target.drawSprite(*l->selectionOverlay, p);
}

void UIImageListImage::onMousePress(std::int32_t px, std::int32_t py, std::int32_t) {
    // Only a press inside the image arms the release.
    if (containsLocal(px, py)) held = true;
}

void UIImageListImage::onMouseRelease(std::int32_t px, std::int32_t py, std::int32_t button) {
    if (!held) return;
    held = false;
    // The strong reference keeps this image alive through the calls below, even if they drop it
    // from the list.
    const std::shared_ptr<UIComponent> keepAlive = weak_from_this().lock();
    UIComponent::onMouseRelease(px, py, button);
    if (containsLocal(px, py)) {
        // The list selects by the image's tag, which holds its key.
        if (UIImageList* l = list()) l->select(tag);
    }
}

// --- UIImageList ------------------------------------------------------------------------------------

UIImageList::UIImageList(UIView& view, IntVector2 size, IntVector2 spacing)
    : UIScroller(view), nextPosition{spacing.x / 2, spacing.y / 2}, imageSize(size), imageSpacing(spacing) {
    selectionOverlay = std::make_unique<Texture>(32, 32);
    selectionOverlay->clearTo(0x64FFFFFFu);
}

std::vector<UIImageListImage*> UIImageList::images() const {
    std::vector<UIImageListImage*> out;
    for (const auto& child : children) {
        if (auto* image = dynamic_cast<UIImageListImage*>(child.get())) out.push_back(image);
    }
    return out;
}

void UIImageList::addImage(const SpriteDef& sprite, std::int32_t key) {
    // A new row starts whenever the next position is back at the left margin, and columns are
    // counted only while the first row fills.
    if (nextPosition.x == imageSpacing.x / 2) ++rowCount;
    if (rowCount == 1) ++columns;
    auto image = std::make_shared<UIImageListImage>(view(), *this);
    image->setSizeVec(imageSize);
    image->setSprite(sprite);
    image->setPosition(nextPosition);
    image->tag = key;
    addChild(image);
    // The content height reaches the bottom of the current row plus half a spacing.
    contentSize = {width, nextPosition.y + imageSize.y + imageSpacing.y / 2};
    nextPosition.x += imageSpacing.x + imageSize.x;
    // Example: width 200, images 40 wide, spacing 10: images sit at 5, 55, 105 and 155, and the
    // fifth would end past 200, so it wraps to the next row.
    if (width < imageSpacing.x / 2 + imageSize.x + nextPosition.x) {
        nextPosition = {imageSpacing.x / 2, nextPosition.y + imageSpacing.y + imageSize.y};
    }
}

void UIImageList::select(std::int32_t key) {
    // Iterates over a copy, so a callback that changes the children cannot invalidate the loop.
    const auto list = children;
    for (const auto& child : list) {
        auto* image = dynamic_cast<UIImageListImage*>(child.get());
        if (!image) continue;
        image->selected = image->tag == key;
        if (!image->selected) continue;
        // Activation fires only when the key's image was already the selected one; the copy below
        // keeps the callback alive even if it reassigns onActivate.
        if (selectedImage.get() == image && onActivate) {
            const auto activate = onActivate;
            activate(key);
        }
        selectedImage = image;
    }
}

std::int32_t UIImageList::selectedKey() const {
    for (const auto& child : children) {
        auto* image = dynamic_cast<UIImageListImage*>(child.get());
        if (image && image->selected) return image->tag;
    }
    return -1;
}

std::int32_t UIImageList::selectedIndex() const {
    const std::int32_t key = selectedKey();
    std::int32_t found = -1;
    for (std::size_t i = 0; i < children.size(); ++i) {
        auto* image = dynamic_cast<UIImageListImage*>(children[i].get());
        // Returns the child index, not the image index, of the last child whose tag matches; -1
        // when none matches.
        if (image && image->tag == key) found = static_cast<std::int32_t>(i);
    }
    return found;
}

void UIImageList::setImageSprite(std::int32_t key, const SpriteDef& sprite) {
    for (UIImageListImage* image : images()) {
        if (image->tag == key) image->setSprite(sprite);
    }
}

void UIImageList::onKeyDown(const KeyboardResult& key) {
    if (!hasFocus()) return;
    const IntVector2 step = stepForKey(key.keyCode);
    const std::int32_t n = static_cast<std::int32_t>(children.size());
    if ((step.x == 0 && step.y == 0) || images().empty()) return;
    const std::int32_t c = std::max(columns, 1);
    const std::int32_t d = selectedIndex();
    // The selected index is split into a column and a row, each is stepped, and the result is
    // recombined row by row. Example: with 4 columns, Down from index 5 gives 1 + 4 * 2 = 9; Left
    // from column 0 lands on the end of the previous row.
    std::int64_t index = std::int64_t(d % c + step.x) + std::int64_t(c) * (d / c + step.y);
    // The result is clamped to the first and last child.
    index = std::clamp<std::int64_t>(index, 0, n - 1);
    if (auto* image = dynamic_cast<UIImageListImage*>(children[std::size_t(index)].get())) select(image->tag);
}

// --- UILine ----------------------------------------------------------------------------------------

UILine::UILine(UIView& view) : UIComponent(view), color(view.theme().textColor) {}

void UILine::loadFromJson(const json& element) {
    UIComponent::loadFromJson(element);
    // The colour is reset to the theme's, and the end starts at the start point, so a line without
    // "EndPos" has zero length.
    color = view().theme().textColor;
    endPosition = position();
    if (auto it = element.find("Color"); it != element.end()) color = parseColor(*it);
    if (auto it = element.find("EndPos"); it != element.end()) {
        const std::int32_t ey = parseNumber(it->at("Y"));
        const std::int32_t ex = parseNumber(it->at("X"));
        endPosition = {ex, ey};
    }
}

void UILine::draw(UICanvas& target, IntVector2 origin) {
    if (!visible) return;
    // Both ends are offset by the same origin, so endPosition is in the same coordinates as x and
    // y.
    const float points[4] = {float(origin.x + x), float(origin.y + y), float(origin.x + endPosition.x),
                             float(origin.y + endPosition.y)};
    target.drawLines(false, false, points, 2, color);
}

}  // namespace drav
