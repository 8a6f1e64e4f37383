// The spell chooser and its icon table: the grid by hardness bands, moving the
// selection, the power keys, the refusals and the answers.
#include <gtest/gtest.h>

#include <SDL2/SDL_keycode.h>

#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "ViewsTestSupport.h"
#include "battle/Battle.h"
#include "core/StringTable.h"
#include "core/TextUtil.h"
#include "rpg/DerivedStats.h"
#include "rpg/Party.h"
#include "spells/SpellDatabase.h"
#include "ui/UIText.h"
#include "views/GameMainView.h"
#include "views/MessageBox.h"
#include "views/SelectSpellView.h"
#include "views/widgets/UISpellTable.h"

namespace {

using drav::crc32;
using drav::SelectSpellResult;
using drav::SelectSpellView;
using drav::UISpellTable;
using drav::test::keyOf;

// Spells are keyed by the crc32 of their name; constexpr so it can build compile-time keys.
constexpr std::uint32_t id(const char* name) { return crc32(name); }

// Seven spells below hardness 20 and one in the next band.
const std::set<std::uint32_t> kEasySpells = {id("Cure Bleeding"), id("Heal Minor Wounds"), id("Awaken"),
                                             id("Burning Hands"), id("Cause Minor Wound"), id("Fire Dart"),
                                             id("Cold Dart"),     id("Create Fire")};

// Member order matters: fixture is built before view, whose constructor takes fixture.ui(), and
// table needs view. The 200-wide table decides where rows wrap.
class SpellTableWidget : public ::testing::Test {
protected:
    SpellTableWidget() : view(fixture.ui()), table(std::make_shared<UISpellTable>(view)) { table->setSize(200, 400); }

    // Spell ids of row r in icon order; at() throws on a row that does not exist.
    std::vector<std::uint32_t> row(std::size_t r) const {
        std::vector<std::uint32_t> out;
        for (auto* icon : table->rows.at(r)) out.push_back(icon->spellId);
        return out;
    }

