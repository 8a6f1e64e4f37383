-- The old cellars under the village.
local ERRAND = 200     -- the reeve's errand (steps in Scripts/Quests/ReevesErrand.lua)
local QUEST = "Scripts/Quests/ReevesErrand.lua"
local GOBLINS = 1      -- the tag of the goblins' group in the east rooms
local GOBLINS_EXPERIENCE = 300 -- the errand's first find (its rewards: ReevesErrand.lua)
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
        -- What the reeve sent the party to find starts at the foot of the stairs.
        say("The stairs end in damp darkness. Water drips somewhere ahead. Grain crunches under " ..
            "your boots: a trail of spilled kernels leads off to the east.")
    end
end

-- The spilled grain on the "#grain" cells of the level (both ways east out of the
-- stairs room), told every time the party steps there: a lead that cannot be missed.
local SILL = "28,21"   -- before the door to the goblins' rooms
local TRAIL = {
    ["28,24"] = "Spilled grain crunches underfoot. The trail runs on east, into the dark rooms beyond.",
    [SILL] = "Threads of sacking hang from the door's splinters and grain lies spilled on the sill. " ..
             "Voices jabber beyond it.",
}

-- Once the goblins are gone the door no longer promises voices.
local QUIET_SILL = "Threads of sacking hang from the door's splinters and grain lies spilled on the sill. " ..
                   "The rooms beyond are quiet now."

function onPartySteppedTo(cell)
    local key = cell.x .. "," .. cell.y
    local text = TRAIL[key]
    if key == SILL and groupGone(GOBLINS) then text = QUIET_SILL end
    if text then say(text, false) end
end

-- Getting rid of the goblins answers the reeve's question, asked or not: beaten or
-- driven off, once their group is gone from the cellars the trail goes on.
function onBattleFinished(enemiesBeaten)
    local routed = routFled(enemiesBeaten)
    if quGetQuestData(ERRAND) < 2 and groupGone(GOBLINS) then
        quSetQuestData(ERRAND, 2)
        ptyAddQuest(QUEST)
        say("Grain sacks, gnawed and empty, lie where the goblins camped, and a scrap of hide one of " ..
            "them carried: a crude tower and an arrow pointing out into the vale. Tell the reeve, " ..
            "or climb the watchtower and look.")
        ptyAddExperience(GOBLINS_EXPERIENCE)
        return
    end
    if enemiesBeaten and not routed then say("The cellars fall quiet again.") end
end

base.install(_ENV)
