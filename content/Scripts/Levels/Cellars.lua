-- The old cellars under the village.
local ERRAND = 200     -- the reeve's errand (steps in Scripts/Quests/ReevesErrand.lua)
local QUEST = "Scripts/Quests/ReevesErrand.lua"
local GOBLINS = 1      -- the tag of the goblins' group in the east rooms

local base = require("Scripts/Levels/LevelBase.lua")
local say, groupGone = base.say, base.groupGone

function onEnter(firstVisit, elapsedSeconds)
    if firstVisit then
        -- What the reeve sent the party to find starts at the foot of the stairs.
        say("The stairs end in damp darkness. Water drips somewhere ahead. Grain crunches under " ..
            "your boots: a trail of spilled kernels leads off to the east.")
    end
end

-- The spilled grain on the "#grain" cells of the level (both ways east out of the
-- stairs room), told every time the party steps there: a lead that cannot be missed.
local TRAIL = {
    ["28,24"] = "Spilled grain crunches underfoot. The trail runs on east, into the dark rooms beyond.",
    ["28,21"] = "Threads of sacking hang from the door's splinters and grain lies spilled on the sill. " ..
                "Voices jabber beyond it.",
}

function onPartySteppedTo(cell)
    local text = TRAIL[cell.x .. "," .. cell.y]
    if text then say(text, false) end
end

-- Getting rid of the goblins answers the reeve's question, asked or not: beaten or
-- driven off, once their group is gone from the cellars the trail goes on.
function onBattleFinished(enemiesBeaten)
    if quGetQuestData(ERRAND) < 2 and groupGone(GOBLINS) then
        quSetQuestData(ERRAND, 2)
        ptyAddQuest(QUEST)
        say("Grain sacks, gnawed and empty, lie where the goblins camped, and a scrap of hide one of " ..
            "them carried: a crude tower and an arrow pointing out into the vale. Tell the reeve, " ..
            "or climb the watchtower and look.")
        return
    end
    if enemiesBeaten then say("The cellars fall quiet again.") end
end

base.install(_ENV)
