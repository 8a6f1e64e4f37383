-- The village of Dravimoor.
local LAWFUL = 2       -- an entity's alignment: 0 evil, 1 neutral, 2 lawful

local base = require("Scripts/Levels/LevelBase.lua")
local say = base.say

-- The town watch's temper comes from its entity: a lawful watch remembers a fight.
loadInterface("NpcDatabase_IOknNHoK")

function onEnter(firstVisit, elapsedSeconds)
    if firstVisit then
        say("Dravimoor. Smoke rises from the chimneys around the square.")
    elseif levGetGuardsAngryStatus() ~= 0 and npcdbGetNPCAlignment(CRC32("Town Guard")) == LAWFUL then
        say("The watch has not forgotten you. Guards close in on the square as you come back.")
    end
end

base.install(_ENV)
