/*
 * Implements the battle-side behaviour of one combatant: id and vision set-up at construction, a
 * last-in-first-out action queue, placement and facing, pictures drawn from sprite sheets through
 * one lookup shared by every fighter, and the rules for hit points, water, initiative, visibility,
 * hostility, being held by adjacent enemies and death. Most methods read the running battle
 * through currentBattle and return a neutral answer or do nothing when there is none. The
 * visibility calls chain: displayName asks isUnseenByActiveFighter, which may ask
 * isSeenByPartyWithDetectInvisible, which asks canSee, which ends in a vision's display level. The
 * experimental-combat setting changes how moves are lost, how initiative is taken and what holding
 * does.
 */
#include "battle/Fighter.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cmath>

#include "battle/Battle.h"
#include "battle/BattleAction.h"
#include "battle/BattleGridIds.h"
#include "battle/BattleVision.h"
#include "core/Config.h"
#include "core/Directions.h"
#include "core/Random.h"
#include "core/Sound.h"
#include "core/StringTable.h"
#include "core/TextUtil.h"
#include "render/Texture.h"
#include "rpg/Character.h"
#include "script/ScriptEnvironment.h"
#include "world/BlockDefinitions.h"
#include "world/Level.h"

namespace drav {

namespace {

// fetch_add hands each new fighter a distinct id, starting at 1, even when fighters are built on
// several threads.
std::atomic<std::int32_t> nextFighterId{1};

// A function-local static exists before its first use whatever the static initialisation order,
// and it is shared by every fighter until setSheetLookup replaces it.
Fighter::SheetLookup& sheetLookup() {
    static Fighter::SheetLookup lookup;
    return lookup;
}

bool has(const Character* c, std::uint32_t effect) { return c && c->hasEffect(effect); }
bool power(const Character* c, std::int32_t n) { return c && c->hasSpecialPower(n); }

// a / b for the holding test, limited to 0..10 (a zero divisor gives the limit
// the quotient tends to).
double ratio(double a, double b) {
    // For example, ratio(5, 0) is 10 and ratio(0, 0) is 0, while level 30 against level 2 gives
    // 15, which is clamped to 10.
    if (b <= 0.0) return a > 0.0 ? 10.0 : 0.0;
    return std::clamp(a / b, 0.0, 10.0);
}

std::string gameText(std::uint32_t id) { return getStringTable().get(id); }

}  // namespace

// The table is indexed by keypad digit: 8 gives (0, -1) (up), 2 gives (0, 1), 4 gives (-1, 0) and
// 7 gives (-1, -1); 0 and 5 give no step.
IntVector2 facingStep(std::int32_t direction) {
    static constexpr IntVector2 kSteps[10] = {{0, 0},  {-1, 1}, {0, 1},   {1, 1},  {-1, 0},
                                              {0, 0},  {1, 0},  {-1, -1}, {0, -1}, {1, -1}};
    return direction >= 1 && direction <= 9 ? kSteps[direction] : IntVector2{0, 0};
}

void AiTargetMemory::learnResistance(std::int32_t fighterId, int kind, std::int32_t value) {
    // Kinds outside 0..5 are ignored; a fighter learnt about for the first time gets all six
    // values zeroed, so its unlearnt kinds read 0.
    if (kind < 0 || kind >= 6) return;
    auto [it, fresh] = knownResistances.try_emplace(fighterId);
    if (fresh) it->second.fill(0);
    it->second[static_cast<std::size_t>(kind)] = value;
}

FighterTurn::FighterTurn() = default;
FighterTurn::~FighterTurn() = default;

Fighter::Fighter() : id(nextFighterId.fetch_add(1)) {
    ai.ownerId = id;
    const Battle* battle = currentBattle;
    if (battle) ai.targetChosenAt = battle->round;
    // Vision is limited to explored world cells only in an ordinary battle; the origin is shifted
    // by 4 to match the -4 that exploreWorldAround uses when it maps field cells to world cells.
    const bool exploredOnly = battle && !battle->arenaBattle && !battle->largeScaleLevel;
    const IntVector2 origin = battle ? IntVector2{battle->worldOrigin.x - 4, battle->worldOrigin.y - 4} : IntVector2{};
    vision = std::make_unique<BattleVision>(battle ? battle->level : nullptr, exploredOnly, origin);
    vision->fighterIds.push_back(id);
}

Fighter::~Fighter() = default;

bool Fighter::inBattle() const { return character && character->deadOrAbsent == 0; }

// The back of the vector is taken, so the action queued last comes out first.
std::unique_ptr<BattleAction> Fighter::popAction() {
    if (turn.actions.empty()) return nullptr;
    std::unique_ptr<BattleAction> last = std::move(turn.actions.back());
    turn.actions.pop_back();
    return last;
}

void Fighter::queueAction(std::unique_ptr<BattleAction> action) {
    if (action) turn.actions.push_back(std::move(action));
}

void Fighter::setPosition(IntVector2 c) {
    x = c.x;
    y = c.y;
    Battle* battle = currentBattle;
    // During set-up (round 0) placement neither explores the world nor recomputes vision.
    if (battle && battle->round > 0) {
        exploreWorldAround();
        if (vision) vision->update(*battle);
    }
}

void Fighter::exploreWorldAround() {
    Battle* battle = currentBattle;
    if (!battle || !battle->level || side != kSideParty || !character) return;
    if ((character->flags & kCharacterIsPartyMember) == 0 || battle->arenaBattle || battle->largeScaleLevel) return;
    // Six field cells make one world cell: at x = 13, y = 40 with origin (100, 50) the world cell
    // is (100 + 2 - 4, 50 + 6 - 4) = (98, 52).
    const IntVector2 world{battle->worldOrigin.x + x / 6 - 4, battle->worldOrigin.y + y / 6 - 4};
    if (battle->level->contains(world)) battle->level->updateFieldOfView(world);
}

void Fighter::setFacing(std::int32_t direction) {
    facing = direction;
    const std::int32_t dx = facingStep(direction).x;
    // Only the horizontal part of the direction flips the sprite, so facing straight up or down
    // keeps the previous mirroring.
    if (dx < 0 && turn.mirrored) turn.mirrored = 0;
    if (dx > 0 && !turn.mirrored) turn.mirrored = 1;
}

vec2 Fighter::pixelCenter() const {
    // Cells are 32 pixels: a 2-wide fighter at (3, 5) has its centre at (128, 176).
    return {float(x * 32 + width * 16), float(y * 32 + height * 16)};
}

Color32 Fighter::tintColor() const {
    Color32 colour = 0xFFFFFFFFu;
    // The tints are multiplied, starting from opaque white, in ascending effect-id order.
    for (const auto& [effect, tint] : turn.tints) colour = modulateColor32(colour, tint);
    return colour;
}

void Fighter::fitToCharacter() {
    width = character && (character->size == 2 || character->size == 3) ? 2 : 1;
    height = 1;
}

void Fighter::setSheetLookup(SheetLookup lookup) { sheetLookup() = std::move(lookup); }

void Fighter::buildTextures() {
    if (!character) return;
    constexpr std::int32_t kLargestPicture = 4096;
    auto picture = [](const SpriteDef& sprite) -> std::unique_ptr<Texture> {
        // A side outside 1..4096 gives no picture; without a lookup or a sheet the texture stays
        // as constructed.
        if (sprite.w <= 0 || sprite.h <= 0 || sprite.w > kLargestPicture || sprite.h > kLargestPicture) return nullptr;
        auto texture = std::make_unique<Texture>(sprite.w, sprite.h);
        const Texture* sheet = sheetLookup() ? sheetLookup()(sprite.textureIndex) : nullptr;
        if (sheet) blitSpriteToTexture(*sheet, sprite.rect(), *texture);
        return texture;
    };
    image = picture(character->defaultSprite);
    animationImage = picture(character->activeSprite);
    // The grey copies are reset before the early return, so copies of an earlier picture never
    // outlive a new one.
    colorizedImages = {};
    if (!image) return;
    // A picture up to 32 tall keeps its full height; a taller one counts from the first of its top
    // 32 rows with any non-zero alpha, so a 48-tall picture first opaque at row 10 gets 38. If
    // those 32 rows are all transparent, the property is left unchanged.
    const std::int32_t h = image->height();
    if (h <= 32) {
        character->setProperty(gridid::kVisibleHeightProperty, h);
    } else {
        for (std::int32_t row = 0; row < 32; ++row) {
            bool opaque = false;
            for (std::int32_t col = 0; col < image->width() && !opaque; ++col) opaque = (image->pixel(col, row) >> 24) != 0;
            if (opaque) {
                character->setProperty(gridid::kVisibleHeightProperty, h - row);
                break;
            }
        }
    }
    // Both copies are the same: a pixel-by-pixel copy of image, colorized by 1.25.
    for (auto& grey : colorizedImages) {
        grey = std::make_unique<Texture>(image->width(), image->height());
        for (std::int32_t row = 0; row < image->height(); ++row)
            for (std::int32_t col = 0; col < image->width(); ++col) grey->setPixel(col, row, image->pixel(col, row));
        grey->colorize(Color(1.25f, 1.25f, 1.25f, 1.0f));
    }
}

std::int32_t Fighter::currentHitPoints() const {
    // The fraction runs over 0..65535: 32768 of a maximum of 40 gives 20.0003, which rounds to 20.
    if (!character || character->hitPointFraction == 0) return 0;
    return std::int32_t(std::lround(double(character->hitPointFraction) / 65535.0 * character->maxHitPoints()));
}

bool Fighter::isInWater() const {
    // A levitating or flying character is never in water; a negative block id means no block.
    if (!character || has(character, gridid::kLevitationEffect) || power(character, gridid::kPowerFlying)) return false;
    const Battle* battle = currentBattle;
    if (!battle) return false;
    const std::int32_t block = battle->field.blockAt(cell());
    return block >= 0 && battle->field.blockDefinition(block).hasFlag(BlockFlag::Water);
}

bool Fighter::canAct() const {
    return !(has(character, gridid::kStunMonsterEffect) || has(character, gridid::kSleepEffect) ||
             has(character, gridid::kStunEffect));
}

void Fighter::loseMoves(std::int32_t n) {
    // Under the experimental mechanics any positive loss takes every move and a loss of zero or
    // less takes none; otherwise moves fall by n but never below 0.
    if (config().experimentalCombatMechanics) {
        if (n > 0) turn.movesLeft = 0;
        return;
    }
    turn.movesLeft = std::max(turn.movesLeft - n, 0);
}

std::int32_t Fighter::initiative() const {
    if (!character) return 0;
    if (config().experimentalCombatMechanics) return character->quickness();
    return character->attribute(gridid::kDexterity) + (has(character, gridid::kHasteEffect) ? 3 : 0);
}

void Fighter::guard() {
    guarding = 1;
    Battle* battle = currentBattle;
    if (!battle) return;
    // The loss of moves is queued on the battle, and the message is shown only for a
    // player-steered fighter outside quick combat.
    battle->queueLoseAllMoves(id);
    if (aiControlled == 0 && !battle->quickCombat)
        battle->queueMessage(formatString(gameText(gridid::kGuardsText), displayName(0, false, false)), 1.0);
}

void Fighter::playHurtVoice() {
    if (!character) return;
    if (const std::uint32_t voice = character->hurtVoiceId()) playSound(voice);
}

std::string Fighter::displayName(int form, bool capitalise, bool ignoreVisibility) const {
    if (!character) return {};
    // A form outside 0..2 is treated as 0.
    if (form < 0 || form > 2) form = 0;
    if (!ignoreVisibility) {
        if (isUnseenByActiveFighter())
            return gameText(capitalise ? gridid::kUnseenNameCapitalText : gridid::kUnseenNameText);
        const Battle* battle = currentBattle;
        const Fighter* active = battle ? battle->activeFighter : nullptr;
        // The hallucination word is used only when the active fighter is another, player-steered
        // fighter whose character is hallucinating.
        if (active && active != this && active->aiControlled == 0 && active->character &&
            active->character->isHallucinating())
            return gameText(gridid::kHallucinationNameTexts[form][capitalise ? 1 : 0]);
    }
    if (form == 0) return character->name;
    std::string text = character->titleText(form);
    if (capitalise && !text.empty()) text[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(text[0])));
    return text;
}

