// Commands that several element library pages share, acting on the active
// spectrum view through its element pages target.
#pragma once

#include <optional>
#include <string>

class CElementLib;
class CVamasBlock;

namespace qx {
struct FileDialogSpec;
}

namespace elpages {

// Empties the element markers (or the selected library lines) of every
// block of the active tile and repaints the view; false without a file.
bool ClearActiveTileMarkers(bool library_lines);
// Replaces the active block's regions by regions of its marked elements
// (peak-search mode 2 or 3), asking first when it has regions, adds the
// region table (without area, position and FWHM for `basic_table`) and
// refreshes the sheets and the view.
void CreateRegionsFromMarkers(int mode, bool basic_table);
// Clears the active block's element markers and finds peaks and elements;
// on SIMS blocks the ToF peak search after "MS Peak Threshold", as regions.
void FindPeaksAndElements();
// One file from an open-file dialog; nothing when cancelled or when the dialog fails.
std::optional<std::string> ChooseOneFile(const qx::FileDialogSpec& spec);
// A changed library saved under the name chosen in "Save Library File";
// nothing for an unchanged one or when the dialog is cancelled (a failed
// save is told by the save itself).
void SaveLibraryAs(CElementLib& library);

}  // namespace elpages
