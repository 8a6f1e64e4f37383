/*
 * Holds the shared colour constants: kInk and kVoid as single colours and the material ramps,
 * grouped as terrain, skin and creatures, metals, plain colours, elements and hair. Each ramp
 * holds five colours in the index order that shade and paint read, darkest first by Ramp's
 * convention. inline constexpr gives a single definition shared by every file that includes this
 * header, and rgb must be usable in constant expressions for these to compile. Spell icon schemes
 * and motifs pick their ramps from here, and a ramp can also feed remapToRamp to recolour
 * monochrome art.
 */
#pragma once
// The one palette every generated picture draws from: five-shade ramps per
// material, shadows leaning to cold purple and lights to warm yellow, so that
// things drawn separately still sit together on one map.
#include "Paint.h"

namespace art::pal {

// Has the same value as outline's default ink; iconFor passes it explicitly when outlining the
// motif layer, and mixes it into the card's bottom and right rim.
inline constexpr Argb kInk = rgb(0x1b1424);      // outlines
// Fills eye sockets, mouths and holes in spell motifs through paintFlat, line and fillRect; the
// Ghost motif lowers its alpha to 150 with withAlpha.
inline constexpr Argb kVoid = rgb(0x0b0a10);     // darkness, holes

// Stone ramps. kStone shades the Wall bricks, the Gate arch and the Golem, and is the Earth
// scheme's second ramp, while kSandstone is its main one.
inline constexpr Ramp kStone{rgb(0x2e2c3b), rgb(0x4a4858), rgb(0x6b6a7a), rgb(0x9291a0), rgb(0xbdbcc6)};
inline constexpr Ramp kDarkStone{rgb(0x1c1b26), rgb(0x2c2b3a), rgb(0x3e3d50), rgb(0x555468), rgb(0x727186)};
inline constexpr Ramp kSandstone{rgb(0x4a3a35), rgb(0x6e5a4e), rgb(0x97806a), rgb(0xbba58a), rgb(0xddcfb0)};
// Wood ramps. kWood shades handles, poles, corks and roots and is the Nature scheme's second ramp;
// kDarkWood shades the Wand shaft.
inline constexpr Ramp kWood{rgb(0x3a2320), rgb(0x5c3a28), rgb(0x85562f), rgb(0xab7a45), rgb(0xcf9f63)};
inline constexpr Ramp kDarkWood{rgb(0x24161a), rgb(0x3a2324), rgb(0x56332c), rgb(0x734835), rgb(0x93623f)};
// Foliage ramps; kLeaf is the Nature scheme's main ramp.
inline constexpr Ramp kGrass{rgb(0x1f3b2a), rgb(0x2f5a32), rgb(0x48803a), rgb(0x6ea443), rgb(0x9cc95a)};
inline constexpr Ramp kLeaf{rgb(0x173127), rgb(0x224a30), rgb(0x336b35), rgb(0x4f8f3c), rgb(0x7fb64e)};
inline constexpr Ramp kPine{rgb(0x10262a), rgb(0x183c3a), rgb(0x245646), rgb(0x357254), rgb(0x519062)};
inline constexpr Ramp kAutumn{rgb(0x4a1c14), rgb(0x7a3018), rgb(0xb05420), rgb(0xd88a2c), rgb(0xf2c04a)};
// The cellars' floor: warm, worn flagstones, so that they read apart from the cold grey
// of the dungeon walls at a glance (in battle too, where both fill the field).
inline constexpr Ramp kCellarFloor{rgb(0x2e2420), rgb(0x4a3b30), rgb(0x665240), rgb(0x826a50), rgb(0x9e8664)};
// Ground ramps; kDirt shapes the Mud motif, and kSand is the back sheet of the Copy motif.
inline constexpr Ramp kDirt{rgb(0x3b2a22), rgb(0x5a3f2c), rgb(0x7a5837), rgb(0x9a7446), rgb(0xb89262)};
inline constexpr Ramp kSand{rgb(0x8a6f4a), rgb(0xb09060), rgb(0xcfb077), rgb(0xe4cc94), rgb(0xf4e4b8)};
// Water ramps; kWater is the Water scheme's main ramp and also colours the droplets of the Mud
// motif.
inline constexpr Ramp kWater{rgb(0x1a2a52), rgb(0x21407a), rgb(0x2d62a0), rgb(0x4a8cc4), rgb(0x86c0e4)};
inline constexpr Ramp kDeepWater{rgb(0x0c1230), rgb(0x131f48), rgb(0x1a2e64), rgb(0x254382), rgb(0x3a62a4)};
inline constexpr Ramp kSwamp{rgb(0x1c241c), rgb(0x2c3826), rgb(0x424f30), rgb(0x5b6839), rgb(0x7a864a)};
// kSnow and kLava; kLava is the Fire scheme's second ramp.
inline constexpr Ramp kSnow{rgb(0x7c8cae), rgb(0xa2b0ca), rgb(0xc6d2e4), rgb(0xe2eaf4), rgb(0xffffff)};
inline constexpr Ramp kLava{rgb(0x4a0c08), rgb(0x8a1c0c), rgb(0xd04a14), rgb(0xf49a2c), rgb(0xffe07a)};

// Skin ramps; kSkinLight shades the Hand, Fist and Ear motifs, kSkinDemon the Demon face and
// kSkinTroll the Beast.
inline constexpr Ramp kSkinLight{rgb(0x6b3e35), rgb(0x9a5c48), rgb(0xc98a6a), rgb(0xe8b08a), rgb(0xf8d4b0)};
inline constexpr Ramp kSkinTan{rgb(0x4e2e25), rgb(0x774531), rgb(0xa06a45), rgb(0xc48f5f), rgb(0xe0b482)};
inline constexpr Ramp kSkinDark{rgb(0x2e1a18), rgb(0x4a2c24), rgb(0x6e4330), rgb(0x8e5c3e), rgb(0xb07e56)};
inline constexpr Ramp kSkinOrc{rgb(0x1f331c), rgb(0x345226), rgb(0x4f7430), rgb(0x72983e), rgb(0x98ba5a)};
inline constexpr Ramp kSkinGoblin{rgb(0x2a3414), rgb(0x46561c), rgb(0x6a7c26), rgb(0x92a236), rgb(0xbcc656)};
inline constexpr Ramp kSkinTroll{rgb(0x26323a), rgb(0x3c4e50), rgb(0x586e66), rgb(0x78907e), rgb(0x9fb59c)};
inline constexpr Ramp kSkinLizard{rgb(0x163a33), rgb(0x215748), rgb(0x317658), rgb(0x4c9864), rgb(0x7cbd78)};
inline constexpr Ramp kSkinDemon{rgb(0x3a1018), rgb(0x5e1a20), rgb(0x8a2a26), rgb(0xb4432e), rgb(0xd86a44)};
inline constexpr Ramp kSkinKobold{rgb(0x3a1e18), rgb(0x5c2e1e), rgb(0x884422), rgb(0xb0642c), rgb(0xd4904a)};
inline constexpr Ramp kSkinFairy{rgb(0x6a4a6a), rgb(0x9a6e8e), rgb(0xcaa0b6), rgb(0xecc8d6), rgb(0xfff0f4)};
// Creature ramps; kBone is the second ramp of the Dark and Blood schemes and shades horns, teeth
// and stalks.
inline constexpr Ramp kChitin{rgb(0x1a1a2e), rgb(0x2a2e4a), rgb(0x3e4a6a), rgb(0x5a6e8a), rgb(0x8aa2b6)};
inline constexpr Ramp kBone{rgb(0x4a4238), rgb(0x7a6e5c), rgb(0xa89c84), rgb(0xd2c8b0), rgb(0xf0ead8)};
inline constexpr Ramp kZombie{rgb(0x2a3028), rgb(0x44503c), rgb(0x66745a), rgb(0x8a9a76), rgb(0xb0bc96)};

// Metal ramps. kSteel shades armour, blades and chain links and kIron the Cage bars; kGold is the
// Holy scheme's second ramp and the hilt and lens rim, and kBronze shades bread in the Food motif.
inline constexpr Ramp kSteel{rgb(0x2a2e3e), rgb(0x454c62), rgb(0x6c768c), rgb(0x9aa4b8), rgb(0xd0d8e4)};
inline constexpr Ramp kIron{rgb(0x1e1e26), rgb(0x33333e), rgb(0x4c4c5a), rgb(0x6a6a7a), rgb(0x9090a0)};
inline constexpr Ramp kGold{rgb(0x5a3a10), rgb(0x8a5e18), rgb(0xc08a20), rgb(0xe6b83a), rgb(0xfae27a)};
inline constexpr Ramp kBronze{rgb(0x4a2416), rgb(0x7a3e1e), rgb(0xa65e2c), rgb(0xc8844a), rgb(0xe4ad74)};

// Plain colours. kRed to kPurple, in the order kRed, kOchre, kGreen, kBlue, kPurple, are the Prism
// rays. kPink is the Mind scheme's main ramp, kWhite the Cold scheme's second ramp and the glass
// of vials, and kRed the Rage face and the crosshair centre.
inline constexpr Ramp kRed{rgb(0x3a1020), rgb(0x661a28), rgb(0x9a2a30), rgb(0xc84a3a), rgb(0xe87a5a)};
inline constexpr Ramp kBlue{rgb(0x141c40), rgb(0x1e2e6a), rgb(0x2e4a9a), rgb(0x4a72c2), rgb(0x7aa2e0)};
inline constexpr Ramp kGreen{rgb(0x142a1c), rgb(0x1e4628), rgb(0x2e6a34), rgb(0x4a8e44), rgb(0x76b05e)};
inline constexpr Ramp kPurple{rgb(0x24143a), rgb(0x3c2060), rgb(0x5a3288), rgb(0x7c4eac), rgb(0xa47ed0)};
inline constexpr Ramp kLeather{rgb(0x2e1c14), rgb(0x4c2e1e), rgb(0x6e462a), rgb(0x92643c), rgb(0xb48a5a)};
inline constexpr Ramp kBlack{rgb(0x121018), rgb(0x1e1c28), rgb(0x2e2c3c), rgb(0x444256), rgb(0x5e5c72)};
inline constexpr Ramp kWhite{rgb(0x6c6a7a), rgb(0x9a98a8), rgb(0xc4c2cc), rgb(0xe4e2e8), rgb(0xffffff)};
inline constexpr Ramp kOchre{rgb(0x4a3410), rgb(0x7a5a18), rgb(0xae8424), rgb(0xd6ae3e), rgb(0xf2d66e)};
inline constexpr Ramp kTeal{rgb(0x0e2c30), rgb(0x17484a), rgb(0x236a66), rgb(0x35907e), rgb(0x5cb89a)};
inline constexpr Ramp kPink{rgb(0x4a1834), rgb(0x7a2a52), rgb(0xaa4672), rgb(0xd47096), rgb(0xf2a6c0)};
inline constexpr Ramp kGrey{rgb(0x2c2a30), rgb(0x48464e), rgb(0x6a6870), rgb(0x918f96), rgb(0xbab8be)};

// Element ramps, each the main ramp of the Scheme of the same name in colorsOf; kIce is also the
// second ramp of Arcane and Water, and kMagic the second ramp of Shock and Mind.
inline constexpr Ramp kFire{rgb(0x5a1008), rgb(0xa02a0c), rgb(0xe0641a), rgb(0xf8a838), rgb(0xfff0a0)};
inline constexpr Ramp kIce{rgb(0x203c6a), rgb(0x3a6aa6), rgb(0x64a0d8), rgb(0xa0d4f4), rgb(0xe8faff)};
inline constexpr Ramp kShock{rgb(0x5a3a8a), rgb(0x8a6ac8), rgb(0xd0c040), rgb(0xfff080), rgb(0xffffff)};
inline constexpr Ramp kPoison{rgb(0x1a3010), rgb(0x2e5a14), rgb(0x4c8a1c), rgb(0x7cc02a), rgb(0xc0f060)};
inline constexpr Ramp kMagic{rgb(0x2a1050), rgb(0x4a1e8a), rgb(0x7a3ac4), rgb(0xae6aec), rgb(0xe0b4ff)};
inline constexpr Ramp kHoly{rgb(0x7a5a1a), rgb(0xc09a30), rgb(0xf0d060), rgb(0xfff0a8), rgb(0xffffff)};
inline constexpr Ramp kDark{rgb(0x0e0816), rgb(0x1e1030), rgb(0x34184a), rgb(0x52266a), rgb(0x7a3c8e)};
inline constexpr Ramp kBlood{rgb(0x3a0810), rgb(0x660e14), rgb(0x9a1a1a), rgb(0xc83228), rgb(0xe8604a)};
inline constexpr Ramp kSlime{rgb(0x14401c), rgb(0x1e6a26), rgb(0x34a032), rgb(0x6ccc4a), rgb(0xbaf28a)};

// Hair ramps, ordered like every ramp so shade indexes them the same way.
inline constexpr Ramp kHairBlack{rgb(0x0e0c12), rgb(0x1a161e), rgb(0x2a242e), rgb(0x3e3644), rgb(0x564c5c)};
inline constexpr Ramp kHairBrown{rgb(0x24140e), rgb(0x3c2216), rgb(0x5a341e), rgb(0x7a4c2a), rgb(0x9c6a3c)};
inline constexpr Ramp kHairBlonde{rgb(0x6a4a1a), rgb(0x9a7426), rgb(0xc8a03a), rgb(0xe6c65a), rgb(0xf8e69a)};
inline constexpr Ramp kHairRed{rgb(0x3e1008), rgb(0x6a1e0c), rgb(0x9a3414), rgb(0xc85420), rgb(0xe88240)};
inline constexpr Ramp kHairGrey{rgb(0x3a3840), rgb(0x5c5a64), rgb(0x85838c), rgb(0xaeacb4), rgb(0xd8d6dc)};
inline constexpr Ramp kHairWhite{rgb(0x7a7884), rgb(0xa4a2ae), rgb(0xcac8d2), rgb(0xe8e6ee), rgb(0xffffff)};

}  // namespace art::pal