bool Fighter::isHostileTo(const Fighter& other) const {
    // A fighter is never hostile to itself, and party and ally are not hostile to each other;
    // blind rage or hallucination makes it hostile to any other fighter, its own side included.
    if (other.id == id) return false;
    if (side == kSideEnemy && (other.side == kSideParty || other.side == kSideAlly)) return true;
    if ((side == kSideParty || side == kSideAlly) && other.side == kSideEnemy) return true;
    return has(character, gridid::kBlindRageEffect) || has(character, gridid::kHallucinationEffect);
}

namespace {

// Whether a vision shows a cell: seen, with some light.
bool shows(BattleVision* vision, const Battle& battle, IntVector2 cell) {
    return vision && vision->displayLevel(battle, cell) >= 2;
}

}  // namespace

bool Fighter::canSee(const Fighter& target) const {
    // These two bypass vision entirely, so the target counts as seen even when out of sight.
    if (has(character, gridid::kAuralPerceptionEffect) || power(character, gridid::kPowerSensesTargets)) return true;
    const Battle* battle = currentBattle;
    if (!battle || !shows(vision.get(), *battle, target.cell())) return false;
    if ((!has(target.character, gridid::kInvisibilityEffect) || has(character, gridid::kDetectInvisibleEffect)) &&
        !has(character, gridid::kBlindnessEffect))
        return true;
    // A target that would otherwise be unseen still counts as seen when the owner sensed something
    // on its cell this round or the last.
    const auto it = ai.sensedAt.find(target.cell());
    return it != ai.sensedAt.end() && it->second >= battle->round - 1;
}

