-- Widow Harla: hands over her husband's key once the reeve trusts the party.
local ERRAND = 200
local GAVE_KEY = 201

function init(name, node, groupId)
    if quGetQuestData(GAVE_KEY) == 1 then return 31 end
    return node
end

function onConversation(node)
    if node == 11 and quGetQuestData(ERRAND) > 0 and quGetQuestData(GAVE_KEY) == 0 then
        quSetQuestData(GAVE_KEY, 1)
        ptyAddToInventory("Brass key", "Brass key", 1)
        return 21
    end
    return node
end
