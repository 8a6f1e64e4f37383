#pragma once
// The damage of one hit: an amount of each kind, as the battle hands it to the
// character that takes it. Every source of harm (blows, spells, poison, potions,
// scripts) fills one of these; the victim reduces each kind in its own way.
#include <array>
#include <cstddef>

namespace drav {

// The kinds, in the record's order.
enum class DamageKind : std::size_t {
    Shock = 0,
    Fire = 1,
    Cold = 2,
    Impaling = 3,  // the three physical kinds, reduced together by armour
    Cutting = 4,
    Bashing = 5,
    Acid = 6,
    Bleeding = 7,
    Magic = 8,
    Plain = 9,  // taken as it is, without any reduction
    Poison = 10,
};

inline constexpr std::size_t kDamageKindCount = 11;

struct Damage {
    std::array<double, kDamageKindCount> amounts{};

    Damage() = default;
    // One amount of one kind, the others 0.
    Damage(DamageKind kind, double amount) { (*this)[kind] = amount; }

    double& operator[](DamageKind kind) { return amounts[static_cast<std::size_t>(kind)]; }
    double operator[](DamageKind kind) const { return amounts[static_cast<std::size_t>(kind)]; }

    // The five amounts scripts see, by their script names.
    double& shocking() { return (*this)[DamageKind::Shock]; }
    double& burning() { return (*this)[DamageKind::Fire]; }
    double& impaling() { return (*this)[DamageKind::Impaling]; }
    double& cutting() { return (*this)[DamageKind::Cutting]; }
    double& bashing() { return (*this)[DamageKind::Bashing]; }

    bool operator==(const Damage&) const = default;
};

}  // namespace drav
