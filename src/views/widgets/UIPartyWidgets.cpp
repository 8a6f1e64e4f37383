/*
 * Draws the exploration screen's party panels and character portraits, and works out the coloured
 * status letters they show. panelStatusLetters turns a character's death, hunger, spell effects,
 * conditions, hallucination, enfeeblement and burden flags into an ordered, capped list of
 * letters. UIPCPanel::draw resolves memberIndex to a party or hired character through
 * shownCharacter. It then draws the frame, name, picture or tombstone, hit-point and mana bars,
 * and those letters. UICharacterEntityImage draws one portrait with a drop highlight that
 * onDragOver sets and update clears, and fades and skull-marks dead characters.
 */
#include "views/widgets/UIPartyWidgets.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <set>

#include "render/Font.h"
#include "render/Renderer.h"
#include "rpg/Character.h"
#include "rpg/CharacterUpkeep.h"
#include "rpg/DerivedStats.h"
#include "rpg/Party.h"
#include "rpg/RpgIds.h"
#include "spells/SpellDatabase.h"
#include "views/widgets/StatusColours.h"
#include "ui/UIEngine.h"
#include "ui/UIPlatform.h"
#include "ui/UIText.h"
#include "ui/UIView.h"

namespace drav {

namespace {

constexpr Color32 kManaBlue = 0xFF0000E2u;
constexpr std::int32_t kLineHeight = 19;
constexpr std::int32_t kPictureSize = 32;

// The tombstones on the legacy atlas (texture 0): a golem gets a heap of stones.
constexpr Rect kTombstone{256, 160, 32, 32};
constexpr Rect kGolemTombstone{288, 160, 32, 32};

// The channels of a colour times a factor, each at most 255.
Color32 scaleColour(Color32 c, float factor) {
    // Each 8-bit channel, alpha included, is scaled and clamped. A channel of 0x80 times 2 gives
    // 256, which is clamped to 255, and an alpha of 255 stays 255 for any factor of 1 or more.
    auto channel = [&](int shift) {
        const float v = float((c >> shift) & 0xFFu) * factor;
        return std::uint32_t(std::clamp(v, 0.0f, 255.0f)) << shift;
    };
    return channel(24) | channel(16) | channel(8) | channel(0);
}

}  // namespace

Color32 hitPointBarColour(double fraction) {
    // Thresholds are checked in rising order: 0.2 gives red, 0.5 gives yellow, and 0.66 or more
    // gives green.
    if (fraction < 0.33) return 0xFFFF0000u;
    if (fraction < 0.66) return 0xFFFFF620u;
    return 0xFF00D600u;
}

std::vector<PanelStatusLetter> panelStatusLetters(const Character& member) {
    std::vector<PanelStatusLetter> out;
    auto add = [&](char letter, Color32 colour) {
        // Letters past kPanelStatusLetterLimit are dropped silently, so the groups added last are
        // the first to go.
        if (out.size() < kPanelStatusLetterLimit) out.push_back({letter, colour});
    };
    // A dead or absent member shows only 'D', whatever else applies.
    if (member.deadOrAbsent != 0) {
        add('D', kStatusDeadGrey);
        return out;
    }
    if (member.race != kRaceGolem) {
        // A food fraction below 0.1 gives a red 'S', and 0.1 up to 0.45 gives a red 'H'. 0.9 and
        // above gives a grey 'S', and anything in between shows nothing, so 0.6 adds no letter.
        const double f = member.foodFraction();
        if (f < 0.1) add('S', kStatusWarningRed);
        else if (f < 0.45) add('H', kStatusWarningRed);
        else if (f >= 0.9) add('S', kStatusSatedGrey);
    }
    // Effects and conditions that share a letter and colour show it once.
    std::set<std::pair<char, Color32>> shown;
    // shown is shared by the spell loop and the condition loop, so a condition with the same
    // letter and colour as a spell effect is also dropped.
    auto addOnce = [&](char letter, Color32 colour) {
        if (shown.insert({letter, colour}).second) add(letter, colour);
    };
    const std::set<std::uint32_t> effects = member.activeEffectIds();
    const SpellDatabase& spells = SpellDatabase::instance();
    for (const std::uint32_t id : effects) {
        // Effect ids without a spell record are skipped here, but they can still show through
        // conditionDisplay below.
        if (!spells.contains(id)) continue;
        const Spell& spell = spells.find(id);
        if (spell.hasStatusLetter()) addOnce(spell.statusLetter, spell.statusColor);
    }
    for (const std::uint32_t id : effects)
        if (const ConditionDisplay* c = conditionDisplay(id)) addOnce(char(c->letter), c->color);
    if (member.isHallucinating()) add('H', kStatusHallucinationTeal);
    if (member.hasEffect(kEnfeebledEffect)) add('E', kStatusEnfeebledGrey);
    // A burdened member shows 'B'. Only a member that is not burdened but overloaded shows 'B'
    // followed by '!'.
    if (member.flags & kCharacterBurdened) {
        add('B', kStatusBurdenGrey);
    } else if (member.flags & kCharacterOverloaded) {
        add('B', kStatusBurdenGrey);
        add('!', kStatusBurdenGrey);
    }
    return out;
}

UIPCPanel::UIPCPanel(UIView& view) : UIPanel(view) {
    smallFont_ = &view.engine().platform().font("SmallFont");
    mainFont_ = &view.engine().platform().font("MainFont");
    backgroundColor = 0xFF000000u;
    borderColor = view.theme().componentBorderColor;
}

UIPCPanel::~UIPCPanel() = default;

Character* UIPCPanel::shownCharacter() const {
    if (memberIndex < 0) return nullptr;
    PartyData& party = getParty();
    // Indexes below kPartySlotCount are party slots. Higher ones count into the hired characters,
    // and an index past their end shows nothing.
    if (memberIndex < kPartySlotCount) return &party.member(memberIndex);
    const auto& hired = party.hiredCharacters();
    const auto n = std::size_t(memberIndex - kPartySlotCount);
    return n < hired.size() ? hired[n].get() : nullptr;
}

void UIPCPanel::draw(UICanvas& target, IntVector2 origin) {
    if (!visible) return;
    const Character* shown = shownCharacter();
    if (!shown) return;
    PartyData& party = getParty();
    const Character& member = *shown;
    const bool hired = memberIndex >= kPartySlotCount;
    // A hired character's panel lays its lines out by its own height, and leaves the
    // picture out where it would not fit.
    const bool withPicture = !hired || height >= 96;
    const IntVector2 a{origin.x + x, origin.y + y};
    const float t = view().timer;
    const UITheme& theme = view().theme();
    UIPlatform& platform = view().engine().platform();

    // 1. The frame: the active member's stands out.
    if (party.members->activeMember != memberIndex) {
        // The frame colours are fields kept between draws, so every branch sets both before
        // UIPanel::draw uses them.
        backgroundColor = 0xFF000000u;
        borderColor = theme.componentBorderColor;
    } else if (highlightMode == 1) {
        // c swings between 1 and 2 with the timer. The border is the selection colour scaled by 1
        // to 2, and the background is a grey of 0.06 * c * 255, from 15 up to 30 per channel.
        const float c = std::sin(3.0f * t) * 0.5f + 1.5f;
        borderColor = scaleColour(theme.selectionBarColor, c);
        const auto grey = std::uint32_t(std::clamp(0.06f * c, 0.0f, 1.0f) * 255.0f);
        backgroundColor = 0xFF000000u | grey << 16 | grey << 8 | grey;
    } else {
        borderColor = theme.selectionBarColor;
        backgroundColor = 0xFF000000u;
    }
    UIPanel::draw(target, origin);

    const bool dead = member.deadOrAbsent != 0;
    const std::int32_t centre = a.x + width / 2;

    // 2. The name.
    const std::int32_t nameWidth = uiTextWidth(*smallFont_, member.name);
    // The name is centred and placed at 6/125 of the panel height, so a 125-pixel panel puts it 6
    // pixels down.
    target.drawText(*smallFont_, member.name.c_str(), centre - nameWidth / 2, a.y + height * 6 / 125,
                    dead ? kStatusDeadGrey : theme.textColor, kLineHeight);

    // 3. The picture.
    const std::int32_t pictureY = a.y + height * 35 / 125;
    if (withPicture && dead) {
        // A dead member shows a tombstone cut from sprite texture 0, and a golem shows the heap of
        // stones.
        const Rect source = member.race == kRaceGolem ? kGolemTombstone : kTombstone;
        target.drawSprite(platform.spriteTexture(0),
                          SpriteDrawParams::region(source, {centre - kPictureSize / 2, pictureY}));
    } else if (withPicture) {
        const SpriteDef& s = member.defaultSprite;
        // A living member's sprite is centred by its own width, at 35/125 of the panel height.
        target.drawSprite(platform.spriteTexture(s.textureIndex),
                          SpriteDrawParams::region(s.rect(), {centre - s.w / 2, pictureY}));
    }

    // 4. The bars.
    if (!dead) {
        const std::int32_t windowHeight = view().engine().windowSize().y;
        // The bar thickness follows the window, not the panel: a 600-pixel window gives 6 pixels,
        // a 1080-pixel one gives 10.
        const std::int32_t b = windowHeight * 6 / 600;
        // Hired panels place the first bar at 78/125 of their own height. Party panels place it at
        // 78/600 of the window height.
        const std::int32_t y1 = a.y + (hired ? height * 78 / 125 : windowHeight * 78 / 600);
        auto bar = [&](std::int32_t top, double fraction, Color32 colour) {
            target.drawRect(Rect(a.x + 4, top, width - 8, b), theme.componentBorderColor);
            // The fill sits inside the one-pixel outline. A 100-wide panel at half health fills
            // int(90 * 0.5) = 45 pixels.
            const auto fill = std::int32_t(double(width - 10) * fraction);
            if (fill > 0) target.fillRect(Rect(a.x + 5, top + 1, fill, b - 2), colour);
        };
        // Fractions are stored from 0 to 65535, so 32767 reads as about 0.5.
        const double hp = member.hitPointFraction / 65535.0;
        bar(y1, hp, hitPointBarColour(hp));
        // Only members with known spells get a mana bar, 2 pixels under the hit-point bar.
        if (!member.knownSpells.empty()) bar(y1 + b + 2, member.manaFraction / 65535.0, kManaBlue);
    }

    // 5. The status letters, one after the other.
    std::int32_t letterX = a.x + 5;
    const std::int32_t letterY = a.y + height * 97 / 125;
    for (const PanelStatusLetter& s : panelStatusLetters(member)) {
        const char text[2] = {s.letter, 0};
        // drawText returns the width it drew, which moves the next letter along.
        letterX += target.drawText(*mainFont_, text, letterX, letterY, s.colour, kLineHeight);
    }
}

}  // namespace drav

