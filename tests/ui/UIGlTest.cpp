// Views from view files drawn into a real window with the game's renderer, fonts and
// pictures (from the packs the build wrote). Screenshots go to the build folder.
#include <SDL.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <typeindex>

#include <nlohmann/json.hpp>

#include "core/Crc32.h"
#include "core/Datapack.h"
#include "core/PackWriter.h"
#include "core/ResourceManager.h"
#include "core/StringTable.h"
#include "render/Font.h"
#include "render/GlTestSupport.h"
#include "render/Renderer.h"
#include "render/SpriteIndex.h"
#include "render/Window.h"
#include "support/TempDir.h"
#include "ui/SdlPlatform.h"
#include "ui/UIEngine.h"
#include "ui/UIImages.h"
#include "ui/UIList.h"
#include "ui/UIOptions.h"
#include "ui/UIText.h"
#include "ui/UIView.h"

namespace drav {
namespace {

// A view file of our own, packed after the game's packs.
const char* kPanelsView = R"({
    "Name": "Panels",
    "Script": "UI/Scripts/Panels.lua",
    "Components": [
        {"Type": "UIPanel", "Name": "Red", "Pos": {"X": 20, "Y": 20}, "Size": {"X": 200, "Y": 100},
         "BackgroundColor": "0xC01010", "BorderColor": "0xFFFF00"},
        {"Type": "UILabel", "Name": "Caption", "Pos": {"X": 30, "Y": 130}, "Size": {"X": 200, "Y": 20},
         "Font": "MainFont", "Text": "Panels and a scroller", "TextColor": "0xFFFFFF", "VerticalAlignment": "Top"},
        {"Type": "UIScroller", "Name": "Box", "Pos": {"X": "BOX_X", "Y": 50}, "Size": {"X": 200, "Y": 100},
         "Components": [
            {"Type": "UIPanel", "Name": "Green", "Pos": {"X": 0, "Y": 0}, "Size": {"X": "PW", "Y": 300},
             "BackgroundColor": "0x10A010", "BorderColor": "0x10A010"},
            {"Type": "UIPanel", "Name": "Blue", "Pos": {"X": 0, "Y": 150}, "Size": {"X": "PW", "Y": 50},
             "BackgroundColor": "0x1010C0", "BorderColor": "0x1010C0"}]},
        {"Type": "UIScrollBar", "AttachTo": "Box", "Pos": {"X": "BOX_X + 204", "Y": 50}, "Size": {"X": 8, "Y": 100}}
    ]})";

