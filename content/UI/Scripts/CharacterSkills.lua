-- The environment of the skills screen. Its code reads two values: the height of a
-- line of text (the lists move down by two of them when the screen shows points or
-- prices above them) and how far from a row's start its value is written.
TEXT_HEIGHT = 20
SKILL_VALUE_OFFSET = 170

-- The columns of the three lists.
COLUMN_WIDTH = math.floor((SW - 40) / 3)
LIST_TOP = 92
