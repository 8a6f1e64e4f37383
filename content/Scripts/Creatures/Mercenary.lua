-- A hired mercenary: fights beside the party with the party's own tactics (the
-- quick-combat tactic of its record), shoots when it can and retreats when badly hurt.
include("Scripts/Creatures/Common.lua")

function tick(id)
    if leaveWater(id) then return end
    local tactic = bhGetQuickCombatTactic(id)
    if bhGetRelativeHP(id) < 0.2 + tactic * 0.02 and bhHasNeighbouringEnemies(id) and bhCanFlee(id) then
        bhFlee(id)
        return
    end
    if rangedTurn(id) then return end
    meleeTurn(id)
end
