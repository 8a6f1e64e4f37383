#pragma once
// The story told once a new party is complete: five pages, each in a message box
// that comes a moment after the previous one was closed. After the last page the
// engine's loop ends with kStoryFinished, which starts the new game.
#include <cstdint>

#include "ui/UIView.h"

namespace drav {

class ShowStoryView : public UIView {
public:
    static constexpr const char* kLayout = "UI/Views/ShowStory.json";
    static constexpr std::int32_t kPageCount = 5;
    // The pause before each page, in seconds.
    static constexpr float kPagePause = 0.08f;
    // The loop's answer when the story is over.
    static constexpr std::int32_t kStoryFinished = 1;

    explicit ShowStoryView(UIEngine& engine);

    bool lateUpdate(float dt) override;

    std::int32_t page = 0;  // pages shown so far
    bool pageShowing = false;
    float elapsed = 0.0f;
};

}  // namespace drav
