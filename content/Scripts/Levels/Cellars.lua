-- The old cellars under the village.

local function say(text)
    if showMessage then showMessage(text) end
end

function onEnter(firstVisit, elapsedSeconds)
    if firstVisit then
        say("The stairs end in damp darkness. Water drips somewhere ahead.")
    end
end

require("Scripts/Levels/LevelBase.lua").install(_ENV)
