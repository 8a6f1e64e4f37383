/*
 * Drives the race and class steps of making one party member. ChooseRaceView lists the races with
 * allowPC, shows the highlighted one's picture, name, description and disabled classes, and on
 * Enter applies applyRaceChoice to the member and replaces itself with ChooseClassView for the
 * same member index. ChooseClassView lists the classes that race allows, in kClassOrder, and on
 * Enter applies applyClassChoice and the starting kit before handing on to the attribute screen.
 * Each view keeps a vector of row values parallel to its list's rows and redraws only when the
 * highlighted value changes. Escape on either calls askAbandonPartyCreation.
 */
#include "views/ChooseRaceView.h"

#include <SDL.h>

#include <array>
#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <string>

#include "core/Random.h"
#include "core/StringTable.h"
#include "core/TextUtil.h"
#include "core/Vocabulary.h"
#include "rpg/Character.h"
#include "rpg/CharacterClass.h"
#include "rpg/NewCharacter.h"
#include "rpg/Party.h"
#include "rpg/Race.h"
#include "rpg/RaceFigures.h"
#include "ui/UIImages.h"
#include "ui/UIList.h"
#include "views/widgets/UIMenuHeader.h"
#include "ui/UIText.h"
#include "views/PartyCreation.h"
#include "views/PartyCreationFlow.h"
#include "views/ViewIds.h"

