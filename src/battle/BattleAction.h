#pragma once
// A fighter's action on its turn (a move, a throw, drinking a potion, ...), queued on
// the fighter and executed by the battle's turn cycle, newest first.
namespace drav {

class Fighter;

class BattleAction {
public:
    explicit BattleAction(Fighter* actor = nullptr) : actor(actor) {}
    virtual ~BattleAction() = default;
    BattleAction(const BattleAction&) = delete;
    BattleAction& operator=(const BattleAction&) = delete;
    virtual void execute() = 0;

    Fighter* actor = nullptr;  // the acting fighter (not owned)
};

}  // namespace drav
