/*
 * Picks a random personal name for a non-player character from one of two fixed lists, chosen by a
 * gender code.
 */
#include "world/NpcNames.h"

#include <array>
#include <cstdlib>

namespace drav {

namespace {
// The personal names given to townspeople, mercenaries, named groups and gladiators.
constexpr std::array<const char*, 93> kMaleNames{
    "Alric", "Bormund", "Calwin", "Dagbert", "Edan", "Fenric", "Garmund", "Halwin", "Ivobert",
    "Joran", "Kelric", "Lormund", "Marwin", "Norbert", "Osan", "Perric", "Ragmund", "Stenwin",
    "Torbert", "Ulfan", "Varric", "Wilmund", "Yorwin", "Branbert", "Henan", "Gerric", "Tammund",
    "Rodwin", "Matbert", "Benan", "Colric", "Alwin", "Borbert", "Calan", "Dagric", "Edmund",
    "Fenwin", "Garbert", "Halan", "Ivoric", "Jormund", "Kelwin", "Lorbert", "Maran", "Norric",
    "Osmund", "Perwin", "Ragbert", "Stenan", "Torric", "Ulfmund", "Varwin", "Wilbert", "Yoran",
    "Branric", "Henmund", "Gerwin", "Tambert", "Rodan", "Matric", "Benmund", "Colwin", "Alan",
    "Borric", "Calmund", "Dagwin", "Edbert", "Fenan", "Garric", "Halmund", "Ivowin", "Jorbert",
    "Kelan", "Lorric", "Marmund", "Norwin", "Osbert", "Peran", "Ragric", "Stenmund", "Torwin",
    "Ulfbert", "Varan", "Wilric", "Yormund", "Branwin", "Henbert", "Geran", "Tamric", "Rodmund",
    "Matwin", "Benbert", "Colan",
};
constexpr std::array<const char*, 14> kFemaleNames{
    "Alda", "Brenna", "Cathlin", "Dagny", "Elske", "Freya", "Gunna", "Hilde", "Ingrid", "Jorunn",
    "Kaia", "Liesel", "Marta", "Nessa",
};
}  // namespace

std::string randomNpcName(std::int32_t gender) {
    // Gender 1 draws from the female list; every other value, including 0 and negative codes,
    // draws from the male list. The index is std::rand() modulo the list size, so picks follow the
    // global rand state and repeat whenever srand is given the same seed. With 14 female names,
    // for example, a rand value of 30 picks index 2.
    if (gender == 1) return kFemaleNames[static_cast<std::size_t>(std::rand()) % kFemaleNames.size()];
    return kMaleNames[static_cast<std::size_t>(std::rand()) % kMaleNames.size()];
}

}  // namespace drav
