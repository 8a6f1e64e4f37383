-- Old Ebbe: the first talk after the reeve's request finishes her errand.
local ERRAND = 200

function init(name, node, groupId)
    return node
end

function onConversation(node)
    if node == 1 and quGetQuestData(ERRAND) == 1 then
        quSetQuestData(ERRAND, 2)
        return 21
    end
    return node
end

function onFinish(code)
    return code
end
