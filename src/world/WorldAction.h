#pragma once
// A party action on the map (open a door, eat, cast a spell, ...). The world keeps
// pending actions on a stack and runs them newest first; an action asks for game time
// by adding turns to the world's turnsToPass.

namespace drav {

class WorldAction {
public:
    virtual ~WorldAction() = default;
    virtual void execute() = 0;
};

}  // namespace drav
