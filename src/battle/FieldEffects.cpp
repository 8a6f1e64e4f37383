// Field effects laid on the battle grid (webs, walls, fire, clouds), the hazards a
// fighter meets when its turn starts on them, ice, and the blood of hits and deaths.
#include "battle/FieldEffects.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "battle/Battle.h"
#include "battle/BattleEvents.h"
#include "battle/BattleGridIds.h"
#include "battle/Damage.h"
#include "battle/BattleVision.h"
#include "core/Config.h"
#include "core/EffectsRandom.h"
#include "core/Random.h"
#include "core/StringTable.h"
#include "core/TextUtil.h"
#include "render/Texture.h"
#include "render/TiledTexture.h"
#include "rpg/Character.h"
#include "spells/CloudEffects.h"
#include "world/BlockDefinitions.h"
#include "world/World.h"

namespace drav {

namespace {

// Function-local static so the service exists before first use; setHitParticleService replaces it
// whole, and callers test each callback before calling it, since any of them may be empty.
HitParticleService& hitParticles() {
    static HitParticleService service;
    return service;
}

// Both helpers answer false for a null character, so the checks below need no separate null test.
bool has(const Character* c, std::uint32_t effect) { return c && c->hasEffect(effect); }
bool power(const Character* c, std::int32_t n) { return c && c->hasSpecialPower(n); }

// Scheduler turns from a float count, kept inside the int range (a huge level or
// multiplier must not overflow into a lasting or negative effect).
std::int32_t turnsFrom(double turns) {
    // The negated test also turns NaN into 0. The cap keeps the result one below kLasting, so no
    // roll becomes a lasting effect. Example: wall roll 5, level 3, multiplier 1.5 gives 5 * 4.5 =
    // 22.5, which lround makes 23.
    if (!(turns > 0.0)) return 0;
    return turns >= double(FieldEffect::kLasting - 1) ? FieldEffect::kLasting - 1 : std::int32_t(std::lround(turns));
}

// A hazard's message is shown with the view on the fighter it befalls.
void queueCentreOn(Battle& battle, const Fighter& f) { battle.queueCenterViewToFighter(f.id, true, true); }

// A slip slides the fighter on as a push does, so a wall or a fighter in the way
// stops it the same way.
void queueSlide(Battle& battle, const Fighter& f, std::int32_t direction, std::int32_t cells) {
    const IntVector2 step = facingStep(direction);
    // A direction with no step, or a slide of no cells, queues nothing.
    if (cells < 1 || step == IntVector2{0, 0}) return;
    battle.queueEvent(makeKnockbackEvent(f.id, step, cells));
}

void queueNamedMessage(Battle& battle, std::uint32_t textId, const Fighter& f) {
    battle.queueMessage(formatString(getStringTable().get(textId), f.displayName(0, true, false)), 1.0);
}

// Turn-start burning (fire or lava): once per turn.
void queueBurn(Battle& battle, Fighter& f) {
    // Fire and lava in resolveCellEffectAtTurnStart both call this; the flag makes the second call
    // do nothing, so one turn burns once. The fire damage is 10 to 15.
    if (f.burnedThisTurn != 0) return;
    f.burnedThisTurn = 1;
    Damage damage;
    damage[DamageKind::Fire] = double(std::rand() % 6 + 10);
    battle.queueApplyDamage(0, f.id, damage, false, std::string());
    // Queued after the damage so the death check sees the damage already applied.
    battle.queueCheckDeath(f.id, 2, false);
}

// The larger attack damage of the two hands, used as the fighter's power to tear a web.
std::int32_t strongerHand(const Character& c) { return std::max(c.attackDamage(0, false), c.attackDamage(1, false)); }

}  // namespace

void setHitParticleService(HitParticleService service) { hitParticles() = std::move(service); }

FieldEffect* Battle::createFieldEffect(IntVector2 c, std::uint32_t kind, std::int32_t level, float multiplier) {
    if (!field.contains(c)) return nullptr;
    // Poison clouds go their own way, before the replacement and placement rules below.
    if (kind == gridid::kPoisonCloudKind) return createPoisonCloud(*this, c, level);
    // The old effect of this kind is removed first, so it is gone even when a check below then
    // refuses the new one.
    if (FieldEffect* old = field.fieldEffectOfKind(c, kind)) field.removeFieldEffect(old->id);

    const bool webOrFire = kind == gridid::kWebKind || kind == gridid::kFireKind;
    // Webs and fire are refused on water, except on the one level that allows fire on water.
    if (webOrFire && field.blockAt(c) == gridid::kWaterBlock && currentLevelId != gridid::kFireOnWaterLevel) return nullptr;
    if (webOrFire && !isCellFree(c, false)) return nullptr;
    if (kind == gridid::kWallKind) {
        if (!isCellFree(c, false)) return nullptr;
        // A wall may rise under a fighter only if that fighter is immaterial.
        if (const Fighter* f = fighterAt(c); f && !power(f->character, gridid::kPowerImmaterial)) return nullptr;
    }

    auto effect = std::make_unique<FieldEffect>();
    effect->kind = kind;
    // Worked in double so a large level times multiplier cannot overflow before turnsFrom caps it.
    const double scale = double(level) * double(multiplier);
    if (kind == gridid::kWebKind) {
        // Fire already in the cell refuses the web, and the prepared effect is dropped.
        if (field.fieldEffectOfKind(c, gridid::kFireKind)) return nullptr;  // a web burns up at once
        // Web strength, e.g. 60 at level 2, is worn down by the turn-start tearing in
        // resolveCellEffectAtTurnStart.
        effect->strength = 30 * level;
        effect->spriteId = gridid::kWebSprite;
        effect->drawingKind = 1;
        effect->sortGlobal = 120;
        effect->sortWithinRow = 140;
    } else if (kind == gridid::kWallKind) {
        effect->turnsLeft = turnsFrom((std::rand() % 5 + 3) * scale);
        effect->spriteId = (effect->id % 2) != 0 ? gridid::kWallSpriteOdd : gridid::kWallSprite;
        effect->drawingKind = 1;
        effect->sortGlobal = 120;
        effect->sortWithinRow = 128;
        effect->colourFunction = [](Color32& colour, const FieldEffect& e) {
            // The wall turns translucent in its last turn.
            colour = e.turnsLeft <= 1 ? 0xA0FFFFFFu : 0xFFFFFFFFu;
        };
        // A wall clears every other effect in its cell. The ids are gathered first because
        // removeFieldEffect changes the list being walked.
        std::vector<std::int32_t> others;
        for (const auto& e : field.effects.list)
            if (e->cell == c) others.push_back(e->id);
        for (std::int32_t id : others) field.removeFieldEffect(id);
    } else if (kind == gridid::kFireKind) {
        effect->turnsLeft = turnsFrom((std::rand() % 8 + 8) * scale);
        effect->spriteId = gridid::kFireSprite;
        effect->drawingKind = 1;
        effect->sortGlobal = 120;
        effect->sortWithinRow = 140;
        // A fighter standing in the fire shows through it (fully when invisible).
        effect->colourFunction = [](Color32& colour, const FieldEffect& e) {
            // Read at draw time through currentBattle; with no battle or nobody in the cell the
            // colour is left as it is.
            const Battle* battle = currentBattle;
            const Fighter* f = battle ? battle->fighterAt(e.cell) : nullptr;
            if (!f) return;
            colour = has(f->character, gridid::kInvisibilityEffect) ? 0xFFFFFFFFu : 0x80FFFFFFu;
        };
        // Fire burns away a web in the same cell.
        if (FieldEffect* web = field.fieldEffectOfKind(c, gridid::kWebKind)) field.removeFieldEffect(web->id);
    }
    field.addFieldEffect(std::move(effect), c);
    // A wall changes what blocks movement and sight. updatePassability moves the field's
    // passability stamp, so the vision update cannot reuse its remembered light or sight answers.
    if (kind == gridid::kWallKind) {
        field.updatePassability();
        updateVision();
    }
    // Looked up again because the effect pointer was moved into the field.
    return field.fieldEffectOfKind(c, kind);
}

FieldEffect* createPoisonCloud(Battle& battle, IntVector2 cell, std::int32_t level) {
    return fx::poisonCloudEffect(battle, cell, level);
}

void leaveBodyOnField(Fighter& fighter, bool frozen) {
    Battle* battle = currentBattle;
    if (!battle || !battle->field.contains(fighter.cell())) return;
    auto body = std::make_unique<FieldEffect>();
    body->kind = frozen ? gridid::kFrozenBodyKind : gridid::kPetrifiedBodyKind;
    body->drawOrder = 20;
    // A body stays for 1 or 2 turns.
    body->turnsLeft = 1 + std::rand() % 2;
    if (fighter.image) {
        const Texture& from = *fighter.image;
        auto copy = std::make_shared<Texture>(from.width(), from.height());
        // The picture is copied pixel by pixel into a new texture, so the frozen tint below
        // changes only the body, not the fighter's own image.
        for (std::int32_t row = 0; row < from.height(); ++row)
            for (std::int32_t col = 0; col < from.width(); ++col) copy->setPixel(col, row, from.pixel(col, row));
        if (frozen) copy->colorize(Color(7 / 255.0f, 223 / 255.0f, 242 / 255.0f, 1.0f));
        body->texture = std::move(copy);
    }
    battle->field.addFieldEffect(std::move(body), fighter.cell());
}

void Fighter::resolveCellEffectAtTurnStart() {
    Battle* battle = currentBattle;
    if (!battle || !inBattle()) return;
    Character& c = *character;
    BattleField& field = battle->field;
    // Drowning is checked before any effect in the cell acts.
    if (isInWater()) checkDrowning();

    // A turn-start function may change the list: walk a copy of the ids.
    std::vector<std::int32_t> ids;
    for (const auto& e : field.effects.list)
        if (e->cell == cell() && e->onTurnStart) ids.push_back(e->id);
    // Each id is looked up again because an earlier callback may have removed that effect. The
    // inBattle test stops the walk once the fighter has left the battle.
    for (std::int32_t effectId : ids)
        if (FieldEffect* e = field.fieldEffectById(effectId); e && e->onTurnStart && inBattle()) e->onTurnStart(*this, *e);

    if (FieldEffect* web = field.fieldEffectOfKind(cell(), gridid::kWebKind)) {
        // Swimmers, immaterial fighters, spiders, size 2 or 3 fighters and fighters with no moves
        // left are not held by webs.
        const bool free = power(&c, gridid::kPowerSwimming) || power(&c, gridid::kPowerImmaterial) ||
                          power(&c, gridid::kPowerSpider) || c.size == 2 || c.size == 3 || turn.movesLeft <= 0;
        if (!free) {
            // Strength drops by 0 to m-1 each turn; the m > 0 test avoids a modulo by zero.
            // Example: strength 60 and m 20 lose at most 19 a turn, so the web needs at least four
            // turns.
            if (const std::int32_t m = strongerHand(c); m > 0) web->strength -= std::rand() % m;
            if (web->strength < 1) {
                field.removeFieldEffect(web->id);
                queueCentreOn(*battle, *this);
                queueNamedMessage(*battle, gridid::kWebTornText, *this);
            } else if (sharedRandom().rollOpenEndedPercent(true) + 3 * c.attribute(gridid::kDexterity) < 100) {
                queueCentreOn(*battle, *this);
                battle->queueLoseAllMoves(id);
                queueNamedMessage(*battle, gridid::kStuckInWebText, *this);
            }
        }
    }

    if (field.fieldEffectOfKind(cell(), gridid::kFireKind)) queueBurn(*battle, *this);

    const std::int32_t block = field.blockAt(cell());
    // A block that hinders movement costs one move unless the fighter levitates, flies or is
    // immaterial.
    if (field.blockDefinition(block).hasFlag(BlockFlag::HinderMovement) && !has(&c, gridid::kLevitationEffect) &&
        !power(&c, gridid::kPowerFlying) && !power(&c, gridid::kPowerImmaterial))
        loseMoves(1);

    // Only flying protects from lava, not levitation. burnedThisTurn keeps lava and fire in the
    // same cell from burning twice.
    if (block == gridid::kLavaBlock && !power(&c, gridid::kPowerFlying)) queueBurn(*battle, *this);
}

void Fighter::slipOnIce(std::int32_t direction) {
    Battle* battle = currentBattle;
    if (!battle || !character) return;
    const Character& c = *character;
    if (has(&c, gridid::kLevitationEffect) || power(&c, gridid::kPowerFlying)) return;
    // Slip chance p = 0.98^dexterity, so dexterity 10 slips about 82% of the time and dexterity 0
    // always does.
    const float p = std::pow(0.98f, float(c.attribute(gridid::kDexterity)));
    if (sharedRandom().uniformReal(0.0f, 1.0f) > p) return;
    std::int32_t count = 0;
    const IntVector2 step = facingStep(direction);
    // Counts ice cells from the fighter's own cell onward in the facing direction, up to the field
    // size. With no step the loop stops after one cell.
    for (IntVector2 at = cell(); battle->field.blockAt(at) == gridid::kIceBlock && count < BattleField::kSize;
         at = at + step) {
        ++count;
        if (step == IntVector2{0, 0}) break;
    }
    // Two moves are lost for each ice cell counted; the slide then covers that many cells.
    loseMoves(2 * count);
    queueCentreOn(*battle, *this);
    queueNamedMessage(*battle, gridid::kSlipsOnIceText, *this);
    queueSlide(*battle, *this, direction, count);
}

void Fighter::spillBloodParticles(float amount) {
    if (!character) return;
    const Character& c = *character;
    const HitParticleService& service = hitParticles();
    // Pixel positions: the middle of the cell, and the bottom edge of the fighter, moved to x + 32
    // for fighters two cells wide.
    const vec2 centre{float(x * 32 + 16), float(y * 32 + 16)};
    const vec2 point{float(x * 32 + (width >= 2 ? 32 : 16)), float((y + 1) * 32)};
    if (has(&c, gridid::kManaShieldEffect)) {
        // A mana shield turns the hit into sparks, one plus a tenth of the rounded amount.
        if (service.sparks) service.sparks(centre, std::int32_t(std::lround(amount)) / 10 + 1);
        return;
    }
    if (has(&c, gridid::kPetrifyEffect)) return;
    if (c.race == gridid::kGolemRace || power(&c, gridid::kPowerGolemPieces)) {
        std::vector<Color32> colours;
        Random& drawn = effectsRandom();
        if (image && image->width() > 0 && image->height() > 0) {
            // Only opaque pixels count; give up on a picture that has too few.
            for (std::int32_t tries = 0; colours.size() < 6 && tries < 10000; ++tries) {
                const Color32 px = image->pixel(drawn.drawInt24() % image->width(), drawn.drawInt24() % image->height());
                if ((px >> 24) != 0) colours.push_back(px);
            }
        }
        if (service.golemPieces) service.golemPieces(point, colours, amount);
        return;
    }
    // The negated test also stops NaN amounts.
    if (power(&c, gridid::kPowerDoesNotBleed) || !(amount > 0.0f)) return;
    const std::int32_t height = c.getProperty(gridid::kVisibleHeightProperty);
    if (service.colourSpray) service.colourSpray(point, height, amount, c.bloodColor);
}

void splatterBlood(BattleField& field, vec2 centre, bool small, Color32 colour, bool stretch, float scale, float amount) {
    // Drops per pass are 160 or 220 times the amount, clamped at 0. Two passes, at an inner and an
    // outer radius, double the total.
    const std::int32_t drops = std::int32_t(std::clamp((small ? 160.0f : 220.0f) * amount, 0.0f, 100000.0f));
    const float radii[2] = {small ? 12.0f : 15.0f, small ? 20.0f : 24.0f};
    // Blood on the floor is only drawn: its draws never move the rules' rolls.
    Random& random = effectsRandom();
    for (float radius : radii)
        for (std::int32_t i = 0; i < drops; ++i) {
            const double angle = random.drawUnit() * 6.28318;
            const double r = random.drawUnit() * radius;
            const double dx = std::cos(angle) * r * (stretch ? 1.5 : 1.0) * scale;
            const double dy = std::sin(angle) * r * scale;
            const IntVector2 px{std::int32_t(std::lround(centre.x + 16 + dx)), std::int32_t(std::lround(centre.y + 16 + dy))};
            // Skipped before dividing, because integer division rounds toward zero: a pixel at -5
            // would land in cell 0.
            if (px.x < 0 || px.y < 0) continue;
            const IntVector2 cell{px.x / 32, px.y / 32};
            if (!field.isFreeOfObstacles(cell) || field.blockAt(cell) == gridid::kWaterBlock) continue;
            // The colour's alpha byte is masked off before jitterColor.
            field.effects.floorBlood->setPixel(px, jitterColor(std::int32_t(colour & 0xFFFFFFu)));
        }
}

void Fighter::spillBlood() {
    Battle* battle = currentBattle;
    if (!battle || !character) return;
    const Character& c = *character;
    BattleField& field = battle->field;
    const bool wide = c.size == 2 || c.size == 3;
    if (!power(&c, gridid::kPowerDoesNotBleed)) {
        const double scaleValue = c.propertyValue(gridid::kBloodScaleProperty);
        const double amountValue = c.propertyValue(gridid::kBloodAmountProperty);
        // The blood scale and amount properties count only between 0 and 100 (exclusive); any
        // other value, NaN included, gives 1.
        const float scale = scaleValue > 0.0 && scaleValue < 100.0 ? float(scaleValue) : 1.0f;
        const float amount = amountValue > 0.0 && amountValue < 100.0 ? float(amountValue) : 1.0f;
        splatterBlood(field, {float(x * 32 + (wide ? 16 : 0)), float(y * 32)}, power(&c, gridid::kPowerSmallBlood),
                      c.bloodColor, wide, scale, amount);
    }

    // Gore: the fighter's picture in 6 x 6 pieces strewn over the lower part of its
    // cells. A piece lands on the fighter's own cell, or on open floor that is not
    // water.
    if (power(&c, gridid::kPowerNoGore) || !image || !field.effects.floorBlood) return;
    // Size 2 and 3 fighters get 11 piece columns, but only size 2 gets 11 rows.
    const std::int32_t columns = c.size == 2 || c.size == 3 ? 11 : 5;
    const std::int32_t rows = c.size == 2 ? 11 : 5;
    // The spread is 58 or 26 pixels, so a 6-pixel piece starts at least 6 pixels inside the
    // fighter's width. Pieces fall 10 to 25 pixels below the fighter's top edge.
    const std::int32_t spread = (wide ? 64 : 32) - 6;
    Random& random = effectsRandom();
    for (std::int32_t j = 0; j < rows; ++j)
        for (std::int32_t i = 0; i < columns; ++i) {
            const IntVector2 at{x * 32 + random.drawInt24() % spread, y * 32 + 10 + random.drawInt24() % 16};
            const IntVector2 landed{at.x / 32, at.y / 32};
            if (landed != cell() && (!field.isFreeOfObstacles(landed) || field.blockAt(landed) == gridid::kWaterBlock))
                continue;
            field.effects.floorBlood->paint(*image, Rect(6 * i, 6 * j, 6, 6), at);
        }
}

void Fighter::splashBloodOnWall(IntVector2 wall) {
    Battle* battle = currentBattle;
    if (!battle || !character || power(character, gridid::kPowerDoesNotBleed)) return;
    BattleField& field = battle->field;
    if (!field.effects.wallBlood) return;
    const double cx = wall.x * 32 + 16.5, cy = wall.y * 32 + 16.5;
    Random& random = effectsRandom();
    // Only the blocked cells around the wall take blood, never the open floor.
    std::int32_t painted = 0;
    // Stops at 240 painted pixels or 2049 attempts. The reach is a uniform share of trunc(g * 5 +
    // 13) pixels, with g drawn from a normal distribution, so it is mostly about 13 pixels.
    for (std::int32_t attempt = 0; attempt < 2049 && painted < 240; ++attempt) {
        const double g = random.normal();
        const double theta = double(random.drawInt24() % 100000) / 99999.0 * 3.14159 * 2.0;
        const double r = double(random.drawInt24() % 100000) / 99999.0 * std::trunc(g * 5.0 + 13.0);
        const IntVector2 px{std::int32_t(cx + std::cos(theta) * r), std::int32_t(cy + std::sin(theta) * r)};
        if (px.x < 0 || px.y < 0) continue;
        const IntVector2 at{px.x / 32, px.y / 32};
        // Only cells that hold an obstacle and are not water take the splash.
        if (!field.contains(at) || field.isFreeOfObstacles(at) || field.blockAt(at) == gridid::kWaterBlock) continue;
        field.effects.wallBlood->setPixel(px, jitterColor(std::int32_t(character->bloodColor & 0xFFFFFFu)));
        ++painted;
    }
}

}  // namespace drav
