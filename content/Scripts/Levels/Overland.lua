-- The vale around Dravimoor.

-- Encounters come from the land itself; the vale forces none.
function shouldForceRandomEncounter(cell)
    return false
end

require("Scripts/Levels/LevelBase.lua").install(_ENV)
