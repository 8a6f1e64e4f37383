// Textures the code names by id rather than by sprite name: the legacy atlas
// (texture index 0), the plain white texture, the second spell icon sheet, the
// arena's fighter pictures and the main menu's pictures.
#include <SDL2/SDL.h>
#include <SDL2/SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>
#include <stdexcept>

#include "Art.h"
#include "Figure.h"

namespace art {
namespace {

using namespace pal;

PaintOpts dome(int base = 2, int depth = 3) { return {Style::Dome, base, 1.0f, depth}; }
PaintOpts bevel(int base = 2) { return {Style::Bevel, base, 1.0f}; }

Image droplet(const Ramp& r, int variant) {
    Image t(4, 4);
    switch (variant % 4) {
        case 0: t.set(1, 1, shade(r, 3)), t.set(2, 1, shade(r, 2)), t.set(1, 2, shade(r, 2)), t.set(2, 2, shade(r, 1)); break;
        case 1: t.set(1, 0, shade(r, 3)), t.set(1, 1, shade(r, 2)), t.set(1, 2, shade(r, 2)), t.set(2, 2, shade(r, 1)), t.set(1, 3, shade(r, 1)); break;
        case 2: t.set(0, 1, shade(r, 3)), t.set(1, 1, shade(r, 2)), t.set(2, 1, shade(r, 2)), t.set(1, 2, shade(r, 1)); break;
        default: t.set(1, 1, shade(r, 3)), t.set(2, 2, shade(r, 2)); break;
    }
    return t;
}

Image iceChunk() {
    Image t(10, 8);
    paint(t, polyMask({{0.5f, 3}, {3, 0.5f}, {8, 0.5f}, {9.5f, 4}, {7, 7.5f}, {2, 7.5f}}), kIce, bevel(3));
    t.set(3, 2, shade(kIce, 4));
    t.set(4, 2, shade(kIce, 4));
    return t;
}

// The 36 x 36 frame every spell icon sits in (the icon goes at +2, +2).
Image iconFrame() {
    Image t(36, 36);
    for (int y = 0; y < 36; ++y)
        for (int x = 0; x < 36; ++x) {
            const int d = std::min(std::min(x, y), std::min(35 - x, 35 - y));
            if (d >= 2) continue;
            const bool lit = x < 35 - y;
            t.set(x, y, shade(kBronze, d == 0 ? (lit ? 2 : 0) : (lit ? 4 : 1)));
        }
    return t;
}

Image bigFlame(int seed) {
    Image t(32, 32);
    for (int k = 0; k < 3; ++k) {
        const float cx = 8.0f + k * 8.0f, h = 18.0f + float(hash3(k, 1, seed) % 10);
        paint(t, unite(ellipseMask(cx, 24, 6, 6), polyMask({{cx - 6, 23}, {cx + 6, 23}, {cx + 1, 30 - h}})), kFire, dome(3, 3));
    }
    paint(t, ellipseMask(16, 25, 9, 5), kFire, {Style::Flat, 4});
    finish(t);
    return t;
}

Image changeling() {
    // Whatever a changeling looks like this hour: a shifting violet shape with many eyes.
    Image t(32, 32);
    groundShadow(t, 16, 29, 10, 2.5f);
    paint(t, unite(ellipseMask(16, 21, 10, 8), unite(ellipseMask(11, 13, 5, 6), ellipseMask(21, 12, 5, 7))), kMagic, dome(2, 4));
    for (const auto& e : {std::array<float, 2>{11, 12}, {21, 11}, {16, 20}, {9, 21}, {23, 22}}) {
        paintFlat(t, ellipseMask(e[0], e[1], 1.6f, 1.6f), shade(kHoly, 4));
        dot(t, int(e[0]), int(e[1]), kVoid);
    }
    finish(t);
    return t;
}

void put(Image& atlas, const Image& img, int x, int y) { atlas.blit(img, x, y); }

Image legacyAtlas(Output& out) {
    Image a(2400, 1280);
    put(a, genericSpellIcon(), 0, 0);
    put(a, out.frame("Items/Pouch16"), 192, 192);
    put(a, tombstoneIcon(false), 256, 160);
    put(a, tombstoneIcon(true), 288, 160);
    put(a, changeling(), 512, 1120);
    put(a, bigFlame(11), 832, 192);
    // Droplets that fly from wounds: red blood, then green ichor.
    const int red[8][2] = {{1744, 31}, {1748, 31}, {1752, 31}, {1744, 35}, {1748, 35}, {1752, 35}, {1744, 39}, {1748, 39}};
    const int green[6][2] = {{1756, 30}, {1760, 30}, {1764, 30}, {1756, 34}, {1760, 34}, {1764, 34}};
    for (int i = 0; i < 8; ++i) put(a, droplet(kBlood, i), red[i][0], red[i][1]);
    for (int i = 0; i < 6; ++i) put(a, droplet(kSlime, i), green[i][0], green[i][1]);
    put(a, iceChunk(), 1844, 212);
    for (const SpellIconPlace& p : spellIconPlaces())
        if (!p.secondSheet && (p.x != 0 || p.y != 0)) put(a, spellIcon(p.spell), p.x, p.y);
    put(a, iconFrame(), 1934, 366);
    put(a, bigFlame(23), 2016, 512);
    // The figures old saves point at, in two poses, on the row at y = 1184.
    const struct {
        int x;
        const char* sprite;
    } olds[] = {{416, "Orcs/Orc1"}, {32, "Orcs/Orc2"}, {96, "Orcs/Orc3"}, {0, "Elves/Elf1"}, {128, "Elves/Elf2"}, {224, "Elves/Elf3"},
                {256, "Elves/Elf4"}, {160, "Fairies/Fairy1"}, {288, "Fairies/Fairy2"}, {192, "Golems/Golem1"}, {352, "Golems/Golem2"},
                {384, "Trolls/Troll1"}};
    for (const auto& o : olds) put(a, out.frame(o.sprite), o.x, 1184);
    return a;
}

Image secondSpellSheet() {
    Image t(128, 32);
    for (const SpellIconPlace& p : spellIconPlaces())
        if (p.secondSheet) t.blit(spellIcon(p.spell), p.x, p.y);
    return t;
}

// Three gladiators for arena opponents at (128, 0), (0, 0) and (64, 64), each with its
// second pose one row lower.
Image arenaFighters() {
    Image t(192, 128);
    const int spots[3][2] = {{128, 0}, {0, 0}, {64, 64}};
    for (int k = 0; k < 3; ++k) {
        FigureLook L = partyLook(k == 2 ? 7 : 0, 6, false);
        L.weapon = k == 0 ? Weapon::Sword : k == 1 ? Weapon::Spear : Weapon::Axe;
        L.shield = k == 1 ? Shield::Round : Shield::None;
        L.shieldColor = kBronze;
        L.hat = k == 0 ? Hat::FullHelm : Hat::Cap;
        L.hatColor = kBronze;
        L.skin = k == 1 ? kSkinDark : L.skin;
        t.blit(drawFigure(L, 0), spots[k][0], spots[k][1]);
        t.blit(drawFigure(L, 1), spots[k][0], spots[k][1] + 32);
    }
    return t;
}

// ---- main menu ---------------------------------------------------------------------

Image textImage(TTF_Font* font, const std::string& text, Argb color) {
    SDL_Surface* s = TTF_RenderUTF8_Blended(font, text.c_str(), SDL_Color{Uint8(redOf(color)), Uint8(greenOf(color)), Uint8(blueOf(color)), 255});
    if (!s) throw std::runtime_error(std::string("cannot render menu text: ") + TTF_GetError());
    SDL_Surface* c = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(s);
    Image img(c->w, c->h);
    for (int y = 0; y < c->h; ++y)
        for (int x = 0; x < c->w; ++x)
            img.set(x, y, reinterpret_cast<const Argb*>(static_cast<const std::uint8_t*>(c->pixels) + y * c->pitch)[x]);
    SDL_FreeSurface(c);
    return img;
}

// Six stone plaques of 46 pixels with the entries' names; lit = the highlighted set.
Image menuPicture(TTF_Font* font, bool lit) {
    const char* entries[6] = {"New Game", "Continue Game", "Options", "Credits", "Help", "Quit"};
    Image t(226, 276);
    for (int row = 0; row < 6; ++row) {
        const int y0 = row * 46;
        const Ramp& face = lit ? kRed : kStone;
        Image plate(214, 38);
        paint(plate, rectMask(0, 0, 214, 38), face, bevel(lit ? 2 : 1));
        for (int y = 2; y < 36; ++y)
            for (int x = 2; x < 212; ++x)
                if (hash3(x, y, row) % 13 == 0) plate.set(x, y, shade(face, lit ? 1 : 0));
        for (int x = 0; x < 214; ++x) plate.set(x, 0, shade(kGold, lit ? 4 : 2)), plate.set(x, 37, shade(kGold, 1));
        for (int y = 0; y < 38; ++y) plate.set(0, y, shade(kGold, lit ? 4 : 2)), plate.set(213, y, shade(kGold, 1));
        t.blit(plate, 6, y0 + 4);
        const Image shadow = textImage(font, entries[row], kInk);
        const Image text = textImage(font, entries[row], lit ? rgb(0xfff2b0) : rgb(0xd8c088));
        const int tx = 113 - text.w / 2, ty = y0 + 23 - text.h / 2;
        t.blit(shadow, tx + 1, ty + 1, true);
        t.blit(text, tx, ty, true);
        if (lit)
            for (int side : {-1, 1}) {
                const float cx = 113.0f + side * (float(text.w) / 2.0f + 14.0f);
                paint(t, polyMask({{cx - side * 5.0f, float(y0) + 17}, {cx + side * 3.0f, float(y0) + 23}, {cx - side * 5.0f, float(y0) + 29}}), kGold, bevel(4));
            }
    }
    return t;
}

// A night view of a castle on a hill: 960 x 600. Braziers burn on the battlements at
// the four points where the menu puts its fire particles.
Image menuBackground() {
    Image t(960, 600);
    for (int y = 0; y < 600; ++y)
        for (int x = 0; x < 960; ++x) {
            const float u = float(y) / 600.0f;
            Argb c = mix(rgb(0x0c0c24), rgb(0x3a2a4a), std::pow(u, 1.4f));
            if (hash3(x, y, 5) % 1400 == 0 && y < 330) c = mix(c, rgb(0xfff8e0), 0.4f + hashf(x, y, 6) * 0.6f);
            t.set(x, y, c);
        }
    // The moon.
    for (int y = 10; y < 180; ++y)
        for (int x = 60; x < 230; ++x) {
            const float d = std::hypot(float(x) - 145.0f, float(y) - 95.0f);
            if (d < 42.0f) t.set(x, y, mix(rgb(0xf4eccc), rgb(0xc8c0a8), tileNoise(float(x), float(y), 64, 8, 3) * 0.5f));
            else if (d < 80.0f) t.blend(x, y, argb(int((1.0f - (d - 42.0f) / 38.0f) * 40.0f), 240, 230, 200));
        }
    // Far mountains, then the hill.
    for (int x = 0; x < 960; ++x) {
        const float far = 330.0f - tileFractal(float(x), 0.0f, 960, 6, 3, 71) * 150.0f;
        const float hill = 430.0f - std::exp(-std::pow((float(x) - 600.0f) / 330.0f, 2.0f)) * 160.0f + tileFractal(float(x), 5.0f, 960, 12, 2, 72) * 25.0f;
        for (int y = int(far); y < 600; ++y) t.set(x, y, mix(rgb(0x2a2440), rgb(0x1a1830), float(y - far) / 300.0f));
        for (int y = int(hill); y < 600; ++y) t.set(x, y, mix(rgb(0x16202a), rgb(0x0a0e14), float(y - hill) / 200.0f));
    }
    // The castle: a curtain wall from x 300 to 910 with towers; battlements at y 150.
    const Argb wall = rgb(0x1e1c2c), wallLit = rgb(0x2c2840);
    auto block = [&](int x0, int y0, int x1, int y1) {
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) t.set(x, y, (x - x0) < 6 ? wallLit : wall);
    };
    block(300, 150, 910, 300);
    for (int x = 300; x < 910; x += 24) block(x, 138, x + 12, 150);  // crenels
    for (const auto& tw : {std::array<int, 3>{300, 90, 70}, {520, 60, 80}, {660, 100, 60}, {860, 80, 60}}) {
        block(tw[0], tw[1], tw[0] + tw[2], 300);
        for (int x = tw[0]; x < tw[0] + tw[2]; x += 16) block(x, tw[1] - 12, x + 8, tw[1]);
    }
    // Lit windows.
    for (const auto& w : {std::array<int, 2>{330, 170}, {350, 220}, {555, 110}, {575, 180}, {690, 150}, {880, 130}, {450, 200}, {780, 210}})
        for (int y = w[1]; y < w[1] + 14; ++y)
            for (int x = w[0]; x < w[0] + 7; ++x) t.set(x, y, y < w[1] + 3 ? rgb(0xf8d070) : rgb(0xe0a040));
    // Braziers on the battlements under the menu's fire.
    for (const auto& p : {std::array<int, 2>{322, 138}, {682, 138}, {745, 138}, {887, 142}}) {
        for (int y = p[1]; y < p[1] + 12; ++y)
            for (int x = p[0] - 5; x <= p[0] + 5; ++x)
                if (std::abs(x - p[0]) <= 5 - (y - p[1]) / 3) t.set(x, y, rgb(0x3a3040));
        for (int y = p[1] - 60; y < p[1] + 30; ++y)
            for (int x = p[0] - 60; x < p[0] + 60; ++x) {
                const float d = std::hypot(float(x - p[0]), float(y - p[1]));
                if (d < 60.0f) t.blend(x, y, argb(int((1.0f - d / 60.0f) * (1.0f - d / 60.0f) * 90.0f), 255, 150, 60));
            }
    }
    // A road winding up the hill.
    for (int y = 300; y < 600; ++y) {
        const float cx = 600.0f + std::sin(float(y) * 0.02f) * 80.0f * (600.0f - float(y)) / 300.0f;
        const float half = 4.0f + float(y - 300) * 0.08f;
        for (int x = int(cx - half); x < int(cx + half); ++x) t.set(x, y, mix(rgb(0x3a3428), rgb(0x242018), hashf(x, y, 9) * 0.5f));
    }
    return t;
}

// The attribute icons of a new member's roll, 32 x 32 each, left to right: Strength
// (a fist), Dexterity (a feather), Intelligence (an eye), Constitution (a heart),
// Wisdom (an owl's face), WillPower (a flame), Charisma (a star), Learning (a book).
Image attributeIcons() {
    Image t(256, 32);
    auto cell = [&](int i, const std::function<void(Image&)>& draw) {
        Image c(32, 32);
        draw(c);
        finish(c);
        t.blit(c, i * 32, 0);
    };
    cell(0, [](Image& c) {
        paint(c, unite(rectMask(8, 10, 16, 14), ellipseMask(16, 24, 9, 5)), kSkinTan, dome(2, 3));
        for (int k = 0; k < 4; ++k) line(c, 10 + k * 4, 10, 10 + k * 4, 17, shade(kSkinTan, 0));
        paint(c, rectMask(11, 26, 10, 5), kBronze, bevel());
    });
    cell(1, [](Image& c) {
        paint(c, polyMask({{6, 28}, {12, 14}, {24, 3}, {27, 6}, {19, 18}}), kSnow, dome(2, 3));
        line(c, 6, 28, 25, 5, shade(kStone, 1));
    });
    cell(2, [](Image& c) {
        paint(c, ellipseMask(16, 16, 13, 8), kSnow, dome(2, 2));
        paint(c, ellipseMask(16, 16, 6, 6), kMagic, dome(2, 3));
        paint(c, ellipseMask(16, 16, 2.5f, 2.5f), kDeepWater, {Style::Flat, 0});
    });
    cell(3, [](Image& c) {
        paint(c, unite(unite(ellipseMask(11, 12, 7, 7), ellipseMask(21, 12, 7, 7)), polyMask({{4.5f, 14}, {27.5f, 14}, {16, 29}})),
              kBlood, dome(3, 3));
    });
    cell(4, [](Image& c) {
        paint(c, ellipseMask(16, 17, 13, 12), kWood, dome(2, 3));
        for (float x : {10.0f, 22.0f}) {
            paint(c, ellipseMask(x, 15, 5, 5), kSand, dome(3, 2));
            paint(c, ellipseMask(x, 15, 2, 2), kDeepWater, {Style::Flat, 0});
        }
        paint(c, polyMask({{14, 20}, {18, 20}, {16, 25}}), kGold, {Style::Flat, 3});
    });
    cell(5, [](Image& c) { paint(c, unite(ellipseMask(16, 22, 8, 7), polyMask({{8, 22}, {24, 22}, {17, 2}})), kFire, dome(3, 3)); });
    cell(6, [](Image& c) {
        std::vector<std::array<float, 2>> star;
        for (int k = 0; k < 10; ++k) {
            const float a = float(k) * 3.14159265f / 5.0f - 1.5707963f, r = k % 2 == 0 ? 14.0f : 6.0f;
            star.push_back({16.0f + std::cos(a) * r, 17.0f + std::sin(a) * r});
        }
        paint(c, polyMask(star), kHoly, dome(3, 3));
    });
    cell(7, [](Image& c) {
        paint(c, rectMask(4, 7, 24, 19), kRed, bevel(2));
        paint(c, rectMask(6, 8, 20, 16), kSand, {Style::Flat, 4});
        line(c, 16, 8, 16, 24, shade(kRed, 0));
        for (int y = 11; y < 23; y += 3) {
            line(c, 8, y, 14, y, shade(kStone, 2));
            line(c, 18, y, 24, y, shade(kStone, 2));
        }
    });
    return t;
}

// The small logo of the exploration screen: the name in gold with a shadow, between
// two diamonds, on nothing.
Image smallLogo(TTF_Font* font) {
    const Image shadow = textImage(font, "DRAVIMOOR", kInk);
    const Image text = textImage(font, "DRAVIMOOR", rgb(0xe8c860));
    Image t(text.w + 40, std::max(text.h + 2, 20));
    const int tx = 20, ty = (t.h - text.h) / 2;
    t.blit(shadow, tx + 1, ty + 1, true);
    t.blit(text, tx, ty, true);
    for (const int cx : {8, t.w - 9}) {
        const float cy = float(t.h) / 2.0f;
        paint(t, polyMask({{float(cx), cy - 6}, {float(cx) + 5, cy}, {float(cx), cy + 6}, {float(cx) - 5, cy}}), kGold, bevel(3));
    }
    return t;
}

// A white glow fading from its middle; `rays` adds a soft four-pointed star.
Image glow(int size, float power, bool rays) {
    Image t(size, size);
    const float c = float(size) / 2.0f;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const float dx = float(x) + 0.5f - c, dy = float(y) + 0.5f - c;
            float a = std::pow(std::max(0.0f, 1.0f - std::hypot(dx, dy) / c), power);
            if (rays) a = std::max(a, 0.6f * std::pow(std::max(0.0f, 1.0f - std::min(std::fabs(dx), std::fabs(dy)) / 1.5f), 2.0f) *
                                          std::max(0.0f, 1.0f - std::max(std::fabs(dx), std::fabs(dy)) / c));
            if (a > 0.0f) t.set(x, y, argb(int(255.0f * std::min(a, 1.0f)), 255, 255, 255));
        }
    return t;
}

