-- The top of the village watchtower.

local function say(text)
    if showMessage then showMessage(text) end
end

function onEnter(firstVisit, elapsedSeconds)
    if firstVisit then
        say("The wind tugs at your cloaks on the tower top.")
    end
end

require("Scripts/Levels/LevelBase.lua").install(_ENV)
