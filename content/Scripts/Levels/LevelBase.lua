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
-- their group, which still stands where it stood, mostly beside the party: left there
-- it would attack again at the next step, and again after every rout. A routed group
-- leaves the level for good; every other group stays where it is, however close to
-- the party.
--
-- The battle tells the level only whether the enemies were beaten, not whom the party
-- fought, so the level keeps watch itself. What it goes by:
--  * A battle is fought against one group and changes no other: it rewrites that
--    group's member list with the creatures that ran, or empties the list and frees
--    the slot when none ran. A group a script sends off keeps its list in its slot.
--  * A random encounter's group is made for the step by "onRandomEncounter" and is no
--    group of the level: a fight with it touches none of the level's groups.
-- The watch notes each group's own member list, in one pass over the level's groups,
-- after the level's own "onLoaded", "onEnter", "onPartySteppedTo" and
-- "onBattleFinished" (so what those hooks add or send off is in the note), and notes
-- when a step's encounter was made at random. After a won fight each noted group is
-- held against itself:
--  * one group's list changed: that group fought; still there, it ran and leaves;
--    gone, it was beaten to the last and nobody ran;
--  * no list changed: every enemy ran without a loss, and the one group beside the
--    party (or on its cell) is theirs; it leaves when it is hostile.
-- Where it cannot be told (two lists changed, a group nobody noted, no list changed
-- after a step that met a random encounter, two groups beside the party), nobody
-- leaves: a group sent away unfought would count as beaten without a blow.
local watch = {noted = nil, atRandom = false}

-- Each group's member list by group id; nil when two groups share an id (the second
-- one's list cannot be read).
local function noteGroups()
    local lists = {}
    for _, id in ipairs(levGetCreatureGroups()) do
        if lists[id] ~= nil then return nil end
        lists[id] = levGetCreatureGroupMembers(id)
    end
    return lists
end

local function sameList(a, b)
    if #a ~= #b then return false end
    for i = 1, #a do
        if a[i] ~= b[i] then return false end
    end
    return true
end

-- Whether a noted group that is gone was sent off by a script: its slot still holds the
-- list it had (a battle empties the list of a group it beats).
local function sentOff(id, list)
    return #list > 0 and sameList(levGetCreatureGroupMembers(id), list)
end

-- The one group beside the party (or on its cell); nil when there are none or more.
local function onlyGroupBesideParty(now)
    local party = levGetPartyPosition()
    local found
    for id in pairs(now) do
        local cell = levGetCreatureGroupPosition(id)
        if math.abs(cell.x - party.x) <= 1 and math.abs(cell.y - party.y) <= 1 then
            if found ~= nil then return nil end
            found = id
        end
    end
    return found
end

-- The group of the level that ran from the fight just won, or nil.
local function routedGroup(before, atRandom)
    if before == nil then return nil end
    local now = noteGroups()
    if now == nil then return nil end
    for id in pairs(now) do
        if before[id] == nil then return nil end
    end
    local fought
    for id, list in pairs(before) do
        local after, untouched = now[id], nil
        if after then untouched = sameList(after, list) else untouched = sentOff(id, list) end
        if not untouched then
            if fought ~= nil then return nil end
            fought = id
        end
    end
    if fought ~= nil then
        return now[fought] ~= nil and fought or nil
    end
    if atRandom then return nil end
    local id = onlyGroupBesideParty(now)
    local hostility = id and levGetCreatureGroupHostility(id)
    if hostility == 1 or hostility == 5 then return id end
    return nil
end

-- Where the groups cannot be read (a script run without a level) nothing is noted,
-- and a fight with nothing noted sends nobody away.
local function noteGroupsIfAble()
    local ok, noted = pcall(noteGroups)
    if ok then return noted end
    return nil
end

-- Returns true when a group left. Levels that have their own "onBattleFinished" call
-- this first.
function LevelBase.routFled(enemiesBeaten)
    local before, atRandom = watch.noted, watch.atRandom
    watch.atRandom = false
    local routed = enemiesBeaten and routedGroup(before, atRandom) or nil
    if routed then
        levRemoveCreatureGroupByGroupId(routed)
        LevelBase.say("The survivors run for their lives and are gone for good.")
    end
    watch.noted = noteGroupsIfAble()
    return routed ~= nil
end

-- The watch's hooks. install runs them after a level's own hook of the same name.
local function note()
    watch.noted = noteGroupsIfAble()
end

-- After a level's own hook: the watch notes, and the hook's results are handed on.
local function notingAfter(...)
    note()
    return ...
end

-- The step's own hook comes before the encounter is looked for: a step starts afresh.
local function steppingAfter(...)
    watch.atRandom = false
    note()
    return ...
end

function LevelBase.onLoaded()
    note()
end

function LevelBase.onEnter(firstVisit, elapsedSeconds)
    note()
end

function LevelBase.onPartySteppedTo(cell)
    steppingAfter()
end

function LevelBase.onBattleFinished(enemiesBeaten)
    LevelBase.routFled(enemiesBeaten)
end

-- Puts the hooks into a level script's environment, keeping any it already has; the
-- watch notes after the level's own "onLoaded", "onEnter", "onPartySteppedTo" and
-- "onBattleFinished", and after its own "onRandomEncounter" notes whether the step met
-- a random encounter. One level is loaded at a time: loading its script starts the
-- watch anew. The level's own hooks are called by their own names (own.onEnter), so
-- that an error in one names the hook, not a variable of this file.
function LevelBase.install(env)
    watch = {noted = nil, atRandom = false}
    local own = {}
    local wrappers = {
        onLoaded = function(...) return notingAfter(own.onLoaded(...)) end,
        onEnter = function(...) return notingAfter(own.onEnter(...)) end,
        onPartySteppedTo = function(...) return steppingAfter(own.onPartySteppedTo(...)) end,
        onBattleFinished = function(...) return notingAfter(own.onBattleFinished(...)) end,
        onRandomEncounter = function(...)
            local met = own.onRandomEncounter(...)
            if type(met) == "table" then watch.atRandom = true end
            return met
        end,
    }
    for name, wrapper in pairs(wrappers) do
        local hook = env[name]
        if hook ~= nil and hook ~= LevelBase[name] then
            own[name] = hook
            env[name] = wrapper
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
