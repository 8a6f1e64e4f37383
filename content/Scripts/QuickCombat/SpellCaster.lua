-- Quick combat for a party member who casts: the caster's habits (heal a friend,
-- strike from afar), then its weapons.
include("Scripts/Creatures/Caster.lua")
