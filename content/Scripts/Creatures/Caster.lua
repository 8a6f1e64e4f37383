-- A caster: burns its mana on the enemy from afar, heals a hurt friend now and
-- then, and falls back on its staff when the mana runs out.
include("Scripts/Creatures/Common.lua")

local attackSpells = {"Fireball", "Lightning", "Firebolt", "Cold Bolt", "Shock Bolt", "Fire Dart", "Cold Dart", "Shock Dart"}
local healSpells = {"Heal Serious Wounds", "Heal Minor Wounds"}
local chosen = nil
local chosenTarget = 0

-- The first spell of the list it knows and has the mana for.
local function firstCastable(id, list)
    if not bhKnowsSpell then return nil end
    for _, spell in ipairs(list) do
        if bhKnowsSpell(id, spell) and bhGetMP(id) >= bhGetRequiredMana(spell) then return spell end
    end
    return nil
end

function chooseSpell(id)
    return chosen
end

function getSpellTargetPoint(id, spell)
    if chosenTarget ~= 0 and not bhIsDead(chosenTarget) then return bhGetFighterPosition(chosenTarget) end
    return bhGetFighterPosition(id)
end

-- Casting takes the spell functions of the battle; without them it fights.
local function castTurn(id)
    if not bhCastSpell then return false end
    local friend = bhGetRandomInjuredFriend(id)
    if friend ~= 0 and bhGetRelativeHP(friend) < 0.5 then
        chosen = firstCastable(id, healSpells)
        if chosen then
            chosenTarget = friend
            bhSetManaMultiplier(id, 1)
            bhCastSpell(id)
            return true
        end
    end
    if not bhHasTarget(id) then return false end
    chosen = firstCastable(id, attackSpells)
    if not chosen then return false end
    chosenTarget = bhGetTarget(id)
    if not bhHasLineOfFire(bhGetFighterPosition(id), bhGetFighterPosition(chosenTarget)) then return false end
    bhSetManaMultiplier(id, 1)
    bhCastSpell(id)
    return true
end

function tick(id)
    if leaveWater(id) then return end
    if castTurn(id) then return end
    if rangedTurn(id) then return end
    meleeTurn(id)
end
