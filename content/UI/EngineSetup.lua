-- The interface theme: colours and default sizes every screen starts with.
-- Colours are "0xRRGGBB" texts (opaque) or "0xAARRGGBB"; sizes are pixels.
-- A view script may define a `theme` table of its own to change its screen's copy;
-- one that does not sees this table through the shared globals.
theme = {
    TEXT_COLOR = "0xE6D3A3",
    DIM_TEXT_COLOR = "0x8C7E62",
    COMPONENT_BORDER_COLOR = "0x8A6A3A",
    SELECTION_BAR_COLOR = "0x6E1E14",
    DEFAULT_BUTTON_HEIGHT = 24,
    DEFAULT_COMPONENT_SPACING = 8,
    DEFAULT_MARGIN = 8,
    -- Layout values screens share.
    HEADER_HEIGHT_WITH_BORDER = 28,
}
_G.theme = theme