// Fixture for tests that need a real window. The window and the data pack are made once per suite
// and held through static raw pointers. Each test gets its own renderer, resource manager, sprite
// index, font manager and engine, and these are all released again in TearDown.
class UIGlTest : public ::testing::Test {
protected:
    // Runs once per suite. A window error is stored rather than asserted here, so that SetUp can
    // fail each test with the message. The extra pack is written to a temporary folder before the
    // Datapack that lists it is built.
    static void SetUpTestSuite() {
        window = new Window();
        // openTestWindow returns an empty string on success. Otherwise the string is the reason
        // the window could not be opened.
        windowError = new std::string(test::openTestWindow(*window));
        setMainWindow(window);
        extra = new test::TempDir();
        PackWriter w;
        w.add("UI/Views/Panels.json", kPanelsView);
        // The view's "BOX_X" expressions read this global. The scroller therefore sits at x 300,
        // and the scroll bar at 300 + 204 = 504.
        w.add("UI/Scripts/Panels.lua", "BOX_X = 300\n");
        const std::string extraPack = extra->file("uitest.dat");
        w.writeTo(extraPack);
        // The extra pack goes last in the list, after the standard packs found under the build's
        // data folder.
        std::vector<std::string> paths = standardPackPaths(std::string(DRAV_BINARY_DIR) + "/data/");
        paths.push_back(extraPack);
        // The shared_ptr itself is heap-allocated so that a static raw pointer can hold it until
        // TearDownTestSuite deletes it.
        pack = new std::shared_ptr<Datapack>(std::make_shared<Datapack>(paths));
        setGamePack(*pack);
        setStringTable(std::make_unique<StringTable>());
    }
    // Reverses SetUpTestSuite. The global pack and main window are unset before the objects they
    // point to are deleted.
    static void TearDownTestSuite() {
        setGamePack(nullptr);
        delete pack;
        delete extra;
        setMainWindow(nullptr);
        delete window;
        delete windowError;
    }
    void SetUp() override {
        // A failing ASSERT in SetUp stops the test before its body runs, so no test draws into a
        // window that never opened.
        ASSERT_TRUE(windowError->empty()) << "The test window cannot be made: " << *windowError;
        // The renderer is created per test against the shared window and pack. TearDown destroys
        // it last.
        Renderer::create(*window, pack->get());
        resources = std::make_unique<ResourceManager>(*pack);
        const nlohmann::json table = resources->loadResourcesConfig();
        sprites = std::make_unique<SpriteIndex>(resources.get());
        // The sprite index is filled from the resource table that the resource manager read from
        // its config.
        sprites->loadResourceTable(table);
        fonts = std::make_unique<FontManager>(*pack);
        fonts->loadGameFonts();
        // The platform is handed pointers to the fonts, sprites and resources. For this reason
        // TearDown resets the engine before any of them.
        auto platform = std::make_unique<SdlPlatform>(
            window, SdlPlatform::Content::from(fonts.get(), sprites.get(), resources.get()));
        engine = std::make_unique<UIEngine>(std::move(platform));
    }
    void TearDown() override {
        // Release order is the reverse of SetUp: engine first, renderer last.
        engine.reset();
        fonts.reset();
        sprites.reset();
        resources.reset();
        Renderer::destroy();
    }
    // Reads one pixel back from the renderer and forces the alpha byte to 0xFF. Comparisons
    // therefore only test RGB. For example, a read of 0x00C01010 compares as 0xFFC01010.
    Color32 pixel(int x, int y) { return Renderer::instance()->readPixels({}, Rect(x, y, 1, 1)).at(0) | 0xFF000000u; }
    // Screenshots are written straight into the build folder, not the temporary folder.
    static std::string screenshotPath(const char* name) { return std::string(DRAV_BINARY_DIR) + "/" + name; }

    static Window* window;
    // Set once per suite and checked by every SetUp.
    static std::string* windowError;  // empty once the window is made
    static test::TempDir* extra;
    // Shared by every test in the suite. The view file and script written to the extra pack are
    // read through it.
    static std::shared_ptr<Datapack>* pack;
    std::unique_ptr<ResourceManager> resources;
    std::unique_ptr<SpriteIndex> sprites;
    std::unique_ptr<FontManager> fonts;
    std::unique_ptr<UIEngine> engine;
};

Window* UIGlTest::window = nullptr;
std::string* UIGlTest::windowError = nullptr;
test::TempDir* UIGlTest::extra = nullptr;
std::shared_ptr<Datapack>* UIGlTest::pack = nullptr;

