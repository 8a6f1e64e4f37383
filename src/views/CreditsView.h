#pragma once
// The credits screen: the credits text with the version filled in. Any key, or its
// back button, closes it.
#include <string>

#include "ui/UIView.h"

namespace drav {

class CreditsView : public UIView {
public:
    static constexpr const char* kLayout = "UI/Views/Credits.json";

    explicit CreditsView(UIEngine& engine);

    void onKeyDown(const KeyboardResult& key) override;
    void onClick(const UIClickEvent& click) override;
};

// The credits text as shown: the first "%VERSION" replaced by the version with three
// decimals; a text without it unchanged.
std::string creditsWithVersion(std::string text);

// Key and click handling shared by the simple screens that close on any key or on
// their "BackButton".
void closeTopView(UIView& view, const KeyboardResult& key);
void closeOnBackButton(UIView& view, const UIClickEvent& click);

}  // namespace drav
