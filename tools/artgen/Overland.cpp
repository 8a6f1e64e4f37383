// Marks of the overland map (forest, hills, mountains, towns, caves), drawn over a
// ground tile, and the few fittings the sample world's blocks need beyond the
// furniture sheet (an opened coffin, a locked chest).
#include <stdexcept>

#include "Art.h"

namespace art {
namespace {

using namespace pal;

// These are shorthands for the two paint styles used below; dome's depth defaults to 3.
PaintOpts bevel(int base = 2) { return {Style::Bevel, base, 1.0f}; }
PaintOpts dome(int base = 2, int depth = 3) { return {Style::Dome, base, 1.0f, depth}; }

void smallPine(Image& t, float cx, float bottom, float h) {
    // A 2×3 trunk ends at bottom. The triangle above it runs from bottom - h down to bottom - 2
    // with a half-width of 0.38h, so it overlaps the trunk's top. For h 12, the half-width is
    // about 4.6.
    paint(t, rectMask(int(cx) - 1, int(bottom - 3), 2, 3), kDarkWood, bevel(1));
    const float top = bottom - h;
    paint(t, polyMask({{cx, top}, {cx + h * 0.38f, bottom - 2}, {cx - h * 0.38f, bottom - 2}}), kLeaf, dome(2, 2));
}

Image forest() {
    Image t(32, 32);
    // The pines are painted roughly back to front, with the two highest bases first.
    smallPine(t, 9, 15, 12);
    smallPine(t, 22, 13, 11);
    smallPine(t, 15, 25, 13);
    smallPine(t, 26, 29, 10);
    smallPine(t, 6, 30, 10);
    finish(t);
    return t;
}

Image hills() {
    Image t(32, 32);
    paint(t, ellipseMask(11, 20, 10, 7), kGrass, dome(2, 5));
    paint(t, ellipseMask(22, 25, 9, 6), kGrass, dome(2, 5));
    finish(t);
    return t;
}

Image mountains() {
    Image t(32, 32);
    // The left peak goes first and the right one over its flank. Each snow cap shares its peak's
    // apex vertex and is painted on top.
    paint(t, polyMask({{11, 4}, {21, 26}, {1, 26}}), kStone, dome(2, 4));
    paint(t, polyMask({{22, 9}, {31, 29}, {12, 29}}), kStone, dome(2, 4));
    paint(t, polyMask({{11, 4}, {14, 10}, {8, 10}}), kSnow, dome(3, 2));
    paint(t, polyMask({{22, 9}, {25, 14}, {19, 14}}), kSnow, dome(3, 2));
    finish(t);
    return t;
}

void house(Image& t, int x, int y, int w, const Ramp& roof) {
    // The walls fill rows y+5 to y+10. The roof rises from y+6 to y, one pixel wider on each side,
    // and covers the walls' top rows.
    paint(t, rectMask(x, y + 5, w, 6), kSand, bevel(3));
    paint(t, polyMask({{float(x - 1), float(y + 6)}, {float(x) + w / 2.0f, float(y)}, {float(x + w + 1), float(y + 6)}}),
          roof, bevel(2));
    // Two kVoid pixels in the centre column make the door.
    t.set(x + w / 2, y + 8, kVoid);
    t.set(x + w / 2, y + 9, kVoid);
}

Image town() {
    Image t(32, 32);
    house(t, 3, 5, 10, kRed);
    house(t, 18, 3, 11, kWood);
    house(t, 9, 17, 12, kRed);
    house(t, 23, 19, 7, kWood);
    finish(t);
    return t;
}

Image caveMark() {
    Image t(32, 32);
    paint(t, ellipseMask(16, 19, 14, 11), kStone, dome(2, 5));
    // The opening is a radius-6 circle joined to a 12×8 box that starts at the circle's centre
    // row, which gives a round-topped mouth.
    paintFlat(t, unite(ellipseMask(16, 20, 6, 6), rectMask(10, 20, 12, 8)), kVoid);
    finish(t);
    return t;
}

Image coffinOpen() {
    Image t(32, 32);
    groundShadow(t, 16, 29, 10, 2.5f);
    paint(t, polyMask({{12, 2}, {20, 2}, {24, 9}, {21, 29}, {11, 29}, {8, 9}}), kDarkWood, bevel(2));
    // The inset inner hexagon is filled with kVoid as the open inside. The bones and lid are
    // painted after it so they sit over it.
    paintFlat(t, polyMask({{13, 4}, {19, 4}, {22, 10}, {19, 27}, {13, 27}, {10, 10}}), kVoid);
    // A few bones inside, the lid leaning beside it.
    paint(t, ellipseMask(16, 8, 2.5f, 2.2f), kBone, dome(3, 1));
    paint(t, capsuleMask(16, 12, 16, 22, 0.9f), kBone, dome(3, 1));
    paint(t, polyMask({{25, 6}, {30, 8}, {29, 30}, {24, 28}}), kDarkWood, bevel(3));
    finish(t);
    return t;
}

// t is a by-value parameter, so the padlock is drawn on this function's own Image and not on the
// ChestClosed frame it was made from.
Image chestLocked(Image t) {
    // A heavy padlock over the clasp.
    paint(t, rectMask(13, 17, 6, 6), kIron, bevel(3));
    // The shackle is a ring of outer radius 3 minus inner radius 1.5, centred on the body's top
    // edge.
    paint(t, subtract(ellipseMask(16, 17, 3, 3), ellipseMask(16, 17, 1.5f, 1.5f)), kIron, bevel(3));
    // Two kVoid pixels form the keyhole.
    t.set(16, 19, kVoid);
    t.set(16, 20, kVoid);
    return t;
}

}  // namespace

void drawOverland(Output& out) {
    Sheet& s = out.sheet("Overland");
    s.add("Forest", forest());
    s.add("Hills", hills());
    s.add("Mountains", mountains());
    s.add("Town", town());
    s.add("Cave", caveMark());
    Sheet* furniture = out.findSheet("Furniture");
    // The Overland marks are already added when this throws. The Furniture sheet has to exist
    // before this runs, and ChestClosed is read from it below.
    if (!furniture) throw std::runtime_error("the furniture sheet must be drawn before the overland marks");
    furniture->add("CoffinOpen", coffinOpen());
    furniture->add("ChestLocked", chestLocked(out.frame("Furniture/ChestClosed")));
}

}  // namespace art
