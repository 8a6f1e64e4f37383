-- Vermin (giant rats and the like): they bite whatever is nearest and bolt only when
-- badly bitten themselves. Numbers do not scare them off, and they have no words to
-- shout: a beast squeals, it does not beg.
include("Scripts/Creatures/Common.lua")

function tick(id)
    if bhGetRelativeHP(id) < 0.35 and fleeTurn(id) then return end
    meleeTurn(id)
end
