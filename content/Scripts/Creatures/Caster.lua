-- A caster: burns its mana on the enemy from afar, heals a hurt friend now and
-- then, and falls back on its staff when the mana runs out.
include("Scripts/Creatures/Common.lua")
include("Scripts/Creatures/Casting.lua")

local attackSpells = {"Fireball", "Lightning", "Firebolt", "Cold Bolt", "Shock Bolt", "Fire Dart", "Cold Dart", "Shock Dart"}
local healSpells = {"Heal Serious Wounds", "Heal Minor Wounds"}
-- Spells it would botch more often it leaves alone: a failed cast wastes the mana and
-- may leave it dazed, so a mage who knows Lightning but cannot hold it throws darts.
local MIN_CHANCE = 0.3

-- Casting takes the spell functions of the battle; without them it fights.
local function castTurn(id)
    if not bhCastSpell then return false end
    local friend = bhGetRandomInjuredFriend(id)
    if friend ~= 0 and bhGetRelativeHP(friend) < 0.5 then
        chosen = firstCastable(id, healSpells, MIN_CHANCE)
        if chosen then return castAt(id, chosen, friend) end
    end
    return castAttackSpell(id, attackSpells, MIN_CHANCE)
end

function tick(id)
    if leaveWater(id) then return end
    if castTurn(id) then return end
    if rangedTurn(id) then return end
    meleeTurn(id)
end
