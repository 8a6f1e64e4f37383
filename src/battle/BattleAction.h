#pragma once
// A fighter's action on its turn (a move, a throw, drinking a potion, ...), queued on
// the fighter and executed by the battle's turn cycle, newest first.
namespace drav {

class BattleAction {
public:
    virtual ~BattleAction() = default;
    virtual void execute() = 0;
};

}  // namespace drav
