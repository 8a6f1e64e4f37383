-- What every spell-casting fighter script shares, pulled in with include after
-- Common.lua: the spell and target its turn chose (script-level, so each fighter
-- keeps its own), the first spell of a list it can cast, and casting it.
chosen = nil
chosenTarget = 0

function chooseSpell(id)
    return chosen
end

-- The chosen target while it lives, else the caster's own cell.
function getSpellTargetPoint(id, spell)
    if chosenTarget ~= 0 and not bhIsDead(chosenTarget) then return bhGetFighterPosition(chosenTarget) end
    return bhGetFighterPosition(id)
end

-- The nearest living enemy in play by squared cell distance (the first of equals);
-- 0 when none is left.
function nearestFoe(id)
    local me = bhGetFighterPosition(id)
    local best, bestDistance = 0, nil
    for _, other in ipairs(bhGetAllFighters()) do
        if bhAreEnemies(id, other) and not bhIsDead(other) then
            local d = getSquaredDistanceBetween(me, bhGetFighterPosition(other))
            if not bestDistance or d < bestDistance then best, bestDistance = other, d end
        end
    end
    return best
end

-- The first spell of the list it knows and has the mana for; with minChance, only one
-- it casts at least that surely (a botched spell may leave it dazed).
function firstCastable(id, list, minChance)
    if not bhKnowsSpell then return nil end
    for _, spell in ipairs(list) do
        if bhKnowsSpell(id, spell) and bhGetMP(id) >= bhGetRequiredMana(spell) and
            (not minChance or bhGetSpellCastSuccessProbability(id, spell, 1) >= minChance) then
            return spell
        end
    end
    return nil
end

-- Casts the spell at a fighter (0: wherever getSpellTargetPoint says); true.
function castAt(id, spell, target)
    chosen = spell
    chosenTarget = target
    bhSetManaMultiplier(id, 1)
    bhCastSpell(id)
    return true
end

-- The first attack spell of the list at the fighter's target, when it has one in the
-- line of fire; whether it cast.
function castAttackSpell(id, list, minChance)
    if not bhHasTarget(id) then return false end
    chosen = firstCastable(id, list, minChance)
    if not chosen then return false end
    chosenTarget = bhGetTarget(id)
    if not bhHasLineOfFire(bhGetFighterPosition(id), bhGetFighterPosition(chosenTarget)) then return false end
    bhSetManaMultiplier(id, 1)
    bhCastSpell(id)
    return true
end
