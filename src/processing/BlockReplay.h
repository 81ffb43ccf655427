// Rebuilding a block from its saved processing history after a read, the
// calibration marks " Regions" and " Comps" that tie regions and components
// to the calibration, and the recomputation of regions and components.
#pragma once

#include <string>
#include <vector>

struct CElementLibraries;
class CLineShape;
class CLineShapeDataFile;
class CVamasBlock;

// `line_shapes` caches the parsed line shapes of one file read; data line
// shapes read the blocks of `data`, the file being read. The history's steps
// look lines up in `libraries`.
int ReplayHistory(CVamasBlock& block, const CElementLibraries& libraries, std::vector<CLineShape>& line_shapes,
                  const CLineShapeDataFile* data = nullptr);
void RebaseOnCalibrationShift(CVamasBlock& block, int regions, int components);
void RebaseRegions(CVamasBlock& block);
void RebaseComponents(CVamasBlock& block);
// Backgrounds and areas of the regions; line shapes, fit statistics and
// concentrations of the components.
void RecomputeRegions(CVamasBlock& block);
void RecomputeComponents(CVamasBlock& block, std::vector<CLineShape>& line_shapes,
                         const CLineShapeDataFile* data = nullptr);
// The components' chi-square, degrees of freedom and concentrations on the
// block's present data, without moving them (chi-square -1 when they cannot
// be evaluated).
void RecomputeComponentFigures(CVamasBlock& block);
// After the block's data, calibration or regions changed: what a read of the
// saved block computes, so that the figures shown agree with the file's.
void RecomputeBlock(CVamasBlock& block);
void MarkCalibrationLine(const CVamasBlock& block, std::string& text);
