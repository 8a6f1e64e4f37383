// People: every race in the dress of every class, townsfolk, and their portraits.
#include <cmath>

#include "Figure.h"

namespace art {
namespace {

using namespace pal;

// Same dome shorthand as in Creatures.cpp; each file keeps its own copy in an anonymous namespace.
PaintOpts dome(int base = 2, int depth = 3) { return {Style::Dome, base, 1.0f, depth}; }
// Bevel shorthand with the third PaintOpts field fixed at 1.0f.
PaintOpts bevel(int base = 2) { return {Style::Bevel, base, 1.0f}; }

// Body coordinates: a grown human stands with the feet on y = 30 in a 32-pixel cell;
// other builds are scaled about the feet.
struct Place {
    // hs and ws scale height and width, and bob shifts every row. drawFigure fills hs and ws from
    // FigureLook.height and width.
    float hs = 1, ws = 1, bob = 0;
    // X scales the distance from column 16, so with ws = 1.3, x = 21 maps to 22.5.
    float X(float x) const { return 16.0f + (x - 16.0f) * ws; }
    // Y scales the distance above the feet row 30, then adds bob. With hs = 0.72, the head row 8.6
    // maps to 30 - 21.4*0.72 ≈ 14.6.
    float Y(float y) const { return 30.0f - (30.0f - y) * hs + bob; }
};

// Maps every point through the Place before building the polygon, so body shapes can be written in
// grown-human coordinates.
Mask poly(const Place& p, std::initializer_list<std::array<float, 2>> pts) {
    std::vector<std::array<float, 2>> v;
    for (const auto& q : pts) v.push_back({p.X(q[0]), p.Y(q[1])});
    return polyMask(v);
}

// The endpoints go through the Place. The radius follows ws clamped to 0.8..1: ws 1.3 keeps full
// width, ws 0.85 gives 0.85 and ws 0.7 gives 0.8.
Mask capsule(const Place& p, float x0, float y0, float x1, float y1, float r) {
    return capsuleMask(p.X(x0), p.Y(y0), p.X(x1), p.Y(y1), r * std::min(1.0f, std::max(p.ws, 0.8f)));
}

// ---- heads ----------------------------------------------------------------------

// Draws a head centred on (cx, cy); s scales it (1 on a standing figure, about 2 on a
// portrait). `front` false draws only what lies behind the head (long hair).
void drawHead(Image& t, const FigureLook& L, float cx, float cy, float s, bool front) {
    // The head radii are 4.2s and 4.5s. big switches on portrait-only detail: standing figures
    // pass sqrt(height), at most about 1.15 for the heights partyLook sets, while portraits pass
    // 1.95 or 2.05.
    const float rx = 4.2f * s, ry = 4.5f * s;
    const bool big = s > 1.5f;
    const Ramp& hairR = L.hair;
    // The back pass draws only long hair, the back of a hood and insect antennae, then returns.
    // Callers paint the body between this pass and the front pass.
    if (!front) {
        // Long hair is a head-sized ellipse joined to a rectangle reaching ry + 3.5s below the
        // centre. A full helm suppresses it.
        if (L.hairStyle == Hair::Long && L.hat != Hat::FullHelm)
            paint(t, unite(ellipseMask(cx, cy - 0.5f * s, rx + 1.2f * s, ry + 0.8f * s),
                           rectMask(int(cx - rx - 1.2f * s), int(cy), int(2 * rx + 2.4f * s) + 1, int(ry + 3.5f * s))),
                  hairR, dome(1, int(2 * s)));
        if (L.hat == Hat::Hood) paint(t, ellipseMask(cx, cy, rx + 1.6f * s, ry + 1.4f * s), L.hatColor, dome(1, int(3 * s)));
        // Antennae rise 3s out and 3.5s up from the top of the head, and only on insect heads
        // without wings.
        if (L.wings == Wings::None && L.head == Head::Insect) {
            for (int side : {-1, 1}) {
                const float bx = cx + side * 1.5f * s, by = cy - ry + 0.5f * s;
                line(t, int(bx), int(by), int(bx + side * 3.0f * s), int(by - 3.5f * s), shade(kChitin, 1));
                dot(t, int(bx + side * 3.0f * s), int(by - 3.5f * s), shade(kChitin, 3));
            }
        }
        return;
    }

    // Ears that stick out are drawn under the head's edge.
    if (L.head == Head::Elf)
        for (int side : {-1, 1})
            paint(t, polyMask({{cx + side * (rx - 1.0f * s), cy - 0.5f * s}, {cx + side * (rx + 2.2f * s), cy - 2.8f * s},
                               {cx + side * (rx - 0.5f * s), cy + 1.5f * s}}),
                  L.skin, dome(2, 1));
    // Goblin ears reach 3.6s beyond the head edge, against 2.2s for elf ears.
    if (L.head == Head::Goblin)
        for (int side : {-1, 1})
            paint(t, polyMask({{cx + side * (rx - 1.0f * s), cy - 1.0f * s}, {cx + side * (rx + 3.6f * s), cy - 2.2f * s},
                               {cx + side * (rx - 0.6f * s), cy + 1.8f * s}}),
                  L.skin, dome(2, 1));

    // The skull is a rectangle for stone heads; orcs and trolls get a head ellipse joined to a
    // wider jaw ellipse 1.6s lower; all other heads get a plain ellipse.
    Mask skull;
    if (L.head == Head::Stone)
        skull = rectMask(int(cx - rx), int(cy - ry + 0.5f * s), int(2 * rx) + 1, int(2 * ry));
    else if (L.head == Head::Orc || L.head == Head::Troll)
        skull = unite(ellipseMask(cx, cy, rx + 0.3f * s, ry), ellipseMask(cx, cy + 1.6f * s, rx + 0.8f * s, ry - 1.6f * s));
    else
        skull = ellipseMask(cx, cy, rx, ry);
    const Ramp& skin = L.skin;
    // Stone skulls are bevelled; every other skull is domed with a depth of at least 2.
    paint(t, skull, skin, L.head == Head::Stone ? bevel(2) : dome(2, int(std::max(2.0f, 3.0f * s))));

    // Snouts and troll noses are extra domes painted over the lower face.
    if (L.head == Head::Snout)
        paint(t, ellipseMask(cx, cy + 2.0f * s, 2.6f * s, 2.0f * s), skin, dome(3, int(std::max(1.0f, 2.0f * s))));
    if (L.head == Head::Troll) paint(t, ellipseMask(cx, cy + 1.2f * s, 1.8f * s, 1.6f * s), skin, dome(3, int(std::max(1.0f, s))));

    if (L.beard) {
        // The beard is an ellipse under the face minus a rectangle covering everything from the
        // top of the head down to 1.6s below the centre, leaving only the jaw part.
        const Mask b = subtract(ellipseMask(cx, cy + 3.4f * s, rx + 0.2f * s, 4.4f * s), rectMask(int(cx - rx) - 2, int(cy - ry), int(2 * rx) + 4, int(ry + 1.6f * s)));
        paint(t, b, hairR, dome(2, int(std::max(1.0f, 2.0f * s))));
        // On portraits a shade-0 line marks the mouth inside the beard.
        if (big) line(t, int(cx - 1.5f * s * 0.7f), int(cy + 2.4f * s), int(cx + 1.5f * s * 0.7f), int(cy + 2.4f * s), shade(hairR, 0));
    }

    // Eyes.
    const float ey = cy + (L.head == Head::Snout ? -0.8f : 0.2f) * s;
    // Eyes sit 0.2s below the centre, or 0.8s above it on snouts, and 1.9s either side (1.6s on
    // trolls); the left one sits another half pixel out. At s = 1 a human's eyes land at cx - 2.4
    // and cx + 1.9.
    const float ex = (L.head == Head::Troll ? 1.6f : 1.9f) * s;
    for (int side : {-1, 1}) {
        const float x = cx + side * ex - (side > 0 ? 0.0f : 0.5f);
        if (L.head == Head::Skull) {
            // Skull eyes are kVoid sockets at least 1 x 2 pixels, lit only with glowEyes. The
            // continue skips the glow pixel added further down.
            fillRect(t, int(x - 0.5f * s), int(ey - 0.5f * s), std::max(1, int(1.6f * s)), std::max(2, int(1.6f * s)), kVoid);
            if (L.glowEyes) dot(t, int(x), int(ey), L.eyes);
            continue;
        }
        // Insect eyes are kRed domes with a highlight, and they also skip the glow pixel.
        if (L.head == Head::Insect) {
            paint(t, ellipseMask(x, ey, 1.4f * s, 1.9f * s), kRed, dome(2, 1));
            dot(t, int(x - 0.3f * s), int(ey - 0.8f * s), shade(kRed, 4));
            continue;
        }
        if (big) {
            // Portrait eyes: white, iris and a glint.
            fillRect(t, int(x - 1.0f), int(ey - 0.5f), 3, 2, L.glowEyes ? L.eyes : rgb(0xf0ecf0));
            if (!L.glowEyes) {
                fillRect(t, int(x), int(ey - 0.5f), 1, 2, L.eyes);
                dot(t, int(x), int(ey - 0.5f), mix(L.eyes, rgb(0xffffff), 0.3f));
            }
            // Brow.
            const Argb brow = shade(L.head == Head::Stone || L.head == Head::Skull ? skin : hairR, 1);
            line(t, int(x - 1.5f), int(ey - 2.5f) + (L.head == Head::Orc || L.head == Head::Troll ? (side < 0 ? 1 : 0) : 0), int(x + 1.5f),
                 int(ey - 2.5f) + (L.head == Head::Orc || L.head == Head::Troll ? (side < 0 ? 0 : 1) : 0), brow);
        } else {
            dot(t, int(x), int(ey), L.eyes);
        }
        // Glowing eyes get a pixel of the eye colour at alpha 90 one row above.
        if (L.glowEyes) t.blend(int(x), int(ey) - 1, withAlpha(L.eyes, 90));
    }

    // Nose and mouth on portraits.
    if (big && L.head != Head::Skull && L.head != Head::Insect && L.head != Head::Stone) {
        // The nose is two shade-1 pixels. The mouth line is left out under a beard, and female
        // faces add a lip dot.
        dot(t, int(cx), int(cy + 1.8f * s), shade(skin, 1));
        dot(t, int(cx) - 1, int(cy + 2.2f * s), shade(skin, 1));
        if (!L.beard) line(t, int(cx - 1.5f * s * 0.6f), int(cy + 3.0f * s), int(cx + 1.5f * s * 0.6f), int(cy + 3.0f * s), shade(skin, 0));
        if (L.female) dot(t, int(cx), int(cy + 3.0f * s), shade(kRed, 3));
    }
    // Skull faces get a kVoid nose hole and a row of three teeth.
    if (L.head == Head::Skull) {
        dot(t, int(cx), int(cy + 1.6f * s), kVoid);
        for (int i = -1; i <= 1; ++i) dot(t, int(cx + i * 1.0f * s), int(cy + 3.0f * s), shade(skin, 0));
    }
    // Orc tusks rise from 3s below the centre and are max(1, int(s)) pixels tall.
    if (L.head == Head::Orc) {
        for (int side : {-1, 1}) {
            const int x = int(cx + side * 1.6f * s);
            for (int i = 0; i < std::max(1, int(s)); ++i) dot(t, x, int(cy + 3.0f * s) - i, shade(kBone, 4));
        }
    }
    if (L.head == Head::Snout) {
        dot(t, int(cx - 1.0f * s), int(cy + 2.5f * s), shade(skin, 0));
        dot(t, int(cx + 1.0f * s), int(cy + 2.5f * s), shade(skin, 0));
    }
    if (L.head == Head::Stone) {  // cracks in the stone
        line(t, int(cx - rx + 1), int(cy - 1.5f * s), int(cx - rx + 2.5f * s), int(cy + 0.5f * s), shade(skin, 0));
        line(t, int(cx + rx - 1), int(cy + 2.0f * s), int(cx + rx - 2.0f * s), int(cy + 3.0f * s), shade(skin, 0));
    }
    if (L.head == Head::Insect)
        for (int side : {-1, 1}) line(t, int(cx + side * 1.0f * s), int(cy + 3.0f * s), int(cx + side * 1.8f * s), int(cy + 4.5f * s), shade(kChitin, 0));
    // Zombie heads get one wound pixel down and to the right of the centre.
    if (L.head == Head::Zombie) dot(t, int(cx + 2.0f * s), int(cy + 2.5f * s), shade(kBlood, 2));

    // Hair on top.
    if (L.hat != Hat::FullHelm && L.hat != Hat::Hood && L.head != Head::Skull && L.head != Head::Stone && L.head != Head::Insect) {
        // Top hair is a slightly raised head ellipse minus everything from just above eye level
        // down, so it only caps the head. It is skipped under full helms and hoods and on skull,
        // stone and insect heads.
        const Mask top = subtract(ellipseMask(cx, cy - 0.8f * s, rx + 0.6f * s, ry + 0.2f * s), rectMask(int(cx - rx - 2 * s), int(ey - 1.0f * s), int(2 * rx + 4 * s) + 2, int(8 * s) + 4));
        // Short and Long share the same cap; long hair gets its length from the back pass.
        switch (L.hairStyle) {
            case Hair::None: break;
            case Hair::Short:
            case Hair::Long:
                paint(t, top, hairR, dome(2, int(std::max(1.0f, 2.0f * s))));
                break;
            case Hair::Bun:
                paint(t, top, hairR, dome(2, int(std::max(1.0f, 2.0f * s))));
                paint(t, ellipseMask(cx, cy - ry - 0.5f * s, 2.0f * s, 1.6f * s), hairR, dome(2, int(std::max(1.0f, s))));
                break;
            case Hair::Wild:
                paint(t, unite(top, ellipseMask(cx, cy - ry + 0.5f * s, rx + 1.2f * s, 2.4f * s)), hairR, dome(2, int(std::max(1.0f, 2.0f * s))));
                break;
            case Hair::Mohawk:
                // The mohawk is a strip at least 2 pixels wide rising 1.5s above the head.
                paint(t, rectMask(int(cx - 1.0f * s), int(cy - ry - 1.5f * s), std::max(2, int(2.0f * s)), int(ry + 0.5f * s)), hairR, bevel(3));
                break;
        }
    }
    // Headgear.
    const Ramp& hc = L.hatColor;
    switch (L.hat) {
        case Hat::None: break;
        case Hat::Cap:
        case Hat::HornedHelm: {
            // The cap is a head dome cut off at eye level by a large rectangle, with a shade-1
            // brim row drawn across its full width.
            const Mask cap = subtract(ellipseMask(cx, cy - 0.6f * s, rx + 0.7f * s, ry + 0.4f * s), rectMask(0, int(ey - 1.0f * s), 64, 64));
            paint(t, cap, hc, dome(2, int(std::max(1.0f, 2.0f * s))));
            for (int x = int(cx - rx - 0.5f * s); x <= int(cx + rx + 0.5f * s); ++x) dot(t, x, int(ey - 1.0f * s), shade(hc, 1));
            // The horned helm adds a kBone horn each side, reaching 2.8s beyond the head edge.
            if (L.hat == Hat::HornedHelm)
                for (int side : {-1, 1})
                    paint(t, polyMask({{cx + side * (rx - 0.5f * s), cy - 1.5f * s}, {cx + side * (rx + 2.8f * s), cy - ry - 2.8f * s},
                                       {cx + side * (rx + 0.6f * s), cy - 0.4f * s}}),
                          kBone, dome(3, 1));
            break;
        }
        case Hat::FullHelm: {
            // A full helm covers the whole head, with a kVoid visor slit on the eye row and a
            // nose-guard line below it.
            paint(t, ellipseMask(cx, cy - 0.2f * s, rx + 0.7f * s, ry + 0.6f * s), hc, dome(2, int(std::max(2.0f, 2.5f * s))));
            fillRect(t, int(cx - rx + 0.8f * s), int(ey), int(2 * rx - 1.0f * s), std::max(1, int(0.9f * s)), kVoid);
            line(t, int(cx), int(ey + 1.0f * s), int(cx), int(cy + ry - 0.5f * s), shade(hc, 1));
            break;
        }
        case Hat::WizardHat: {
            // The wizard hat is a cone whose tip leans 2.5s right of centre and rises 5.5s above
            // the head, with a wide brim and two kGold dots.
            paint(t, polyMask({{cx - rx + 0.5f * s, cy - 1.8f * s}, {cx + rx - 0.5f * s, cy - 1.8f * s}, {cx + 2.5f * s, cy - ry - 5.5f * s}}), hc,
                  dome(2, int(std::max(1.0f, 2.0f * s))));
            paint(t, ellipseMask(cx, cy - 1.8f * s, rx + 2.0f * s, 1.4f * s), hc, dome(2, 1));
            for (int i = 0; i < 2; ++i) dot(t, int(cx - 0.5f * s + i * 1.5f * s), int(cy - ry - 0.5f * s + i * 2.0f * s), shade(kGold, 4));
            break;
        }
        case Hat::Hood: {
            // The hood is a ring: an enlarged head minus a face opening set 1.2s lower.
            const Mask hood = subtract(ellipseMask(cx, cy - 0.3f * s, rx + 1.2f * s, ry + 1.0f * s), ellipseMask(cx, cy + 1.2f * s, rx - 1.0f * s, ry - 0.8f * s));
            paint(t, hood, hc, dome(2, int(std::max(1.0f, 2.0f * s))));
            break;
        }
        case Hat::Crown: {
            // The crown is a band across the brow with three points at -2.5s, 0 and 2.5s, plus a
            // jewel pixel in the middle.
            fillRect(t, int(cx - rx + 0.5f * s), int(cy - ry + 0.4f * s), int(2 * rx - 0.5f * s), std::max(1, int(1.2f * s)), shade(kGold, 3));
            for (int i = -1; i <= 1; ++i) {
                const int x = int(cx + i * 2.5f * s);
                for (int k = 0; k < std::max(1, int(1.4f * s)); ++k) dot(t, x, int(cy - ry + 0.4f * s) - 1 - k, shade(kGold, 4));
            }
            dot(t, int(cx), int(cy - ry + 0.8f * s), shade(kRed, 4));
            break;
        }
        case Hat::Band:
            // The band recolours one row 1.6s above the centre, only where something is already
            // painted, so it follows the head and hair outline.
            for (int x = int(cx - rx); x <= int(cx + rx); ++x)
                if (alphaOf(t.get(x, int(cy - 1.6f * s)))) dot(t, x, int(cy - 1.6f * s), shade(hc, 3));
            break;
        case Hat::Turban:
            // The turban is a raised dome cut at eye level like the cap, with a jewel dot.
            paint(t, subtract(ellipseMask(cx, cy - 1.4f * s, rx + 1.0f * s, ry), rectMask(0, int(ey - 1.0f * s), 64, 64)), hc,
                  dome(3, int(std::max(1.0f, 2.0f * s))));
            dot(t, int(cx), int(cy - 2.8f * s), shade(kRed, 4));
            break;
    }
}

// ---- bodies and gear -------------------------------------------------------------

void drawWeapon(Image& t, const FigureLook& L, const Place& p, float hx, float hy, bool raised) {
    // The hand (hx, hy) is in body coordinates, and X, Y are its image position. raised tilts or
    // lifts each weapon for pose 1. Weapon::None draws nothing, and the lute ignores the hand.
    const float X = p.X(hx), Y = p.Y(hy);
    // A haft is a flat capsule of radius 0.8 with a shade-3 line down its middle.
    auto haft = [&](float x0, float y0, float x1, float y1, const Ramp& r) {
        paint(t, capsuleMask(x0, y0, x1, y1, 0.8f), r, {Style::Flat, 2});
        line(t, int(x0), int(y0), int(x1), int(y1), shade(r, 3));
    };
    switch (L.weapon) {
        case Weapon::None: break;
        case Weapon::Sword:
        case Weapon::Dagger: {
            // Swords are 12 pixels long and daggers 6. Raised points the blade up and right: a
            // raised sword tip lands at (X + 6.6, Y - 9.6) instead of (X + 0.5, Y - 12).
            const float len = L.weapon == Weapon::Sword ? 12.0f : 6.0f;
            const float tx = raised ? X + len * 0.55f : X + 0.5f, ty = raised ? Y - len * 0.8f : Y - len;
            paint(t, capsuleMask(X, Y - 1, tx, ty, 0.9f), kSteel, {Style::Flat, 3});
            line(t, int(X), int(Y - 1), int(tx), int(ty), shade(kSteel, 4));
            // A crossguard 5 pixels wide one row above the hand, and a pommel pixel below.
            line(t, int(X - 2), int(Y - 1), int(X + 2), int(Y - 1), shade(kGold, 3));
            dot(t, int(X), int(Y + 1), shade(kGold, 2));
            break;
        }
        case Weapon::Axe:
        case Weapon::Hammer:
        case Weapon::Mace:
        case Weapon::Club: {
            // The head end is at (X + 5, Y - 9) when raised and (X + 0.5, Y - 11) otherwise. The
            // club is a single thick capsule with no separate head.
            const float tx = raised ? X + 5.0f : X + 0.5f, ty = raised ? Y - 9.0f : Y - 11.0f;
            if (L.weapon == Weapon::Club) {
                paint(t, capsuleMask(X, Y + 1, tx, ty, 1.6f), kWood, dome(2, 1));
                break;
            }
            haft(X, Y + 2, tx, ty, kWood);
            if (L.weapon == Weapon::Axe)
                paint(t, polyMask({{tx - 0.5f, ty - 1}, {tx + 4.5f, ty - 3}, {tx + 4.5f, ty + 4}, {tx - 0.5f, ty + 2}}), kSteel, bevel(3));
            else if (L.weapon == Weapon::Hammer)
                paint(t, rectMask(int(tx - 2.5f), int(ty - 2), 6, 4), kIron, bevel(3));
            else {
                paint(t, ellipseMask(tx + 0.5f, ty, 2.4f, 2.4f), kIron, dome(3, 1));
                // Four spikes sit 3 pixels from the ball. The (k < 2) and (k >= 2) factors put k =
                // 0 and 1 to the left and right, and k = 2 and 3 above and below.
                for (int k = 0; k < 4; ++k) dot(t, int(tx + 0.5f + (k % 2 ? 3 : -3) * (k < 2)), int(ty + (k % 2 ? 3 : -3) * (k >= 2)), shade(kIron, 4));
            }
            break;
        }
        case Weapon::Staff:
        case Weapon::Spear:
        case Weapon::Scythe: {
            // Pole weapons run from 8 below the hand, never lower than row 29.5, up to body row 2,
            // or row 1 when raised. Their length therefore scales with height. Raised also moves
            // the top 2 pixels right.
            const float top = p.Y(raised ? 1.0f : 2.0f);
            haft(X + 0.5f, std::min(29.5f, Y + 8), X + 0.5f + (raised ? 2.0f : 0.0f), top, kWood);
            const float tx = X + 0.5f + (raised ? 2.0f : 0.0f);
            if (L.weapon == Weapon::Staff) {
                paint(t, ellipseMask(tx, top, 2.0f, 2.0f), kMagic, dome(3, 1));
                dot(t, int(tx) - 1, int(top) - 1, shade(kMagic, 4));
            } else if (L.weapon == Weapon::Spear) {
                paint(t, polyMask({{tx - 1.5f, top + 1}, {tx + 1.5f, top + 1}, {tx, top - 4}}), kSteel, bevel(3));
            } else {
                // The scythe blade sweeps about 11 pixels left from the top of the shaft.
                paint(t, polyMask({{tx, top - 1}, {tx - 9, top + 1}, {tx - 11, top + 5}, {tx - 7, top + 2}, {tx, top + 1.5f}}), kSteel, bevel(3));
            }
            break;
        }
        case Weapon::Bow: {
            // The bow is 17 samples of a half sine from 12 above to 5 below the hand, bulging 3
            // pixels right, or 4 when raised. Two pixels per sample thicken the limb.
            const float bx = X + 2.0f, top = Y - 12.0f, bottom = Y + 5.0f;
            for (int i = 0; i <= 16; ++i) {
                const float u = float(i) / 16.0f;
                const float y = top + (bottom - top) * u;
                const float x = bx + std::sin(u * 3.14159f) * (raised ? 4.0f : 3.0f);
                dot(t, int(x), int(y), shade(kWood, 3));
                dot(t, int(x) + 1, int(y), shade(kWood, 1));
            }
            // The string runs tip to midpoint to tip. Raised pulls the midpoint 2 pixels left.
            line(t, int(bx), int(top), int(bx) - (raised ? 2 : 0), int((top + bottom) / 2), shade(kWhite, 3));
            line(t, int(bx) - (raised ? 2 : 0), int((top + bottom) / 2), int(bx), int(bottom), shade(kWhite, 3));
            break;
        }
        case Weapon::Wand: {
            // The wand tip is 5 above the hand, or 8 when raised. It has one spark, plus two more
            // when raised.
            const float tx = X + 2.0f, ty = raised ? Y - 8.0f : Y - 5.0f;
            line(t, int(X), int(Y), int(tx), int(ty), shade(kDarkWood, 3));
            dot(t, int(tx), int(ty) - 1, shade(kHoly, 4));
            if (raised) {
                dot(t, int(tx) + 1, int(ty) - 2, shade(kHoly, 3));
                dot(t, int(tx) - 1, int(ty) - 2, shade(kHoly, 3));
            }
            break;
        }
        case Weapon::Lute: {
            // Held across the body.
            paint(t, ellipseMask(p.X(17.5f), p.Y(19.5f), 3.2f, 2.6f), kWood, dome(3, 2));
            dot(t, int(p.X(17.5f)), int(p.Y(19.5f)), kVoid);
            line(t, int(p.X(19.0f)), int(p.Y(18.5f)), int(p.X(23.5f)), int(p.Y(13.5f)), shade(kDarkWood, 2));
            break;
        }
    }
}

// The shield is centred on body point (9, 19.5), on the side away from the weapon hand. A round
// shield gets a steel boss, and a kite shield gets a gold cross. Shield::None draws nothing.
void drawShield(Image& t, const FigureLook& L, const Place& p) {
    const float cx = p.X(9.0f), cy = p.Y(19.5f);
    if (L.shield == Shield::Round) {
        paint(t, ellipseMask(cx, cy, 4.2f, 4.6f), L.shieldColor, dome(2, 3));
        paint(t, ellipseMask(cx, cy, 1.3f, 1.3f), kSteel, dome(3, 1));
    } else if (L.shield == Shield::Kite) {
        paint(t, polyMask({{cx - 4.0f, cy - 5.0f}, {cx + 4.0f, cy - 5.0f}, {cx + 3.5f, cy + 1.0f}, {cx, cy + 6.0f}, {cx - 3.5f, cy + 1.0f}}),
              L.shieldColor, bevel(2));
        line(t, int(cx), int(cy - 4), int(cx), int(cy + 4), shade(kGold, 3));
        line(t, int(cx - 3), int(cy - 2), int(cx + 3), int(cy - 2), shade(kGold, 3));
    }
}

// A gauzy wing: see-through (so no outline is drawn around it) with a bright rim.
void fairyWing(Image& t, float cx, float cy, float rx, float ry, float angle) {
    // Draws a tilted ellipse directly with translucent blends. inside() rotates each pixel centre
    // by angle into the ellipse's own frame. A pixel inside the ellipse but outside one shrunk by
    // 1 is rim, giving a one-pixel band at alpha 120 around a fill at alpha 70.
    const float c = std::cos(angle), sn = std::sin(angle);
    auto inside = [&](float x, float y, float grow) {
        const float dx = x - cx, dy = y - cy;
        const float u = (dx * c + dy * sn) / (rx + grow), v = (-dx * sn + dy * c) / (ry + grow);
        return u * u + v * v <= 1.0f;
    };
    // Scans a square of half-size max(rx, ry) + 2 around the centre, large enough for the ellipse
    // at any angle.
    const int r = int(std::max(rx, ry)) + 2;
    for (int y = int(cy) - r; y <= int(cy) + r; ++y)
        for (int x = int(cx) - r; x <= int(cx) + r; ++x) {
            // Tests pixel centres, hence the 0.5 offsets.
            const float px = float(x) + 0.5f, py = float(y) + 0.5f;
            if (!inside(px, py, 0.0f)) continue;
            const bool rim = !inside(px, py, -1.0f);
            t.blend(x, y, rim ? argb(120, 230, 250, 255) : argb(70, 190, 230, 255));
        }
}

}  // namespace

// Builds one 32 x 32 standing figure back to front: shadow, wings, cape, tail, back of head, legs
// and boots, torso and trim, belt, arms and hands, front of head, then shield and weapon. Pose 1
// is the action pose: the head dips a pixel and moves right, the legs spread, the right hand rises
// and the weapon is drawn raised.
Image drawFigure(const FigureLook& L, int pose) {
    Image t(32, 32);
    Place p{L.height, L.width, pose == 1 ? 0.0f : 0.0f};
    const bool act = pose == 1;
    // Heads scale with the square root of height, times 1.1 on trolls, so heads shrink less than
    // bodies. headY then adds (1 - headScale)*2. For a halfling at height 0.72 the scale is 0.85,
    // and headY ≈ 14.6 + 0.3 = 14.9, plus 1 in pose 1.
    const float headScale = std::sqrt(L.height) * (L.head == Head::Troll ? 1.1f : 1.0f);
    const float headY = p.Y(8.6f) + (1.0f - headScale) * 2.0f + (act ? 1.0f : 0.0f);
    const float headX = 16.0f + (act ? 0.5f : 0.0f);

    // The shadow's width follows the build.
    groundShadow(t, 16, 30, 8.0f * L.width, 2.3f);

    // Behind the body: wings, cape, tail, long hair.
    if (L.wings == Wings::Fairy)
        for (int side : {-1, 1}) {
            // Each side gets an upper wing, which in pose 1 sits 2 pixels higher and tilts 0.9
            // instead of 0.6, and a smaller lower wing that does not change.
            fairyWing(t, 16 + side * 6.0f, p.Y(13.0f) - (act ? 2.0f : 0.0f), 3.2f, 6.5f, side * (act ? 0.9f : 0.6f));
            fairyWing(t, 16 + side * 4.5f, p.Y(20.0f), 2.2f, 3.6f, side * -0.5f);
        }
    // Bat wings take raw image x around column 16 but body rows through p.Y. Their tips rise from
    // row 7 to row 3 in pose 1.
    if (L.wings == Wings::Bat)
        for (int side : {-1, 1})
            paint(t, polyMask({{16.0f + side * 3, p.Y(14)}, {16.0f + side * 14, p.Y(act ? 3 : 7)}, {16.0f + side * 13, p.Y(17)}, {16.0f + side * 9, p.Y(14)},
                               {16.0f + side * 7, p.Y(19)}, {16.0f + side * 4, p.Y(18)}}),
                  kDark, bevel(2));
    // The cape hangs behind the body from the shoulder row 13 to the feet, flaring outward.
    if (L.cape) paint(t, poly(p, {{11, 13}, {21, 13}, {23.5f, 29}, {8.5f, 29}}), L.capeColor, dome(1, 3));
    if (L.tail == Tail::Lizard) paint(t, capsuleMask(p.X(18), p.Y(24), p.X(26), p.Y(29), 1.8f), L.skin, dome(2, 1));
    if (L.tail == Tail::Demon) {
        line(t, int(p.X(18)), int(p.Y(24)), int(p.X(25)), int(p.Y(27)), shade(L.skin, 1));
        paint(t, polyMask({{p.X(25), p.Y(25.5f)}, {p.X(27.5f), p.Y(27)}, {p.X(25), p.Y(28.5f)}}), L.skin, bevel(2));
    }
    // Back pass of the head, so long hair and hoods fall behind the torso painted after it.
    drawHead(t, L, headX, headY, headScale, false);

    // Legs and feet.
    const bool longSkirt = L.body == Body::Robe || L.body == Body::Dress;
    // In pose 1, spread pushes each leg's outer edge 1 pixel out.
    const float spread = act ? 1.0f : 0.0f;
    // Robes and dresses cover the legs, so only boots are drawn under them. Plate armour colours
    // the legs with the top ramp.
    if (!longSkirt) {
        const Ramp& legR = L.body == Body::Plate ? L.top : L.legs;
        paint(t, poly(p, {{12.3f - spread, 21}, {15.4f, 21}, {15.2f, 28}, {12.3f - spread, 28}}), legR, dome(2, 1));
        paint(t, poly(p, {{16.6f, 21}, {19.7f + spread, 21}, {19.7f + spread, 28}, {16.8f, 28}}), legR, dome(2, 1));
    }
    // Boots are drawn for every body and overlap the lower legs from row 27.
    paint(t, poly(p, {{11.8f - spread, 27}, {15.4f, 27}, {15.4f, 30}, {11.3f - spread, 30}}), L.boots, bevel(2));
    paint(t, poly(p, {{16.6f, 27}, {20.2f + spread, 27}, {20.7f + spread, 30}, {16.6f, 30}}), L.boots, bevel(2));

    // Torso.
    const Ramp& topR = L.body == Body::Bare ? L.skin : L.top;
    // The default torso is a trapezoid narrowing slightly from the shoulders at row 12.6 to the
    // hips at 22.5.
    Mask torso = poly(p, {{10.8f, 12.6f}, {21.2f, 12.6f}, {20.4f, 22.5f}, {11.6f, 22.5f}});
    // Women without a long skirt get a six-point torso pinched in at row 17.5.
    if (L.female && !longSkirt) torso = poly(p, {{11.4f, 12.6f}, {20.6f, 12.6f}, {19.8f, 17.5f}, {20.6f, 22.5f}, {11.4f, 22.5f}, {12.2f, 17.5f}});
    // Long skirts add a flared trapezoid from row 19 to row 29.5.
    if (longSkirt) torso = unite(torso, poly(p, {{11.6f, 19}, {20.4f, 19}, {22.6f, 29.5f}, {9.4f, 29.5f}}));
    paint(t, torso, topR, dome(2, 3));
    // Plate armour gets a centre seam and a shoulder dome each side.
    if (L.body == Body::Plate) {
        line(t, int(p.X(16)), int(p.Y(13.5f)), int(p.X(16)), int(p.Y(21)), shade(topR, 4));
        paint(t, ellipseMask(p.X(11.5f), p.Y(13.6f), 2.2f, 1.6f), topR, dome(3, 1));
        paint(t, ellipseMask(p.X(20.5f), p.Y(13.6f), 2.2f, 1.6f), topR, dome(3, 1));
    }
    // Chain mail recolours opaque pixels where x + y is even over the torso area, giving a
    // checkerboard.
    if (L.body == Body::Chain)
        for (int y = int(p.Y(14)); y < int(p.Y(22)); ++y)
            for (int x = int(p.X(11.5f)); x < int(p.X(20.5f)); ++x)
                if ((x + y) % 2 == 0 && alphaOf(t.get(x, y))) t.set(x, y, shade(topR, 3));
    if (L.body == Body::Leather) line(t, int(p.X(12)), int(p.Y(13.5f)), int(p.X(19.5f)), int(p.Y(21)), shade(L.trim, 1));
    // Rags get a hem of dots every 2 pixels; dots on columns divisible by 4 sit one row lower.
    if (L.body == Body::Rags)
        for (int x = int(p.X(11.5f)); x < int(p.X(20.5f)); x += 2) dot(t, x, int(p.Y(22.5f)) + (x % 4 == 0), shade(topR, 1));
    if (L.body == Body::Robe) line(t, int(p.X(16)), int(p.Y(13.5f)), int(p.X(16)), int(p.Y(29)), shade(L.trim, 3));
    // Belt.
    if (L.body != Body::Bare && L.body != Body::Dress) {
        // The belt recolours body row 21 only where something is already painted, with a kGold
        // buckle at the centre. Bare bodies and dresses get no belt.
        const int by = int(p.Y(21.0f));
        for (int x = int(p.X(11.6f)); x <= int(p.X(20.4f)); ++x)
            if (alphaOf(t.get(x, by))) t.set(x, by, shade(L.trim, 2));
        dot(t, int(p.X(16)), by, shade(kGold, 3));
    }
    if (L.body == Body::Dress) {
        // Dresses get a waistband at body row 18 instead.
        const int by = int(p.Y(18.0f));
        for (int x = int(p.X(11.8f)); x <= int(p.X(20.2f)); ++x)
            if (alphaOf(t.get(x, by))) t.set(x, by, shade(L.trim, 3));
    }

    // Arms and hands. The weapon arm is raised in the second pose.
    const Ramp& sleeve = (L.body == Body::Bare || L.body == Body::Rags) ? L.skin : topR;
    // The right hand rests at (22.6, 21.6) and rises to (23, 15) in pose 1. drawWeapon uses the
    // same point, so the grip stays in the hand.
    const float rhx = act ? 23.0f : 22.6f, rhy = act ? 15.0f : 21.6f;
    // The left arm and hand are the same in both poses.
    paint(t, capsule(p, 10.6f, 14.0f, 9.6f, 20.6f, 1.6f), sleeve, dome(2, 1));
    paint(t, capsule(p, 21.4f, 14.0f, rhx, act ? 16.0f : 20.6f, 1.6f), sleeve, dome(2, 1));
    paint(t, ellipseMask(p.X(9.5f), p.Y(21.6f), 1.3f, 1.3f), L.skin, dome(3, 1));
    paint(t, ellipseMask(p.X(rhx), p.Y(rhy), 1.3f, 1.3f), L.skin, dome(3, 1));

    // Front pass of the head, painted after the arms; shield and weapon go on top of it.
    drawHead(t, L, headX, headY, headScale, true);
    if (L.shield != Shield::None) drawShield(t, L, p);
    drawWeapon(t, L, p, rhx, rhy, act);
    finish(t);
    return t;
}

// Paints a vignetted backdrop into t. Wings, back of head, shoulders, neck, cape, armour details
// and front of head go into a separate image fig at about twice figure scale. fig is outlined on
// its own, blitted over the backdrop, and a one-pixel kInk frame is drawn last. Keeping fig
// separate lets the outline trace the figure and not the backdrop.
Image drawPortraitOf(const FigureLook& L, Argb background) {
    Image t(32, 32);
    // A vignetted backdrop, lighter at the top.
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            // d is the distance from (15.5, 12) divided by 24 and capped at 1. The colour runs
            // from the background mixed with white by 0.12 at d = 0 to the background mixed with
            // kInk by 0.6 at d = 1. The corner (31, 31) is about 24.5 away, so it gets the full
            // dark end.
            const float d = std::hypot(float(x) - 15.5f, float(y) - 12.0f) / 24.0f;
            t.set(x, y, mix(mix(background, rgb(0xffffff), 0.12f), mix(background, kInk, 0.6f), std::min(1.0f, d)));
        }
    Image fig(32, 32);
    // Troll and stone heads use scale 2.05 and all others 1.95. Both exceed 1.5, so drawHead adds
    // portrait eyes, brows, nose and mouth.
    const float s = (L.head == Head::Troll || L.head == Head::Stone) ? 2.05f : 1.95f;
    const float cx = 16.0f, cy = 14.0f;
    if (L.wings == Wings::Fairy)
        for (int side : {-1, 1}) fairyWing(fig, cx + side * 11.0f, 17, 4.5f, 10.0f, side * 0.5f);
    if (L.wings == Wings::Bat)
        for (int side : {-1, 1}) paint(fig, polyMask({{cx + side * 6, 22}, {cx + side * 16, 6}, {cx + side * 16, 26}}), kDark, bevel(2));
    drawHead(fig, L, cx, cy, s, false);
    // Shoulders and chest.
    const Ramp& topR = L.body == Body::Bare ? L.skin : L.top;
    // The shoulders are an ellipse centred below the bottom edge at y 33, so only its top shows.
    // Its width is 13 times the build, capped at 1.2, and it is joined to a rectangle at the base
    // of the neck.
    paint(fig, unite(ellipseMask(cx, 33, 13.0f * std::min(1.2f, L.width), 9), rectMask(int(cx) - 4, 20, 9, 6)), topR, dome(2, 4));
    paint(fig, ellipseMask(cx, 22, 3.6f, 3), L.skin, dome(2, 2));  // neck
    if (L.cape) {
        paint(fig, polyMask({{cx - 13, 32}, {cx - 8, 23}, {cx - 5, 32}}), L.capeColor, dome(2, 2));
        paint(fig, polyMask({{cx + 13, 32}, {cx + 8, 23}, {cx + 5, 32}}), L.capeColor, dome(2, 2));
    }
    // Plate and chain get a shoulder-pad dome each side.
    if (L.body == Body::Plate || L.body == Body::Chain)
        for (int side : {-1, 1}) paint(fig, ellipseMask(cx + side * 9.0f, 27, 4.5f, 3.2f), L.top, dome(3, 2));
    if (L.body == Body::Robe || L.body == Body::Dress) line(fig, int(cx), 25, int(cx), 31, shade(L.trim, 3));
    if (L.body == Body::Leather) line(fig, int(cx - 7), 25, int(cx + 5), 31, shade(L.trim, 1));
    drawHead(fig, L, cx, cy, s, true);
    outline(fig, 0, 0, 32, 32, kInk);
    t.blit(fig, 0, 0, true);
    // A dark frame edge.
    for (int i = 0; i < 32; ++i) {
        // The frame overwrites the outer ring of pixels on all four edges.
        t.set(i, 0, kInk);
        t.set(i, 31, kInk);
        t.set(0, i, kInk);
        t.set(31, i, kInk);
    }
    return t;
}

