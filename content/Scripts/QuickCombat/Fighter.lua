-- Quick combat for a party member who fights with weapons. The member's combat
-- tactic (-10 most aggressive .. 10 most defensive) decides how long it stays in
-- the fray when hurt; archers shoot first.
include("Scripts/Creatures/Common.lua")

function getTargetAttractiveness(id, other)
    local score = attractiveness(id, other)
    -- Finish off what is nearly dead.
    if bhGetRelativeHP(other) < 0.25 then score = score + 20.0 end
    return score
end

function tick(id)
    if leaveWater(id) then return end
    local tactic = bhGetQuickCombatTactic(id)
    if tactic > 0 and bhGetRelativeHP(id) < tactic * 0.03 and bhHasNeighbouringEnemies(id) and bhCanFlee(id) then
        bhFlee(id)
        return
    end
    if rangedTurn(id) then return end
    meleeTurn(id)
end