namespace drav {

UICharacterEntityImage::UICharacterEntityImage(UIView& view, Character* shown) : UILegacyImage(view), character(shown) {
    if (character) {
        setSprite(character->defaultSprite);
        // A dead or absent character's portrait draws at alpha 150, and any other at 255. A null
        // character keeps the image's defaults.
        alpha = character->deadOrAbsent != 0 ? 150 : 255;
    }
    // A pack without the skull only loses the mark, never the screen.
    try {
        // Any exception while loading the skull leaves an empty sprite. draw recognises it by its
        // zero size and skips the skull.
        skullSprite = view.engine().platform().sprite("Misc1/Skull");
    } catch (const std::exception&) {
        skullSprite = SpriteDef{};
    }
}

UICharacterEntityImage::~UICharacterEntityImage() = default;

void UICharacterEntityImage::update(float dt) {
    UILegacyImage::update(dt);
    // The highlight is cleared after the base update each frame, and onDragOver sets it again
    // while a drag hovers.
    dropHover = false;
}

void UICharacterEntityImage::onDragOver(IntVector2) {
    if (acceptsDrop) dropHover = true;
}

void UICharacterEntityImage::draw(UICanvas& target, IntVector2 origin) {
    if (!visible) return;
    const IntVector2 at = origin + position();
    // The highlight is filled under the portrait, at the fixed 32-pixel picture size.
    if (dropHover) target.fillRect(Rect(at.x, at.y, kPictureSize, kPictureSize), kDropHighlight);
    UILegacyImage::draw(target, origin);
    // The skull is drawn only for a dead or absent character with a skull sprite of non-zero size.
    if (!character || character->deadOrAbsent == 0 || skullSprite.w <= 0 || skullSprite.h <= 0) return;
    SpriteDrawParams p;
    p.srcX = skullSprite.x;
    p.srcY = skullSprite.y;
    p.srcW = skullSprite.w;
    p.srcH = skullSprite.h;
    p.destX = at.x;
    p.destY = at.y;
    // The skull is drawn at its own size at the portrait's top-left corner, alpha-blended with a
    // white tint.
    p.destW = skullSprite.w;
    p.destH = skullSprite.h;
    p.blendMode = kBlendAlpha;
    p.tint = 0xFFFFFFFFu;
    target.drawSprite(view().engine().platform().spriteTexture(skullSprite.textureIndex), p);
}

}  // namespace drav
