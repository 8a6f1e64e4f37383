-- A coward: bold while it is unhurt and its side is not outnumbered, it runs from
-- its enemies once hurt or alone and leaves the battle at the edge of the field.
include("Scripts/Creatures/Common.lua")

local function afraid(id)
    if bhGetRelativeHP(id) < 0.6 then return true end
    return bhGetNumberOfAlliesAlive(id) + 1 < bhGetNumberOfEnemiesAlive(id)
end

function tick(id)
    if afraid(id) then
        if fleeTurn(id) then return end
        -- Cornered: it fights for its life.
    end
    meleeTurn(id)
end

function onDamaged(id, amount)
    if amount > 0 and not bhIsDead(id) and bhGetRelativeHP(id) < 0.6 then
        bhShoutWords(id, "Mercy!", 200)
    end
end
