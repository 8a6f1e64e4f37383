-- Layout of the widget gallery: every kind of component on one screen.
MARGIN = theme.DEFAULT_MARGIN
COLUMN = (SW - 4 * MARGIN) / 3
TOP = 48
ROW = 26
ACCENT = "0x3C5A8C"
PANEL_FILL = "0xE0141820"
