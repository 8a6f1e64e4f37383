-- A level script as the sample world writes them.
local seen = 0
function onEnter(firstVisit, elapsedSeconds)
    if firstVisit then seen = seen + 1 end
    local key, value = ("door = open"):match("^(%w+)%s*=%s*(%w+)$")
    return key .. value .. tostring(pcall(error, "x"))
end
function onPartySteppedTo(cell) return cell.x + cell.y end
