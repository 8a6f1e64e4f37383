-- The Drowned Chapel on Ralos Isle, where the story ends: the party rings the old
-- bell, the drowned bells of the isles answer, and the game is won. Rung once.
local RUNG = 421          -- quest data: 1 once the bell has been rung
local BELL = {x = 20, y = 7}

local function say(text, important)
    levShowMessage(text, important)
end

function onEnter(firstVisit, elapsedSeconds)
    if firstVisit then
        say("Water drips from the chapel's vault. Far up the aisle, a bell hangs silent.", false)
    end
end

function onPartySteppedTo(cell)
    if cell.x ~= BELL.x or cell.y ~= BELL.y or quGetQuestData(RUNG) ~= 0 then
        return
    end
    quSetQuestData(RUNG, 1)
    say("You ring the old bell. From under the sea, bell after drowned bell answers it.", true)
    levAhSeowDied()
end

require("Scripts/Levels/LevelBase.lua").install(_ENV)
