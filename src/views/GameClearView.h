#pragma once
// The screen shown when the game is won: after a short pause, five pages of the
// closing story, one per key press; the key after the last page closes it.
#include <cstdint>

#include "ui/UIView.h"

namespace drav {

class GameClearView : public UIView {
public:
    static constexpr const char* kLayout = "UI/Views/GameClear.json";
    static constexpr std::int32_t kPageCount = 5;
    static constexpr float kFirstPageDelay = 1.5f;

    explicit GameClearView(UIEngine& engine);

    bool update(float dt) override;
    void onKeyDown(const KeyboardResult& key) override;
    // Shows the string-table text "END_TEXT_<n>" in "StoryText".
    void showPage(std::int32_t n);

    float elapsed = 0.0f;
    std::int32_t page = -1;  // -1: no page shown yet
};

}  // namespace drav
