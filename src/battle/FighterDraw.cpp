/*
 * Draws battle fighters on the map and fills the info panel beneath it. drawFighterAt works from
 * what the active fighter can perceive: it decides whether the body shows, whether it shows as a
 * tinted sensed shape, and whether a hallucination disguise replaces it. It then hands the picture
 * to drawBody for overlays, status squares and the facing arrow, and afterwards adds the input
 * marker and party bars for one-cell figures. drawFighterInfo writes either a wound description or
 * the name, HP, MP, moves and weapon line, and always ends with drawFighterStatusLetters. Facing
 * arrows, markers and overlays are looked up once into a function-local static and shared by all
 * calls.
 */
#include <random>
#include <set>
#include <string>
#include <utility>

#include "battle/Battle.h"
#include "battle/BattleDraw.h"
#include "battle/BattleEvents.h"
#include "battle/BattleGrid.h"
#include "battle/BattleGridIds.h"
#include "core/Config.h"
#include "core/TextUtil.h"
#include "render/Font.h"
#include "render/Renderer.h"
#include "render/Texture.h"
#include "rpg/Character.h"
#include "rpg/CharacterUpkeep.h"
#include "rpg/CreatureType.h"
#include "rpg/DerivedStats.h"
#include "rpg/Item.h"
#include "rpg/NpcDatabase.h"
#include "rpg/Party.h"
#include "spells/SpellDatabase.h"
#include "ui/UIPlatform.h"

