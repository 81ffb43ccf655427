// "Set All Fonts in All Tiles" (command 33044, tool tip "Set ALL Fonts"):
// one font and colour, chosen starting from the active tile's axes font,
// for the title, header, both axis labels and axes of the active tile.
#pragma once

// Does nothing without an active spectrum view or active tile, or when the
// font dialog is cancelled; other tiles are not changed.
void SetAllTileFonts();
