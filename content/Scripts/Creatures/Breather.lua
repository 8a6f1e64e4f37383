-- A breather: spits a burning breath at an enemy it sees a few cells away, now and
-- then, and bites what comes close.
include("Scripts/Creatures/Common.lua")

local breathCooldown = {}

function onStartTurn(id)
    breathCooldown[id] = math.max((breathCooldown[id] or 0) - 1, 0)
end

local function breathDamage(id)
    local d = Damage.new()
    d.burning = 4 + bhGetCharacterAttribute(id, 1) // 2
    return d
end

function tick(id)
    if (breathCooldown[id] or 0) == 0 and bhHasTarget(id) then
        local target = bhGetTarget(id)
        local distance = bhGetDistanceToTarget(id)
        if distance >= 2 and distance <= 6 and bhIsAwareOf(id, target) and
            bhHasLineOfFire(bhGetFighterPosition(id), bhGetFighterPosition(target)) then
            bhBreath(id, target, 1, breathDamage(id))
            breathCooldown[id] = 3
            return
        end
    end
    meleeTurn(id)
end