// The hurled rock: a lumpy stone lit from the upper left, small enough to read as a
// boulder at map scale, in the top-left 7 x 7 pixels (the rest stays clear).
Image boulder() {
    static const char* const rows[7] = {"..kkk..", ".k443k.", "k44332k", "k43321k", "k33211k", ".k211k.", "..kkk.."};
    Image t(8, 8);
    for (int y = 0; y < 7; ++y)
        for (int x = 0; x < 7; ++x) {
            const char c = rows[y][x];
            if (c == 'k') t.set(x, y, kInk);
            else if (c >= '0' && c <= '4') t.set(x, y, shade(kStone, c - '0'));
        }
    return t;
}

// The sea chart of the passage screen: four isles on a blue sea, each harbour a
// small red flag on its shore. The harbours' spots are where the passage screen's
// rows point (their rectangles sit just beside the flags).
Image islesMap() {
    const int W = 1024, H = 640;
    Image t(W, H);
    struct Isle {
        float cx, cy, rx, ry;
    };
    const Isle isles[] = {
        {250, 170, 150, 95},   // Ralos Isle
        {520, 250, 170, 150},  // Dravimoor Isle
        {690, 330, 80, 60},    // Dravimoor's southern cape
        {900, 520, 130, 90},   // Anhsirk Isle
    };
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            float land = -1.0f;
            for (const Isle& i : isles) {
                const float dx = (float(x) - i.cx) / i.rx, dy = (float(y) - i.cy) / i.ry;
                land = std::max(land, 1.0f - std::sqrt(dx * dx + dy * dy));
            }
            land += (tileFractal(float(x), float(y), 512, 8, 4, 91) - 0.5f) * 0.5f;
            Argb c;
            if (land > 0.25f) c = mix(rgb(0x5f7a3a), rgb(0x8a7a52), std::min(1.0f, (land - 0.25f) * 2.0f));
            else if (land > 0.0f) c = mix(rgb(0xd8c890), rgb(0x6f8a44), land * 4.0f);
            else c = mix(rgb(0x2a5a8a), rgb(0x123a66), std::min(1.0f, -land * 3.0f));
            if (land <= 0.0f && hash3(x, y, 93) % 900 == 0) c = mix(c, rgb(0xc8e0f0), 0.5f);
            t.set(x, y, c);
        }
    // Old-chart frame and compass lines.
    for (int x = 0; x < W; ++x) t.set(x, 0, rgb(0x3a2a1a)), t.set(x, H - 1, rgb(0x3a2a1a));
    for (int y = 0; y < H; ++y) t.set(0, y, rgb(0x3a2a1a)), t.set(W - 1, y, rgb(0x3a2a1a));
    for (int k = -8; k <= 8; ++k) line(t, 80, 560, 80 + int(60 * std::cos(k * 0.39f)), 560 + int(60 * std::sin(k * 0.39f)), rgb(0x6a8ab0));
    // Harbour flags, just left of each destination's spot.
    const int flags[][2] = {{250, 110}, {444, 153}, {581, 312}, {916, 580}};
    for (const auto& f : flags) {
        line(t, f[0], f[1] - 14, f[0], f[1], rgb(0x2a1a10));
        fillRect(t, f[0] + 1, f[1] - 14, 7, 5, rgb(0xc02020));
    }
    return t;
}

