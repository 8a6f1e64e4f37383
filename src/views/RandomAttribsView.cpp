/*
 * Builds the attribute screen of party creation and rolls its additions. The constructor checks
 * the member, rolls once, loads the layout and adds one row per attribute to "ContentArea": a
 * name, the shown value, a wrapped description centred on the row, and an icon cut from the strip
 * when the game has one. The roll is kept by attribute while the rows follow kRowAttribute, so
 * each row reads roll[a] for its own attribute a. Space rerolls, Escape asks to abandon, and Enter
 * writes the values into the member and queues the name screen.
 */
#include "views/RandomAttribsView.h"

#include <SDL.h>

#include <cmath>
#include <memory>
#include <stdexcept>
#include <string>

#include "core/Crc32.h"
#include "core/Random.h"
#include "core/Sound.h"
#include "core/StringTable.h"
#include "core/TextUtil.h"
#include "render/Renderer.h"
#include "render/Texture.h"
#include "rpg/Character.h"
#include "rpg/Party.h"
#include "ui/UIContainer.h"
#include "ui/UIEngine.h"
#include "views/widgets/UIMenuHeader.h"
#include "ui/UIPlatform.h"
#include "ui/UIText.h"
#include "views/PartyCreation.h"
#include "views/PartyCreationFlow.h"
#include "views/ViewIds.h"

namespace drav {

namespace {

// One 32 x 32 cell of the attribute icon strip.
class AttributeIcon : public UIComponent {
public:
    AttributeIcon(UIView& view, Texture& strip, std::int32_t cellX) : UIComponent(view), strip_(strip), cellX_(cellX) {}

