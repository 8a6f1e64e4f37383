/*
 * Lays out a menu screen's header bar as children created on first use: a title label, a portrait,
 * an optional info label at the right end, and, in party mode, one portrait per party member in
 * the right half with a translucent white marker over the selected one. setTitle and setPortrait
 * move the title between two x positions depending on whether the portrait shows. fitTitle shrinks
 * the title's font when the party portraits would crowd it. selectMember switches party mode and
 * builds the member portraits on its first party-mode call. Clicks on a portrait go through
 * selectMember and notify the view, and draw rewrites the money text only when the party's money
 * changes.
 */
#include "views/widgets/UIMenuHeader.h"

#include "views/widgets/UIPartyWidgets.h"

#include <nlohmann/json.hpp>

#include "battle/Battle.h"
#include "battle/Fighter.h"
#include "core/Config.h"
#include "core/StringTable.h"
#include "core/TextUtil.h"
#include "core/Vocabulary.h"
#include "rpg/Character.h"
#include "rpg/Party.h"
#include "rpg/Race.h"
#include "ui/UIIds.h"
#include "ui/UIImages.h"
#include "ui/UIText.h"
#include "ui/UIView.h"

namespace drav {

namespace {

constexpr std::int32_t kTitleXWithPortrait = 44;
constexpr std::int32_t kTitleXAlone = 4;
constexpr std::uint8_t kMarkerAlpha = 80;

}  // namespace

class UIMenuHeader::PartyCharImage : public UICharacterEntityImage {
public:
    PartyCharImage(UIView& view, Character* character, UIMenuHeader& header)
        : UICharacterEntityImage(view, character), header_(&header) {}