// The frame of the selected spell: a gold ring just inside the 36 x 36 icon frame,
// lighter on its outer edge, with a bright stud at each corner; clear inside, so the
// icon shows through.
Image spellSelectionFrame() {
    Image t(36, 36);
    const Argb outer = rgb(0xffd040), inner = rgb(0xb08020), stud = rgb(0xfff4c0);
    for (int i = 0; i < 36; ++i) {
        t.set(i, 0, outer), t.set(i, 35, outer), t.set(0, i, outer), t.set(35, i, outer);
        if (i >= 1 && i <= 34) t.set(i, 1, inner), t.set(i, 34, inner), t.set(1, i, inner), t.set(34, i, inner);
    }
    for (int cx : {0, 32})
        for (int cy : {0, 32}) fillRect(t, cx, cy, 4, 4, stud);
    return t;
}

}  // namespace

void drawFixedTextures(Output& out) {
    out.textures.push_back({kLegacyAtlasName, legacyAtlas(out), false});  // always index 0
    out.textures.push_back({kPlainWhiteName, Image(32, 32, rgb(0xffffff)), true});
    out.textures.push_back({kSpellIcons2Name, secondSpellSheet(), true});
    out.textures.push_back({kArenaFightersName, arenaFighters(), true});
    out.textures.push_back({kAuraGlowRareName, glow(24, 1.4f, true), true});
    out.textures.push_back({kAuraGlowName, glow(16, 1.8f, false), true});
    out.textures.push_back({kBoulderName, boulder(), true});

    if (TTF_WasInit() == 0 && TTF_Init() != 0) throw std::runtime_error(std::string("TTF_Init: ") + TTF_GetError());
    const char* fontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSerif-Bold.ttf";
    TTF_Font* font = TTF_OpenFont(fontPath, 20);
    if (!font) throw std::runtime_error(std::string("cannot open ") + fontPath + ": " + TTF_GetError());
    out.textures.push_back({kMainMenuName, menuPicture(font, false), false});
    out.textures.push_back({kMainMenuLitName, menuPicture(font, true), false});
    out.textures.push_back({"Graphics/DravSmallLogo.pcx", smallLogo(font), false});
    TTF_CloseFont(font);
    out.textures.push_back({"Textures/MainMenuBackground.png", menuBackground(), false});
    out.textures.push_back({kAttributeIconsName, attributeIcons(), false});
    out.textures.push_back({"Textures/IslesMap.png", islesMap(), false});
    out.textures.push_back({"Graphics/SpellSelectionFrame.png", spellSelectionFrame(), false});
}

}  // namespace art
