// The options screen: what accepting writes and announces, what Back and Escape
// leave alone, and a settings file that cannot be written.
#include <gtest/gtest.h>

#include <algorithm>

#include <SDL.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "core/Config.h"
#include "core/Sound.h"
#include "core/StringTable.h"
#include "support/TempDir.h"
#include "ui/UIEngine.h"
#include "ui/UIOptions.h"
#include "ui/UIText.h"
#include "views/GameOptionsView.h"
#include "views/MessageBox.h"
#include "views/ViewIds.h"
#include "views/ViewsTestSupport.h"

namespace drav {
namespace {

using test::keyOf;

// The options screen over the real layouts, with the process-wide settings and
// sound player put back afterwards, and the window mode changes recorded.
struct OptionsFixture {
    // savedConfig is initialised from config() before this body resets it, so the destructor can
    // put back the settings from before the test; sound is routed to the fixture's player so
    // muting can be checked.
    OptionsFixture() {
        config() = Config{};
        setSoundServices(&player, nullptr);
    }
    // The body runs before the members are destroyed, so the settings and sound services are
    // restored while the view stack still exists.
    ~OptionsFixture() {
        config() = savedConfig;
        setSoundServices(nullptr, nullptr);
    }

    // Pushes the screen as the menu does.
    GameOptionsView& open() {
        // The settings go to a file in the temporary folder, and window mode changes are recorded
        // instead of applied; after the push the view is looked up on the stack again, because the
        // unique pointer has been moved away.
        auto view = std::make_unique<GameOptionsView>(f.ui());
        view->configFile = file;
        view->setWindowMode = [this](std::int32_t mode) { windowModes.push_back(mode); };
        f.ui().pushView(std::move(view));
        auto* shown = dynamic_cast<GameOptionsView*>(f.ui().views.back().get());
        EXPECT_NE(shown, nullptr);
        return *shown;
    }
    // Changes a row by the keys a player uses: Down to it, then Right or Left.
    static void change(GameOptionsView& view, std::int32_t row, SDL_Keycode key, int times = 1) {
        // Selecting the row directly stands in for the Down presses; each key after that steps the
        // row's value once.
        view.optionsList()->selectRow(row);
        for (int i = 0; i < times; ++i) view.onKeyDown(keyOf(key));
    }
    std::string messageShown() {
        // Empty when the top view is not a message box, so a missing message fails the comparison.
        auto* box = dynamic_cast<MessageBox*>(f.ui().views.back().get());
        return box ? box->findComponentAs<UILabel>("MessageText")->getText() : std::string();
    }

