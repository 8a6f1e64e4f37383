-- The old cellars under the village.

-- A line on the map's message line.
local function say(text)
    levShowMessage(text, false)
end

function onEnter(firstVisit, elapsedSeconds)
    if firstVisit then
        say("The stairs end in damp darkness. Water drips somewhere ahead.")
    end
end

function onBattleFinished(enemiesBeaten)
    if enemiesBeaten then
        say("The cellars fall quiet again.")
    end
end

require("Scripts/Levels/LevelBase.lua").install(_ENV)
