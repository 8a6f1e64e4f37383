// Item icons, 32 x 32: weapons lie on the diagonal, hilt at the bottom left.
#include <cmath>
#include <functional>

#include "Art.h"

namespace art {
namespace {

using namespace pal;

// Builds paint options for the dome style. The aggregate is filled in order with Style::Dome,
// `base`, a fixed 1.0f and `depth`. Callers pick small pairs such as dome(3, 1) for beads and
// rivets and larger ones such as dome(2, 4) for whole bodies.
PaintOpts dome(int base = 2, int depth = 3) { return {Style::Dome, base, 1.0f, depth}; }
// Same as dome but with Style::Bevel and only three values, so the fourth member of PaintOpts and
// any after it keep their defaults.
PaintOpts bevel(int base = 2) { return {Style::Bevel, base, 1.0f}; }

// A straight blade from (x0, y0) to the point (x1, y1), `w` pixels wide at the base.
void blade(Image& t, float x0, float y0, float x1, float y1, float w, const Ramp& r) {
    // Worked case for sword(16, 3.4f, ...): the blade runs from (8.6, 23.4) to (24.6, 7.4), so dx
    // = 16, dy = -16 and len ≈ 22.63. A zero len would divide by zero, so callers always pass two
    // distinct points.
    const float dx = x1 - x0, dy = y1 - y0, len = std::hypot(dx, dy);
    // (nx, ny) is the unit normal to the axis scaled to half the width. In the example both come
    // to 16 / 22.63 × 1.7 ≈ 1.20, so the base corners sit about 1.2 px to each side of the axis.
    const float nx = -dy / len * w * 0.5f, ny = dx / len * w * 0.5f;
    // The taper begins `w` pixels back along the axis from the tip. In the example 3.4 × 0.707 ≈
    // 2.40, which puts it at (22.2, 9.8) for the tip at (24.6, 7.4).
    const float tx = x1 - dx / len * w, ty = y1 - dy / len * w;  // where the point starts to narrow
    // The points go up the +normal edge, out to the tip and back down the −normal edge. This gives
    // a pentagon with parallel sides that closes to the point.
    paint(t, polyMask({{x0 + nx, y0 + ny}, {tx + nx, ty + ny}, {x1, y1}, {tx - nx, ty - ny}, {x0 - nx, y0 - ny}}), r, bevel(3));
    // The highlight runs from 30% of the half width off the axis on the +normal side to the tip.
    // The coordinates are truncated to int for the line.
    line(t, int(x0 + nx * 0.3f), int(y0 + ny * 0.3f), int(x1), int(y1), shade(r, 4));  // the edge catches the light
}

// Forwards every argument unchanged. Inside swordOf the parameter named `blade` hides the function
// of that name, so swordOf draws through this wrapper instead.
void blade_(Image& t, float x0, float y0, float x1, float y1, float w, const Ramp& r) { blade(t, x0, y0, x1, y1, w, r); }

void grip(Image& t, float x0, float y0, float x1, float y1, float width, const Ramp& r) {
    // The capsule radius is half of `width`, so the 2.2f grips are 1.1 px in radius around the
    // segment.
    paint(t, capsuleMask(x0, y0, x1, y1, width * 0.5f), r, dome(2, 1));
}

// The endpoints are offset by ±len/2 in both x and y, so the bar runs top-left to bottom-right,
// square to the blade. It is len × √2 long: len 8 gives about 11.3 px, with radius 1.2.
void guard(Image& t, float cx, float cy, float len, const Ramp& r) {
    // Across the blade, which runs bottom-left to top-right.
    paint(t, capsuleMask(cx - len * 0.5f, cy - len * 0.5f, cx + len * 0.5f, cy + len * 0.5f, 1.2f), r, dome(3, 1));
}

Image sword(float len, float width, const Ramp& metal) {
    Image t(32, 32);
    // Shorter blades move the hilt toward the centre so the icon stays balanced. For len 16, hx =
    // 5 + 2 × 0.3 = 5.6 and hy = 26.4. For len 9 (the dagger), hx = 7.7 and hy = 24.3. For len 20,
    // hx = 4.4 and hy = 27.6.
    const float hx = 5 + (18 - len) * 0.3f, hy = 27 - (18 - len) * 0.3f;
    // The grip spans 5 px each way along the diagonal. It ends at (hx + 3, hy − 3), where the
    // blade and guard begin.
    grip(t, hx - 2, hy + 2, hx + 3, hy - 3, 2.2f, kLeather);
    // The pommel sits just beyond the grip's lower-left end, at (hx − 2.5, hy + 2.5).
    paint(t, ellipseMask(hx - 2.5f, hy + 2.5f, 1.8f, 1.8f), kGold, dome(3, 1));
    // The blade goes `len` px in both x and −y from the grip's end. For len 20 it reaches (27.4,
    // 4.6), which keeps it inside the 32 px canvas.
    blade(t, hx + 3, hy - 3, hx + 3 + len, hy - 3 - len, width, metal);
    // The guard is painted after the blade so that it covers the joint between blade and grip.
    guard(t, hx + 3, hy - 3, 8, kGold);
    finish(t);
    return t;
}

Image scimitar() {
    Image t(32, 32);
    grip(t, 4, 28, 8, 24, 2.2f, kLeather);
    // The outline is gathered as one polygon: first the outer edge from hilt to tip, then the
    // inner edge back from tip to hilt.
    std::vector<std::array<float, 2>> pts;
    for (int i = 0; i <= 10; ++i) {
        const float u = float(i) / 10.0f;
        // The outer edge is the diagonal plus 4·sin(3.1u) − 2u². At u = 0.5 this gives x = 18 and
        // y = 24 − 10 + 4.0 − 0.5 = 17.5, which is 3.5 px below the straight diagonal. At u = 1
        // the sine is almost zero, so the edge ends near (28, 2.2).
        pts.push_back({8 + u * 20, 24 - u * 20 + std::sin(u * 3.1f) * 4.0f - u * u * 2});
    }
    for (int i = 10; i >= 0; --i) {
        const float u = float(i) / 10.0f;
        // The inner edge repeats the outer curve shifted up-left by (1 − u) × 2.5 in x and y. The
        // blade is therefore 2.5 px off in each axis at the hilt and closes to a single point at
        // the tip.
        pts.push_back({8 + u * 20 - (1 - u) * 2.5f, 24 - u * 20 + std::sin(u * 3.1f) * 4.0f - u * u * 2 - (1 - u) * 2.5f});
    }
    paint(t, polyMask(pts), kSteel, bevel(3));
    // The guard is centred on the curve's start (8, 24), where the grip ends.
    guard(t, 8, 24, 7, kGold);
    finish(t);
    return t;
}

Image axe(bool great) {
    Image t(32, 32);
    // The haft spans nearly the whole diagonal, from (5, 28) to (22, 8). The head is then painted
    // over its top end.
    grip(t, 5, 28, 22, 8, 2.4f, kWood);
    if (great) {
        // The great axe has a larger forward head and a second, smaller head on the other side of
        // the haft.
        paint(t, polyMask({{17, 5}, {24, 1}, {30, 9}, {26, 15}, {22, 11}}), kSteel, bevel(3));
        paint(t, polyMask({{19, 14}, {14, 20}, {12, 13}, {16, 10}}), kSteel, bevel(2));
    } else {
        // The single head's points match axeOf(kSteel, kWood, 1.0f) point for point, so the two
        // outlines coincide.
        paint(t, polyMask({{18, 7}, {23, 3}, {28, 9}, {25, 14}, {21, 11}}), kSteel, bevel(3));
    }
    // The edge highlight uses fixed coordinates for both variants. On the great axe it therefore
    // falls inside the larger head instead of on its outline.
    line(t, 23, 3, 28, 9, shade(kSteel, 4));
    finish(t);
    return t;
}

Image mace(int kind) {
    Image t(32, 32);
    // Only the war hammer (kind 2) gets a leather grip; the other kinds use wood.
    grip(t, 5, 28, 19, 12, 2.2f, kind == 2 ? kLeather : kWood);
    if (kind == 0) {  // flanged mace
        // Any `kind` other than 0 or 1 falls through to the war hammer, including negative values.
        paint(t, ellipseMask(22, 9, 5, 5), kIron, dome(2, 2));
        for (int a = 0; a < 4; ++a) {
            // 1.5708 is about π/2, so the four flanges stand 90° apart, turned by 0.4 rad. They
            // reach 6 px from the centre against a head radius of 5, so each sticks out past the
            // ball.
            const float ang = float(a) * 1.5708f + 0.4f;
            paint(t, capsuleMask(22, 9, 22 + std::cos(ang) * 6, 9 + std::sin(ang) * 6, 1.2f), kSteel, dome(3, 1));
        }
    } else if (kind == 1) {  // morning star
        paint(t, ellipseMask(22, 9, 4.5f, 4.5f), kIron, dome(2, 2));
        for (int a = 0; a < 8; ++a) {
            // 0.785 is about π/4, giving eight spikes. Each spike is two dots: a bright tip at
            // radius 6 and a mid shade at radius 5, just outside the 4.5 px head.
            const float ang = float(a) * 0.785f;
            dot(t, int(22 + std::cos(ang) * 6), int(9 + std::sin(ang) * 6), shade(kSteel, 4));
            dot(t, int(22 + std::cos(ang) * 5), int(9 + std::sin(ang) * 5), shade(kSteel, 2));
        }
    } else {  // war hammer
        paint(t, polyMask({{16, 6}, {21, 1}, {28, 8}, {23, 13}}), kIron, bevel(3));
    }
    finish(t);
    return t;
}

Image club() {
    Image t(32, 32);
    // The club is one tapered polygon with no separate grip. It is thin at the hilt corner (4,
    // 27)/(7, 29) and widest at the top.
    paint(t, polyMask({{4, 27}, {7, 29}, {27, 9}, {25, 3}, {20, 4}}), kWood, dome(2, 3));
    // Knots are dark dots stepping (2, 1) from (18, 8) to (24, 11) along the upper side.
    for (int k = 0; k < 4; ++k) dot(t, 18 + k * 2, 8 + k, shade(kWood, 0));
    finish(t);
    return t;
}

Image staff(const Ramp& gem) {
    Image t(32, 32);
    // The shaft spans from corner to corner. The gem at (26, 6), radius 3.5, covers its top end.
    grip(t, 4, 29, 25, 8, 2.2f, kWood);
    paint(t, ellipseMask(26, 6, 3.5f, 3.5f), gem, dome(3, 2));
    // A highlight dot one pixel up-left of the gem's centre.
    dot(t, 25, 5, shade(gem, 4));
    // Gold bands at (22, 12), (20, 14) and (18, 16). These lie on x + y = 34, one pixel off the
    // shaft's centre line x + y = 33 but inside its 1.1 px radius.
    for (int k = 0; k < 3; ++k) dot(t, 22 - k * 2, 12 + k * 2, shade(kGold, 3));
    finish(t);
    return t;
}

Image spear(bool halberd) {
    Image t(32, 32);
    // The thinnest grip of any weapon (1.8), so the pole reads as a spear shaft rather than an axe
    // haft.
    grip(t, 3, 29, 23, 9, 1.8f, kWood);
    if (halberd) {
        // The halberd adds an axe-like plate beside the shaft top and a narrower 2.5 px spike
        // beyond it.
        paint(t, polyMask({{19, 9}, {22, 3}, {28, 6}, {26, 12}}), kSteel, bevel(3));
        blade(t, 24, 8, 30, 2, 2.5f, kSteel);
    } else {
        // The plain spear tip is a 4 px wide blade from the shaft end (22, 10) to (29, 3).
        blade(t, 22, 10, 29, 3, 4.0f, kSteel);
    }
    finish(t);
    return t;
}

Image bow(bool longbow) {
    Image t(32, 32);
    // `r` only scales the bend of the stave: the peak offset is r × 0.45, so 7.2 for the longbow
    // and 5.85 for the short bow.
    const float r = longbow ? 16.0f : 13.0f;
    // The stave bends away from the string, which runs corner to corner.
    for (int i = 0; i <= 40; ++i) {
        // 41 samples at steps of 1/40 walk the string's diagonal from (4, 28) to (28, 4).
        const float u = float(i) / 40.0f;
        const float x = 4 + u * 24, y = 28 - u * 24;
        // The bend is zero at both ends and peaks at u = 0.5, so the stave meets the string only
        // at its tips.
        const float bend = std::sin(u * 3.14159f) * (r * 0.45f);
        // Shifting by −bend × 0.7 in both x and y moves the stave up-left, square to the string.
        // At u = 0.5 the longbow gives (int(16 − 5.04), int(16 − 5.04)) = (10, 10) and the short
        // bow gives (11, 11).
        const int bx = int(x - bend * 0.7f), by = int(y - bend * 0.7f);
        // Three dots per sample, one right and one below with darker shades, give the stave a 2 px
        // thickness and a shaded edge.
        dot(t, bx, by, shade(kWood, 3));
        dot(t, bx + 1, by, shade(kWood, 2));
        dot(t, bx, by + 1, shade(kWood, 1));
    }
    // The string is drawn after the stave, so it lies over the stave where they meet.
    line(t, 5, 27, 27, 5, shade(kWhite, 3));
    // The leather grip is placed near the middle of the stave.
    paint(t, ellipseMask(11, 13, 1.8f, 1.8f), kLeather, dome(2, 1));
    finish(t);
    return t;
}

Image crossbow() {
    Image t(32, 32);
    // The stock is wide (3.0) and runs from the lower-left corner to (22, 11). The prod crosses it
    // square to it.
    grip(t, 6, 27, 22, 11, 3.0f, kWood);
    for (int i = 0; i <= 20; ++i) {
        const float u = float(i) / 20.0f;
        // The prod's chord runs from (11, 5) to (27, 21), top-left to bottom-right.
        const float x = 11 + u * 16, y = 5 + u * 16;
        const float bend = std::sin(u * 3.14159f) * 3.5f;
        // The bend is added to x and subtracted from y, which bows the prod up-right, away from
        // the string. At u = 0.5 the point (19, 13) moves by 3.5 to (22, 9) after truncation.
        dot(t, int(x + bend), int(y - bend), shade(kSteel, 3));
        dot(t, int(x + bend) + 1, int(y - bend), shade(kSteel, 1));
    }
    // The string is a straight line between the prod's ends, drawn after the prod so it shows on
    // top.
    line(t, 11, 5, 27, 21, shade(kWhite, 3));
    // A loaded bolt is laid along the stock, pointing up-right past the prod.
    blade(t, 17, 16, 24, 9, 1.5f, kSteel);
    finish(t);
    return t;
}

Image blowpipe() {
    Image t(32, 32);
    // The tube uses the grip helper across the full diagonal.
    grip(t, 3, 29, 28, 4, 2.6f, kOchre);
    // Bands sit every 5 px along the tube, from (8, 24) to (23, 9).
    for (int k = 0; k < 4; ++k) dot(t, 8 + k * 5, 24 - k * 5, shade(kLeather, 1));
    paint(t, capsuleMask(20, 22, 26, 16, 0.6f), kBone, dome(3, 1));  // a dart beside it
    // Red fletching at the dart's lower end, (20, 22), drawn as a small triangle.
    paint(t, polyMask({{19, 21}, {21, 24}, {18, 24}}), kRed, bevel(3));
    finish(t);
    return t;
}

Image arrows(bool bolts) {
    Image t(32, 32);
    for (int k = 0; k < 3; ++k) {
        // The offsets are −4, 0 and 4. Each shaft spans 20 px in both x and y, so the three arrows
        // are parallel diagonals 4 px apart.
        const float o = float(k) * 4.0f - 4.0f;
        const float x0 = 5 + o, y0 = 27 + o * 0.0f - (bolts ? 0 : 0), x1 = 25 + o, y1 = 7;
        line(t, int(x0), int(y0), int(x1), int(y1), shade(kWood, 3));
        line(t, int(x0) + 1, int(y0), int(x1) + 1, int(y1), shade(kWood, 1));
        // The head is a triangle around the shaft end (x1, y1), reaching up-right to (x1 + 3, y1 −
        // 3).
        paint(t, polyMask({{x1 - 1, y1 + 2}, {x1 + 3, y1 - 3}, {x1 + 2, y1 + 2}}), kSteel, bevel(3));
        // Bolts get leather vanes and arrows red ones. This flag is the only difference between
        // the two icons.
        const Ramp& f = bolts ? kLeather : kRed;
        // Two triangles meet at the shaft's base point (x0, y0) to form the fletching. The second
        // uses a lower bevel base, so the two vanes differ in shade.
        paint(t, polyMask({{x0, y0}, {x0 - 2, y0 - 4}, {x0 + 2, y0 - 3}}), f, bevel(3));
        paint(t, polyMask({{x0, y0}, {x0 + 3, y0 + 1}, {x0 + 2, y0 - 3}}), f, bevel(2));
    }
    finish(t);
    return t;
}

// ---- armour -------------------------------------------------------------------

Image helmet(int kind) {
    Image t(32, 32);
    if (kind == 0) {  // open steel cap with a nose guard
        // The steel cap is a circle of radius 11 with everything from row 19 downward removed,
        // leaving a dome whose flat edge sits at row 19.
        paint(t, subtract(ellipseMask(16, 18, 11, 11), rectMask(0, 19, 32, 13)), kSteel, dome(2, 4));
        // The brim band is laid over the cut edge, covering rows 17–20 across 22 px.
        paint(t, rectMask(5, 17, 22, 4), kSteel, bevel(2));
        // The nose guard hangs from the brim down to row 26.
        paint(t, rectMask(15, 19, 3, 8), kSteel, bevel(3));
    } else if (kind == 1) {  // great helm
        paint(t, unite(rectMask(7, 10, 18, 18), ellipseMask(16, 11, 9, 7)), kSteel, dome(2, 4));
        // The eye slit is painted with kVoid over the helm body.
        fillRect(t, 9, 17, 14, 2, kVoid);
        // Breathing holes form two columns at x = 12 and x = 20, on rows 20, 22, 24 and 26.
        for (int y = 20; y < 27; y += 2) dot(t, 12, y, kVoid), dot(t, 20, y, kVoid);
        // The centre ridge runs the whole height of the helm.
        line(t, 16, 5, 16, 27, shade(kSteel, 4));
    } else if (kind == 2) {  // leather cap
        // Same dome-and-cut construction as the steel cap, but slightly shorter. It is cut at row
        // 20.
        paint(t, subtract(ellipseMask(16, 19, 11, 10), rectMask(0, 20, 32, 12)), kLeather, dome(2, 4));
        paint(t, rectMask(5, 18, 22, 3), kLeather, bevel(1));
        line(t, 16, 9, 16, 19, shade(kLeather, 1));
    } else {  // horned helm
        paint(t, subtract(ellipseMask(16, 20, 10, 10), rectMask(0, 21, 32, 11)), kIron, dome(2, 4));
        paint(t, rectMask(6, 19, 20, 3), kBronze, bevel(2));
        // `side` mirrors each horn about x = 16. For side = 1 the triangle is (24, 15), (30, 3),
        // (26, 17). The horns are painted after the brim, so they overlap it.
        for (int side : {-1, 1}) paint(t, polyMask({{16 + side * 8.0f, 15}, {16 + side * 14.0f, 3}, {16 + side * 10.0f, 17}}), kBone, bevel(3));
    }
    finish(t);
    return t;
}

Image bodyArmour(int kind) {
    Image t(32, 32);
    // kinds 1 and 2 both use steel; 3 is purple. Any other value, 4 and above or negative, takes
    // red.
    const Ramp& r = kind == 0 ? kLeather : kind == 1 ? kSteel : kind == 2 ? kSteel : kind == 3 ? kPurple : kRed;
    // The default outline has sleeves at (4, 11) and (28, 11) and a neck notch at (16, 8). Kinds
    // 0–2 keep it.
    Mask shape = polyMask({{8, 5}, {13, 4}, {16, 8}, {19, 4}, {24, 5}, {28, 11}, {25, 14}, {24, 27}, {8, 27}, {7, 14}, {4, 11}});
    // The robe drops the sleeve flare, widens toward the hem and runs down to row 29.
    if (kind == 3) shape = polyMask({{9, 4}, {13, 4}, {16, 8}, {19, 4}, {23, 4}, {27, 11}, {24, 12}, {27, 29}, {5, 29}, {8, 12}, {5, 11}});
    // The tunic is a plain six-point outline with no sleeves.
    if (kind == 4) shape = polyMask({{11, 4}, {21, 4}, {23, 8}, {27, 29}, {5, 29}, {9, 8}});
    paint(t, shape, r, dome(2, 4));
    // Chain marks the pixels where (x + 2y) % 4 == 0. Row 6 hits x = 8, 12, … and row 7 hits x =
    // 6, 10, …, so alternate rows are offset by 2 and form a diagonal weave. The alpha test keeps
    // the marks inside the painted outline.
    if (kind == 1)  // chain: a ring pattern
        for (int y = 6; y < 27; ++y)
            for (int x = 6; x < 27; ++x)
                if ((x + y * 2) % 4 == 0 && alphaOf(t.get(x, y))) t.set(x, y, shade(r, 1));
    // The plate ridge runs down the centre. The rivets sit in two columns at x = 10 and x = 22, on
    // rows 12, 18 and 24.
    if (kind == 2) {  // plate: a ridge and rivets
        line(t, 16, 9, 16, 26, shade(r, 4));
        for (int y : {12, 18, 24}) dot(t, 10, y, shade(kGold, 3)), dot(t, 22, y, shade(kGold, 3));
    }
    // Leather armour gets stitched bands on rows 12, 16, 20 and 24 and a gold lacing line down the
    // middle.
    if (kind == 0) {
        for (int y = 12; y < 27; y += 4) line(t, 9, y, 23, y, shade(r, 1));
        line(t, 16, 9, 16, 26, shade(kGold, 3));
    }
    // Robe and tunic share the gold centre line. It starts at row 8 and reaches row 28 to follow
    // their longer hems.
    if (kind == 3 || kind == 4) line(t, 16, 8, 16, 28, shade(kGold, 3));
    finish(t);
    return t;
}

Image gloves(bool gauntlets) {
    Image t(32, 32);
    const Ramp& r = gauntlets ? kSteel : kLeather;
    for (int side : {0, 1}) {
        // The two hands are offset to (5, 10) and (17, 6), so the right glove sits higher and the
        // pair overlaps less.
        const float ox = side ? 17.0f : 5.0f, oy = side ? 6.0f : 10.0f;
        // The cuff is a 10 × 7 block under the hand, starting at oy + 10. Gauntlets use a higher
        // bevel base than leather gloves.
        paint(t, rectMask(int(ox), int(oy + 10), 10, 7), r, bevel(gauntlets ? 2 : 1));
        // The palm is a rectangle capped with a half ellipse at the top for the fingertips.
        paint(t, unite(rectMask(int(ox), int(oy + 2), 9, 10), ellipseMask(ox + 4.5f, oy + 2.5f, 4.5f, 2.5f)), r, dome(2, 2));
        // The thumb is a short capsule on the right side of the palm, angled up.
        paint(t, capsuleMask(ox + 9.5f, oy + 9, ox + 11, oy + 5, 1.3f), r, dome(2, 1));
        // Finger gaps are dark lines at ox + 2.2, 4.4 and 6.6, truncated to int, running rows oy +
        // 1 to oy + 5.
        for (int f = 1; f < 4; ++f) line(t, int(ox + f * 2.2f), int(oy + 1), int(ox + f * 2.2f), int(oy + 5), shade(r, 0));
    }
    finish(t);
    return t;
}

Image boots(bool iron) {
    Image t(32, 32);
    const Ramp& r = iron ? kIron : kLeather;
    for (int side : {0, 1}) {
        // The right boot is raised 4 px and shifted 12 px, so the two boots stand staggered.
        const float ox = side ? 16.0f : 4.0f, oy = side ? 3.0f : 7.0f;
        paint(t, rectMask(int(ox + 2), int(oy), 7, 15), r, dome(2, 2));
        // The foot joins the shaft's lower end, starting at oy + 13. The toe ellipse is centred at
        // ox + 9, so it points right.
        paint(t, unite(rectMask(int(ox + 2), int(oy + 13), 7, 7), ellipseMask(ox + 9, oy + 17, 5, 3)), r, dome(2, 2));
        // The top band is 1 px wider than the shaft on each side. It is steel on iron boots and
        // dark wood on leather ones.
        paint(t, rectMask(int(ox + 1), int(oy), 9, 3), iron ? kSteel : kDarkWood, bevel(2));
    }
    finish(t);
    return t;
}

Image cloak(const Ramp& r) {
    Image t(32, 32);
    paint(t, polyMask({{11, 4}, {21, 4}, {27, 28}, {16, 30}, {5, 28}}), r, dome(2, 4));
    // The fold lines fan out from the clasp at (16, 7) to x + (x − 16) / 2 using integer division.
    // 11 gives 11 + (−5 / 2) = 9, 16 stays at 16, and 21 gives 23.
    for (int x : {11, 16, 21}) line(t, 16, 7, x + (x - 16) / 2, 28, shade(r, 1));
    // The clasp is painted last so that it sits over the fold lines' common start.
    paint(t, ellipseMask(16, 6, 2.5f, 2), kGold, dome(3, 1));
    finish(t);
    return t;
}

Image shield(int kind) {
    Image t(32, 32);
    if (kind == 0) {  // round wooden shield with a boss
        paint(t, ellipseMask(16, 16, 12, 12), kWood, dome(2, 5));
        // Plank seams run at x = 8, 13, 18 and 23.
        for (int x = 8; x < 25; x += 5) line(t, x, 5, x, 27, shade(kWood, 1));
        // The rim is the ring between radius 10.5 and 12.5. It runs 0.5 px past the wooden disc so
        // that it covers the disc's edge.
        paint(t, subtract(ellipseMask(16, 16, 12.5f, 12.5f), ellipseMask(16, 16, 10.5f, 10.5f)), kIron, dome(3, 1));
        paint(t, ellipseMask(16, 16, 3.5f, 3.5f), kSteel, dome(3, 2));
    } else if (kind == 1) {  // kite shield
        paint(t, polyMask({{6, 4}, {26, 4}, {26, 15}, {16, 30}, {6, 15}}), kBlue, bevel(2));
        // The white pale runs down the middle and follows the kite's lower point to (16, 30).
        paint(t, polyMask({{13, 4}, {19, 4}, {19, 26}, {16, 30}, {13, 26}}), kWhite, bevel(2));
        // The fess crosses at rows 11–15. Together with the pale it forms a cross over the blue
        // field.
        paint(t, rectMask(6, 11, 20, 5), kWhite, bevel(2));
        // A gold lozenge is set on the crossing.
        paint(t, polyMask({{16, 7}, {19, 13}, {16, 19}, {13, 13}}), kGold, bevel(3));
    } else if (kind == 2) {  // tower shield
        // The tower shield is a rectangle with a rounded top made from an ellipse at row 5.
        paint(t, unite(rectMask(7, 5, 18, 23), ellipseMask(16, 5, 9, 3)), kSteel, bevel(2));
        paint(t, rectMask(9, 8, 14, 18), kRed, dome(2, 3));
        line(t, 16, 8, 16, 25, shade(kGold, 3));
    } else {  // buckler
        paint(t, ellipseMask(16, 16, 8, 8), kSteel, dome(2, 4));
        paint(t, ellipseMask(16, 16, 2.5f, 2.5f), kBronze, dome(3, 1));
    }
    finish(t);
    return t;
}

// ---- small things ----------------------------------------------------------------

Image ring(const Ramp& gem) {
    Image t(32, 32);
    // The band is an elliptical ring: outer radii 8 × 7, inner 5 × 4.3, centred at (16, 19).
    paint(t, subtract(ellipseMask(16, 19, 8, 7), ellipseMask(16, 19, 5, 4.3f)), kGold, dome(2, 2));
    // The gem overlaps the top of the band at (16, 11), so it reads as set into the band.
    paint(t, ellipseMask(16, 11, 4, 3.5f), gem, dome(2, 2));
    dot(t, 15, 10, shade(gem, 4));
    finish(t);
    return t;
}

Image amulet(const Ramp& gem) {
    Image t(32, 32);
    for (int i = 0; i < 40; ++i) {
        // `a` goes from 0 to 39π/40, so the 40 dots trace only the upper half circle. Because y =
        // 15 − sin(a)·11, it runs from (27, 15) over the top to about (5, 16).
        const float a = float(i) / 40.0f * 3.14159f;
        // The dots alternate shades 3 and 2 by `i` parity, so each adjacent pair reads as separate
        // links.
        dot(t, int(16 + std::cos(a) * 11), int(15 - std::sin(a) * 11), shade(kGold, i % 2 ? 3 : 2));
    }
    // The gold setting hangs from the chain's centre at (16, 14). Its ends, near (5, 16) and (27,
    // 15), lie level with the lozenge's upper point.
    paint(t, polyMask({{16, 14}, {22, 20}, {16, 28}, {10, 20}}), kGold, bevel(3));
    paint(t, ellipseMask(16, 20.5f, 3.2f, 3.8f), gem, dome(2, 2));
    dot(t, 15, 19, shade(gem, 4));
    finish(t);
    return t;
}

Image potion(const Ramp& liquid, int shape) {
    Image t(32, 32);
    Mask glass;
    // shape 0 is a round flask with a neck and shape 1 a cone with a neck. Any other value gives a
    // square bottle.
    if (shape == 0) glass = unite(ellipseMask(16, 21, 9, 8.5f), rectMask(13, 7, 7, 8));
    else if (shape == 1) glass = unite(polyMask({{12, 12}, {20, 12}, {26, 28}, {6, 28}}), rectMask(13, 6, 7, 7));
    else glass = unite(rectMask(10, 11, 13, 18), rectMask(13, 6, 7, 6));
    // The glass is drawn first, in white, with a longer option list than dome() sets. The liquid
    // painted next covers its lower part.
    paint(t, glass, kWhite, {Style::Dome, 3, 1.0f, 3, false, false, 0.55f});
    // The liquid is the glass minus everything above its surface row: row 16 for the round flask
    // and row 17 otherwise. With the flask's neck spanning rows 7–14, the neck stays empty.
    Mask liquidM = subtract(glass, rectMask(0, 0, 32, shape == 0 ? 16 : 17));
    // Rows 30 and 31 are also removed from the liquid.
    liquidM = subtract(liquidM, rectMask(0, 30, 32, 2));
    paint(t, liquidM, liquid, dome(2, 3));
    // Each liquid pixel on the surface row is repainted with the brightest shade, giving a 1 px
    // meniscus line.
    for (int x = 0; x < 32; ++x)
        if (liquidM.at(x, shape == 0 ? 16 : 17)) t.set(x, shape == 0 ? 16 : 17, shade(liquid, 4));
    // The cork covers rows 3–6, above every neck shape, which start at row 6 or below.
    paint(t, rectMask(13, 3, 7, 4), kWood, bevel(2));  // cork
    // The three white dots form a glint on the left side of the glass, drawn over the liquid.
    dot(t, 11, 20, shade(kWhite, 4));
    dot(t, 11, 21, shade(kWhite, 4));
    dot(t, 12, 19, shade(kWhite, 4));
    finish(t);
    return t;
}

Image scroll(const Ramp& seal) {
    Image t(32, 32);
    // The sheet is a skewed quadrilateral from (6, 11) to (27, 19).
    paint(t, polyMask({{6, 11}, {24, 5}, {27, 19}, {9, 26}}), kSand, bevel(3));
    // The rolled ends are capsules laid along the sheet's left and right edges. The right roll
    // uses a higher dome base than the left, so the two ends differ in shade.
    paint(t, capsuleMask(6, 12, 9, 26, 2.5f), kSand, dome(2, 2));
    paint(t, capsuleMask(23, 5, 26, 19, 2.5f), kSand, dome(3, 2));
    // Four text lines step 1 px right and 3 px down each time and slope up to the right with the
    // sheet.
    for (int k = 0; k < 4; ++k) line(t, 11 + k, 13 + k * 3, 21 + k, 9 + k * 3, shade(kSand, 1));
    // The wax seal sits on the sheet near the bottom.
    paint(t, ellipseMask(17, 22, 3, 3), seal, dome(2, 1));
    finish(t);
    return t;
}

Image wand(const Ramp& wood, const Ramp& gem) {
    Image t(32, 32);
    // The shaft ramp is a parameter, so wands differ in both wood and gem.
    grip(t, 6, 27, 23, 9, 2.4f, wood);
    // Gold bands at (9, 24), (12, 21) and (15, 18) along the lower shaft.
    for (int k = 0; k < 3; ++k) dot(t, 9 + k * 3, 24 - k * 3, shade(kGold, 3));
    paint(t, ellipseMask(24.5f, 7.5f, 2.5f, 2.5f), gem, dome(3, 1));
    for (int a = 0; a < 4; ++a) {
        // The angles 0.78 + k·π/2 point along the four diagonals, so the sparkles form an X at
        // radius 5 around the gem.
        const float ang = float(a) * 1.5708f + 0.78f;
        dot(t, int(24.5f + std::cos(ang) * 5), int(7.5f + std::sin(ang) * 5), shade(gem, 4));
    }
    finish(t);
    return t;
}

Image book(const Ramp& cover) {
    Image t(32, 32);
    paint(t, rectMask(7, 5, 19, 23), cover, bevel(2));
    // The pages are a 3 px strip on the cover's right edge, painted with Style::Flat.
    paint(t, rectMask(23, 7, 3, 20), kSand, {Style::Flat, 3});  // pages
    // Page edges are dotted every other row from 8 to 26.
    for (int y = 8; y < 27; y += 2) dot(t, 24, y, shade(kSand, 1));
    // The spine repaints the cover's left 3 columns flat in a darker shade of the same ramp.
    paint(t, rectMask(7, 5, 3, 23), cover, {Style::Flat, 1});   // spine
    paint(t, polyMask({{16, 10}, {19, 15}, {16, 20}, {13, 15}}), kGold, bevel(3));
    // Gold rules at rows 8 and 24 frame the lozenge.
    for (int y : {8, 24}) line(t, 11, y, 21, y, shade(kGold, 2));
    finish(t);
    return t;
}

Image coins(int amount) {
    Image t(32, 32);
    // A small heap: coins lie in rows, each row a little higher and narrower.
    static const float kPile[9][2] = {{9, 24}, {16, 25}, {23, 24}, {12, 20}, {19, 20}, {16, 16}, {8, 19}, {24, 19}, {16, 21}};
    // kFew is used whenever `amount` is 3 or less.
    static const float kFew[3][2] = {{12, 22}, {20, 21}, {16, 17}};
    // With 0 or a negative `amount` nothing is painted. Above 9, `k % 9` reuses the pile
    // positions, so the extra coins land on coins already drawn. amount 9 (GoldCoins) uses each
    // pile entry once, and 3 (FewCoins) uses kFew.
    for (int k = 0; k < amount; ++k) {
        const float x = amount > 3 ? kPile[k % 9][0] : kFew[k % 3][0], y = amount > 3 ? kPile[k % 9][1] : kFew[k % 3][1];
        paint(t, ellipseMask(x, y, 4.0f, 2.6f), kGold, dome(3, 1));
        // A dark line just below each coin's centre gives it a rim. A bright dot up-left adds a
        // highlight.
        line(t, int(x) - 2, int(y) + 1, int(x) + 2, int(y) + 1, shade(kGold, 1));
        dot(t, int(x) - 1, int(y) - 1, shade(kGold, 4));
    }
    finish(t);
    return t;
}

Image gem(const Ramp& r) {
    Image t(32, 32);
    // The cut gem is a pentagon from the girdle at row 12 down to the point (16, 24).
    paint(t, polyMask({{10, 12}, {14, 8}, {18, 8}, {22, 12}, {16, 24}}), r, bevel(2));
    // The table facet is repainted flat at the ramp's brightest shade.
    paint(t, polyMask({{12, 12}, {14, 9}, {18, 9}, {20, 12}}), r, {Style::Flat, 4});
    // The girdle line separates the crown from the pavilion.
    line(t, 10, 12, 22, 12, shade(r, 1));
    dot(t, 14, 10, shade(kWhite, 4));
    finish(t);
    return t;
}

Image bread() {
    Image t(32, 32);
    paint(t, ellipseMask(16, 18, 11, 7), kBronze, dome(3, 4));
    // Three diagonal slashes, 5 px apart, across the top of the loaf.
    for (int k = 0; k < 3; ++k) line(t, 10 + k * 5, 14, 13 + k * 5, 19, shade(kBronze, 1));
    finish(t);
    return t;
}

Image apple() {
    Image t(32, 32);
    // Two overlapping ellipses 5 px apart make the notch at the top and bottom of the apple.
    paint(t, unite(ellipseMask(13.5f, 18, 7, 7.5f), ellipseMask(18.5f, 18, 7, 7.5f)), kRed, dome(2, 4));
    line(t, 16, 12, 17, 7, shade(kWood, 1));
    // The leaf sits beside the top of the stem.
    paint(t, ellipseMask(20, 9, 3, 1.5f), kGreen, dome(3, 1));
    dot(t, 12, 14, shade(kWhite, 4));
    finish(t);
    return t;
}

Image meat() {
    Image t(32, 32);
    paint(t, ellipseMask(14, 16, 9, 8), kBlood, dome(3, 4));
    // The pink centre is offset up-left inside the dark outer cut.
    paint(t, ellipseMask(13, 15, 5, 4.5f), kPink, dome(3, 2));
    // A bone juts from the cut toward the lower-right corner, ending in a round knob.
    paint(t, capsuleMask(20, 21, 27, 27, 1.8f), kBone, dome(3, 1));
    paint(t, ellipseMask(27.5f, 27.5f, 2.2f, 2.2f), kBone, dome(3, 1));
    finish(t);
    return t;
}

Image cheese() {
    Image t(32, 32);
    paint(t, polyMask({{5, 22}, {26, 13}, {27, 24}, {6, 27}}), kOchre, bevel(3));
    // The upper face of the wedge is repainted flat in the brightest shade.
    paint(t, polyMask({{5, 22}, {26, 13}, {27, 16}, {6, 24}}), kOchre, {Style::Flat, 4});
    // Holes at x = 10, 14, 18 and 22 alternate between rows 24 and 23 by parity.
    for (int k = 0; k < 4; ++k) dot(t, 10 + k * 4, 24 - k % 2, shade(kOchre, 1));
    finish(t);
    return t;
}

Image fish() {
    Image t(32, 32);
    paint(t, ellipseMask(15, 16, 10, 5), kTeal, dome(2, 3));
    // The tail triangle starts inside the body at (24, 16) and opens to the right edge.
    paint(t, polyMask({{24, 16}, {30, 10}, {30, 22}}), kTeal, bevel(2));
    // Scale dots sit every 3 px on row 17. The eye is a single void pixel near the head.
    for (int x = 10; x < 22; x += 3) dot(t, x, 17, shade(kTeal, 4));
    dot(t, 8, 15, kVoid);
    finish(t);
    return t;
}

Image ration() {
    Image t(32, 32);
    paint(t, rectMask(6, 10, 20, 15), kSand, bevel(2));
    // The parcel string crosses at (16, 17). Its knot is painted last, over the crossing.
    line(t, 16, 10, 16, 24, shade(kLeather, 2));
    line(t, 6, 17, 25, 17, shade(kLeather, 2));
    paint(t, ellipseMask(16, 17, 2, 2), kLeather, dome(2, 1));
    finish(t);
    return t;
}

Image mug() {
    Image t(32, 32);
    paint(t, rectMask(8, 9, 13, 18), kWood, dome(2, 3));
    // Iron hoops at rows 12 and 23.
    for (int y : {12, 23}) line(t, 8, y, 20, y, shade(kIron, 2));
    // The handle is a ring on the right side of the body.
    paint(t, subtract(ellipseMask(22, 17, 5, 5), ellipseMask(22, 17, 2.5f, 2.5f)), kWood, dome(2, 1));
    // The froth overlaps the top edge of the mug.
    paint(t, ellipseMask(14.5f, 8, 7, 3), kWhite, dome(3, 2));  // froth
    finish(t);
    return t;
}

Image bottle(const Ramp& glassR) {
    Image t(32, 32);
    // The body, the shoulder ellipse and the neck are joined into one mask, so the dome shading
    // covers the whole bottle at once.
    paint(t, unite(rectMask(10, 13, 12, 16), unite(ellipseMask(16, 13, 6, 3), rectMask(14, 3, 5, 10))), glassR, dome(2, 3));
    // The label is a sand band across the middle of the body.
    paint(t, rectMask(10, 17, 12, 7), kSand, bevel(3));  // label
    // The red cap covers rows 2–4, overlapping the neck's top.
    paint(t, rectMask(14, 2, 5, 3), kRed, bevel(2));
    // A highlight on the glass at the upper left of the body.
    dot(t, 12, 14, shade(glassR, 4));
    finish(t);
    return t;
}

Image waterskin() {
    Image t(32, 32);
    paint(t, ellipseMask(15, 19, 9, 9), kLeather, dome(2, 4));
    // The spout sits at the upper right, with a wooden stopper above it.
    paint(t, rectMask(19, 6, 4, 7), kLeather, bevel(2));
    paint(t, rectMask(19, 4, 4, 2), kWood, bevel(2));
    // The strap line crosses the top of the skin.
    line(t, 8, 13, 21, 8, shade(kLeather, 1));
    finish(t);
    return t;
}

Image key(const Ramp& r, bool skeleton) {
    Image t(32, 32);
    // The bow of the key is a ring, with outer radius 5.5 and inner 2.5, at (9, 10).
    paint(t, subtract(ellipseMask(9, 10, 5.5f, 5.5f), ellipseMask(9, 10, 2.5f, 2.5f)), r, dome(2, 2));
    // The shaft runs diagonally from the bow's edge to (26, 27).
    grip(t, 13, 14, 26, 27, 2.4f, r);
    // The first bit is always drawn. Only non-skeleton keys get the second bit, further along the
    // shaft.
    paint(t, rectMask(20, 23, 3, 5), r, bevel(2));
    if (!skeleton) paint(t, rectMask(24, 20, 3, 4), r, bevel(2));
    finish(t);
    return t;
}

Image lute() {
    Image t(32, 32);
    // The neck is drawn first. The body painted next covers its lower end.
    grip(t, 14, 18, 26, 5, 2.6f, kDarkWood);
    paint(t, ellipseMask(11, 21, 8, 7.5f), kWood, dome(3, 4));
    // The sound hole is painted flat in kVoid over the body.
    paintFlat(t, ellipseMask(11, 21, 2.3f, 2.3f), kVoid);
    paint(t, rectMask(24, 3, 4, 5), kDarkWood, bevel(2));
    // The strings are a single bright line from the body to the pegbox.
    line(t, 9, 23, 25, 5, shade(kWhite, 4));
    finish(t);
    return t;
}

Image flute() {
    Image t(32, 32);
    grip(t, 4, 27, 27, 5, 3.0f, kBone);
    // The five finger holes step (3, −3) from (10, 22), following the grip's diagonal.
    for (int k = 0; k < 5; ++k) dot(t, 10 + k * 3, 22 - k * 3, kVoid);
    finish(t);
    return t;
}

Image drum() {
    Image t(32, 32);
    paint(t, rectMask(7, 12, 18, 14), kRed, dome(2, 3));
    // The lacing lines lean 3 px right over 12 rows and repeat every 4 px.
    for (int x = 7; x < 25; x += 4) line(t, x, 13, x + 3, 25, shade(kWhite, 3));
    // The drum head is a flat ellipse over the body's top edge.
    paint(t, ellipseMask(16, 12, 9, 3), kSand, {Style::Flat, 3});
    finish(t);
    return t;
}

Image horn() {
    Image t(32, 32);
    // A curved horn: rings that widen from the mouthpiece to the bell.
    for (int i = 0; i <= 14; ++i) {
        const float u = float(i) / 14.0f;
        // The curve starts at (5, 22). At u = 1, sin(2.6) ≈ 0.516, so it ends near (25, 19.4).
        const float x = 5 + u * 20, y = 22 - std::sin(u * 2.6f) * 9 + u * 2;
        // The radius grows with u²: 1.2 at the mouthpiece and 6.7 at the far end, so most of the
        // flare is near the bell.
        const float r = 1.2f + u * u * 5.5f;
        // Each ring is narrower than it is tall (r × 0.6 + 0.6 wide). At the end that is about 4.6
        // × 6.7.
        paint(t, ellipseMask(x, y, r * 0.6f + 0.6f, r), kBone, dome(3, 1));
    }
    // The bell is placed using the same sin(2.6) term as the curve's end, so it follows the last
    // ring.
    paint(t, ellipseMask(25, 24 - std::sin(2.6f) * 9 - 2, 3.5f, 6.5f), kBronze, dome(2, 2));
    paint(t, ellipseMask(25.5f, 24 - std::sin(2.6f) * 9 - 2, 1.8f, 4.5f), kBronze, {Style::Flat, 0});
    // The bands repeat the curve's formula at u = 0.3 and 0.6, so they land on the body.
    for (float u : {0.3f, 0.6f}) dot(t, int(5 + u * 20), int(22 - std::sin(u * 2.6f) * 9 + u * 2), shade(kBronze, 2));
    finish(t);
    return t;
}

Image sack(bool backpack) {
    Image t(32, 32);
    if (backpack) {
        // The backpack body is a rectangle with a rounded top.
        paint(t, unite(rectMask(8, 9, 16, 19), ellipseMask(16, 9, 8, 4)), kLeather, dome(2, 4));
        // The flap covers rows 8–14 across the full width.
        paint(t, rectMask(8, 8, 16, 7), kLeather, bevel(3));
        paint(t, rectMask(14, 14, 4, 3), kGold, bevel(3));
        // The pocket is bevelled at a lower base than the flap, which sets it apart from the body.
        paint(t, rectMask(10, 19, 12, 7), kLeather, bevel(1));
    } else {
        // The sack is a round body joined to a neck that widens upward.
        paint(t, unite(ellipseMask(16, 20, 10, 9), polyMask({{12, 12}, {20, 12}, {23, 5}, {9, 5}})), kSand, dome(2, 4));
        // Two lines at rows 12 and 13 form the tie at the neck.
        line(t, 11, 12, 21, 12, shade(kLeather, 2));
        line(t, 11, 13, 21, 13, shade(kLeather, 1));
    }
    finish(t);
    return t;
}

Image pouch() {
    // The only 16 × 16 icon here, so all its coordinates are half scale.
    Image t(16, 16);
    paint(t, unite(ellipseMask(8, 10, 5.5f, 5), polyMask({{6, 5}, {10, 5}, {12, 2}, {4, 2}})), kLeather, dome(2, 3));
    line(t, 5, 6, 11, 6, shade(kGold, 3));
    finish(t);
    return t;
}

Image pickaxe() {
    Image t(32, 32);
    grip(t, 5, 28, 21, 10, 2.2f, kWood);
    std::vector<std::array<float, 2>> pts;
    for (int i = 0; i <= 10; ++i) {
        // `u` runs from −0.5 to 0.5, which centres the head on x = 21 above the haft's top end at
        // (21, 10).
        const float u = float(i) / 10.0f - 0.5f;
        // The upper edge arches: y is 7 at u = 0 and 8 and 12 at the ends.
        pts.push_back({21 + u * 20 - std::abs(u) * 0.0f + 0.0f, 10 + u * 4 - (0.25f - u * u) * 12});
    }
    for (int i = 10; i >= 0; --i) {
        const float u = float(i) / 10.0f - 0.5f;
        // The lower edge arches less, with factor 8 instead of 12: 10.5 in the middle and 10.5 and
        // 14.5 at the ends. The head is therefore 3.5 px thick in the middle and 2.5 px at each
        // end.
        pts.push_back({21 + u * 20, 12.5f + u * 4 - (0.25f - u * u) * 8});
    }
    paint(t, polyMask(pts), kIron, bevel(3));
    finish(t);
    return t;
}

Image shovel() {
    Image t(32, 32);
    grip(t, 4, 28, 19, 13, 2.2f, kWood);
    paint(t, polyMask({{17, 11}, {24, 4}, {29, 7}, {27, 13}, {21, 16}}), kIron, bevel(3));
    // A knob at the haft's lower end forms the handle.
    paint(t, capsuleMask(3, 29, 6, 26, 2.2f), kWood, dome(3, 1));
    finish(t);
    return t;
}

Image lockpicks() {
    Image t(32, 32);
    // The picks are drawn as if standing in a leather roll.
    paint(t, rectMask(5, 18, 14, 9), kLeather, bevel(2));
    for (int k = 0; k < 3; ++k) {
        // Each pick runs from the top of the roll toward the upper right, spreading further apart
        // as k grows.
        line(t, 9 + k * 3, 18, 17 + k * 4, 5 + k, shade(kSteel, 3));
        // Two bright dots at the top of each pick form its hooked tip.
        dot(t, 17 + k * 4, 4 + k, shade(kSteel, 4));
        dot(t, 18 + k * 4, 5 + k, shade(kSteel, 4));
    }
    finish(t);
    return t;
}

Image torch() {
    Image t(32, 32);
    grip(t, 6, 27, 19, 14, 2.6f, kWood);
    // A leather wrap covers the top of the handle, under the flame.
    paint(t, capsuleMask(18, 15, 21, 12, 2.2f), kLeather, dome(2, 1));
    paint(t, ellipseMask(23, 9, 4, 5.5f), kFire, dome(3, 2));
    // A flat, brightest-shade core inside the flame, offset toward the handle.
    paint(t, ellipseMask(22.5f, 10, 2, 2.5f), kFire, {Style::Flat, 4});
    finish(t);
    return t;
}

Image lantern() {
    Image t(32, 32);
    // The ring handle is 2 px thick and sits above the cap.
    paint(t, subtract(ellipseMask(16, 6, 4, 4), ellipseMask(16, 6, 2, 2)), kIron, dome(2, 1));
    paint(t, rectMask(9, 9, 14, 4), kIron, bevel(2));
    // The glass body is drawn in ochre, so it reads as lit.
    paint(t, rectMask(10, 13, 12, 12), kOchre, dome(4, 3));
    paint(t, ellipseMask(16, 19, 2, 3), kFire, {Style::Flat, 4});
    // Iron bars at x = 10, 16 and 21 are drawn over the glass and the flame.
    for (int x : {10, 16, 21}) line(t, x, 13, x, 24, shade(kIron, 1));
    paint(t, rectMask(9, 25, 14, 3), kIron, bevel(2));
    finish(t);
    return t;
}

Image rope() {
    Image t(32, 32);
    for (int k = 0; k < 4; ++k)
        paint(t, subtract(ellipseMask(16, 17 - k * 0.5f, 11 - k, 8 - k * 0.6f), ellipseMask(16, 17 - k * 0.5f, 8.5f - k, 5.5f - k * 0.6f)), kOchre, dome(3, 1));
    // The loose end runs from the coil's right side down to (28, 28).
    line(t, 24, 20, 28, 28, shade(kOchre, 3));
    finish(t);
    return t;
}

Image candle() {
    Image t(32, 32);
    // The drip dish is drawn first, so the candle stands on it.
    paint(t, ellipseMask(16, 26, 8, 3), kBronze, dome(3, 1));
    paint(t, rectMask(13, 12, 6, 13), kBone, dome(3, 2));
    paint(t, ellipseMask(16, 8, 2, 3.5f), kFire, dome(3, 1));
    finish(t);
    return t;
}

Image skull() {
    Image t(32, 32);
    // The cranium and a 10 px wide jaw block form one mask.
    paint(t, unite(ellipseMask(16, 14, 9, 8.5f), rectMask(11, 18, 10, 7)), kBone, dome(3, 3));
    // The eye sockets at x = 12 and x = 20 are painted flat in kVoid.
    for (int side : {-1, 1}) paintFlat(t, ellipseMask(16 + side * 4.0f, 15, 2.5f, 2.5f), kVoid);
    paintFlat(t, polyMask({{16, 18}, {17.5f, 21}, {14.5f, 21}}), kVoid);
    // Tooth gaps are dark lines at x = 12, 14, …, 20 on rows 23–25.
    for (int x = 12; x < 21; x += 2) line(t, x, 23, x, 25, shade(kBone, 0));
    finish(t);
    return t;
}

Image bone() {
    Image t(32, 32);
    paint(t, capsuleMask(8, 24, 24, 8, 2.2f), kBone, dome(3, 1));
    // Two knobs at each end, set on either side of the shaft's endpoints, shape the bone's ends.
    for (const auto& e : {std::array<float, 2>{6, 24}, {8, 26}, {24, 6}, {26, 8}}) paint(t, ellipseMask(e[0], e[1], 2.6f, 2.6f), kBone, dome(3, 1));
    finish(t);
    return t;
}

Image orb(const Ramp& r) {
    Image t(32, 32);
    // The gold stand is drawn first. The sphere overlaps its top.
    paint(t, rectMask(10, 24, 12, 4), kGold, bevel(2));
    paint(t, ellipseMask(16, 15, 9, 9), r, dome(2, 5));
    // The highlight is a flat white spot at the upper left, set with a longer option list.
    paint(t, ellipseMask(13, 11, 2.5f, 2), kWhite, {Style::Flat, 4, 1.0f, 1, false, false, 0.8f});
    finish(t);
    return t;
}

Image herb() {
    Image t(32, 32);
    // The stem runs up from row 28 to row 10.
    line(t, 16, 28, 16, 10, shade(kGreen, 1));
    for (int k = 0; k < 4; ++k) {
        // Leaves alternate sides starting on the left, on rows 12, 16, 20 and 24, 4 px either side
        // of the stem.
        const int y = 12 + k * 4, side = k % 2 ? 1 : -1;
        paint(t, ellipseMask(16 + side * 4.0f, float(y), 4, 2), kGreen, dome(3, 1));
    }
    // The purple flower caps the stem at (16, 9).
    paint(t, ellipseMask(16, 9, 2.5f, 2.5f), kPurple, dome(3, 1));
    finish(t);
    return t;
}

Image mapItem() {
    Image t(32, 32);
    // A zig-zag top and bottom edge shows the map folded in three.
    paint(t, polyMask({{4, 8}, {12, 5}, {20, 8}, {28, 5}, {28, 25}, {20, 28}, {12, 25}, {4, 28}}), kSand, bevel(3));
    // Fold creases run at x = 12 and x = 20.
    for (int x : {12, 20}) line(t, x, 6, x, 26, shade(kSand, 1));
    // The path dots step 3 px right, and their y cycles through 20, 17 and 14 with `i % 3`.
    for (int i = 0; i < 6; ++i) dot(t, 7 + i * 3, 20 - (i % 3) * 3, shade(kRed, 2));
    // A red marker lozenge at the end of the path.
    paint(t, polyMask({{22, 11}, {25, 14}, {22, 17}, {19, 14}}), kRed, bevel(2));
    finish(t);
    return t;
}

// ---- more things the item tables name ------------------------------------------------

Image axeOf(const Ramp& head, const Ramp& haft, float size) {
    Image t(32, 32);
    grip(t, 5, 28, 22, 8, 2.4f, haft);
    // The head is scaled by `size` about the anchor (18, 7). At 1.0 the points are (18, 7), (23,
    // 3), (28, 9), (25, 14), (21, 11). At 1.2 they are (18, 7), (24, 2.2), (30, 9), (26.4, 15.4),
    // (21, 11). The last point does not scale, so the head stays attached to the haft.
    paint(t, polyMask({{18, 7}, {18 + 5 * size, 7 - 4 * size}, {18 + 10 * size, 9}, {18 + 7 * size, 7 + 7 * size}, {21, 11}}), head, bevel(3));
    finish(t);
    return t;
}

Image swordOf(float len, float width, const Ramp& blade, const Ramp& hilt) {
    Image t(32, 32);
    // Same hilt placement as sword, so a sword and a swordOf with equal len line up exactly.
    const float hx = 5 + (18 - len) * 0.3f, hy = 27 - (18 - len) * 0.3f;
    grip(t, hx - 2, hy + 2, hx + 3, hy - 3, 2.2f, kLeather);
    paint(t, ellipseMask(hx - 2.5f, hy + 2.5f, 1.8f, 1.8f), hilt, dome(3, 1));
    blade_(t, hx + 3, hy - 3, hx + 3 + len, hy - 3 - len, width, blade);
    // Wide blades get a 9 px guard and the rest 6 px. The broadsword (4.4) gets 9 and the rapier
    // (2.2) gets 6.
    guard(t, hx + 3, hy - 3, width > 3 ? 9 : 6, hilt);
    finish(t);
    return t;
}

Image flail() {
    Image t(32, 32);
    grip(t, 4, 28, 13, 19, 2.4f, kWood);
    // Five small links step (1.8, −1.4) from the end of the handle toward the head at (23, 9).
    for (int k = 0; k < 5; ++k) paint(t, ellipseMask(14.5f + k * 1.8f, 17.5f - k * 1.4f, 1.0f, 1.0f), kIron, dome(3, 1));
    paint(t, ellipseMask(23, 9, 4, 4), kIron, dome(2, 2));
    for (int a = 0; a < 6; ++a) {
        // 1.047 is about π/3, so six spikes ring the head at radius 5.5.
        const float ang = float(a) * 1.047f;
        dot(t, int(23 + std::cos(ang) * 5.5f), int(9 + std::sin(ang) * 5.5f), shade(kSteel, 4));
    }
    finish(t);
    return t;
}

// A paper packet of black tea tied with string, a few dark leaves spilled before it:
// tea must not look like the green herbs it sits beside in a pack.
Image teaPacket() {
    Image t(32, 32);
    paint(t, polyMask({{9, 9}, {23, 7}, {25, 25}, {10, 27}}), kSand, bevel(3));
    paint(t, polyMask({{9, 9}, {23, 7}, {22, 11}, {10, 12}}), kLeather, bevel(2));  // the folded top
    line(t, 16, 8, 17, 26, shade(kRed, 2));   // string
    line(t, 9, 18, 24, 16, shade(kRed, 2));
    paint(t, rectMask(12, 19, 4, 4), kRed, bevel(2));  // the seal
    // Four dark leaves, 5 px apart, on row 29 in front of the packet.
    for (int k = 0; k < 4; ++k) paint(t, ellipseMask(7.5f + k * 5.0f, 29, 1.6f, 1.0f), kBlack, dome(2, 1));
    finish(t);
    return t;
}

Image bandage() {
    Image t(32, 32);
    paint(t, ellipseMask(13, 17, 8, 8), kWhite, dome(3, 3));
    // The roll's centre is repainted flat in a darker shade.
    paint(t, ellipseMask(13, 17, 2.5f, 2.5f), kWhite, {Style::Flat, 1});
    // The loose tail leaves the roll at the lower right.
    paint(t, polyMask({{19, 21}, {28, 24}, {27, 28}, {17, 25}}), kWhite, bevel(3));
    // The wrap lines lean in opposite directions as k changes, so the roll looks wound.
    for (int k = 0; k < 3; ++k) line(t, 7 + k * 3, 12 + k, 8 + k * 3, 22 - k, shade(kWhite, 1));
    finish(t);
    return t;
}

Image darts() {
    Image t(32, 32);
    for (int k = 0; k < 3; ++k) {
        // The three darts are offset by −5, 0 and 5 px in x only.
        const float o = float(k) * 5.0f - 5.0f;
        paint(t, capsuleMask(9 + o, 25, 20 + o, 10, 1.0f), kWood, dome(3, 1));
        // The steel point sits at the upper end of each shaft. The red flight is at the lower end.
        paint(t, polyMask({{19 + o, 11}, {23 + o, 4}, {21 + o, 12}}), kSteel, bevel(3));
        paint(t, polyMask({{9 + o, 25}, {6 + o, 27}, {8 + o, 22}}), kRed, bevel(3));
    }
    finish(t);
    return t;
}

Image jerky() {
    Image t(32, 32);
    for (int k = 0; k < 3; ++k) {
        // Each strip is 6 px higher than the last and shifted right by 3 px at the left end and 2
        // px at the right end.
        paint(t, polyMask({{6.0f + k * 3, 24.0f - k * 6}, {24.0f + k * 2, 18.0f - k * 6}, {26.0f + k * 2, 22.0f - k * 6}, {8.0f + k * 3, 28.0f - k * 6}}),
              kBlood, dome(2, 2));
        // The grain line runs along each strip.
        line(t, 10 + k * 3, 25 - k * 6, 22 + k * 2, 20 - k * 6, shade(kLeather, 3));
    }
    finish(t);
    return t;
}

Image mushroom(const Ramp& cap, bool spots) {
    Image t(32, 32);
    // The stem is painted first, so the cap covers its top.
    paint(t, rectMask(13, 16, 6, 12), kBone, dome(3, 2));
    // The cap is an ellipse with everything from row 17 down removed, leaving an upper half dome
    // over the stem.
    paint(t, subtract(ellipseMask(16, 17, 12, 10), rectMask(0, 17, 32, 15)), cap, dome(2, 4));
    if (spots)
        for (const auto& p : {std::array<int, 2>{10, 12}, {16, 9}, {21, 13}, {14, 14}}) paint(t, ellipseMask(float(p[0]), float(p[1]), 1.4f, 1.2f), kWhite, {Style::Flat, 4});
    finish(t);
    return t;
}

Image idol(const Ramp& r) {
    Image t(32, 32);
    paint(t, rectMask(9, 25, 14, 4), r, bevel(2));
    // The head and a trapezoid body are joined so that one dome shading covers both.
    paint(t, unite(ellipseMask(16, 11, 5, 5.5f), polyMask({{10, 25}, {22, 25}, {20, 15}, {12, 15}})), r, dome(2, 3));
    // The eyes are 1 × 2 flat rectangles in the darkest shade of the idol's ramp.
    paintFlat(t, rectMask(14, 10, 1, 2), shade(r, 0));
    paintFlat(t, rectMask(17, 10, 1, 2), shade(r, 0));
    line(t, 12, 19, 20, 19, shade(r, 1));
    finish(t);
    return t;
}

Image letter() {
    Image t(32, 32);
    paint(t, rectMask(4, 8, 24, 16), kSand, bevel(3));
    // The two flap lines meet at (16, 18), where the seal covers their joint.
    line(t, 4, 8, 16, 18, shade(kSand, 1));
    line(t, 27, 8, 16, 18, shade(kSand, 1));
    paint(t, ellipseMask(16, 18, 3, 3), kRed, dome(2, 1));
    finish(t);
    return t;
}

Image lotus() {
    Image t(32, 32);
    paint(t, ellipseMask(16, 25, 12, 3.5f), kGreen, dome(2, 2));
    // Five petals, k from −2 to 2. Each is based 6 px wide at 16 + 4k on row 22, with its tip at
    // (16 + 5.5k, 10 + 3|k|): k = 0 points up to (16, 10), and k = ±2 lean out to (5, 16) and (27,
    // 16).
    for (int k = -2; k <= 2; ++k)
        paint(t, polyMask({{16.0f + k * 4 - 3, 22}, {16.0f + k * 4 + 3, 22}, {16.0f + k * 5.5f, 22.0f - 12 + std::abs(k) * 3}}), kPink, dome(3, 2));
    // The ochre centre overlaps the petal bases.
    paint(t, ellipseMask(16, 20, 2.5f, 2), kOchre, dome(3, 1));
    finish(t);
    return t;
}

Image clover() {
    Image t(32, 32);
    line(t, 16, 17, 21, 29, shade(kGreen, 1));
    for (const auto& p : {std::array<float, 2>{11, 11}, {21, 11}, {11, 21}, {21, 21}})
        paint(t, unite(ellipseMask(p[0] + (p[0] < 16 ? 1.5f : -1.5f), p[1], 3.5f, 3.5f), ellipseMask(p[0], p[1] + (p[1] < 16 ? 1.5f : -1.5f), 3.5f, 3.5f)),
              kGreen, dome(3, 2));
    finish(t);
    return t;
}

Image mandrake() {
    Image t(32, 32);
    // Three leaves fan out from the top of the root, with tips at x = 8, 14 and 20 on row 2.
    for (int k = 0; k < 3; ++k) paint(t, polyMask({{15.0f + k * 1.5f, 10}, {8.0f + k * 6, 2}, {17.0f + k, 9}}), kGreen, bevel(3));
    // The root outline ends in three legs along the bottom edge.
    paint(t, polyMask({{11, 10}, {21, 10}, {20, 20}, {23, 29}, {18, 24}, {16, 29}, {14, 24}, {9, 29}, {12, 20}}), kSandstone, dome(2, 3));
    dot(t, 14, 14, kInk);
    dot(t, 18, 14, kInk);
    line(t, 15, 17, 17, 17, kInk);
    finish(t);
    return t;
}

Image eel() {
    Image t(32, 32);
    for (int i = 0; i <= 20; ++i) {
        const float u = float(i) / 20.0f;
        // 21 circles follow one full sine period (6.28 ≈ 2π) with amplitude 6. The radius shrinks
        // from 2.8 at the head to 1.6 at the tail.
        paint(t, ellipseMask(4 + u * 24, 16 + std::sin(u * 6.28f) * 6, 2.8f - u * 1.2f, 2.8f - u * 1.2f), kSwamp, dome(3, 1));
    }
    // The eye sits on the head end, near the first circle at (4, 16).
    dot(t, 5, 15, kInk);
    finish(t);
    return t;
}

Image gear() {
    Image t(32, 32);
    for (int a = 0; a < 8; ++a) {
        // 0.785 is about π/4, so eight teeth radiate from the centre to radius 11.
        const float ang = float(a) * 0.785f;
        paint(t, capsuleMask(16, 16, 16 + std::cos(ang) * 11, 16 + std::sin(ang) * 11, 2.2f), kBronze, dome(3, 1));
    }
    // The ring is painted after the teeth and covers their inner parts between radius 3 and 8.
    paint(t, subtract(ellipseMask(16, 16, 8, 8), ellipseMask(16, 16, 3, 3)), kBronze, dome(2, 3));
    // A teal jewel sits on the ring at the upper right.
    paint(t, ellipseMask(20, 12, 1.8f, 1.8f), kTeal, dome(3, 1));
    finish(t);
    return t;
}

Image rags() {
    Image t(32, 32);
    // The ragged hem comes from alternating low and high points along the bottom edge.
    paint(t, polyMask({{10, 4}, {22, 4}, {25, 10}, {27, 26}, {23, 24}, {21, 29}, {17, 25}, {13, 29}, {10, 24}, {5, 26}, {7, 10}}), kGrey, dome(2, 4));
    // The holes are painted flat in kInk.
    for (const auto& h : {std::array<int, 2>{13, 12}, {19, 18}, {12, 20}}) paintFlat(t, ellipseMask(float(h[0]), float(h[1]), 1.5f, 1.2f), kInk);
    finish(t);
    return t;
}

Image scaleMail() {
    // Starts from the finished plate armour, so the ridge and rivets remain under the scales.
    Image t = bodyArmour(2);
    // Rows fall every 3 px from 9 to 24. The start column alternates with (y / 3) % 2: row 9
    // starts at x = 9 and row 12 at x = 7, which staggers the scales.
    for (int y = 9; y < 27; y += 3)
        for (int x = 7 + (y / 3) % 2 * 2; x < 26; x += 4)
            if (alphaOf(t.get(x, y)) == 255) {
                // Each scale is three pixels: bright at (x, y), darker to its right and darkest
                // below. It reaches at most x + 1 = 26 and y + 1 = 25, inside the canvas.
                t.set(x, y, shade(kBronze, 3));
                t.set(x + 1, y, shade(kBronze, 2));
                t.set(x, y + 1, shade(kBronze, 1));
            }
    // bodyArmour has already called finish. It is not called again, so these pixels are set after
    // it.
    return t;
}

Image studded() {
    // Built on the leather armour, which keeps its bands and lacing.
    Image t = bodyArmour(0);
    // Studs form a 4 px grid, from rows 10 to 22 and columns 9 to 21, set only on fully opaque
    // pixels.
    for (int y = 10; y < 26; y += 4)
        for (int x = 9; x < 24; x += 4)
            if (alphaOf(t.get(x, y)) == 255) t.set(x, y, shade(kSteel, 4));
    return t;
}

Image sandals() {
    Image t(32, 32);
    for (int side : {0, 1}) {
        const float ox = side ? 18.0f : 6.0f;
        // Each sole joins a heel circle, a 12 px tall rectangle and a toe circle, all 8 px wide.
        paint(t, unite(ellipseMask(ox + 4, 11, 4, 4), unite(rectMask(int(ox), 11, 8, 12), ellipseMask(ox + 4, 23, 4, 4))), kLeather, dome(3, 2));
        // Straps cross each sole at rows 12 and 18.
        for (int y : {12, 18}) line(t, int(ox), y, int(ox) + 7, y, shade(kDarkWood, 1));
    }
    finish(t);
    return t;
}

Image sceptre() {
    Image t(32, 32);
    grip(t, 6, 27, 21, 12, 2.2f, kGold);
    paint(t, ellipseMask(23, 9, 4, 4), kRed, dome(3, 2));
    // With a × 1.57 the four gold dots fall right, below, left and above the gem at radius 5.
    for (int a = 0; a < 4; ++a) dot(t, int(23 + std::cos(a * 1.57f) * 5), int(9 + std::sin(a * 1.57f) * 5), shade(kGold, 4));
    finish(t);
    return t;
}

Image brooch(const Ramp& metal, const Ramp& stone) {
    Image t(32, 32);
    paint(t, ellipseMask(16, 16, 10, 8), metal, dome(3, 3));
    paint(t, ellipseMask(16, 16, 4, 3.5f), stone, dome(3, 2));
    // 0.628 is about 2π/10, so ten dots ring the brooch on an ellipse with radii 8 × 6.3, inside
    // its 10 × 8 rim.
    for (int a = 0; a < 10; ++a) dot(t, int(16 + std::cos(a * 0.628f) * 8), int(16 + std::sin(a * 0.628f) * 6.3f), shade(metal, 1));
    finish(t);
    return t;
}

Image talisman() {
    Image t(32, 32);
    // The cord runs from the top edge down to the disc.
    line(t, 16, 2, 16, 8, shade(kLeather, 2));
    paint(t, ellipseMask(16, 18, 10, 10), kBone, dome(3, 3));
    // Three red strokes cross at (16, 18): one vertical and two diagonals.
    line(t, 16, 11, 16, 25, shade(kRed, 2));
    line(t, 11, 15, 21, 21, shade(kRed, 2));
    line(t, 21, 15, 11, 21, shade(kRed, 2));
    finish(t);
    return t;
}

Image smallChest() {
    Image t(32, 32);
    paint(t, rectMask(6, 15, 20, 12), kWood, bevel(2));
    // The lid is a rectangle with an ellipse on top, which gives it a rounded crown.
    paint(t, unite(rectMask(6, 11, 20, 5), ellipseMask(16, 11.5f, 10, 3.5f)), kWood, dome(3, 2));
    // Iron straps at x = 9 and x = 22 run over both lid and base.
    for (int x : {9, 22}) line(t, x, 9, x, 26, shade(kIron, 2));
    // The lock sits on the seam between lid and base.
    paint(t, rectMask(14, 15, 4, 4), kGold, bevel(3));
    finish(t);
    return t;
}

Image seal() {
    Image t(32, 32);
    paint(t, ellipseMask(16, 16, 11, 11), kBronze, dome(2, 4));
    // The inner field is repainted flat, which leaves a domed rim 3 px wide.
    paint(t, ellipseMask(16, 16, 8, 8), kBronze, {Style::Flat, 1});
    // A gold pentagon emblem is laid over the field.
    paint(t, polyMask({{16, 9}, {22, 14}, {20, 22}, {12, 22}, {10, 14}}), kGold, bevel(3));
    finish(t);
    return t;
}

// Pairs a sheet name with a draw function. The function is only called when drawItems adds the
// icon to the sheet.
struct Entry {
    const char* name;
    std::function<Image()> draw;
};

// The names the item tables use: another name for one of the icons above, or a
// picture of its own.
struct DataName {
    const char* name;
    // Every non-null value here names an entry from the list in drawItems.
    const char* same;              // an icon above, or null
    // Left empty (`{}`) whenever `same` is set.
    std::function<Image()> draw;   // when `same` is null
};

const std::vector<DataName>& dataNames() {
    // A function-local static, built on the first call and reused, so drawItems' two loops walk
    // the same vector. Several names share a picture: copper_ring and brass_ring both draw
    // ring(kBronze), and glaive and halberd both point to Halberd.
    static const std::vector<DataName> names = {
        {"2_h_sword", "TwoHandedSword", {}}, {"ale", "AleMug", {}}, {"amethyst", nullptr, [] { return gem(kPurple); }},
        {"amulet", "AmuletRuby", {}}, {"apple", "Apple", {}}, {"arbalest", nullptr, [] { Image t = crossbow(); tint(t, 0, 0, 32, 32, rgb(0x5a3a2a), 0.25f); return t; }},
        {"arrows", "Arrows", {}}, {"bandage", nullptr, [] { return bandage(); }},
        {"battleaxe", nullptr, [] { return axeOf(kSteel, kDarkWood, 1.2f); }},
        {"blade_of_the_fen_king", nullptr, [] { return swordOf(18, 3.8f, kTeal, kGold); }}, {"blowpipe", "Blowpipe", {}},
        {"bog_mushroom", nullptr, [] { return mushroom(kLeather, false); }}, {"bolts", "Bolts", {}}, {"book", "BookBrown", {}},
        {"boots", "Boots", {}}, {"brass_key", nullptr, [] { return key(kBronze, false); }},
        {"brass_ring", nullptr, [] { return ring(kBronze); }}, {"bread", "Bread", {}},
        {"broadsword", nullptr, [] { return swordOf(15, 4.4f, kSteel, kBronze); }}, {"buckler", "Buckler", {}},
        {"chain_mail", "ChainMail", {}}, {"cheese", "Cheese", {}},
        {"claymore", nullptr, [] { return swordOf(21, 4.8f, kIron, kSteel); }}, {"cloak", "Cloak", {}},
        {"copper_ring", nullptr, [] { return ring(kBronze); }}, {"crossbow", "Crossbow", {}}, {"cudgel", "Club", {}},
        {"dagger", "Dagger", {}}, {"darts", nullptr, [] { return darts(); }}, {"dried_meat", nullptr, [] { return jerky(); }},
        {"drum", "Drum", {}}, {"elixir", nullptr, [] { return potion(kHoly, 1); }}, {"emerald", "GemEmerald", {}},
        {"flail", nullptr, [] { return flail(); }}, {"flute", "Flute", {}}, {"fur_cloak", nullptr, [] { return cloak(kHairBrown); }},
        {"gauntlets", "Gauntlets", {}}, {"glaive", "Halberd", {}}, {"gloves", "Gloves", {}}, {"gold_coins", "GoldCoins", {}},
        {"gold_necklace", nullptr, [] { return amulet(kGold); }}, {"gold_ring", nullptr, [] { return ring(kGold); }},
        {"great_axe", "GreatAxe", {}}, {"great_helm", "GreatHelm", {}}, {"halberd", "Halberd", {}}, {"hand_axe", "Axe", {}},
        {"healing_herb", "Herb", {}}, {"heart_of_the_moor", nullptr, [] { return orb(kBlood); }}, {"helm", "Helmet", {}},
        {"jade_idol", nullptr, [] { return idol(kGreen); }}, {"jade_ring", "RingEmerald", {}}, {"kite_shield", "KiteShield", {}},
        {"leather_armour", "LeatherArmour", {}}, {"leather_cap", "LeatherCap", {}}, {"leather_sack", "Sack", {}},
        {"letter", nullptr, [] { return letter(); }}, {"lockpicks", "Lockpicks", {}}, {"long_bow", "LongBow", {}},
        {"long_sword", "LongSword", {}}, {"lotus_flower", nullptr, [] { return lotus(); }},
        {"lucky_charm", nullptr, [] { return clover(); }}, {"lute", "Lute", {}}, {"mace", "Mace", {}},
        {"mandrake_root", nullptr, [] { return mandrake(); }}, {"marsh_eel", nullptr, [] { return eel(); }}, {"maul", "WarHammer", {}},
        {"mead", nullptr, [] { return bottle(kOchre); }}, {"moonstone_key", nullptr, [] { return key(kIce, false); }},
        {"morning_star", "MorningStar", {}}, {"odd_trinket", nullptr, [] { return gear(); }}, {"pendant", "AmuletSapphire", {}},
        {"plate_armour", "PlateArmour", {}}, {"potion", "PotionRed", {}}, {"quarterstaff", "QuarterStaff", {}},
        {"rags", nullptr, [] { return rags(); }}, {"rapier", nullptr, [] { return swordOf(18, 2.2f, kSteel, kGold); }},
        {"riding_boots", nullptr, [] { Image t = boots(false); tint(t, 0, 0, 32, 32, rgb(0x2a1a14), 0.35f); return t; }},
        {"robe", "Robe", {}}, {"rope", "Rope", {}}, {"round_shield", "RoundShield", {}}, {"ruby", "GemRuby", {}},
        {"sandals", nullptr, [] { return sandals(); }}, {"sapphire", "GemSapphire", {}}, {"scale_mail", nullptr, [] { return scaleMail(); }},
        {"sceptre", nullptr, [] { return sceptre(); }}, {"scroll", "Scroll", {}}, {"shadow_cloak", nullptr, [] { return cloak(kBlack); }},
        {"short_bow", "Bow", {}}, {"short_sword", nullptr, [] { return swordOf(12, 3.4f, kSteel, kGold); }}, {"shovel", "Shovel", {}},
        {"silver_brooch", nullptr, [] { return brooch(kSteel, kBlue); }}, {"skeleton_key", "SkeletonKey", {}},
        {"small_chest", nullptr, [] { return smallChest(); }}, {"spear", "Spear", {}},
        {"spellbook_of_the_adept", nullptr, [] { return book(kMagic); }}, {"staff", "Staff", {}},
        {"stiletto", nullptr, [] { return swordOf(10, 2.0f, kSteel, kIron); }}, {"stone_idol", nullptr, [] { return idol(kGrey); }},
        {"studded_leather", nullptr, [] { return studded(); }}, {"tea", nullptr, [] { return teaPacket(); }}, {"talisman", nullptr, [] { return talisman(); }},
        {"thieves_tools", "Lockpicks", {}}, {"toadstool", nullptr, [] { return mushroom(kRed, true); }}, {"torch", "Torch", {}},
        {"tower_shield", "TowerShield", {}}, {"trail_rations", "Ration", {}}, {"travelling_cloak", nullptr, [] { return cloak(kLeather); }},
        {"wand", "WandWood", {}}, {"war_axe", nullptr, [] { return axeOf(kIron, kWood, 1.0f); }},
        {"wardens_seal", nullptr, [] { return seal(); }}, {"waterskin", "Waterskin", {}},
    };
    // Returned by reference. The vector lives for the rest of the program.
    return names;
}

}  // namespace

void drawItems(Output& out) {
    // Every icon in this function goes onto the single sheet named "Items".
    Sheet& s = out.sheet("Items");
    // Each lambda captures nothing. The images are only made when the loop below calls it, one at
    // a time in list order.
    const std::vector<Entry> entries = {
        {"Sword", [] { return sword(16, 3.4f, kSteel); }},
        {"LongSword", [] { return sword(19, 3.4f, kSteel); }},
        {"TwoHandedSword", [] { return sword(20, 4.6f, kSteel); }},
        {"Dagger", [] { return sword(9, 3.0f, kSteel); }},
        {"Scimitar", [] { return scimitar(); }},
        {"RuneSword", [] { return sword(18, 3.6f, kIce); }},
        {"Axe", [] { return axe(false); }},
        {"GreatAxe", [] { return axe(true); }},
        {"Mace", [] { return mace(0); }},
        {"MorningStar", [] { return mace(1); }},
        {"WarHammer", [] { return mace(2); }},
        {"Club", [] { return club(); }},
        {"Staff", [] { return staff(kMagic); }},
        {"QuarterStaff", [] { return staff(kWood); }},
        {"Spear", [] { return spear(false); }},
        {"Halberd", [] { return spear(true); }},
        {"Bow", [] { return bow(false); }},
        {"LongBow", [] { return bow(true); }},
        {"Crossbow", [] { return crossbow(); }},
        {"Blowpipe", [] { return blowpipe(); }},
        {"Arrows", [] { return arrows(false); }},
        {"Bolts", [] { return arrows(true); }},
        {"Helmet", [] { return helmet(0); }},
        {"GreatHelm", [] { return helmet(1); }},
        {"LeatherCap", [] { return helmet(2); }},
        {"HornedHelm", [] { return helmet(3); }},
        {"LeatherArmour", [] { return bodyArmour(0); }},
        {"ChainMail", [] { return bodyArmour(1); }},
        {"PlateArmour", [] { return bodyArmour(2); }},
        {"Robe", [] { return bodyArmour(3); }},
        {"Tunic", [] { return bodyArmour(4); }},
        {"Cloak", [] { return cloak(kGreen); }},
        {"Gloves", [] { return gloves(false); }},
        {"Gauntlets", [] { return gloves(true); }},
        {"Boots", [] { return boots(false); }},
        {"IronBoots", [] { return boots(true); }},
        {"RoundShield", [] { return shield(0); }},
        {"KiteShield", [] { return shield(1); }},
        {"TowerShield", [] { return shield(2); }},
        {"Buckler", [] { return shield(3); }},
        {"RingRuby", [] { return ring(kRed); }},
        {"RingSapphire", [] { return ring(kBlue); }},
        {"RingEmerald", [] { return ring(kGreen); }},
        {"RingAmethyst", [] { return ring(kPurple); }},
        {"AmuletRuby", [] { return amulet(kRed); }},
        {"AmuletSapphire", [] { return amulet(kBlue); }},
        {"AmuletEmerald", [] { return amulet(kGreen); }},
        {"PotionRed", [] { return potion(kRed, 0); }},
        {"PotionBlue", [] { return potion(kBlue, 0); }},
        {"PotionGreen", [] { return potion(kPoison, 1); }},
        {"PotionYellow", [] { return potion(kOchre, 2); }},
        {"PotionPurple", [] { return potion(kMagic, 0); }},
        {"PotionOrange", [] { return potion(kFire, 1); }},
        {"PotionWhite", [] { return potion(kWhite, 2); }},
        {"PotionBlack", [] { return potion(kBlack, 0); }},
        {"PotionCyan", [] { return potion(kIce, 1); }},
        {"PotionPink", [] { return potion(kPink, 2); }},
        {"Scroll", [] { return scroll(kRed); }},
        {"ScrollBlue", [] { return scroll(kBlue); }},
        {"WandWood", [] { return wand(kWood, kHoly); }},
        {"WandEbony", [] { return wand(kBlack, kMagic); }},
        {"WandIvory", [] { return wand(kBone, kIce); }},
        {"WandCopper", [] { return wand(kBronze, kFire); }},
        {"BookRed", [] { return book(kRed); }},
        {"BookBlue", [] { return book(kBlue); }},
        {"BookGreen", [] { return book(kGreen); }},
        {"BookPurple", [] { return book(kPurple); }},
        {"BookBlack", [] { return book(kBlack); }},
        {"BookBrown", [] { return book(kLeather); }},
        {"Bread", [] { return bread(); }},
        {"Apple", [] { return apple(); }},
        {"Meat", [] { return meat(); }},
        {"Cheese", [] { return cheese(); }},
        {"Fish", [] { return fish(); }},
        {"Ration", [] { return ration(); }},
        {"AleMug", [] { return mug(); }},
        {"WineBottle", [] { return bottle(kPurple); }},
        {"WaterBottle", [] { return bottle(kTeal); }},
        {"Waterskin", [] { return waterskin(); }},
        {"IronKey", [] { return key(kIron, false); }},
        {"GoldKey", [] { return key(kGold, false); }},
        {"SkeletonKey", [] { return key(kBone, true); }},
        {"Lute", [] { return lute(); }},
        {"Flute", [] { return flute(); }},
        {"Drum", [] { return drum(); }},
        {"Horn", [] { return horn(); }},
        {"Sack", [] { return sack(false); }},
        {"Backpack", [] { return sack(true); }},
        {"Pickaxe", [] { return pickaxe(); }},
        {"Shovel", [] { return shovel(); }},
        {"Lockpicks", [] { return lockpicks(); }},
        {"Torch", [] { return torch(); }},
        {"Lantern", [] { return lantern(); }},
        {"Rope", [] { return rope(); }},
        {"Candle", [] { return candle(); }},
        {"GoldCoins", [] { return coins(9); }},
        {"FewCoins", [] { return coins(3); }},
        {"GemRuby", [] { return gem(kRed); }},
        {"GemSapphire", [] { return gem(kBlue); }},
        {"GemEmerald", [] { return gem(kGreen); }},
        {"GemDiamond", [] { return gem(kIce); }},
        {"Skull", [] { return skull(); }},
        {"Bone", [] { return bone(); }},
        {"Orb", [] { return orb(kMagic); }},
        {"Herb", [] { return herb(); }},
        {"Map", [] { return mapItem(); }},
    };
    // Icons are added in list order, which fixes their order on the sheet.
    for (const Entry& e : entries) s.add(e.name, e.draw());
    // The names of the item tables: pictures of their own first, then other names.
    s.newRow();
    // The second row holds only the data names with pictures of their own, in the order dataNames
    // lists them.
    for (const DataName& d : dataNames())
        if (!d.same) s.add(d.name, d.draw());
    // Aliases run after both add loops, so every target they name is already on the sheet. Each
    // passes the region 0, 0, 32, 32, the full size of the 32 px icons.
    for (const DataName& d : dataNames())
        if (d.same) s.alias(d.name, d.same, 0, 0, 32, 32);
    // The 16 × 16 pouch goes on a row of its own after everything else.
    s.newRow();
    // Added under the name "Pouch16", outside both lists.
    s.add("Pouch16", pouch());
}

}  // namespace art
