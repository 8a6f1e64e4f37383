#pragma once
// One character's skills in three lists (weapons, miscellaneous, magic), each row the
// skill's name and its value above 100. The same screen serves six purposes:
//   0 looking at a party member (switching members with , . and 1-8),
//   1 the last step of making a party member (Space re-rolls the skills),
//   2 a level-up (upgrade points spent on the class's increments, three per skill),
//   3-5 training for money (weapons; Toughness; Magic, Prayer, Mind Penetration).
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "core/Crc32.h"
#include "ui/UIView.h"

namespace drav {

class Character;
class UIList;

// The level-up help when points are left that no listed skill can take: going on
// gives them up ("%d" the points; the second text for the last point).
inline constexpr std::uint32_t kSkillsPointsUnusableHelp = crc32("SKILLS_LEVELUP_POINTS_UNUSABLE");
inline constexpr std::uint32_t kSkillsLastPointUnusableHelp = crc32("SKILLS_LEVELUP_LAST_POINT_UNUSABLE");

class CharacterSkillsView : public UIView {
public:
    static constexpr const char* kLayout = "UI/Views/CharacterSkills.json";

    enum Kind : std::int32_t {
        kViewSkills = 0,
        kCreation = 1,
        kLevelUp = 2,
        kTrainWeapons = 3,
        kTrainToughness = 4,
        kTrainMagic = 5,
    };
    static constexpr std::int32_t kListCount = 3;
    // A skill rises at most this often in one level-up screen.
    static constexpr std::int32_t kMaxRaises = 3;

    struct Row {
        std::int32_t skill = 0;
        std::int32_t value = 0;  // the effective value less 100
        std::string text;
        std::int32_t price = 0;  // training
        std::int32_t increment = 0;
    };

    // The screens this one hands over to; empty ones leave the key without effect.
    struct Links {
        // Replaces the top screen by the statistics screen (creation: true).
        std::function<void(UIEngine&, Character&, bool creation)> openStats;
        // Replaces the top screen by the character's inventory.
        std::function<void(UIEngine&, Character&)> openInventory;
        // Party creation: the next member, this member again, the abandon question.
        std::function<void(UIEngine&)> startNextPartyMember;
        std::function<void(UIEngine&)> restartPartyMember;
        std::function<void(UIEngine&)> askAbandonPartyCreation;
    };
    static Links& links();

    // Throws std::runtime_error for a kind outside 0..5.
    CharacterSkillsView(UIEngine& engine, Character* character, std::int32_t kind);

    // Rebuilds the screen for a character (also switches members).
    void refresh(Character* character);
    // Gives the focus to the selected list and selects its row there.
    void focusSelection();
    void onKeyDown(const KeyboardResult& key) override;
    // A member chosen in the header.
    void onSelectionChanged(UIComponent* component) override;

    // The skills of each list for a kind.
    static std::array<std::vector<std::int32_t>, kListCount> skillLists(std::int32_t kind);
    // The price of training a skill of that value (above 100).
    static std::int32_t trainingPrice(std::int32_t value);
    // The points of a level-up for an effective Learning.
    static std::int32_t upgradePointsFor(std::int32_t learning) { return learning / 3 + 7; }

    std::int32_t raisesOf(std::int32_t skill) const;
    // True when some point could still be spent: points are left and a listed row
    // has raises left.
    bool canSpendPoint() const;
    const Row* selectedRowRecord() const;

    std::array<std::vector<Row>, kListCount> rows;
    std::int32_t kind = 0;
    Character* character = nullptr;
    std::int32_t upgradePoints = 0;
    std::int32_t selectedList = 0;  // -1: none
    std::int32_t selectedRow = 0;   // -1: none
    std::map<std::int32_t, std::int32_t> raises;
    std::array<UIList*, kListCount> lists{};

private:
    bool movesSelection() const;
    bool allListsEmpty() const;
    void moveToList(std::int32_t step);
    void confirmLevelUp();
    void buyTraining();
    void showMember(std::int32_t slot);
    void close();

    bool refreshing_ = false;
};

// The display name of a skill (the text "SKILL_<n>"): the item descriptions' own,
// defined once with them.
std::string skillName(std::int32_t skill);

// Pushes the skills screen of a character in one of the kinds.
void openCharacterSkillsView(UIEngine& engine, Character& character, std::int32_t kind);

}  // namespace drav
