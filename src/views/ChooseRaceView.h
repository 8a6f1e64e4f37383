#pragma once
// The first two steps of making a party member: the race (with everything a race
// decides: age, weight, height, alignment, figure, base attributes), then the class
// (its attribute bonuses and starting kit). Each replaces itself by the next step.
#include <cstdint>
#include <string>
#include <vector>

#include "ui/UIView.h"

namespace drav {

class Character;
struct CharacterClassDef;
class PartyData;
class Random;
class UIEngine;
class UILabel;
class UILegacyImage;
class UIList;
struct Race;

// The classes offered to a race, in the order the class chooser lists them.
std::vector<std::int32_t> classChoicesFor(const Race& race);
// The line naming the classes a race may not take.
std::string disabledClassesLine(const Race& race);

// Gives a member everything its race decides. The attributes are set, not added, so a
// member made again starts from the race alone. The age and weight come from
// `random`, the height variation and alignment from the C library's generator.
void applyRaceChoice(Character& member, std::int32_t raceValue, const Race& race, bool singleCharacterParty,
                     Random& random);
// Adds a class's attribute bonuses and sets the class; the kit is the caller's.
void applyClassChoice(Character& member, std::int32_t classValue, const CharacterClassDef& classDef);

class ChooseRaceView : public UIView {
public:
    static constexpr const char* kLayout = "UI/Views/ChooseRace.json";

    ChooseRaceView(UIEngine& engine, PartyData& party, std::int32_t memberIndex);

    // Shows the highlighted race when it is not the one shown.
    void refresh();
    bool lateUpdate(float dt) override;
    void onKeyDown(const KeyboardResult& key) override;
    // Fixes the highlighted race and goes on to the class; nothing without a row.
    void accept();

    PartyData& party;
    std::int32_t memberIndex = 0;
    Character& member;
    UIList* racesList = nullptr;
    UILegacyImage* raceImage = nullptr;
    UILabel* raceNameLabel = nullptr;
    UILabel* raceDescriptionLabel = nullptr;
    UILabel* disabledClassesLabel = nullptr;
    std::int32_t shownRace;  // the Generic race until the first frame
    std::vector<std::int32_t> rowRaces;
};

class ChooseClassView : public UIView {
public:
    static constexpr const char* kLayout = "UI/Views/ChooseClass.json";

    ChooseClassView(UIEngine& engine, PartyData& party, std::int32_t memberIndex);

    void refresh();
    bool lateUpdate(float dt) override;
    void onKeyDown(const KeyboardResult& key) override;
    // Fixes the highlighted class, gives the starting kit and goes on to the
    // attributes; nothing without a row.
    void accept();

    PartyData& party;
    std::int32_t memberIndex = 0;
    Character& member;
    UIList* classesList = nullptr;
    UILegacyImage* classImage = nullptr;
    UILabel* classNameLabel = nullptr;
    UILabel* classDescriptionLabel = nullptr;
    std::int32_t shownClass = -1;  // none yet
    std::vector<std::int32_t> rowClasses;
};

}  // namespace drav