TEST_F(UIGlTest, PanelsAndAScrollerFromAViewFile) {
    auto view = std::make_unique<UIView>(*engine);
    view->loadFromJson("UI/Views/Panels.json");
    // The scroller found here keeps working after the view is moved into the engine, since the
    // move only transfers the view's ownership.
    auto* box = view->findComponentAs<UIScroller>("Box");
    ASSERT_NE(box, nullptr);
    // The content is 300 high inside a box 100 high, so there is content below the visible part to
    // scroll to.
    box->contentSize = {200, 300};
    // This reference is taken before the move, because the unique_ptr is empty afterwards and the
    // engine owns the view.
    UIView& v = *view;
    engine->pushView(std::move(view));

    // Updates with a zero time step, clears the canvas to opaque black, then draws the view. Every
    // expected background pixel is therefore 0xFF000000.
    auto drawFrame = [&] {
        v.update(0.0f);
        engine->platform().canvas().clear(0xFF000000u);
        v.draw(engine->platform().canvas());
    };
    drawFrame();
    EXPECT_EQ(pixel(100, 60), 0xFFC01010u);   // inside the red panel
    EXPECT_EQ(pixel(20, 20), 0xFFFFFF00u);    // its border
    // The bottom-right border pixel: 20 + 200 - 1 = 219 and 20 + 100 - 1 = 119.
    EXPECT_EQ(pixel(219, 119), 0xFFFFFF00u);
    // The scroller starts at x 300, y 50, so this pixel is content point (50, 50) inside the green
    // panel.
    EXPECT_EQ(pixel(350, 100), 0xFF10A010u);  // the scroller's green content
    // y 160 is below the scroller's bottom edge at 50 + 100 = 150.
    EXPECT_EQ(pixel(350, 160), 0xFF000000u);  // green reaches further down, clipped away
    EXPECT_EQ(pixel(350, 45), 0xFF000000u);
    // Some of the caption's ink.
    int ink = 0;
    // Counts pixels in the caption's rectangle whose RGB is pure white. The mask drops the alpha
    // byte from each read.
    for (const Color32 c : Renderer::instance()->readPixels({}, Rect(30, 130, 200, 20))) ink += (c & 0xFFFFFFu) == 0xFFFFFFu;
    EXPECT_GT(ink, 40);
    window->saveScreenshot(Rect(0, 0, 960, 600), 960, 600, screenshotPath("ui_panels.png"));

    // Scrolled, the blue panel comes into view and is cut at the scroller's top edge.
    box->scrollTo(0, 120);
    // The same frame is drawn again after the scroll.
    drawFrame();
    // Screen y 100 minus the scroller top 50, plus the scroll of 120, gives content y 170. That
    // falls inside the blue panel's 150 to 200.
    EXPECT_EQ(pixel(350, 100), 0xFF1010C0u);  // content y 170
    EXPECT_EQ(pixel(350, 55), 0xFF10A010u);   // content y 125
    EXPECT_EQ(pixel(350, 45), 0xFF000000u);   // above the scroller: nothing
    // x 508 is the middle of the 8-wide bar at 504. y 130 is 80 pixels down its 100-pixel track,
    // after a scroll of 120.
    EXPECT_NE(pixel(504 + 4, 50 + 80), 0xFF000000u);  // the scroll bar's bar, near the bottom
    window->saveScreenshot(Rect(0, 0, 960, 600), 960, 600, screenshotPath("ui_panels_scrolled.png"));
    // Only the second screenshot's file is checked for existence.
    EXPECT_TRUE(std::filesystem::exists(screenshotPath("ui_panels_scrolled.png")));
}

// The gallery, run through the engine's own frame loop; the third frame is saved.
class GalleryView : public UIView {
public:
    // Keeps a reference to the window, so the window must outlive the view.
    GalleryView(UIEngine& engine, Window& window, std::string path) : UIView(engine), window_(window), path_(path) {}
    bool update(float dt) override {
        UIView::update(dt);
        // frames_ counts updates. The fourth update asks the engine to quit, which ends run().
        if (++frames_ == 4) engine().state->quitRequested = true;
        return false;
    }
    void draw(UICanvas& target) override {
        UIView::draw(target);
        // frames_ is raised in update, so this draw sees 3 only in the frame after the third
        // update.
        if (frames_ == 3) window_.saveScreenshot(Rect(0, 0, window_.width, window_.height), window_.width,
                                                 window_.height, path_);
    }

private:
    Window& window_;
    std::string path_;
    int frames_ = 0;
};