    // The portrait does not light up itself: the header's marker moves onto it.
    void onDragOver(IntVector2) override {
        // This happens only while dropTargetMode is set. The next update's placeMarker puts the
        // marker back on the selected member.
        if (header_->dropTargetMode && header_->selectionMarker) header_->selectionMarker->setPosition(position());
    }

private:
    UIMenuHeader* header_;
};

UIMenuHeader::UIMenuHeader(UIView& view) : UIContainer(view) {}

UIMenuHeader::~UIMenuHeader() = default;

void UIMenuHeader::loadFromJson(const nlohmann::json& element) {
    UIContainer::loadFromJson(element);
    if (const auto it = element.find("ShowMovementPoints"); it != element.end()) {
        // A non-boolean value is a load error. A missing key keeps the current setting.
        if (!it->is_boolean()) throw std::runtime_error("\"ShowMovementPoints\" must be true or false");
        showMovementPoints = it->get<bool>();
    }
}

void UIMenuHeader::setTitle(const std::string& text) {
    if (!titleLabel) {
        titleLabel = std::make_shared<UILabel>(view());
        titleLabel->setPosition({kTitleXWithPortrait, 0});
        titleLabel->setSize(0, kPortraitSize);
        titleLabel->setFont("TitleFont");
        titleLabel->setVerticalAlignment(1);
        addChild(titleLabel);
    }
    // A visible portrait pushes the title to x = 44, past the 32-pixel portrait. Otherwise the
    // title starts at x = 4.
    titleLabel->x = portrait && portrait->visible ? kTitleXWithPortrait : kTitleXAlone;
    titleLabel->setText(text);
    fitTitle();
}

void UIMenuHeader::fitTitle() {
    if (!titleLabel) return;
    // Resetting to the title font first lets a shorter title win the large font back after a
    // longer one had lost it.
    titleLabel->setFont("TitleFont");
    if (!partyMode || memberImages.empty()) return;
    // The room is the left half less the title's x and an 8-pixel margin. A 640-wide header with
    // the title at 44 gives 320 - 44 - 8 = 268 pixels.
    const std::int32_t room = width / 2 - titleLabel->x - 8;
    if (uiTextWidth(titleLabel->font(), titleLabel->getText()) > room) titleLabel->setFont("MainFont");
}

void UIMenuHeader::setPortrait(const SpriteDef& sprite) {
    if (!portrait) {
        portrait = std::make_shared<UILegacyImage>(view());
        portrait->setSize(kPortraitSize, kPortraitSize);
        portrait->visible = false;
        addChild(portrait);
    }
    portrait->setSprite(sprite);
    portrait->visible = true;
    if (titleLabel) titleLabel->x = kTitleXWithPortrait;
}

void UIMenuHeader::setCharacter(const Character& character) {
    setPortrait(character.mapSprite);
    const std::string race = RaceDatabase::instance().race(character.race).name;
    const std::string characterClass = toLowerCopy(classNameByValue(character.characterClass));
    // In a battle a fighter's header can also tell the moves it has left.
    const Fighter* fighter = nullptr;
    // The move count is added only when showMovementPoints is set, a battle is running and the
    // experimental combat mechanics are off. A character with no fighter in the battle gets the
    // plain title.
    if (showMovementPoints && battleRunning && currentBattle && !config().experimentalCombatMechanics)
        fighter = currentBattle->findFighterOfCharacter(&character);
    if (fighter)
        setTitle(formatText("%s (%s %s) Mo: %d", {character.name, race, characterClass, fighter->turn.movesLeft}));
    else
        setTitle(formatText("%s (%s %s)", {character.name, race, characterClass}));
}

void UIMenuHeader::createInfoLabel() {
    if (infoLabel) return;
    infoLabel = std::make_shared<UILabel>(view());
    infoLabel->setPosition({width - 7, 0});
    infoLabel->setSize(0, kPortraitSize);
    infoLabel->setFont("TitleFont");
    infoLabel->setHorizontalAlignment(2);
    infoLabel->setVerticalAlignment(1);
    addChild(infoLabel);
}

void UIMenuHeader::placeMarker() {
    // Portraits start at the middle of the header, 32 pixels each. Member 2 of a 640-wide header
    // gets x = 2 * 32 + 320 = 384, the same x as its portrait.
    if (selectionMarker) selectionMarker->setPosition({selectedMember * kPortraitSize + width / 2, 0});
}

void UIMenuHeader::selectMember(bool showParty, std::int32_t index) {
    partyMode = showParty;
    if (showParty) {
        selectedMember = index;
        if (!selectionMarker) {
            selectionMarker = std::make_shared<UILegacyImage>(view());
            selectionMarker->setSize(kPortraitSize, kPortraitSize);
            selectionMarker->setWhiteSprite();
            selectionMarker->alpha = kMarkerAlpha;
            addChild(selectionMarker);
        }
        PartyData& party = getParty();
        // An index outside 0 to membersEnd() - 1, such as -1, is still stored but hides the
        // marker.
        selectionMarker->visible = index >= 0 && index < party.membersEnd();
        placeMarker();
        // The member portraits are built only once, from the party as it stands at the first
        // party-mode call. Later calls reuse them.
        if (memberImages.empty()) {
            for (std::int32_t k = 0; k < party.membersEnd(); ++k) {
                auto image = std::make_shared<PartyCharImage>(view(), &party.member(k), *this);
                image->setPosition({width / 2 + kPortraitSize * k, 0});
                image->setSize(kPortraitSize, kPortraitSize);
                image->tag = k;
                memberImages.push_back(image.get());
                addChild(image);
            }
        }
    }
    // This runs in both modes, so a call with showParty false hides the portraits but keeps
    // selectedMember.
    for (UILegacyImage* image : memberImages) image->visible = partyMode;
    fitTitle();
}

void UIMenuHeader::update(float dt) {
    UIContainer::update(dt);
    placeMarker();
}

void UIMenuHeader::onMousePress(std::int32_t px, std::int32_t py, std::int32_t button) {
    UIContainer::onMousePress(px, py, button);
    // Children see the click first. Selection by portrait happens only while the header is
    // enabled, visible and in party mode.
    if (!enabled || !visible || !partyMode) return;
    // The loop iterates a copy of the child list, so children added by selectMember or the view
    // during the loop do not affect it.
    for (const auto& child : std::vector<std::shared_ptr<UIComponent>>(children)) {
        if (px < child->x || py < child->y || px >= child->x + child->width || py >= child->y + child->height) continue;
        bool isMember = false;
        for (UILegacyImage* image : memberImages) isMember = isMember || image == child.get();
        // Only member portraits count, and a click on the already selected one changes nothing. A
        // portrait's tag is its party slot.
        if (!isMember || child->tag == selectedMember) continue;
        selectMember(true, child->tag);
        view().onSelectionChanged(this);
        return;
    }
}

void UIMenuHeader::draw(UICanvas& target, IntVector2 origin) {
    if (infoLabel && infoLabel->visible) {
        const std::int32_t money = getParty().money;
        // moneyShown makes the first draw write the text even when the money equals the initial
        // shownMoney of 0.
        if (!moneyShown || money != shownMoney) {
            shownMoney = money;
            moneyShown = true;
            infoLabel->setText(formatText(getStringTable().get(kHeaderMoneyText), {money}));
        }
    }
    UIContainer::draw(target, origin);
}

}  // namespace drav
