-- Brisa the tally clerk: at step 5 of the reeve's errand she names the grain's buyer
-- and moves the errand on (the steps are listed in the quest script).
local ERRAND = 200
local QUEST = "Scripts/Quests/ReevesErrand.lua"
local DONE = 10

function init(name, node, groupId)
    return node
end

function onConversation(node)
    if node ~= 1 then return node end
    local stage = quGetQuestData(ERRAND)
    if stage == 5 then
        quSetQuestData(ERRAND, 6)
        ptyAddQuest(QUEST)
        return 11
    elseif stage >= DONE then
        return 51
    elseif stage > 5 then
        return 41
    end
    return node
end
