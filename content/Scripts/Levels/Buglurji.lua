-- Buglurji, the harbour of Dravimoor Isle.
local ERRAND = 200     -- the reeve's errand (steps in Scripts/Quests/ReevesErrand.lua)
local STANDING = 422   -- members alive when a fighter went into the ring (Configs/Talk/Arena.lua)

local base = require("Scripts/Levels/LevelBase.lua")
local say = base.say

-- The first step of a visit says where the errand goes on. (Not on arrival: the way
-- in from the vale's pier clears the message line behind it.)
local spoken = false

function onPartySteppedTo(cell)
    if spoken then return end
    spoken = true
    if quGetQuestData(ERRAND) == 5 then
        say("Dockhands carry sacks along the pier. In the counting house where the road meets " ..
            "the pier a clerk writes down every cargo: she will know who buys Dravimoor's grain.")
    end
end

-- The harbour's only fights are in Hrodna's ring. After a win she speaks; after a
-- loss she has nothing to say, so the ring's hands do.
function onBattleFinished(enemiesBeaten)
    base.routFled(enemiesBeaten)
    if enemiesBeaten then return end
    if #ptyGetPlayerCharactersAlive() < quGetQuestData(STANDING) then
        say("Your fighter does not get up. Hrodna's hands carry the body off the sand and leave " ..
            "the belongings by the ring. Father Cadoc at Dravimoor's temple can still pray the dead back to life.")
    else
        say("Your fighter leaves the ring beaten, to the jeers of the benches. The purse stays with Hrodna.")
    end
end

base.install(_ENV)
