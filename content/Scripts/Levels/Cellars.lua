-- The old cellars under the village.
local ERRAND = 200     -- the reeve's errand (steps in Scripts/Quests/ReevesErrand.lua)
local QUEST = "Scripts/Quests/ReevesErrand.lua"
local GOBLINS = 1      -- the tag of the goblins' group in the east rooms
local STASH_FOUND = 203 -- quest data: 1 once the stash in the dusty passage is found
local STASH = {x = 21, y = 33} -- a loose stone in the passage's east wall
local STASH_ITEM = "Brass ring"

local base = require("Scripts/Levels/LevelBase.lua")
local say, groupGone, routFled = base.say, base.groupGone, base.routFled

-- The stash names who finds it and what, in the colour of its kind, and its mould
-- may poison the finder: the party's, the item tools' and the poison functions.
loadInterface("PartyCharacters_lnLkkKJg")
loadInterface("ItemTools_KiNkKljB")
loadInterface("PoisonResistance_NHjMKIlN")

function onSearch(member, cell, blockScript)
    if cell.x ~= STASH.x or cell.y ~= STASH.y or quGetQuestData(STASH_FOUND) ~= 0 then
        return false
    end
    quSetQuestData(STASH_FOUND, 1)
    local finder = ptyGetCharacterName(member)
    local ring = ptyAddToInventory(STASH_ITEM, STASH_ITEM, 0)
    say(finder .. " pulls a loose stone from the wall. Behind it lies a thief's pouch. Inside: " ..
        itmtlGetItemNameWithColorCoding(ring) .. ".")
    if not cetAttemptPoisonResistance({isPC = true, index = member}, 0.5) then
        ptySetCharacterEffect(member, CRC32("Poison"), 1, 600)
        say("Grey mould on the pouch bursts into spores. " .. finder .. " is poisoned.")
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