    drav::test::ViewsFixture fixture;
    drav::UIView view;
    std::shared_ptr<UISpellTable> table;
};

TEST_F(SpellTableWidget, BandsOfHardnessFillRowsThatWrap) {
    table->setSpells(kEasySpells);
    ASSERT_EQ(table->rows.size(), 3u);
    EXPECT_EQ(row(0), (std::vector<std::uint32_t>{id("Cure Bleeding"), id("Heal Minor Wounds"), id("Awaken"),
                                                  id("Burning Hands"), id("Cause Minor Wound")}));
    EXPECT_EQ(row(1), (std::vector<std::uint32_t>{id("Fire Dart"), id("Cold Dart")}));
    EXPECT_EQ(row(2), std::vector<std::uint32_t>{id("Create Fire")});
    // Icons are 36 apart, so five fit in 200 (180) and the fifth sits at x = 4 × 36 = 144.
    EXPECT_EQ(table->rows[0][4]->x, 144);
    // A wrapped row sits 36 below; the next hardness band, row 2, starts 44 further down.
    EXPECT_EQ(table->rows[1][1]->y, 36);
    EXPECT_EQ(table->rows[2][0]->y, 36 + 44);
    // Filling the table selects its first icon.
    EXPECT_EQ(table->selectedSpell(), id("Cure Bleeding"));
    // An id the spell table lacks is left out.
    table->setSpells({id("No Such Spell"), id("Awaken")});
    EXPECT_EQ(row(0), std::vector<std::uint32_t>{id("Awaken")});
}

TEST_F(SpellTableWidget, MovingTheSelection) {
    table->setSpells(kEasySpells);
    // Already on the top row and first icon, so up and previous change nothing.
    table->selectUp();
    EXPECT_EQ(table->selectedSpell(), id("Cure Bleeding"));
    table->selectPrevious();
    EXPECT_EQ(table->selectedSpell(), id("Cure Bleeding"));
    table->selectSpell(id("Cause Minor Wound"));
    // From column 4 of row 0 to row 1, which has only two icons, so the last one is taken.
    table->selectDownRight();  // onto the shorter row's last icon
    EXPECT_EQ(table->selectedSpell(), id("Cold Dart"));
    // Next crosses from the end of row 1 to the start of row 2.
    table->selectNext();
    EXPECT_EQ(table->selectedSpell(), id("Create Fire"));
    table->selectNext();  // the last icon stays
    EXPECT_EQ(table->selectedSpell(), id("Create Fire"));
    table->selectPrevious();
    EXPECT_EQ(table->selectedSpell(), id("Cold Dart"));
    table->selectSpell(id("Awaken"));
    // There is no row above, so up-left only moves one column left.
    table->selectUpLeft();  // row 0: one column left
    EXPECT_EQ(table->selectedSpell(), id("Heal Minor Wounds"));
    // An absent spell returns false and keeps the current selection.
    EXPECT_FALSE(table->selectSpell(id("Haste")));
    EXPECT_EQ(table->selectedSpell(), id("Heal Minor Wounds"));
    table->selectLast();
    EXPECT_EQ(table->selectedSpell(), id("Create Fire"));
    // Letters cycle through the spells starting with them, wrapping round.
    table->selectByLetter('c');
    EXPECT_EQ(table->selectedSpell(), id("Cure Bleeding"));
    table->selectByLetter('c');
    EXPECT_EQ(table->selectedSpell(), id("Cause Minor Wound"));
    table->selectByLetter('c');
    EXPECT_EQ(table->selectedSpell(), id("Cold Dart"));
    table->selectByLetter('x');  // none: the selection stays
    EXPECT_EQ(table->selectedSpell(), id("Cold Dart"));
}

// The selected icon, and only it, wears the frame picture of the packs over its icon;
// a frame resource that is not a texture is reported as the wrong kind.
TEST_F(SpellTableWidget, TheSelectedIconWearsTheFramePicture) {
    // The frame is looked up by the crc32 of its path and registered as a 36 × 36 texture.
    constexpr std::uint32_t kFrame = crc32("Graphics/SpellSelectionFrame.png");
    auto& textures = fixture.platform().textures;
    textures[kFrame] = std::make_unique<drav::Texture>(36, 36);
    const drav::Texture* frame = textures[kFrame].get();
    table->setSpells({id("Awaken"), id("Heal Minor Wounds")});
    table->selectSpell(id("Heal Minor Wounds"));
    // Draws at offset {10, 20} and collects where the frame texture landed, checking it is always
    // drawn whole.
    const auto framesDrawn = [&] {
        drav::test::RecordingCanvas canvas({960, 600});
        table->draw(canvas, {10, 20});
        std::vector<drav::Rect> at;
        for (const auto& op : canvas.of(drav::test::DrawOp::Sprite))
            if (op.texture == frame) {
                EXPECT_EQ(op.source, drav::Rect(0, 0, 36, 36));
                at.push_back(op.rect);
            }
        return at;
    };
    // The easier Heal Minor Wounds comes first in the row, Awaken second.
    EXPECT_EQ(framesDrawn(), std::vector<drav::Rect>{drav::Rect(10, 20, 36, 36)});
    table->selectSpell(id("Awaken"));
    EXPECT_EQ(framesDrawn(), std::vector<drav::Rect>{drav::Rect(10 + 36, 20, 36, 36)});

    // With the texture gone the lookup fails; drawing must throw, and ADD_FAILURE marks a draw
    // that did not.
    textures.erase(kFrame);
    drav::test::RecordingCanvas canvas({960, 600});
    try {
        table->draw(canvas, {0, 0});
        ADD_FAILURE() << "a missing frame picture drew nothing and said nothing";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "Requested resource type is wrong.");
    }
}

// The hero in slot 0 has high prayer, magic and extra-mana skills and knows four spells; no battle
// is running.
class SpellChooser : public ::testing::Test {
protected:
    void SetUp() override {
        drav::test::loadSampleTables();
        drav::setParty(std::make_unique<drav::PartyData>());
        drav::battleRunning = false;
        for (int i = 0; i < drav::kPartySlotCount; ++i) party().member(i).name = "Member " + std::to_string(i + 1);
        hero().skills[drav::kSkillPrayer] = 300.0;
        hero().skills[drav::kSkillMagic] = 300.0;
        hero().skills[drav::kSkillExtraMana] = 1000.0;
        hero().knownSpells = {id("Haste"), id("Light"), id("Fire Dart"), id("Heal Minor Wounds")};
    }
    void TearDown() override {
        // InBattle points currentBattle at a local Battle, so both globals are reset before it
        // goes out of scope.
        drav::battleRunning = false;
        drav::currentBattle = nullptr;
    }

