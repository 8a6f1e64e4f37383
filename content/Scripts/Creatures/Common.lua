-- Habits every fighter script of the game shares: whom to go for, how to close in,
-- how to strike and when to give up. Scripts pull these in with include and
-- override what they do differently.

-- The nearer and the more hurt an enemy, the more attractive it is.
function attractiveness(id, other)
    local d = bhGetDistanceBetweenFighters(id, other)
    return 100.0 / (1.0 + d) + (1.0 - bhGetRelativeHP(other)) * 5.0
end

function getTargetAttractiveness(id, other)
    return attractiveness(id, other)
end

-- Out of water first when it hinders the fighter; true when that took the step.
function leaveWater(id)
    if bhIsDisturbedByWater(id) and bhIsWater(bhGetFighterPosition(id)) then
        return bhWaterAvoidance(id, true)
    end
    return false
end

-- Strike whoever stands next to it, else go where the enemy is or was last seen,
-- else look around.
function meleeTurn(id)
    if bhHasNeighbouringEnemies(id) then
        bhMeleeAttackRandomEnemy(id)
    elseif leaveWater(id) then
        return
    elseif bhHasTarget(id) or bhCanGuessWhereEnemiesAre(id) then
        bhApproachTarget(id)
    else
        bhWalkToRandomPosition(id)
    end
end

-- A shot at the target when the fighter has a bow (or the like) with ammunition,
-- the target is in range and the line is free; true when it shot or reloaded.
function rangedTurn(id)
    if not bhIsUsingRangedWeapon(id) or not bhHasTarget(id) then return false end
    if bhGetAvailableProjectiles(id) <= 0 then
        return bhTryFillQuiver(id, 0)
    end
    if bhHasNeighbouringEnemies(id) then return false end
    local target = bhGetTarget(id)
    if bhGetDistanceToTarget(id) > bhGetRangedAttackRange(id) then return false end
    if not bhHasLineOfFire(bhGetFighterPosition(id), bhGetFighterPosition(target)) then return false end
    bhFireRangedWeapon(id)
    return true
end

-- Run from the enemies, off the field when at its edge; true when it fled.
function fleeTurn(id)
    if bhCanExitBattleField(id) then
        bhExitBattleField(id)
        return true
    end
    if bhCanFlee(id) then
        bhFlee(id)
        return true
    end
    return false
end
