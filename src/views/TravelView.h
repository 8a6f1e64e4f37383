#pragma once
// The ship passage screen of the harbours: a sea chart with the four harbours, a
// highlight over the chosen one, its name and the fare from the harbour the party
// stands in. Confirming another harbour sails there (the world's ship travel pays,
// moves the party and lets the voyage pass); the screen then closes.
#include <cstdint>

#include "core/Geometry.h"
#include "ui/UIView.h"

namespace drav {

// The fare line's texts: the harbour the party is in, and "%d" gold to another.
inline constexpr std::uint32_t kTravelHereText = 0x81964049u;
inline constexpr std::uint32_t kTravelFareText = 0xF0FAE949u;

class TravelView : public UIView {
public:
    static constexpr const char* kLayout = "UI/Views/Travel.json";
    static constexpr const char* kName = "Travel";

    explicit TravelView(UIEngine& engine);

    void onKeyDown(const KeyboardResult& key) override;
    void onClick(const UIClickEvent& click) override;

    // The row whose spot or name tag holds the point (the root's coordinates), or -1.
    std::int32_t harbourAt(IntVector2 point) const;
    // The row's spot on the screen: the chart corners mapped as the background draws
    // its picture; the first corner and the size.
    struct RowRect {
        vec2 position;
        vec2 size;
    };
    RowRect rowRect(std::int32_t row) const;
    // Places the highlight and writes the row's name and fare.
    void refresh();

    struct State {
        std::int32_t selectedRow = 0;
        std::int32_t currentHarbour = 0;
    } state;

private:
    // A name tag under each harbour's spot.
    void nameHarbours();
    // Sails to the framed harbour, unless the party is in it, and closes the screen.
    void sailToSelected();

    bool closing_ = false;
};

// Makes the world's ship travel open this screen and the end of the game its
// closing screen.
void installShipTravelScreenServices();

}  // namespace drav
