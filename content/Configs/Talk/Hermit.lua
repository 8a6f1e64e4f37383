-- Old Ebbe: while the party hunts the bandits for the reeve he has a word about them.
local ERRAND = 200

function init(name, node, groupId)
    return node
end

function onConversation(node)
    if node == 1 and quGetQuestData(ERRAND) == 3 then
        return 21
    end
    return node
end
