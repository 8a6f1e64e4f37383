-- The environment of the statistics screen. Its rows are placed in code from these
-- values: the columns start below the header, each row is a line of text, and the
-- value of a row stands a fixed distance right of its label.
TOP_MARGIN = 16
LEFT_MARGIN = 20
TEXT_HEIGHT = 20
VALUE_OFFSET = 170
SECOND_COLUMN_OFFSET = math.floor((SW - 40) / 2)

-- A theme that does not give the header's height gets the one the game's theme uses.
if theme.HEADER_HEIGHT_WITH_BORDER == nil then
    theme = setmetatable({HEADER_HEIGHT_WITH_BORDER = 28}, {__index = theme})
end
