-- Buglurji, the harbour of Dravimoor Isle.
local ERRAND = 200     -- the reeve's errand (steps in Scripts/Quests/ReevesErrand.lua)

local base = require("Scripts/Levels/LevelBase.lua")
local say = base.say

-- The first step of a visit says where the errand goes on. (Not on arrival: the way
-- in from the vale's pier clears the message line behind it.)
local spoken = false

function onPartySteppedTo(cell)
    if spoken then return end
    spoken = true
    if quGetQuestData(ERRAND) == 5 then
        say("Dockhands carry sacks along the pier. In the counting house where the road meets " ..
            "the pier a clerk writes down every cargo: she will know who buys Dravimoor's grain.")
    end
end

base.install(_ENV)
