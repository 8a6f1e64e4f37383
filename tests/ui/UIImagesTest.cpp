// Background images, sprite images, image lists and lines.
#include <gtest/gtest.h>

#include "core/Crc32.h"
#include "ui/UIImages.h"
#include "ui/UIViewTestSupport.h"

namespace drav::test {
namespace {

using nlohmann::json;

// Builds a key event with only keyCode set. Every other field keeps its default.
KeyboardResult key(std::int32_t code) {
    KeyboardResult k;
    k.keyCode = code;
    return k;
}

// fitBackground scales by the window height and crops or centres the width. In the first case the
// window's 1.6 aspect gives 720 × 1.6 = 1152 source columns, and (1280 - 1152) / 2 = 64 starts the
// crop. In the second case the height is scaled by 720 / 600 = 1.2, so 800 becomes 960 wide, and
// (1280 - 960) / 2 = 160 centres it.
TEST(BackgroundTest, FittingToTheWindow) {
    struct Case {
        IntVector2 texture, window;
        Rect source;
        IntVector2 dest;
        bool stretched;
        int offsetX;
    } cases[] = {
        // Wider than the window: the centre part.
        {{1280, 720}, {960, 600}, Rect(64, 0, 1152, 720), {960, 600}, true, 0},
        // Narrower: all of it, centred with bars at the sides.
        {{800, 600}, {1280, 720}, Rect(0, 0, 800, 600), {960, 720}, true, 160},
        // The window's own height: drawn at its size.
        {{1000, 600}, {800, 600}, Rect(100, 0, 800, 600), {800, 600}, false, 0},
    };
    // Each case checks the source rectangle, the destination size, whether the destination size is
    // used, and the horizontal offset.
    for (const auto& c : cases) {
        const BackgroundFit f = fitBackground(c.texture, c.window);
        EXPECT_EQ(Rect(f.params.srcX, f.params.srcY, f.params.srcW, f.params.srcH), c.source);
        EXPECT_EQ(IntVector2(f.params.destW, f.params.destH), c.dest);
        EXPECT_EQ(f.params.useDestSize, c.stretched);
        EXPECT_EQ(f.offset.x, c.offsetX);
    }
    // Nothing to fit: no division by zero.
    EXPECT_EQ(fitBackground({0, 0}, {800, 600}).params.srcW, 0);
    // With a zero window the source width stays at the texture's 100.
    EXPECT_EQ(fitBackground({100, 100}, {0, 0}).params.srcW, 100);
}

// Fixture with an 800 x 600 view built from in-memory files. Only the Wide and Narrow textures are
// registered, so "Nope.png" in Missing.json resolves to nothing.
class ImageViewTest : public ::testing::Test {
protected:
    ImageViewTest()
        : v(Files{{"UI/Views/B.json", R"({"Script": "UI/Scripts/S.lua", "Components": [
                {"Type": "UIContainer", "Pos": {"X": 10, "Y": 20}, "Size": {"X": 500, "Y": 500}, "Components": [
                    {"Type": "UIBackgroundImage", "Name": "Plain", "Image": "Pictures/Wide.png", "Pos": {"X": 99, "Y": 99}},
                    {"Type": "UIBackgroundImage", "Name": "Fit", "Image": "Pictures/Narrow.png", "MatchHeight": false}]},
                {"Type": "UILine", "Name": "Line", "Pos": {"X": 1, "Y": 2}, "EndPos": {"X": "SW - 1", "Y": 2}, "Color": "0x00FF00"},
                {"Type": "UILine", "Name": "Bare", "Pos": {"X": 5, "Y": 6}}]})"},
                  {"UI/Views/Missing.json", R"({"Components": [{"Type": "UIBackgroundImage", "Image": "Nope.png"}]})"},
                  {"UI/Scripts/S.lua", ""}},
            {800, 600}) {
        // Textures are looked up by the CRC-32 of their path, so the key must be the exact path
        // string used in the view file.
        v.platform().textures[crc32("Pictures/Wide.png")] = std::make_unique<Texture>(1200, 600);
        v.platform().textures[crc32("Pictures/Narrow.png")] = std::make_unique<Texture>(300, 300);
    }
    // Clears the recording, draws one component at the given origin, and returns only the
    // operations that draw produced.
    std::vector<DrawOp> draw(UIComponent& c, IntVector2 origin = {}) {
        v.platform().recording.ops.clear();
        c.draw(v.platform().canvas(), origin);
        return v.platform().recording.ops;
    }
    ViewFixture v;
};

