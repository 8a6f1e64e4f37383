#pragma once
// Layer: rules. Battle events of the spell rules that the battle screen may draw.
#include <cstdint>

#include "battle/BattleEvent.h"
#include "core/Geometry.h"

namespace drav {

// The screen flash of Apocalypse: white over the whole battle view, fading out.
class ApocFlashBattleEvent : public BattleEvent {
public:
    bool update(float dt) override;
    // White at the current opacity over the battle map's view.
    void render(const RenderTarget& target) override;
    float duration = 0.1f;
    float remaining = 0.1f;
    std::int32_t opacity = 255;  // the white's alpha now
};

// The new half of a divided creature slides out of the original's cell into its own
// and then shows. On its first frame it takes from the battle's damage results the
// slide offset (in cells) and then the new half's fighter id, as Divide left them.
class DivideBattleEvent : public BattleEvent {
public:
    explicit DivideBattleEvent(float duration) : duration(duration) {}
    bool update(float dt) override;
    // The new half's picture at its cell moved by drawOffset(), when the vision the
    // map is drawn with shows that cell.
    void render(const RenderTarget& target) override;
    // Where the new half is drawn now, in cells from its own cell (towards the
    // original's): -(offset) x (1 - progress).
    vec2 drawOffset() const;
    float duration;
    float elapsed = 0.0f;
    std::int32_t fighterId = 0;
    IntVector2 offset{0, 0};
    bool started = false;
};

}  // namespace drav