bool Fighter::isUnseenByActiveFighter() const {
    const Battle* battle = currentBattle;
    const Fighter* active = battle ? battle->activeFighter : nullptr;
    // A fighter always knows itself, even in an enclosed or dark cell.
    if (!active || active == this) return false;
    // An invisible fighter the game steers stays hidden from an AI active fighter unless some
    // party member with Detect Invisible sees it, and from a player's active fighter unless that
    // fighter has Detect Invisible.
    if (has(character, gridid::kInvisibilityEffect) && aiControlled != 0) {
        if (active->aiControlled != 0) {
            if (!isSeenByPartyWithDetectInvisible()) return true;
        } else if (!has(active->character, gridid::kDetectInvisibleEffect)) {
            return true;
        }
    }
    if (present == 0) return true;
    BattleVision* vision = active->vision.get();
    // Once the battle is running, AI fighters look through the battle's shared vision rather than
    // their own.
    if (active->aiControlled != 0 && battle->round > 0 && battle->sharedVision) vision = battle->sharedVision.get();
    if (shows(vision, *battle, cell())) return false;
    // A wide fighter can also be seen through its second cell at x + 1.
    const bool wide = character && (character->size == 2 || character->size == 3);
    return !(wide && shows(vision, *battle, {x + 1, y}));
}

