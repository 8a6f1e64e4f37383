-- A summoner (the lich of the Hollow Hill, a demon lord): calls up help when it has
-- little and raises the fallen of the fight, makes the ground shake now and then
-- (fire wells up through the cracks), and otherwise burns its mana on the enemy like
-- any caster. An enemy it cannot walk to gets a stone or a skull hurled at it; only
-- then does it fall back on its blows. Spells it would likely botch (and be dazed
-- by) it leaves alone.
include("Scripts/Creatures/Common.lua")
include("Scripts/Creatures/Casting.lua")

local summonSpells = {"Summon Undead", "Summon Demon"}
local attackSpells = {"Cold Ball", "Fireball", "Lightning", "Firebolt", "Cold Bolt"}
local MAX_CALLED = 2          -- summons per battle
local TREMOR_EVERY = 3        -- turns between tremors, the first on the second turn
local TREMOR_SOUND = "ApocWave"
local MIN_CHANCE = 0.3        -- spells it would botch more often it leaves alone
local MAX_RAISED = 2          -- fallen raised per battle
local RISEN = {[25] = 3, [17] = 1}  -- what the fallen rise as: mostly skeletons, now and then a ghoul
local RISEN_SIDE = 2          -- the dead rise against the living, whoever their caller serves now
local RAISE_SOUND = "UndeadHurt"
local RAISE_SECONDS = 1.5     -- the raising takes this long however fast messages pass
local FIRE = CRC32("Fire")    -- the field effect of burning ground
local STONE, SKULL = 1, 2     -- what it hurls
local HURLED = {[STONE] = 2, [SKULL] = 1}
-- The stone is the rock picture the Boulder spell throws (a 7 x 7 corner of its texture).
local ROCK_TEXTURE = "Textures/BoulderNhoKkolo.png"

local called = 0
local raised = 0
local turns = 0

-- A free cell next to the fighter (rows from above, left to right); nil when hemmed in.
function freeCellBeside(id)
    local me = bhGetFighterPosition(id)
    for dy = -1, 1 do
        for dx = -1, 1 do
            local cell = IntVector2.new(me.x + dx, me.y + dy)
            if (dx ~= 0 or dy ~= 0) and bhIsBattleFieldPositionFree(cell) then return cell end
        end
    end
    return nil
end

local function isSummon(spell)
    for _, s in ipairs(summonSpells) do
        if s == spell then return true end
    end
    return false
end

-- A summon lands on a free cell beside the caster; anything else where every caster aims.
local castersTargetPoint = getSpellTargetPoint
function getSpellTargetPoint(id, spell)
    if isSummon(spell) then return freeCellBeside(id) or bhGetFighterPosition(id) end
    return castersTargetPoint(id, spell)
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
    -- The floor cracks beside the victim and the lava below burns through.
    local crack = freeCellBeside(victim)
    if crack then
        bhCreateTrap(FIRE, crack)
        btlAddEventShowMessage("Fire wells up through a crack in the floor.")
        btlAddEventWait(0.6)
    end
    return true
end

-- Raises one of the fallen of this fight beside the fighter, while there are more
-- corpses than it has raised and it has no more friends than enemies. The raising
-- takes its turn. Returns whether it raised one.
function raiseDead(id)
    if raised >= MAX_RAISED or bhGetCorpseCount() <= raised then return false end
    if bhGetNumberOfAlliesAlive(id) > bhGetNumberOfEnemiesAlive(id) then return false end
    local cell = freeCellBeside(id)
    if not cell then return false end
    raised = raised + 1
    local risen = bhSpawnFighter(rndDiscreteIntegerDistribution(RISEN), RISEN_SIDE, cell)
    btlAddEventStartTimer()
    btlAddEventShowMessage(bhGetName(id, 1, true) .. " spreads its hands over the fallen.")
    btlAddEventAnimateFighter(id)
    btlAddEventPlaySFX(CRC32(RAISE_SOUND))
    btlAddEventWait(0.5)
    btlAddEventUnanimateFighter(id)
    btlAddEventShowMessage("The dead stir: " .. bhGetName(risen, 2, false) .. " rises from the bones!")
    btlAddEventWaitTimer(RAISE_SECONDS)
    btlAddEventLoseMoves(id)
    return true
end

-- Whether the fighter has no way on foot to the other: hemmed in where it stands, or
-- cut off by walls, water or rock.
local function outOfReach(id, other)
    return bhIsFighterCurrentlyUnreachable(other) or
        not bhPathExists(bhGetFighterPosition(id), bhGetFighterPosition(other))
end

local function hurled(which)
    local damage = Damage.new()
    if which == STONE then
        local rock = SpriteDef.new()
        rock.spriteId = gfxGetSpriteId(ROCK_TEXTURE)
        rock.w = 7
        rock.h = 7
        damage.bashing = 8 + turns
        return rock, damage, "a stone torn from the floor"
    end
    damage.burning = 6 + turns
    return gfxGetSpriteFromAtlas("Misc1/Skull"), damage, "a burning skull"
end

-- An enemy it cannot walk to, in its line of fire, gets a stone or a skull thrown at
-- it (the nearest such enemy). Returns whether it threw.
function hurlTurn(id)
    if bhHasNeighbouringEnemies(id) then return false end
    local foe = nearestFoe(id)
    if foe == 0 or not outOfReach(id, foe) then return false end
    local from, to = bhGetFighterPosition(id), bhGetFighterPosition(foe)
    if not bhHasLineOfFire(from, to) then return false end
    local sprite, damage, what = hurled(rndDiscreteIntegerDistribution(HURLED))
    btlAddEventShowMessage(bhGetName(id, 1, true) .. " hurls " .. what .. " at " .. bhGetName(foe, 1, false) .. ".")
    bhThrow(sprite, from, to, function()
        btlAddEventApplyDamage(id, foe, damage, true, "")
        btlAddEventCheckDeath(foe, "KilledBy", true)
    end)
    btlAddEventLoseMoves(id)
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
    if raiseDead(id) then return end
    if castTurn(id) then return end
    if hurlTurn(id) then return end
    meleeTurn(id)
end
