/*
 * Builds a two-column statistics screen for one character and lets the keyboard or the menu header
 * switch among party members. The constructor loads the layout, reads the row height and value
 * offset from the screen's script, and adds one container that refresh empties and fills again for
 * each character. Rows are added by moving a pen (penX, penY) down each column. Each row is two
 * labels in that container plus a Row record in rows, so findRow can look it up by label id. Key
 * presses switch members, leave the screen, advance party creation, or hand over to the skills or
 * inventory screens.
 */
#include "views/CharacterStatsView.h"

#include <SDL.h>

#include <cmath>
#include <iterator>
#include <memory>
#include <stdexcept>

#include "battle/Battle.h"
#include "core/Config.h"
#include "core/Crc32.h"
#include "core/StringTable.h"
#include "core/TextUtil.h"
#include "rpg/Character.h"
#include "rpg/DerivedStats.h"
#include "rpg/Party.h"
#include "script/ScriptEnvironment.h"
#include "ui/UIComponent.h"
#include "ui/UIContainer.h"
#include "ui/UIEngine.h"
#include "views/widgets/UIMenuHeader.h"
#include "ui/UIText.h"
#include "views/CharacterSkillsView.h"
#include "views/PartyCreation.h"
#include "views/PartyCreationFlow.h"
#include "views/ViewIds.h"

