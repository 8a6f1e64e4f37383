#pragma once
// The automap: the explored cells of a level as a small coloured map. Three modes:
// the plain map of the party's level with a pulsing ring on the party; gate travel,
// where a cursor picks an explored cell the party could stand on (possibly on a
// second level) and the party is carried there; and a place shown from a
// conversation, which puts the world on that level while the screen is open.
#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "core/Geometry.h"
#include "ui/UIComponent.h"
#include "ui/UIView.h"

namespace drav {

class Level;
class Texture;
struct AutomapParams;

// Texts of the automap and gate travel (string table).
inline constexpr std::uint32_t kAutomapTitle = 0xD9771893u;
inline constexpr std::uint32_t kAutomapGateTravelTitle = 0xB1F90074u;
inline constexpr std::uint32_t kAutomapCannotGoThereText = 0x3E2BB447u;
inline constexpr std::uint32_t kGateTravelForbiddenText = 0x28774132u;
inline constexpr std::uint32_t kGateTravelArrivedText = 0xA8F7EDC2u;

// The map itself: the level's explored cells in their blocks' map colours, the
// gate-travel crosshair or the ring on the marked cell. A map larger than the
// component scrolls: only the window at `scroll` (map pixels) is shown.
class UIAutomapView : public UIComponent {
public:
    static constexpr Color32 kCursorFree = 0xFFFFFFFFu;
    static constexpr Color32 kCursorBlocked = 0xFFFF0000u;
    static constexpr std::int32_t kRingSize = 36;

    UIAutomapView(UIView& view, Level* level);
    ~UIAutomapView() override;

    void draw(UICanvas& target, IntVector2 origin) override;

    // The size of one cell in pixels; 0 without a level.
    IntVector2 cellSize() const;
    // The whole map's size in pixels (cells times cell size).
    IntVector2 mapSize() const;
    // A new level to draw: the textures are made again.
    void setLevel(Level* newLevel);
    // The cell size to draw with (at least 1); the component keeps its own size.
    void setCellSize(std::int32_t pixels);
    // Moves the shown window so that the cell is inside it, centred when it must move.
    void scrollTo(IntVector2 cell);
    // Moves the shown window by cells, kept inside the map.
    void scrollBy(IntVector2 cells);
    void setCell(IntVector2 c);

    // Opaque black with every explored cell filled with its block's map colour.
    const Texture& mapTexture();
    // Transparent with the crosshair through the cursor cell.
    const Texture& cursorTexture();
    // The crosshair's colour: free when the party could stand on the explored cell.
    Color32 cursorColour() const;

    // The ring's alpha at a pixel of the 36 x 36 marker texture.
    static std::uint8_t ringAlpha(std::int32_t px, std::int32_t py);
    // The ring's pulsing alpha at a running time in seconds.
    static std::uint8_t pulseAlpha(float seconds);

    Level* level = nullptr;
    IntVector2 cell{-1, -1};
    bool cursorMode = false;
    IntVector2 scroll{0, 0};  // top-left of the shown window, map pixels

private:
    void clampScroll();

    std::int32_t cellPixels_ = 1;
    std::unique_ptr<Texture> map_;
    std::unique_ptr<Texture> cursor_;
    std::unique_ptr<Texture> ring_;
    IntVector2 cursorDrawn_{-2, -2};
};

class AutomapView : public UIView {
public:
    static constexpr const char* kLayout = "UI/Views/Automap.json";
    static constexpr std::int32_t kModeView = 0;
    static constexpr std::int32_t kModeGateTravel = 1;
    static constexpr std::int32_t kModeShowPlace = 2;
    // Key of the party's quest data holding the second level gate travel may switch to.
    static constexpr std::int32_t kGateSecondLevelKey = 56;
    // The smallest cell drawn; a larger level scrolls instead of shrinking further.
    static constexpr std::int32_t kMinCellPixels = 3;

    struct GateTravelChoice {
        bool cancelled = true;
        std::int32_t levelId = 0;
        IntVector2 cell;
    };
    class GateTravelCallback {
    public:
        virtual ~GateTravelCallback() = default;
        virtual void travelTo(const GateTravelChoice& choice) = 0;
    };

    AutomapView(UIEngine& engine, const AutomapParams& params);

    void onKeyDown(const KeyboardResult& key) override;
    void onClick(const UIClickEvent& click) override;
    void onMousePress(std::int32_t x, std::int32_t y, std::int32_t button) override;

    // Places the map below the header, centred, and fits the cell size.
    void applyLayout();
    UIAutomapView& map() const { return *map_; }

    std::int32_t mode = kModeView;
    std::int32_t shownLevelId = 0;
    std::int32_t partyLevelId = 0;
    GateTravelCallback* callback = nullptr;
    std::map<std::int32_t, IntVector2> cursorMemory;
    bool levelSwitchOffered = false;

private:
    void close();
    void moveCursor(IntVector2 cell);
    void choose();
    void switchLevel();
    void returnToPartyLevel();

    std::shared_ptr<UIAutomapView> map_;
};

struct AutomapParams {
    std::int32_t mode = AutomapView::kModeView;
    Level* level = nullptr;
    IntVector2 position;
    std::string comment;
    std::int32_t levelId = 0;
    AutomapView::GateTravelCallback* callback = nullptr;
};

void pushAutomapView(UIEngine& engine, const AutomapParams& params);

// The gate-travel spell: refused (a message in the log) on a level that forbids it,
// otherwise the automap opens in gate-travel mode over the party's level. True when
// the map opened.
bool startGateTravel(UIEngine& engine);

namespace legacy {
// The one receiver of gate-travel choices: puts the party on the chosen cell of the
// level the automap left the world on.
class GTCallback : public AutomapView::GateTravelCallback {
public:
    static GTCallback& instance();
    void travelTo(const AutomapView::GateTravelChoice& choice) override;

    UIEngine* engine = nullptr;  // whose exploration screen follows the party
};
}  // namespace legacy

}  // namespace drav