TEST_F(ImageViewTest, BackgroundsDrawAtTheirParentsOrigin) {
    RecordingView& view = v.load("UI/Views/B.json");
    auto* plain = view.findComponentAs<UIBackgroundImage>("Plain");
    ASSERT_NE(plain, nullptr);
    EXPECT_FALSE(plain->matchHeight);
    // textureSize is read from the registered 1200 x 600 texture.
    EXPECT_EQ(plain->textureSize, IntVector2(1200, 600));
    view.draw(v.platform().canvas());
    const auto sprites = v.platform().recording.of(DrawOp::Sprite);
    ASSERT_EQ(sprites.size(), 2u);
    // The sprite is drawn at the container's origin (10, 20) and at the texture's full size.
    EXPECT_EQ(sprites[0].rect, Rect(10, 20, 1200, 600));  // its own position is not used
    // "MatchHeight" false still fits, because the key is there.
    auto* fit = view.findComponentAs<UIBackgroundImage>("Fit");
    EXPECT_FALSE(fit->matchHeight);
    // The 300 x 300 texture is scaled to the 600-pixel window height, giving 600 x 600. It is then
    // centred with (800 - 600) / 2 = 100, added to the container's x of 10.
    EXPECT_EQ(sprites[1].rect, Rect(10 + 100, 20, 600, 600));
    EXPECT_EQ(sprites[1].source, Rect(0, 0, 300, 300));
    EXPECT_EQ(fit->offset, IntVector2(100, 0));
}

// An image name with no texture behind it makes the load throw a runtime_error naming both the
// problem and the file.
TEST_F(ImageViewTest, AnUnknownImageFailsTheLoad) {
    try {
        v.load("UI/Views/Missing.json");
        // Reached only if the load does not throw.
        FAIL();
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("Requested resource type is wrong."), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find("Nope.png"), std::string::npos) << e.what();
    }
}

TEST_F(ImageViewTest, AnImageThatFailsToLoadKeepsTheLoadersReason) {
    // The loader names the file and the fault; that reaches the player as it is,
    // not turned into a complaint about the resource's type.
    const std::string own = "Resource cannot be decoded: Nope.png (Unsupported image format)";
    // A load error registered under the image's name replaces the lookup's generic message.
    v.platform().textureLoadErrors[crc32OfString("Nope.png")] = own;
    try {
        v.load("UI/Views/Missing.json");
        FAIL();
    } catch (const std::runtime_error& e) {
        // The loader's message appears unchanged, and the type complaint does not appear at all.
        EXPECT_EQ(std::string(e.what()).find(own) != std::string::npos, true) << e.what();
        EXPECT_EQ(std::string(e.what()).find("Requested resource type"), std::string::npos) << e.what();
    }
    // A reason that does not name the file gets the image's name added.
    v.platform().textureLoadErrors[crc32OfString("Nope.png")] = "Texture size 0 x 0 is not allowed";
    try {
        v.load("UI/Views/Missing.json");
        FAIL();
    } catch (const std::runtime_error& e) {
        // The reason is prefixed with the quoted image name and "cannot be shown:".
        EXPECT_NE(std::string(e.what()).find("\"Nope.png\" cannot be shown: Texture size"), std::string::npos) << e.what();
    }
}

// "SW - 1" evaluates to 799 in the 800-wide fixture. Both ends are offset by the draw origin: (1,
// 2) + (100, 200) = (101, 202), and the end is (899, 202).
TEST_F(ImageViewTest, Lines) {
    RecordingView& view = v.load("UI/Views/B.json");
    auto ops = draw(*view.findComponent("Line"), {100, 200});
    ASSERT_EQ(ops.size(), 1u);
    EXPECT_EQ(ops[0].points, (std::vector<float>{101, 202, 100 + 799, 202}));
    // The file's 0x00FF00 colour comes back with a full alpha byte.
    EXPECT_EQ(ops[0].colour, 0xFF00FF00u);
    // Without "Color" and "EndPos": a point in the theme's text colour.
    auto bare = draw(*view.findComponent("Bare"));
    ASSERT_EQ(bare.size(), 1u);
    EXPECT_EQ(bare[0].points, (std::vector<float>{5, 6, 5, 6}));
    EXPECT_EQ(bare[0].colour, v.engine().theme().textColor);
}

