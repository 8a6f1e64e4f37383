-- Reeve Aldmar's conversation: what he says follows the party's progress with his
-- errand, kept in the party's quest data under ERRAND (the steps are listed in the
-- quest script).
local ERRAND = 200
local QUEST = "Scripts/Quests/ReevesErrand.lua"
local VILLAGE, VALE = 1, 0
local CELLAR_STEPS = IntVector2.new(36, 11)
local TOWER_STAIRS = IntVector2.new(21, 34)
local CAMP = IntVector2.new(30, 26)
local WEST_ROAD = IntVector2.new(20, 30)
local LIGHT_SCROLL = "Scroll of light"
local BANDITS_LETTER = "Bandits' letter"

function init(name, node, groupId)
    return node
end

-- Where the greeting leads at each step of the errand.
local greeting = {[1] = 41, [2] = 91, [3] = 121, [5] = 71, [6] = 71, [7] = 71, [8] = 71, [9] = 71, [10] = 141}

function onConversation(node)
    local stage = quGetQuestData(ERRAND)
    if node == 1 then
        if stage == 4 then
            quSetQuestData(ERRAND, 5)
            -- He keeps the bandits' letter (Scripts/Levels/Overland.lua).
            ptyConsumeUniqueItem(CRC32(BANDITS_LETTER))
            ptySetMoney(ptyGetMoney() + 150)
            return 61
        end
        return greeting[stage] or node
    elseif node == 21 and stage == 0 then
        quSetQuestData(ERRAND, 1)
        ptyAddQuest(QUEST)
        -- The cellars are dark: a scroll of Light sees the party through them even
        -- when nobody knows the spell.
        ptyAddToInventory(LIGHT_SCROLL, LIGHT_SCROLL, 0)
    elseif node == 51 then
        convShowMap(VILLAGE, CELLAR_STEPS, "The steps down to the old cellars")
    elseif node == 101 then
        convShowMap(VILLAGE, TOWER_STAIRS, "The stairs up to the watchtower")
    elseif node == 111 then
        convShowMap(VALE, WEST_ROAD, "The west road to the harbour")
    elseif node == 131 then
        convShowMap(VALE, CAMP, "The bandits' camp")
    end
    return node
end
