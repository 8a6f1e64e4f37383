-- What every level does unless its own script says otherwise. Used on its own for a
-- level without a script, and by the level scripts, which take these hooks first:
--   local base = require("Scripts/Levels/LevelBase.lua")
--   base.install(_ENV)
-- The game calls a hook only when the level's script has it, so a script may leave
-- out any hook it does not need.

local LevelBase = {}

-- Searching finds nothing special unless a level says so.
function LevelBase.onSearch(member, cell, blockScript)
    return false
end

function LevelBase.onEnter(firstVisit, elapsedSeconds)
end

-- Helpers for the level scripts; they are not hooks, so install leaves them out.
-- A line on the map's message line; an important one waits to be read.
function LevelBase.say(text, important)
    levShowMessage(text, important == true)
end

-- Whether the group of a tag is gone from the level (beaten, or never there).
function LevelBase.groupGone(tag)
    local id = levFindCreatureGroupByTag(tag)
    if id == 0 then return true end
    for _, g in ipairs(levGetCreatureGroups()) do
        if g == id then return false end
    end
    return true
end

-- After a fight that ended with the last enemies running, the runners are back in
-- their group, which still stands beside the party: left there it would attack again
-- at the next step, and again after every rout. A routed group leaves the level for
-- good; every other group stays where it is, however close to the party.
--
-- The battle tells the level only whether the enemies were beaten, not whom the party
-- fought, so the level keeps watch itself. What it goes by:
--  * A battle is fought against one group, and changes no other: it writes that
--    group's runners back into it, or frees its slot when none of them ran.
--  * A random encounter's group is made for the step by "onRandomEncounter" and is no
--    group of the level: a fight with it touches none of the level's groups. The step's
--    own hook comes before the encounter is looked for, so a step starts afresh.
-- The watch notes the level's groups (their ids, and how many creatures of each group's
-- kind the level holds) when the script is loaded, at every step and after every
-- fight, and notes when a step's encounter was made at random. After a won fight:
--  * a noted group that is gone was the one fought, to the last creature: nobody ran;
--  * else a hostile group beside the party whose kind grew fewer (or more: a slime
--    divides) is the one that fought and ran;
--  * else nobody of the level fell: either every enemy ran unhurt, and the one hostile
--    group beside the party is theirs, or the enemies were the step's random encounter
--    and no group of the level fought at all.
-- When two groups beside the party cannot be told apart, both stay: a group sent away
-- unfought would count as beaten without a blow.
local watch = {groups = nil, atRandom = false}

local function hostileBesideParty(id, party)
    local hostility = levGetCreatureGroupHostility(id)
    local cell = levGetCreatureGroupPosition(id)
    return (hostility == 1 or hostility == 5) and math.abs(cell.x - party.x) <= 1 and
        math.abs(cell.y - party.y) <= 1
end

-- The level's groups now: the set of their ids, and the level's count of each kind.
local function noteGroups()
    local ids, counts = {}, {}
    for _, id in ipairs(levGetCreatureGroups()) do
        ids[id] = true
        local kind = levGetCreatureGroupRepresentativeCreatureId(id)
        if counts[kind] == nil then counts[kind] = levCountCreatures(kind) end
    end
    return {ids = ids, counts = counts}
end

-- The group of the level that ran from the fight just won, or nil.
local function routedGroup(before, atRandom)
    local now = levGetCreatureGroups()
    if before then
        local present = {}
        for _, id in ipairs(now) do present[id] = true end
        for id in pairs(before.ids) do
            if not present[id] then return nil end
        end
    end
    local party = levGetPartyPosition()
    local beside, changed = {}, {}
    for _, id in ipairs(now) do
        if hostileBesideParty(id, party) and (before == nil or before.ids[id]) then
            beside[#beside + 1] = id
            local kind = levGetCreatureGroupRepresentativeCreatureId(id)
            if before and before.counts[kind] ~= levCountCreatures(kind) then changed[#changed + 1] = id end
        end
    end
    if #changed > 0 then
        return #changed == 1 and changed[1] or nil
    end
    if atRandom or #beside ~= 1 then return nil end
    return beside[1]
end

-- Returns true when a group left. Levels that have their own "onBattleFinished" call
-- this first.
function LevelBase.routFled(enemiesBeaten)
    local before, atRandom = watch.groups, watch.atRandom
    watch.atRandom = false
    local routed = enemiesBeaten and routedGroup(before, atRandom) or nil
    if routed then
        levRemoveCreatureGroupByGroupId(routed)
        LevelBase.say("The survivors run for their lives and are gone for good.")
    end
    watch.groups = noteGroups()
    return routed ~= nil
end

-- The watch's hooks. install runs them before a level's own hook of the same name.
-- They never stand in the level's way: where the groups cannot be read (a script run
-- without a level) nothing is noted, and a fight with nothing noted goes by the
-- groups beside the party alone.
local function noteGroupsIfAble()
    local ok, noted = pcall(noteGroups)
    if ok then return noted end
    return nil
end

function LevelBase.onLoaded()
    watch = {groups = noteGroupsIfAble(), atRandom = false}
end

function LevelBase.onPartySteppedTo(cell)
    watch.atRandom = false
    watch.groups = noteGroupsIfAble()
end

function LevelBase.onBattleFinished(enemiesBeaten)
    LevelBase.routFled(enemiesBeaten)
end

-- Puts the hooks into a level script's environment, keeping any it already has; the
-- watch over the level's groups runs before the level's own "onLoaded" and
-- "onPartySteppedTo", and after its own "onRandomEncounter". One level is loaded at a
-- time: loading its script starts the watch anew.
function LevelBase.install(env)
    watch = {groups = nil, atRandom = false}
    for _, name in ipairs({"onLoaded", "onPartySteppedTo"}) do
        local own, base = env[name], LevelBase[name]
        if own ~= nil and own ~= base then
            env[name] = function(...)
                base(...)
                return own(...)
            end
        end
    end
    local encounter = env.onRandomEncounter
    if encounter ~= nil then
        env.onRandomEncounter = function(...)
            local met = encounter(...)
            if type(met) == "table" then watch.atRandom = true end
            return met
        end
    end
    for name, hook in pairs(LevelBase) do
        if name:sub(1, 2) == "on" and env[name] == nil then
            env[name] = hook
        end
    end
end

-- Run as a level script (not through require): the hooks become this level's own.
if select("#", ...) == 0 then
    LevelBase.install(_ENV)
end

return LevelBase