namespace drav {

namespace {

// The creation screens' title: member number and party size.

constexpr std::int32_t kGolemRace = 3;
// The classes in the order the chooser offers them; Generic is never offered.
constexpr std::array<std::int32_t, 10> kClassOrder{0, 6, 3, 1, 2, 4, 5, 8, 9, 7};

bool isEnter(const KeyboardResult& key) { return key.keyCode == SDLK_RETURN || key.keyCode == SDLK_KP_ENTER; }

void setText(UILabel* label, const std::string& text) {
    if (label) label->setText(text);
}

// Range-checks the index before the views take the reference they keep for their whole life. An
// index outside 0 to kPartySlotCount - 1 throws, naming the screen and the member counted from
// one, so index 8 reads "member 9".
Character& memberOf(PartyData& party, std::int32_t index, const char* screen) {
    if (index < 0 || index >= kPartySlotCount)
        throw std::runtime_error(std::string(screen) + ": there is no party member " + std::to_string(index + 1));
    return party.member(index);
}

void setHeader(UIView& view, std::int32_t memberIndex, const PartyData& party) {
    if (auto* header = view.findComponentAs<UIMenuHeader>("MenuHeader"))
        header->setTitle(partyCreationHeaderTitle(party, memberIndex));
}

// The row value the list highlights, when it names one of the rows.
const std::int32_t* selectedValue(const UIList* list, const std::vector<std::int32_t>& values) {
    // Without a list the first value counts as chosen, so Enter still works when the layout lacks
    // the list. With one, the list's row index picks the value: values {4, 7} and row 1 give 7,
    // while row -1 or row 2 gives null.
    if (!list) return values.empty() ? nullptr : &values.front();
    const std::int32_t s = list->selectedIndex;
    if (s < 0 || s >= static_cast<std::int32_t>(values.size())) return nullptr;
    return &values[static_cast<std::size_t>(s)];
}

}  // namespace

// Keeps kClassOrder's order and drops each class the race disables, so a race disabling every
// listed class gets an empty vector and the class chooser an empty list.
std::vector<std::int32_t> classChoicesFor(const Race& race) {
    std::vector<std::int32_t> out;
    for (std::int32_t c : kClassOrder)
        if (!race.classDisabled(c)) out.push_back(c);
    return out;
}

std::string disabledClassesLine(const Race& race) {
    const StringTable& strings = getStringTable();
    std::string list;
    bool any = false;
    // Checks class values 0 to 15, not only the offered ones, and joins the disabled ones' names
    // with commas. When none is disabled, the line uses its own text instead of an empty list.
    for (std::int32_t c = 0; c < 16; ++c) {
        if (!race.classDisabled(c)) continue;
        if (any) list += ", ";
        list += classNameByValue(c);
        any = true;
    }
    if (!any) list = strings.get(kNoDisabledClassText);
    return formatText(strings.get(kDisabledClassesText), {list});
}


void applyRaceChoice(Character& member, std::int32_t raceValue, const Race& race, bool singleCharacterParty,
                     Random& random) {
    const std::int32_t age = random.uniformInt(race.ageMin, race.ageMax);
    member.race = raceValue;
    member.setProperty(kCharacterAgeProperty, age);
    // The weight is a normal draw scaled by the race's spread and shifted by its mean, cut toward
    // zero. For example, z = 0.5 with spread 10 and mean 150 gives 155, and z = -1.2 gives 138.
    const float z = static_cast<float>(random.normal());
    member.weight = static_cast<std::int32_t>(z * static_cast<float>(race.weightStdDev) +
                                              static_cast<float>(race.weightExpectedValue));
    // Heights vary from 0 to 39 and alignment from 0 to 2. Both come from std::rand rather than
    // `random`, so seeding `random` alone does not repeat them.
    member.heightOffset = std::rand() % 40;
    member.alignment = std::rand() % 3;
    // A race without figures leaves the member's as they were rather than reading past
    // the end of its list.
    if (!race.sprites.empty()) {
        const RaceSprite& figure = race.sprites.front();
        member.setSprites(figure.mapSprite, figure.defaultSprite, figure.activeSprite);
    }
    // Golems are handled after the random draws and override them: alignment is forced to 0
    // whatever std::rand gave, and the preferred-hand skill is set to 2.0.
    if (raceValue == kGolemRace) {
        member.skills[kSkillPreferredHand] = 2.0;
        member.alignment = 0;
    }
    // Attributes are the race value plus 6, plus 15 more for a party of one; a race value of 10
    // gives 16, or 31 alone. applyClassChoice adds to these, so the race must be applied first.
    const std::int32_t bonus = singleCharacterParty ? 15 : 0;
    for (int i = 0; i < kAttributeCount; ++i)
        member.attributes[static_cast<std::size_t>(i)] = race.attributes[static_cast<std::size_t>(i)] + 6 + bonus;
}

// The first of the race's figures drawn for a calling: its sprite is named
// "<sheet>/<Class>M" or "<sheet>/<Class>F". Null when the race has none.
const RaceSprite* figureForClass(const Race& race, const std::string& className) {
    // An empty class name would otherwise match frames named just "M" or "F". Only the part after
    // the last slash is compared: a figure named "Heads/WarriorF" matches class "Warrior".
    if (className.empty()) return nullptr;
    for (const RaceSprite& figure : race.sprites) {
        const std::string name = raceFigureName(figure.defaultSprite);
        const std::size_t slash = name.rfind('/');
        const std::string frame = slash == std::string::npos ? name : name.substr(slash + 1);
        if (frame == className + "M" || frame == className + "F") return &figure;
    }
    return nullptr;
}

void applyClassChoice(Character& member, std::int32_t classValue, const CharacterClassDef& classDef) {
    // A member whose race is out of range, or whose race has no figure for the class, keeps the
    // figure the race step gave it.
    member.characterClass = classValue;
    for (int i = 0; i < kAttributeCount; ++i)
        member.attributes[static_cast<std::size_t>(i)] += classDef.attributeBonuses[static_cast<std::size_t>(i)];
    // The member looks the part from now on, and the figure chooser starts there: a
    // party made in a hurry is not eight copies of the race's first figure.
    if (member.race >= 0 && member.race < kRaceCount)
        if (const RaceSprite* figure = figureForClass(RaceDatabase::instance().races[static_cast<std::size_t>(member.race)],
                                                      classNameByValue(classValue)))
            member.setSprites(figure->mapSprite, figure->defaultSprite, figure->activeSprite);
}

// --- race -------------------------------------------------------------------------

ChooseRaceView::ChooseRaceView(UIEngine& engine, PartyData& creatingParty, std::int32_t index)
    : UIView(engine),
      party(creatingParty),
      memberIndex(index),
      member(memberOf(creatingParty, index, "race chooser")),
      shownRace(kGenericRace) {
    // rowRaces is filled in the same order as the list, so a row's index is also its index in
    // rowRaces. The first row is highlighted, and the next lateUpdate's refresh draws it.
    const RaceDatabase& races = RaceDatabase::instance();
    loadFromJson(kLayout);
    setHeader(*this, memberIndex, party);
    racesList = findComponentAs<UIList>("RacesList");
    raceImage = findComponentAs<UILegacyImage>("RaceImage");
    raceNameLabel = findComponentAs<UILabel>("RaceNameLabel");
    raceDescriptionLabel = findComponentAs<UILabel>("RaceDescriptionLabel");
    disabledClassesLabel = findComponentAs<UILabel>("DisabledCharacterClassesLabel");
    // The pictures are small; they fill the frame the layout gives them.
    if (raceImage) raceImage->stretch = true;
    for (std::int32_t r = 0; r < kRaceCount; ++r) {
        const Race& race = races.race(r);
        if (!race.allowPC) continue;
        rowRaces.push_back(r);
        if (racesList) racesList->addItem(race.name, r);
    }
    if (racesList && !rowRaces.empty()) racesList->select(0);
}

void ChooseRaceView::refresh() {
    const std::int32_t* selected = selectedValue(racesList, rowRaces);
    // Skips the redraw while the highlight stays on the shown race. With no row highlighted,
    // nothing is drawn and the previous race stays on screen.
    if (!selected || *selected == shownRace) return;
    const Race& race = RaceDatabase::instance().race(*selected);
    if (raceImage) raceImage->setSprite(race.partyGenGfx);
    shownRace = *selected;
    setText(raceNameLabel, race.name);
    setText(raceDescriptionLabel, race.description);
    setText(disabledClassesLabel, disabledClassesLine(race));
}

bool ChooseRaceView::lateUpdate(float dt) {
    // Polling each frame, before the base update, keeps the panel in step with the highlight.
    refresh();
    return UIView::lateUpdate(dt);
}

void ChooseRaceView::onKeyDown(const KeyboardResult& key) {
    UIView::onKeyDown(key);
    // Escape asks before throwing the party away, whereas the name screen abandons at once.
    if (key.keyCode == SDLK_ESCAPE)
        askAbandonPartyCreation(engine());
    else if (isEnter(key))
        accept();
}

void ChooseRaceView::accept() {
    // Without a playable race there is nothing to choose; Enter does nothing.
    const std::int32_t* selected = selectedValue(racesList, rowRaces);
    if (!selected) return;
    const std::int32_t r = *selected;
    // The party-of-one flag feeds the attribute bonus. The class screen then takes this one's
    // place for the same member index.
    applyRaceChoice(member, r, RaceDatabase::instance().race(r), party.isSingleCharacterParty(), sharedRandom());
    replaceTopView(engine(), makeChooseClassView(engine(), party, memberIndex));
}

std::unique_ptr<UIView> makeChooseRaceView(UIEngine& engine, PartyData& party, int member) {
    return std::make_unique<ChooseRaceView>(engine, party, member);
}

// --- class ------------------------------------------------------------------------

ChooseClassView::ChooseClassView(UIEngine& engine, PartyData& creatingParty, std::int32_t index)
    : UIView(engine), party(creatingParty), memberIndex(index), member(memberOf(creatingParty, index, "class chooser")) {
    const RaceDatabase& races = RaceDatabase::instance();
    CharacterClasses::instance();
    loadFromJson(kLayout);
    setHeader(*this, memberIndex, party);
    classesList = findComponentAs<UIList>("ClassesList");
    classImage = findComponentAs<UILegacyImage>("ClassImage");
    classNameLabel = findComponentAs<UILabel>("ClassNameLabel");
    classDescriptionLabel = findComponentAs<UILabel>("ClassDescriptionLabel");
    if (classImage) classImage->stretch = true;
    // The race set by ChooseRaceView::accept decides the rows, so the race step must have run for
    // this member first.
    rowClasses = classChoicesFor(races.race(member.race));
    if (classesList) {
        for (std::int32_t c : rowClasses) classesList->addItem(classNameByValue(c), c);
        if (!rowClasses.empty()) classesList->select(0);
    }
}

void ChooseClassView::refresh() {
    const std::int32_t* selected = selectedValue(classesList, rowClasses);
    // shownClass starts at -1, which no value in kClassOrder holds, so the first frame always
    // draws.
    if (!selected || *selected == shownClass) return;
    shownClass = *selected;
    setText(classNameLabel, classNameByValue(shownClass));
    const CharacterClasses& classes = CharacterClasses::instance();
    // A class the table lacks shows its name only.
    if (!classes.contains(shownClass)) return;
    const CharacterClassDef& def = classes.at(shownClass);
    setText(classDescriptionLabel, getStringTable().get(def.descriptionTextId));
    if (classImage) classImage->setSprite(def.partyGenGfx);
}

bool ChooseClassView::lateUpdate(float dt) {
    refresh();
    return UIView::lateUpdate(dt);
}

void ChooseClassView::onKeyDown(const KeyboardResult& key) {
    UIView::onKeyDown(key);
    if (key.keyCode == SDLK_ESCAPE)
        askAbandonPartyCreation(engine());
    else if (isEnter(key))
        accept();
}

void ChooseClassView::accept() {
    // A race that may take no class leaves nothing to choose; Enter does nothing.
    const std::int32_t* selected = selectedValue(classesList, rowClasses);
    if (!selected) return;
    const std::int32_t c = *selected;
    const CharacterClasses& classes = CharacterClasses::instance();
    // A class missing from the table still becomes the member's class, but without attribute
    // bonuses or a matching figure.
    if (classes.contains(c)) applyClassChoice(member, c, classes.at(c));
    else member.characterClass = c;
    // The kit is given after the class is set, because applyClassChoice leaves it to the caller.
    member.giveStartingKit();
    replaceTopView(engine(), makeRandomAttribsView(engine(), party, memberIndex));
}

std::unique_ptr<UIView> makeChooseClassView(UIEngine& engine, PartyData& party, int member) {
    return std::make_unique<ChooseClassView>(engine, party, member);
}

}  // namespace drav
