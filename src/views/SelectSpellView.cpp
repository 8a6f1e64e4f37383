/*
 * Lets a character pick a spell, and when casting a power level as well, for casting, alchemy or
 * scribing. The constructor fills a private Impl from the parameters, restores the last power and
 * spell from the character's properties, and fills the table with the known spells. Keys move the
 * selection or change the power and then refresh the details. Enter, Space, 'A', Escape and the
 * cancel button answer once through choose or cancel. A refused choice only pushes a message box
 * and leaves the view open.
 */
#include "views/SelectSpellView.h"

#include <SDL2/SDL_keycode.h>

#include <algorithm>
#include <cmath>
#include <set>

#include "battle/Battle.h"
#include "core/StringTable.h"
#include "core/TextUtil.h"
#include "rpg/Character.h"
#include "rpg/Party.h"
#include "spells/Spell.h"
#include "spells/SpellDatabase.h"
#include "ui/UIEngine.h"
#include "ui/UIText.h"
#include "views/GameMainView.h"
#include "views/MessageBox.h"
#include "views/widgets/UIMenuHeader.h"
#include "views/widgets/UISpellTable.h"

namespace drav {

namespace {

constexpr std::uint32_t kGateTravelId = crc32("Gate Travel");
constexpr std::int32_t kMaxPower = 20;

const char* text(std::uint32_t id) { return getStringTable().get(id); }

// Current mana as the header shows it.
std::int32_t shownMana(const Character& c) {
    // manaFraction reaches 65535 at full mana: a maximum of 40 with 32768 gives 40 x 32768 / 65535
    // = 20.0003, shown as 20; a zero fraction skips the division.
    if (c.manaFraction == 0) return 0;
    return static_cast<std::int32_t>(std::round(static_cast<float>(c.maxMana()) * c.manaFraction / 65535.0f));
}

}  // namespace

// The view's state; answered guards every way of answering, so the callback runs at most once.
struct SelectSpellView::Impl {
    Character* character = nullptr;
    std::int32_t mode = kSelectSpellCast;
    UISpellTable* table = nullptr;
    std::int32_t power = 1;
    std::function<void(const SelectSpellResult&)> callback;
    bool answered = false;

