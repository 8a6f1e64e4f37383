-- A melee brute: goes for the nearest enemy and hits it until one of them falls.
include("Scripts/Creatures/Common.lua")

function tick(id)
    meleeTurn(id)
end
