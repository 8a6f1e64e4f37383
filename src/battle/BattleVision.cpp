#include "battle/BattleVision.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "battle/Battle.h"
#include "battle/BattleGridIds.h"
#include "rpg/Character.h"
#include "world/Level.h"

namespace drav {

namespace {

constexpr std::uint8_t kLightMask = 0x0F;
constexpr std::uint8_t kSightMask = 0xF0;
constexpr std::uint8_t kNotSeen = 16;
constexpr std::uint8_t kSeen = 32;

bool canBeViewer(const Fighter& f) {
    const Character* c = f.character;
    return c && c->deadOrAbsent == 0 && !c->hasEffect(gridid::kRealityRippleEffect) &&
           !c->hasEffect(gridid::kBlindnessEffect);
}

// dst[i] |= src[i] for every byte, eight at a time: byte by byte this runs on every
// step of every fighter, and the compiler cannot tell the two buffers apart.
void orBytes(std::vector<std::uint8_t>& dst, const std::vector<std::uint8_t>& src) {
    const std::size_t n = std::min(dst.size(), src.size());
    std::size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        std::uint64_t a = 0, b = 0;
        std::memcpy(&a, dst.data() + i, 8);
        std::memcpy(&b, src.data() + i, 8);
        a |= b;
        std::memcpy(dst.data() + i, &a, 8);
    }
    for (; i < n; ++i) dst[i] = std::uint8_t(dst[i] | src[i]);
}

// A fighter of the battle's ordinary range: in battle and shown on the field.
bool presentInBattle(const Fighter& f) { return f.inBattle() && f.present != 0; }

std::int32_t flareRadius(const FieldEffect& e) {
    const bool greater = e.kind == gridid::kGreaterFlareKind;
    std::int32_t radius = greater ? 10 : 7;
    const std::int32_t limit = greater ? 3 : 2;
    if (e.growth > 0)
        radius -= e.growth;
    else if (e.turnsLeft <= limit)
        radius -= (limit - e.turnsLeft) + 1;
    return radius;
}

}  // namespace

BattleVision::BattleVision(const Level* level, bool exploredOnly, IntVector2 worldOrigin)
    : worldOrigin(worldOrigin), level(level), exploredOnly(exploredOnly) {
    cells.assign(std::size_t(width) * std::size_t(height), 0);
}

void BattleVision::clear() {
    // The sight answers are put aside: an update with the same eyes takes them back.
    if (memo_.valid && !memo_.cleared) {
        memo_.sight.resize(cells.size());
        for (std::size_t i = 0; i < cells.size(); ++i) memo_.sight[i] = std::uint8_t(cells[i] & kSightMask);
        memo_.cleared = true;
    }
    std::fill(cells.begin(), cells.end(), std::uint8_t(0));
}

void BattleVision::addSide(std::int32_t side) {
    for (std::int32_t i = 0; i < sideCount; ++i)
        if (sides[std::size_t(i)] == side) return;
    if (sideCount < kMaxSides) sides[std::size_t(sideCount++)] = side;
}

void BattleVision::addViewer(IntVector2 cell, std::int32_t radius) {
    if (viewerCount >= kMaxViewers) return;
    viewers[std::size_t(viewerCount++)] = {cell, radius};
}

void BattleVision::update(const Battle& battle) {
    // The viewers, as the rules gather them.
    viewerCount = 0;
    bool fighterGone = false;
    for (std::int32_t id : fighterIds) {
        const Fighter* f = battle.findFighter(id);
        // A fighter that left the map ends the update: its cells stay dark.
        if (!f) {
            fighterGone = true;
            break;
        }
        if (canBeViewer(*f)) addViewer(f->cell(), f->character->visibilityRadius() + 8);
    }
    if (fighterGone) {
        clear();
        memo_.valid = false;
        return;
    }
    for (std::int32_t s = 0; s < sideCount; ++s)
        for (const auto& [id, f] : battle.fighters) {
            if (viewerCount >= kMaxViewers) break;
            if (f && f->side == sides[std::size_t(s)] && presentInBattle(*f) && canBeViewer(*f))
                addViewer(f->cell(), f->character->visibilityRadius() + 8);
        }

    // What the light depends on: the field's sight classes and, in the dark, every
    // light (the viewers' own included). Fighters step far more often than any of
    // that changes, and most steps move no light at all (in daylight none does), so
    // the light is worked out again only when its inputs differ from last time.
    const BattleField& field = battle.field;
    const bool lit = battle.isLit();
    lights_.clear();
    if (!lit) {
        for (const auto& [id, f] : battle.fighters)
            if (f && presentInBattle(*f) && f->character->hasEffect(gridid::kLightEffect)) {
                const double level = f->character->propertyValue(gridid::kLightLevelProperty);
                const std::int32_t strength = std::isfinite(level) && std::abs(level) < 1e6 ? std::int32_t(level) : 0;
                lights_.push_back({f->cell(), 10 + 2 * strength});
            }
        for (const LightSource& light : field.effects.lightSources) lights_.push_back({light.cell, light.radius});
        for (const auto& e : field.effects.list) {
            if (e->kind == gridid::kFireKind)
                lights_.push_back({e->cell, 2});
            else if (e->kind == gridid::kFlareKind || e->kind == gridid::kGreaterFlareKind)
                lights_.push_back({e->cell, flareRadius(*e)});
        }
        for (std::int32_t i = 0; i < viewerCount; ++i)
            lights_.push_back({viewers[std::size_t(i)].cell, viewers[std::size_t(i)].radius});
    }
    const bool sameField = memo_.valid && memo_.battle == &battle && memo_.fieldStamp == passabilityStamp(field);
    const bool sameLight = sameField && memo_.lit == lit && memo_.lights == lights_;
    const bool sameViewers = sameField && memo_.viewerCount == viewerCount &&
                             std::equal(viewers.begin(), viewers.begin() + viewerCount, memo_.viewers.begin(),
                                        [](const Viewer& a, const Viewer& b) { return a.cell == b.cell && a.radius == b.radius; });

    // Nothing the cells depend on moved (a cast makes every fighter look again, most
    // of them from where they stood): they stand as they are, sight answers included.
    if (sameViewers && sameLight && !memo_.cleared && !lightAddedSince_) return;
    // The sight answers hold while the same eyes look at the same walls (whatever
    // the light does, and through a clear() in between).
    if (sameViewers && memo_.cleared)
        std::copy(memo_.sight.begin(), memo_.sight.end(), cells.begin());
    else if (sameViewers)
        for (std::uint8_t& cell : cells) cell = std::uint8_t(cell & kSightMask);
    else
        std::fill(cells.begin(), cells.end(), std::uint8_t(0));
    memo_.cleared = false;
    // The light as it was computed (whatever was added to the cells since), or anew.
    if (sameLight) {
        orBytes(cells, memo_.light);
    } else {
        if (lit) {
            for (IntVector2 c : rect)
                if (field.sightClassAt(c) != 2) cells[indexOf(c)] = std::uint8_t(cells[indexOf(c)] | 3);
        } else {
            for (const LightRecord& light : lights_) addLight(battle, light.cell, light.radius);
        }
        memo_.light.resize(cells.size());
        for (std::size_t i = 0; i < cells.size(); ++i) memo_.light[i] = std::uint8_t(cells[i] & kLightMask);
    }
    memo_.valid = true;
    memo_.battle = &battle;
    memo_.fieldStamp = passabilityStamp(field);
    sightStamp_ = memo_.fieldStamp;
    memo_.lit = lit;
    memo_.lights.swap(lights_);
    memo_.viewerCount = viewerCount;
    memo_.viewers = viewers;
    lightAddedSince_ = false;
}

