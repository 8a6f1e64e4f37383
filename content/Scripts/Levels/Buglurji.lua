-- Buglurji, the harbour of Dravimoor Isle.
local ERRAND = 200     -- the reeve's errand (steps in Scripts/Quests/ReevesErrand.lua)

-- A line on the map's message line.
local function say(text)
    levShowMessage(text, false)
end

function onEnter(firstVisit, elapsedSeconds)
    if quGetQuestData(ERRAND) == 5 then
        say("Dockhands carry sacks along the pier. In the counting house by the water a clerk " ..
            "writes down every cargo: she will know who buys Dravimoor's grain.")
    elseif firstVisit then
        say("Tar, fish and shouting: the harbour of Buglurji.")
    end
end

require("Scripts/Levels/LevelBase.lua").install(_ENV)
