-- The village of Dravimoor.

local base = require("Scripts/Levels/LevelBase.lua")
local say = base.say

function onEnter(firstVisit, elapsedSeconds)
    if firstVisit then
        say("Dravimoor. Smoke rises from the chimneys around the square.")
    end
end

base.install(_ENV)
