-- The top of the village watchtower.

-- A line on the map's message line.
local function say(text)
    levShowMessage(text, false)
end

function onEnter(firstVisit, elapsedSeconds)
    if firstVisit then
        say("The wind tugs at your cloaks on the tower top.")
    end
end

require("Scripts/Levels/LevelBase.lua").install(_ENV)
