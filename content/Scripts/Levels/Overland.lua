-- The vale around Dravimoor.

-- Encounters come from the land itself; the vale forces none.
function shouldForceRandomEncounter(cell)
    return false
end

-- The places on the map the party can enter (E): the mark, and where the party
-- arrives. Leaving them again (the village's gates, the cave's mouth) leads back onto
-- the mark.
local entrances = {
    {x = 20, y = 15, level = 1, arrival = {x = 2, y = 23}},  -- Dravimoor, at its west gate
    {x = 51, y = 12, level = 3, arrival = {x = 12, y = 14}}, -- the Hollow Hill, at its mouth
}

function onEnterSomething(cell)
    for _, e in ipairs(entrances) do
        if cell.x == e.x and cell.y == e.y then
            levGotoLevel(e.level, IntVector2.new(e.arrival.x, e.arrival.y))
            return true
        end
    end
    return false
end

require("Scripts/Levels/LevelBase.lua").install(_ENV)
