/*
 * Plays the story one message box at a time from lateUpdate. While no box is open it counts
 * elapsed time; after kPagePause it either pushes the next page's box, or, once kPageCount pages
 * have been shown, asks the engine to quit with kStoryFinished and close every view. The box's
 * callback clears pageShowing, which restarts the pause.
 */
#include "views/ShowStoryView.h"

#include <memory>
#include <string>

#include "core/Crc32.h"
#include "core/StringTable.h"
#include "ui/UIEngine.h"
#include "views/MessageBox.h"
#include "views/PartyCreation.h"

namespace drav {

ShowStoryView::ShowStoryView(UIEngine& engine) : UIView(engine) { loadFromJson(kLayout); }

bool ShowStoryView::lateUpdate(float dt) {
    if (!pageShowing) {
        elapsed += dt;
        if (elapsed >= kPagePause) {
            if (page >= kPageCount) {
                engine().state->quitRequested = true;
                engine().state->exitCode = kStoryFinished;
                engine().state->closeAllOnQuit = true;
            } else {
                elapsed = 0.0f;
                pageShowing = true;
                // The key is built before page is raised, so the five pages read keys ending in _0
                // to _4.
                const std::string key = "HELP_TEXT_1_" + std::to_string(page);
                ++page;
                // The box is closed before this screen goes (the stack empties from
                // the top), so the callback never outlives it.
                engine().pushView(std::make_unique<MessageBox>(engine(), getStringTable().get(crc32OfString(key)),
                                                               [this] { pageShowing = false; }));
            }
        }
    }
    UIView::lateUpdate(dt);
    return false;
}

std::unique_ptr<UIView> makeShowStoryView(UIEngine& engine) { return std::make_unique<ShowStoryView>(engine); }

}  // namespace drav
