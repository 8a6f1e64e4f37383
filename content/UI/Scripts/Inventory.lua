-- The environment of the inventory screen: the equipment slots and the figures
-- under them on the left, the item list on the right, the item's description under
-- the figures and the members to give to at the bottom right.
TEXT_HEIGHT = 20
TOP = 56
LEFT_WIDTH = math.floor(SW * 0.42)
RIGHT_X = LEFT_WIDTH + 20
RIGHT_WIDTH = SW - RIGHT_X - 20
SLOTS_HEIGHT = 10 * 19 + 4
FIGURES_TOP = TOP + SLOTS_HEIGHT + 10
VALUE_X = 170
DESCRIPTION_TOP = FIGURES_TOP + 6 * TEXT_HEIGHT + 10
BOTTOM = SH - 2 * TEXT_HEIGHT - 16