namespace drav {

namespace {

constexpr const char* kRowFont = "MainFont";
constexpr std::int32_t kRowWidth = 10;
// The age that stands for "nobody knows" (the undying races).
constexpr std::int32_t kUnknownAge = 15000;

// A missing component is skipped, so a layout without the named element leaves nothing to hide.
void setVisible(UIView& view, const char* name, bool visible) {
    if (UIComponent* c = view.findComponent(name)) c->visible = visible;
}

// A value of the screen's script, cut toward zero; 0 without a script.
std::int32_t scriptValue(UIView& view, const char* expression) {
    // Without an environment every layout value reads 0, so textHeight_, valueOffset_ and the
    // column offsets all come out 0.
    lua::ScriptEnvironment* environment = view.scriptEnvironment();
    if (!environment) return 0;
    return static_cast<std::int32_t>(std::trunc(evaluateUIExpression(*environment, expression)));
}

std::int32_t topOfColumns(UIView& view) { return scriptValue(view, "theme.HEADER_HEIGHT_WITH_BORDER+TOP_MARGIN"); }

// Vertical alignment 0 top, 1 centre.
std::shared_ptr<UILabel> makeLabel(UIView& view, const std::string& text, std::int32_t x, std::int32_t y,
                                   std::int32_t height, std::int32_t verticalAlignment) {
    auto label = std::make_shared<UILabel>(view);
    label->setPosition({x, y});
    label->setSize(kRowWidth, height);
    label->setFont(kRowFont);
    label->setVerticalAlignment(verticalAlignment);
    label->setText(text);
    return label;
}

// Compares the typed character, not the key code, so the match is case-sensitive: 'R' does not
// count as 'r'.
bool isKey(const KeyboardResult& key, char c) { return key.character == c; }

}  // namespace

CharacterStatsView::Links& CharacterStatsView::links() {
    // A function-local static, built on first use and shared by every statistics screen.
    static Links table;
    return table;
}

std::string CharacterStatsView::damageRange(std::int32_t damage) {
    // Widened so that no damage overflows on the way.
    const std::int64_t d = damage;
    // Integer division truncates toward zero. Damage 7 gives 7/2 = 3 and 21/2 = 10, so "3-10";
    // damage 10 gives "5-15".
    return formatText("%d-%d", {static_cast<long long>(d / 2), static_cast<long long>(3 * d / 2)});
}

std::vector<CharacterStatsView::WeaponRow> CharacterStatsView::weaponRows(const Character& c) {
    const Item& right = c.inventory.equipment[kSlotRightHand];
    const Item& left = c.inventory.equipment[kSlotLeftHand];
    const bool rightWeapon = isWeaponItem(right);
    const bool leftWeapon = isWeaponItem(left);
    std::vector<WeaponRow> out;
    // With two weapons there is one row per hand, plus a thrown row for each hand whose item can
    // be thrown; the melee/missile split is not used here.
    if (rightWeapon && leftWeapon) {
        out.emplace_back(kStatsRightHandLabel, damageRange(c.attackDamage(0, false)));
        out.emplace_back(kStatsLeftHandLabel, damageRange(c.attackDamage(1, false)));
        if (right.isThrowable()) out.emplace_back(kStatsRightThrownLabel, damageRange(c.attackDamage(0, true)));
        if (left.isThrowable()) out.emplace_back(kStatsLeftThrownLabel, damageRange(c.attackDamage(1, true)));
        return out;
    }
    // One weapon at most: the right hand's, else the left hand's, else the fists.
    const std::int32_t hand = rightWeapon ? 0 : 1;
    const std::string range = damageRange(c.attackDamage(hand, false));
    // Only a ranged weapon in the right hand moves the damage to the missile row; a lone left-hand
    // weapon always counts as melee.
    if (rightWeapon && isRangedWeaponKind(right.weaponKind())) {
        out.emplace_back(kStatsMeleeLabel, "-");
        out.emplace_back(kStatsMissileLabel, range);
    } else {
        out.emplace_back(kStatsMeleeLabel, range);
        out.emplace_back(kStatsMissileLabel, "-");
    }
    // The thrown row needs a held weapon that can be thrown; fists show "-".
    const Item* held = rightWeapon ? &right : leftWeapon ? &left : nullptr;
    out.emplace_back(kStatsThrownLabel,
                     held && held->isThrowable() ? damageRange(c.attackDamage(hand, true)) : std::string("-"));
    return out;
}

std::int32_t CharacterStatsView::heightInFeet(std::int32_t race, std::int32_t heightVariation) {
    // Centimetres by race: Human, Dwarf, Elf, Golem, Halfling, Fairy, Lizardman, Orc, Troll.
    static constexpr std::int32_t kBase[] = {160, 100, 170, 200, 50, 55, 140, 140, 200};
    // Races outside the table fall back to the Human base of 160.
    const std::int32_t base = race >= 0 && race < static_cast<std::int32_t>(std::size(kBase)) ? kBase[race] : 160;
    // Adds one foot (30) before dividing by 30 centimetres a foot, truncating. A Human with
    // variation 0 gives (160 + 0 + 30) / 30 = 6; a Halfling with variation 10 gives 90 / 30 = 3.
    // The 64-bit sum keeps large variations from overflowing.
    return static_cast<std::int32_t>((static_cast<std::int64_t>(base) + heightVariation + 30) / 30);
}

std::int32_t CharacterStatsView::weightInPounds(std::int32_t kilograms) {
    // Kilograms over 0.453 kg a pound, truncated: 70 kg gives 154.5, shown as 154.
    return static_cast<std::int32_t>(static_cast<float>(kilograms) / 0.453f);
}

std::string CharacterStatsView::ageText(const Character& c) {
    const std::int32_t age = c.getProperty(kCharacterAgeProperty);
    return age == kUnknownAge ? std::string("???") : std::to_string(age);
}

CharacterStatsView::CharacterStatsView(UIEngine& engine, Character* shown, std::int32_t screenKind)
    : UIView(engine), kind(screenKind) {
    if (kind != kViewStats && kind != kCreation)
        throw std::runtime_error("statistics screen: there is no kind " + std::to_string(kind));
    if (!shown) throw std::runtime_error("statistics screen: no character to show");
    // The layout is loaded before the script values are read and before refresh looks up the
    // header and the help texts.
    loadFromJson(kLayout);
    textHeight_ = scriptValue(*this, "TEXT_HEIGHT");
    valueOffset_ = scriptValue(*this, "VALUE_OFFSET");
    // A window-sized container holds all rows, so refresh can drop them with one clearChildren
    // without touching the layout's own components. rowsContainer must be set before refresh runs.
    auto container = std::make_shared<UIContainer>(*this);
    const IntVector2 window = engine.windowSize();
    container->setSize(window.x, window.y);
    rowsContainer = container.get();
    root->addChild(std::move(container));
    refresh(shown);
    // Outside party creation the creation help texts are hidden after the first refresh.
    if (kind != kCreation) {
        setVisible(*this, "PartyGenHelp1", false);
        setVisible(*this, "PartyGenHelp2", false);
    }
}

bool CharacterStatsView::switchesMembers() const {
    // Members can be switched only when looking at stats, outside a battle, and in a party of more
    // than one character.
    return kind != kCreation && !battleRunning && !getParty().isSingleCharacterParty();
}

void CharacterStatsView::addRow(const std::string& label, const std::string& value, std::uint32_t labelId) {
    // The value label sits valueOffset_ to the right of its label, and both are centred vertically
    // in a row textHeight_ tall.
    rowsContainer->addChild(makeLabel(*this, label, penX, penY, textHeight_, 1));
    rowsContainer->addChild(makeLabel(*this, value, penX + valueOffset_, penY, textHeight_, 1));
    rows.push_back(Row{labelId, label, value});
    penY += textHeight_;
}

void CharacterStatsView::addIntRow(std::uint32_t labelId, std::int32_t value) {
    addRow(getStringTable().get(labelId), std::to_string(value), labelId);
}

void CharacterStatsView::addTextRow(std::uint32_t labelId, const std::string& value) {
    addRow(getStringTable().get(labelId), value, labelId);
}

const CharacterStatsView::Row* CharacterStatsView::findRow(std::uint32_t labelId) const {
    // Linear search that returns the first match. Attribute rows carry id 0, so asking for 0
    // returns the first attribute row.
    for (const Row& row : rows)
        if (row.labelId == labelId) return &row;
    return nullptr;
}

void CharacterStatsView::refresh(Character* c) {
    // A null character leaves the screen and the current character as they are.
    if (!c) return;
    // While this is set, onSelectionChanged ignores any selection change raised during the
    // rebuild, such as the header's.
    refreshing_ = true;
    PartyData& party = getParty();
    const StringTable& strings = getStringTable();

    // The header.
    if (auto* header = findComponentAs<UIMenuHeader>("MenuHeader")) {
        header->setCharacter(*c);
        if (kind == kCreation) header->setTitle(partyCreationHeaderTitle(party, party.slotIndexOf(*c)));
        if (switchesMembers()) header->selectMember(true, party.slotIndexOf(*c));
    }

    // The first column.
    const std::int32_t top = topOfColumns(*this);
    penY = top;
    penX = scriptValue(*this, "1 + LEFT_MARGIN");
    // Old labels and records go before the new ones are added. character is updated here so that
    // later key handling acts on the member now shown.
    rowsContainer->clearChildren();
    rows.clear();
    character = c;

    for (std::int32_t i = 0; i < kAttributeCount; ++i)
        addRow(strings.translate(formatText("ATTRIB_%d", {i})), std::to_string(c->attribute(i)));

    gap();
    addIntRow(kStatsMaxHitPointsLabel, c->maxHitPoints());
    addIntRow(kStatsMaxManaLabel, c->maxMana());

    gap();
    for (const auto& [label, value] : weaponRows(*c)) addTextRow(label, value);

    gap();
    addIntRow(kStatsArmourClassLabel, c->armourClass());
    addIntRow(kStatsDefensiveBonusLabel, c->defensiveBonus());
    // Quickness is shown under the experimental combat mechanics; otherwise battle move points are
    // shown.
    if (config().experimentalCombatMechanics)
        addIntRow(kStatsQuicknessLabel, c->quickness());
    else
        addIntRow(kStatsMovePointsLabel, c->battleMovePoints());

    gap();
    addIntRow(kStatsLevelLabel, c->level);
    // Experience is cast to a 32-bit value for the row.
    addIntRow(kStatsExperienceLabel, static_cast<std::int32_t>(c->experience));
    addIntRow(kStatsNextLevelLabel, c->experienceToNextLevel());

    // The second column.
    penX += scriptValue(*this, "SECOND_COLUMN_OFFSET");
    penY = top;
    addTextRow(kStatsCarryingCapacityLabel, formatText("%d pounds", {c->carryingCapacity()}));
    addIntRow(kStatsKillsLabel, c->kills);
    addTextRow(kStatsWeightLabel, formatText("%d pounds", {weightInPounds(c->weight)}));
    addTextRow(kStatsHeightLabel, formatText("%d feet", {heightInFeet(c->race, c->heightOffset)}));
    // Alignment 0 is evil, 2 is lawful, and any other value is neutral.
    const std::uint32_t alignment = c->alignment == 0   ? kStatsEvilText
                                    : c->alignment == 2 ? kStatsLawfulText
                                                        : kStatsNeutralText;
    addTextRow(kStatsAlignmentLabel, strings.get(alignment));
    addTextRow(kStatsAgeLabel, ageText(*c));
    // Handedness is stored as a skill value. Values other than 0, 1 and 2 add no hand row, so the
    // rows below it move up.
    const double hand = c->skills[kSkillPreferredHand];
    if (hand == 0.0) addTextRow(kStatsHandLabel, strings.get(kStatsRightHandedText));
    else if (hand == 1.0) addTextRow(kStatsHandLabel, strings.get(kStatsLeftHandedText));
    else if (hand == 2.0) addTextRow(kStatsHandLabel, strings.get(kStatsAmbidextrousText));

    gap();
    const std::pair<std::uint32_t, std::int32_t> resistances[] = {
        {kStatsFireResistLabel, kResistFire},     {kStatsColdResistLabel, kResistCold},
        {kStatsShockResistLabel, kResistShock},   {kStatsMagicResistLabel, kResistMagic},
        {kStatsPoisonResistLabel, kResistPoison}, {kStatsFearResistLabel, kResistFear}};
    // Each resistance is shown as a percentage: 25 becomes "25%".
    for (const auto& [label, resistKind] : resistances)
        addTextRow(label, formatText("%d%%", {c->resistance(resistKind)}));

    gap();
    // The status text is one top-aligned label with line height textHeight_, so its lines run
    // downward. It is not recorded in rows.
    statusText = links().describeStatus ? links().describeStatus(*c) : std::string();
    auto status = makeLabel(*this, statusText, penX, penY, 10, 0);
    status->setLineHeight(textHeight_);
    rowsContainer->addChild(std::move(status));

    // Only the viewing kind makes the shown character the party's active member; creation leaves
    // it unchanged.
    if (kind == kViewStats) party.setActiveMember(*c);
    refreshing_ = false;
}

void CharacterStatsView::showMember(std::int32_t slot) {
    // Slots outside the party are ignored, so digit keys beyond the party size do nothing.
    if (slot < 0 || slot >= kPartySlotCount) return;
    refresh(&getParty().member(slot));
}

void CharacterStatsView::onKeyDown(const KeyboardResult& key) {
    const std::int32_t code = key.keyCode;

    // Switching members.
    if (switchesMembers()) {
        const std::int32_t slot = getParty().slotIndexOf(*character);
        if (isKey(key, ',') || code == SDLK_LEFT || code == SDLK_KP_4) {
            // Going left from slot 0, or from a character not found (negative slot), wraps to
            // kPartySlotCount - 1.
            showMember(slot <= 0 ? kPartySlotCount - 1 : slot - 1);
            return;
        }
        if (isKey(key, '.') || code == SDLK_RIGHT || code == SDLK_KP_6) {
            // Going right from the last slot, or from a character not found, wraps to slot 0.
            showMember(slot < 0 || slot >= kPartySlotCount - 1 ? 0 : slot + 1);
            return;
        }
        // '1' to '8' pick slots 0 to 7 directly.
        if (key.character >= '1' && key.character <= '8') {
            showMember(key.character - '1');
            return;
        }
    }

    // Leaving, or the next step of party creation.
    if (kind == kCreation) {
        if (code == SDLK_ESCAPE) {
            askAbandonPartyCreation(engine());
            return;
        }
        if (code == SDLK_RETURN || code == SDLK_KP_ENTER) {
            startNextPartyMember(engine(), *character);
            return;
        }
        if (isKey(key, 'r')) {
            restartPartyMember(engine(), *character);
            return;
        }
    } else if (code == SDLK_ESCAPE || isKey(key, 'x')) {
        // Other kinds leave by asking the engine for one more pop.
        ++engine().pendingPops;
        return;
    }

    // The skills of the same character, in the same kind of screen.
    if (isKey(key, 'z')) {
        // In creation the skills screen replaces this one at once; otherwise it is stored as the
        // engine state's replacement view.
        if (kind == kCreation)
            replaceTopView(engine(), std::make_unique<CharacterSkillsView>(engine(), character, kind));
        else
            engine().state->replacementView = std::make_unique<CharacterSkillsView>(engine(), character, kind);
        return;
    }

    // The inventory key works only outside creation, and an empty link leaves it without effect.
    if (kind != kCreation && isKey(key, 'i')) {
        if (links().openInventory) links().openInventory(engine(), *character);
    }
}

void CharacterStatsView::onSelectionChanged(UIComponent* component) {
    // Ignored while refresh runs, when switching is not allowed, or for any component other than
    // this screen's own header.
    if (refreshing_ || !component || !switchesMembers()) return;
    auto* header = dynamic_cast<UIMenuHeader*>(component);
    if (!header || header != findComponent("MenuHeader")) return;
    const std::int32_t slot = header->selectedMember;
    PartyData& party = getParty();
    // Out-of-range slots and the member already shown are skipped, which avoids a needless
    // rebuild.
    if (slot < 0 || slot >= kPartySlotCount || &party.member(slot) == character) return;
    refresh(&party.member(slot));
}

std::unique_ptr<UIView> makeCharacterStatsView(UIEngine& engine, Character& member, std::int32_t kind) {
    return std::make_unique<CharacterStatsView>(engine, &member, kind);
}

}  // namespace drav
