-- A summoner (the lich of the Hollow Hill, a demon lord): calls up help when it has
-- little, makes the ground shake now and then, and otherwise burns its mana on the
-- enemy like any caster before it falls back on its blows. Spells it would likely
-- botch (and be dazed by) it leaves alone.
include("Scripts/Creatures/Common.lua")
include("Scripts/Creatures/Casting.lua")

local summonSpells = {"Summon Undead", "Summon Demon"}
local attackSpells = {"Cold Ball", "Fireball", "Lightning", "Firebolt", "Cold Bolt"}
local MAX_CALLED = 2          -- summons per battle
local TREMOR_EVERY = 3        -- turns between tremors, the first on the second turn
local TREMOR_SOUND = "ApocWave"
local MIN_CHANCE = 0.3        -- spells it would botch more often it leaves alone

local called = 0
local turns = 0

local function isSummon(spell)
    for _, s in ipairs(summonSpells) do
        if s == spell then return true end
    end
    return false
end

-- A summon lands on a free cell beside the caster; anything else on the target.
function getSpellTargetPoint(id, spell)
    local me = bhGetFighterPosition(id)
    if isSummon(spell) then
        for dy = -1, 1 do
            for dx = -1, 1 do
                local cell = IntVector2.new(me.x + dx, me.y + dy)
                if (dx ~= 0 or dy ~= 0) and bhIsBattleFieldPositionFree(cell) then return cell end
            end
        end
        return me
    end
    if chosenTarget ~= 0 and not bhIsDead(chosenTarget) then return bhGetFighterPosition(chosenTarget) end
    return me
end

-- The tremor: a stone falls on one of the enemies, the nearer ones the likelier.
-- Returns whether it shook the ground.
function tremor(id)
    local me = bhGetFighterPosition(id)
    local weights = {}
    local any = false
    for _, other in ipairs(bhGetAllFighters()) do
        if bhAreEnemies(id, other) and not bhIsDead(other) then
            weights[other] = 10.0 / (1.0 + getDistanceBetween(me, bhGetFighterPosition(other)))
            any = true
        end
    end
    if not any then return false end
    local victim = rndDiscreteIntegerDistribution(weights)
    btlAddEventShowMessage(bhGetName(id, 1, true) .. " strikes the floor; the whole hall shakes!")
    btlAddEventWait(0.8)
    btlAddEventPlaySFX(CRC32(TREMOR_SOUND))
    btlAddEventAnimateFighter(id)
    btlAddEventWait(0.4)
    btlAddEventUnanimateFighter(id)
    local damage = Damage.new()
    damage.bashing = 6 + turns
    btlAddEventShowMessage("Stones fall from the roof onto " .. bhGetName(victim, 1, false) .. ".")
    btlAddEventWait(0.8)
    btlAddEventApplyDamage(id, victim, damage, true, "")
    btlAddEventCheckDeath(victim, "", true)
    return true
end

function onStartTurn(id)
    turns = turns + 1
    if turns % TREMOR_EVERY == 2 then tremor(id) end
end

local function castTurn(id)
    if called < MAX_CALLED and bhGetNumberOfAlliesAlive(id) <= bhGetNumberOfEnemiesAlive(id) then
        chosen = firstCastable(id, summonSpells, MIN_CHANCE)
        if chosen then
            called = called + 1
            return castAt(id, chosen, 0)
        end
    end
    return castAttackSpell(id, attackSpells, MIN_CHANCE)
end

function tick(id)
    if leaveWater(id) then return end
    if castTurn(id) then return end
    meleeTurn(id)
end
