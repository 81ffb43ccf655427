// Element identification on a survey: which elements explain the peak
// regions that the peak search found, by the lines of the cross-section
// library; and the regions made for an element, from a narrow scan's labels
// or over the whole scan.
#pragma once

#include <string>
#include <vector>

class CElementLib;
class CQuantRegion;
class CVamasBlock;
struct CElementLibraries;

// Marks the elements whose cross-section lines explain the peak regions
// (the libraries indexed for this block, the background array holding
// the peak search's estimate); 1 done, 0 failed.
int IdentifyElements(CVamasBlock& block, const CElementLibraries& libraries, int mode,
                     const std::vector<CQuantRegion>& peaks);
// 1 when the element's lines, moved onto the peak of its strongest one,
// stand out of the background with at most `allowed` strong ones missing.
int ElementLinesPresent(const CVamasBlock& block, const CElementLibraries& libraries, const std::string& element,
                        const std::vector<CQuantRegion>& peaks, int allowed);
// Appends a region for the element's preferred line: its peak's, or with
// `fallback` one of 10 eV around the line.
int CreateRegionForElement(CVamasBlock& block, const CElementLibraries& libraries, const std::string& element,
                           const std::vector<CQuantRegion>& peaks, int fallback);
// Replaces the regions by one named by species and transition, over a
// survey or around the peak of a narrow scan (its line's RSF from the main
// library when given).
int CreateRegionFromLabel(CVamasBlock& block, const CElementLib* main_library);
// Inserts a copy of the first region (a default region when there is
// none) at position 0, named `name` with background `type`, one point in
// from each end of the scan; "Lock" turns every other region to "Skip".
int InsertSpanningRegion(CVamasBlock& block, const std::string& name, int type);