// ---- the peoples -------------------------------------------------------------------

FigureLook partyLook(int race, int cls, bool female) {
    // Starts from the FigureLook defaults and applies the race, then turns short hair on women
    // into a bun or long hair, then applies the class outfit, then a few race rules that override
    // the class. Races outside 0..14 keep the defaults, and any class other than 0..9 gets the
    // generic plain clothes.
    FigureLook L;
    L.female = female;
    // Race.
    switch (race) {
        case 0:  // Human
        case 9:  // Generic
            // Humans vary skin by cls % 3, and hair by sex and cls % 2. Class 4, for example,
            // gives tan skin and, for a man, black hair.
            L.skin = (cls % 3 == 0) ? kSkinLight : (cls % 3 == 1 ? kSkinTan : kSkinDark);
            L.hair = female ? ((cls % 2) ? kHairBlonde : kHairRed) : ((cls % 2) ? kHairBrown : kHairBlack);
            break;
        case 1:  // Dwarf
            L.skin = kSkinLight;
            L.height = 0.8f;
            L.width = 1.2f;
            L.hair = (cls % 2) ? kHairRed : kHairBrown;
            // Dwarf men are bearded.
            L.beard = !female;
            break;
        case 2:  // Elf
            L.skin = kSkinLight;
            L.head = Head::Elf;
            L.height = 1.05f;
            L.width = 0.9f;
            L.hair = female ? kHairBlonde : kHairWhite;
            break;
        case 3:  // Golem
            L.skin = (cls % 2) ? kStone : kSandstone;
            L.head = Head::Stone;
            L.height = 1.05f;
            L.width = 1.25f;
            L.hairStyle = Hair::None;
            L.eyes = rgb(0x7ef0ff);
            L.glowEyes = true;
            break;
        case 4:  // Halfling
            L.skin = kSkinTan;
            L.height = 0.72f;
            L.hair = (cls % 2) ? kHairBrown : kHairBlonde;
            L.hairStyle = Hair::Wild;
            break;
        case 5:  // Fairy
            L.skin = kSkinFairy;
            L.height = 0.7f;
            L.width = 0.85f;
            L.wings = Wings::Fairy;
            L.head = Head::Elf;
            L.hair = female ? kPink : kTeal;
            break;
        case 6:  // Lizardman
            L.skin = kSkinLizard;
            L.head = Head::Snout;
            L.tail = Tail::Lizard;
            L.hairStyle = Hair::None;
            L.eyes = rgb(0xe8c020);
            break;
        case 7:  // Orc
            L.skin = kSkinOrc;
            L.head = Head::Orc;
            L.width = 1.15f;
            L.hair = kHairBlack;
            L.hairStyle = female ? Hair::Long : Hair::Mohawk;
            L.eyes = rgb(0xc02010);
            break;
        case 8:  // Troll
            L.skin = kSkinTroll;
            L.head = Head::Troll;
            L.height = 1.1f;
            L.width = 1.3f;
            L.hair = kHairGrey;
            L.hairStyle = Hair::Wild;
            break;
        case 10:  // Goblin
            L.skin = kSkinGoblin;
            L.head = Head::Goblin;
            L.height = 0.72f;
            L.hairStyle = Hair::None;
            L.eyes = rgb(0xd8c020);
            break;
        case 11:  // Demon
            L.skin = kSkinDemon;
            L.head = Head::Human;
            L.hat = Hat::None;
            L.tail = Tail::Demon;
            L.hair = kHairBlack;
            L.eyes = rgb(0xffd040);
            L.glowEyes = true;
            break;
        case 12:  // Undead
            L.skin = kBone;
            L.head = Head::Skull;
            L.hairStyle = Hair::None;
            L.eyes = rgb(0x70ff90);
            L.glowEyes = true;
            break;
        case 13:  // Kobold
            L.skin = kSkinKobold;
            L.head = Head::Snout;
            L.height = 0.75f;
            L.tail = Tail::Lizard;
            L.hairStyle = Hair::None;
            L.eyes = rgb(0xf0e040);
            break;
        case 14:  // Insectman
            L.skin = kChitin;
            L.head = Head::Insect;
            L.width = 0.95f;
            L.hairStyle = Hair::None;
            break;
        default: break;
    }
    // Only races that left the style at Short are affected. A human priestess (class 2) gets a
    // bun, and a human mage woman (class 1) gets long hair.
    if (female && L.hairStyle == Hair::Short) L.hairStyle = (cls % 3 == 2) ? Hair::Bun : Hair::Long;

    // Class.
    switch (cls) {
        case 0:  // Fighter
            L.body = Body::Plate;
            L.top = kSteel;
            L.legs = kLeather;
            L.boots = kIron;
            L.trim = kLeather;
            L.weapon = Weapon::Sword;
            L.shield = Shield::Kite;
            // Orc fighters (race 7) carry black shields.
            L.shieldColor = race == 7 ? kBlack : kRed;
            // Only human and elf heads wear the fighter's cap.
            L.hat = L.head == Head::Human || L.head == Head::Elf ? Hat::Cap : Hat::None;
            L.hatColor = kSteel;
            break;
        case 1:  // Mage
            L.body = Body::Robe;
            L.top = kPurple;
            L.trim = kGold;
            L.weapon = Weapon::Staff;
            L.hat = Hat::WizardHat;
            L.hatColor = kPurple;
            break;
        case 2:  // Priest
            L.body = Body::Robe;
            L.top = kWhite;
            L.trim = kGold;
            L.weapon = Weapon::Mace;
            L.hat = Hat::Hood;
            L.hatColor = kWhite;
            // Priestesses go without the hood.
            if (female) L.hat = Hat::None;
            break;
        case 3:  // Thief
            L.body = Body::Leather;
            L.top = kBlack;
            L.legs = kBlack;
            L.trim = kLeather;
            L.weapon = Weapon::Dagger;
            L.hat = Hat::Hood;
            L.hatColor = kBlack;
            L.cape = true;
            L.capeColor = kBlack;
            break;
        case 4:  // Bard
            L.body = female ? Body::Dress : Body::Tunic;
            L.top = kRed;
            L.legs = kOchre;
            L.trim = kGold;
            L.weapon = Weapon::Lute;
            L.hat = Hat::Band;
            L.hatColor = kOchre;
            L.cape = true;
            L.capeColor = kBlue;
            break;
        case 5:  // Ranger
            L.body = Body::Leather;
            L.top = kGreen;
            L.legs = kLeather;
            L.trim = kLeather;
            L.weapon = Weapon::Bow;
            L.hat = Hat::Hood;
            L.hatColor = kGreen;
            L.cape = true;
            L.capeColor = kGreen;
            break;
        case 6:  // Barbarian
            L.body = Body::Bare;
            L.legs = kLeather;
            L.boots = kLeather;
            L.trim = kLeather;
            L.weapon = Weapon::Axe;
            // Only human and dwarf barbarians keep the horned helm. Barbarian women wear leather
            // instead of a bare body.
            L.hat = (race == 0 || race == 1) ? Hat::HornedHelm : Hat::None;
            L.hatColor = kIron;
            if (female) {
                L.body = Body::Leather;
                L.top = kLeather;
            }
            break;
        case 7:  // Monk
            L.body = Body::Robe;
            L.top = kOchre;
            L.trim = kRed;
            L.weapon = Weapon::Staff;
            // Monks who have hair lose it if male, or get a bun if female.
            if (L.hairStyle != Hair::None) L.hairStyle = female ? Hair::Bun : Hair::None;
            break;
        case 8:  // Merchant
            L.body = Body::Tunic;
            L.top = kTeal;
            L.legs = kLeather;
            L.trim = kGold;
            L.hat = Hat::Turban;
            L.hatColor = kWhite;
            L.cape = true;
            L.capeColor = kPurple;
            break;
        case 9:  // Shaman
            L.body = Body::Rags;
            L.top = kLeather;
            L.legs = kLeather;
            L.trim = kBone;
            L.weapon = Weapon::Staff;
            L.hat = Hat::Band;
            L.hatColor = kRed;
            break;
        default:  // Generic: plain clothes
            L.body = female ? Body::Dress : Body::Tunic;
            L.top = female ? kGreen : kBlue;
            L.legs = kLeather;
            L.trim = kLeather;
            break;
    }
    // Golems and the undead wear little; insectmen and lizards keep their hoods off.
    if (race == 3 && L.body != Body::Robe) L.body = Body::Bare;
    // Lizardmen, kobolds and insectmen lose any hood the class gave them.
    if ((race == 6 || race == 13 || race == 14) && L.hat == Hat::Hood) L.hat = Hat::None;
    // A demon left hatless gets a horned helm, and the next block recolours any demon horned helm
    // to the skin. A demon barbarian therefore has skin-coloured horns, while a demon mage keeps
    // the wizard hat.
    if (race == 11 && L.hat == Hat::None) L.hat = Hat::HornedHelm, L.hatColor = kBone;
    if (race == 11) {
        // Demon horns without the helmet: bone horns on bare heads.
        if (L.hat == Hat::HornedHelm) L.hatColor = L.skin;
    }
    return L;
}

