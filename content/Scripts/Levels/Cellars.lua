-- The old cellars under the village.
local ERRAND = 200     -- the reeve's errand (steps in Scripts/Quests/ReevesErrand.lua)
local QUEST = "Scripts/Quests/ReevesErrand.lua"
local GOBLINS = 1      -- the tag of the goblins' group in the east rooms

local base = require("Scripts/Levels/LevelBase.lua")
local say, groupGone, routFled = base.say, base.groupGone, base.routFled

function onEnter(firstVisit, elapsedSeconds)
    if firstVisit then
        say("The stairs end in damp darkness. Water drips somewhere ahead.")
    end
end

-- Beating the goblins answers the reeve's question, asked or not.
function onBattleFinished(enemiesBeaten)
    if not enemiesBeaten then return end
    local routed = routFled(enemiesBeaten)
    if quGetQuestData(ERRAND) < 2 and groupGone(GOBLINS) then
        quSetQuestData(ERRAND, 2)
        ptyAddQuest(QUEST)
        say("Grain sacks, gnawed and empty, lie behind the goblins. One of them carried a scrap of hide: " ..
            "a crude tower and an arrow pointing out into the vale.")
        return
    end
    if not routed then say("The cellars fall quiet again.") end
end

base.install(_ENV)