namespace drav {

namespace {

constexpr Color32 kWhite = 0xFFFFFFFFu;
constexpr Color32 kPanelText = 0xFFE2C081u;
constexpr Color32 kBarBack = 0xFF383838u;
constexpr Color32 kManaBlue = 0xFF0000E2u;
constexpr Color32 kOutline = 0xFFBF6706u;
// Vertical offset of the panel's second text line, the one that names the weapon.
constexpr std::int32_t kPanelStep = 16;

// Character properties that keep parts of the panel from the player.
constexpr std::uint32_t kHideHitPointsProperty = crc32("HideHitPoints");
constexpr std::uint32_t kHideWeaponsProperty = crc32("HideWeapons");
// Effects shown with the hallucination and stun letters besides the named ones.
constexpr std::uint32_t kBlindRageEffectId = gridid::kBlindRageEffect;
constexpr std::uint32_t kStunEffectId = gridid::kStunEffect;

constexpr std::int32_t kPowerNoWater = 15;
constexpr std::int32_t kMartialArtsSkill = 28;

// A null character counts as having no effect, so callers can pass active->character without
// checking it first.
bool has(const Character* c, std::uint32_t effect) { return c && c->effectStrength(effect) != 0; }

// Takes a fraction from 0 to 1 and gives one colour below 0.33, a second below 0.66 and a third
// from there up, so 0.5 gets the middle colour.
Color32 barColour(double f) { return f < 0.33 ? 0xFFFF0000u : f < 0.66 ? 0xFFFFF620u : 0xFF00D600u; }

// A texture index of 0 means the sprite was not found, and nothing is drawn for it.
void drawSprite(UICanvas& target, UIPlatform& content, const SpriteDef& sprite, IntVector2 at) {
    if (sprite.textureIndex == 0) return;
    target.drawSprite(content.spriteTexture(sprite.textureIndex), SpriteDrawParams::region(sprite.rect(), at));
}

// Facing arrows and active markers, looked up once.
struct FacingSprites {
    bool lookedUp = false;
    // Indexed by facing direction 1 to 9. Slots 0 and 5 are never looked up, so facingIndex sends
    // invalid facings to slot 0.
    SpriteDef arrows[10];
    SpriteDef markers[10];
    SpriteDef water, roots, slime;
};
// The static is filled on the first call with that call's content. Later calls get the same
// sprites whatever content they pass.
FacingSprites& facingSprites(UIPlatform& content) {
    static FacingSprites s;
    if (!s.lookedUp) {
        s.lookedUp = true;
        for (int d = 1; d <= 9; ++d) {
            if (d == 5) continue;
            s.arrows[d] = spriteOrNone(content, "Battle1/FighterAngle" + std::to_string(d));
            s.markers[d] = spriteOrNone(content, "Battle1/ActiveFighterAngle" + std::to_string(d));
        }
        s.water = spriteOrNone(content, "Battle1/WaterOverlay");
        s.roots = spriteOrNone(content, "Battle1/RootsOverlay");
        s.slime = spriteOrNone(content, "Battle1/SlimeOverlay");
    }
    return s;
}

// Facing 5 and any value outside 1 to 9 map to slot 0, which is never filled.
std::int32_t facingIndex(std::int32_t facing) { return facing >= 1 && facing <= 9 && facing != 5 ? facing : 0; }

// Only a player-controlled active fighter (aiControlled == 0) who is hallucinating changes what
// the others look like.
bool hallucinatingViewer(const Fighter* active) {
    return active && active->aiControlled == 0 && active->character && active->character->isHallucinating();
}

// A creature of the player's hallucination in a fighter's place: the same within a
// round and an hour of game time. Null when the tables hold none that fits.
const Character* hallucinationDisguise(const Battle& battle, const Fighter& fighter) {
    // The hour is party time divided by 3600, wrapped to 0 to 23. The seed for round 2, fighter id
    // 3 and hour 5 is 2+1+300+5 = 308, so every frame in that round and hour picks the same
    // disguise.
    const std::uint32_t hour = hasParty() ? (getParty().time / 3600u) % 24u : 0u;
    std::mt19937 rng(std::uint32_t(battle.round + 1 + fighter.id * 100) + hour);
    // Bounded: tables without a single small creature must not hang the drawing.
    for (int attempt = 0; attempt < 2000; ++attempt) {
        // Candidates are indices 1 to 500. An index is used only if it is a creature type with an
        // entity whose NPC definition has size 0, so the disguise fits a one-cell body.
        const std::int64_t i = std::int64_t(rng() % 500u) + 1;
        if (!isCreatureType(i)) continue;
        const std::uint32_t entity = creatureTypes[std::size_t(i)].entityId;
        if (entity == 0) continue;
        const Character* npc = getNpcDatabase().findDefinition(entity);
        if (npc && npc->size == 0) return npc;
    }
    return nullptr;
}

// The part of a fighter's picture that shows, by the character's body size, and how
// far it is moved from the top-left cell: taller figures stand on the bottom of their
// first row of cells and reach above it.
Rect bodySource(const Character& c, IntVector2& shift) {
    // Size 0 gives a 32x32 source and size 3 a 64x32 one. Any other size uses the visible height,
    // clamped to 0 to 64. For example, size 2 with height 48 gives shift.y = -16 and source
    // (0,16,64,48), so the figure's bottom sits on the bottom of its first row.
    switch (c.size) {
        case 0: return Rect(0, 0, 32, 32);
        case 3: return Rect(0, 0, 64, 32);
        default: {
            const auto h = std::clamp(std::int32_t(c.propertyValue(gridid::kVisibleHeightProperty)), 0, 64);
            shift.y = 32 - h;
            return Rect(0, 64 - h, c.size == 2 ? 64 : 32, h);
        }
    }
}

struct FighterDrawParams {
    Texture* texture = nullptr;
    Rect source;
    IntVector2 dest;
    bool showStatusSquares = false;
    bool showFacing = false;
    Color32 tint = kWhite;
};

// Drawing order is body, water overlay, roots or slime overlay, status squares, then facing arrow,
// so later layers go on top.
void drawBody(Battle&, Fighter& f, UICanvas& target, UIPlatform& content, const FighterDrawParams& p) {
    const Character* c = f.character;
    if (p.texture) {
        SpriteDrawParams sp = SpriteDrawParams::region(p.source, p.dest, p.tint);
        sp.flipX = f.turn.mirrored != 0;
        if ((f.flags & FighterFlag::SummonPending) != 0) {
            // A summoned figure fades in with its fade-in value.
            const double fade = std::clamp(c ? c->propertyValue(kSummonFadeInVariable) : 1.0, 0.0, 1.0);
            // Only the top (alpha) byte is scaled. With alpha 255 and fade 0.5 the result is 127,
            // and the colour bytes stay as they are.
            sp.tint = (std::uint32_t(double(p.tint >> 24) * fade) << 24) | (p.tint & 0xFFFFFFu);
        }
        target.drawSprite(*p.texture, sp);
    }
    FacingSprites& s = facingSprites(content);
    if (f.isInWater() && c && !c->hasSpecialPower(kPowerNoWater)) drawSprite(target, content, s.water, {p.dest.x, p.dest.y + 18});
    if (has(c, kRootsEffect) || has(c, crc32("Slime Breath"))) {
        // When both effects are present, the slime overlay is chosen over the roots overlay. It is
        // aligned to the bottom of the body's source height.
        const SpriteDef& o = has(c, crc32("Slime Breath")) ? s.slime : s.roots;
        drawSprite(target, content, o, {p.dest.x, p.dest.y + p.source.h - o.h});
    }
    // Squares run left to right from the body's top-left corner in 4-pixel steps. Only conditions
    // that apply take a slot, so there are no gaps.
    if (p.showStatusSquares && c) {
        std::int32_t x = p.dest.x;
        auto square = [&](bool on, Color32 colour) {
            if (!on) return;
            target.fillRect(Rect(x, p.dest.y, 4, 4), colour);
            x += 4;
        };
        // hitPointFraction is scaled so that 65535 is full health. Anything below 0.9999 of that
        // counts as wounded.
        square(c->hitPointFraction < 65535 * 0.9999, 0xFFCEC600u);
        square(f.bleeding > 0, 0xFFE20000u);
        square(has(c, gridid::kPoisonEffect), 0xFF04CA00u);
        square(has(c, gridid::kConfusionEffect) || has(c, gridid::kConfuseMonsterEffect), 0xFFB620FFu);
        square(!f.canAct(), 0xFF656565u);
        square(has(c, gridid::kSleepEffect), 0xFFFF00FFu);
        square(has(c, crc32("Charm")), 0xFF00CECEu);
    }
    if (p.showFacing) {
        const SpriteDef& arrow = s.arrows[facingIndex(f.facing)];
        // The arrow is the last layer, so returning here skips nothing else.
        if (arrow.textureIndex == 0) return;
        IntVector2 at = p.dest;
        const std::int32_t d = f.facing;
        // Larger bodies move the arrow to the matching edge: facings 1 to 3 to the bottom, 4 and 6
        // to the middle height, 3, 6 and 9 to the right edge, and 2 and 8 to the horizontal
        // centre. Other facings stay at the top-left.
        if (c && c->size != 0) {
            const std::int32_t w = p.source.w, h = p.source.h;
            if (d == 1 || d == 2 || d == 3) at.y += h - arrow.h;
            else if (d == 4 || d == 6) at.y += h / 2 - arrow.h / 2;
            if (d == 3 || d == 6 || d == 9) at.x += w - arrow.w;
            else if (d == 2 || d == 8) at.x += w / 2 - arrow.w / 2;
        }
        drawSprite(target, content, arrow, at);
    }
}

}  // namespace

void drawFighterAt(Battle& battle, Fighter& f, UICanvas& target, UIPlatform& content, IntVector2 position) {
    const Character* c = f.character;
    if (!c) return;
    Fighter* active = battle.activeFighter;
    const bool unseen = f.isUnseenByActiveFighter();
    const bool hallucinating = hallucinatingViewer(active);
    bool sensed = false;
    bool drawBodyToo = true;
    // An unseen fighter is drawn only when the active fighter is player-controlled and has aural
    // perception. An invisible one also needs detect invisible. Either way it is then only sensed.
    if (unseen) {
        if (!active || active->aiControlled != 0 || !has(active->character, gridid::kAuralPerceptionEffect))
            drawBodyToo = false;
        else if (has(c, gridid::kInvisibilityEffect) && !has(active->character, gridid::kDetectInvisibleEffect))
            drawBodyToo = false;
        else
            sensed = true;
    }
    if (drawBodyToo) {
        FighterDrawParams p;
        IntVector2 shift{0, 0};
        p.source = bodySource(*c, shift);
        // Fighters that cannot act or are paralysed are dimmed. An alpha of 255 becomes
        // 255*160/255 = 160.
        const std::uint32_t factor = (!f.canAct() || has(c, gridid::kParalysisEffect)) ? 160u : 255u;
        const Color32 tint = f.tintColor();
        p.tint = (std::uint32_t(f.alpha) * factor / 255u) << 24 | (tint & 0xFFFFFFu);
        // A positive animation counter selects the second frame, and the colourised image is taken
        // from the matching slot.
        const bool second = f.animationCounter > 0;
        p.texture = second ? f.animationImage.get() : f.image.get();
        Texture* colourised = f.colorizedImages[second ? 1 : 0].get();
        // A petrified fighter keeps the normal tint and only swaps to the colourised image. A
        // sensed fighter also takes a fixed tint, which differs for an invisible one.
        if (has(c, gridid::kPetrifyEffect)) {
            if (colourised) p.texture = colourised;
        } else if (has(c, gridid::kInvisibilityEffect) && sensed) {
            if (colourised) p.texture = colourised;
            p.tint = 0xA00000FFu;
        } else if (sensed) {
            if (colourised) p.texture = colourised;
            p.tint = 0xE0FF0000u;
        }
        // The disguise applies only to one-cell figures other than the active fighter. The source
        // keeps bodySource's 32x32 size and takes only the disguise sprite's position.
        if (hallucinating && c->size == 0 && &f != active) {
            if (const Character* disguise = hallucinationDisguise(battle, f); disguise && disguise->defaultSprite.textureIndex != 0) {
                p.texture = &content.spriteTexture(disguise->defaultSprite.textureIndex);
                p.source.x = disguise->defaultSprite.x;
                p.source.y = disguise->defaultSprite.y;
            }
        }
        p.dest = {position.x + shift.x, position.y + shift.y};
        p.showStatusSquares = !sensed;
        // A sensed fighter shows no squares or arrow, and party-side fighters never get the facing
        // arrow.
        p.showFacing = !sensed && f.side != kSideParty;
        drawBody(battle, f, target, content, p);
    }
    // The input marker and health bars below are drawn only for one-cell figures.
    if (c->size != 0) return;
    bool marker = false;
    if ((f.flags & FighterFlag::AwaitingInput) != 0 && !unseen) {
        drawSprite(target, content, facingSprites(content).markers[facingIndex(f.facing)], position);
        marker = true;
    }
    // The bars are hidden for unseen fighters, and for every fighter except the active one while
    // the viewer hallucinates.
    if ((c->flags & kCharacterIsPartyMember) != 0 && f.side == kSideParty && !unseen && !(hallucinating && &f != active)) {
        const double hp = c->hitPointFraction / 65535.0;
        const bool hasMana = c->maxMana() != 0;
        // The HP bar sits at 29 pixels, or 28 with a marker, and moves up 2 when there is a mana
        // bar. With no marker and some mana, the HP bar is at +28 and the mana bar at +30.
        std::int32_t o = marker ? 28 : 29;
        if (hasMana) o -= 2;
        target.fillRect(Rect(position.x + 1, position.y + 1 + o, 28, 2), kBarBack);
        // The fill length is the fraction times 30, truncated, and it is skipped when that comes
        // to 0.
        if (std::int32_t(hp * 30) > 0) target.fillRect(Rect(position.x + 1, position.y + 1 + o, std::int32_t(hp * 30), 2), barColour(hp));
        if (hasMana) {
            const std::int32_t om = marker ? 28 : 29;
            const double m = c->manaFraction / 65535.0 * 30;
            target.fillRect(Rect(position.x + 1, position.y + 1 + om, 28, 2), kBarBack);
            if (std::int32_t(m) > 0) target.fillRect(Rect(position.x + 1, position.y + 1 + om, std::int32_t(m), 2), kManaBlue);
        }
    }
}

// Draws only the body with the fighter's alpha and tint: no effects, overlays, squares, disguise
// or perception checks.
void drawFighterPicture(Fighter& f, UICanvas& target, IntVector2 position) {
    if (!f.character || !f.image) return;
    IntVector2 shift{0, 0};
    const Rect source = bodySource(*f.character, shift);
    const Color32 tint = f.tintColor();
    SpriteDrawParams sp = SpriteDrawParams::region(source, {position.x + shift.x, position.y + shift.y},
                                                   std::uint32_t(f.alpha) << 24 | (tint & 0xFFFFFFu));
    sp.flipX = f.turn.mirrored != 0;
    target.drawSprite(*f.image, sp);
}

// Takes a percentage and returns a format string whose %s is the name. 100 or more reads "not
// wounded", 60 reads "moderately wounded", and 5 or less reads "almost dead".
const char* woundWording(double p) {
    if (p >= 100) return "%s (not wounded)";
    if (p > 75) return "%s (slightly wounded)";
    if (p > 50) return "%s (moderately wounded)";
    if (p > 25) return "%s (severely wounded)";
    if (p > 5) return "%s (critically wounded)";
    return "%s (almost dead)";
}

void drawFighterStatusLetters(Battle&, UICanvas& target, Fighter& f, UIPlatform& content, IntVector2 origin) {
    const Character* c = f.character;
    if (!c) return;
    BitmapFont& font = content.font("SmallFont");
    // Each letter is drawn after the previous one, with x moved on by the width drawText returns.
    std::int32_t x = origin.x;
    std::set<std::uint32_t> drawn;
    auto letter = [&](const std::string& s, Color32 colour) {
        x += target.drawText(font, s.c_str(), x, origin.y, colour, 0);
    };
    auto letterOnce = [&](char l, Color32 colour) {
        // Letters are keyed by the letter XOR the colour, so a spell and a condition with the same
        // letter and colour show it only once. Letters drawn through letter() are never
        // de-duplicated.
        if (!drawn.insert(std::uint32_t(std::uint8_t(l)) ^ colour).second) return;
        letter(std::string(1, l), colour);
    };
    if (c->hitPointFraction < 65535) letter("W", 0xFF9D9D00u);
    if (f.bleeding > 10) letter("B!", 0xFFFF0000u);
    else if (f.bleeding > 0) letter("B", 0xFFFF0000u);
    if (c->flags & kCharacterBurdened) letter("B", 0xFF717171u);
    if (c->flags & kCharacterOverloaded) letter("B!", 0xFF717171u);
    const SpellDatabase& spells = SpellDatabase::instance();
    for (const std::uint32_t id : c->activeEffectIds()) {
        if (spells.contains(id)) {
            const Spell& spell = spells.find(id);
            // A spell's letter is shown only when its colour has a non-zero top byte.
            if (spell.hasStatusLetter() && (spell.statusColor >> 24) != 0) letterOnce(spell.statusLetter, spell.statusColor);
        }
        if (const ConditionDisplay* d = conditionDisplay(id)) letterOnce(char(d->letter), d->color);
    }
    if (has(c, gridid::kHallucinationEffect) || has(c, kBlindRageEffectId) || has(c, crc32("Reality Ripple")))
        letter("H", 0xFF009191u);
    if (has(c, gridid::kStunMonsterEffect) || has(c, kStunEffectId)) letter("S", 0xFF656565u);
}

void drawFighterInfo(Battle& battle, Fighter& f, UICanvas& target, UIPlatform& content) {
    const Character* c = f.character;
    if (!c || !battle.mapView) return;
    Fighter* active = battle.activeFighter;
    // An unseen fighter's panel is left empty unless it is the active fighter itself or there is
    // no active fighter.
    if (f.isUnseenByActiveFighter() && active && active != &f) return;
    // The panel starts just below the map, whose size in pixels is columns and rows times 32.
    const std::int32_t W = battle.mapView->columns * 32, H = battle.mapView->rows * 32;
    BitmapFont& font = content.font("SmallFont");
    const bool weird = active && active != &f && hallucinatingViewer(active);
    auto text = [&](const std::string& s, std::int32_t x, std::int32_t y, Color32 colour = kPanelText) {
        return target.drawText(font, s.c_str(), x, y, colour, 0);
    };
    const IntVector2 letters{W - 130, H + 4};
    const double hp = c->hitPointFraction / 65535.0;
    // Enemies under AI control, and fighters out of the battle, get only a wound description and
    // letters. A fraction of 0.6 becomes 60, which reads "moderately wounded".
    if ((f.aiControlled != 0 && f.side != kSideParty) || !f.inBattle()) {
        if (weird) {
            text("a weird creature", 4, H + 4);
            return;
        }
        text(formatText(woundWording(hp * 100.0), {f.displayName(2, false, false)}), 4, H + 4);
        drawFighterStatusLetters(battle, target, f, content, letters);
        return;
    }
    if (weird) {
        text("a weird creature", 4, H + 4);
        return;
    }
    text(c->name, 4, H + 4);
    if (!c->hasProperty(kHideHitPointsProperty)) {
        text("HP", 200, H + 4);
        target.drawRect(Rect(225, H + 4, 61, 15), kOutline);
        // The fill is at most 59 pixels inside the 61-wide outline. The number is centred on x =
        // 255, the middle of the bar that starts at 225.
        if (hp > 0) target.fillRect(Rect(226, H + 5, std::int32_t(hp * 59), 13), barColour(hp));
        const std::string n = std::to_string(c->hitPoints());
        text(n, 255 - font.textWidth(n.c_str()) / 2, H + 4, kWhite);
    }
    if (c->maxMana() != 0) {
        const double m = c->manaFraction / 65535.0;
        target.drawRect(Rect(325, H + 4, 61, 15), kOutline);
        if (m > 0) target.fillRect(Rect(326, H + 5, std::int32_t(m * 59), 13), kManaBlue);
        text("MP", 300, H + 4);
        const std::string n = std::to_string(c->mana());
        text(n, 355 - font.textWidth(n.c_str()) / 2, H + 4, kWhite);
    }
    // The moves-left count is shown only when the experimental combat mechanics are switched off.
    if (!config().experimentalCombatMechanics) {
        text("Mo", 400, H + 4);
        text(std::to_string(f.turn.movesLeft), 440, H + 4);
    }
    if (c->hasProperty(kHideWeaponsProperty)) {
        drawFighterStatusLetters(battle, target, f, content, letters);
        return;
    }
    const std::int32_t t = c->combatTactic;
    // Values below -5 read Berserk and -5 to -1 read Aggressive. 0 adds nothing and anything
    // positive reads Defensive, so -3 reads Aggressive.
    const char* tactic = t < -5 ? " (Berserk)" : t < 0 ? " (Aggressive)" : t == 0 ? "" : " (Defensive)";
    const Item& right = c->inventory.equipment[kSlotRightHand];
    const Item& left = c->inventory.equipment[kSlotLeftHand];
    std::string line;
    if (c->wieldsTwoWeapons()) {
        line = right.nameWithColorCoding() + " / " + left.nameWithColorCoding() + tactic;
    } else if (const Item* weapon = c->wieldedWeapon()) {
        // A ranged weapon shows its ammunition count in place of the tactic.
        if (c->wieldsRangedWeapon())
            line = weapon->nameWithColorCoding() + " (" + std::to_string(c->ammunitionForWieldedWeapon()) + ")";
        else
            line = weapon->nameWithColorCoding() + tactic;
    } else {
        // With no weapon, a martial arts skill above 100 shows "Martial Arts"; otherwise the line
        // reads "Bare Hands".
        line = c->skillValue(kMartialArtsSkill) > 100 ? "Martial Arts" : "Bare Hands";
    }
    text(line, 4, H + 4 + kPanelStep);
    drawFighterStatusLetters(battle, target, f, content, letters);
}

}  // namespace drav