namespace {

// Sheet names indexed by race number, 15 entries for races 0..14.
const char* kRaceSheets[15] = {"Humans", "Dwarves", "Elves", "Golems", "Halflings", "Fairies", "Lizardmen", "Orcs",
                               "Trolls", "Generic", "Goblins", "Demons", "Undead", "Kobolds", "Insectmen"};
// Race names in the same order, used to build portrait names.
const char* kRaceNames[15] = {"Human", "Dwarf", "Elf", "Golem", "Halfling", "Fairy", "Lizardman", "Orc",
                              "Troll", "Generic", "Goblin", "Demon", "Undead", "Kobold", "Insectman"};
// Class names for classes 0..10. drawFigures uses only 0..9.
const char* kClassNames[11] = {"Fighter", "Mage", "Priest", "Thief", "Bard", "Ranger", "Barbarian", "Monk", "Merchant", "Shaman", "Generic"};

// A figure of two poses, one above the other (the game takes the top half as the
// figure and the bottom half as its second pose).
Image twoPoses(const FigureLook& L) {
    // Two 32 x 32 figures stacked, pose 0 at the top and pose 1 at y 32.
    Image t(32, 64);
    t.blit(drawFigure(L, 0), 0, 0);
    t.blit(drawFigure(L, 1), 0, 32);
    return t;
}

// Adds the stacked image and its _Default and _Active aliases over the top and bottom halves, the
// same layout addTwoPoses uses in Creatures.cpp.
void addFigure(Sheet& s, const std::string& name, const FigureLook& L) {
    s.add(name, twoPoses(L));
    s.alias(name + "_Default", name, 0, 0, 32, 32);
    s.alias(name + "_Active", name, 0, 32, 32, 32);
}

// Starts from a generic human, female when kind is odd, and each case restyles it. Some cases
// replace the whole look with a class look: guard, smith and mercenary from the fighter,
// shopkeeper from the merchant, temple priest from the priest, kind 13 from the barbarian. Comma
// expressions chain several assignments into one statement per case; kinds outside 0..14 keep the
// generic look.
FigureLook townsfolk(int kind) {
    FigureLook L = partyLook(0, 10, kind % 2 == 1);
    switch (kind) {
        case 0: L.top = kLeather, L.body = Body::Tunic; break;                     // villager
        case 1: L.top = kGreen, L.body = Body::Dress, L.trim = kWhite; break;      // villager woman
        // The guard is a fighter with a full helm, spear, no shield, chain mail and a blue cape.
        case 2: L = partyLook(0, 0, false), L.hat = Hat::FullHelm, L.weapon = Weapon::Spear, L.shield = Shield::None,
                L.body = Body::Chain, L.top = kSteel, L.cape = true, L.capeColor = kBlue; break;  // guard
        case 3: L.top = kWhite, L.body = Body::Dress, L.trim = kRed, L.hair = kHairBrown; break;   // innkeeper
        case 4: L = partyLook(0, 8, false), L.beard = true, L.hair = kHairGrey; break;            // shopkeeper
        case 5: L.top = kPurple, L.body = Body::Dress, L.trim = kGold, L.hat = Hat::Crown, L.hair = kHairBlonde; break;  // noblewoman
        case 6: L.top = kRed, L.body = Body::Robe, L.trim = kGold, L.hat = Hat::Crown, L.beard = true, L.hair = kHairGrey,
                L.cape = true, L.capeColor = kRed; break;                         // king
        case 7: L.top = kWhite, L.body = Body::Robe, L.trim = kGold, L.beard = true, L.hair = kHairWhite,
                L.weapon = Weapon::Staff; break;                                   // sage
        case 8: L.top = kLeather, L.body = Body::Rags, L.hair = kHairGrey; break;  // beggar
        case 9: L = partyLook(0, 0, false), L.body = Body::Bare, L.weapon = Weapon::Hammer, L.shield = Shield::None, L.hat = Hat::None,
                L.top = kLeather; break;                                           // smith
        case 10: L.top = kBlue, L.body = Body::Tunic, L.height = 0.65f; break;     // child
        case 11: L = partyLook(0, 2, false), L.hat = Hat::None, L.hairStyle = Hair::None, L.weapon = Weapon::None; break;  // temple priest
        case 12: L = partyLook(0, 0, false), L.weapon = Weapon::Sword, L.shield = Shield::Round, L.shieldColor = kBronze,
                 L.hat = Hat::HornedHelm, L.cape = false; break;                  // mercenary
        case 13: L = partyLook(0, 6, false), L.weapon = Weapon::Club; break;       // arena fighter
        case 14: L.top = kOchre, L.body = Body::Tunic, L.hat = Hat::Cap, L.hatColor = kLeather; break;  // farmer
        default: break;
    }
    return L;
}

// Names in kind order, so kTownsfolk[k] names townsfolk(k). Kind 13 is stored as Gladiator.
const char* kTownsfolk[] = {"Villager", "VillagerWoman", "Guard", "Innkeeper", "Shopkeeper", "Noblewoman", "King", "Sage",
                            "Beggar", "Smith", "Child", "TemplePriest", "Mercenary", "Gladiator", "Farmer"};

}  // namespace