    static drav::PartyData& party() { return drav::getParty(); }
    static drav::Character& hero() { return party().member(0); }

    // Each call replaces the previous chooser; every answer the callback gets is kept in answers.
    SelectSpellView& open(std::int32_t mode) {
        drav::SelectSpellParams params;
        params.engine = &fixture.ui();
        params.character = &hero();
        params.mode = mode;
        params.callback = [this](const SelectSpellResult& r) { answers.push_back(r); };
        view_ = std::make_unique<SelectSpellView>(params);
        return *view_;
    }
    void press(std::int32_t code, char character = 0) { view_->onKeyDown(keyOf(code, character)); }
    std::string label(const char* name) { return view_->findComponentAs<drav::UILabel>(name)->getText(); }
    // The text of the message box the chooser put up, or nothing.
    std::optional<std::string> refusal() {
        // The first message box on the view stack is taken as the refusal.
        for (auto& v : fixture.ui().views)
            if (auto* box = dynamic_cast<drav::MessageBox*>(v.get()))
                return box->findComponentAs<drav::UILabel>("MessageText")->getText();
        return std::nullopt;
    }
    static std::string text(std::uint32_t textId) { return drav::getStringTable().get(textId); }

    drav::test::ViewsFixture fixture;
    std::unique_ptr<SelectSpellView> view_;
    std::vector<SelectSpellResult> answers;
};

TEST_F(SpellChooser, PowerKeysWorkOnlyWhenCasting) {
    // Stored as 150, yet the chooser opens at 100.
    hero().setProperty(drav::kLastSpellLevelProperty, 150);
    open(drav::kSelectSpellCast);
    EXPECT_EQ(view_->powerLevel(), 100);
    // From 100, ',' gives 20; after '1', ',' gives 1; after '9', '.' gives 10; a lone '0' changes
    // nothing.
    press(SDLK_COMMA, ',');
    EXPECT_EQ(view_->powerLevel(), 20);
    press(SDLK_1, '1');
    press(SDLK_COMMA, ',');
    EXPECT_EQ(view_->powerLevel(), 1);
    press(SDLK_9, '9');
    press(SDLK_PERIOD, '.');
    EXPECT_EQ(view_->powerLevel(), 10);
    press(SDLK_0, '0');
    EXPECT_EQ(view_->powerLevel(), 10);
    // The mana label follows the power level, here formatted with 10.
    EXPECT_EQ(label("ManaUsageLabel"), drav::formatString(text(drav::kSelectSpellManaUsageText), 10));

    // Outside casting the digit and '.' keys do nothing, so the power stays 1 and the help line is
    // hidden.
    for (std::int32_t mode : {drav::kSelectSpellAlchemy, drav::kSelectSpellScribing}) {
        open(mode);
        press(SDLK_5, '5');
        press(SDLK_PERIOD, '.');
        EXPECT_EQ(view_->powerLevel(), 1);
        EXPECT_FALSE(view_->findComponentAs<drav::UILabel>("HelpLabel1")->visible);
    }
}

TEST_F(SpellChooser, DetailsFollowTheSelectionAndTheLastSpellIsSelected) {
    // The last spell cast is stored on the hero and selected when the chooser opens.
    hero().setVariableUInt(drav::kLastSpellProperty, id("Haste"));
    open(drav::kSelectSpellCast);
    EXPECT_EQ(view_->spellTable()->selectedSpell(), id("Haste"));
    EXPECT_EQ(label("SpellNameLabel"), "Haste");
    EXPECT_EQ(label("SpellManaCostLabel"), "8 mp");
    EXPECT_EQ(label("SpellSuccessProbabilityLabel"), "100%");
    // 'l' selects by letter, and the detail labels follow the selection.
    press(SDLK_l, 'l');
    EXPECT_EQ(label("SpellNameLabel"), "Light");
    // Alchemy offers only what can be brewed.
    open(drav::kSelectSpellAlchemy);
    std::set<std::uint32_t> offered;
    for (auto& r : view_->spellTable()->rows)
        for (auto* icon : r) offered.insert(icon->spellId);
    // Fire Dart, known but not offered, is the one spell left out.
    EXPECT_EQ(offered, (std::set<std::uint32_t>{id("Haste"), id("Light"), id("Heal Minor Wounds")}));
}