    // Draws the cell at cellX_ from the strip's top 32 pixels, at the icon's own position offset
    // by the origin, with alpha blending; a hidden icon draws nothing.
    void draw(UICanvas& target, IntVector2 origin) override {
        if (!visible) return;
        SpriteDrawParams p;
        p.srcX = cellX_;
        p.srcY = 0;
        p.srcW = 32;
        p.srcH = 32;
        p.destX = origin.x + x;
        p.destY = origin.y + y;
        p.destW = 32;
        p.destH = 32;
        p.blendMode = kBlendAlpha;
        target.drawSprite(strip_, p);
    }

private:
    Texture& strip_;
    std::int32_t cellX_;
};

// The icon strip, or null when the game has none (the rows then go without icons).
Texture* attributeIconStrip(UIEngine& engine) {
    // Any exception from the lookup counts as no strip.
    try {
        return &engine.platform().textureResource(kAttributeIconStrip);
    } catch (const std::exception&) {
        return nullptr;
    }
}

std::shared_ptr<UILabel> rowLabel(UIView& view, const std::string& font, IntVector2 pos, IntVector2 size) {
    auto label = std::make_shared<UILabel>(view);
    label->setFont(font);
    label->setVerticalAlignment(1);
    label->setPosition(pos);
    label->setSize(size.x, size.y);
    return label;
}

}  // namespace

void rollAttributes(AttributeRoll& roll, const std::function<double()>& normal) {
    for (std::int32_t& r : roll) {
        const float z = static_cast<float>(normal());
        // A draw of 0 gives 4; 1 gives 5.75, shown as 6; -2.6 gives -0.55, which rounds away from
        // zero to -1.
        r = static_cast<std::int32_t>(std::roundf(z * 1.75f + 4.0f));
    }
}

void rollAttributes(AttributeRoll& roll) {
    rollAttributes(roll, [] { return sharedRandom().normal(); });
}

std::function<void(std::uint32_t)>& RandomAttribsView::soundHook() {
    // One hook for every screen; it stays empty until something assigns it, so rerolls play
    // through playSound by default.
    static std::function<void(std::uint32_t)> hook;
    return hook;
}

RandomAttribsView::RandomAttribsView(UIEngine& engine, PartyData* partyData, std::int32_t index)
    : UIView(engine), memberIndex(index), party(partyData) {
    // Checked before the member is taken, so no index outside the slots reaches party->member.
    if (!party || index < 0 || index >= kPartySlotCount)
        throw std::runtime_error("attribute screen: no party member " + std::to_string(index));
    member = &party->member(index);
    rollAttributes(roll);

    loadFromJson(kLayout);
    if (auto* header = findComponentAs<UIMenuHeader>("MenuHeader")) header->setTitle(partyCreationHeaderTitle(*party, index));

    auto* area = findComponentAs<UIContainer>("ContentArea");
    if (!area) throw std::runtime_error(std::string(kLayout) + ": no container \"ContentArea\"");
    // Eight rows share the container's height less 60: a height of 380 gives a step of 40 and puts
    // the first row at y 5.
    const std::int32_t step = (area->height - 60) / 8;
    std::int32_t y = step / 2 - 15;
    const StringTable& strings = getStringTable();
    Texture* strip = attributeIconStrip(engine);
    for (std::size_t row = 0; row < kRowAttribute.size(); ++row) {
        const std::int32_t a = kRowAttribute[row];
        auto name = rowLabel(*this, "TimesRoman", {72, y}, {50, 30});
        name->setText(strings.translate(formatText("ATTRIB_%d", {a})));
        auto value = rowLabel(*this, "TimesRoman", {230, y}, {50, 30});
        value->setText("0");
        valueLabels[row] = value.get();
        auto description = rowLabel(*this, "MainFont", {300, y}, {area->width - 300, 40});
        description->setWrap(true);
        description->setLineHeight(20);
        description->setText(strings.translate(formatText("ATTRIB_%d_DESCR", {a})));
        description->wrapText();
        // Centres the wrapped text on the row's middle at y + 15: two lines of 20 put its top at y
        // - 5.
        description->y = y + 15 - description->lineCount() * 20 / 2;
        area->addChild(name);
        area->addChild(value);
        area->addChild(description);
        if (strip) {
            auto icon = std::make_shared<AttributeIcon>(*this, *strip, kRowIconX[row]);
            icon->setPosition({20, y - 1});
            icon->setSize(32, 32);
            area->addChild(icon);
        }
        y += step;
    }
    // Shows the first roll, since the value labels were created showing 0.
    refreshValues();
}

void RandomAttribsView::rerollAttributes() {
    rollAttributes(roll);
    if (auto& hook = soundHook())
        hook(kAttributeRollSound);
    else
        playSound(kAttributeRollSound);
    refreshValues();
}

void RandomAttribsView::refreshValues() {
    for (std::size_t row = 0; row < kRowAttribute.size(); ++row) {
        const auto a = static_cast<std::size_t>(kRowAttribute[row]);
        // Shows the member's attribute plus its addition through rolledAttributeValue; the member
        // itself is not changed until accept.
        if (valueLabels[row]) valueLabels[row]->setText(std::to_string(rolledAttributeValue(member->attributes[a], roll[a])));
    }
}

void RandomAttribsView::onKeyDown(const KeyboardResult& key) {
    UIView::onKeyDown(key);
    if (key.keyCode == SDLK_SPACE)
        rerollAttributes();
    else if (key.keyCode == SDLK_ESCAPE)
        askAbandonPartyCreation(engine());
    else if (key.keyCode == SDLK_RETURN || key.keyCode == SDLK_KP_ENTER)
        accept();
}

void RandomAttribsView::accept() {
    // Writes all eight attributes by attribute index, the same values refreshValues shows, then
    // queues the name screen in creation mode; leaving by Escape keeps the attributes the member
    // had before this screen.
    for (std::size_t a = 0; a < roll.size(); ++a) member->attributes[a] = rolledAttributeValue(member->attributes[a], roll[a]);
    replaceTopView(engine(), makeChooseCharacterNameView(engine(), true, *party, memberIndex));
}

std::unique_ptr<UIView> makeRandomAttribsView(UIEngine& engine, PartyData& party, int member) {
    return std::make_unique<RandomAttribsView>(engine, &party, member);
}

}  // namespace drav
