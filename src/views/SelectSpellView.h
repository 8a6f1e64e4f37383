#pragma once
// The spell chooser: one of a character's known spells and a power level, for
// casting (mode 0), brewing a potion (1) or writing a scroll (2). An icon table of
// the spells, the character's name and mana in the header, and for the selected
// spell its name, mana cost, success chance and description. It checks mana and the
// spell's restrictions before it answers through the callback, then closes.
#include <cstdint>
#include <functional>
#include <memory>

#include "core/Crc32.h"
#include "ui/UIView.h"

namespace drav {

class Character;
class UISpellTable;

struct SelectSpellResult {
    bool cancelled = false;
    bool alternate = false;  // chosen with 'A': cast on the whole party
    std::uint32_t spellId = 0;
    std::int32_t powerLevel = 1;
};

inline constexpr std::int32_t kSelectSpellCast = 0;
inline constexpr std::int32_t kSelectSpellAlchemy = 1;
inline constexpr std::int32_t kSelectSpellScribing = 2;

struct SelectSpellParams {
    UIEngine* engine = nullptr;
    Character* character = nullptr;
    std::int32_t mode = kSelectSpellCast;
    std::function<void(const SelectSpellResult&)> callback;
};

// Texts of the chooser (string table).
inline constexpr std::uint32_t kSelectSpellManaUsageText = 0xaddea4d6u;     // "%d" the power level
inline constexpr std::uint32_t kSelectSpellAlchemyHelpText = 0x97442a09u;
inline constexpr std::uint32_t kSelectSpellScribingHelpText = 0xe1906df2u;
inline constexpr std::uint32_t kSelectSpellNoPartyCastText = 0x9e486989u;
inline constexpr std::uint32_t kSelectSpellNobodyNeedsItText = 0xa84575a8u;
inline constexpr std::uint32_t kSelectSpellNoManaText = 0xf4c8e7ceu;
inline constexpr std::uint32_t kSelectSpellBattleOnlyText = 0xbfb3f199u;
inline constexpr std::uint32_t kSelectSpellNoGateInBattleText = 0x86dfdfb2u;
// The Name of the chooser's cancel button hashes to this.
inline constexpr std::uint32_t kSelectSpellCancelButton = 0x969f621cu;

class SelectSpellView : public UIView {
public:
    static constexpr const char* kLayout = "UI/Views/SelectSpell.json";

    explicit SelectSpellView(const SelectSpellParams& params);
    ~SelectSpellView() override;

    // The widgets of this view need no per-frame update, nor do the views below.
    bool update(float dt) override;
    void onKeyDown(const KeyboardResult& key) override;
    void onClick(const UIClickEvent& click) override;
    void onSelectionChanged(UIComponent* component) override;

    // Refreshes the labels for the selected spell and the power level.
    void updateDetails();
    // The checks and, when none refuses, the answer (alternate: the party cast).
    void choose(bool alternate);
    void cancel();

    std::int32_t powerLevel() const;
    UISpellTable* spellTable() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace drav
