/*
 * A character's skill screen, used for viewing, party creation, level-up and three kinds of paid
 * training, chosen by its kind. refresh is the centre: it rebuilds the header, fills up to three
 * lists (weapon, misc, magic) with the skills above 100, keeps the selection on a list that has
 * rows, and rewrites the help and price labels. Key handling goes through steps in a fixed order,
 * from moving the selection to switching members, and calls refresh after each change. Screens
 * outside this file are reached through the callbacks of one shared Links table. Mouse picks come
 * back through onSelectionChanged, which the refreshing_ flag silences while refresh itself
 * changes the lists.
 */
#include "views/CharacterSkillsView.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <stdexcept>

#include "battle/Battle.h"
#include "core/Crc32.h"
#include "core/Sound.h"
#include "core/StringTable.h"
#include "core/TextUtil.h"
#include "rpg/Character.h"
#include "rpg/CharacterClass.h"
#include "rpg/DerivedStats.h"
#include "rpg/Party.h"
#include "script/ScriptEnvironment.h"
#include "ui/UIComponent.h"
#include "ui/UIEngine.h"
#include "ui/UIList.h"
#include "views/widgets/UIMenuHeader.h"
#include "ui/UIText.h"
#include "views/MessageBox.h"
#include "views/ViewIds.h"

