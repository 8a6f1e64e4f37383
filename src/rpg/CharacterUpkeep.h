#pragma once
// The status letters of the four conditions that are not spells (panic, poison,
// confusion, sickness), drawn beside the spells' own letters.
#include <cstdint>
#include <string>

#include "core/Geometry.h"

namespace drav {

struct ConditionDisplay {
    std::int32_t letter = 0;
    Color32 color = 0;
    std::string text;  // from the string table
};

// The record of one of the four conditions, built on first use; null for any other
// id.
const ConditionDisplay* conditionDisplay(std::uint32_t conditionId);

}  // namespace drav