// For each race except 9, fills its sheet with ten classes times two sexes, named by class plus M
// or F (for example FighterM). It then adds the townsfolk to Humans, extra named figures to
// several race sheets, and an Undead sheet.
void drawFigures(Output& out) {
    for (int race = 0; race < 15; ++race) {
        if (race == 9) continue;  // the generic race dresses like humans
        Sheet& s = out.sheet(kRaceSheets[race]);
        for (int cls = 0; cls < 10; ++cls)
            for (int sex = 0; sex < 2; ++sex)
                addFigure(s, std::string(kClassNames[cls]) + (sex ? "F" : "M"), partyLook(race, cls, sex == 1));
    }
    // Requests the sheet named Humans again, the name race 0 used above, for the fifteen
    // townsfolk.
    Sheet& humans = out.sheet("Humans");
    for (int k = 0; k < 15; ++k) addFigure(humans, kTownsfolk[k], townsfolk(k));

    // The numbered monsters of old saves: orc warriors, elves, fairies, golems, a troll.
    Sheet& orcs = out.sheet("Orcs");
    {
        // Orc1 is an orc fighter with a round black shield, an axe and an iron horned helm.
        FigureLook a = partyLook(7, 0, false);
        a.shield = Shield::Round;
        a.shieldColor = kBlack;
        a.weapon = Weapon::Axe;
        a.hat = Hat::HornedHelm;
        a.hatColor = kIron;
        a.top = kIron;
        addFigure(orcs, "Orc1", a);
        FigureLook b = partyLook(7, 5, false);
        b.top = kLeather;
        b.capeColor = kRed;
        addFigure(orcs, "Orc2", b);
        FigureLook c = partyLook(7, 9, false);
        c.hat = Hat::None;
        c.hairStyle = Hair::Wild;
        addFigure(orcs, "Orc3", c);
    }
    Sheet& elves = out.sheet("Elves");
    addFigure(elves, "Elf1", partyLook(2, 5, false));
    addFigure(elves, "Elf2", partyLook(2, 1, true));
    addFigure(elves, "Elf3", partyLook(2, 0, false));
    addFigure(elves, "Elf4", partyLook(2, 2, true));
    Sheet& fairies = out.sheet("Fairies");
    addFigure(fairies, "Fairy1", partyLook(5, 10, true));
    addFigure(fairies, "Fairy2", partyLook(5, 1, false));
    Sheet& golems = out.sheet("Golems");
    {
        // addFigure draws Golem1 at once, so the changes to g made afterwards affect only Golem2.
        FigureLook g = partyLook(3, 6, false);
        g.weapon = Weapon::None;
        g.width = 1.35f;
        addFigure(golems, "Golem1", g);
        g.skin = kIron;
        g.eyes = rgb(0xff6030);
        addFigure(golems, "Golem2", g);
    }
    Sheet& trolls = out.sheet("Trolls");
    {
        FigureLook t = partyLook(8, 6, false);
        t.weapon = Weapon::Club;
        t.hat = Hat::None;
        addFigure(trolls, "Troll1", t);
    }
    // Undead foes.
    Sheet& undead = out.sheet("Undead");
    {
        // The skeleton is the undead generic look with a bare body and a sword.
        FigureLook sk = partyLook(12, 10, false);
        sk.body = Body::Bare;
        sk.weapon = Weapon::Sword;
        addFigure(undead, "Skeleton", sk);
        FigureLook skw = partyLook(12, 0, false);
        skw.top = kIron;
        skw.shieldColor = kBone;
        addFigure(undead, "SkeletonWarrior", skw);
        FigureLook ska = partyLook(12, 5, false);
        ska.top = kLeather;
        ska.cape = false;
        addFigure(undead, "SkeletonArcher", ska);
        // The zombie starts from a generic human, so it keeps its hair. Ghoul reuses z after
        // Zombie is added, changing only skin and top.
        FigureLook z = partyLook(0, 10, false);
        z.skin = kZombie;
        z.head = Head::Zombie;
        z.body = Body::Rags;
        z.top = kLeather;
        z.hair = kHairBlack;
        z.hairStyle = Hair::Wild;
        z.eyes = rgb(0xe0e040);
        addFigure(undead, "Zombie", z);
        z.skin = kSkinTroll;
        z.top = kGreen;
        addFigure(undead, "Ghoul", z);
        // The lich is an undead mage with a crown in place of the wizard hat and a scythe in place
        // of the staff.
        FigureLook lich = partyLook(12, 1, false);
        lich.hat = Hat::Crown;
        lich.top = kDark;
        lich.weapon = Weapon::Scythe;
        addFigure(undead, "Lich", lich);
        FigureLook mummy = partyLook(12, 10, false);
        mummy.skin = kSand;
        mummy.head = Head::Human;
        mummy.body = Body::Bare;
        mummy.hairStyle = Hair::None;
        mummy.eyes = rgb(0xff4040);
        addFigure(undead, "Mummy", mummy);
    }
}

// Makes four portraits per race except 9: both sexes of two classes, race % 5 and 5 + race % 5,
// named by race, sex and 1 or 2 (for example OrcF2). The backdrop index is (race + 2k + sex) % 5.
// For race 7 the classes are 2 and 7, and with k = 1 and sex 1 the index is 10 % 5 = 0.
void drawPortraits(Output& out) {
    Sheet& s = out.sheet("Portraits");
    const Argb backs[] = {rgb(0x3a4a6a), rgb(0x5a3a3a), rgb(0x3a5a44), rgb(0x4a3a5e), rgb(0x5a523a)};
    for (int race = 0; race < 15; ++race) {
        if (race == 9) continue;
        // Two classes per race and sex, so each race has four faces to choose from.
        const int classes[2] = {race % 5, 5 + race % 5};
        for (int sex = 0; sex < 2; ++sex)
            for (int k = 0; k < 2; ++k) {
                const FigureLook L = partyLook(race, classes[k], sex == 1);
                s.add(std::string(kRaceNames[race]) + (sex ? "F" : "M") + std::to_string(k + 1),
                      drawPortraitOf(L, backs[(race + k * 2 + sex) % 5]));
            }
    }
}

}  // namespace art
