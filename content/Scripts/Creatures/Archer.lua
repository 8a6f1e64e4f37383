-- An archer: shoots while it has arrows and room, keeps its distance from those
-- who come close when it can, and fights with what it holds when cornered.
include("Scripts/Creatures/Common.lua")

-- Archers prefer what they can hit: the nearest enemy they have a free line to.
function getTargetAttractiveness(id, other)
    local score = attractiveness(id, other)
    if bhHasLineOfFire(bhGetFighterPosition(id), bhGetFighterPosition(other)) then score = score + 10.0 end
    return score
end

function tick(id)
    if leaveWater(id) then return end
    if bhHasNeighbouringEnemies(id) and bhGetRelativeHP(id) > 0.5 and bhCanFlee(id) then
        bhFlee(id)
        return
    end
    if rangedTurn(id) then return end
    meleeTurn(id)
end