TEST_F(ImageViewTest, SpriteImages) {
    RecordingView& view = v.load("UI/Views/B.json");
    // The registered sprite uses texture 3 with a 32 x 32 source at (10, 20). setWhiteSprite finds
    // it by this name.
    v.platform().sprites["Misc1/White32x32"] = SpriteDef{3, 10, 20, 32, 32};
    UILegacyImage image(view);
    image.setPosition({5, 6});
    image.setSize(64, 16);
    EXPECT_TRUE(draw(image).empty());  // no sprite yet
    image.setWhiteSprite();
    // Unstretched, the image is drawn at the sprite's size, at origin (100, 100) plus its position
    // (5, 6).
    auto ops = draw(image, {100, 100});
    ASSERT_EQ(ops.size(), 1u);
    EXPECT_EQ(ops[0].texture, &v.platform().spriteTexture(3));
    EXPECT_EQ(ops[0].source, Rect(10, 20, 32, 32));
    EXPECT_EQ(ops[0].rect, Rect(105, 106, 32, 32));
    EXPECT_EQ(ops[0].colour, 0xFFFFFFFFu);
    image.stretch = true;
    image.alpha = 0x40;
    // Stretched, it takes the component's own 64 x 16. The alpha of 0x40 becomes the colour's top
    // byte.
    ops = draw(image, {100, 100});
    EXPECT_EQ(ops[0].rect, Rect(105, 106, 64, 16));
    EXPECT_EQ(ops[0].colour, 0x40FFFFFFu);
    auto texture = std::make_shared<Texture>(7, 9);
    image.setTexture(texture);
    image.stretch = false;
    ops = draw(image);
    EXPECT_EQ(ops[0].texture, texture.get());
    // A direct texture is drawn from its full 7 x 9 area.
    EXPECT_EQ(ops[0].source, Rect(0, 0, 7, 9));
    image.setSprite(SpriteDef{3, 0, 0, 4, 4});  // a sprite replaces the texture
    EXPECT_EQ(image.directTexture, nullptr);
}

// An image list 200 wide with 48-pixel images 8 apart.
class ImageListTest : public ::testing::Test {
protected:
    // Five 48-pixel images keyed 100 to 104 are added. Activations are recorded by key, and the
    // list is focused so that it takes keys. Bad.json omits "ImageSpacing".
    ImageListTest()
        : v(Files{{"UI/Views/L.json", R"({"Components": [
            {"Type": "UIImageList", "Name": "L", "Focusable": true, "Pos": {"X": 10, "Y": 10},
             "Size": {"X": 200, "Y": 120}, "ImageSize": {"X": 48, "Y": 48}, "ImageSpacing": {"X": 8, "Y": 8}}]})"},
                  {"UI/Views/Bad.json", R"({"Components": [{"Type": "UIImageList", "ImageSize": {"X": 48, "Y": 48}}]})"}}) {
        view = &v.load("UI/Views/L.json");
        list = view->findComponentAs<UIImageList>("L");
        for (int k = 0; k < 5; ++k) list->addImage(SpriteDef{1, 0, 0, 48, 48}, 100 + k);
        list->onActivate = [this](std::int32_t k) { activated.push_back(k); };
        view->setFocus(list);
    }
    // Presses and releases 5 pixels inside the image's absolute position, with the platform's
    // mouse moved there as well.
    void click(UIImageListImage* image) {
        const IntVector2 p = image->getAbsolutePosition() + IntVector2(5, 5);
        v.platform().mouse = p;
        view->onMousePress(p.x, p.y, kMouseLeft);
        view->onMouseRelease(p.x, p.y, kMouseLeft);
    }
    ViewFixture v;
    RecordingView* view = nullptr;
    UIImageList* list = nullptr;
    std::vector<std::int32_t> activated;
};

TEST_F(ImageListTest, ImagesFillRowsOfTheGrid) {
    const auto images = list->images();
    ASSERT_EQ(images.size(), 5u);
    // Images step by 48 + 8 = 56 from an inset of 4: x 4, 60, 116. Three fit across, so the fourth
    // image wraps to y 60.
    EXPECT_EQ(images[0]->position(), IntVector2(4, 4));
    EXPECT_EQ(images[1]->position(), IntVector2(60, 4));
    EXPECT_EQ(images[2]->position(), IntVector2(116, 4));
    EXPECT_EQ(images[3]->position(), IntVector2(4, 60));
    EXPECT_EQ(list->columns, 3);
    EXPECT_EQ(list->rowCount, 2);
    // The content height is the last row's top 60, plus the image height 48, plus 4.
    EXPECT_EQ(list->contentSize, IntVector2(200, 60 + 48 + 4));
    EXPECT_EQ(list->selectedKey(), -1);
    EXPECT_EQ(list->selectedIndex(), -1);
    EXPECT_THROW(v.load("UI/Views/Bad.json"), std::runtime_error);  // "ImageSpacing" is required
}

