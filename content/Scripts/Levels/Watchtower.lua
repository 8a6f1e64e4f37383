-- The top of the village watchtower.
local ERRAND = 200        -- the reeve's errand (steps in Scripts/Quests/ReevesErrand.lua)
local BANDITS_BEATEN = 202 -- set by the vale when its bandits are gone
local LOOKOUT_ROW = 27    -- the battlement outside the tower room: rows up to this one
local LOOKOUT_EXPERIENCE = 200 -- finding the camp (the errand's rewards: ReevesErrand.lua)

local base = require("Scripts/Levels/LevelBase.lua")
local say = base.say

function onEnter(firstVisit, elapsedSeconds)
    if firstVisit then
        -- The stairs end inside the tower room; the open top is the battlement north of it.
        say("The stairs end in the tower room under the roof. A door to the north opens onto the battlement.")
    end
end

-- Looking out from the battlement with the goblins' scrap in hand shows the camp. The
-- sight waits to be read: the next step along the battlement would clear it unseen.
function onPartySteppedTo(cell)
    if cell.y > LOOKOUT_ROW or quGetQuestData(ERRAND) ~= 2 then return end
    if quGetQuestData(BANDITS_BEATEN) == 1 then
        quSetQuestData(ERRAND, 4)
        say("The arrow on the scrap points at the bandits' camp by the south road, the one you " ..
            "already emptied. Their leader's letter makes sense now: tell the reeve.", true)
    else
        quSetQuestData(ERRAND, 3)
        say("Following the scrap's arrow you see smoke in the grass a short walk east of the " ..
            "vale's south road: a camp, and figures with bows. That is where the grain goes.", true)
    end
    ptyAddExperience(LOOKOUT_EXPERIENCE)
end

base.install(_ENV)
