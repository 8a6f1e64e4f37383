/*
 * Runs the ship passage chart: on construction it adds a name tag under each destination, frames
 * the row of the harbour the party is in and fills the labels. Each row's rectangle comes from its
 * chart corners rescaled as the background draws its picture, and serves the highlight, the tags
 * and the hit test alike. Clicks and keys move the frame or sail; sailing and Escape both set
 * closing_ and add one pending pop to the engine, after which further input is ignored.
 */
#include "views/TravelView.h"

#include <SDL.h>

#include <memory>

#include "core/StringTable.h"
#include "core/TextUtil.h"
#include "render/Font.h"
#include "ui/UIContainer.h"
#include "ui/UIEngine.h"
#include "ui/UIImages.h"
#include "ui/UIText.h"
#include "views/GameClearView.h"
#include "views/MessageBox.h"
#include "world/ShipTravel.h"
#include "world/World.h"

namespace drav {

namespace {

// The number of destinations; moving the frame wraps modulo this.
constexpr std::int32_t kRows = std::int32_t(travelDestinations.size());

}  // namespace

TravelView::TravelView(UIEngine& engine) : UIView(engine) {
    loadFromJson(kLayout);
    nameHarbours();
    state.currentHarbour = currentLevelId;
    // Away from a harbour (the world opens the screen only at one) the first row is
    // chosen and every row shows its fare, which is then 0.
    state.selectedRow = 0;
    for (std::int32_t row = 0; row < kRows; ++row)
        if (travelDestinations[std::size_t(row)].level == state.currentHarbour) {
            state.selectedRow = row;
            break;
        }
    refresh();
}

TravelView::RowRect TravelView::rowRect(std::int32_t row) const {
    const TravelDestination& d = travelDestinations[std::size_t(row)];
    const auto* background = findComponentAs<UIBackgroundImage>("Background");
    // With a height-matched background and a non-empty source rectangle, a chart point is scaled
    // from the source to the drawn rectangle: srcX 0, srcW 320, destW 640 and offset 0 map x 100
    // to 200. Otherwise the point is used as it is.
    auto map = [background](IntVector2 p) {
        vec2 point{float(p.x), float(p.y)};
        if (background && background->matchHeight && background->params.srcW > 0 && background->params.srcH > 0) {
            const SpriteDrawParams& bp = background->params;
            point.x = float(p.x - bp.srcX) / float(bp.srcW) * float(bp.destW) + float(background->offset.x);
            point.y = float(p.y - bp.srcY) / float(bp.srcH) * float(bp.destH) + float(background->offset.y);
        }
        return point;
    };
    const vec2 a = map(d.firstCorner), b = map(d.secondCorner);
    return {a, {b.x - a.x, b.y - a.y}};
}

// Every harbour carries its town's name under its spot on the chart, so a player sees
// where the ships go before stepping through them.
void TravelView::nameHarbours() {
    if (!root) return;
    constexpr std::int32_t kTagHeight = 18, kPadding = 6;
    for (std::int32_t row = 0; row < kRows; ++row) {
        const std::string full = travelDestinations[std::size_t(row)].name;
        // The text before " at ", or the whole name when it has none, since find then returns
        // npos.
        const std::string town = full.substr(0, full.find(" at "));
        const RowRect r = rowRect(row);
        auto label = std::make_shared<UILabel>(*this);
        label->setFont("SmallFont");
        label->setText(town);
        label->setTextColor(0xFFF0E0B0u);
        label->setHorizontalAlignment(1);
        label->setVerticalAlignment(1);
        // The tag is the text width plus 6 pixels each side, centred under the spot and 4 pixels
        // below its bottom.
        const std::int32_t width = label->font().textWidth(town.c_str()) + 2 * kPadding;
        const IntVector2 at{std::int32_t(r.position.x + r.size.x / 2.0f) - width / 2,
                            std::int32_t(r.position.y + r.size.y) + 4};
        auto tag = std::make_shared<UIPanel>(*this);
        // harbourAt finds the tag again by this name.
        tag->name = "HarbourTag" + std::to_string(row);
        tag->backgroundColor = 0xB0201810u;
        tag->borderColor = 0;
        tag->setPosition(at);
        tag->setSize(width, kTagHeight);
        label->name = "HarbourName" + std::to_string(row);
        label->setPosition(at);
        label->setSize(width, kTagHeight);
        root->addChild(tag);
        root->addChild(label);
    }
}

void TravelView::refresh() {
    const TravelDestination& d = travelDestinations[std::size_t(state.selectedRow)];
    const RowRect r = rowRect(state.selectedRow);
    if (UIComponent* selection = findComponent("Selection")) {
        selection->setPosition({int(r.position.x), int(r.position.y)});
        selection->setSize(int(r.size.x), int(r.size.y));
    }
    if (auto* label = findComponentAs<UILabel>("DestinationLabel")) label->setText(d.name);
    if (auto* price = findComponentAs<UILabel>("TravelPrice")) {
        // The party's own harbour shows the here-text; any other shows the fare travelPrice gives
        // from the current harbour.
        if (d.level == state.currentHarbour)
            price->setText(getStringTable().get(kTravelHereText));
        else
            price->setText(formatString(getStringTable().get(kTravelFareText), travelPrice(state.currentHarbour, d.level)));
    }
}

void TravelView::sailToSelected() {
    const std::int32_t level = travelDestinations[std::size_t(state.selectedRow)].level;
    // Confirming the harbour the party is in neither sails nor closes.
    if (level == state.currentHarbour) return;
    // Marked closing before travelling, so input arriving before the pop is ignored.
    closing_ = true;
    ++engine().pendingPops;
    travelByShip(level);
}

// Spots are half-open, so a point on a right or bottom edge belongs to no spot; the tag test uses
// the point relative to the tag. The first row matching either way wins.
std::int32_t TravelView::harbourAt(IntVector2 point) const {
    for (std::int32_t row = 0; row < kRows; ++row) {
        const RowRect r = rowRect(row);
        if (float(point.x) >= r.position.x && float(point.x) < r.position.x + r.size.x &&
            float(point.y) >= r.position.y && float(point.y) < r.position.y + r.size.y)
            return row;
        if (const UIComponent* tag = findComponent("HarbourTag" + std::to_string(row));
            tag && tag->containsLocal(point.x - tag->x, point.y - tag->y))
            return row;
    }
    return -1;
}

// A click on a harbour's spot or name frames it, a click on the framed one sails, as
// a list takes its clicks. Every component under the mouse reports the click; the
// root's report alone is taken, so that one click is one step.
void TravelView::onClick(const UIClickEvent& click) {
    // Clicks reported by children are ignored, so one click moves one step.
    if (closing_ || !root || click.component != root.get()) return;
    const std::int32_t row = harbourAt({click.x, click.y});
    if (row < 0) return;
    if (row == state.selectedRow) {
        sailToSelected();
    } else {
        state.selectedRow = row;
        refresh();
    }
}

void TravelView::onKeyDown(const KeyboardResult& key) {
    if (closing_) return;
    switch (key.keyCode) {
        case SDLK_RETURN:
        case SDLK_SPACE:
        case SDLK_KP_ENTER:
            sailToSelected();
            break;
        // Escape closes the screen without sailing.
        case SDLK_ESCAPE:
            closing_ = true;
            ++engine().pendingPops;
            break;
        case SDLK_RIGHT:
        case SDLK_DOWN:
        case SDLK_KP_2:
        case SDLK_KP_6:
            // The last row wraps to row 0.
            state.selectedRow = (state.selectedRow + 1) % kRows;
            refresh();
            break;
        case SDLK_LEFT:
        case SDLK_UP:
        case SDLK_KP_4:
        case SDLK_KP_8:
            // Adding kRows keeps the value non-negative, so row 0 wraps to the last row.
            state.selectedRow = (state.selectedRow + kRows - 1) % kRows;
            refresh();
            break;
        default:
            break;
    }
}

// Each callback does nothing when there is no main interface engine.
void installShipTravelScreenServices() {
    ShipTravelServices& s = shipTravelServices();
    s.openTravelView = [] {
        if (UIEngine* engine = mainUIEngine()) engine->pushView(std::make_unique<TravelView>(*engine));
    };
    s.showMessage = [](const std::string& text) {
        if (UIEngine* engine = mainUIEngine()) pushMessageBox(*engine, text);
    };
    s.openGameClearView = [] {
        if (UIEngine* engine = mainUIEngine()) engine->pushView(std::make_unique<GameClearView>(*engine));
    };
}

}  // namespace drav
