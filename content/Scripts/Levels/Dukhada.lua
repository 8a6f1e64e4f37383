-- Dukhada on Ralos Isle.
local ERRAND = 200     -- the reeve's errand (steps in Scripts/Quests/ReevesErrand.lua)
local QUEST = "Scripts/Quests/ReevesErrand.lua"
local ON_THE_ISLE = 8  -- the step once the party stands on Ralos Isle

-- Ralos Isle lies far to the north: the harbour greets every ship with "Oh! It isn't
-- too warm here!", and the isle must show why.
local COLD = "Sleet drives in off the northern sea and frost rims the jetty's planks."

local base = require("Scripts/Levels/LevelBase.lua")
local say = base.say

-- Landing while the errand looks for the warden (with Hrodna's help or without it)
-- points the party up the road to his chapel.
function onEnter(firstVisit, elapsedSeconds)
    local stage = quGetQuestData(ERRAND)
    if stage == 6 or stage == 7 then
        quSetQuestData(ERRAND, ON_THE_ISLE)
        ptyAddQuest(QUEST)
        say(COLD .. " Empty sacks marked with Dravimoor's sign lie on the jetty. A cart track " ..
            "runs north from the beach, up the moor to the Drowned Chapel.")
    elseif firstVisit then
        say(COLD .. " Dukhada: a beach, a jetty and a road north into the moor.")
    end
end

base.install(_ENV)