bool Fighter::isSeenByParty() const {
    const Battle* battle = currentBattle;
    if (!battle) return false;
    for (const auto& [fid, f] : battle->fighters)
        if (f && f->side == kSideParty && f->inBattle() && f->present && f->canSee(*this)) return true;
    return false;
}

bool Fighter::isSeenByPartyWithDetectInvisible() const {
    const Battle* battle = currentBattle;
    if (!battle) return false;
    for (const auto& [fid, f] : battle->fighters) {
        if (!f || f->side != kSideParty || !f->inBattle() || !f->present) continue;
        const Character* c = f->character;
        // Blinded or reality-rippled members, and those without Detect Invisible, are skipped.
        if (has(c, gridid::kBlindnessEffect) || has(c, gridid::kRealityRippleEffect) ||
            !has(c, gridid::kDetectInvisibleEffect))
            continue;
        if (f->canSee(*this)) return true;
    }
    return false;
}

std::vector<Fighter*> Fighter::neighbouringConsciousEnemies() const {
    std::vector<Fighter*> found;
    const Battle* battle = currentBattle;
    if (!battle) return found;
    for (Fighter* other : battle->fightersAround(rect())) {
        if (!other || !isHostileTo(*other)) continue;
        const Character* c = other->character;
        // Paralysed, stunned, sleeping or confused enemies cannot hold anyone.
        if (has(c, gridid::kParalysisEffect) || !other->canAct() || has(c, gridid::kConfuseMonsterEffect) ||
            has(c, gridid::kConfusionEffect))
            continue;
        found.push_back(other);
    }
    return found;
}

