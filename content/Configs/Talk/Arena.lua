-- Hrodna's arena: every win makes the next gladiator stronger and the purse fatter.
local WINS = 420          -- quest data: fights won in this ring
local STANDING = 422      -- and the members alive as the fighter goes in (Scripts/Levels/Buglurji.lua)
local GLADIATOR = 354     -- the creature type gladiators fight as
local MASTER = 120        -- Hrodna's creature type, who speaks after a won fight
local AFTER_WIN = 31      -- the node she speaks from then
local ERRAND = 200        -- the reeve's errand (steps in Scripts/Quests/ReevesErrand.lua)
local FARE = 800          -- Oswin's fare from Buglurji to Dukhada
local PROVISIONS = 100    -- and something for food on the voyage
local FOR_THE_FARE = 41   -- what she says after a win on the errand
local ERRAND_WIN_EXPERIENCE = 500 -- the win that pays the fare (the errand's rewards: ReevesErrand.lua)

local function wins() return quGetQuestData(WINS) end
local function purse() return 100 + 50 * wins() end

function init(name, node, groupId)
    return node
end

function onConversation(node)
    if node == AFTER_WIN and quGetQuestData(ERRAND) == 6 then
        -- A win while the party looks for the fare to Ralos Isle: she makes up the rest,
        -- and enough for food on the voyage.
        quSetQuestData(ERRAND, 7)
        ptyAddExperience(ERRAND_WIN_EXPERIENCE)
        if ptyGetMoney() < FARE + PROVISIONS then ptySetMoney(FARE + PROVISIONS) end
        return FOR_THE_FARE
    end
    if node == 11 then
        -- The same number of wins always brings the same gladiator.
        arnGenerateNextOpponent(GLADIATOR, 7919 + 31 * wins(), 1.0 + 0.2 * wins())
    end
    return node
end

function getTextLine(line)
    if line == 11 then
        return "Today's champion is " .. arnGetGeneratedOpponentName() .. "."
    elseif line == 12 then
        return "The purse is " .. purse() .. " gold."
    elseif line == 32 then
        return "That makes " .. wins() .. " in my ring. Here is your purse."
    end
    return ""
end

function onFinish(code)
    if code == 1 then
        -- So that the harbour can tell a fighter who fell from one who ran.
        quSetQuestData(STANDING, #ptyGetPlayerCharactersAlive())
        arnAttemptToFight(GLADIATOR, MASTER, WINS, purse(), AFTER_WIN)
        return -1
    end
    return code
end
