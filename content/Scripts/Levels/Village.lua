-- The village of Dravimoor.

local function say(text)
    -- The map message line, where the game offers it.
    if showMessage then showMessage(text) end
end

function onEnter(firstVisit, elapsedSeconds)
    if firstVisit then
        say("Dravimoor. Smoke rises from the chimneys around the square.")
    end
end

require("Scripts/Levels/LevelBase.lua").install(_ENV)
