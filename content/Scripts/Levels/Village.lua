-- The village of Dravimoor.

-- A line on the map's message line.
local function say(text)
    levShowMessage(text, false)
end

function onEnter(firstVisit, elapsedSeconds)
    if firstVisit then
        say("Dravimoor. Smoke rises from the chimneys around the square.")
    end
end

require("Scripts/Levels/LevelBase.lua").install(_ENV)
