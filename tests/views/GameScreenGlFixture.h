#pragma once
// A real window with the game's renderer, fonts, pictures and interface engine (from
// the packs the build wrote), for tests that draw whole game screens. The window and
// the packs live for a test suite, the renderer and the engine for one test.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "core/Datapack.h"
#include "core/ResourceManager.h"
#include "core/StringTable.h"
#include "render/Font.h"
#include "render/GlTestSupport.h"
#include "render/Renderer.h"
#include "render/SpriteIndex.h"
#include "render/Window.h"
#include "rpg/CharacterClass.h"
#include "rpg/Race.h"
#include "ui/SdlPlatform.h"
#include "ui/UIEngine.h"
#include "views/widgets/GameWidgets.h"

namespace drav {

class GameScreenGlTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        window = new Window();
        windowError = new std::string(test::openTestWindow(*window));
        setMainWindow(window);
        pack = new std::shared_ptr<Datapack>(
            std::make_shared<Datapack>(standardPackPaths(std::string(DRAV_BINARY_DIR) + "/data/")));
        setGamePack(*pack);
        setStringTable(std::make_unique<StringTable>((*pack)->readText("Configs/Strings.json"), "Configs/Strings.json"));
        RaceDatabase::instance();
        CharacterClasses::instance();
    }
    static void TearDownTestSuite() {
        setGamePack(nullptr);
        delete pack;
        setMainWindow(nullptr);
        delete window;
        delete windowError;
    }
    void SetUp() override {
        ASSERT_TRUE(windowError->empty()) << "The test window cannot be made: " << *windowError;
        Renderer::create(*window, pack->get());
        resources = std::make_unique<ResourceManager>(*pack);
        sprites = std::make_unique<SpriteIndex>(resources.get());
        sprites->loadResourceTable(resources->loadResourcesConfig());
        fonts = std::make_unique<FontManager>(*pack);
        fonts->loadGameFonts();
        installGameWidgetTypes();
        engine = std::make_unique<UIEngine>(std::make_unique<SdlPlatform>(
            window, SdlPlatform::Content::from(fonts.get(), sprites.get(), resources.get())));
    }
    void TearDown() override {
        engine.reset();
        fonts.reset();
        sprites.reset();
        resources.reset();
        Renderer::destroy();
    }

    std::unique_ptr<ResourceManager> resources;
    std::unique_ptr<SpriteIndex> sprites;
    std::unique_ptr<FontManager> fonts;
    std::unique_ptr<UIEngine> engine;
    inline static Window* window = nullptr;
    inline static std::string* windowError = nullptr;  // empty once the window is made
    inline static std::shared_ptr<Datapack>* pack = nullptr;
};

}  // namespace drav
