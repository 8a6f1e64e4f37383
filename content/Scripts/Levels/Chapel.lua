-- The Drowned Chapel on Ralos Isle, where the story ends. Warden Corvin's men guard
-- the grain he hoards here; once they are beaten the party rings the old bell, the
-- drowned bells of the isles answer, the hungry come for the grain, and the game is
-- won. Rung once.
local ERRAND = 200        -- the reeve's errand (steps in Scripts/Quests/ReevesErrand.lua)
local QUEST = "Scripts/Quests/ReevesErrand.lua"
local WARDEN_BEATEN = 9   -- the errand's step once the warden's men are gone
local DONE = 10           -- and once the bell has rung
local RUNG = 421          -- quest data: 1 once the bell has been rung
local WARDENS = 1         -- the tag of the warden's group
local WARDENS_EXPERIENCE = 800 -- the errand's last fight (its rewards: ReevesErrand.lua)
local BELL = {x = 20, y = 7}
local BELL_SOUND = "ChapelBell"
local STRONGBOX = 1000    -- gold for the way home (the fare from Dukhada to Buglurji is 800)

local base = require("Scripts/Levels/LevelBase.lua")
local say, groupGone = base.say, base.groupGone

function onEnter(firstVisit, elapsedSeconds)
    if firstVisit then
        say("Water drips from the chapel's vault. Far up the aisle, a bell hangs silent, " ..
            "and grain sacks are stacked to the pillars.", false)
    end
end

-- Beating the warden's men frees the bell, on the errand or not.
function onBattleFinished(enemiesBeaten)
    base.routFled(enemiesBeaten)
    if not enemiesBeaten or quGetQuestData(ERRAND) >= WARDEN_BEATEN or not groupGone(WARDENS) then return end
    quSetQuestData(ERRAND, WARDEN_BEATEN)
    ptyAddQuest(QUEST)
    say("Warden Corvin's men are beaten. Behind them the grain of half the coast is stacked " ..
        "under the bell. Ring it, and the isles will know.", false)
    ptyAddExperience(WARDENS_EXPERIENCE)
end

function onPartySteppedTo(cell)
    if cell.x ~= BELL.x or cell.y ~= BELL.y or quGetQuestData(RUNG) ~= 0 then
        return
    end
    if quGetQuestData(ERRAND) < WARDEN_BEATEN then
        say("The bell rope is knotted high out of reach, and the warden's men are watching you.", false)
        return
    end
    quSetQuestData(RUNG, 1)
    quSetQuestData(ERRAND, DONE)
    sndPlaySample(BELL_SOUND)
    say("You ring the old bell. From under the sea, bell after drowned bell answers it.", true)
    -- The game is won on Ralos Isle, a voyage of 800 from home: the warden's strongbox
    -- pays the passage back, whatever the party spent on the way.
    ptySetMoney(math.min(ptyGetMoney() + STRONGBOX, 2147483647))
    say("Beside the bell stands the warden's strongbox, full of the silver he paid for stolen grain. " ..
        "The isle's folk press " .. STRONGBOX .. " gold pieces of it on you: a passage home, and more.", false)
    levAhSeowDied()
end

base.install(_ENV)
