/*
 * Counts time in update until kFirstPageDelay has passed, then shows page 0. After that, each
 * non-repeating key advances one page, and the key on the last page requests one pop from the
 * engine.
 */
#include "views/GameClearView.h"

#include <cstdio>

#include "core/Crc32.h"
#include "core/StringTable.h"
#include "ui/UIEngine.h"
#include "ui/UIText.h"

namespace drav {

GameClearView::GameClearView(UIEngine& engine) : UIView(engine) { loadFromJson(kLayout); }

bool GameClearView::update(float dt) {
    UIView::update(dt);
    elapsed += dt;
    if (page == -1 && elapsed > kFirstPageDelay) showPage(0);
    return false;
}

void GameClearView::showPage(std::int32_t n) {
    page = n;
    char key[32];
    std::snprintf(key, sizeof key, "END_TEXT_%d", int(n));
    if (auto* story = findComponentAs<UILabel>("StoryText")) story->setText(getStringTable().get(crc32OfString(key)));
}

void GameClearView::onKeyDown(const KeyboardResult& key) {
    // Keys before the first page are ignored, and so are repeats. Once page equals kPageCount, no
    // branch matches, so only one pop is ever requested.
    if (page == -1 || key.repeat) return;
    if (page < kPageCount - 1)
        showPage(page + 1);
    else if (page == kPageCount - 1) {
        page = kPageCount;  // closing: further keys of this frame do nothing
        ++engine().pendingPops;
    }
}

}  // namespace drav