TEST_F(SpellChooser, RefusalsKeepTheChooserOpen) {
    open(drav::kSelectSpellCast);
    view_->spellTable()->selectSpell(id("Fire Dart"));
    // Fire Dart is refused outside a battle, and no answer is sent.
    press(SDLK_RETURN);
    EXPECT_EQ(refusal(), text(drav::kSelectSpellBattleOnlyText));
    EXPECT_TRUE(answers.empty());
    // Boxes are cleared so refusal() next finds only the new one.
    fixture.ui().views.clear();

    press(SDLK_a, 'A');  // Fire Dart cannot go to the party
    EXPECT_EQ(refusal(), text(drav::kSelectSpellNoPartyCastText));
    fixture.ui().views.clear();

    view_->spellTable()->selectSpell(id("Haste"));
    // With no mana even Haste is refused, and the chooser does not pop.
    hero().manaFraction = 0;
    press(SDLK_RETURN);
    EXPECT_EQ(refusal(), text(drav::kSelectSpellNoManaText));
    EXPECT_TRUE(answers.empty());
    EXPECT_EQ(fixture.ui().pendingPops, 0);
}

TEST_F(SpellChooser, AnswersAndCancels) {
    open(drav::kSelectSpellCast);
    view_->spellTable()->selectSpell(id("Haste"));
    // '3' sets power 3; 'A' answers at once with alternate set, the party cast.
    press(SDLK_3, '3');
    press(SDLK_a, 'A');
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_FALSE(answers[0].cancelled);
    EXPECT_TRUE(answers[0].alternate);
    EXPECT_EQ(answers[0].spellId, id("Haste"));
    EXPECT_EQ(answers[0].powerLevel, 3);
    EXPECT_EQ(fixture.ui().pendingPops, 1);

    // A battle-only spell may still be written on a scroll.
    fixture.ui().pendingPops = 0;
    open(drav::kSelectSpellScribing);
    view_->spellTable()->selectSpell(id("Fire Dart"));
    // In scribing, Space answers with the selected spell.
    press(SDLK_SPACE, ' ');
    ASSERT_EQ(answers.size(), 2u);
    EXPECT_EQ(answers[1].spellId, id("Fire Dart"));

    for (std::int32_t mode : {drav::kSelectSpellCast, drav::kSelectSpellAlchemy, drav::kSelectSpellScribing}) {
        answers.clear();
        open(mode);
        // Power set to 5 before Esc, yet a cancel answers spell id 0 and power 1 in every mode.
        press(SDLK_5, '5');
        press(SDLK_ESCAPE);
        ASSERT_EQ(answers.size(), 1u);
        EXPECT_TRUE(answers[0].cancelled);
        EXPECT_EQ(answers[0].spellId, 0u);
        EXPECT_EQ(answers[0].powerLevel, 1);
    }
}

// Casting on the whole party counts only those who still need the spell.
TEST_F(SpellChooser, APartyCastNobodyNeedsIsRefused) {
    // Every member already has Haste, so a party cast has nobody to help.
    for (int i = 0; i < drav::kPartySlotCount; ++i) party().member(i).addEffect(id("Haste"), 1, 600);
    open(drav::kSelectSpellCast);
    view_->spellTable()->selectSpell(id("Haste"));
    press(SDLK_a, 'A');
    EXPECT_EQ(refusal(), text(drav::kSelectSpellNobodyNeedsItText));
    EXPECT_TRUE(answers.empty());
}

TEST_F(SpellChooser, InBattleTheWholePartyAndGateTravelAreNotOffered) {
    // A local battle made current; TearDown clears the pointer.
    drav::Battle battle;
    drav::currentBattle = &battle;
    drav::battleRunning = true;
    hero().knownSpells.insert(id("Gate Travel"));
    open(drav::kSelectSpellCast);
    view_->spellTable()->selectSpell(id("Haste"));
    press(SDLK_a, 'A');
    // In battle 'A' neither answers nor puts up a box: the party cast is simply not offered.
    EXPECT_TRUE(answers.empty());
    EXPECT_FALSE(refusal().has_value());
    view_->spellTable()->selectSpell(id("Gate Travel"));
    press(SDLK_RETURN);
    // Gate Travel, though known, is refused with its own battle text.
    EXPECT_EQ(refusal(), text(drav::kSelectSpellNoGateInBattleText));
}

}  // namespace
