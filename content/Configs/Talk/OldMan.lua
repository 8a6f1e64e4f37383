-- Old Wendel of the Hollow Hill: gives the warden's letter once, and thanks the
-- party when the lich of the deep hall is gone.
local LETTER_GIVEN = 430
local LICH_BEATEN = 431

function init(name, node, groupId)
    if quGetQuestData(LICH_BEATEN) == 1 then return 41 end
    return node
end

function onConversation(node)
    if node == 11 and quGetQuestData(LETTER_GIVEN) == 1 then return 31 end
    if node == 11 then
        quSetQuestData(LETTER_GIVEN, 1)
        ptyAddToInventory("Letter", "Letter", 0)
        levShowMessage("Old Wendel gives you the warden's letter. Read it from the pack with 'i', then 'r'.", false)
    end
    return node
end
