-- The errand of Reeve Aldmar: who steals Dravimoor's grain. The step is kept in the
-- party's quest data under 200 (the level scripts and Reeve.lua move it on):
--   1 asked: look in the old cellars
--   2 goblins beaten in the cellars: climb the watchtower
--   3 the camp seen from the tower: beat the bandits by the south road
--   4 bandits beaten: tell the reeve
--   5 told: the grain goes down the west road to the harbour
--   6 the tally clerk in Buglurji named the buyer: Warden Corvin on Ralos Isle
--   7 a win in Hrodna's ring paid the fare to Dukhada
--   8 landed in Dukhada: the road north to the Drowned Chapel
--   9 the warden's men beaten: ring the chapel's bell
--  10 the bell rung: the errand is done
--
-- Each deed of the errand rewards every living member with experience (ptyAddExperience
-- in the script that marks it), so that a party reaches the second level (1568) at the
-- bandits' camp and nears the third (3515) at the chapel, blows in the fights besides:
--   goblins beaten (Cellars.lua) 300, the camp seen (Watchtower.lua) 200,
--   bandits beaten (Overland.lua) 1100 (1600 in all), a win in Hrodna's ring on the errand
--   (Arena.lua) 500, the warden's men beaten (Chapel.lua) 800 (2900 in all).
-- The Hollow Hill's lich, off the errand, is worth 1500 (Hollow.lua).
local ERRAND = 200

function getQuestTitle()
    return "The reeve's errand"
end

local status = {
    [1] = "Grain keeps vanishing from Dravimoor's store. Reeve Aldmar wants to know who takes it. " ..
          "Go down the steps north of the square into the old cellars and follow the spilled " ..
          "grain from the foot of the stairs: it leads east, to whoever carries the sacks. It is " ..
          "dark down there: read the reeve's scroll of Light (r in the inventory), or cast Light (m) if one of you knows it.",
    [2] = "Goblins were carrying the grain out of the cellars. Their scrap of hide shows the " ..
          "watchtower with an arrow pointing out into the vale. Climb the tower (its stairs are " ..
          "in the stone house just south-west of the square, west of the south road; the reeve " ..
          "can show you) and look.",
    [3] = "From the tower you saw a camp a short walk east of the vale's south road; Reeve " ..
          "Aldmar can mark it on your map. Bandits keep it, lying low in the grass: walk about " ..
          "the camp until they show themselves, and beat them. Varro hires out swords if you " ..
          "want company.",
    [4] = "The bandits' leader carried a letter about grain for the harbour. Take it to Reeve Aldmar.",
    [5] = "The grain is bought at the harbour. The west road leaves the vale's south road for the " ..
          "coast; follow it to the end of the old pier, where the coast road to the harbour " ..
          "begins (E), and find the buyer.",
    [6] = "Brisa, the tally clerk in Buglurji's counting house, says the grain was bought by Warden " ..
          "Corvin of the Drowned Chapel on Ralos Isle. Harbour master Oswin sails to Dukhada for " ..
          "800 gold; Hrodna pays for a win in her arena, west along the coast road.",
    [7] = "Hrodna paid the purse and what the fare still lacked. Buy what you need for the voyage " ..
          "and ask Oswin, the harbour master at the end of the pier, for passage to Dukhada.",
    [8] = "Ralos Isle at last. The road north from Dukhada's beach climbs to the Drowned Chapel, " ..
          "where Warden Corvin's men guard the grain. Heal your wounds before you go in.",
    [9] = "The warden's men are beaten and the grain is found under the chapel's bell. Ring it " ..
          "(walk up to it) so the isles' folk come for their bread.",
    [10] = "The bell rang and the hungry came for the grain. Dravimoor's errand is done.",
}

function getQuestStatus()
    local stage = quGetQuestData(ERRAND)
    return status[stage] or status[1]
end
