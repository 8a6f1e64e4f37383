// What the party sees of the level, and which cells are lit.
#include <algorithm>
#include <cmath>

#include "core/Crc32.h"
#include "core/LineOfSight.h"
#include "rpg/Character.h"
#include "rpg/Party.h"
#include "world/Level.h"
#include "world/LevelTables.h"
#include "world/World.h"

namespace drav {

namespace {

// Effect ids are CRC-32 hashes of the effect names, computed at compile time.
constexpr std::uint32_t kLightEffect = crc32("Light");
constexpr std::uint32_t kDivineLightEffect = crc32("Divine Light");
// The character property the "Light" spell sets to its level.
constexpr std::uint32_t kLightRadiusProperty = 0xB45D1823u;

constexpr std::int32_t kDaylightRadius = 22;
constexpr std::int32_t kDarkRadius = 2;
constexpr std::int32_t kOverlandNightRadius = 1;
constexpr std::int32_t kOverlandDayRadius = 5;
// Lit cells within 13 cells of the centre, in each direction, can be seen beyond the sight radius.
constexpr std::int32_t kLitCellReach = 13;

// Hours 6 to 18 inclusive count as day.
bool isDaytime(std::int32_t hour) { return hour >= 6 && hour <= 18; }

LineOfSight sightOver(const Level& level) {
    return LineOfSight(Rect(0, 0, level.width, level.height), [&level](const IntVector2& c) {
        // A cell blocks sight when its block cannot be seen over.
        return !blockTraits(level.blockAt(c)).canSeeOver;
    });
}

}  // namespace

std::int32_t sightRadius(const SightConditions& s) {
    std::int32_t r = 0;
    // With a light radius the dark radius is that radius plus 3 (e.g. 2 gives 5); without one it
    // is 2.
    const std::int32_t dark = s.partyLightRadius > 0 ? s.partyLightRadius + 3 : kDarkRadius;
    // On large-scale levels night always gives 1, whatever light the party carries. By day the
    // party sees 5 cells in daylight, or its dark radius otherwise.
    if (s.largeScale) {
        if (!isDaytime(s.hour))
            r = kOverlandNightRadius;
        else
            r = s.partyInDaylight ? kOverlandDayRadius : dark;
    } else {
        r = s.partyInDaylight ? kDaylightRadius : dark;
    }
    // Divine Light overrides every other case, overland night included.
    if (s.divineLight) r = kDaylightRadius;
    return r;
}

// Party time is counted in seconds; e.g. 90000 gives 25 hours, which is hour 1 modulo 24.
std::int32_t currentGameHour() { return static_cast<std::int32_t>((getParty().time / 3600u) % 24u); }

bool isPartyInDaylight() {
    const std::int32_t hour = currentGameHour();
    const auto id = currentLevelId;
    // Daytime on an outdoor cell counts as daylight. Otherwise a fixed list of level ids and any
    // level marked always bright decide, some of them only by day.
    if (hasWorld())
        if (const Level* level = getWorld().level.get())
            if (isDaytime(hour) && level->contains(partyCell) && level->cells[level->indexOf(partyCell)].outdoor())
                return true;
    if (id == 24) return true;
    if (levelTraits(static_cast<std::uint32_t>(id)).alwaysBright) return true;
    if ((id == 67 || id == 14 || id == 28 || id == 29 || id == 19 || id == 31 || id == 30) && isDaytime(hour))
        return true;
    return false;
}

std::int32_t partyLightRadius() {
    PartyData& party = getParty();
    std::int32_t best = 0;
    for (int i = 0; i < party.membersEnd(); ++i) {
        const Character& c = party.member(i);
        // Dead or absent members, and members without the Light effect, add nothing.
        if (c.deadOrAbsent != 0 || c.effectStrength(kLightEffect) == 0) continue;
        const auto it = c.properties.find(kLightRadiusProperty);
        const double v = it == c.properties.end() ? 0.0 : it->second;
        if (!std::isfinite(v)) continue;
        // Non-finite values are skipped and the rest clamped before the int cast, so the cast
        // cannot overflow; the largest radius among the members wins.
        best = std::max(best, static_cast<std::int32_t>(std::clamp(v, -1e6, 1e6)));
    }
    return best;
}

void Level::updateLightMap(std::int32_t hour) {
    // The light map is rebuilt from scratch on every call.
    for (LevelCell& c : cells) c.light = 0;
    LineOfSight sight = sightOver(*this);
    for (std::int32_t y = 0; y < height; ++y) {
        for (std::int32_t x = 0; x < width; ++x) {
            LevelCell& source = cells[indexOf({x, y})];
            const float r = blockTraits(source.block).lightRadius;
            if (r > 0.0f && std::isfinite(r)) {
                // No light reaches further than the map is wide.
                const auto R = static_cast<std::int32_t>(
                    std::min<double>(std::ceil(r), static_cast<double>(std::max(width, height))));
                // R is the light radius rounded up and capped at the larger map side; the square
                // of side 2R+1 is clipped to the map, so e.g. r 3.5 scans 9 by 9.
                const Rect square = Rect(x - R, y - R, 2 * R + 1, 2 * R + 1).intersect(Rect(0, 0, width, height));
                const double r2 = static_cast<double>(r) * r;
                for (std::int32_t cy = square.y; cy < square.y + square.h; ++cy)
                    for (std::int32_t cx = square.x; cx < square.x + square.w; ++cx) {
                        const double dx = cx - x, dy = cy - y;
                        // A cell is lit when it lies strictly inside the radius and can be seen
                        // from the source; e.g. with r 3, a cell 3 away stays dark because 9 is
                        // not below 9.
                        if (dx * dx + dy * dy < r2 && sight.isVisible({x, y}, {cx, cy}, false))
                            cells[indexOf({cx, cy})].light = 255;
                    }
            }
            // Outdoor cells are lit by day whether or not any light source reaches them.
            if (isDaytime(hour) && source.outdoor()) source.light = 255;
        }
    }
    // The stored hour lets updateFieldOfView skip the rebuild until the hour changes.
    data.lightMapHour = hour;
}

void Level::updateFieldOfView(IntVector2 centre, const std::optional<Rect>& clip) {
    SightConditions s;
    s.hour = currentGameHour();
    s.largeScale = levelTraits(static_cast<std::uint32_t>(currentLevelId)).largeScale;
    s.partyInDaylight = isPartyInDaylight();
    s.partyLightRadius = partyLightRadius();
    PartyData& party = getParty();
    for (int i = 0; i < party.membersEnd(); ++i)
        if (party.member(i).effectStrength(kDivineLightEffect) != 0) s.divineLight = true;
    updateFieldOfView(centre, clip, s);
}

void Level::updateFieldOfView(IntVector2 centre, const std::optional<Rect>& clip, const SightConditions& s) {
    if (s.hour != data.lightMapHour) updateLightMap(s.hour);
    const std::int32_t r = sightRadius(s);
    std::fill(data.visible.begin(), data.visible.end(), 0);
    // visible is cleared before the empty-map return, so an empty level shows nothing.
    if (width == 0 || height == 0) return;

    LineOfSight sight = sightOver(*this);
    Rect square(centre.x - r, centre.y - r, 2 * r + 1, 2 * r + 1);
    // The clip narrows the search only for the daylight and overland-night radii.
    if (clip && (r == kDaylightRadius || r == kOverlandNightRadius)) square = square.intersect(*clip);
    auto mark = [this](const IntVector2& c) {
        if (!contains(c)) return;
        const std::size_t i = indexOf(c);
        data.visible[i] = 1;
        data.explored[i] = 1;
    };
    // Everything in sight within r becomes both visible and explored; explored is never cleared
    // here.
    sight.computeVisibleArea(centre, square, r, mark);

    const Rect lit = Rect(centre.x - kLitCellReach, centre.y - kLitCellReach, 2 * kLitCellReach + 1,
                          2 * kLitCellReach + 1)
                         .intersect(Rect(0, 0, width, height));
    for (std::int32_t x = lit.x; x < lit.x + lit.w; ++x)
        for (std::int32_t y = lit.y; y < lit.y + lit.h; ++y) {
            const std::size_t i = indexOf({x, y});
            // Lit cells within 13 of the centre that are not yet visible become visible when in
            // line of sight, so lights show beyond the sight radius in the dark.
            if (data.visible[i] || cells[i].light == 0) continue;
            if (sight.isVisible(centre, {x, y}, false)) {
                data.visible[i] = 1;
                data.explored[i] = 1;
            }
        }
}

}  // namespace drav
