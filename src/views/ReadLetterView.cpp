#include "views/ReadLetterView.h"

#include "core/StringTable.h"
#include "rpg/Item.h"
#include "rpg/ItemDatabase.h"
#include "views/widgets/UIMenuHeader.h"
#include "ui/UIText.h"
#include "views/CreditsView.h"
#include "views/ViewIds.h"

namespace drav {

ReadLetterView::ReadLetterView(UIEngine& engine, const Item& item) : UIView(engine) {
    loadFromJson(kLayout);
    const StringTable& strings = getStringTable();
    // The text is named by the item's kind, so every copy of a letter reads the same.
    const BaseItem* base = ItemDatabase::instance().baseOf(item);
    if (auto* text = findComponentAs<UILabel>("LetterText"))
        text->setText(strings.get(base ? base->ActionTexts.OnRead : 0));
    if (auto* header = findComponentAs<UIMenuHeader>("MenuHeader")) header->setTitle(strings.get(kLetterTitle));
}

void ReadLetterView::onKeyDown(const KeyboardResult& key) {
    // The key that opened the letter may still be repeating.
    if (key.repeat) return;
    closeTopView(*this, key);
}

}  // namespace drav
