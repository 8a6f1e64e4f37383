-- The old cellars under the village.
local ERRAND = 200     -- the reeve's errand (steps in Scripts/Quests/ReevesErrand.lua)
local QUEST = "Scripts/Quests/ReevesErrand.lua"
local GOBLINS = 1      -- the tag of the goblins' group in the east rooms

-- A line on the map's message line.
local function say(text)
    levShowMessage(text, false)
end

-- Whether the group of a tag is gone from the level (beaten, or never there).
local function groupGone(tag)
    local id = levFindCreatureGroupByTag(tag)
    if id == 0 then return true end
    for _, g in ipairs(levGetCreatureGroups()) do
        if g == id then return false end
    end
    return true
end

function onEnter(firstVisit, elapsedSeconds)
    if firstVisit then
        say("The stairs end in damp darkness. Water drips somewhere ahead.")
    end
end

-- Beating the goblins answers the reeve's question, asked or not.
function onBattleFinished(enemiesBeaten)
    if not enemiesBeaten then return end
    if quGetQuestData(ERRAND) < 2 and groupGone(GOBLINS) then
        quSetQuestData(ERRAND, 2)
        ptyAddQuest(QUEST)
        say("Grain sacks, gnawed and empty, lie behind the goblins. One of them carried a scrap of hide: " ..
            "a crude tower and an arrow pointing out into the vale.")
        return
    end
    say("The cellars fall quiet again.")
end

require("Scripts/Levels/LevelBase.lua").install(_ENV)