    // Shows or hides a named label and sets its text only when it is shown; a layout without that
    // label is skipped.
    void label(UIView& view, const char* name, bool shown, const std::string& value) const {
        if (auto* l = view.findComponentAs<UILabel>(name)) {
            l->visible = shown;
            if (shown) l->setText(value);
        }
    }
};

SelectSpellView::SelectSpellView(const SelectSpellParams& params)
    : UIView(*params.engine), impl_(std::make_unique<Impl>()) {
    loadFromJson(kLayout);
    Impl& m = *impl_;
    m.character = params.character;
    m.mode = params.mode;
    m.callback = params.callback;
    if (m.mode == kSelectSpellCast && m.character) {
        const std::int32_t last = m.character->getProperty(kLastSpellLevelProperty);
        // A stored level above 100 is cut to 100, and zero or less becomes 1; the other modes keep
        // power 1.
        m.power = last > 100 ? 100 : last <= 0 ? 1 : last;
    }
    if (auto* header = findComponentAs<UIMenuHeader>("MenuHeader"); header && m.character) {
        header->setPortrait(m.character->defaultSprite);
        header->setTitle(formatStringAndInt("%s (%d mp)", m.character->name.c_str(), shownMana(*m.character)));
    }
    m.table = findComponentAs<UISpellTable>("SpellTable");
    if (m.table && m.character) {
        const SpellDatabase& spells = SpellDatabase::instance();
        std::set<std::uint32_t> ids;
        for (std::uint32_t id : m.character->knownSpells)
            if (m.mode != kSelectSpellAlchemy || (spells.contains(id) && spells.find(id).potionAllowed)) ids.insert(id);
        m.table->setSpells(ids);
        const double last = m.character->propertyValue(kLastSpellProperty);
        // The property is a double, so only positive values below 2^32 are cast to a spell id,
        // which keeps the conversion in range.
        if (last > 0.0 && last < 4294967296.0) m.table->selectSpell(static_cast<std::uint32_t>(last));
    }
    updateDetails();
}

SelectSpellView::~SelectSpellView() = default;

bool SelectSpellView::update(float) { return false; }

std::int32_t SelectSpellView::powerLevel() const { return impl_->power; }

UISpellTable* SelectSpellView::spellTable() const { return impl_->table; }

void SelectSpellView::updateDetails() {
    Impl& m = *impl_;
    if (auto* l = findComponentAs<UILabel>("ManaUsageLabel")) l->setText(formatString(text(kSelectSpellManaUsageText), m.power));
    const std::uint32_t id = m.table ? m.table->selectedSpell() : 0;
    const bool shown = id != 0 && m.character;
    if (shown) {
        const Spell& spell = SpellDatabase::instance().find(id);
        const Character& c = *m.character;
        const float chance = c.spellSuccessChance(id, m.power, m.mode == kSelectSpellAlchemy,
                                                  m.mode == kSelectSpellScribing);
        // A chance of 0.734 shows 73%; values outside 0..1 are held to 0% and 100%.
        const std::int32_t percent = std::clamp(static_cast<std::int32_t>(std::round(chance * 100.0f)), 0, 100);
        std::string description;
        if (spell.describe) {
            description = spell.describe(m.power);
        } else {
            const StringTable& strings = getStringTable();
            // Without a describe function, the crc32 of the description text is looked up in the
            // string table, and the text itself is shown when the table has no such entry.
            const std::uint32_t key = crc32OfString(spell.description);
            description = strings.has(key) ? strings.get(key) : spell.description;
        }
        m.label(*this, "SpellNameLabel", true, spell.name);
        m.label(*this, "SpellManaCostLabel", true, formatString("%d mp", c.spellManaCost(id, m.power)));
        m.label(*this, "SpellSuccessProbabilityLabel", true, formatString("%d%%", percent));
        m.label(*this, "SpellDescriptionLabel", true, description);
    } else {
        for (const char* name : {"SpellNameLabel", "SpellManaCostLabel", "SpellSuccessProbabilityLabel",
                                 "SpellDescriptionLabel"})
            m.label(*this, name, false, {});
    }
    // Casting keeps the layout's help labels; alchemy and scribing hide the first two and show
    // their own text in the third.
    if (m.mode != kSelectSpellCast) {
        m.label(*this, "HelpLabel1", false, {});
        m.label(*this, "HelpLabel2", false, {});
        m.label(*this, "HelpLabel3", true,
                text(m.mode == kSelectSpellAlchemy ? kSelectSpellAlchemyHelpText : kSelectSpellScribingHelpText));
    }
}

void SelectSpellView::choose(bool alternate) {
    Impl& m = *impl_;
    if (m.answered || !m.character) return;
    const std::uint32_t selected = m.table ? m.table->selectedSpell() : 0;
    const Spell& spell = SpellDatabase::instance().find(selected);
    std::int64_t count = 1;
    // A party cast counts each member who is not dead or absent, not already under the spell's
    // effect and, when the spell has a canAffect test, passes it.
    if (alternate) {
        count = 0;
        PartyData& party = getParty();
        for (int slot = 0; slot < kPartySlotCount; ++slot) {
            Character& member = party.member(slot);
            if (member.deadOrAbsent != 0 || member.hasEffect(spell.id)) continue;
            if (spell.canAffect && !spell.canAffect(member)) continue;
            ++count;
        }
    }
    // Cost times targets in 64 bits: a cost of 6 for 3 members is 18, which is refused when the
    // shown mana is 15.
    const std::int64_t cost = std::int64_t{m.character->spellManaCost(spell.id, m.power)} * count;
    const std::int64_t mana = shownMana(*m.character);
    const bool battle = runningBattle() != nullptr;
    std::uint32_t refusal = 0;
    // The first matching reason wins, so a spell without party casting is refused for that before
    // the count or the mana is checked.
    if (alternate && !spell.has(SpellFlag::PartyCast))
        refusal = kSelectSpellNoPartyCastText;
    else if (alternate && count == 0)
        refusal = kSelectSpellNobodyNeedsItText;
    else if (mana < cost)
        refusal = kSelectSpellNoManaText;
    else if (!battle && spell.battleOnly == 1 && m.mode == kSelectSpellCast)
        refusal = kSelectSpellBattleOnlyText;
    else if (spell.id == kGateTravelId && battle)
        refusal = kSelectSpellNoGateInBattleText;
    // A refusal leaves the view open and unanswered, so the player can pick again.
    if (refusal != 0) {
        pushMessageBox(engine(), text(refusal));
        return;
    }
    // Marked answered before the callback, so a later key or click does nothing; one pop is added
    // to the engine's pending pops for this view.
    m.answered = true;
    engine().pendingPops += 1;
    if (m.callback) m.callback(SelectSpellResult{false, alternate, selected, m.power});
}

void SelectSpellView::cancel() {
    Impl& m = *impl_;
    if (m.answered) return;
    m.answered = true;
    engine().pendingPops += 1;
    if (m.callback) m.callback(SelectSpellResult{true, false, 0, 1});
}

void SelectSpellView::onSelectionChanged(UIComponent* component) {
    if (component && component == impl_->table) updateDetails();
}

void SelectSpellView::onClick(const UIClickEvent& click) {
    if (click.component && crc32OfString(click.component->name) == kSelectSpellCancelButton) cancel();
}

void SelectSpellView::onKeyDown(const KeyboardResult& key) {
    UIView::onKeyDown(key);
    Impl& m = *impl_;
    // Repeated keys are ignored, so a held key neither runs on through the table nor answers
    // twice.
    if (m.answered || key.repeat) return;
    UISpellTable* t = m.table;
    const std::int32_t k = key.keyCode;
    const char c = key.character;
    const bool casting = m.mode == kSelectSpellCast;
    bool moved = true;
    if (k == SDLK_HOME) {
        if (t && !t->rows.empty() && !t->rows.front().empty()) t->selectSpell(t->rows.front().front()->spellId);
    } else if (k == SDLK_END) {
        if (t) t->selectLast();
    } else if (k == SDLK_RIGHT || k == SDLK_KP_6) {
        if (t) t->selectNext();
    } else if (k == SDLK_LEFT || k == SDLK_KP_4) {
        if (t) t->selectPrevious();
    } else if (k == SDLK_DOWN || k == SDLK_KP_2) {
        if (t) t->selectDown();
    } else if (k == SDLK_UP || k == SDLK_KP_8) {
        if (t) t->selectUp();
    } else if (k == SDLK_KP_1) {
        if (t) t->selectDownLeft();
    } else if (k == SDLK_KP_3) {
        if (t) t->selectDownRight();
    } else if (k == SDLK_KP_7) {
        if (t) t->selectUpLeft();
    } else if (k == SDLK_KP_9) {
        if (t) t->selectUpRight();
    } else if (c >= '1' && c <= '9' && casting) {
        // Digits set the power directly, '1'..'9' to 1..9 and '0' to 10; comma and period step it
        // by one within 1..kMaxPower. All of these act only when casting; in the other modes such
        // keys fall through and do nothing.
        m.power = c - '0';
    } else if (c == '0' && casting) {
        m.power = 10;
    } else if (k == SDLK_COMMA && casting) {
        m.power = std::clamp(m.power - 1, 1, kMaxPower);
    } else if (k == SDLK_PERIOD && casting) {
        m.power = std::clamp(m.power + 1, 1, kMaxPower);
    } else if (c >= 'a' && c <= 'z') {
        // Lower-case letters jump by letter; an upper-case 'A' is left for party casting below.
        if (t) t->selectByLetter(c);
    } else {
        moved = false;
    }
    // A move or a power change only refreshes the details and never also answers.
    if (moved) {
        updateDetails();
        return;
    }
    // Enter, Space and keypad Enter choose for the caster alone; 'A' asks for a party cast, and
    // only when casting outside battle.
    if (k == SDLK_RETURN || k == SDLK_SPACE || k == SDLK_KP_ENTER)
        choose(false);
    else if (k == SDLK_ESCAPE)
        cancel();
    else if (c == 'A' && casting && !runningBattle())
        choose(true);
}

}  // namespace drav
