-- Reeve Aldmar's conversation: what she says follows the party's progress with her
-- errand, kept in the party's quest data under ERRAND.
local ERRAND = 200
local QUEST = "Scripts/Quests/ReevesErrand.lua"
local VALE = 0  -- the level id of the Dravimoor Vale
local HUT = IntVector2.new(37, 58)

function init(name, node, groupId)
    return node
end

function onConversation(node)
    local stage = quGetQuestData(ERRAND)
    if node == 1 then
        if stage == 1 then return 41 end
        if stage == 2 then
            quSetQuestData(ERRAND, 3)
            ptySetMoney(ptyGetMoney() + 150)
            ptyRemoveQuest(QUEST)
            return 61
        end
        if stage >= 3 then return 71 end
    elseif node == 21 and stage == 0 then
        quSetQuestData(ERRAND, 1)
        ptyAddQuest(QUEST)
    elseif node == 51 then
        convShowMap(VALE, HUT, "Old Ebbe's hut")
    end
    return node
end

function onFinish(code)
    return code
end
