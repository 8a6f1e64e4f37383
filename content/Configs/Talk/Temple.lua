-- Father Cadoc: heals every living member for a few coins, and prays a fallen member
-- back to life for nothing (the player picks whom once the talk is over).
local HEALING_PRICE = 15

-- The members' names tell the filled slots from the empty ones.
loadInterface("PartyCharacters_lnLkkKJg")

function init(name, node, groupId)
    return node
end

-- Whether a member of the party lies dead: slots whose member is named but not among
-- the living.
local function anyoneDead()
    local alive = {}
    for _, slot in ipairs(ptyGetPlayerCharactersAlive()) do alive[slot] = true end
    for slot = 0, 7 do
        local name = ptyGetCharacterName(slot)
        if name ~= "#NOTHING" and name ~= "" and not alive[slot] then return true end
    end
    return false
end

function onConversation(node)
    if node == 31 then
        local money = ptyGetMoney()
        if money < HEALING_PRICE then return 51 end
        ptySetMoney(money - HEALING_PRICE)
        ptyReceiveHealing()
    elseif node == 41 then
        if not anyoneDead() then return 61 end
        ptyResurrect(0)
    end
    return node
end
