/*
 * Two screens that change one party member: its name and its figure. The name screen checks the
 * member index, loads its layout, requires the "PCName" text field and puts the cursor in it.
 * Enter stores a non-empty name. The figure screen lists the sprite sets of the member's race and
 * keeps the selected set drawn with its active sprite by polling the selection in lateUpdate.
 * Enter copies that set's three sprites to the member. While a party is being created, each screen
 * replaces itself with the next step: name, then figure, then the skills screen of kind kCreation.
 * Otherwise each closes by adding one to the engine's pendingPops.
 */
#include "views/CharacterNameViews.h"

#include <SDL.h>

#include <memory>
#include <stdexcept>
#include <string>

#include "core/StringTable.h"
#include "rpg/Character.h"
#include "rpg/Party.h"
#include "rpg/Race.h"
#include "ui/UIEngine.h"
#include "ui/UIImages.h"
#include "views/widgets/UIMenuHeader.h"
#include "ui/UIText.h"
#include "views/CharacterSkillsView.h"
#include "views/PartyCreationFlow.h"
#include "views/PartyCreation.h"
#include "views/ViewIds.h"

namespace drav {

namespace {

// Accepts both the main Return key and the keypad Enter.
bool isEnter(const KeyboardResult& key) { return key.keyCode == SDLK_RETURN || key.keyCode == SDLK_KP_ENTER; }

// Throws std::runtime_error naming the screen and the index when there is no party, or when the
// index lies outside 0 to kPartySlotCount - 1.
Character& memberAt(PartyData* party, std::int32_t index, const char* screen) {
    if (!party || index < 0 || index >= kPartySlotCount)
        throw std::runtime_error(std::string(screen) + ": no party member " + std::to_string(index));
    return party->member(index);
}

// A layout without the named label is skipped silently, so these texts are optional.
void setLabel(UIView& view, const char* name, const std::string& text) {
    if (auto* label = view.findComponentAs<UILabel>(name)) label->setText(text);
}

}  // namespace

// --- name ------------------------------------------------------------------------------------

ChooseCharacterNameView::ChooseCharacterNameView(UIEngine& engine, bool isCreation, PartyData* partyData,
                                                 std::int32_t index)
    : UIView(engine), creation(isCreation), party(partyData), memberIndex(index) {
    // The member is looked up before the layout loads, so a bad index throws before any widget
    // exists.
    Character& member = memberAt(party, index, "name screen");
    loadFromJson(kLayout);
    // The text field is the only required widget; the header and labels may be missing.
    nameField = findComponentAs<UITextField>("PCName");
    if (!nameField) throw std::runtime_error(std::string(kLayout) + ": no text field \"PCName\"");
    auto* header = findComponentAs<UIMenuHeader>("MenuHeader");
    const StringTable& strings = getStringTable();
    if (creation) {
        if (header) header->setTitle(partyCreationHeaderTitle(*party, index));
        setLabel(*this, "InfoText", strings.get(kCharacterNameInfoText));
        setLabel(*this, "HelpTextClassicUI", strings.get(kCharacterNameHelpText));
        // A new member starts with an empty field; a rename starts with the current name.
        nameField->setText("");
    } else {
        if (header) header->setCharacter(member);
        setLabel(*this, "InfoText", strings.get(kCharacterRenameInfoText));
        nameField->setText(member.name);  // the caret goes after the last character
    }
    setFocus(nameField);
}

void ChooseCharacterNameView::onKeyDown(const KeyboardResult& key) {
    // The base view handles the key first; only Escape and Enter get extra handling here.
    UIView::onKeyDown(key);
    // Escape during party creation is ignored, so the screen stays open.
    if (key.keyCode == SDLK_ESCAPE) {
        // While a party is made there is no way back from here but the next steps.
        if (!creation) ++engine().pendingPops;
    } else if (isEnter(key)) {
        accept();
    }
}

void ChooseCharacterNameView::accept() {
    // An empty name leaves the screen open and the member unchanged.
    const std::string name = nameField->getText();
    if (name.empty()) return;
    // memberIndex was range-checked by the constructor, so no check is repeated here.
    Character& member = party->member(memberIndex);
    member.name = name;
    // The same text is written to all three name fields of the member.
    member.text1 = name;
    member.text2 = name;
    // During creation the figure screen replaces this one, with creation set to true; otherwise
    // the screen closes itself.
    if (creation)
        replaceTopView(engine(), makeChoosePlayerCharacterImageView(engine(), *party, memberIndex, true));
    else
        ++engine().pendingPops;
}

std::unique_ptr<UIView> makeChooseCharacterNameView(UIEngine& engine, bool creation, PartyData& party, int member) {
    return std::make_unique<ChooseCharacterNameView>(engine, creation, &party, member);
}

// --- portrait --------------------------------------------------------------------------------

ChoosePlayerCharacterImageView::ChoosePlayerCharacterImageView(UIEngine& engine, PartyData* party,
                                                               std::int32_t index, bool isCreation)
    : UIView(engine), creation(isCreation) {
    // Only the member is kept; the party is needed just for the header title.
    member = &memberAt(party, index, "portrait screen");
    loadFromJson(kLayout);
    imageList = findComponentAs<UIImageList>("ImageList");
    if (!imageList) throw std::runtime_error(std::string(kLayout) + ": no image list \"ImageList\"");
    auto* header = findComponentAs<UIMenuHeader>("MenuHeader");
    if (creation) {
        if (header) header->setTitle(partyCreationHeaderTitle(*party, index));
        setLabel(*this, "ClassicUIHelpText", getStringTable().get(kCharacterImageHelpText));
    } else if (header) {
        header->setCharacter(*member);
    }

    // Each sprite set's index becomes its key in the image list.
    const auto& sets = RaceDatabase::instance().race(member->race).sprites;
    std::int32_t selected = 0;
    // The preselected key is the last set whose default sprite equals the member's. Example: with
    // three sets and a match at index 2, key 2 starts selected; with no match, key 0 does.
    for (std::size_t k = 0; k < sets.size(); ++k) {
        const auto key = static_cast<std::int32_t>(k);
        imageList->addImage(sets[k].defaultSprite, key);
        if (sets[k].defaultSprite == member->defaultSprite) selected = key;
    }
    // shownKey starts equal to the selection, so the first lateUpdate finds nothing to redraw;
    // refreshImages is called once directly below.
    shownKey = selected;
    imageList->select(selected);
    setFocus(imageList);
    refreshImages();
}

void ChoosePlayerCharacterImageView::refreshImages() {
    const auto& sets = RaceDatabase::instance().race(member->race).sprites;
    const std::int32_t selected = imageList->selectedKey();
    for (std::size_t k = 0; k < sets.size(); ++k) {
        const auto key = static_cast<std::int32_t>(k);
        imageList->setImageSprite(key, key == selected ? sets[k].activeSprite : sets[k].defaultSprite);
    }
}

// The selection is polled every frame, and images are swapped only when it differs from shownKey.
bool ChoosePlayerCharacterImageView::lateUpdate(float dt) {
    if (imageList->selectedKey() != shownKey) {
        shownKey = imageList->selectedKey();
        refreshImages();
    }
    return UIView::lateUpdate(dt);
}

void ChoosePlayerCharacterImageView::onKeyDown(const KeyboardResult& key) {
    UIView::onKeyDown(key);
    if (isEnter(key)) {
        const auto& sets = RaceDatabase::instance().race(member->race).sprites;
        // When the key falls outside the sets (for example a race with no sets), nothing is
        // copied.
        const std::int32_t s = imageList->selectedKey();
        // A race without figures has nothing to choose; the member keeps its own.
        if (s >= 0 && static_cast<std::size_t>(s) < sets.size()) {
            const RaceSprite& set = sets[static_cast<std::size_t>(s)];
            member->defaultSprite = set.defaultSprite;
            member->mapSprite = set.mapSprite;
            member->activeSprite = set.activeSprite;
        }
        // The skills screen receives the member pointer, not the party.
        if (creation)
            replaceTopView(engine(), std::make_unique<CharacterSkillsView>(engine(), member, CharacterSkillsView::kCreation));
        else
            ++engine().pendingPops;
    } else if (key.keyCode == SDLK_ESCAPE) {
        // During creation, Escape asks whether to abandon the whole party instead of closing.
        if (creation)
            askAbandonPartyCreation(engine());
        else
            ++engine().pendingPops;
    }
}

std::unique_ptr<UIView> makeChoosePlayerCharacterImageView(UIEngine& engine, PartyData& party, int member,
                                                           bool creation) {
    return std::make_unique<ChoosePlayerCharacterImageView>(engine, &party, member, creation);
}

}  // namespace drav
