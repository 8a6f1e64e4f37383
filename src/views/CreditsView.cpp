/*
 * Builds the credits screen from its layout file, putting the title and the credits text from the
 * string table into their labels, with the version substituted into the text. A fresh key press,
 * or a click on a component named "BackButton", closes it by raising the engine's pending-pops
 * count.
 */
#include "views/CreditsView.h"

#include <cstdio>

#include "core/Version.h"
#include "core/StringTable.h"
#include "ui/UIComponent.h"
#include "ui/UIEngine.h"
#include "ui/UIText.h"
#include "views/ViewIds.h"

namespace drav {

std::string creditsWithVersion(std::string text) {
    static constexpr const char kPlaceholder[] = "%VERSION";
    const auto at = text.find(kPlaceholder);
    if (at == std::string::npos) return text;
    char version[32];
    // The version is narrowed to float and printed with three decimals, so a version of 1.25
    // becomes "1.250".
    std::snprintf(version, sizeof version, "%.3f", double(float(kGameVersion)));
    // sizeof kPlaceholder - 1 leaves out the terminating zero, so exactly the eight characters of
    // the first "%VERSION" are replaced.
    text.replace(at, sizeof kPlaceholder - 1, version);
    return text;
}

void closeTopView(UIView& view, const KeyboardResult& key) {
    (void)key;
    ++view.engine().pendingPops;
}

void closeOnBackButton(UIView& view, const UIClickEvent& click) {
    if (click.component && click.component->name == "BackButton") ++view.engine().pendingPops;
}

CreditsView::CreditsView(UIEngine& engine) : UIView(engine) {
    loadFromJson(kLayout);
    const StringTable& strings = getStringTable();
    if (auto* header = findComponentAs<UILabel>("MenuHeader")) header->setText(strings.get(kCreditsTitle));
    if (auto* text = findComponentAs<UILabel>("CreditsText")) text->setText(creditsWithVersion(strings.get(kCreditsText)));
}

void CreditsView::onKeyDown(const KeyboardResult& key) {
    // The key that opened the screen may still be repeating.
    if (key.repeat) return;
    closeTopView(*this, key);
}

void CreditsView::onClick(const UIClickEvent& click) { closeOnBackButton(*this, click); }

}  // namespace drav