TEST_F(ImageListTest, ClickToSelectAndAgainToActivate) {
    const auto images = list->images();
    click(images[1]);
    // A first click only selects, so nothing is activated yet.
    EXPECT_EQ(list->selectedKey(), 101);
    EXPECT_TRUE(activated.empty());
    click(images[1]);
    // A second click on the selected image activates its key.
    EXPECT_EQ(activated, std::vector<std::int32_t>{101});
    click(images[4]);
    EXPECT_EQ(list->selectedKey(), 104);
    EXPECT_FALSE(images[1]->selected);
    // The selected image wears the overlay.
    v.platform().recording.ops.clear();
    images[4]->draw(v.platform().canvas(), {0, 0});
    const auto sprites = v.platform().recording.of(DrawOp::Sprite);
    // The selected image records its own sprite, then the overlay above it.
    ASSERT_EQ(sprites.size(), 2u);
    EXPECT_EQ(sprites[1].texture, list->selectionOverlay.get());
    // The overlay is drawn at 32 x 32 at the image's position, not at the 48-pixel image size.
    EXPECT_EQ(sprites[1].rect, Rect(images[4]->x, images[4]->y, 32, 32));
    EXPECT_EQ(list->selectionOverlay->pixel(0, 0), 0x64FFFFFFu);
}

TEST_F(ImageListTest, ArrowKeysMoveThroughTheGrid) {
    // In a three-column grid, Down adds 3 to the index and keypad 9 and 3 move one row and one
    // column together. So Down from index 0 goes to 3, keypad 9 goes to 1, and keypad 3 goes to 4.
    // When a move ends on the image already selected, as Left from key 100 and Down from key 104
    // do, that image is activated instead.
    view->onKeyDown(key(SDLK_RIGHT));  // nothing selected: the first image
    EXPECT_EQ(list->selectedKey(), 100);
    view->onKeyDown(key(SDLK_LEFT));  // already selected: activated
    EXPECT_EQ(activated, std::vector<std::int32_t>{100});
    view->onKeyDown(key(SDLK_DOWN));
    EXPECT_EQ(list->selectedKey(), 103);
    view->onKeyDown(key(SDLK_KP_9));  // up and right
    EXPECT_EQ(list->selectedKey(), 101);
    view->onKeyDown(key(SDLK_KP_3));  // down and right
    EXPECT_EQ(list->selectedKey(), 104);
    view->onKeyDown(key(SDLK_DOWN));  // past the end: the last image, activated
    EXPECT_EQ(list->selectedKey(), 104);
    EXPECT_EQ(activated, (std::vector<std::int32_t>{100, 104}));
    view->onKeyDown(key(SDLK_a));  // no direction
    EXPECT_EQ(list->selectedKey(), 104);
    // Without focus, arrow keys leave the selection alone.
    view->setFocus(nullptr);
    view->onKeyDown(key(SDLK_UP));
    EXPECT_EQ(list->selectedKey(), 104);
}

TEST_F(ImageListTest, ClearingKeepsTheGridGoing) {
    list->select(102);
    // Clearing removes every image and drops the selection with it.
    list->clearChildren();
    EXPECT_TRUE(list->images().empty());
    EXPECT_EQ(list->selectedImage.get(), nullptr);  // gone with its image
    list->addImage(SpriteDef{}, 7);
    // The new image takes the grid slot after the five removed ones. Index 5 gives column 2, row
    // 1, which is x 4 + 2 × 56 = 116 and y 60.
    EXPECT_EQ(list->images()[0]->position(), IntVector2(116, 60));
    list->select(7);
    // Selecting by key does not activate.
    EXPECT_TRUE(activated.empty());
    // The sprite is replaced by key.
    list->setImageSprite(7, SpriteDef{2, 1, 1, 8, 8});
    EXPECT_EQ(list->images()[0]->sprite, (SpriteDef{2, 1, 1, 8, 8}));
}

}  // namespace
}  // namespace drav::test
