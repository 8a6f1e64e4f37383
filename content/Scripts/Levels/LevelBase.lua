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

function LevelBase.onLoaded()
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
-- good. Returns true when a group left. Levels that have their own
-- "onBattleFinished" call this first.
function LevelBase.routFled(enemiesBeaten)
    if not enemiesBeaten then return false end
    local party = levGetPartyPosition()
    local routed = false
    for _, id in ipairs(levGetCreatureGroups()) do
        local hostility = levGetCreatureGroupHostility(id)
        local cell = levGetCreatureGroupPosition(id)
        if (hostility == 1 or hostility == 5) and math.abs(cell.x - party.x) <= 1 and
                math.abs(cell.y - party.y) <= 1 then
            levRemoveCreatureGroupByGroupId(id)
            routed = true
        end
    end
    if routed then
        LevelBase.say("The survivors run for their lives and are gone for good.")
    end
    return routed
end

function LevelBase.onBattleFinished(enemiesBeaten)
    LevelBase.routFled(enemiesBeaten)
end

-- Puts the hooks into a level script's environment, keeping any it already has.
function LevelBase.install(env)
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
