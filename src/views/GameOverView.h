#pragma once
// The screen a party sees when all its members have died: the party's name, how
// many days its adventure lasted, the kills of the whole party and of its best
// fighter, and how each member died. Any key closes it, which ends the engine's loop
// (it is the only screen on the stack).
#include <cstdint>
#include <string>

#include "ui/UIView.h"

namespace drav {

class Character;
class PartyData;

// Why a character died, as its death record keeps it.
enum class DeathCause : std::int32_t {
    Killed = 0,
    Trap = 1,
    Burned = 2,
    Bled = 3,
    Poisoned = 4,
    Surrendered = 5,
    LethalDrink = 6,
    Betrayed = 7,
    Accident = 8,
    Acid = 9,
    Petrified = 10,
    Starved = 11,
    // The text is in the string table, by the id in the character's property
    // kDeathTextProperty.
    DataText = 12,
};

// The line telling how one character died (no line break).
std::string deathLine(const Character& character);
// The whole summary of a defeated party.
std::string gameOverText(const PartyData& party);

class GameOverView : public UIView {
public:
    static constexpr const char* kLayout = "UI/Views/GameOver.json";

    // Builds the summary of the running game's party.
    explicit GameOverView(UIEngine& engine);
    // The summary of the given party.
    GameOverView(UIEngine& engine, const PartyData& party);

    // Any key or a left click closes the screen (once); an auto-repeated key does
    // not, nor does anything in its first moments on screen.
    void onKeyDown(const KeyboardResult& key) override;
    void onMousePress(std::int32_t x, std::int32_t y, std::int32_t button) override;
    bool update(float dt) override;

    // How long the screen ignores keys and clicks after it opens: a player still pressing Space
    // to end the last turns must not skip the summary before it is drawn.
    static constexpr float kSettleSeconds = 0.6f;

private:
    void close();
    bool closed_ = false;
    // Time on screen, counting at most a tenth of a second a frame: the first frame
    // of a new loop can bring the whole pause before it as its step.
    float shownFor_ = 0.0f;
};

}  // namespace drav