namespace drav {

namespace {

// The order of each list here is the order of its rows on screen.
const std::vector<std::int32_t> kWeaponSkills = {
    kSkillSword,  kSkill2hSword,  kSkillAxe,      kSkill2hAxe,       kSkillMace,   kSkillStaff,
    kSkillPolearm, kSkillDagger,  kSkillThrowing, kSkillBow,         kSkillCrossbow, kSkillBlowpipe,
    kSkillMartialArts, kSkillShield, kSkillTwoWeaponCombat, kSkillDoubleStrike};
const std::vector<std::int32_t> kMiscSkills = {
    kSkillToughness, kSkillKicking, kSkillStealing, kSkillHunting, kSkillSearching, kSkillBackstabbing,
    kSkillBlacksmith, kSkillTrading, kSkillSwimming, kSkillDodge, kSkillLockpicks, kSkillStealth};
const std::vector<std::int32_t> kMagicSkills = {kSkillMagic,   kSkillPrayer, kSkillAlchemy,
                                                kSkillScribing, kSkillMusic,  kSkillMindPenetration};

// Index 0, 1 and 2 match the weapon, misc and magic lists, the rows array and the lists array.
constexpr const char* kListNames[CharacterSkillsView::kListCount] = {"WeaponSkills", "MiscSkills", "MagicSkills"};
constexpr const char* kListLabelNames[CharacterSkillsView::kListCount] = {"CombatSkillsLabel", "MiscSkillsLabel",
                                                                          "MagicSkillsLabel"};

// Space also confirms, unlike on the name screens.
bool isConfirmKey(const KeyboardResult& key) {
    return key.keyCode == SDLK_SPACE || key.keyCode == SDLK_RETURN || key.keyCode == SDLK_KP_ENTER;
}

// A missing component is ignored, so layouts may leave these widgets out.
void setVisible(UIView& view, const char* name, bool visible) {
    if (UIComponent* c = view.findComponent(name)) c->visible = visible;
}

void setLabel(UIView& view, const char* name, const std::string& text) {
    if (auto* label = view.findComponentAs<UILabel>(name)) label->setText(text);
}

// A named value of the screen's script, cut toward zero; 0 without a script.
std::int32_t scriptValue(UIView& view, const char* name) {
    lua::ScriptEnvironment* environment = view.scriptEnvironment();
    if (!environment) return 0;
    return static_cast<std::int32_t>(std::trunc(evaluateUIExpression(*environment, name)));
}

}  // namespace

// A single function-local table shared by every skills screen; each callback is checked before it
// is called, so an unset link leaves its key without effect.
CharacterSkillsView::Links& CharacterSkillsView::links() {
    static Links table;
    return table;
}

// Gives the skill ids for the three lists of a kind. Weapon training offers the 16 weapon skills
// minus Shield and Double Strike (14); toughness training offers only Toughness, in the misc list;
// magic training offers Magic, Prayer and Mind Penetration. Every other kind gets all three full
// lists.
std::array<std::vector<std::int32_t>, CharacterSkillsView::kListCount> CharacterSkillsView::skillLists(
    std::int32_t kind) {
    switch (kind) {
        case kTrainWeapons: {
            std::vector<std::int32_t> weapons;
            for (std::int32_t s : kWeaponSkills)
                if (s != kSkillShield && s != kSkillDoubleStrike) weapons.push_back(s);
            return {weapons, {}, {}};
        }
        case kTrainToughness:
            return {std::vector<std::int32_t>{}, {kSkillToughness}, {}};
        case kTrainMagic:
            return {std::vector<std::int32_t>{}, {}, {kSkillMagic, kSkillPrayer, kSkillMindPenetration}};
        default:
            return {kWeaponSkills, kMiscSkills, kMagicSkills};
    }
}

// Price = round(10 * value^1.14 + 800), where value is the shown value (the skill minus 100).
// Example: value 10 gives 10^1.14 ≈ 13.80, so round(938.0) = 938; value 11 gives ≈ 15.39, so 954.
std::int32_t CharacterSkillsView::trainingPrice(std::int32_t value) {
    const double power = std::pow(static_cast<double>(value), static_cast<double>(1.14f));
    return static_cast<std::int32_t>(std::round(10.0 * power + 800.0));
}

CharacterSkillsView::CharacterSkillsView(UIEngine& engine, Character* shown, std::int32_t screenKind)
    : UIView(engine), kind(screenKind) {
    // The kind and the character are checked before the layout is loaded.
    if (kind < kViewSkills || kind > kTrainMagic)
        throw std::runtime_error("skills screen: there is no kind " + std::to_string(kind));
    if (!shown) throw std::runtime_error("skills screen: no character to show");
    loadFromJson(kLayout);
    // A list missing from the layout stays null; refresh and focusSelection check for that.
    for (std::int32_t i = 0; i < kListCount; ++i) lists[i] = findComponentAs<UIList>(kListNames[i]);
    // Only level-up gets points, derived from the Learning attribute.
    if (kind == kLevelUp) upgradePoints = upgradePointsFor(shown->attribute(kLearning));
    refresh(shown);
    if (kind != kCreation) {
        setVisible(*this, "PartyGenHelp1", false);
        setVisible(*this, "PartyGenHelp2", false);
    }
    // For level-up and training kinds, every list and its label move down by twice the script's
    // TEXT_HEIGHT. Example: TEXT_HEIGHT 8 moves them 16 pixels; without a script they do not move.
    if (kind >= kLevelUp) {
        const std::int32_t down = 2 * scriptValue(*this, "TEXT_HEIGHT");
        for (std::int32_t i = 0; i < kListCount; ++i) {
            for (const char* name : {kListLabelNames[i], kListNames[i]})
                if (UIComponent* c = findComponent(name)) c->y += down;
        }
    }
}

// A skill never raised counts 0.
std::int32_t CharacterSkillsView::raisesOf(std::int32_t skill) const {
    const auto it = raises.find(skill);
    return it == raises.end() ? 0 : it->second;
}

bool CharacterSkillsView::allListsEmpty() const {
    return std::all_of(rows.begin(), rows.end(), [](const auto& list) { return list.empty(); });
}

// True only in level-up with points left and at least one listed row still below kMaxRaises.
bool CharacterSkillsView::canSpendPoint() const {
    if (kind != kLevelUp || upgradePoints <= 0) return false;
    for (const auto& list : rows)
        for (const Row& row : list)
            if (raisesOf(row.skill) < kMaxRaises) return true;
    return false;
}

// Null whenever the list or row index is out of range, including the -1 meaning no selection.
const CharacterSkillsView::Row* CharacterSkillsView::selectedRowRecord() const {
    if (selectedList < 0 || selectedList >= kListCount) return nullptr;
    const auto& list = rows[static_cast<std::size_t>(selectedList)];
    if (selectedRow < 0 || selectedRow >= static_cast<std::int32_t>(list.size())) return nullptr;
    return &list[static_cast<std::size_t>(selectedRow)];
}

// The lists take the selection only in training, or in level-up while points remain.
bool CharacterSkillsView::movesSelection() const {
    return (kind == kLevelUp && upgradePoints > 0) || kind >= kTrainWeapons;
}

// refreshing_ stays set for the whole rebuild, so list clears, adds and selects made here do not
// re-enter through onSelectionChanged.
void CharacterSkillsView::refresh(Character* c) {
    if (!c) return;
    refreshing_ = true;
    PartyData& party = getParty();
    // Picking another member from the header is allowed only when viewing, outside a battle, in a
    // party of more than one member.
    const bool memberSwitching = kind == kViewSkills && !battleRunning && !party.isSingleCharacterParty();

    // 1-3. Header and the character shown.
    if (auto* header = findComponentAs<UIMenuHeader>("MenuHeader")) {
        header->setCharacter(*c);
        // Training kinds create and show the header's info label; other kinds only hide one that
        // already exists.
        if (kind >= kTrainWeapons) {
            header->createInfoLabel();
            header->infoLabel->visible = true;
        } else if (header->infoLabel) {
            header->infoLabel->visible = false;
        }
        if (memberSwitching) header->selectMember(true, party.slotIndexOf(*c));
    }
    character = c;

    // 4-5. The rows.
    const auto skills = skillLists(kind);
    // Horizontal position of the value column, inserted as a <setx=...> tag in each row text.
    const std::int32_t offset = scriptValue(*this, "SKILL_VALUE_OFFSET");
    // -1 marks that the class has not been looked up yet; after one lookup it is 0. classDef stays
    // null for an unknown class, which gives every row an increment of 0.
    std::int32_t increments = -1;  // class record looked up once
    const CharacterClassDef* classDef = nullptr;
    for (std::int32_t i = 0; i < kListCount; ++i) {
        auto& list = rows[static_cast<std::size_t>(i)];
        list.clear();
        UIList* widget = lists[static_cast<std::size_t>(i)];
        if (widget) widget->clearChildren();
        for (std::int32_t s : skills[static_cast<std::size_t>(i)]) {
            Row row;
            row.skill = s;
            // Shown value = skill - 100, and skills at 100 or below get no row. Example: skill 135
            // shows 35 and costs trainingPrice(35).
            row.value = c->skillValue(s) - 100;
            if (row.value <= 0) continue;
            if (kind == kLevelUp) {
                if (increments < 0) {
                    increments = 0;
                    const CharacterClasses& classes = CharacterClasses::instance();
                    if (classes.contains(c->characterClass)) classDef = &classes.at(c->characterClass);
                }
                // The class table is indexed by skill id.
                row.increment = classDef ? classDef->levelUpSkillIncrements[static_cast<std::size_t>(s)] : 0;
            } else if (kind >= kTrainWeapons) {
                // Training always adds 1. Setting raises to -100 keeps raisesOf below kMaxRaises,
                // so the " (+1)" suffix always shows.
                row.increment = 1;
                raises[s] = -100;
            }
            row.price = trainingPrice(row.value);
            row.text = skillName(s) + formatText("<setx=%d>", {offset}) + std::to_string(row.value);
            // %+d writes the sign, as in " (+2)" or " (-1)". An increment of 0, or a skill already
            // raised kMaxRaises times, gets no suffix.
            if (row.increment != 0 && raisesOf(s) < kMaxRaises) row.text += formatText(" (%+d)", {row.increment});
            // The skill id is the item key.
            if (widget) widget->addItem(row.text, s);
            list.push_back(std::move(row));
        }
        if (widget) {
            // Same condition as movesSelection; the lists are disabled while the selection is
            // fixed.
            const bool showSelection = kind >= kTrainWeapons || (kind == kLevelUp && upgradePoints > 0);
            widget->enabled = showSelection;
        }
    }

    // 6. The selection stays on a list with rows.
    if (movesSelection()) {
        // A negative list index becomes the first list, then empty lists are skipped forward.
        // Example: row counts 0, 3 and 2 with selectedList 0 give list 1; a selectedRow of 5 is
        // then clamped to 2.
        if (selectedList < 0) selectedList = 0;
        while (selectedList < kListCount && rows[static_cast<std::size_t>(selectedList)].empty()) ++selectedList;
        if (selectedList >= kListCount) {
            selectedList = -1;
            selectedRow = -1;
        } else {
            // A row may have gone (an increment below zero can take a skill to 100).
            const auto count = static_cast<std::int32_t>(rows[static_cast<std::size_t>(selectedList)].size());
            // count is at least 1 here, so the clamp range is valid.
            selectedRow = std::clamp(selectedRow, 0, count - 1);
        }
        focusSelection();
    }

    // 7. Labels.
    const StringTable& strings = getStringTable();
    // TrainingHelp is hidden for every kind up to level-up.
    if (kind <= kLevelUp) setVisible(*this, "TrainingHelp", false);
    if (kind >= kTrainWeapons) {
        // The price line shows the selected row's price; with no rows or no selection it shows the
        // nothing-to-train text.
        const Row* selected = selectedRowRecord();
        if (allListsEmpty() || !selected)
            setLabel(*this, "UpgradePointsAvailable", strings.get(kSkillsNothingToTrainText));
        else
            setLabel(*this, "UpgradePointsAvailable", formatText(strings.get(kSkillsTrainingPriceText), {selected->price}));
    }
    if (kind == kLevelUp) {
        setLabel(*this, "UpgradePointsAvailable", formatText(strings.get(kSkillsPointsLeftText), {upgradePoints}));
        // Points can be left that no listed skill can take (an ill member's halved
        // attributes leave few skills above 100, and each rises three times at most):
        // going on gives them up, and the line says so rather than that all are spent.
        std::string help;
        if (upgradePoints <= 0)
            help = strings.get(kSkillsLevelUpDoneHelp);
        else if (canSpendPoint())
            help = strings.get(kSkillsLevelUpHelp);
        else if (upgradePoints == 1)
            help = strings.get(kSkillsLastPointUnusableHelp);
        else
            help = formatText(strings.get(kSkillsPointsUnusableHelp), {upgradePoints});
        setLabel(*this, "LevelUpHelp", help);
    } else {
        setVisible(*this, "LevelUpHelp", false);
    }
    // The points or price line shows only for level-up and training kinds.
    setVisible(*this, "UpgradePointsAvailable", kind >= kLevelUp);

    // 8. The member shown is the party's active one.
    if (kind == kViewSkills) party.setActiveMember(*c);
    // Only cleared on this path; the null check above returns before the flag is set.
    refreshing_ = false;
}

// Focuses the selected list and selects the row in it; without a selection or widget nothing
// happens.
void CharacterSkillsView::focusSelection() {
    if (selectedList < 0 || selectedList >= kListCount) return;
    UIList* list = lists[static_cast<std::size_t>(selectedList)];
    if (!list) return;
    setFocus(list);
    list->select(selectedRow);
}

// Closes by adding one to the engine's pendingPops, as the name screens do.
void CharacterSkillsView::close() { ++engine().pendingPops; }

// Steps past empty lists in the direction of step and does nothing at either end. Example: from
// row 4 into a list of 2 rows, the row becomes 1.
void CharacterSkillsView::moveToList(std::int32_t step) {
    std::int32_t next = selectedList + step;
    while (next >= 0 && next < kListCount && rows[static_cast<std::size_t>(next)].empty()) next += step;
    if (next < 0 || next >= kListCount || next == selectedList) return;
    selectedList = next;
    const auto count = static_cast<std::int32_t>(rows[static_cast<std::size_t>(next)].size());
    selectedRow = std::min(selectedRow, count - 1);
    refresh(character);
}

// Spends one point on the selected row's skill.
void CharacterSkillsView::confirmLevelUp() {
    // Points no listed skill can take would otherwise keep the screen open for ever.
    if (!canSpendPoint()) {
        close();
        return;
    }
    const Row* row = selectedRowRecord();
    // A skill already raised kMaxRaises times ignores the key and keeps the point.
    if (!row || raisesOf(row->skill) >= kMaxRaises) return;
    const std::int32_t skill = row->skill;
    // The stored skill gets the class increment. Example: increment 2 on skill 120 gives 122,
    // shown as 20 -> 22, with one point used and one raise counted.
    character->skills[static_cast<std::size_t>(skill)] += row->increment;
    --upgradePoints;
    raises[skill] = raisesOf(skill) + 1;
    refresh(character);
}

void CharacterSkillsView::buyTraining() {
    const Row* row = selectedRowRecord();
    if (!row) return;
    PartyData& party = getParty();
    // Without enough money a message box appears and nothing changes.
    if (party.money < row->price) {
        pushMessageBox(engine(), getStringTable().get(kSkillsCannotPayText));
        return;
    }
    party.money -= row->price;
    // The increment is 1 in training, so each purchase raises the price shown after refresh, for
    // example from 938 to 954.
    character->skills[static_cast<std::size_t>(row->skill)] += row->increment;
    refresh(character);
}

// Slots out of range are ignored.
void CharacterSkillsView::showMember(std::int32_t slot) {
    if (slot < 0 || slot >= kPartySlotCount) return;
    refresh(&getParty().member(slot));
}

// The steps run in order and each one returns. Selection movement therefore takes the arrows
// before member switching can, and level-up and training never reach the link keys.
void CharacterSkillsView::onKeyDown(const KeyboardResult& key) {
    const std::int32_t code = key.keyCode;

    // 1. Moving the selection.
    if (movesSelection() && !allListsEmpty() && selectedList >= 0) {
        // Up and Down stop at the list's ends, and refresh still runs.
        const auto count = static_cast<std::int32_t>(rows[static_cast<std::size_t>(selectedList)].size());
        if (code == SDLK_DOWN || code == SDLK_KP_2) {
            if (selectedRow < count - 1) ++selectedRow;
            refresh(character);
            return;
        }
        if (code == SDLK_UP || code == SDLK_KP_8) {
            if (selectedRow > 0) --selectedRow;
            refresh(character);
            return;
        }
        if (code == SDLK_RIGHT || code == SDLK_KP_6) {
            moveToList(1);
            return;
        }
        if (code == SDLK_LEFT || code == SDLK_KP_4) {
            moveToList(-1);
            return;
        }
    }

    // 2. Level-up.
    if (kind == kLevelUp) {
        if (isConfirmKey(key)) {
            // With no points left, a confirm key closes the screen. Escape closes it only when the
            // remaining points cannot be spent.
            if (upgradePoints <= 0)
                close();
            else
                confirmLevelUp();
        } else if (code == SDLK_ESCAPE && upgradePoints > 0 && !canSpendPoint()) {
            close();
        }
        return;
    }

    // 3. Training.
    if (kind >= kTrainWeapons) {
        // Training buys only while some list is selected.
        if (isConfirmKey(key) && selectedList >= 0)
            buyTraining();
        else if (code == SDLK_ESCAPE)
            close();
        return;
    }

    // 4. The other screens of a character.
    Links& next = links();
    if (key.character == 'x') {
        // The stats link is told whether this is the creation screen.
        if (next.openStats) next.openStats(engine(), *character, kind == kCreation);
        return;
    }
    if (kind == kViewSkills && key.character == 'i') {
        if (next.openInventory) next.openInventory(engine(), *character);
        return;
    }

    // 5. Party creation.
    if (kind == kCreation) {
        if (code == SDLK_SPACE) {
            // Space rerolls by giving the member its starting kit again and redrawing.
            playSound(kSkillsRerollSound);
            character->giveStartingKit();
            refresh(character);
        } else if (code == SDLK_RETURN || code == SDLK_KP_ENTER) {
            if (next.startNextPartyMember) next.startNextPartyMember(engine());
        } else if (key.character == 'r') {
            if (next.restartPartyMember) next.restartPartyMember(engine());
        } else if (code == SDLK_ESCAPE) {
            if (next.askAbandonPartyCreation) next.askAbandonPartyCreation(engine());
        }
        return;
    }

    // 6. Looking at a member.
    if (code == SDLK_ESCAPE || key.character == 'z') {
        close();
        return;
    }

    // 7. Switching members.
    PartyData& party = getParty();
    // Members cannot be switched in a one-member party or during a battle.
    if (party.isSingleCharacterParty() || battleRunning) return;
    const std::int32_t slot = party.slotIndexOf(*character);
    // Left and Right wrap around. Slot 0 left goes to the last slot, the last slot right goes to
    // 0, and a member not found (-1) goes to the last slot or to 0.
    if (key.character == ',' || code == SDLK_LEFT || code == SDLK_KP_4)
        showMember(slot <= 0 ? kPartySlotCount - 1 : slot - 1);
    else if (key.character == '.' || code == SDLK_RIGHT || code == SDLK_KP_6)
        showMember(slot < 0 || slot >= kPartySlotCount - 1 ? 0 : slot + 1);
    else if (key.character >= '1' && key.character <= '8')
        showMember(key.character - '1');
}

// Ignored while refresh runs, so refresh's own changes cause no second rebuild.
void CharacterSkillsView::onSelectionChanged(UIComponent* component) {
    if (refreshing_ || !component) return;
    // A row picked with the mouse becomes the row the keys act on.
    if (movesSelection()) {
        for (std::int32_t i = 0; i < kListCount; ++i) {
            UIList* list = lists[static_cast<std::size_t>(i)];
            // Only the list that sent the change, and only when it has a row selected.
            if (component != list || list->selectedIndex < 0) continue;
            // Returns when the row is already selected, so the refresh it calls does not repeat.
            if (i == selectedList && list->selectedIndex == selectedRow) return;
            selectedList = i;
            selectedRow = list->selectedIndex;
            refresh(character);
            return;
        }
    }
    if (kind != kViewSkills || battleRunning) return;
    PartyData& party = getParty();
    if (party.isSingleCharacterParty()) return;
    auto* header = dynamic_cast<UIMenuHeader*>(component);
    // Only this screen's own MenuHeader can switch the member.
    if (!header || header != findComponent("MenuHeader")) return;
    const std::int32_t slot = header->selectedMember;
    // Picking the member already shown does nothing.
    if (slot < 0 || slot >= kPartySlotCount || &party.member(slot) == character) return;
    refresh(&party.member(slot));
}

void openCharacterSkillsView(UIEngine& engine, Character& character, std::int32_t kind) {
    engine.pushView(std::make_unique<CharacterSkillsView>(engine, &character, kind));
}

// Opens the level-up kind on the main interface engine and throws when there is none.
void Character::openSkillsView() {
    UIEngine* engine = mainUIEngine();
    if (!engine) throw std::runtime_error("the level-up screen needs the game's interface engine");
    openCharacterSkillsView(*engine, *this, CharacterSkillsView::kLevelUp);
}

}  // namespace drav