    Config savedConfig = config();
    SoundPlayer player;
    test::TempDir dir;
    // dir is declared before file so it already exists when file's initialiser asks it for a path.
    std::string file = dir.file("config.json");
    std::vector<std::int32_t> windowModes;
    // Declared last, so it is destroyed first, while windowModes, which the recording callback
    // reaches through this, is still alive.
    test::ViewsFixture f;
};

TEST(GameOptions, RowsShowTheCurrentSettings) {
    OptionsFixture o;
    config().audioEnabled = false;
    config().volume = 0.25f;
    config().messageDelay = 700;
    config().sortType = 1;
    config().mode = 1;
    config().resolutionPreset = 2;
    config().desiredFps = 30;
    GameOptionsView& view = o.open();
    const auto& rows = view.optionsList()->options;
    ASSERT_EQ(rows.size(), std::size_t(GameOptionsView::kRowCount));
    EXPECT_FALSE(rows[GameOptionsView::kSoundRow].on);
    EXPECT_FLOAT_EQ(rows[GameOptionsView::kVolumeRow].level, 0.25f);
    EXPECT_EQ(rows[GameOptionsView::kMessageDelayRow].number, 700);
    EXPECT_EQ(rows[GameOptionsView::kSortRow].number, 1);
    EXPECT_EQ(rows[GameOptionsView::kWindowModeRow].number, 1);
    EXPECT_EQ(rows[GameOptionsView::kResolutionRow].number, 2);
    // Preset 2 selects the third of these choices.
    EXPECT_EQ(rows[GameOptionsView::kResolutionRow].choices,
              (std::vector<std::string>{"960x600", "1024x768", "1280x720", "1280x800"}));
    EXPECT_EQ(rows[GameOptionsView::kFpsRow].number, 30);
    // Every label and choice is a text of the game, not the table's "ERR".
    for (const auto& row : rows)
        for (const auto& choice : row.choices) EXPECT_NE(choice, "ERR");
    for (std::uint32_t id : {kOptionsTitle, kOptionsSoundLabel, kOptionsVolumeLabel, kOptionsMessageDelayLabel,
                             kOptionsTransparentItemsLabel, kOptionsSortLabel, kOptionsSortChoice0, kOptionsSortChoice1,
                             kOptionsWindowModeLabel, kOptionsWindowedChoice, kOptionsFullScreenChoice,
                             kOptionsResolutionLabel, kOptionsFpsLabel, kOptionsRestartText, kOptionsSaveFailedText})
        EXPECT_TRUE(getStringTable().has(id)) << std::hex << id;
}

TEST(GameOptions, AcceptWritesTheSettingsAndAnnouncesOnlyARestart) {
    struct Case {
        const char* what;
        std::int32_t row;
        SDL_Keycode key;
        bool restart;
        std::function<bool(const Config&)> written;
    };
    // Each case starts from default settings and presses one key once on one row; only the window
    // size and frame rate rows ask for a restart.
    const Case cases[] = {
        {"sound off", GameOptionsView::kSoundRow, SDLK_RIGHT, false, [](const Config& c) { return !c.audioEnabled; }},
        {"volume", GameOptionsView::kVolumeRow, SDLK_LEFT, false,
         [](const Config& c) { return c.volume > 0.94f && c.volume < 0.96f; }},
        {"message delay", GameOptionsView::kMessageDelayRow, SDLK_RIGHT, false,
         [](const Config& c) { return c.messageDelay == 1250; }},
        {"transparent items", GameOptionsView::kTransparentItemsRow, SDLK_RIGHT, false,
         [](const Config& c) { return !c.transparentItemRendering; }},
        {"sort order", GameOptionsView::kSortRow, SDLK_RIGHT, false, [](const Config& c) { return c.sortType == 1; }},
        {"full screen", GameOptionsView::kWindowModeRow, SDLK_RIGHT, false, [](const Config& c) { return c.mode == 1; }},
        {"window size", GameOptionsView::kResolutionRow, SDLK_RIGHT, true,
         [](const Config& c) { return c.resolutionPreset == 1; }},
        {"frame rate", GameOptionsView::kFpsRow, SDLK_LEFT, true, [](const Config& c) { return c.desiredFps == 30; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        OptionsFixture o;
        GameOptionsView& view = o.open();
        OptionsFixture::change(view, c.row, c.key);
        view.onKeyDown(keyOf(SDLK_RETURN));
        view.onKeyDown(keyOf(SDLK_RETURN));  // a second Enter in the same frame does nothing more

        Config written;
        // The file is read back into a fresh Config, and the same change must also be live in
        // config().
        written.load(o.file);
        EXPECT_TRUE(c.written(written));
        EXPECT_TRUE(c.written(config()));
        // Everything else was written as it was.
        const Config untouched;
        if (c.row != GameOptionsView::kSoundRow) {
            EXPECT_TRUE(written.audioEnabled);
        }
        if (c.row != GameOptionsView::kResolutionRow) {
            EXPECT_EQ(written.resolutionPreset, untouched.resolutionPreset);
        }
        if (c.row != GameOptionsView::kFpsRow) {
            EXPECT_EQ(written.desiredFps, untouched.desiredFps);
        }
        // The player's mute follows the sound setting that was written.
        EXPECT_EQ(o.player.muted, !written.audioEnabled);

        // A restart keeps the screen open behind the message; dismissing the box with Space queues
        // two pops, one for the box and one for the screen.
        if (c.restart) {
            EXPECT_EQ(o.f.ui().pendingPops, 0);
            EXPECT_EQ(o.messageShown(), getStringTable().get(kOptionsRestartText));
            // Dismissing the message closes the options screen with it.
            o.f.ui().views.back()->onKeyDown(keyOf(SDLK_SPACE, ' '));
            EXPECT_EQ(o.f.ui().pendingPops, 2);
        } else {
            // Without a restart no box is pushed: the screen stays on top with its own pop
            // pending.
            EXPECT_EQ(o.f.ui().views.back().get(), &view);
            EXPECT_EQ(o.f.ui().pendingPops, 1);
        }
    }
}

TEST(GameOptions, FullScreenIsAppliedWhenTheScreenCloses) {
    OptionsFixture o;
    GameOptionsView& view = o.open();
    OptionsFixture::change(view, GameOptionsView::kWindowModeRow, SDLK_RIGHT);
    view.onClick(UIClickEvent{view.findComponent("AcceptChangesButton"), 0, 0});
    // Accepting alone does not change the window mode; it is applied, as mode 1, only when a UI
    // frame carries out the pending pop.
    EXPECT_TRUE(o.windowModes.empty());
    o.f.ui().run(60);  // the frame closes the screen
    EXPECT_EQ(o.windowModes, std::vector<std::int32_t>{1});
}

TEST(GameOptions, BackAndEscapeDiscardTheChanges) {
    // Both ways of leaving are tried, each with a fresh fixture, after changing sound, window mode
    // and frame rate.
    for (const bool byKey : {true, false}) {
        SCOPED_TRACE(byKey ? "Escape" : "Back button");
        OptionsFixture o;
        o.player.muted = false;
        GameOptionsView& view = o.open();
        OptionsFixture::change(view, GameOptionsView::kSoundRow, SDLK_RIGHT);
        OptionsFixture::change(view, GameOptionsView::kWindowModeRow, SDLK_RIGHT);
        OptionsFixture::change(view, GameOptionsView::kFpsRow, SDLK_LEFT);
        if (byKey)
            view.onKeyDown(keyOf(SDLK_ESCAPE));
        else
            view.onClick(UIClickEvent{view.findComponent("BackButton"), 0, 0});
        view.onKeyDown(keyOf(SDLK_RETURN));  // too late: the screen is closing
        // One pop only: the late Enter neither saved nor closed anything more.
        EXPECT_EQ(o.f.ui().pendingPops, 1);
        o.f.ui().run(60);
        EXPECT_FALSE(std::filesystem::exists(o.file));
        // Comparing the saved text checks every setting against the defaults at once.
        EXPECT_EQ(config().saveText(), Config{}.saveText());
        EXPECT_FALSE(o.player.muted);
        EXPECT_TRUE(o.windowModes.empty());
    }
}

TEST(GameOptions, ARepeatingKeyNeitherAcceptsNorCloses) {
    OptionsFixture o;
    GameOptionsView& view = o.open();
    // keyOf's third argument marks these presses as repeats; neither Enter nor Escape may act on
    // them, while the fresh Enter that follows saves and closes.
    for (const SDL_Keycode k : {SDLK_RETURN, SDLK_ESCAPE}) view.onKeyDown(keyOf(k, 0, true));
    EXPECT_EQ(o.f.ui().pendingPops, 0);
    EXPECT_FALSE(std::filesystem::exists(o.file));
    view.onKeyDown(keyOf(SDLK_RETURN));
    EXPECT_EQ(o.f.ui().pendingPops, 1);
    EXPECT_TRUE(std::filesystem::exists(o.file));
}

TEST(GameOptions, ASaveThatFailsKeepsTheOldFileAndSaysSo) {
    OptionsFixture o;
    // A name so long that no temporary file can be made beside it: the save fails
    // while the old file is there.
    o.file = o.dir.write(std::string(250, 'c'), "old settings");
    GameOptionsView& view = o.open();
    OptionsFixture::change(view, GameOptionsView::kSoundRow, SDLK_RIGHT);
    OptionsFixture::change(view, GameOptionsView::kResolutionRow, SDLK_RIGHT);
    // Sound and window size change together, so a restart would be due had the save worked.
    view.onKeyDown(keyOf(SDLK_RETURN));

    EXPECT_EQ(test::TempDir::read(o.file), "old settings");
    std::string message = o.messageShown();
    // The box breaks a long path into lines that fit it.
    message.erase(std::remove(message.begin(), message.end(), '\n'), message.end());
    // rfind from position 0 can only match at the start, so this checks that the message begins
    // with the failure text; the next check looks for the path in it.
    EXPECT_EQ(message.rfind(getStringTable().get(kOptionsSaveFailedText), 0), 0u) << message;
    EXPECT_NE(message.find(std::string(250, 'c')), std::string::npos) << message;
    // No restart is promised for a change that was not saved; the sound setting
    // still holds for this run.
    EXPECT_EQ(message.find(getStringTable().get(kOptionsRestartText)), std::string::npos);
    EXPECT_TRUE(o.player.muted);
    o.f.ui().views.back()->onKeyDown(keyOf(SDLK_SPACE, ' '));
    // Dismissing the box closes the options screen with it, as after a restart message.
    EXPECT_EQ(o.f.ui().pendingPops, 2);
}

}  // namespace
}  // namespace drav
