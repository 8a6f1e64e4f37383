#pragma once
// Standing people of every race, built from parts, and their portraits.
#include "Art.h"

namespace art {

enum class Head { Human, Elf, Goblin, Orc, Snout, Skull, Insect, Stone, Horned, Troll, Zombie };
enum class Hair { None, Short, Long, Bun, Wild, Mohawk };
enum class Body { Tunic, Robe, Plate, Leather, Dress, Bare, Rags, Chain };
enum class Hat { None, Cap, HornedHelm, WizardHat, Hood, Crown, Band, FullHelm, Turban };
enum class Weapon { None, Sword, Axe, Staff, Bow, Dagger, Mace, Spear, Hammer, Lute, Club, Scythe, Wand };
enum class Shield { None, Round, Kite };
enum class Wings { None, Fairy, Bat };
enum class Tail { None, Lizard, Demon };

struct FigureLook {
    Ramp skin = pal::kSkinLight;
    Ramp hair = pal::kHairBrown;
    Hair hairStyle = Hair::Short;
    bool beard = false;
    float height = 1.0f;  // 1 = a grown human
    float width = 1.0f;   // 1 = a human build
    Body body = Body::Tunic;
    Ramp top = pal::kBlue;     // shirt, robe or armour
    Ramp legs = pal::kLeather;
    Ramp boots = pal::kLeather;
    Ramp trim = pal::kLeather; // belt, collar
    Head head = Head::Human;
    Hat hat = Hat::None;
    Ramp hatColor = pal::kSteel;
    Weapon weapon = Weapon::None;
    Shield shield = Shield::None;
    Ramp shieldColor = pal::kRed;
    Wings wings = Wings::None;
    Tail tail = Tail::None;
    bool cape = false;
    Ramp capeColor = pal::kRed;
    Argb eyes = rgb(0x1b1424);
    bool glowEyes = false;
    bool female = false;
};

Image drawFigure(const FigureLook& look, int pose);
Image drawPortraitOf(const FigureLook& look, Argb background);

// The look of a member of race `race` (0..14, the game's race numbers) and class
// `cls` (0..10, the game's class numbers).
FigureLook partyLook(int race, int cls, bool female);

}  // namespace art