TEST_F(UIGlTest, TheWidgetGalleryRenders) {
    const std::string shot = screenshotPath("ui_gallery.png");
    // The old screenshot is removed first, so the checks at the end can only pass on a file this
    // run wrote.
    std::filesystem::remove(shot);
    auto view = std::make_unique<GalleryView>(*engine, *window, shot);
    view->loadFromJson("UI/Views/WidgetGallery.json");

    // Every kind of component the engine knows is in the file.
    std::set<std::type_index> kinds;
    // typeid on the dereferenced pointer gives each component's dynamic type. The set keeps one
    // entry per type, however many components share it.
    for (UIComponent* c : view->getAllComponents()) kinds.insert(typeid(*c));
    for (const std::type_index t : {std::type_index(typeid(UIBackgroundImage)), std::type_index(typeid(UILabel)),
                                    std::type_index(typeid(UIPanel)), std::type_index(typeid(UIList)),
                                    std::type_index(typeid(UIScroller)), std::type_index(typeid(UIContainer)),
                                    std::type_index(typeid(UIScrollBar)), std::type_index(typeid(UIOptionsList)),
                                    std::type_index(typeid(UITextField)), std::type_index(typeid(UIButton)),
                                    std::type_index(typeid(UIImageList)), std::type_index(typeid(UILegacyImage)),
                                    std::type_index(typeid(UILine))}) {
        // A type missing from the file is reported by its type_index name.
        EXPECT_TRUE(kinds.count(t)) << t.name();
    }

    // Filled in code, as screens do.
    auto* items = view->findComponentAs<UIList>("Items");
    const char* members[] = {"Aldric the Bold", "Brenna Ironhand", "Corwin", "Dara of the Fens", "Eldrin",
                             "Fenwick", "Gisla", "Horvath"};
    const char* icons[] = {"Portraits/HumanM1", "Portraits/DwarfF1", "Portraits/ElfM1", "Portraits/HumanF2"};
    // Adds eight rows keyed 0 to 7. Only the first four rows get portrait icons.
    for (int i = 0; i < 8; ++i) {
        items->addItem(members[i], i);
        if (i < 4) items->setItemIcon(i, sprites->sprite(icons[i]));
    }
    // For a list, select takes a row index, so the second row is selected.
    items->select(1);
    auto* options = view->findComponentAs<UIOptionsList>("Options");
    options->addToggle("Sound", true);
    options->addGauge("Music", 0.6f);
    options->addNumber("Speed", 3, 1, 1, 5);
    options->addChoice("Window", {"960 x 600", "1280 x 800", "Full screen"}, 1);
    options->selectRow(1);
    auto* portraits = view->findComponentAs<UIImageList>("Portraits");
    const char* faces[] = {"Portraits/HumanM1", "Portraits/HumanF1", "Portraits/DwarfM1", "Portraits/DwarfF1",
                           "Portraits/ElfM1",   "Portraits/ElfF1",   "Portraits/OrcM1",   "Portraits/DemonF1"};
    for (int i = 0; i < 8; ++i) portraits->addImage(sprites->sprite(faces[i]), i);
    // For an image list, select takes a key. With keys 0 to 7 this is the third portrait.
    portraits->select(2);
    auto* emblem = view->findComponentAs<UILegacyImage>("Emblem");
    emblem->setSprite(sprites->sprite("Items/AmuletRuby"));
    emblem->stretch = true;
    view->findComponentAs<UITextField>("NameField")->setText("Aldric");
    auto* chronicle = view->findComponentAs<UIScroller>("Chronicle");
    // The content matches the scroller's own width and is 300 high, then is scrolled 20 down.
    chronicle->contentSize = {chronicle->width, 300};
    chronicle->scrollTo(0, 20);

    engine->pushView(std::move(view));
    // The loop runs until the view sets quitRequested on its fourth update, having saved the
    // screenshot on the frame before.
    engine->run(60);
    ASSERT_TRUE(std::filesystem::exists(shot));
    // Requires the PNG to be over 10000 bytes, not merely present.
    EXPECT_GT(std::filesystem::file_size(shot), 10000u);
}

}  // namespace
}  // namespace drav
