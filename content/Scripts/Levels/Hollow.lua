-- The Hollow Hill: a side way off the reeve's errand. Old Wendel the hermit lives in
-- the west chamber, a bog hag in the ice grotto, and a lich sits on the hermit's
-- hoard in the deep hall, whose floor shakes under the party as it comes near.
local LETTER_GIVEN = 430   -- Old Wendel handed over the warden's letter
local LICH_BEATEN = 431    -- the deep hall is quiet
local LICH = 4             -- the tag of the lich's group
-- The hill's master is the hardest fight of the vale: worth nearly the bandits and the
-- arena together, so a party at the second level that beats it nears the third (3515).
local LICH_EXPERIENCE = 1500
local HALL_WEST = 35       -- the deep hall's first column
local RUMBLE_RADIUS = 7    -- the floor shakes within this distance of the lich
local RUMBLE_SOUND = "ApocWave"

local rumbled = false      -- once per visit

local rumbles = {
    [1] = "The floor shudders. Dust trickles from the roof.",
    [2] = "A deep groan runs through the rock, like something turning in its sleep.",
    [3] = "The lava hisses and spits; the whole hall trembles.",
}

local base = require("Scripts/Levels/LevelBase.lua")
local say, groupGone = base.say, base.groupGone

function onEnter(firstVisit, elapsedSeconds)
    rumbled = false
    if firstVisit then
        say("Cool air flows out of the hill. Somewhere inside a fire crackles.")
    end
end

-- The hall shakes once per visit when the party comes near the lich: the closer,
-- the likelier the worst of the three rumbles.
function rumble(cell)
    if rumbled or cell.x < HALL_WEST then return false end
    local lich = levFindCreatureGroupByTag(LICH)
    if lich == 0 or groupGone(LICH) then return false end
    local distance = getDistanceBetween(cell, levGetCreatureGroupPosition(lich))
    if distance > RUMBLE_RADIUS then return false end
    rumbled = true
    local near = RUMBLE_RADIUS - distance
    local which = rndDiscreteIntegerDistribution({[1] = 3, [2] = 2 + near * 0.5, [3] = 1 + near})
    sndPlaySample(RUMBLE_SOUND)
    say(rumbles[which])
    return true
end

function onPartySteppedTo(cell)
    rumble(cell)
end

function onBattleFinished(enemiesBeaten)
    base.routFled(enemiesBeaten)
    if not enemiesBeaten then return end
    if quGetQuestData(LICH_BEATEN) == 0 and groupGone(LICH) then
        quSetQuestData(LICH_BEATEN, 1)
        say("The lich crumbles into dust and old cloth. Behind it, its hoard of books and scrolls lies unguarded.")
        ptyAddExperience(LICH_EXPERIENCE)
        return
    end
    say("The hill falls quiet again.")
end

base.install(_ENV)
