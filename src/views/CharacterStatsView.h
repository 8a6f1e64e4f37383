#pragma once
// One character's statistics in two columns of label/value rows: attributes, hit
// points and mana, weapon damage, armour and movement, level and experience; then
// carrying capacity, kills, body, alignment, age, handedness, resistances and the
// status lines. Two kinds: 0 looking at a party member (switching members with
// , . and 1-8), 1 a step of making a party member.
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "ui/UIView.h"

namespace drav {

class Character;
class UIContainer;

class CharacterStatsView : public UIView {
public:
    static constexpr const char* kLayout = "UI/Views/CharacterStats.json";

    enum Kind : std::int32_t {
        kViewStats = 0,
        kCreation = 1,
    };

    // The screens and texts this one borrows from others; empty ones leave the key
    // without effect (or the status lines empty).
    struct Links {
        // Replaces the top screen by the character's inventory.
        std::function<void(UIEngine&, Character&)> openInventory;
        // The character's status lines, one a line.
        std::function<std::string(const Character&)> describeStatus;
    };
    static Links& links();

    // One row as shown; labelId is 0 for the attribute rows.
    struct Row {
        std::uint32_t labelId = 0;
        std::string label;
        std::string value;
    };
    // A label text id and the value shown with it.
    using WeaponRow = std::pair<std::uint32_t, std::string>;

    // Throws std::runtime_error for a kind other than 0 and 1 or no character.
    CharacterStatsView(UIEngine& engine, Character* character, std::int32_t kind);

    // Rebuilds every row for a character (also switches members).
    void refresh(Character* character);
    void addRow(const std::string& label, const std::string& value, std::uint32_t labelId = 0);
    void addIntRow(std::uint32_t labelId, std::int32_t value);
    void addTextRow(std::uint32_t labelId, const std::string& value);
    void onKeyDown(const KeyboardResult& key) override;
    void onSelectionChanged(UIComponent* component) override;

    // The row of a label text id, or null.
    const Row* findRow(std::uint32_t labelId) const;

    // The rules behind the values.
    // "low-high": half the damage and one and a half times it.
    static std::string damageRange(std::int32_t damage);
    // The weapon rows of the hands the character holds weapons in.
    static std::vector<WeaponRow> weaponRows(const Character& c);
    static std::int32_t heightInFeet(std::int32_t race, std::int32_t heightVariation);
    static std::int32_t weightInPounds(std::int32_t kilograms);
    static std::string ageText(const Character& c);

    std::int32_t kind = 0;
    Character* character = nullptr;
    UIContainer* rowsContainer = nullptr;  // a child of the root
    std::int32_t penX = 0;
    std::int32_t penY = 0;
    std::vector<Row> rows;
    std::string statusText;

private:
    bool switchesMembers() const;
    void showMember(std::int32_t slot);
    void gap() { penY += textHeight_; }

    std::int32_t textHeight_ = 0;
    std::int32_t valueOffset_ = 0;
    bool refreshing_ = false;
};

}  // namespace drav
