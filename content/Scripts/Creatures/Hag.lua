-- The bog hag: she webs whoever comes at her from afar, clouds a crowd in poison,
-- and only strikes with her staff when nothing else is left.
include("Scripts/Creatures/Common.lua")
include("Scripts/Creatures/Casting.lua")

local WEB_EVERY = 2     -- turns between two webs
local lastWeb = -WEB_EVERY
local turns = 0

-- A spell she knows, has the mana for and is not too likely to botch.
local function castable(id, spell)
    return firstCastable(id, {spell}, 0.2) ~= nil
end

local function castTurn(id)
    if not bhHasTarget(id) then return false end
    local target = bhGetTarget(id)
    if not bhHasLineOfFire(bhGetFighterPosition(id), bhGetFighterPosition(target)) then return false end
    if turns - lastWeb >= WEB_EVERY and bhGetDistanceToTarget(id) > 1.5 and castable(id, "Create Web") then
        lastWeb = turns
        return castAt(id, "Create Web", target)
    end
    if #bhGetFightersWithinRadius(target, 1) >= 2 and castable(id, "Poison Cloud") then
        return castAt(id, "Poison Cloud", target)
    end
    if castable(id, "Sleep") and bhGetDistanceToTarget(id) > 1.5 then
        return castAt(id, "Sleep", target)
    end
    return false
end

function onStartTurn(id)
    turns = turns + 1
end

function tick(id)
    if leaveWater(id) then return end
    if castTurn(id) then return end
    meleeTurn(id)
end
