#include "world/SaveGame.h"

#include <stdexcept>

namespace drav {

// The world's level and save files are not part of this build: saying so is the
// only honest answer.
bool loadGame(std::int32_t) { throw std::runtime_error("Saved games cannot be loaded in this build yet."); }

bool saveGame(std::string*) { throw std::runtime_error("Saved games cannot be written in this build yet."); }

}  // namespace drav
