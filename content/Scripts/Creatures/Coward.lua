-- A coward: bold while it is unhurt and its side is not outnumbered, it runs from
-- its enemies once hurt or alone and leaves the battle at the edge of the field.
include("Scripts/Creatures/Common.lua")

local function afraid(id)
    if bhGetRelativeHP(id) < 0.6 then return true end
    return bhGetNumberOfAlliesAlive(id) + 1 < bhGetNumberOfEnemiesAlive(id)
end

-- Hurt since its last turn, by fighter id.
local struck = {}

-- A blow is told to the script before its hit points fall, and a killing blow's
-- death comes later in the battle's queue: a shout now could follow its own death
-- line. So it only notes the blow, and begs on its turn, which only the living get,
-- when the blows have left it badly hurt.
function onDamaged(id, amount)
    if amount > 0 then struck[id] = true end
end

function tick(id)
    if struck[id] then
        struck[id] = nil
        if bhGetRelativeHP(id) < 0.6 then bhShoutWords(id, "Mercy!", 200) end
    end
    if afraid(id) then
        if fleeTurn(id) then return end
        -- Cornered: it fights for its life.
    end
    meleeTurn(id)
end