void Fighter::checkHeldByNeighbours() {
    // With one move or fewer there is nothing to take away.
    if (turn.movesLeft <= 1 || !character) return;
    const std::int32_t stealth = character->skillValue(gridid::kStealthSkill);
    // Only stealth above 100 helps: stealth 120 gives a bonus of 20.
    const std::int32_t bonus = stealth > 100 ? stealth - 100 : 0;
    const std::vector<Fighter*> enemies = neighbouringConsciousEnemies();
    // A character with the Attack Twice power is never held.
    if (enemies.empty() || power(character, gridid::kPowerAttackTwice)) return;
    auto pounds = [](const Character& c) { return std::trunc(double(c.weight) / 0.453); };
    for (Fighter* enemy : enemies) {
        const Character& e = *enemy->character;
        const double mean = (ratio(character->level, e.level) + ratio(pounds(*character), pounds(e)) +
                             ratio(character->skillValue(gridid::kToughnessSkill), e.skillValue(gridid::kToughnessSkill))) /
                            3.0;
        // A mean above 8 means this enemy cannot hold. Level 10 against 2 gives 5 and equal weight
        // and toughness give 1 each, so the mean is 2.33 and the roll follows.
        if (mean > 8.0) continue;
        Random& random = sharedRandom();
        const std::int32_t r = random.drawInt24() % 100;
        const std::int32_t g = bonus > 0 ? random.drawInt24() % (bonus + 1) : 0;
        // r is 0..99, so without a stealth bonus the first enemy that reaches the roll always
        // holds; with a bonus of 20, r = 85 and g = 20 give 85 + 23 = 108, and the fighter slips
        // past that enemy.
        if (r + std::int32_t(1.15 * g) < 100) {
            if (config().experimentalCombatMechanics)
                flags |= FighterFlag::Held;
            else
                loseMoves(turn.movesLeft - 1);
            return;
        }
    }
}

void Fighter::die() {
    turn.movesLeft = 0;
    if (character) character->deadOrAbsent = 1;
    // The script's onDeath runs before any summoning or corpse.
    if (script && script->hasFunction("onDeath")) script->call("onDeath", id);
    Battle* battle = currentBattle;
    if (!character) return;
    if (battle && character->hasEffect(gridid::kDiabolicAfterlifeEffect) && battle->field.contains(cell())) {
        // A non-finite or very large property value counts as 0.
        auto truncated = [](double v) { return std::isfinite(v) && std::abs(v) < 1e9 ? std::int32_t(v) : 0; };
        std::int32_t summonSide = truncated(character->propertyValue(gridid::kAfterlifeSideProperty));
        std::int32_t summonLevel = truncated(character->propertyValue(gridid::kAfterlifeLevelProperty));
        // Side 0 summons a level-1 creature on the dying fighter's own side; a negative side
        // summons nothing.
        if (summonSide == 0) {
            summonSide = side;
            summonLevel = 1;
        }
        if (summonSide > 0) battle->summonCreatureByLevel(cell(), summonSide, summonLevel);
    }
    character->hitPointFraction = 0;
    character->removeEffect(gridid::kPoisonEffect);
    // No corpse is left for a character with the No Necromancy, Immaterial or Swimming power.
    if (battle && !power(character, gridid::kPowerNoNecromancy) && !power(character, gridid::kPowerImmaterial) &&
        !power(character, gridid::kPowerSwimming))
        battle->field.addCorpse(*this);
}

}  // namespace drav
