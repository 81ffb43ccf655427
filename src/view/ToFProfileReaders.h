// The time-of-flight reader operations behind the view's "Profile from
// Files" and folder commands: profiles and profile reports from files of a
// series, and the LUT spectra and image of a folder of XYT files. Each
// takes the chosen path and may replace it by the path of the file it
// wrote; nonzero on success. The commands stay disabled until an
// implementation is installed (CQuorXPSView::ToFProfileReaders).
#pragma once

#include <string>

class CVamasBlock;
class CVamasFile;

class IToFProfileReaders {
public:
    virtual ~IToFProfileReaders() = default;
    // ".spc" series with the peak threshold.
    virtual int ProfileFromFiles(std::string& path, const CVamasBlock* block, double threshold) = 0;
    // ".xyt" series (open 1) and ".wmc" (threshold 0, open 0).
    virtual int ProfileFromXytFiles(std::string& path, const CVamasBlock* block, double threshold, int open) = 0;
    // ".amu" and ".ion" reports, ".trf" reports, ".fit" sums, ".vfc" components.
    virtual int ProfileReportFromFiles(std::string& path, CVamasFile* file) = 0;
    virtual int ProfileReportFromTrfFiles(std::string& path, CVamasFile* file) = 0;
    virtual int ProfileReportFromSums(std::string& path, CVamasFile* file) = 0;
    virtual int ProfileReportFromComponents(std::string& path) = 0;
    // The folder of the chosen ".xyt" file.
    virtual int ConvertFolderToLutSpectra(std::string& path) = 0;
    virtual int ConvertFolderToImage(std::string& path, const CVamasBlock* block) = 0;
    // Every spectrum file of the chosen file's type ("xyt", "ion", "amu",
    // "trf", or "sum" for the summed tables) in its folder, merged into one
    // new document; 0 for another type.
    virtual int ConvertMergeFolder(std::string& /*path*/) { return 0; }
};
