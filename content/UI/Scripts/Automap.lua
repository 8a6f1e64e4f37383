-- The environment of the automap. The map itself is placed in code below the header,
-- from the header's height.
if theme.HEADER_HEIGHT_WITH_BORDER == nil then
    theme = setmetatable({HEADER_HEIGHT_WITH_BORDER = 28}, {__index = theme})
end
