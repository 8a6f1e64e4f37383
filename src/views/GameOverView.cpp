/*
 * Builds the text of the defeat summary and runs the screen that shows it. gameOverText opens with
 * the party's name and the days played, adds the party's total kills and its top killer, then
 * appends one deathLine per member slot. The constructor puts that text into the layout's MainText
 * label. update adds up the time on screen, and close, reached from a key or a mouse press,
 * ignores input until that time reaches kSettleSeconds and then asks the engine to pop the screen
 * once.
 */
#include "views/GameOverView.h"

#include <algorithm>
#include <cmath>

#include "core/StringTable.h"
#include "core/TextUtil.h"
#include "rpg/Character.h"
#include "rpg/Party.h"
#include "ui/UIEngine.h"
#include "ui/UIText.h"
#include "views/ViewIds.h"

namespace drav {

namespace {

constexpr std::uint32_t kSecondsPerDay = 86400;

// The text id a character's death record names; 0 when there is none or the stored
// number cannot be an id.
std::uint32_t deathTextId(const Character& character) {
    // A character without the death-text property has no id, so the result is 0.
    const auto it = character.properties.find(kDeathTextProperty);
    if (it == character.properties.end()) return 0;
    const double v = it->second;
    // NaN, infinities and magnitudes of 9007199254740992 or more all give 0, so the conversion to
    // a 64-bit integer below is always defined.
    if (!std::isfinite(v) || std::fabs(v) >= 9007199254740992.0) return 0;
    // Scripts may have stored the id as a signed number: keep its 32 bits.
    return static_cast<std::uint32_t>(static_cast<std::int64_t>(v));
}

// Each cause has its own sentence. The first %s takes the name; only the Killed sentence has a
// second %s, for the killer. DataText has no fixed sentence and falls through to the
// unknown-reason line.
const char* deathFormat(DeathCause cause) {
    switch (cause) {
        case DeathCause::Killed: return "%s was killed by %s.";
        case DeathCause::Trap: return "%s walked into a trap.";
        case DeathCause::Burned: return "%s burned to death.";
        case DeathCause::Bled: return "%s bled to death.";
        case DeathCause::Poisoned: return "%s poisoned to death.";
        case DeathCause::Surrendered: return "%s surrendered to enemy.";
        case DeathCause::LethalDrink: return "%s drank a lethal drink.";
        case DeathCause::Betrayed: return "%s was betrayed by a friend.";
        case DeathCause::Accident: return "%s died due to an unfortunate accident.";
        case DeathCause::Acid: return "%s was dissolved by acid.";
        case DeathCause::Petrified: return "%s was petrified.";
        case DeathCause::Starved: return "%s starved to death.";
        case DeathCause::DataText: break;
    }
    return "%s died due to an unknown reason.";
}

}  // namespace

std::string deathLine(const Character& character) {
    const std::int32_t cause = character.deathCause;
    if (cause == std::int32_t(DeathCause::DataText)) {
        // A text from the data files: filled in by our own formatter, never printf.
        return formatText(getStringTable().get(deathTextId(character)), {character.name});
    }
    // DataText is handled above, so this catches any stored cause outside 0..12. For example, -1
    // or 40 gives "<name> died due to an unknown reason."
    if (cause < 0 || cause > std::int32_t(DeathCause::DataText))
        return formatText("%s died due to an unknown reason.", {character.name});
    // For example, cause 3 picks "%s bled to death.". killedBy is passed with every cause, but
    // only the Killed sentence has a place for it.
    return formatText(deathFormat(DeathCause(cause)), {character.name, character.killedBy});
}

std::string gameOverText(const PartyData& party) {
    // Days are whole days: the party's time is divided by 86400 seconds and the remainder is
    // dropped. A time of 200000 gives 2 days.
    std::string text = formatText("Your party, called %s, has been defeated. Your adventures lasted %d days.",
                                  {party.partyNameText(), std::int64_t(party.time / kSecondsPerDay)});
    const int end = party.membersEnd();
    std::int64_t total = 0;
    int best = 0;
    // best changes only when a member has strictly more kills, so a tie keeps the earlier slot.
    // Kills of 5, 9 and 9 pick slot 1.
    for (int slot = 0; slot < end; ++slot) {
        total += party.member(slot).kills;
        if (party.member(slot).kills > party.member(best).kills) best = slot;
    }
    text += formatText(
        "\n\nAltogether, your characters killed %d enemies. The greediest slayer in your party was %s. He killed %d "
        "enemies.\n\n",
        {total, party.member(best).name, party.member(best).kills});
    // Every slot up to membersEnd gets its own line, in slot order.
    for (int slot = 0; slot < end; ++slot) text += deathLine(party.member(slot)) + "\n";
    return text;
}

GameOverView::GameOverView(UIEngine& engine) : GameOverView(engine, getParty()) {}

GameOverView::GameOverView(UIEngine& engine, const PartyData& party) : UIView(engine) {
    loadFromJson(kLayout);
    if (auto* label = findComponentAs<UILabel>("MainText")) label->setText(gameOverText(party));
}

bool GameOverView::update(float dt) {
    // A steady step of 1/60 s reaches kSettleSeconds after about 36 frames. A single 2-second step
    // after a pause counts only 0.1.
    shownFor_ += std::min(dt, 0.1f);
    return UIView::update(dt);
}

void GameOverView::close() {
    // closed_ makes sure that a second key or click in the same frame cannot pop another screen.
    if (closed_ || shownFor_ < kSettleSeconds) return;
    closed_ = true;
    engine().pendingPops += 1;
}

void GameOverView::onKeyDown(const KeyboardResult& key) {
    // A key still repeating from the last move of the game must not close the summary
    // before the player has seen it.
    if (!key.repeat) close();
}

void GameOverView::onMousePress(std::int32_t x, std::int32_t y, std::int32_t button) {
    UIView::onMousePress(x, y, button);
    // The base view sees every press first; only button 0 goes on to close the screen.
    if (button == 0) close();
}

}  // namespace drav
