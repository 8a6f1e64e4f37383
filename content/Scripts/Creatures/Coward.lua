-- A coward: bold while it is unhurt and its side outnumbers the enemy, it runs
-- for the edge of the field once hurt or alone, and leaves the battle there.
include("Scripts/Creatures/Common.lua")

local function afraid(id)
    if bhGetRelativeHP(id) < 0.6 then return true end
    return bhGetNumberOfAlliesAlive(id) < bhGetNumberOfEnemiesAlive(id)
end

function tick(id)
    if afraid(id) and bhGetNumberOfEnemiesAlive(id) > 0 then
        if fleeTurn(id) then return end
        bhGuard(id)
        return
    end
    meleeTurn(id)
end

function onDamaged(id, amount)
    if amount > 0 and not bhIsDead(id) and bhGetRelativeHP(id) < 0.6 then
        bhShoutWords(id, "Mercy!", 200)
    end
end