void BattleVision::addLight(const Battle& battle, IntVector2 centre, std::int32_t radius) {
    if (radius <= 0) return;
    lightAddedSince_ = true;
    const float r = float(radius);
    for (std::int32_t y = centre.y - radius; y <= centre.y + radius; ++y)
        for (std::int32_t x = centre.x - radius; x <= centre.x + radius; ++x) {
            const IntVector2 c{x, y};
            if (!rect.contains(c)) continue;
            const std::int32_t d2 = (x - centre.x) * (x - centre.x) + (y - centre.y) * (y - centre.y);
            if (d2 > radius * radius) continue;
            const float d = std::sqrt(float(d2));
            const std::uint8_t level = d < r - 2.1f ? 3 : d < r - 1.1f ? 2 : 1;
            std::uint8_t& cell = cells[indexOf(c)];
            // Enclosed cells (the inside of thick walls) are lit only right next to the light.
            if ((cell & kLightMask) < level && (battle.field.sightClassAt(c) != 2 || d2 < 3))
                cell = std::uint8_t((cell & kSightMask) | level);
        }
}

std::int32_t BattleVision::storedLight(IntVector2 cell) const {
    return rect.contains(cell) ? cells[indexOf(cell)] & kLightMask : 0;
}

bool BattleVision::anyViewerSees(const Battle& battle, IntVector2 cell) const {
    for (std::int32_t i = 0; i < viewerCount; ++i)
        if (battle.field.hasLineOfSight(viewers[std::size_t(i)].cell, cell)) return true;
    return false;
}

std::int32_t BattleVision::lightAt(const Battle& battle, IntVector2 cell) {
    if (!rect.contains(cell)) return 0;
    if (const std::uint64_t stamp = passabilityStamp(battle.field); stamp != sightStamp_) {
        for (std::uint8_t& c : cells) c = std::uint8_t(c & kLightMask);
        sightStamp_ = stamp;
    }
    std::uint8_t& entry = cells[indexOf(cell)];
    const std::int32_t light = entry & kLightMask;
    if (light == 0) return 0;
    if ((entry & kSightMask) == 0) entry = std::uint8_t(entry | (anyViewerSees(battle, cell) ? kSeen : kNotSeen));
    return (entry & kSightMask) == kSeen ? light : 0;
}

bool BattleVision::exploredAt(IntVector2 cell) const {
    if (!level) return true;
    const IntVector2 world{worldOrigin.x + cell.x / 6, worldOrigin.y + cell.y / 6};
    if (!level->contains(world)) return false;
    const std::size_t i = level->indexOf(world);
    return i < level->data.explored.size() && level->data.explored[i] != 0;
}

std::int32_t BattleVision::displayLevel(const Battle& battle, IntVector2 cell) {
    if (!rect.contains(cell)) return 0;
    if (exploredOnly && !exploredAt(cell)) return 0;
    if (battle.field.sightClassAt(cell) == 2) return 0;
    return 1 + lightAt(battle, cell);
}

bool Battle::isLit() const {
    if (lighting == 0) return true;
    if (lighting != 1) return false;
    for (const auto& [id, f] : fighters)
        if (f && f->inBattle() && f->present && f->character->hasEffect(gridid::kDivineLightEffect)) return true;
    return false;
}

void Battle::updateVision() {
    Fighter* f = activeFighter;
    if (!f) return;
    if (f->aiControlled == 0) {
        if (f->vision) f->vision->update(*this);
    } else if (sharedVision) {
        sharedVision->clear();
        sharedVision->update(*this);
    }
}

}  // namespace drav
