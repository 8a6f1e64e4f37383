-- The vale around Dravimoor.
local ERRAND = 200         -- the reeve's errand (steps in Scripts/Quests/ReevesErrand.lua)
local BANDITS_BEATEN = 202 -- 1 once the bandits by the south road are gone
local BANDITS = 1          -- the tag of their group
local BANDITS_EXPERIENCE = 1100
local LETTER = "Bandits' letter" -- the reeve keeps it when he has read it (Configs/Talk/Reeve.lua)

local base = require("Scripts/Levels/LevelBase.lua")
local say, groupGone = base.say, base.groupGone

-- The bandits' leader carries the letter that sends the party back to the reeve.
function onBattleFinished(enemiesBeaten)
    base.routFled(enemiesBeaten)
    if not enemiesBeaten or quGetQuestData(BANDITS_BEATEN) == 1 or not groupGone(BANDITS) then return end
    quSetQuestData(BANDITS_BEATEN, 1)
    ptyAddToInventory(LETTER, LETTER, 0)
    if quGetQuestData(ERRAND) == 3 then
        quSetQuestData(ERRAND, 4)
        say("The bandits' leader carried a letter: grain from Dravimoor, paid for at the harbour. " ..
            "You take it (r reads it in the pack); Reeve Aldmar will want to see it.")
    else
        say("The bandits' leader carried a letter about grain and the harbour. You keep it.")
    end
    -- The errand's biggest fight: with the cellars and the tower it brings every member
    -- to the second level (1568), whatever the blows themselves earned.
    ptyAddExperience(BANDITS_EXPERIENCE)
end

-- Groups on the vale are not drawn, and the bandits' camp lies beyond what the view
-- shows from the south road: the road says where to turn off, and the camp says that
-- its keepers are close and how to find them.
local CAMP_ROW = 26      -- the row of the camp, where the road passes it
local SOUTH_ROAD = 20    -- the south road's column
local campSpoken = false

function onPartySteppedTo(cell)
    if quGetQuestData(BANDITS_BEATEN) == 1 or groupGone(BANDITS) then return end
    if cell.x == SOUTH_ROAD and cell.y == CAMP_ROW then
        say("Smoke rises from the grass a short walk east of the road: a camp, and figures with bows.", true)
        return
    end
    local camp = levGetCreatureGroupPosition(levFindCreatureGroupByTag(BANDITS))
    if not campSpoken and math.abs(cell.x - camp.x) <= 2 and math.abs(cell.y - camp.y) <= 2 then
        campSpoken = true
        say("A cold fire pit and trampled grass: the bandits' camp. They lie low in the grass " ..
            "close by; walk about the camp and they will show themselves.", true)
    end
end

-- The first time out of the gates the player learns how to get back in: the places
-- on the vale are marks that E enters, the village's own among them.
-- The vale is also entered while a map of it is shown from the village (the reeve
-- points out the camp or the west road): the party then still stands on the square,
-- and the visit counts as the vale's first. So the greeting waits for the party to
-- stand on the village's mark, where every way out of the village leads, and the
-- vale keeps in its own data that it still owes the greeting.
local VILLAGE_MARK = {x = 20, y = 15}
local GREETING_OWED = 1  -- custom data of the vale: 1 while only a map has shown it

function onEnter(firstVisit, elapsedSeconds)
    local party = levGetPartyPosition()
    local arrived = party.x == VILLAGE_MARK.x and party.y == VILLAGE_MARK.y
    if not arrived then
        if firstVisit then levSetCustomData(GREETING_OWED, 1) end
        return
    end
    if firstVisit or levGetCustomData(GREETING_OWED) == 1 then
        levSetCustomData(GREETING_OWED, 0)
        say("The vale around Dravimoor. You stand on the village's mark: E takes you back in, " ..
            "as it enters every place marked on the vale. The south road runs down the vale; " ..
            "far to the east a lone hill rises from the moor.")
    end
end

-- Encounters come from the land itself; the vale forces none.
function shouldForceRandomEncounter(cell)
    return false
end

-- The places on the map the party can enter (E): the mark, and where the party
-- arrives. Leaving them again (the village's gates, the cave's mouth) leads back onto
-- the mark.
local entrances = {
    {x = 20, y = 15, level = 1, arrival = {x = 2, y = 23}},  -- Dravimoor, at its west gate
    {x = 51, y = 12, level = 3, arrival = {x = 12, y = 14}}, -- the Hollow Hill, at its mouth
    {x = 3, y = 30, level = 4, arrival = {x = 1, y = 14}},   -- Buglurji harbour, on its coast road
}

function onEnterSomething(cell)
    for _, e in ipairs(entrances) do
        if cell.x == e.x and cell.y == e.y then
            levGotoLevel(e.level, IntVector2.new(e.arrival.x, e.arrival.y))
            return true
        end
    end
    return false
end

-- Who the party meets on the road, by the ground under it: a creature type and how
-- many of it (type 0: any creature that may be met at random).
local encounters = {
    [15] = {{[10] = 3}, {[20] = 2}, {[40] = 1}},           -- forest: goblins, dire wolves, a wolf pack
    [16] = {{[12] = 2}, {[14] = 4}},                       -- hills: orcs, kobolds
    [19] = {{[22] = 2}, {[33] = 3}},                       -- marsh: toads, leeches
}
local roads = {
    {[15] = 3},                                            -- bandits
    {[0] = 2},                                             -- anything at all
    {[18] = 4},                                            -- giant rats
    {[7] = 1, Hostile = false},                            -- a pilgrim on the way
}

function onRandomEncounter(block, cell)
    local list = encounters[block] or roads
    return list[math.random(#list)]
end

-- Battles by the standing stones are fought inside their ring.
local stones = {x = 34, y = 36}

function getCustomBattleArena(origin)
    if math.abs(origin.x - stones.x) <= 1 and math.abs(origin.y - stones.y) <= 1 then
        return "StandingStones"
    end
    return ""
end

base.install(_ENV)
